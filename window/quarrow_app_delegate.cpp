// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/quarrow_app_delegate.h"

#include "core/sync/copy_names.h"
#include "core/system/process_check.h"
#include "window/check_box_delegate.h"
#include "window/elided_widgets.h"
#include "window/formatted.h"
#include "window/music_folder_line.h"
#include "window/plan_line.h"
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
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QUrl>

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
    , m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
    , m_pause([this] { m_tasks.pause(kStatusPause); })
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
        entry.table->setItemDelegateForColumn(SelectionTableModel::NameColumn, entry.cell);
        entry.table->installEventFilter(this);
        // Fixed row heights keep scrolling and reloading constant-time with many thousand rows.
        QHeaderView* rows = entry.table->verticalHeader();
        rows->hide();
        rows->setSectionResizeMode(QHeaderView::Fixed);
        rows->setDefaultSectionSize(entry.table->fontMetrics().height() + 10);
        QHeaderView* columns = entry.table->horizontalHeader();
        columns->setStretchLastSection(false);
        columns->setSectionResizeMode(SelectionTableModel::NameColumn, QHeaderView::Stretch);
        columns->setSectionResizeMode(SelectionTableModel::WeightColumn, QHeaderView::Fixed);
        columns->setHighlightSections(false);
        columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        entry.table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        connect(entry.model, &SelectionTableModel::countsChanged, this, [this] { labelCounts(); });
    }

    m_synchronizeSwitch = new SynchronizeSwitch(*m_ui->buttonSynchronize, *m_ui->buttonChooseFolder,
                                                *m_ui->synchronizeOptionsBox, *m_ui->synchronizeBox, this);
    m_ui->buttonExportFolder->hide();

    // Idle at first: the bar and the status line keep their room while hidden, so nothing moves
    // when a task begins. The stop button shows during exports only.
    for (QWidget* widget : {static_cast<QWidget*>(m_ui->progress), static_cast<QWidget*>(m_ui->status),
                            static_cast<QWidget*>(m_ui->buttonStop)}) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
        widget->hide();
    }

    // What an export will do, under the lists, kept current as rows are ticked.
    m_labelPlan = new QLabel(m_ui->centralWidget);
    m_labelPlan->setObjectName(QStringLiteral("labelPlan"));
    m_labelPlan->setTextFormat(Qt::PlainText);
    m_labelPlan->setWordWrap(true);
    m_ui->layoutWindow->insertWidget(m_ui->layoutWindow->indexOf(m_ui->tabType) + 1, m_labelPlan);
    m_planLine = new PlanLine(
        m_labelPlan, m_state, m_settings, m_texts, m_environment,
        [this] { return m_ui->buttonSynchronize->checkState() == Qt::Checked; }, this);
    for (SelectionTableModel* model : {m_playlistModel, m_artistModel}) {
        connect(model, &QAbstractItemModel::dataChanged, m_planLine, &PlanLine::schedule);
        connect(model, &QAbstractItemModel::modelReset, m_planLine, &PlanLine::refresh);
    }
    connect(m_ui->buttonSynchronize, &QCheckBox::toggled, m_planLine, &PlanLine::schedule);
    connect(this, &QuarrowAppDelegate::taskEnded, m_planLine, &PlanLine::refresh);
    // Where the library's music is, under the lists; shown once a load has read the library.
    m_musicFolderLine = new MusicFolderLine(m_settings, m_texts, m_environment, m_ui->centralWidget);
    m_ui->layoutWindow->insertWidget(m_ui->layoutWindow->indexOf(m_ui->tabType) + 1, m_musicFolderLine);
    connect(this, &QuarrowAppDelegate::taskEnded, m_musicFolderLine, [this] {
        m_musicFolderLine->setEnabled(true);
        if (m_taskKind == TaskKind::Load) {
            m_musicFolderLine->showLibrary(m_state.sourceLibrary());
        }
    });
    // A folder located anew changes where the export finds the library's files.
    connect(m_musicFolderLine, &MusicFolderLine::located, m_planLine, &PlanLine::refresh);

    m_lockOrder = {m_ui->tableArtist,   m_ui->tablePlaylist,     m_ui->buttonExtract,
                   m_ui->buttonRefresh, m_ui->buttonSynchronize, m_ui->buttonChooseFolder};

    connect(m_ui->buttonRefresh, &QPushButton::clicked, this, [this] { actionRefreshAsked(); });
    connect(m_ui->buttonExtract, &QPushButton::clicked, this, [this] { actionExtract(); });
    // clicked, not toggled: it fires only for the user's toggle, after the switch has its new state.
    connect(m_ui->buttonSynchronize, &QCheckBox::clicked, this, [this] { actionSynchronize(Sender::User); });
    connect(m_ui->buttonChooseFolder, &QPushButton::clicked, this, [this] { actionChooseFolder(); });
    connect(m_ui->buttonPlaylistFiles, &QCheckBox::clicked, this,
            [this](bool checked) { m_settings.setBool(core::kSettingWritePlaylistFiles, checked); });
    connect(m_ui->buttonReadableNames, &QCheckBox::clicked, this, [this](bool checked) {
        m_settings.setString(core::kSettingCopyNames, std::string(core::copyNamesText(
                                                          checked ? core::CopyNames::Readable : core::CopyNames::Ids)));
        m_planLine->refresh();  // every copy may move
    });
    updatePlaylistFilesBox();
    connect(m_ui->buttonStop, &QPushButton::clicked, this, [this] { actionStop(); });
    connect(m_ui->buttonExportFolder, &QPushButton::clicked, this, [this] { actionShowExportFolder(); });

    connect(m_ui->filterPlaylist, &QLineEdit::textChanged, m_playlistModel, &SelectionTableModel::setFilterText);
    connect(m_ui->filterArtist, &QLineEdit::textChanged, m_artistModel, &SelectionTableModel::setFilterText);
    connect(m_ui->buttonPlaylistAll, &QPushButton::clicked, this,
            [this] { m_playlistModel->setShownRowsSelected(true); });
    connect(m_ui->buttonPlaylistNone, &QPushButton::clicked, this,
            [this] { m_playlistModel->setShownRowsSelected(false); });
    connect(m_ui->buttonArtistAll, &QPushButton::clicked, this, [this] { m_artistModel->setShownRowsSelected(true); });
    connect(m_ui->buttonArtistNone, &QPushButton::clicked, this,
            [this] { m_artistModel->setShownRowsSelected(false); });
    connect(m_ui->tabType, &QTabWidget::currentChanged, this, [this] { updateActions(); });

    // The menu bar's commands; each runs only while its button could be pressed.
    const auto whenEnabled = [this](QAction* action, std::function<void()> command) {
        connect(action, &QAction::triggered, this, [action, command = std::move(command)] {
            if (action->isEnabled()) {
                command();
            }
        });
    };
    whenEnabled(m_ui->actionChooseLibrary, [this] { actionChooseLibrary(); });
    whenEnabled(m_ui->actionExtract, [this] {
        if (m_ui->buttonExtract->isEnabled()) {
            actionExtract();
        }
    });
    whenEnabled(m_ui->actionRefresh, [this] {
        if (m_ui->buttonRefresh->isEnabled()) {
            actionRefreshAsked();
        }
    });
    whenEnabled(m_ui->actionShowExportFolder, [this] { actionShowExportFolder(); });
    connect(m_ui->actionQuit, &QAction::triggered, m_window.get(), &QWidget::close);
    whenEnabled(m_ui->actionSelectAll, [this] { actionSelectShown(true); });
    whenEnabled(m_ui->actionSelectNone, [this] { actionSelectShown(false); });
    whenEnabled(m_ui->actionFind, [this] { actionFind(); });
    whenEnabled(m_ui->actionPreferences, [this] { actionPreferences(); });
    whenEnabled(m_ui->actionAbout, [this] { actionAbout(); });
    // The keys the form gives everywhere, and the platform's own where those are other ones.
    const auto addPlatformKeys = [](QAction* action, QKeySequence::StandardKey standard) {
        QList<QKeySequence> keys = action->shortcuts();
        for (const QKeySequence& key : QKeySequence::keyBindings(standard)) {
            if (!keys.contains(key)) {
                keys << key;
            }
        }
        action->setShortcuts(keys);
    };
    addPlatformKeys(m_ui->actionQuit, QKeySequence::Quit);
    addPlatformKeys(m_ui->actionRefresh, QKeySequence::Refresh);
    addPlatformKeys(m_ui->actionFind, QKeySequence::Find);
    addPlatformKeys(m_ui->actionPreferences, QKeySequence::Preferences);

    // The keyboard's way through the window: each list after its filter, the music folder's
    // button, then the switch, its folder and its playlist files, then the two buttons. Set here,
    // since the tab bar stands in for the tab widget.
    const QList<QWidget*> tabOrder{m_ui->tabType->tabBar(),   m_ui->filterPlaylist,
                                   m_ui->buttonPlaylistAll,   m_ui->buttonPlaylistNone,
                                   m_ui->tablePlaylist,       m_ui->filterArtist,
                                   m_ui->buttonArtistAll,     m_ui->buttonArtistNone,
                                   m_ui->tableArtist,         m_musicFolderLine->buttonLocateMusic(),
                                   m_ui->buttonStop,          m_ui->buttonSynchronize,
                                   m_ui->buttonChooseFolder,  m_ui->buttonPlaylistFiles,
                                   m_ui->buttonReadableNames, m_ui->buttonExportFolder,
                                   m_ui->buttonRefresh,       m_ui->buttonExtract};
    for (qsizetype i = 1; i < tabOrder.size(); ++i) {
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }

    // Escape stops a running export, as the Stop button does.
    auto* stopKey = new QShortcut(QKeySequence(Qt::Key_Escape), m_window.get());
    connect(stopKey, &QShortcut::activated, this, [this] {
        if (m_ui->buttonStop->isVisible() && m_ui->buttonStop->isEnabled()) {
            actionStop();
        }
    });

    // Return presses Export, as a dialog's default button; on a filter it goes on to its list.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), m_window.get());
        connect(shortcut, &QShortcut::activated, this, [this] { handleReturn(); });
    }
    updateActions();
}

QuarrowAppDelegate::~QuarrowAppDelegate()
{
    // The window outlives the form's pointers; its last events must not reach this object.
    for (QObject* watched : {static_cast<QObject*>(m_window.get()), static_cast<QObject*>(m_ui->tablePlaylist),
                             static_cast<QObject*>(m_ui->tableArtist)}) {
        watched->removeEventFilter(this);
    }
    m_tasks.finish();
}

void QuarrowAppDelegate::setDialogRunner(DialogRunner runner)
{
    m_runDialog = runner;
    m_musicFolderLine->setDialogRunner(std::move(runner));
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

QCheckBox* QuarrowAppDelegate::buttonReadableNames() const
{
    return m_ui->buttonReadableNames;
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
QPushButton* QuarrowAppDelegate::buttonStop() const
{
    return m_ui->buttonStop;
}
ElidingButton* QuarrowAppDelegate::buttonExportFolder() const
{
    return m_ui->buttonExportFolder;
}
QLineEdit* QuarrowAppDelegate::filterPlaylist() const
{
    return m_ui->filterPlaylist;
}
QLineEdit* QuarrowAppDelegate::filterArtist() const
{
    return m_ui->filterArtist;
}
QAction* QuarrowAppDelegate::action(const char* name) const
{
    return m_window->findChild<QAction*>(QLatin1String(name));
}

QString QuarrowAppDelegate::text(const char* key) const
{
    return fromUtf8(m_texts.text(key));
}

QString QuarrowAppDelegate::text(const char* key, std::initializer_list<QString> arguments) const
{
    return formatted(text(key), arguments);
}

// ---- start-up ----

bool QuarrowAppDelegate::applicationWillFinishLaunching()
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
    label();
    restoreGeometry();
    return true;
}

void QuarrowAppDelegate::applicationDidFinishLaunching()
{
    m_ui->buttonPlaylistFiles->setChecked(m_settings.boolValue(core::kSettingWritePlaylistFiles).value_or(false));
    m_ui->buttonReadableNames->setChecked(core::copyNamesSetting(m_settings) == core::CopyNames::Readable);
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

void QuarrowAppDelegate::restoreGeometry()
{
    QScreen* screen = m_window->screen() != nullptr ? m_window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    const std::optional<std::string> stored = m_settings.stringValue(core::kSettingWindowGeometry);
    if (stored && m_window->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(*stored)))) {
        if (available.isEmpty() || available.contains(m_window->frameGeometry())) {
            return;
        }
    }
    if (available.isEmpty()) {
        return;
    }
    // The first size is the layout's, within the screen's free area at any scale factor: some
    // room is left for the window's frame, which is not known before it shows.
    constexpr int kFrameRoom = 64;
    const QSize room(available.width() - kFrameRoom, available.height() - kFrameRoom);
    const QSize size = m_window->size().expandedTo(m_window->minimumSizeHint()).boundedTo(room);
    m_window->resize(size.expandedTo(m_window->minimumSize().boundedTo(room)));
    QRect frame(QPoint(), m_window->size());
    frame.moveCenter(available.center());
    m_window->move(frame.topLeft());
}

void QuarrowAppDelegate::saveGeometry()
{
    m_settings.setString(core::kSettingWindowGeometry, m_window->saveGeometry().toBase64().toStdString());
}

std::optional<QString> QuarrowAppDelegate::chooseSourceLibrary(QWidget* parent)
{
    const QFileInfo current(fromUtf8(core::sourceLibraryPath(m_settings, m_environment)));
    QFileDialog panel(parent);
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
    //% "Choose the playlists and artists to take along, then press Export. Quarrow writes a new, smaller library "
    //% "file of them, and with Synchronize on it also keeps a folder of copies of their music in step."
    m_ui->labelDescription->setText(text("view.description"));
    labelCounts();
    //% "Playlist"
    //% "Tracks · size"
    m_playlistModel->setHeaderTitles(text("view.table.playlist"), text("view.table.weight"));
    //% "Artist"
    //% "Tracks · size"
    m_artistModel->setHeaderTitles(text("view.table.artist"), text("view.table.weight"));
    for (SelectionTableModel* model : {m_playlistModel, m_artistModel}) {
        //% "(no name)"
        //% "%1 track · %2"
        //% "%1 tracks · %2"
        model->setTexts(text("view.no_name"), text("view.weight.one"), text("view.weight.many"));
    }
    //% "E&xport"
    m_ui->buttonExtract->setText(text("view.button.extract"));
    //% "&Refresh"
    m_ui->buttonRefresh->setText(text("view.button.refresh"));
    //% "&Synchronize music folder"
    m_ui->buttonSynchronize->setText(text("view.button.synchronize"));
    //% "Choose Fol&der…"
    m_ui->buttonChooseFolder->setText(text("view.button.choose_folder"));
    //% "S&top"
    m_ui->buttonStop->setText(text("view.button.stop"));

    // The lists: filters, select all and none, what the rows weigh.
    const struct {
        QLineEdit* filter;
        QPushButton* all;
        QPushButton* none;
        QTableView* table;
        const char* placeholderKey;
        const char* nameKey;
        const char* tableTipKey;
    } lists[] = {{m_ui->filterPlaylist, m_ui->buttonPlaylistAll, m_ui->buttonPlaylistNone, m_ui->tablePlaylist,
                  //% "Filter playlists"
                  //% "Playlists"
                  //% "Tick the playlists to export. Space ticks the current row."
                  "view.filter.playlist", "view.tab.playlist", "tip.table.playlist"},
                 {m_ui->filterArtist, m_ui->buttonArtistAll, m_ui->buttonArtistNone, m_ui->tableArtist,
                  //% "Filter artists"
                  //% "Artists"
                  //% "Tick the artists whose tracks to export. Space ticks the current row."
                  "view.filter.artist", "view.tab.artist", "tip.table.artist"}};
    const QString weightSample =
        //% "%1 tracks · %2"
        text("view.weight.many", {QLocale().toString(99999),
                                  QLocale().formattedDataSize(999'900'000'000, 1, QLocale::DataSizeTraditionalFormat)});
    for (const auto& list : lists) {
        list.filter->setPlaceholderText(text(list.placeholderKey));
        list.filter->setAccessibleName(text(list.placeholderKey));
        //% "Show only the rows whose names contain this text (Ctrl+F)"
        list.filter->setToolTip(text("tip.filter"));
        //% "Select &All"
        list.all->setText(text("view.button.select_all"));
        //% "Tick every row shown (Ctrl+A)"
        list.all->setToolTip(text("tip.select_all"));
        //% "Select &None"
        list.none->setText(text("view.button.select_none"));
        //% "Untick every row shown (Ctrl+Shift+A)"
        list.none->setToolTip(text("tip.select_none"));
        list.table->setAccessibleName(text(list.nameKey));
        list.table->setToolTip(text(list.tableTipKey));
        const int weightWidth = list.table->fontMetrics().horizontalAdvance(weightSample) + 24;
        list.table->horizontalHeader()->resizeSection(SelectionTableModel::WeightColumn, weightWidth);
    }
    //% "Progress"
    m_ui->progress->setAccessibleName(text("access.progress"));
    //% "Status"
    m_ui->status->setAccessibleName(text("access.status"));

    //% "Write a new library file of the ticked playlists and artists (Ctrl+E or Return)"
    m_ui->buttonExtract->setToolTip(text("tip.extract"));
    //% "Read the iTunes library and the last export again (F5)"
    m_ui->buttonRefresh->setToolTip(text("tip.refresh"));
    //% "Keep a folder of copies of the ticked music in step with every export"
    m_ui->buttonSynchronize->setToolTip(text("tip.synchronize"));
    //% "Choose the folder that holds the copies of the music"
    m_ui->buttonChooseFolder->setToolTip(text("tip.choose_folder"));
    //% "&Playlist files for players"
    m_ui->buttonPlaylistFiles->setText(text("view.button.playlist_files"));
    //% "When synchronizing, also write an M3U8 playlist file for each exported playlist into the "
    //% "music folder, for car stereos, phones and other players."
    m_ui->buttonPlaylistFiles->setToolTip(text("view.tooltip.playlist_files"));
    //% "Readable file na&mes"
    m_ui->buttonReadableNames->setText(text("view.button.readable_names"));
    //% "When synchronizing, lay the copies out as Artist/Album/01 Title, for players that browse by folder and "
    //% "file name, instead of naming them after the tracks' ids; the next export moves the copies."
    m_ui->buttonReadableNames->setToolTip(text("view.tooltip.readable_names"));
    //% "Stop the export after the file being copied; nothing is saved (Escape)"
    m_ui->buttonStop->setToolTip(text("tip.stop"));
    for (int tab = 0; tab < m_ui->tabType->count(); ++tab) {
        //% "Ticked rows of all rows"
        m_ui->tabType->setTabToolTip(tab, text("tip.tabs"));
    }

    //% "&File"
    m_ui->menuFile->setTitle(text("menu.file"));
    //% "&Edit"
    m_ui->menuEdit->setTitle(text("menu.edit"));
    //% "&Help"
    m_ui->menuHelp->setTitle(text("menu.help"));
    const struct {
        QAction* action;
        const char* key;
        //% "&Choose Library…"
    } actions[] = {{m_ui->actionChooseLibrary, "action.choose_library"},
                   //% "&Export"
                   {m_ui->actionExtract, "action.extract"},
                   //% "&Refresh"
                   {m_ui->actionRefresh, "action.refresh"},
                   //% "&Show Export Folder"
                   {m_ui->actionShowExportFolder, "action.show_export_folder"},
                   //% "&Quit"
                   {m_ui->actionQuit, "action.quit"},
                   //% "Select &All"
                   {m_ui->actionSelectAll, "action.select_all"},
                   //% "Select &None"
                   {m_ui->actionSelectNone, "action.select_none"},
                   //% "&Find"
                   {m_ui->actionFind, "action.find"},
                   //% "&Preferences…"
                   {m_ui->actionPreferences, "action.preferences"},
                   //% "&About Quarrow"
                   {m_ui->actionAbout, "action.about"}};
    for (const auto& entry : actions) {
        entry.action->setText(text(entry.key));
    }

    // Room around the buttons' titles, which differ in length from language to language.
    for (QPushButton* button : {m_ui->buttonRefresh, m_ui->buttonExtract}) {
        button->setMinimumWidth(std::max(96, button->sizeHint().width() + 20));
    }
    m_synchronizeSwitch->fit();
    labelExportFolder();
}

void QuarrowAppDelegate::labelCounts()
{
    const QLocale locale;
    const struct {
        int index;
        const SelectionTableModel* model;
        QLabel* shown;
        const char* key;
    } tabs[] = {//% "Playlists (%1 of %2)"
                {0, m_playlistModel, m_ui->shownPlaylist, "view.tab.playlist_count"},
                //% "Artists (%1 of %2)"
                {1, m_artistModel, m_ui->shownArtist, "view.tab.artist_count"}};
    for (const auto& tab : tabs) {
        const QString label =
            text(tab.key, {locale.toString(tab.model->selectedCount()), locale.toString(tab.model->totalCount())});
        // Only a changed label is set: each one lays the tab bar out anew.
        if (m_ui->tabType->tabText(tab.index) != label) {
            m_ui->tabType->setTabText(tab.index, label);
        }
        const bool filtered = !tab.model->filterText().trimmed().isEmpty();
        //% "%1 shown"
        const QString shown =
            filtered ? text("view.filter.shown", {locale.toString(tab.model->shownCount())}) : QString();
        if (tab.shown->text() != shown) {
            tab.shown->setText(shown);
        }
        tab.shown->setVisible(filtered);
    }
}

void QuarrowAppDelegate::labelExportFolder()
{
    const bool on = m_ui->buttonSynchronize->checkState() == Qt::Checked;
    const std::optional<std::string> folder = m_settings.stringValue(core::kSettingExportFolder);
    ElidingButton* button = m_ui->buttonExportFolder;
    if (!on || !folder) {
        button->hide();
        updateActions();
        return;
    }
    const QString shown = QDir::toNativeSeparators(fromUtf8(*folder));
    button->setFullText(shown);
    //% "%1\nClick to open this folder in the file manager."
    button->setToolTip(text("tip.export_folder", {shown}));
    //% "Export folder %1"
    button->setAccessibleName(text("access.export_folder", {shown}));
    button->show();
    updateActions();
}

void QuarrowAppDelegate::updateActions()
{
    const bool taskRunning = m_tasks.isRunning();
    m_ui->actionExtract->setEnabled(m_ui->buttonExtract->isEnabled());
    m_ui->actionRefresh->setEnabled(m_ui->buttonRefresh->isEnabled());
    m_ui->actionChooseLibrary->setEnabled(m_ui->buttonRefresh->isEnabled() && !taskRunning);
    m_ui->actionPreferences->setEnabled(!taskRunning);
    m_ui->actionShowExportFolder->setEnabled(m_ui->buttonSynchronize->checkState() == Qt::Checked &&
                                             hasUsableExportFolder());
    // Select all and none follow their table, which a task or a failed load locks.
    m_ui->buttonPlaylistAll->setEnabled(m_ui->tablePlaylist->isEnabled());
    m_ui->buttonPlaylistNone->setEnabled(m_ui->tablePlaylist->isEnabled());
    m_ui->buttonArtistAll->setEnabled(m_ui->tableArtist->isEnabled());
    m_ui->buttonArtistNone->setEnabled(m_ui->tableArtist->isEnabled());
    const QTableView* current = m_ui->tabType->currentIndex() == 0 ? m_ui->tablePlaylist : m_ui->tableArtist;
    m_ui->actionSelectAll->setEnabled(current->isEnabled());
    m_ui->actionSelectNone->setEnabled(current->isEnabled());
}

// ---- the progress interface ----

void QuarrowAppDelegate::setLocked(bool locked, std::size_t count)
{
    for (std::size_t i = 0; i < count && i < m_lockOrder.size(); ++i) {
        m_lockOrder[i]->setEnabled(!locked);
    }
    updateActions();
    updatePlaylistFilesBox();
}

void QuarrowAppDelegate::updatePlaylistFilesBox()
{
    // The boxes have a meaning only for a synchronizing export, and are locked with the switch.
    const bool usable = m_ui->buttonSynchronize->isEnabled() && m_ui->buttonSynchronize->isChecked();
    m_ui->buttonPlaylistFiles->setEnabled(usable);
    m_ui->buttonReadableNames->setEnabled(usable);
}

void QuarrowAppDelegate::startProgress()
{
    assert(onMainThread() && "the window is changed on the main thread only");
    setLocked(true, m_lockOrder.size());
    m_ui->progress->setValue(0);
    m_ui->progress->setRange(0, 0);  // indeterminate; the style animates it while shown
    m_ui->progress->show();
    //% "Please wait…"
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
    m_ui->buttonStop->hide();
    // An export the user stopped ends here: say what it left behind.
    if (m_tasks.takeStopRequest() && m_taskKind == TaskKind::Extract && !m_tasks.isGone()) {
        //% "Done"
        //% "The export was stopped. Nothing was saved: the last export file is as it was, and the copies made so "
        //% "far stay in the export folder."
        showSheet(false, "message.title.success", text("message.export_stopped").toStdString());
    }
}

QMessageBox* QuarrowAppDelegate::showSheet(bool critical, const char* titleKey, const std::string& message)
{
    auto* sheet = new QMessageBox(critical ? QMessageBox::Critical : QMessageBox::Information, text(titleKey),
                                  fromUtf8(message), QMessageBox::NoButton, m_window.get());
    sheet->setObjectName(critical ? QStringLiteral("sheetError") : QStringLiteral("sheetSuccess"));
    sheet->setTextFormat(Qt::PlainText);  // messages carry file addresses: shown word for word
    if (!m_outcomeDetails.isEmpty()) {
        sheet->setDetailedText(std::exchange(m_outcomeDetails, QString()));
    }
    //% "OK"
    sheet->addButton(text("ok"), QMessageBox::AcceptRole);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();  // returns at once: the controls are unlocked while the sheet is shown
    return sheet;
}

void QuarrowAppDelegate::stopSuccess(const std::string& text)
{
    if (m_taskKind == TaskKind::Extract) {
        // The lists' ticks are now those of the last export.
        m_playlistModel->markTicksSaved();
        m_artistModel->markTicksSaved();
    }
    m_tasks.withdrawStop();  // too late to stop: the export is saved
    //% "Done"
    showSheet(false, "message.title.success", text);
    stopProgress();
}

void QuarrowAppDelegate::stopError(const std::string& text)
{
    m_tasks.withdrawStop();  // the error is the outcome to show
    //% "Something went wrong"
    showSheet(true, "message.title.error", text);
    stopProgress();
}

void QuarrowAppDelegate::stopSevere(const std::string& text)
{
    stopError(text);
    setLocked(true, 3);  // the two tables and the extract button stay locked
}

void QuarrowAppDelegate::stopLoadFailed(const std::string& message, const core::LoadFailure& failure)
{
    //% "Something went wrong"
    QMessageBox* sheet = showSheet(true, "message.title.error", message);
    if (!failure.details.empty()) {
        sheet->setInformativeText(fromUtf8(failure.details));
    }
    if (failure.kind != core::LoadFailure::Kind::ITunesRunning) {
        // The way out of a library that is missing or unreadable, offered where it is reported.
        //% "Choose Library…"
        QPushButton* choose = sheet->addButton(text("choose_library"), QMessageBox::ActionRole);
        choose->setObjectName(QStringLiteral("sheetChooseLibrary"));
        connect(choose, &QPushButton::clicked, this,
                [this] { QTimer::singleShot(0, this, [this] { actionChooseLibrary(); }); });
    }
    stopProgress();
    setLocked(true, 3);  // as stopSevere: the two tables and the extract button stay locked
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

bool QuarrowAppDelegate::ticksDifferFromExport() const
{
    return m_playlistModel->ticksDifferFromSaved() || m_artistModel->ticksDifferFromSaved();
}

bool QuarrowAppDelegate::askToDiscardTicks()
{
    return !ticksDifferFromExport() ||
           //% "You changed ticks since the last export. Reading the library again brings back the ticks of the "
           //% "last export and drops your changes."
           //% "Read Again"
           //% "Cancel"
           askQuestion(m_window.get(), "message.refresh_discards", "button.reload", "cancel");
}

bool QuarrowAppDelegate::isSynchronizeOn()
{
    assert(onMainThread() && "the switch is read on the main thread only");
    return m_ui->buttonSynchronize->checkState() == Qt::Checked;
}

std::optional<std::string> QuarrowAppDelegate::runSavePanel(const std::string& folder, const std::string& fileName)
{
    assert(onMainThread() && "the save panel runs on the main thread only");
    if (m_tasks.isGone()) {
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

bool QuarrowAppDelegate::askCreateExportFolder(const std::string& folder)
{
    assert(onMainThread() && "questions are asked on the main thread only");
    if (m_tasks.isGone()) {
        return false;
    }
    const QString message = text("message.create_export_folder").arg(QDir::toNativeSeparators(fromUtf8(folder)));
    return askQuestion(m_window.get(), message, "message.button.create_folder", "cancel");
}

bool QuarrowAppDelegate::askRemoveMany(std::size_t count, std::size_t copies)
{
    assert(onMainThread() && "questions are asked on the main thread only");
    if (m_tasks.isGone()) {
        return false;
    }
    const QString message = text("message.remove_many")
                                .arg(QLocale().toString(static_cast<qulonglong>(count)),
                                     QLocale().toString(static_cast<qulonglong>(copies)));
    return askQuestion(m_window.get(), message, "message.button.remove", "cancel");
}

void QuarrowAppDelegate::setOutcomeDetails(const std::vector<std::string>& lines)
{
    QStringList details;
    details.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) {
        details.append(fromUtf8(line));
    }
    m_outcomeDetails = details.join(QLatin1Char('\n'));
}

// ---- commands ----

void QuarrowAppDelegate::actionRefresh()
{
    startTask(TaskKind::Load, &core::threadLoad);
}

void QuarrowAppDelegate::actionRefreshAsked()
{
    if (m_tasks.isRunning() || !askToDiscardTicks()) {
        return;
    }
    actionRefresh();
}

void QuarrowAppDelegate::actionExtract()
{
    startTask(TaskKind::Extract, &core::threadExtract);
}

void QuarrowAppDelegate::actionChooseLibrary()
{
    if (m_tasks.isRunning() || m_tasks.isGone() || !askToDiscardTicks()) {
        return;
    }
    const std::optional<QString> chosen = chooseSourceLibrary(m_window.get());
    if (!chosen) {
        return;
    }
    m_settings.setString(core::kSettingSourceLibrary, chosen->toStdString());
    actionRefresh();
}

void QuarrowAppDelegate::actionStop()
{
    if (runningTask() != TaskKind::Extract) {
        return;
    }
    m_tasks.requestStop();
    m_ui->buttonStop->setEnabled(false);
    //% "Stopping after the file being copied"
    m_ui->status->setText(text("status.stopping") + QStringLiteral("..."));
}

void QuarrowAppDelegate::actionShowExportFolder()
{
    const std::optional<std::string> folder = m_settings.stringValue(core::kSettingExportFolder);
    if (!folder || !isDirectory(fromUtf8(*folder))) {
        labelExportFolder();
        return;
    }
    m_openUrl(QUrl::fromLocalFile(fromUtf8(*folder)));
}

void QuarrowAppDelegate::actionSelectShown(bool selected)
{
    const bool playlists = m_ui->tabType->currentIndex() == 0;
    QTableView* table = playlists ? m_ui->tablePlaylist : m_ui->tableArtist;
    if (table->isEnabled()) {
        (playlists ? m_playlistModel : m_artistModel)->setShownRowsSelected(selected);
    }
}

void QuarrowAppDelegate::actionFind()
{
    QLineEdit* filter = m_ui->tabType->currentIndex() == 0 ? m_ui->filterPlaylist : m_ui->filterArtist;
    filter->setFocus(Qt::ShortcutFocusReason);
    filter->selectAll();
}

void QuarrowAppDelegate::actionPreferences()
{
    if (m_tasks.isRunning()) {
        return;
    }
    PreferencesDialog dialog(m_settings, m_texts, m_window.get());
    m_runDialog(dialog);
    m_planLine->refresh();  // the settings may change what an export does
}

void QuarrowAppDelegate::actionAbout()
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

bool QuarrowAppDelegate::handleReturn()
{
    QWidget* focus = QApplication::focusWidget();
    const struct {
        QLineEdit* filter;
        QTableView* table;
    } lists[] = {{m_ui->filterPlaylist, m_ui->tablePlaylist}, {m_ui->filterArtist, m_ui->tableArtist}};
    for (const auto& list : lists) {
        if (focus == list.filter) {
            // From the filter on to the rows it shows.
            list.table->setFocus(Qt::TabFocusReason);
            if (!list.table->currentIndex().isValid() && list.table->model()->rowCount() > 0) {
                list.table->setCurrentIndex(list.table->model()->index(0, 0));
            }
            return true;
        }
    }
    if (auto* button = qobject_cast<QPushButton*>(focus); button != nullptr && button != m_ui->buttonExtract) {
        if (button->isEnabled()) {
            button->click();
        }
        return true;
    }
    if (m_ui->buttonExtract->isEnabled()) {
        actionExtract();
    }
    return true;
}

void QuarrowAppDelegate::startTask(TaskKind kind, void (*body)(core::TaskContext&))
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
        updateActions();
        Q_EMIT taskEnded();
    };
    if (!m_tasks.start(run, ended)) {
        return;
    }
    updateActions();
    if (kind == TaskKind::Extract) {
        m_ui->buttonStop->setEnabled(true);
        m_ui->buttonStop->show();
    }
    m_musicFolderLine->setEnabled(false);  // its rules are read by the task
}

bool QuarrowAppDelegate::hasUsableExportFolder() const
{
    const std::optional<std::string> folder = m_settings.stringValue(core::kSettingExportFolder);
    return folder && isDirectory(fromUtf8(*folder));
}

// Turning the switch off again ends the recursion at once: the calls below go one level deep.
void QuarrowAppDelegate::actionSynchronize(Sender sender)  // NOLINT(misc-no-recursion)
{
    const bool on = m_ui->buttonSynchronize->checkState() == Qt::Checked;
    m_synchronizeSwitch->animate(on);
    updatePlaylistFilesBox();
    m_settings.setBool(core::kSettingSynchronize, on);
    if (!on) {
        m_settings.remove(core::kSettingExportFolder);
        labelExportFolder();
        return;
    }
    //% "With Synchronize on, every export also updates a folder with copies of the selected music: copies of music "
    //% "you no longer select are deleted from it, and new copies are added. Use a folder that holds nothing else."
    //% "OK"
    //% "Cancel"
    if (sender == Sender::User && !askQuestion(m_window.get(), "message.synchronize_folder", "ok", "cancel")) {
        m_ui->buttonSynchronize->setChecked(false);
        actionSynchronize(sender);
        return;
    }
    if (hasUsableExportFolder()) {
        labelExportFolder();
        return;
    }
    // At start-up the folder dialog would come out of the blue: say first why it is needed.
    if (sender == Sender::Program) {
        const QString missing = QDir::toNativeSeparators(fromUtf8(core::exportFolderPath(m_settings, m_environment)));
        //% "Synchronizing is on, but the export folder “%1” is not there (is a drive missing?).\n\nChoose the "
        //% "folder for the copies of your music, or turn synchronizing off."
        //% "Choose Fol&der…"
        if (!askQuestion(m_window.get(), text("message.export_folder_missing", {missing}), "view.button.choose_folder",
                         //% "Turn Off Synchronizing"
                         "button.turn_off_synchronize")) {
            m_ui->buttonSynchronize->setChecked(false);
            actionSynchronize(sender);
            return;
        }
    }
    actionChooseFolder();
    if (hasUsableExportFolder()) {
        labelExportFolder();
        return;
    }
    m_ui->buttonSynchronize->setChecked(false);
    actionSynchronize(sender);
}

void QuarrowAppDelegate::actionChooseFolder()
{
    const QString start = fromUtf8(core::exportFolderPath(m_settings, m_environment));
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
    m_planLine->refresh();
    labelExportFolder();
}

bool QuarrowAppDelegate::askQuestion(QWidget* parent, const char* messageKey, const char* defaultKey,
                                     const char* otherKey)
{
    return askQuestion(parent, text(messageKey), defaultKey, otherKey);
}

bool QuarrowAppDelegate::askQuestion(QWidget* parent, const QString& message, const char* defaultKey,
                                     const char* otherKey)
{
    //% "Quarrow"
    QMessageBox question(QMessageBox::Question, text("message.title.question"), message, QMessageBox::NoButton, parent);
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
        if (!closeRequested()) {
            event->ignore();
            return true;
        }
        windowClosed();
    }
    if ((watched == m_ui->tablePlaylist || watched == m_ui->tableArtist) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* table = static_cast<QTableView*>(watched);
        // Space ticks the current row from either column.
        if ((key->key() == Qt::Key_Space || key->key() == Qt::Key_Select) && key->modifiers() == Qt::NoModifier) {
            const QModelIndex current = table->currentIndex();
            if (current.isValid() && table->isEnabled()) {
                const QModelIndex cell = current.siblingAtColumn(SelectionTableModel::NameColumn);
                const bool ticked = cell.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                table->model()->setData(cell, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool QuarrowAppDelegate::closeRequested()
{
    if (runningTask() != TaskKind::Extract || m_tasks.isGone()) {
        return true;
    }
    //% "An export is running. Stop it?\n\nStopping saves nothing: the last export file stays as it was, and the "
    //% "copies made so far stay in the export folder."
    //% "Stop Export"
    //% "Continue Export"
    return askQuestion(m_window.get(), "message.stop_export", "button.stop_export", "button.continue_export");
}

void QuarrowAppDelegate::windowClosed()
{
    // From now on a running task skips every window call, its pauses end at once, and a save
    // panel it asks for answers "cancelled"; it then ends without touching the window.
    saveGeometry();
    m_tasks.markGone();
    for (QMessageBox* sheet : m_window->findChildren<QMessageBox*>()) {
        sheet->close();
    }
    Q_EMIT applicationShouldTerminate();
}

}  // namespace quarrow::window
