// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/main_controller.h"

#include "core/sync/copy_names.h"
#include "core/system/process_check.h"
#include "window/elided_widgets.h"
#include "window/formatted.h"
#include "window/music_folder_line.h"
#include "window/plan_line.h"
#include "window/playlist_export_dialog.h"
#include "window/preferences_dialog.h"
#include "window/qt_main_thread.h"
#include "window/selection_table_model.h"
#include "window/synchronize_switch.h"

#include "ui_main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <cassert>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

namespace quarrow::window {

namespace {

constexpr std::chrono::milliseconds kStatusPause{600};

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

bool isDirectory(const QString& path)
{
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::path(path.toStdString()), error);
}

// The nearest folder at or above path that exists, so that a dialog opens somewhere sensible
// when the folder it should start in has not been made yet.
QString nearestExistingFolder(const QString& path)
{
    // QDir::cdUp() refuses to step into a parent that is missing too, so walk the path itself.
    QString folder = QDir::cleanPath(QDir(path).absolutePath());
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder) {
            return QDir::homePath();
        }
        folder = parent;
    }
    return folder;
}

/// Returns what tells the file at path (through links) from any other: its device and inode,
/// with its size and modification time, since a file made after another is deleted may get the
/// same inode; nullopt when there is no such file.
std::optional<FileIdentity> fileIdentity(const std::string& path)
{
    struct stat facts {};
    if (path.empty() || ::stat(path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) {
        return std::nullopt;
    }
    return FileIdentity{facts.st_dev, facts.st_ino, facts.st_size, facts.st_mtim.tv_sec, facts.st_mtim.tv_nsec};
}

}  // namespace

/// Installed on the application while an export runs: Escape stops it from any control of the
/// window, whatever that control would otherwise do with the key; a dialog keeps its own Escape.
class MainController::EscapeStopsExport final : public QObject {
public:
    EscapeStopsExport(QWidget& window, std::function<void()> stop, QObject* parent)
        : QObject(parent), m_window(window), m_stop(std::move(stop))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || widget == nullptr ||
            widget->window() != &m_window || QApplication::activeModalWidget() != nullptr) {
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            m_stop();
        }
        event->accept();  // the override: the key is ours, and comes as the press
        return true;
    }

private:
    QWidget& m_window;
    std::function<void()> m_stop;
};

bool SystemModifierKeys::isAltDown() const
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

MainController::MainController(core::Settings& settings, const core::Texts& texts, core::Environment environment,
                               QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_texts(texts)
    , m_environment(std::move(environment))
    , m_window(std::make_unique<MainWindow>(m_state, m_settings, m_texts, m_environment))
    , m_runDialog([](QDialog& dialog) { return dialog.exec(); })
    , m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
    , m_pause([this] { m_tasks.pause(kStatusPause); })
    , m_isApplicationRunning([](std::string_view processName) { return core::isApplicationRunning(processName); })
{
    m_window->setAttribute(Qt::WA_QuitOnClose, false);  // the close is ours to handle: windowClosed()
    m_window->installEventFilter(this);
    connect(this, &MainController::taskEnded, m_window->planLine(), &PlanLine::refresh);
    // The file loaded as the last export: Export may write over it unasked (a file the window
    // writes itself is taken as the outcome is shown, before the task counts as ended).
    connect(this, &MainController::taskEnded, this, [this] {
        if (m_taskKind == TaskKind::Load) {
            m_lastExport = m_state.targetLibrary() ? fileIdentity(core::targetLibraryPath(m_settings, m_environment))
                                                   : std::nullopt;
        }
    });
    connect(this, &MainController::taskEnded, m_window->musicFolderLine(), [this] {
        m_window->musicFolderLine()->setEnabled(true);
        if (m_taskKind == TaskKind::Load) {
            m_window->musicFolderLine()->showLibrary(m_state.sourceLibrary());
        }
    });
    m_escapeStopsExport = new EscapeStopsExport(
        *m_window, [this] { stopExport(); }, this);
    connectCommands();
    updateActions();
}

void MainController::connectCommands()
{
    Ui::MainWindow& form = m_window->form();
    connect(form.buttonRefresh, &QPushButton::clicked, this, [this] { refreshAsked(); });
    connect(form.buttonExtract, &QPushButton::clicked, this, [this] { exportSelection(); });
    // clicked, not toggled: it fires only for the user's toggle, after the switch has its new state.
    connect(form.buttonSynchronize, &QCheckBox::clicked, this, [this] { synchronizeChanged(Sender::User); });
    connect(form.buttonChooseFolder, &QPushButton::clicked, this, [this] { chooseExportFolder(); });
    connect(form.buttonPlaylistFiles, &QCheckBox::clicked, this,
            [this](bool checked) { m_settings.setBool(core::kSettingWritePlaylistFiles, checked); });
    connect(form.buttonReadableNames, &QCheckBox::clicked, this, [this](bool checked) {
        m_settings.setString(core::kSettingCopyNames, std::string(core::copyNamesText(
                                                          checked ? core::CopyNames::Readable : core::CopyNames::Ids)));
        m_window->planLine()->refresh();  // every copy may move
    });
    connect(form.buttonStop, &QPushButton::clicked, this, [this] { stopExport(); });
    connect(form.buttonExportFolder, &QPushButton::clicked, this, [this] { showExportFolder(); });
    connect(form.tabType, &QTabWidget::currentChanged, this, [this] { updateActions(); });

    // The menu bar's commands; each runs only while its button could be pressed.
    const auto whenEnabled = [this](QAction* action, std::function<void()> command) {
        connect(action, &QAction::triggered, this, [action, command = std::move(command)] {
            if (action->isEnabled()) {
                command();
            }
        });
    };
    whenEnabled(form.actionChooseLibrary, [this] { chooseLibrary(); });
    whenEnabled(form.actionExtract, [this] {
        if (m_window->buttonExtract()->isEnabled()) {
            exportSelection();
        }
    });
    whenEnabled(form.actionRefresh, [this] {
        if (m_window->buttonRefresh()->isEnabled()) {
            refreshAsked();
        }
    });
    whenEnabled(form.actionShowExportFolder, [this] { showExportFolder(); });
    whenEnabled(form.actionExportPlaylists, [this] { exportPlaylists(); });
    connect(form.actionQuit, &QAction::triggered, m_window.get(), &QWidget::close);
    whenEnabled(form.actionSelectAll, [this] { selectShown(true); });
    whenEnabled(form.actionSelectNone, [this] { selectShown(false); });
    whenEnabled(form.actionFind, [this] { find(); });
    whenEnabled(form.actionPreferences, [this] { showPreferences(); });
    whenEnabled(form.actionAbout, [this] { showAbout(); });

    // Escape stops a running export, as the Stop button does; while one runs, an application-wide
    // filter takes Escape from whichever control of the window has the keyboard (see eventFilter).
    auto* stopKey = new QShortcut(QKeySequence(Qt::Key_Escape), m_window.get());
    connect(stopKey, &QShortcut::activated, this, [this] {
        if (m_window->buttonStop()->isVisible() && m_window->buttonStop()->isEnabled()) {
            stopExport();
        }
    });

    // Return presses Export, as a dialog's default button; on a filter it goes on to its list.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), m_window.get());
        connect(shortcut, &QShortcut::activated, this, [this] { handleReturn(); });
    }
}

MainController::~MainController()
{
    // The window outlives the controller's work; its last events must not reach this object.
    m_window->removeEventFilter(this);
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(m_escapeStopsExport);
    }
    m_tasks.finish();
}

void MainController::setDialogRunner(DialogRunner runner)
{
    m_runDialog = runner;
    m_window->musicFolderLine()->setDialogRunner(std::move(runner));
}

QString MainController::text(const char* key) const
{
    return fromUtf8(m_texts.text(key));
}

QString MainController::text(const char* key, std::initializer_list<QString> arguments) const
{
    return formatted(text(key), arguments);
}

// ---- start-up ----

bool MainController::prepareLaunch()
{
    if (m_chooseLibraryAtLaunch || m_modifierKeys->isAltDown()) {
        //% "Which iTunes library should Quarrow read? Choose the library file (usually “iTunes Library.xml” or "
        //% "“iTunes Music Library.xml”)."
        //% "Choose Library…"
        //% "Quit"
        if (!askQuestion(nullptr, "message.choose_library", "choose_library", "quit")) {
            return false;
        }
        const std::optional<QString> chosen = chooseSourceLibrary(nullptr);
        if (!chosen) {
            return false;
        }
        m_settings.setString(core::kSettingSourceLibrary, chosen->toStdString());
    }
    applyTexts();
    m_window->restoreStoredGeometry(core::storedSetting(m_settings, core::kSettingWindowGeometry));
    return true;
}

void MainController::completeLaunch()
{
    m_window->buttonPlaylistFiles()->setChecked(core::settingFlag(m_settings, core::kSettingWritePlaylistFiles));
    m_window->buttonReadableNames()->setChecked(core::copyNamesSetting(m_settings) == core::CopyNames::Readable);
    if (core::settingFlag(m_settings, core::kSettingSynchronize)) {
        m_window->buttonSynchronize()->setChecked(true);
        synchronizeChanged(Sender::Program);
    }
    // The two lists belong to the state and start empty; a load refills them in place.
    m_state.lists.playlists.clear();
    m_state.lists.artists.clear();
    m_window->tabType()->setCurrentIndex(0);
    refresh();
}

bool MainController::launch()
{
    if (!prepareLaunch()) {
        return false;
    }
    m_window->show();
    completeLaunch();
    return true;
}

std::optional<QString> MainController::chooseSourceLibrary(QWidget* parent)
{
    const QFileInfo current(fromUtf8(core::sourceLibraryPath(m_settings, m_environment)));
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dialogSourceLibrary"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ReadOnly);  // no new folders: this picks an existing file
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    //% "Choose your iTunes library"
    dialog.setWindowTitle(text("dialog.title.source_library"));
    setLibraryFilters(dialog);
    dialog.setDirectory(nearestExistingFolder(current.absolutePath()));
    dialog.selectFile(current.fileName());
    if (m_runDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

void MainController::updateActions()
{
    m_window->updateActions(m_tasks.isRunning(), hasUsableExportFolder());
}

void MainController::setLocked(bool locked, std::size_t count)
{
    m_window->setLocked(locked, count);
    updateActions();
}

void MainController::showExportFolderLabel()
{
    m_window->showExportFolder(core::storedSetting(m_settings, core::kSettingExportFolder));
    updateActions();
}

void MainController::applyTexts()
{
    m_window->applyTexts();
    showExportFolderLabel();
}

void MainController::startProgress()
{
    assert(onMainThread() && "the window is changed on the main thread only");
    setLocked(true, m_window->lockCount());
    m_window->showBusy();
}

void MainController::updateProgress(double percent)
{
    assert(onMainThread() && "the window is changed on the main thread only");
    m_window->showProgress(percent);
}

void MainController::updateStatus(const std::string& text)
{
    assert(onMainThread() && "the window is changed on the main thread only");
    m_window->showStatus(fromUtf8(text) + QStringLiteral("..."));
}

void MainController::stopProgress()
{
    assert(onMainThread() && "the window is changed on the main thread only");
    endCloseQuestion();
    setLocked(false, m_window->lockCount());
    m_window->showIdle();
    // An export the user stopped ends here: say what it left behind.
    if (m_tasks.takeStopRequest() && m_taskKind == TaskKind::Extract && !m_tasks.isGone()) {
        //% "Done"
        //% "The export was stopped. Nothing was saved: the last export file is as it was, and the copies made so "
        //% "far stay in the export folder."
        showMessage(false, "message.title.success", text("message.export_stopped").toStdString());
    }
}

void MainController::setLibraryFilters(QFileDialog& dialog) const
{
    //% "iTunes library (*.xml)"
    //% "All files (*)"
    dialog.setNameFilters({text("dialog.filter.library"), text("dialog.filter.all")});
}

void MainController::endCloseQuestion()
{
    // The run it asks about is over: the question goes, the window stays, and the outcome shows.
    if (m_askingToClose && m_openQuestion) {
        m_openQuestion->done(QDialog::Rejected);
    }
}

QMessageBox* MainController::showMessage(bool critical, const char* titleKey, const std::string& message)
{
    endCloseQuestion();
    auto* box = new QMessageBox(critical ? QMessageBox::Critical : QMessageBox::Information, text(titleKey),
                                fromUtf8(message), QMessageBox::NoButton, m_window.get());
    box->setObjectName(critical ? QStringLiteral("messageError") : QStringLiteral("messageSuccess"));
    box->setTextFormat(Qt::PlainText);  // messages carry file addresses: shown word for word
    if (!m_outcomeDetails.isEmpty()) {
        box->setDetailedText(std::exchange(m_outcomeDetails, QString()));
    }
    //% "OK"
    box->addButton(text("ok"), QMessageBox::AcceptRole);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();  // returns at once: the controls are unlocked while the message is shown
    return box;
}

void MainController::stopSuccess(const std::string& text)
{
    m_tasks.withdrawStop();  // too late to stop: the export is saved
    //% "Done"
    showMessage(false, "message.title.success", text);
    stopProgress();
}

void MainController::stopError(const std::string& text)
{
    m_tasks.withdrawStop();  // the error is the outcome to show
    //% "Something went wrong"
    showMessage(true, "message.title.error", text);
    stopProgress();
}

void MainController::stopSevere(const std::string& text)
{
    stopError(text);
    setLocked(true, 3);  // the two tables and the extract button stay locked
}

void MainController::stopLoadFailed(const std::string& message, const core::LoadFailure& failure)
{
    if (failure.kind == core::LoadFailure::Kind::SourceNotFound &&
        !m_settings.stringValue(core::kSettingSourceLibrary)) {
        // A first start: no library chosen yet, and none where iTunes keeps one by default.
        showWelcome(failure.path);
        stopProgress();
        setLocked(true, 3);
        return;
    }
    //% "Something went wrong"
    QMessageBox* box = showMessage(true, "message.title.error", message);
    if (!failure.details.empty()) {
        box->setInformativeText(fromUtf8(failure.details));
    }
    if (failure.kind != core::LoadFailure::Kind::ITunesRunning) {
        // The way out of a library that is missing or unreadable, offered where it is reported.
        //% "Choose Library…"
        QPushButton* choose = box->addButton(text("choose_library"), QMessageBox::ActionRole);
        choose->setObjectName(QStringLiteral("messageChooseLibrary"));
        connect(choose, &QPushButton::clicked, this,
                [this] { QTimer::singleShot(0, this, [this] { chooseLibrary(); }); });
        box->setDefaultButton(choose);
    }
    stopProgress();
    setLocked(true, 3);  // as stopSevere: the two tables and the extract button stay locked
}

void MainController::showWelcome(const std::string& lookedAt)
{
    //% "Welcome to Quarrow"
    auto* box = new QMessageBox(QMessageBox::Information, text("message.title.welcome"),
                                //% "Quarrow takes a part of your iTunes library with you: tick playlists and artists, "
                                //% "and it writes a smaller library file of them and, if you like, keeps a folder of "
                                //% "copies of their music in step, for a stick, a phone or another computer."
                                text("message.welcome"), QMessageBox::NoButton, m_window.get());
    box->setObjectName(QStringLiteral("messageWelcome"));
    box->setTextFormat(Qt::PlainText);
    box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    //% "To begin, choose the library file of iTunes, “iTunes Library.xml”. iTunes keeps it in the iTunes "
    //% "folder of your music folder (Music/iTunes) and writes it when “Share iTunes Library XML with other "
    //% "applications” is ticked in its Advanced preferences; a copy from another computer does as well.\n\n"
    //% "Quarrow looked for it at %1."
    box->setInformativeText(text("message.welcome.where", {shownPath(lookedAt, m_environment.homeFolder)}));
    //% "Choose Library…"
    QPushButton* choose = box->addButton(text("choose_library"), QMessageBox::AcceptRole);
    choose->setObjectName(QStringLiteral("messageChooseLibrary"));
    //% "Not Now"
    box->addButton(text("button.not_now"), QMessageBox::RejectRole);
    box->setDefaultButton(choose);
    connect(choose, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { chooseLibrary(); }); });
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MainController::reloadPlaylistTable()
{
    assert(onMainThread() && "the tables are reloaded on the main thread only");
    m_window->playlistModel()->reloadData();
}

void MainController::reloadArtistTable()
{
    assert(onMainThread() && "the tables are reloaded on the main thread only");
    m_window->artistModel()->reloadData();
}

bool MainController::ticksDifferFromExport() const
{
    return m_window->playlistModel()->ticksDifferFromSaved() || m_window->artistModel()->ticksDifferFromSaved();
}

bool MainController::askToDiscardTicks()
{
    return !ticksDifferFromExport() ||
           //% "You changed ticks since the last export. Reading the library again brings back the ticks of the "
           //% "last export and drops your changes."
           //% "Read Again"
           //% "Cancel"
           askQuestion(m_window.get(), "message.refresh_discards", "button.reload", "cancel");
}

std::optional<std::string> MainController::runSaveDialog(const std::string& proposed)
{
    const std::filesystem::path path(proposed);
    return chooseExportFile(fromUtf8(path.parent_path().string()), fromUtf8(path.filename().string()));
}

std::optional<std::string> MainController::chooseExportFile(const QString& folder, const QString& fileName)
{
    QString directory = nearestExistingFolder(folder);
    QString proposed = fileName;
    for (;;) {
        QFileDialog dialog(m_window.get());
        dialog.setObjectName(QStringLiteral("dialogSave"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Writing over the last export is what Export is for: only another file gets the question, below.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("xml"));
        //% "Export the library as"
        dialog.setWindowTitle(text("dialog.title.save"));
        setLibraryFilters(dialog);
        dialog.setDirectory(directory);
        dialog.selectFile(proposed);
        if (m_runDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        const QFileInfo chosen(dialog.selectedFiles().constFirst());
        const std::string path = chosen.absoluteFilePath().toStdString();
        if (!chosen.exists() || (m_lastExport && fileIdentity(path) == m_lastExport)) {
            return path;
        }
        // Replacing another file is no surprise to make by Return: Cancel is the default.
        //% "“%1” already exists and is not the last export. Replace it?"
        QMessageBox question(QMessageBox::Warning, text("message.title.question"),
                             text("message.replace_file", {chosen.fileName()}), QMessageBox::NoButton, m_window.get());
        question.setObjectName(QStringLiteral("question"));
        question.setTextFormat(Qt::PlainText);
        //% "Replace"
        QPushButton* replace = question.addButton(text("button.replace"), QMessageBox::DestructiveRole);
        //% "Cancel"
        QPushButton* cancel = question.addButton(text("cancel"), QMessageBox::RejectRole);
        question.setDefaultButton(cancel);
        question.setEscapeButton(cancel);
        question.setWindowModality(Qt::ApplicationModal);
        m_runDialog(question);
        if (question.clickedButton() == replace) {
            return path;
        }
        directory = chosen.absolutePath();
        proposed = chosen.fileName();
    }
}

void MainController::startExport(std::shared_ptr<const core::ExportRequest> request)
{
    assert(onMainThread() && "tasks are started from the main thread");
    if (m_tasks.isRunning() || m_tasks.isGone()) {
        return;
    }
    m_taskKind = TaskKind::Extract;
    m_tasks.withdrawStop();
    // The run works on the request's snapshot of the ticks: the lists stay usable meanwhile.
    setLocked(true, m_window->lockCount());
    m_window->setLocked(false, 2);
    updateActions();
    m_window->showBusy();
    auto outcome = std::make_shared<core::ExportOutcome>();
    const auto run = [this, request, outcome] {
        core::HandedOverProgress progress(m_tasks.mainThread(), *this, m_pause,
                                          [this] { return m_tasks.shouldStop(); });
        *outcome = core::runExport(*request, m_texts, progress);
        if (outcome->kind != core::ExportOutcome::Kind::NeedsAnswers) {
            // The outcome is shown before the task counts as ended, as the load's is.
            m_tasks.mainThread().invokeBlocking([this, outcome] { showExportOutcome(*outcome); });
        }
    };
    const auto ended = [this, request, outcome] {
        updateActions();
        if (outcome->kind == core::ExportOutcome::Kind::NeedsAnswers) {
            answerExportQuestions(request, outcome->questions);
        }
        Q_EMIT taskEnded();
    };
    if (!m_tasks.start(run, ended)) {
        stopProgress();
        return;
    }
    updateActions();
    m_window->buttonStop()->setEnabled(true);
    m_window->buttonStop()->show();
    m_window->musicFolderLine()->setEnabled(false);
}

void MainController::showExportOutcome(const core::ExportOutcome& outcome)
{
    switch (outcome.kind) {
    case core::ExportOutcome::Kind::Saved: {
        core::adoptExport(outcome, m_state, m_settings);
        m_lastExport = fileIdentity(outcome.savedPath);
        // The lists' ticks as the export took them are now those of the last export.
        m_window->playlistModel()->markTicksSaved(std::move(m_exportPlaylistTicks));
        m_window->artistModel()->markTicksSaved(std::move(m_exportArtistTicks));
        setOutcomeDetails(outcome.problems);
        stopSuccess(outcome.message);
        return;
    }
    case core::ExportOutcome::Kind::Failed: {
        m_tasks.withdrawStop();  // the failure is the outcome to show
        //% "Something went wrong"
        QMessageBox* box = showMessage(true, "message.title.error", outcome.message);
        // The system's reason, where the message does not give it already.
        if (!outcome.reason.empty() && outcome.message.find(outcome.reason) == std::string::npos) {
            box->setInformativeText(fromUtf8(outcome.reason));
        }
        stopProgress();
        return;
    }
    case core::ExportOutcome::Kind::Stopped:
    case core::ExportOutcome::Kind::NeedsAnswers:
        stopProgress();
        return;
    }
}

void MainController::setOutcomeDetails(const std::vector<std::string>& lines)
{
    QStringList details;
    details.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) {
        details.append(fromUtf8(line));
    }
    m_outcomeDetails = details.join(QLatin1Char('\n'));
}

void MainController::answerExportQuestions(std::shared_ptr<const core::ExportRequest> request,
                                           const core::ExportQuestions& questions)
{
    if (m_tasks.isGone()) {
        return;
    }
    if (m_tasks.shouldStop()) {
        stopProgress();  // stopped before the question: says so, as any stopped export does
        return;
    }
    setLocked(false, m_window->lockCount());
    m_window->showIdle();
    core::ExportRequest answered = *request;
    answered.answers.asked = true;
    if (questions.createFolder) {
        // A folder the user chose was there then: most likely its drive is not connected now, and
        // Return must not fill the computer's own disk in its place.
        const bool existedBefore = m_settings.stringValue(core::kSettingExportFolder).has_value();
        const QString message =
            text("message.create_export_folder").arg(QDir::toNativeSeparators(fromUtf8(request->exportFolder)));
        if (!askGoOn(m_window.get(), message, "message.button.create_folder", "cancel",
                     existedBefore ? DefaultButton::Cancel : DefaultButton::GoOn)) {
            return;
        }
        answered.answers.createMissingFolder = true;
    }
    if (questions.removeMany) {
        const QString message = text("message.remove_many")
                                    .arg(QLocale().toString(static_cast<qulonglong>(questions.removeMany->count)),
                                         QLocale().toString(static_cast<qulonglong>(questions.removeMany->copies)));
        // Return must not delete most of the folder's copies: a second Return meant for the save
        // dialog would do just that.
        if (!askGoOn(m_window.get(), message, "message.button.remove", "cancel", DefaultButton::Cancel)) {
            return;
        }
        answered.answers.removeMany = questions.removeMany;
    }
    startExport(std::make_shared<const core::ExportRequest>(std::move(answered)));
}

// ---- commands ----

void MainController::refresh()
{
    startTask(TaskKind::Load, &core::threadLoad);
}

void MainController::refreshAsked()
{
    if (m_tasks.isRunning() || !askToDiscardTicks()) {
        return;
    }
    refresh();
}

void MainController::exportSelection()
{
    if (m_tasks.isRunning() || m_tasks.isGone()) {
        return;
    }
    // A stored value a synchronizing run would use and cannot: said before anything is asked.
    if (m_window->isSynchronizeOn()) {
        if (const std::optional<core::SettingProblem> problem = core::unusableRunSetting(m_settings)) {
            offerPreferencesFor(*problem);
            return;
        }
    }
    core::ExportRequest request =
        core::exportRequestFor(m_state, m_settings, m_environment, m_window->isSynchronizeOn());
    // Where to save is settled on the main thread before anything runs.
    const std::optional<std::string> chosen = runSaveDialog(request.outputPath);
    if (!chosen) {
        return;
    }
    request.outputPath = *chosen;
    m_exportPlaylistTicks = m_window->playlistModel()->ticks();
    m_exportArtistTicks = m_window->artistModel()->ticks();
    startExport(std::make_shared<const core::ExportRequest>(std::move(request)));
}

void MainController::offerPreferencesFor(const core::SettingProblem& problem)
{
    QMessageBox box(QMessageBox::Critical, text("message.title.error"),
                    fromUtf8(core::settingProblemText(problem, m_texts)), QMessageBox::NoButton, m_window.get());
    box.setObjectName(QStringLiteral("settingProblem"));
    box.setTextFormat(Qt::PlainText);
    // Preferences opens at the setting's field, where it has one.
    const bool hasField = PreferencesDialog::hasFieldFor(problem.key);
    //% "Open &Preferences"
    QPushButton* open = hasField ? box.addButton(text("button.open_preferences"), QMessageBox::AcceptRole) : nullptr;
    QPushButton* close = box.addButton(text(hasField ? "cancel" : "ok"), QMessageBox::RejectRole);
    box.setDefaultButton(open != nullptr ? open : close);
    box.setEscapeButton(close);
    box.setWindowModality(Qt::ApplicationModal);
    m_runDialog(box);
    if (open == nullptr || box.clickedButton() != open) {
        return;
    }
    PreferencesDialog dialog(m_settings, m_texts, m_window.get());
    dialog.focusField(problem.key);
    m_runDialog(dialog);
    m_window->planLine()->refresh();  // the settings may change what an export does
}

void MainController::chooseLibrary()
{
    if (m_tasks.isRunning() || m_tasks.isGone() || !askToDiscardTicks()) {
        return;
    }
    const std::optional<QString> chosen = chooseSourceLibrary(m_window.get());
    if (!chosen) {
        return;
    }
    m_settings.setString(core::kSettingSourceLibrary, chosen->toStdString());
    refresh();
}

void MainController::stopExport()
{
    if (runningTask() != TaskKind::Extract) {
        return;
    }
    m_tasks.requestStop();
    m_window->buttonStop()->setEnabled(false);
    //% "Stopping after the file being copied"
    m_window->showStatus(text("status.stopping") + QStringLiteral("..."));
}

void MainController::showExportFolder()
{
    const std::optional<std::string> folder = core::storedSetting(m_settings, core::kSettingExportFolder);
    if (!folder || !isDirectory(fromUtf8(*folder))) {
        showExportFolderLabel();
        return;
    }
    m_openUrl(QUrl::fromLocalFile(fromUtf8(*folder)));
}

void MainController::selectShown(bool selected)
{
    const bool playlists = m_window->isPlaylistTabCurrent();
    QTableView* table = playlists ? m_window->tablePlaylist() : m_window->tableArtist();
    if (table->isEnabled()) {
        (playlists ? m_window->playlistModel() : m_window->artistModel())->setShownRowsSelected(selected);
    }
}

void MainController::find()
{
    QLineEdit* filter = m_window->isPlaylistTabCurrent() ? m_window->filterPlaylist() : m_window->filterArtist();
    filter->setFocus(Qt::ShortcutFocusReason);
    filter->selectAll();
}

void MainController::showPreferences()
{
    if (m_tasks.isRunning()) {
        return;
    }
    PreferencesDialog dialog(m_settings, m_texts, m_window.get());
    m_runDialog(dialog);
    m_window->planLine()->refresh();  // the settings may change what an export does
}

void MainController::exportPlaylists()
{
    if (m_tasks.isRunning() || !m_state.sourceLibrary()) {
        return;
    }
    std::vector<std::string> ticked;
    for (const core::SelectionRow& row : m_state.lists.playlists) {
        if (row.selected && row.playlistPersistentId) {
            ticked.push_back(*row.playlistPersistentId);
        }
    }
    PlaylistExportDialog dialog(m_settings, m_texts, m_environment, m_state.sourceLibrary(), std::move(ticked),
                                m_window.get());
    if (m_runDialog(dialog) == QDialog::Accepted) {
        const PlaylistExportOutcome& outcome = dialog.outcome();
        setOutcomeDetails(outcome.details);
        showMessage(outcome.failed, outcome.failed ? "message.title.error" : "message.title.success", outcome.message);
    }
}

void MainController::showAbout()
{
    //% "About Quarrow"
    QMessageBox about(QMessageBox::NoIcon, text("message.title.about"),
                      //% "Quarrow %1\n\nTakes a part of your iTunes library with you: the playlists and artists "
                      //% "you tick, as a smaller library file and, if you like, a folder of copies of their "
                      //% "music.\n\nFree software under the GNU General Public License, version 3 or later."
                      text("message.about", {QCoreApplication::applicationVersion()}), QMessageBox::NoButton,
                      m_window.get());
    about.setObjectName(QStringLiteral("dialogAbout"));
    about.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    about.setTextFormat(Qt::PlainText);
    //% "OK"
    about.addButton(text("ok"), QMessageBox::AcceptRole);
    m_runDialog(about);
}

void MainController::handleReturn()
{
    QWidget* focus = QApplication::focusWidget();
    const struct {
        QLineEdit* filter;
        QTableView* table;
    } lists[] = {{m_window->filterPlaylist(), m_window->tablePlaylist()},
                 {m_window->filterArtist(), m_window->tableArtist()}};
    for (const auto& list : lists) {
        if (focus == list.filter) {
            // From the filter on to the rows it shows.
            list.table->setFocus(Qt::TabFocusReason);
            if (!list.table->currentIndex().isValid() && list.table->model()->rowCount() > 0) {
                list.table->setCurrentIndex(list.table->model()->index(0, 0));
            }
            return;
        }
    }
    if (auto* button = qobject_cast<QPushButton*>(focus); button != nullptr && button != m_window->buttonExtract()) {
        if (button->isEnabled()) {
            button->click();
        }
        return;
    }
    if (m_window->buttonExtract()->isEnabled()) {
        exportSelection();
    }
}

void MainController::startTask(TaskKind kind, void (*body)(core::TaskContext&))
{
    assert(onMainThread() && "tasks are started from the main thread");
    // The locked controls keep a second task from starting; this guards the calls from code.
    if (m_tasks.isRunning() || m_tasks.isGone()) {
        return;
    }
    m_taskKind = kind;
    m_tasks.withdrawStop();
    startProgress();
    const auto run = [this, body] {
        core::TaskContext context{m_state, m_tasks.mainThread(), *this,   m_settings,
                                  m_texts, m_environment,        m_pause, m_isApplicationRunning};
        // Once the window has closed or the user pressed Stop, an extraction stops between two
        // copies instead of going on until the whole folder is copied.
        context.shouldStop = [this] { return m_tasks.shouldStop(); };
        body(context);
    };
    const auto ended = [this] {
        QCoreApplication::instance()->removeEventFilter(m_escapeStopsExport);
        updateActions();
        Q_EMIT taskEnded();
    };
    if (!m_tasks.start(run, ended)) {
        return;
    }
    updateActions();
    if (kind == TaskKind::Extract) {
        m_window->buttonStop()->setEnabled(true);
        m_window->buttonStop()->show();
        QCoreApplication::instance()->installEventFilter(m_escapeStopsExport);
    }
    m_window->musicFolderLine()->setEnabled(false);  // its rules are read by the task
}

bool MainController::hasUsableExportFolder() const
{
    const std::optional<std::string> folder = core::storedSetting(m_settings, core::kSettingExportFolder);
    return folder && isDirectory(fromUtf8(*folder));
}

// Turning the switch off again ends the recursion at once: the call below goes one level deep.
void MainController::synchronizeChanged(Sender sender)  // NOLINT(misc-no-recursion)
{
    const bool on = m_window->isSynchronizeOn();
    m_window->synchronizeSwitch()->animate(on);
    m_window->updatePlaylistFilesBox();
    if (!on) {
        // Turned off, by the switch or by the explicit answer: the mode and the folder go.
        m_settings.setBool(core::kSettingSynchronize, false);
        m_settings.remove(core::kSettingExportFolder);
        showExportFolderLabel();
        return;
    }
    if (sender == Sender::User) {
        // The settings change only once the user has said yes and a folder is there; any other
        // answer leaves them as they were.
        //% "With Synchronize on, every export also updates a folder with copies of the selected music: copies of "
        //% "music you no longer select are deleted from it, and new copies are added. Use a folder that holds "
        //% "nothing else."
        //% "OK"
        //% "Cancel"
        const bool confirmed =
            askQuestion(m_window.get(), text("message.synchronize_folder"), "ok", "cancel") == Answer::Default;
        if (confirmed && !hasUsableExportFolder()) {
            chooseExportFolder();
        }
        if (!confirmed || !hasUsableExportFolder()) {
            m_window->buttonSynchronize()->setChecked(false);
            m_window->synchronizeSwitch()->animate(false);
            m_window->updatePlaylistFilesBox();
            showExportFolderLabel();
            return;
        }
        m_settings.setBool(core::kSettingSynchronize, true);
        showExportFolderLabel();
        return;
    }
    // At start-up, with the stored mode on: a missing folder is said first, so that the folder
    // dialog does not come out of the blue. Only the explicit answer turns synchronizing off;
    // Escape, closing the message or cancelling the folder dialog keep the mode and the folder,
    // and the plan line says that the folder is not there (a stick that is not plugged in).
    if (!hasUsableExportFolder()) {
        const QString missing = QDir::toNativeSeparators(fromUtf8(core::exportFolderPath(m_settings, m_environment)));
        //% "Synchronizing is on, but the export folder “%1” is not there (is a drive missing?).\n\nChoose the "
        //% "folder for the copies of your music, or turn synchronizing off."
        //% "Choose Fol&der…"
        //% "Turn Off Synchronizing"
        //% "Not Now"
        const Answer answer = askQuestion(m_window.get(), text("message.export_folder_missing", {missing}),
                                          "view.button.choose_folder", "button.turn_off_synchronize", "button.not_now");
        if (answer == Answer::Default) {
            chooseExportFolder();
        } else if (answer == Answer::Other) {
            m_window->buttonSynchronize()->setChecked(false);
            synchronizeChanged(sender);
            return;
        }
    }
    showExportFolderLabel();
}

void MainController::chooseExportFolder()
{
    const QString start = fromUtf8(core::exportFolderPath(m_settings, m_environment));
    QFileDialog dialog(m_window.get());
    dialog.setObjectName(QStringLiteral("dialogExportFolder"));
    //% "Choose the export folder"
    dialog.setWindowTitle(text("dialog.title.export_folder"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);  // folders only; the dialog can create new ones
    dialog.setDirectory(nearestExistingFolder(start));
    if (m_runDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    m_settings.setString(core::kSettingExportFolder,
                         QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath().toStdString());
    m_window->planLine()->refresh();
    showExportFolderLabel();
}

bool MainController::askQuestion(QWidget* parent, const char* messageKey, const char* defaultKey, const char* otherKey)
{
    return askQuestion(parent, text(messageKey), defaultKey, otherKey) == Answer::Default;
}

MainController::Answer MainController::askQuestion(QWidget* parent, const QString& message, const char* defaultKey,
                                                   const char* otherKey, const char* dismissKey)
{
    //% "Quarrow"
    QMessageBox question(QMessageBox::Question, text("message.title.question"), message, QMessageBox::NoButton, parent);
    question.setObjectName(QStringLiteral("question"));
    question.setTextFormat(Qt::PlainText);
    QPushButton* defaultButton = question.addButton(text(defaultKey), QMessageBox::AcceptRole);
    // Without a third answer, the other one is what Escape and closing the message give; with
    // one, the other is an answer of its own, given only by its button.
    QPushButton* otherButton =
        question.addButton(text(otherKey), dismissKey != nullptr ? QMessageBox::ActionRole : QMessageBox::RejectRole);
    QPushButton* dismissButton =
        dismissKey != nullptr ? question.addButton(text(dismissKey), QMessageBox::RejectRole) : otherButton;
    question.setDefaultButton(defaultButton);
    question.setEscapeButton(dismissButton);
    question.setWindowModality(Qt::ApplicationModal);
    m_openQuestion = &question;
    m_runDialog(question);
    m_openQuestion = nullptr;
    if (question.clickedButton() == defaultButton) {
        return Answer::Default;
    }
    return question.clickedButton() == otherButton && dismissKey != nullptr ? Answer::Other : Answer::Dismissed;
}

bool MainController::askGoOn(QWidget* parent, const QString& message, const char* goOnKey, const char* otherKey,
                             DefaultButton defaultButton)
{
    QMessageBox question(QMessageBox::Question, text("message.title.question"), message, QMessageBox::NoButton, parent);
    question.setObjectName(QStringLiteral("question"));
    question.setTextFormat(Qt::PlainText);
    QPushButton* goOnButton = question.addButton(text(goOnKey), QMessageBox::AcceptRole);
    QPushButton* otherButton = question.addButton(text(otherKey), QMessageBox::RejectRole);
    question.setDefaultButton(defaultButton == DefaultButton::GoOn ? goOnButton : otherButton);
    question.setEscapeButton(otherButton);
    question.setWindowModality(Qt::ApplicationModal);
    m_openQuestion = &question;
    m_runDialog(question);
    m_openQuestion = nullptr;
    return question.clickedButton() == goOnButton;
}

// ---- closing ----

bool MainController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window.get() && event->type() == QEvent::Close) {
        if (!closeRequested()) {
            event->ignore();
            return true;
        }
        windowClosed();
    }
    return QObject::eventFilter(watched, event);
}

bool MainController::closeRequested()
{
    if (runningTask() != TaskKind::Extract || m_tasks.isGone()) {
        return true;
    }
    //% "An export is running. Stop it?\n\nStopping saves nothing: the last export file stays as it was, and the "
    //% "copies made so far stay in the export folder."
    //% "Stop Export"
    //% "Continue Export"
    // An export that ends while this is asked closes the question (endCloseQuestion): the window
    // then stays open with the outcome.
    m_askingToClose = true;
    const bool stop =
        askQuestion(m_window.get(), "message.stop_export", "button.stop_export", "button.continue_export");
    m_askingToClose = false;
    return stop && runningTask() == TaskKind::Extract;
}

void MainController::windowClosed()
{
    // From now on a running task skips every window call, its pauses end at once, and a save
    // dialog it asks for answers "cancelled"; it then ends without touching the window.
    m_settings.setString(core::kSettingWindowGeometry, m_window->geometryToStore());
    m_tasks.markGone();
    for (QMessageBox* box : m_window->findChildren<QMessageBox*>()) {
        box->close();
    }
    Q_EMIT quitRequested();
}

}  // namespace quarrow::window
