#include "window/quarrow_app_delegate.h"

#include "core/platform.h"
#include "window/check_box_delegate.h"
#include "window/qt_main_thread.h"
#include "window/selection_table_model.h"

#include "ui_main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QThread>

#include <cassert>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace quarrow::window {

namespace {

constexpr int kSwitchMove = 27;
// The playlist-files box sits below the switch, indented as an option that depends on it.
constexpr int kDependentIndent = 20;
constexpr int kAnimationMilliseconds = 250;
constexpr std::chrono::milliseconds kStatusPause{600};

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

[[maybe_unused]] bool onMainThread()
{
    return QCoreApplication::instance() == nullptr ||
           QThread::currentThread() == QCoreApplication::instance()->thread();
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
    QDir folder(path);
    while (!folder.exists() && !folder.isRoot()) {
        if (!folder.cdUp()) {
            return QDir::homePath();
        }
    }
    return folder.exists() ? folder.absolutePath() : QDir::homePath();
}

}  // namespace

bool SystemModifierKeys::isAltDown() const
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

QuarrowAppDelegate::QuarrowAppDelegate(core::Settings& settings, const core::Texts& texts,
                                       core::Environment environment, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_texts(texts)
    , m_environment(std::move(environment))
    , m_window(std::make_unique<QMainWindow>())
    , m_ui(std::make_unique<Ui::MainWindow>())
    , m_runDialog([](QDialog& dialog) { return dialog.exec(); })
    , m_handOff(std::make_unique<QObject>())
    , m_presence(std::make_shared<WindowPresence>())
    , m_mainThread(std::make_unique<QtMainThread>(*m_handOff, m_presence))
    , m_pause([presence = m_presence] { presence->pause(kStatusPause); })
    , m_isApplicationRunning(
          [](std::string_view bundleIdentifier) { return core::isApplicationRunning(bundleIdentifier); })
{
    m_ui->setupUi(m_window.get());
    m_window->setAttribute(Qt::WA_QuitOnClose, false);  // the close is ours to handle: windowClosed()
    m_window->installEventFilter(this);

    m_playlistModel = new SelectionTableModel(m_state, core::Table::Playlist, this);
    m_artistModel = new SelectionTableModel(m_state, core::Table::Artist, this);
    m_tablePlaylistRow = new CheckBoxDelegate(m_ui->tablePlaylist);
    m_tablePlaylistRow->setObjectName(QStringLiteral("tablePlaylistRow"));
    m_tableArtistRow = new CheckBoxDelegate(m_ui->tableArtist);
    m_tableArtistRow->setObjectName(QStringLiteral("tableArtistRow"));

    const struct {
        QTableView* table;
        SelectionTableModel* model;
        CheckBoxDelegate* cell;
    } tables[] = {{m_ui->tablePlaylist, m_playlistModel, m_tablePlaylistRow},
                  {m_ui->tableArtist, m_artistModel, m_tableArtistRow}};
    for (const auto& entry : tables) {
        entry.table->setModel(entry.model);
        entry.table->setItemDelegateForColumn(0, entry.cell);
        // Fixed row heights keep scrolling and reloading constant-time with many thousand rows.
        QHeaderView* rows = entry.table->verticalHeader();
        rows->hide();
        rows->setSectionResizeMode(QHeaderView::Fixed);
        rows->setDefaultSectionSize(entry.table->fontMetrics().height() + 10);
        QHeaderView* columns = entry.table->horizontalHeader();
        columns->setStretchLastSection(true);
        columns->setSectionResizeMode(QHeaderView::Stretch);
        columns->setHighlightSections(false);
        columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        entry.table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    }

    // The choose-folder button is shown only while the switch is on, and fades in and out.
    m_chooseFolderOpacity = new QGraphicsOpacityEffect(m_ui->buttonChooseFolder);
    m_chooseFolderOpacity->setOpacity(0.0);
    m_ui->buttonChooseFolder->setGraphicsEffect(m_chooseFolderOpacity);
    m_ui->buttonChooseFolder->hide();
    m_ui->buttonSynchronize->setChecked(false);
    m_switchOffFrame = m_ui->buttonSynchronize->geometry();

    // Idle at first: the bar and the status line keep their room while hidden, so nothing moves
    // when a task begins.
    for (QWidget* widget : {static_cast<QWidget*>(m_ui->progress), static_cast<QWidget*>(m_ui->status)}) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
        widget->hide();
    }

    m_lockOrder = {m_ui->tableArtist,   m_ui->tablePlaylist,     m_ui->buttonExtract,
                   m_ui->buttonRefresh, m_ui->buttonSynchronize, m_ui->buttonChooseFolder};

    connect(m_ui->buttonRefresh, &QPushButton::clicked, this, [this] { actionRefresh(); });
    connect(m_ui->buttonExtract, &QPushButton::clicked, this, [this] { actionExtract(); });
    // clicked, not toggled: it fires only for the user's toggle, after the switch has its new state.
    connect(m_ui->buttonSynchronize, &QCheckBox::clicked, this, [this] { actionSynchronize(Sender::User); });
    connect(m_ui->buttonChooseFolder, &QPushButton::clicked, this, [this] { actionChooseFolder(); });
    connect(m_ui->buttonPlaylistFiles, &QCheckBox::clicked, this,
            [this](bool checked) { m_settings.setBool(core::kSettingWritePlaylistFiles, checked); });
    updatePlaylistFilesBox();

    auto* refreshKey = new QShortcut(QKeySequence::Refresh, m_window.get());
    connect(refreshKey, &QShortcut::activated, this, [this] {
        if (m_ui->buttonRefresh->isEnabled()) {
            actionRefresh();
        }
    });
    auto* quitKey = new QShortcut(QKeySequence::Quit, m_window.get());
    connect(quitKey, &QShortcut::activated, m_window.get(), &QWidget::close);
}

QuarrowAppDelegate::~QuarrowAppDelegate()
{
    m_presence->markGone();
    // A task may be waiting for a blocking hand-off; deliver those calls (each skips its work now
    // that the window is gone) until the task has ended.
    while (m_taskRunning.load()) {
        QCoreApplication::sendPostedEvents(m_handOff.get(), QEvent::MetaCall);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (m_task.joinable()) {
        m_task.join();
    }
    QCoreApplication::removePostedEvents(m_handOff.get());
}

QLabel* QuarrowAppDelegate::labelDescription() const
{
    return m_ui->labelDescription;
}
QPushButton* QuarrowAppDelegate::buttonRefresh() const
{
    return m_ui->buttonRefresh;
}
QPushButton* QuarrowAppDelegate::buttonExtract() const
{
    return m_ui->buttonExtract;
}
QCheckBox* QuarrowAppDelegate::buttonSynchronize() const
{
    return m_ui->buttonSynchronize;
}
QPushButton* QuarrowAppDelegate::buttonChooseFolder() const
{
    return m_ui->buttonChooseFolder;
}
QCheckBox* QuarrowAppDelegate::buttonPlaylistFiles() const
{
    return m_ui->buttonPlaylistFiles;
}
QTabWidget* QuarrowAppDelegate::tabType() const
{
    return m_ui->tabType;
}
QTableView* QuarrowAppDelegate::tablePlaylist() const
{
    return m_ui->tablePlaylist;
}
QTableView* QuarrowAppDelegate::tableArtist() const
{
    return m_ui->tableArtist;
}
QProgressBar* QuarrowAppDelegate::progress() const
{
    return m_ui->progress;
}
QLabel* QuarrowAppDelegate::status() const
{
    return m_ui->status;
}

QString QuarrowAppDelegate::text(const char* key) const
{
    return fromUtf8(m_texts.text(key));
}

// ---- start-up ----

bool QuarrowAppDelegate::applicationWillFinishLaunching()
{
    if (m_chooseLibraryAtLaunch || m_modifierKeys->isAltDown()) {
        if (!askQuestion(nullptr, "message.choose_library", "choose_library", "quit")) {
            return false;
        }
        const std::optional<QString> chosen = chooseSourceLibrary();
        if (!chosen) {
            return false;
        }
        m_settings.setString(core::kSettingSourceLibrary, chosen->toStdString());
    }
    label();
    return true;
}

void QuarrowAppDelegate::applicationDidFinishLaunching()
{
    m_ui->buttonPlaylistFiles->setChecked(m_settings.boolValue(core::kSettingWritePlaylistFiles).value_or(false));
    if (m_settings.boolValue(core::kSettingSynchronize).value_or(false)) {
        m_ui->buttonSynchronize->setChecked(true);
        actionSynchronize(Sender::Program);
    }
    // The two lists belong to the state and start empty; a load refills them in place.
    m_state.lists.playlists.clear();
    m_state.lists.artists.clear();
    m_ui->tabType->setCurrentIndex(0);
    actionRefresh();
}

bool QuarrowAppDelegate::launch()
{
    if (!applicationWillFinishLaunching()) {
        return false;
    }
    m_window->show();
    applicationDidFinishLaunching();
    return true;
}

std::optional<QString> QuarrowAppDelegate::chooseSourceLibrary()
{
    const QFileInfo current(fromUtf8(core::sourceLibraryPath(m_settings, m_environment)));
    QFileDialog panel(nullptr);
    panel.setObjectName(QStringLiteral("panelSourceLibrary"));
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setOption(QFileDialog::ReadOnly);  // no new folders: this picks an existing file
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setDirectory(nearestExistingFolder(current.absolutePath()));
    panel.selectFile(current.fileName());
    if (m_runDialog(panel) != QDialog::Accepted || panel.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QFileInfo(panel.selectedFiles().constFirst()).absoluteFilePath();
}

void QuarrowAppDelegate::label()
{
    m_ui->labelDescription->setText(text("view.description"));
    m_ui->tabType->setTabText(0, text("view.tab.playlist"));
    m_ui->tabType->setTabText(1, text("view.tab.artist"));
    m_playlistModel->setHeaderTitle(text("view.table.playlist"));
    m_artistModel->setHeaderTitle(text("view.table.artist"));
    m_ui->buttonExtract->setText(text("view.button.extract"));
    m_ui->buttonRefresh->setText(text("view.button.refresh"));
    m_ui->buttonSynchronize->setText(text("view.button.synchronize"));
    m_ui->buttonChooseFolder->setText(text("view.button.choose_folder"));
    //% "Playlist files for players"
    m_ui->buttonPlaylistFiles->setText(text("view.button.playlist_files"));
    //% "When synchronizing, also write an M3U8 playlist file for each exported playlist into the "
    //% "music folder, for car stereos, phones and other players."
    m_ui->buttonPlaylistFiles->setToolTip(text("view.tooltip.playlist_files"));
    // Room around the two buttons' titles, which differ in length from language to language.
    for (QPushButton* button : {m_ui->buttonRefresh, m_ui->buttonExtract}) {
        button->setMinimumWidth(std::max(96, button->sizeHint().width() + 20));
    }
    fitSynchronizeBox();
}

// The switch and the choose-folder button share a box without a layout, so that nothing but the
// animation moves them; its width follows the two titles of the current language.
void QuarrowAppDelegate::fitSynchronizeBox()
{
    QWidget* box = m_ui->synchronizeBox;
    const int width = std::max({box->minimumWidth(), m_ui->buttonSynchronize->sizeHint().width(),
                                m_ui->buttonChooseFolder->sizeHint().width(),
                                kDependentIndent + m_ui->buttonPlaylistFiles->sizeHint().width()});
    box->setFixedWidth(width);
    QRect playlistFilesFrame = m_ui->buttonPlaylistFiles->geometry();
    playlistFilesFrame.setWidth(width - kDependentIndent);
    m_ui->buttonPlaylistFiles->setGeometry(playlistFilesFrame);
    QRect chooseFrame = m_ui->buttonChooseFolder->geometry();
    chooseFrame.setWidth(width);
    m_ui->buttonChooseFolder->setGeometry(chooseFrame);
    m_switchOffFrame.setWidth(width);
    m_ui->buttonSynchronize->setGeometry(
        m_ui->buttonSynchronize->isChecked() ? m_switchOffFrame.adjusted(0, kSwitchMove, 0, 0) : m_switchOffFrame);
}

// ---- the progress interface ----

void QuarrowAppDelegate::setLocked(bool locked, std::size_t count)
{
    for (std::size_t i = 0; i < count && i < m_lockOrder.size(); ++i) {
        m_lockOrder[i]->setEnabled(!locked);
    }
    updatePlaylistFilesBox();
}

void QuarrowAppDelegate::updatePlaylistFilesBox()
{
    // The box has a meaning only for a synchronizing export, and is locked with the switch.
    m_ui->buttonPlaylistFiles->setEnabled(m_ui->buttonSynchronize->isEnabled() && m_ui->buttonSynchronize->isChecked());
}

void QuarrowAppDelegate::startProgress()
{
    assert(onMainThread() && "the window is changed on the main thread only");
    setLocked(true, m_lockOrder.size());
    m_ui->progress->setValue(0);
    m_ui->progress->setRange(0, 0);  // indeterminate; the style animates it while shown
    m_ui->progress->show();
    m_ui->status->setText(text("status.wait"));
    m_ui->status->show();
}

void QuarrowAppDelegate::updateProgress(double percent)
{
    assert(onMainThread() && "the window is changed on the main thread only");
    m_ui->progress->setRange(0, 100);
    m_ui->progress->setValue(static_cast<int>(std::clamp(percent, 0.0, 100.0)));
}

void QuarrowAppDelegate::updateStatus(const std::string& text)
{
    assert(onMainThread() && "the window is changed on the main thread only");
    m_ui->status->setText(fromUtf8(text) + QStringLiteral("..."));
}

void QuarrowAppDelegate::stopProgress()
{
    assert(onMainThread() && "the window is changed on the main thread only");
    setLocked(false, m_lockOrder.size());
    m_ui->progress->hide();
    m_ui->status->hide();
}

void QuarrowAppDelegate::showSheet(bool critical, const char* titleKey, const std::string& message)
{
    auto* sheet = new QMessageBox(critical ? QMessageBox::Critical : QMessageBox::Information, text(titleKey),
                                  fromUtf8(message), QMessageBox::NoButton, m_window.get());
    sheet->setObjectName(critical ? QStringLiteral("sheetError") : QStringLiteral("sheetSuccess"));
    sheet->setTextFormat(Qt::PlainText);  // messages carry file addresses: shown word for word
    sheet->addButton(text("ok"), QMessageBox::AcceptRole);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();  // returns at once: the controls are unlocked while the sheet is shown
}

void QuarrowAppDelegate::stopSuccess(const std::string& text)
{
    showSheet(false, "message.title.success", text);
    stopProgress();
}

void QuarrowAppDelegate::stopError(const std::string& text)
{
    showSheet(true, "message.title.error", text);
    stopProgress();
}

void QuarrowAppDelegate::stopSevere(const std::string& text)
{
    stopError(text);
    setLocked(true, 3);  // the two tables and the extract button stay locked
}

void QuarrowAppDelegate::reloadPlaylistTable()
{
    assert(onMainThread() && "the tables are reloaded on the main thread only");
    m_playlistModel->reloadData();
}

void QuarrowAppDelegate::reloadArtistTable()
{
    assert(onMainThread() && "the tables are reloaded on the main thread only");
    m_artistModel->reloadData();
}

bool QuarrowAppDelegate::isSynchronizeOn()
{
    assert(onMainThread() && "the switch is read on the main thread only");
    return m_ui->buttonSynchronize->checkState() == Qt::Checked;
}

std::optional<std::string> QuarrowAppDelegate::runSavePanel(const std::string& folder, const std::string& fileName)
{
    assert(onMainThread() && "the save panel runs on the main thread only");
    if (m_presence->isGone()) {
        return std::nullopt;
    }
    QFileDialog panel(m_window.get());
    panel.setObjectName(QStringLiteral("panelSave"));
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setDefaultSuffix(QStringLiteral("xml"));
    panel.setDirectory(nearestExistingFolder(fromUtf8(folder)));
    panel.selectFile(fromUtf8(fileName));
    if (m_runDialog(panel) != QDialog::Accepted || panel.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QFileInfo(panel.selectedFiles().constFirst()).absoluteFilePath().toStdString();
}

// ---- commands ----

void QuarrowAppDelegate::actionRefresh()
{
    startTask(&core::threadLoad);
}

void QuarrowAppDelegate::actionExtract()
{
    startTask(&core::threadExtract);
}

void QuarrowAppDelegate::startTask(void (*body)(core::TaskContext&))
{
    assert(onMainThread() && "tasks are started from the main thread");
    // The locked controls keep a second task from starting; this guards the calls from code.
    if (m_taskRunning.load() || m_presence->isGone()) {
        return;
    }
    startProgress();
    if (m_task.joinable()) {
        m_task.join();  // the previous task has made its ending call and is returning
    }
    m_taskRunning = true;
    m_task = std::thread([this, body] {
        core::TaskContext context{m_state, *m_mainThread, *this,   m_settings,
                                  m_texts, m_environment, m_pause, m_isApplicationRunning};
        // Once the window has closed, an extraction stops between two copies instead of
        // keeping the process alive until the whole folder is copied.
        context.shouldStop = [presence = m_presence] { return presence->isGone(); };
        body(context);
        m_taskRunning = false;
        QMetaObject::invokeMethod(
            m_handOff.get(),
            [this] {
                if (!m_presence->isGone()) {
                    emit taskEnded();
                }
            },
            Qt::QueuedConnection);
    });
}

void QuarrowAppDelegate::animateSynchronize(bool on)
{
    // A newer move replaces one still running; both are measured from the switch's off frame, so
    // the switch always comes to rest in one of its two frames.
    if (m_synchronizeAnimation) {
        m_synchronizeAnimation->stop();
    }
    QPushButton* chooseFolder = m_ui->buttonChooseFolder;
    if (on) {
        if (chooseFolder->isHidden()) {
            m_chooseFolderOpacity->setOpacity(0.0);
        }
        chooseFolder->show();
    }

    auto* group = new QParallelAnimationGroup(this);
    auto* fade = new QPropertyAnimation(m_chooseFolderOpacity, "opacity", group);
    fade->setDuration(kAnimationMilliseconds);
    fade->setEasingCurve(QEasingCurve::InQuad);
    fade->setStartValue(m_chooseFolderOpacity->opacity());
    fade->setEndValue(on ? 1.0 : 0.0);
    if (!on) {
        connect(fade, &QAbstractAnimation::finished, chooseFolder, &QWidget::hide);
    }

    auto* move = new QPropertyAnimation(m_ui->buttonSynchronize, "geometry", group);
    move->setDuration(kAnimationMilliseconds);
    move->setEasingCurve(QEasingCurve::InQuad);
    move->setStartValue(m_ui->buttonSynchronize->geometry());
    move->setEndValue(on ? m_switchOffFrame.adjusted(0, kSwitchMove, 0, 0) : m_switchOffFrame);

    m_synchronizeAnimation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

bool QuarrowAppDelegate::hasUsableExportFolder() const
{
    const std::optional<std::string> folder = m_settings.stringValue(core::kSettingExportFolder);
    return folder && isDirectory(fromUtf8(*folder));
}

void QuarrowAppDelegate::actionSynchronize(Sender sender)
{
    const bool on = m_ui->buttonSynchronize->checkState() == Qt::Checked;
    animateSynchronize(on);
    updatePlaylistFilesBox();
    m_settings.setBool(core::kSettingSynchronize, on);
    if (!on) {
        m_settings.remove(core::kSettingExportFolder);
        return;
    }
    if (sender == Sender::User && !askQuestion(m_window.get(), "message.synchronize_folder", "ok", "cancel")) {
        m_ui->buttonSynchronize->setChecked(false);
        actionSynchronize(sender);
        return;
    }
    if (hasUsableExportFolder()) {
        return;
    }
    actionChooseFolder();
    if (hasUsableExportFolder()) {
        return;
    }
    m_ui->buttonSynchronize->setChecked(false);
    actionSynchronize(sender);
}

void QuarrowAppDelegate::actionChooseFolder()
{
    const std::optional<std::string> stored = m_settings.stringValue(core::kSettingExportFolder);
    const QString start =
        stored ? fromUtf8(*stored)
               : QDir(fromUtf8(m_environment.homeFolder)).filePath(QStringLiteral("Desktop/Exported Music"));
    QFileDialog panel(m_window.get());
    panel.setObjectName(QStringLiteral("panelExportFolder"));
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setFileMode(QFileDialog::Directory);  // folders only; the panel can create new ones
    panel.setDirectory(nearestExistingFolder(start));
    if (m_runDialog(panel) != QDialog::Accepted || panel.selectedFiles().isEmpty()) {
        return;
    }
    m_settings.setString(core::kSettingExportFolder,
                         QFileInfo(panel.selectedFiles().constFirst()).absoluteFilePath().toStdString());
}

bool QuarrowAppDelegate::askQuestion(QWidget* parent, const char* messageKey, const char* defaultKey,
                                     const char* otherKey)
{
    QMessageBox question(QMessageBox::Question, text("message.title.question"), text(messageKey), QMessageBox::NoButton,
                         parent);
    question.setObjectName(QStringLiteral("question"));
    question.setTextFormat(Qt::PlainText);
    QPushButton* defaultButton = question.addButton(text(defaultKey), QMessageBox::AcceptRole);
    QPushButton* otherButton = question.addButton(text(otherKey), QMessageBox::RejectRole);
    question.setDefaultButton(defaultButton);
    question.setEscapeButton(otherButton);
    question.setWindowModality(Qt::ApplicationModal);
    m_runDialog(question);
    return question.clickedButton() == defaultButton;
}

// ---- closing ----

bool QuarrowAppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window.get() && event->type() == QEvent::Close) {
        windowClosed();
    }
    return QObject::eventFilter(watched, event);
}

void QuarrowAppDelegate::windowClosed()
{
    // From now on a running task skips every window call, its pauses end at once, and a save
    // panel it asks for answers "cancelled"; it then ends without touching the window.
    m_presence->markGone();
    for (QMessageBox* sheet : m_window->findChildren<QMessageBox*>()) {
        sheet->close();
    }
    emit applicationShouldTerminate();
}

}  // namespace quarrow::window
