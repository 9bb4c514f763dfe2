// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/main_window.h"

#include "window/check_box_delegate.h"
#include "window/elided_widgets.h"
#include "window/formatted.h"
#include "window/music_folder_line.h"
#include "window/plan_line.h"
#include "window/selection_table_model.h"
#include "window/synchronize_switch.h"

#include "ui_main_window.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>

#include <algorithm>

namespace quarrow::window {

MainWindow::MainWindow(core::AppState& state, core::Settings& settings, const core::Texts& texts,
                       const core::Environment& environment, QWidget* parent)
    : QMainWindow(parent)
    , m_texts(texts)
    , m_homeFolder(environment.homeFolder)
    , m_ui(std::make_unique<Ui::MainWindow>())
{
    m_ui->setupUi(this);

    m_playlistModel = new SelectionTableModel(state, core::Table::Playlist, this);
    m_artistModel = new SelectionTableModel(state, core::Table::Artist, this);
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
        connect(entry.model, &SelectionTableModel::countsChanged, this, [this] { showCounts(); });
    }

    m_synchronizeSwitch = new SynchronizeSwitch(*m_ui->buttonSynchronize, *m_ui->buttonChooseFolder, this);
    // The folder keeps its room in the switch's row while hidden, so the row never moves.
    QSizePolicy folderPolicy = m_ui->buttonExportFolder->sizePolicy();
    folderPolicy.setRetainSizeWhenHidden(true);
    m_ui->buttonExportFolder->setSizePolicy(folderPolicy);
    m_ui->buttonExportFolder->hide();
    // The count beside a filter keeps its room while hidden, so the filter keeps its width.
    for (QLabel* shown : {m_ui->shownPlaylist, m_ui->shownArtist}) {
        QSizePolicy policy = shown->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        shown->setSizePolicy(policy);
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        shown->hide();
    }

    // Idle at first: the plan line and the task's bar and status line share one place, the bar
    // showing while a task runs; the bar, the status line and the stop button keep their room
    // while hidden, so nothing moves when a task begins. The stop button shows during exports only.
    m_ui->stackStatus->setCurrentWidget(m_ui->pagePlan);
    for (QWidget* widget : {static_cast<QWidget*>(m_ui->progress), static_cast<QWidget*>(m_ui->status),
                            static_cast<QWidget*>(m_ui->buttonStop)}) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
        widget->hide();
    }

    // What an export will do, under the lists, kept current as rows are ticked.
    m_labelPlan = new QLabel(m_ui->pagePlan);
    m_labelPlan->setObjectName(QStringLiteral("labelPlan"));
    m_labelPlan->setTextFormat(Qt::PlainText);
    m_labelPlan->setWordWrap(true);
    m_labelPlan->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_ui->layoutPlan->addWidget(m_labelPlan);
    m_planLine = new PlanLine(
        m_labelPlan, state, settings, m_texts, environment, [this] { return isSynchronizeOn(); }, this);
    for (SelectionTableModel* model : {m_playlistModel, m_artistModel}) {
        connect(model, &QAbstractItemModel::dataChanged, m_planLine, &PlanLine::schedule);
        connect(model, &QAbstractItemModel::modelReset, m_planLine, &PlanLine::refresh);
    }
    connect(m_ui->buttonSynchronize, &QCheckBox::toggled, m_planLine, &PlanLine::schedule);
    // Down goes on from a filter into its list, as Return does.
    m_ui->filterPlaylist->installEventFilter(this);
    m_ui->filterArtist->installEventFilter(this);
    // Where the library's music is, under the lists; shown once a load has read the library.
    m_musicFolderLine = new MusicFolderLine(settings, m_texts, environment, m_ui->centralWidget);
    m_ui->layoutWindow->insertWidget(m_ui->layoutWindow->indexOf(m_ui->tabType) + 1, m_musicFolderLine);
    // A folder located anew changes where the export finds the library's files.
    connect(m_musicFolderLine, &MusicFolderLine::located, m_planLine, &PlanLine::refresh);

    m_lockOrder = {m_ui->tableArtist,   m_ui->tablePlaylist,     m_ui->buttonExtract,
                   m_ui->buttonRefresh, m_ui->buttonSynchronize, m_ui->buttonChooseFolder};

    connect(m_ui->filterPlaylist, &QLineEdit::textChanged, m_playlistModel, &SelectionTableModel::setFilterText);
    connect(m_ui->filterArtist, &QLineEdit::textChanged, m_artistModel, &SelectionTableModel::setFilterText);
    connect(m_ui->buttonPlaylistAll, &QPushButton::clicked, this,
            [this] { m_playlistModel->setShownRowsSelected(true); });
    connect(m_ui->buttonPlaylistNone, &QPushButton::clicked, this,
            [this] { m_playlistModel->setShownRowsSelected(false); });
    connect(m_ui->buttonArtistAll, &QPushButton::clicked, this, [this] { m_artistModel->setShownRowsSelected(true); });
    connect(m_ui->buttonArtistNone, &QPushButton::clicked, this,
            [this] { m_artistModel->setShownRowsSelected(false); });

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

    // The keyboard's way through the window: each list one Tab after its filter, then Select All
    // and None, the music folder's button, the stop button, then the switch's row as it reads
    // (the switch, its folder, Choose Folder…), the playlist files and the two buttons. Set here,
    // since the tab bar stands in for the tab widget.
    const QList<QWidget*> tabOrder{m_ui->tabType->tabBar(),   m_ui->filterPlaylist,
                                   m_ui->tablePlaylist,       m_ui->buttonPlaylistAll,
                                   m_ui->buttonPlaylistNone,  m_ui->filterArtist,
                                   m_ui->tableArtist,         m_ui->buttonArtistAll,
                                   m_ui->buttonArtistNone,    m_musicFolderLine->buttonLocateMusic(),
                                   m_ui->buttonStop,          m_ui->buttonSynchronize,
                                   m_ui->buttonExportFolder,  m_ui->buttonChooseFolder,
                                   m_ui->buttonPlaylistFiles, m_ui->buttonReadableNames,
                                   m_ui->buttonRefresh,       m_ui->buttonExtract};
    for (qsizetype i = 1; i < tabOrder.size(); ++i) {
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
    updatePlaylistFilesBox();
}

MainWindow::~MainWindow()
{
    // The form's widgets outlive this part of the window; their last events must not reach it.
    for (QWidget* watched : {static_cast<QWidget*>(m_ui->tablePlaylist), static_cast<QWidget*>(m_ui->tableArtist),
                             static_cast<QWidget*>(m_ui->filterPlaylist), static_cast<QWidget*>(m_ui->filterArtist)}) {
        watched->removeEventFilter(this);
    }
}

QLabel* MainWindow::labelDescription() const
{
    return m_ui->labelDescription;
}
QPushButton* MainWindow::buttonRefresh() const
{
    return m_ui->buttonRefresh;
}
QPushButton* MainWindow::buttonExtract() const
{
    return m_ui->buttonExtract;
}
QCheckBox* MainWindow::buttonSynchronize() const
{
    return m_ui->buttonSynchronize;
}
QPushButton* MainWindow::buttonChooseFolder() const
{
    return m_ui->buttonChooseFolder;
}
QCheckBox* MainWindow::buttonPlaylistFiles() const
{
    return m_ui->buttonPlaylistFiles;
}

QCheckBox* MainWindow::buttonReadableNames() const
{
    return m_ui->buttonReadableNames;
}
QTabWidget* MainWindow::tabType() const
{
    return m_ui->tabType;
}
QTableView* MainWindow::tablePlaylist() const
{
    return m_ui->tablePlaylist;
}
QTableView* MainWindow::tableArtist() const
{
    return m_ui->tableArtist;
}
QProgressBar* MainWindow::progress() const
{
    return m_ui->progress;
}
QLabel* MainWindow::status() const
{
    return m_ui->status;
}
QPushButton* MainWindow::buttonStop() const
{
    return m_ui->buttonStop;
}
ElidingButton* MainWindow::buttonExportFolder() const
{
    return m_ui->buttonExportFolder;
}
QLineEdit* MainWindow::filterPlaylist() const
{
    return m_ui->filterPlaylist;
}
QLineEdit* MainWindow::filterArtist() const
{
    return m_ui->filterArtist;
}
QAction* MainWindow::action(const char* name) const
{
    return findChild<QAction*>(QLatin1String(name));
}

void MainWindow::applyTexts()
{
    //% "Choose the playlists and artists to take along, then press Export. Quarrow writes a new, smaller library "
    //% "file of them, and with Synchronize on it also keeps a folder of copies of their music in step."
    m_ui->labelDescription->setText(text("view.description"));
    showCounts();
    //% "Playlist"
    //% "Tracks · size"
    m_playlistModel->setHeaderTitles(text("view.table.playlist"), text("view.table.weight"));
    //% "Artist"
    //% "Tracks · size"
    m_artistModel->setHeaderTitles(text("view.table.artist"), text("view.table.weight"));
    // Sizes as the plan line and the messages write them, in the user's language.
    const auto size = [this](std::uint64_t bytes) {
        return QString::fromStdString(core::formatByteSize(bytes, m_texts));
    };
    for (SelectionTableModel* model : {m_playlistModel, m_artistModel}) {
        //% "(no name)"
        //% "%1 track · %2"
        //% "%1 tracks · %2"
        model->setTexts(text("view.no_name"), text("view.weight.one"), text("view.weight.many"));
        model->setSizeFormat(size);
    }
    //% "(no artist)"
    m_artistModel->setNoArtistText(text("view.no_artist"));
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
        text("view.weight.many", {QLocale().toString(99999), size(999'900'000'000)});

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
                   //% "Export &Playlists…"
                   {m_ui->actionExportPlaylists, "action.export_playlists"},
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
}

void MainWindow::showCounts()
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
        // Room for the largest count the list can show, kept while hidden: the filter keeps its width.
        const int room = tab.shown->fontMetrics().horizontalAdvance(
            text("view.filter.shown", {locale.toString(tab.model->totalCount())}));
        if (tab.shown->minimumWidth() != room) {
            tab.shown->setMinimumWidth(room);
        }
    }
}

QString MainWindow::text(const char* key) const
{
    return QString::fromStdString(m_texts.text(key));
}

QString MainWindow::text(const char* key, std::initializer_list<QString> arguments) const
{
    return formatted(text(key), arguments);
}

bool MainWindow::isSynchronizeOn() const
{
    return m_ui->buttonSynchronize->checkState() == Qt::Checked;
}

bool MainWindow::isPlaylistTabCurrent() const
{
    return m_ui->tabType->currentIndex() == 0;
}

void MainWindow::showExportFolder(const std::optional<std::string>& folder)
{
    ElidingButton* button = m_ui->buttonExportFolder;
    if (!isSynchronizeOn() || !folder) {
        button->hide();
        return;
    }
    const QString path = QDir::toNativeSeparators(QString::fromStdString(*folder));
    const QString shown = shownPath(*folder, m_homeFolder);
    button->setFullText(shown);
    //% "%1\nClick to open this folder in the file manager."
    button->setToolTip(text("tip.export_folder", {path}));
    //% "Export folder %1"
    button->setAccessibleName(text("access.export_folder", {path}));
    button->show();
}

void MainWindow::updateActions(bool taskRunning, bool exportFolderUsable)
{
    m_ui->actionExtract->setEnabled(m_ui->buttonExtract->isEnabled());
    m_ui->actionRefresh->setEnabled(m_ui->buttonRefresh->isEnabled());
    m_ui->actionChooseLibrary->setEnabled(m_ui->buttonRefresh->isEnabled() && !taskRunning);
    m_ui->actionPreferences->setEnabled(!taskRunning);
    m_ui->actionExportPlaylists->setEnabled(m_ui->buttonExtract->isEnabled());
    m_ui->actionShowExportFolder->setEnabled(isSynchronizeOn() && exportFolderUsable);
    // Select all and none follow their table, which a task or a failed load locks.
    m_ui->buttonPlaylistAll->setEnabled(m_ui->tablePlaylist->isEnabled());
    m_ui->buttonPlaylistNone->setEnabled(m_ui->tablePlaylist->isEnabled());
    m_ui->buttonArtistAll->setEnabled(m_ui->tableArtist->isEnabled());
    m_ui->buttonArtistNone->setEnabled(m_ui->tableArtist->isEnabled());
    const QTableView* current = isPlaylistTabCurrent() ? m_ui->tablePlaylist : m_ui->tableArtist;
    m_ui->actionSelectAll->setEnabled(current->isEnabled());
    m_ui->actionSelectNone->setEnabled(current->isEnabled());
}

void MainWindow::setLocked(bool locked, std::size_t count)
{
    for (std::size_t i = 0; i < count && i < m_lockOrder.size(); ++i) {
        m_lockOrder[i]->setEnabled(!locked);
    }
    updatePlaylistFilesBox();
}

void MainWindow::updatePlaylistFilesBox()
{
    // The boxes have a meaning only for a synchronizing export, and are locked with the switch.
    const bool usable = m_ui->buttonSynchronize->isEnabled() && m_ui->buttonSynchronize->isChecked();
    m_ui->buttonPlaylistFiles->setEnabled(usable);
    m_ui->buttonReadableNames->setEnabled(usable);
}

void MainWindow::showBusy()
{
    m_ui->stackStatus->setCurrentWidget(m_ui->pageProgress);
    m_ui->progress->setValue(0);
    m_ui->progress->setRange(0, 0);  // indeterminate; the style animates it while shown
    m_ui->progress->show();
    //% "Please wait…"
    m_ui->status->setText(text("status.wait"));
    m_ui->status->show();
}

void MainWindow::showProgress(double percent)
{
    m_ui->progress->setRange(0, 100);
    m_ui->progress->setValue(static_cast<int>(std::clamp(percent, 0.0, 100.0)));
}

void MainWindow::showStatus(const QString& text)
{
    m_ui->status->setText(text);
}

void MainWindow::showIdle()
{
    m_ui->stackStatus->setCurrentWidget(m_ui->pagePlan);
    m_ui->progress->hide();
    m_ui->status->hide();
    m_ui->buttonStop->hide();
}

void MainWindow::restoreStoredGeometry(const std::optional<std::string>& stored)
{
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    if (stored && restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(*stored)))) {
        if (available.isEmpty() || available.contains(frameGeometry())) {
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
    const QSize fitted = size().expandedTo(minimumSizeHint()).boundedTo(room);
    resize(fitted.expandedTo(minimumSize().boundedTo(room)));
    QRect frame(QPoint(), size());
    frame.moveCenter(available.center());
    move(frame.topLeft());
}

void MainWindow::enterList(QTableView* table)
{
    table->setFocus(Qt::TabFocusReason);
    if (!table->currentIndex().isValid() && table->model()->rowCount() > 0) {
        table->setCurrentIndex(table->model()->index(0, 0));
    }
}

std::string MainWindow::geometryToStore() const
{
    return saveGeometry().toBase64().toStdString();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_ui->filterPlaylist || watched == m_ui->filterArtist) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        enterList(watched == m_ui->filterPlaylist ? m_ui->tablePlaylist : m_ui->tableArtist);
        return true;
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
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace quarrow::window
