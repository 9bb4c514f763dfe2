// SPDX-License-Identifier: GPL-3.0-or-later
// Working in the window: the keyboard, the filters with select all and none, the counts and
// weights, the menu's commands, Stop and the questions before closing or refreshing, the
// load-failure sheet, the export folder shown and the remembered geometry.

#include "tiny_library.h"
#include "window_fixture.h"

#include "library/plist_reader.h"
#include "window/elided_widgets.h"
#include "window/selection_table_model.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <atomic>

using quarrow::core::SelectionRow;
using quarrow::test::answerCancel;
using quarrow::test::answerPath;
using quarrow::test::answerQuestion;
using quarrow::test::tinyLibrary;
using quarrow::test::WindowFixture;
using quarrow::test::writeFile;
using quarrow::window::QuarrowAppDelegate;
using quarrow::window::SelectionTableModel;
using quarrow::window::TaskKind;

namespace {

// Puts rows into both lists as a load would, over an empty source library.
void fill(QuarrowAppDelegate& delegate, std::vector<SelectionRow> playlists, std::vector<SelectionRow> artists)
{
    delegate.state().setSourceLibrary(
        quarrow::library::readLibraryFromText(R"(<plist version="1.0"><dict></dict></plist>)").document);
    delegate.state().lists.playlists = std::move(playlists);
    delegate.state().lists.artists = std::move(artists);
    delegate.reloadPlaylistTable();
    delegate.reloadArtistTable();
}

std::vector<SelectionRow> rows(std::initializer_list<const char*> names)
{
    std::vector<SelectionRow> result;
    int id = 0;
    for (const char* name : names) {
        SelectionRow& row = result.emplace_back();
        row.name = name;
        row.nameAsRead = name;
        row.playlistPersistentId = "00000000000000" + std::to_string(10 + id++);
    }
    return result;
}

QStringList shownNames(const QTableView* table)
{
    QStringList names;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        names << table->model()->index(row, 0).data().toString();
    }
    return names;
}

QStringList tickedNames(const std::vector<SelectionRow>& list)
{
    QStringList names;
    for (const SelectionRow& row : list) {
        if (row.selected) {
            names << QString::fromStdString(row.name);
        }
    }
    return names;
}

QMessageBox* visibleSheet(const QuarrowAppDelegate& delegate)
{
    for (QMessageBox* box : delegate.window()->findChildren<QMessageBox*>()) {
        if (box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

bool isIdle(const QuarrowAppDelegate& delegate)
{
    return !delegate.isTaskRunning() && delegate.buttonRefresh()->isEnabled() && delegate.progress()->isHidden();
}

// A window over the tiny library, loaded and idle.
struct LoadedWindow {
    LoadedWindow()
    {
        source = fixture.path("Source Library.xml");
        writeFile(source, tinyLibrary(fixture.path("audio")));
        fixture.settings.setString(quarrow::core::kSettingSourceLibrary, source.toStdString());
    }
    bool launch()
    {
        if (!fixture.delegate->launch()) {
            return false;
        }
        return QTest::qWaitFor([this] { return isIdle(*fixture.delegate); }, 20000) &&
               QTest::qWaitForWindowActive(fixture.delegate->window());
    }
    WindowFixture fixture;
    QString source;
};

}  // namespace

class WindowWorkTest : public QObject {
    Q_OBJECT
private slots:
    void tabWalksTheControlsInOrder();
    void shortcutsRunTheirCommands_data();
    void shortcutsRunTheirCommands();
    void spaceAndClickWorkOnTheCurrentRow();
    void filterMatchesAnywhereIgnoringCaseAndAccents_data();
    void filterMatchesAnywhereIgnoringCaseAndAccents();
    void selectAllAndNoneTouchOnlyTheShownRows();
    void countsWeightsAndRowsWithoutAName();
    void chooseLibraryStoresAndLoadsIt();
    void loadFailureGivesItsReasonAndAWayOut();
    void stopEndsTheExportAndSavesNothing_data();
    void stopEndsTheExportAndSavesNothing();
    void closingDuringAnExportAsksFirst_data();
    void closingDuringAnExportAsksFirst();
    void refreshAsksBeforeDroppingTicks();
    void exportFolderIsShownAndOpens();
    void geometryFitsTheScreenAndIsRemembered();
    void folderPanelStartsAtTheNearestFolderThere();
};

void WindowWorkTest::tabWalksTheControlsInOrder()
{
    LoadedWindow loaded;
    QuarrowAppDelegate& delegate = *loaded.fixture.delegate;
    QVERIFY(loaded.launch());
    delegate.tabType()->setFocus(Qt::TabFocusReason);

    QStringList visited;
    for (int i = 0; i < 10; ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // The tab bar passes focus on, Tab leaves the list for the music folder's button, and the walk
    // comes round again.
    QCOMPARE(visited, (QStringList{QStringLiteral("qt_tabwidget_tabbar"), QStringLiteral("filterPlaylist"),
                                   QStringLiteral("buttonPlaylistAll"), QStringLiteral("buttonPlaylistNone"),
                                   QStringLiteral("tablePlaylist"), QStringLiteral("buttonLocateMusic"),
                                   QStringLiteral("buttonSynchronize"), QStringLiteral("buttonRefresh"),
                                   QStringLiteral("buttonExtract"), QStringLiteral("qt_tabwidget_tabbar")}));
}

void WindowWorkTest::shortcutsRunTheirCommands_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("Ctrl+E exports") << QKeySequence(Qt::CTRL | Qt::Key_E) << "tablePlaylist"
                                    << "export";
    QTest::newRow("Return exports") << QKeySequence(Qt::Key_Return) << "tablePlaylist"
                                    << "export";
    QTest::newRow("Return on the switch exports") << QKeySequence(Qt::Key_Return) << "buttonSynchronize"
                                                  << "export";
    QTest::newRow("Return on the filter goes to the list") << QKeySequence(Qt::Key_Return) << "filterPlaylist"
                                                           << "focus tablePlaylist";
    QTest::newRow("F5 refreshes") << QKeySequence(Qt::Key_F5) << "tablePlaylist"
                                  << "load";
    QTest::newRow("Ctrl+F finds") << QKeySequence(Qt::CTRL | Qt::Key_F) << "buttonRefresh"
                                  << "focus filterPlaylist";
    QTest::newRow("Ctrl+A ticks all") << QKeySequence(Qt::CTRL | Qt::Key_A) << "tablePlaylist"
                                      << "ticked 2";
    QTest::newRow("Ctrl+Q quits") << QKeySequence(Qt::CTRL | Qt::Key_Q) << "tablePlaylist"
                                  << "quit";
    QTest::newRow("Ctrl+A in the filter selects its text") << QKeySequence(Qt::CTRL | Qt::Key_A) << "filterPlaylist"
                                                           << "ticked 0";
}

void WindowWorkTest::shortcutsRunTheirCommands()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, focus);
    QFETCH(QString, outcome);
    LoadedWindow loaded;
    QuarrowAppDelegate& delegate = *loaded.fixture.delegate;
    QVERIFY(loaded.launch());
    auto* target = delegate.window()->findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);

    loaded.fixture.answer(answerCancel());  // the save panel of an export
    QSignalSpy terminate(&delegate, &QuarrowAppDelegate::applicationShouldTerminate);
    QTest::keySequence(QApplication::focusWidget(), keys);
    QCOMPARE(terminate.count(), outcome == QLatin1String("quit") ? 1 : 0);
    if (outcome == QLatin1String("quit")) {
        QVERIFY(!delegate.window()->isVisible());
    } else if (outcome == QLatin1String("export") || outcome == QLatin1String("load")) {
        QTRY_VERIFY(isIdle(delegate));
        QCOMPARE(loaded.fixture.dialogNames(),
                 outcome == QLatin1String("export") ? QStringList{QStringLiteral("panelSave")} : QStringList{});
        QCOMPARE(delegate.tablePlaylist()->model()->rowCount(), 2);
    } else if (outcome.startsWith(QLatin1String("focus "))) {
        QCOMPARE(QApplication::focusWidget()->objectName(), outcome.mid(6));
        QVERIFY(loaded.fixture.dialogs.empty());
    } else {
        QCOMPARE(delegate.playlistModel()->selectedCount(), outcome.mid(7).toInt());
    }
}

void WindowWorkTest::spaceAndClickWorkOnTheCurrentRow()
{
    LoadedWindow loaded;
    QuarrowAppDelegate& delegate = *loaded.fixture.delegate;
    QVERIFY(loaded.launch());
    QTableView* table = delegate.tablePlaylist();
    const QModelIndex second = table->model()->index(1, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(second).center());
    QCOMPARE(table->currentIndex().row(), 1);  // the click moved the keyboard's row
    QCOMPARE(second.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    QTest::keyClick(table, Qt::Key_Up);
    QTest::keyClick(table, Qt::Key_Space);
    QCOMPARE(table->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Space on the weight column ticks the row too.
    table->setCurrentIndex(table->model()->index(1, SelectionTableModel::WeightColumn));
    QTest::keyClick(table, Qt::Key_Space);
    QCOMPARE(second.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

void WindowWorkTest::filterMatchesAnywhereIgnoringCaseAndAccents_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    const QStringList all{QStringLiteral("Café Sundays"), QStringLiteral("ÉCOLE"), QStringLiteral("late cafe"),
                          QStringLiteral("Road Trips")};
    QTest::newRow("empty shows all") << QString() << all;
    QTest::newRow("spaces show all") << QStringLiteral("  ") << all;
    QTest::newRow("case and accents") << QStringLiteral("CAFE")
                                      << QStringList{QStringLiteral("Café Sundays"), QStringLiteral("late cafe")};
    QTest::newRow("accent typed") << QStringLiteral("école") << QStringList{QStringLiteral("ÉCOLE")};
    QTest::newRow("inside a word") << QStringLiteral("rip") << QStringList{QStringLiteral("Road Trips")};
    QTest::newRow("nothing") << QStringLiteral("zzz") << QStringList{};
}

void WindowWorkTest::filterMatchesAnywhereIgnoringCaseAndAccents()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.showLabelled();
    fill(delegate, rows({"Café Sundays", "ÉCOLE", "late cafe", "Road Trips"}), {});

    delegate.filterPlaylist()->setText(filter);
    QCOMPARE(shownNames(delegate.tablePlaylist()), shown);
    // A reload keeps the filter.
    delegate.reloadPlaylistTable();
    QCOMPARE(shownNames(delegate.tablePlaylist()), shown);
}

void WindowWorkTest::selectAllAndNoneTouchOnlyTheShownRows()
{
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.showLabelled();
    auto artists = rows({"Anna", "Bernd", "Hanna", "Zoe"});
    artists[3].selected = true;
    fill(delegate, {}, std::move(artists));
    delegate.tabType()->setCurrentIndex(1);
    auto* all = delegate.window()->findChild<QPushButton*>(QStringLiteral("buttonArtistAll"));
    auto* none = delegate.window()->findChild<QPushButton*>(QStringLiteral("buttonArtistNone"));

    delegate.filterArtist()->setText(QStringLiteral("nna"));
    all->click();
    QCOMPARE(tickedNames(delegate.state().lists.artists),
             (QStringList{QStringLiteral("Anna"), QStringLiteral("Hanna"), QStringLiteral("Zoe")}));
    QCOMPARE(delegate.artistModel()->selectedCount(), 3);
    // A tick through the filtered view reaches the right row of the list.
    QTableView* table = delegate.tableArtist();
    QVERIFY(table->model()->setData(table->model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(tickedNames(delegate.state().lists.artists), (QStringList{QStringLiteral("Anna"), QStringLiteral("Zoe")}));

    delegate.filterArtist()->clear();
    delegate.action("actionSelectNone")->trigger();
    QVERIFY(tickedNames(delegate.state().lists.artists).isEmpty());
    QCOMPARE(delegate.artistModel()->selectedCount(), 0);

    // Locked tables take no ticks from these either.
    delegate.startProgress();
    QVERIFY(!all->isEnabled());
    QVERIFY(!none->isEnabled());
    QVERIFY(!delegate.action("actionSelectAll")->isEnabled());
    delegate.action("actionSelectAll")->trigger();
    QVERIFY(tickedNames(delegate.state().lists.artists).isEmpty());
    delegate.stopProgress();
}

void WindowWorkTest::countsWeightsAndRowsWithoutAName()
{
    WindowFixture fixture;
    fixture.texts.overrides = {{"view.tab.playlist_count", "P %1/%2"}, {"view.tab.artist_count", "A %1/%2"},
                               {"view.filter.shown", "%1 shown"},      {"view.weight.one", "%1 track, %2"},
                               {"view.weight.many", "%1 tracks, %2"},  {"view.no_name", "(no name)"},
                               {"view.no_artist", "(no artist)"}};
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.showLabelled();
    auto playlists = rows({"", "Long Drive", "Short"});
    playlists[1].selected = true;
    playlists[1].trackCount = 1200;
    playlists[1].totalSize = 5'500'000'000;
    playlists[2].trackCount = 1;
    playlists[2].totalSize = 2048;
    auto artists = rows({"Anna", ""});
    artists[1].withoutArtist = true;
    fill(delegate, std::move(playlists), std::move(artists));

    QCOMPARE(delegate.tabType()->tabText(0), QStringLiteral("P 1/3"));
    QCOMPARE(delegate.tabType()->tabText(1), QStringLiteral("A 0/2"));
    // The row of the tracks without an artist is muted as a row without a name is, and ticks alike.
    QAbstractItemModel* artistModel = delegate.tableArtist()->model();
    QCOMPARE(artistModel->index(1, 0).data().toString(), QStringLiteral("(no artist)"));
    QVERIFY(artistModel->index(1, 0).data(Qt::FontRole).value<QFont>().italic());
    QVERIFY(artistModel->index(1, 0).data(Qt::ForegroundRole).isValid());
    QVERIFY(artistModel->flags(artistModel->index(1, 0)).testFlag(Qt::ItemIsUserCheckable));
    artistModel->setData(artistModel->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    QVERIFY(delegate.state().lists.artists[1].selected);
    QCOMPARE(delegate.tabType()->tabText(1), QStringLiteral("A 1/2"));
    QAbstractItemModel* model = delegate.tablePlaylist()->model();
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("(no name)"));
    QVERIFY(model->index(0, 0).data(Qt::FontRole).value<QFont>().italic());
    QVERIFY(!model->index(1, 0).data(Qt::FontRole).isValid());
    QCOMPARE(model->index(1, 1).data().toString(), QLocale().toString(1200) + QStringLiteral(" tracks, 5.1 GB"));
    QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("1 track, 2.0 kB"));
    QVERIFY(!model->flags(model->index(1, 1)).testFlag(Qt::ItemIsUserCheckable));

    // Ticking and filtering keep the counts current.
    model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(delegate.tabType()->tabText(0), QStringLiteral("P 2/3"));
    auto* shown = delegate.window()->findChild<QLabel*>(QStringLiteral("shownPlaylist"));
    QVERIFY(shown->isHidden());
    delegate.filterPlaylist()->setText(QStringLiteral("o"));
    QCOMPARE(shown->text(), QStringLiteral("2 shown"));
    QVERIFY(shown->isVisible());
}

void WindowWorkTest::chooseLibraryStoresAndLoadsIt()
{
    LoadedWindow loaded;
    WindowFixture& fixture = loaded.fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.settings.setString(quarrow::core::kSettingSourceLibrary, fixture.path("nowhere.xml").toStdString());
    QVERIFY(delegate.launch());
    QTRY_VERIFY(visibleSheet(delegate));  // the library is not found

    // Cancelled: nothing changes and nothing loads.
    fixture.answer(answerCancel());
    delegate.action("actionChooseLibrary")->trigger();
    QCOMPARE(fixture.dialogNames(), QStringList{QStringLiteral("panelSourceLibrary")});
    QVERIFY(!delegate.isTaskRunning());
    QCOMPARE(fixture.dialogs.back().fileMode, QFileDialog::ExistingFile);

    fixture.answer(answerPath(loaded.source));
    delegate.action("actionChooseLibrary")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(delegate), 20000);
    QCOMPARE(QString::fromStdString(fixture.settings.stringValue(quarrow::core::kSettingSourceLibrary).value_or("")),
             loaded.source);
    QCOMPARE(delegate.tablePlaylist()->model()->rowCount(), 2);
    QVERIFY(delegate.tablePlaylist()->isEnabled());
}

void WindowWorkTest::loadFailureGivesItsReasonAndAWayOut()
{
    WindowFixture fixture;
    fixture.texts.overrides = {{"message.read_source_library_failed", "cannot read %1"},
                               {"message.reason_at_line", "%1 at %2"}};
    QuarrowAppDelegate& delegate = *fixture.delegate;
    const QString source = fixture.path("Broken.xml");
    QVERIFY(writeFile(source, "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict><key>Tracks</key>"));
    fixture.settings.setString(quarrow::core::kSettingSourceLibrary, source.toStdString());
    QVERIFY(delegate.launch());
    QTRY_VERIFY(visibleSheet(delegate));
    QMessageBox* sheet = visibleSheet(delegate);
    QCOMPARE(sheet->text(), QStringLiteral("cannot read ") + source);
    QCOMPARE(sheet->informativeText(), QStringLiteral("reason.truncated at 3"));
    QVERIFY(!delegate.tablePlaylist()->isEnabled());

    // The sheet's own button chooses another library and loads it.
    QVERIFY(writeFile(fixture.path("Good.xml"), tinyLibrary(fixture.path("audio"))));
    fixture.answer(answerPath(fixture.path("Good.xml")));
    auto* choose = sheet->findChild<QPushButton*>(QStringLiteral("sheetChooseLibrary"));
    QVERIFY(choose);
    choose->click();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(delegate) && delegate.tablePlaylist()->isEnabled(), 20000);
    QCOMPARE(delegate.tablePlaylist()->model()->rowCount(), 2);
}

namespace {

// Holds the task in its first pause after a status line until released.
struct HeldTask {
    explicit HeldTask(QuarrowAppDelegate& delegate)
    {
        delegate.setPause([this] {
            if (hold.load()) {
                held = true;
                while (hold.load()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
        });
    }
    std::atomic<bool> hold{true};
    std::atomic<bool> held{false};
};

}  // namespace

void WindowWorkTest::stopEndsTheExportAndSavesNothing_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("the Stop button") << false;
    QTest::newRow("Escape") << true;
}

void WindowWorkTest::stopEndsTheExportAndSavesNothing()
{
    QFETCH(bool, byKey);
    LoadedWindow loaded;
    QuarrowAppDelegate& delegate = *loaded.fixture.delegate;
    QVERIFY(loaded.launch());
    QVERIFY(delegate.buttonStop()->isHidden());
    delegate.tablePlaylist()->model()->setData(delegate.tablePlaylist()->model()->index(0, 0), Qt::Checked,
                                               Qt::CheckStateRole);
    HeldTask task(delegate);
    const QString saved = loaded.fixture.path("home/Desktop/Exported Library.xml");
    loaded.fixture.answer(answerPath(saved));  // the save panel comes first
    delegate.buttonExtract()->click();
    QTRY_VERIFY(task.held.load());
    QCOMPARE(delegate.runningTask(), TaskKind::Extract);
    QVERIFY(delegate.buttonStop()->isVisible());
    QVERIFY(delegate.buttonStop()->isEnabled());

    if (byKey) {
        // The window is active again once the save panel has gone, as window managers make it.
        delegate.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(delegate.window()));
        QTest::keyClick(delegate.tablePlaylist(), Qt::Key_Escape);
    } else {
        QTest::mouseClick(delegate.buttonStop(), Qt::LeftButton);
    }
    QVERIFY(!delegate.buttonStop()->isEnabled());
    task.hold = false;
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(delegate), 20000);
    QCOMPARE(loaded.fixture.dialogNames(), QStringList{QStringLiteral("panelSave")});
    QMessageBox* sheet = visibleSheet(delegate);
    QVERIFY(sheet);
    QCOMPARE(sheet->text(), QStringLiteral("message.export_stopped"));
    sheet->close();
    QVERIFY(delegate.buttonStop()->isHidden());
    QVERIFY(!QFile::exists(saved));
    // No temporary file of the library is left either.
    QCOMPARE(QDir(loaded.fixture.path("home/Desktop")).entryList(QDir::Files | QDir::Hidden), QStringList{});
    QVERIFY(!loaded.fixture.settings.stringValue(quarrow::core::kSettingTargetLibrary));

    // The next export, cancelled in its save panel, ends without a message.
    loaded.fixture.answer(answerCancel());
    delegate.buttonExtract()->click();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(delegate), 20000);
    QCOMPARE(loaded.fixture.dialogNames(), (QStringList{QStringLiteral("panelSave"), QStringLiteral("panelSave")}));
    QTest::qWait(1);
    QVERIFY(!visibleSheet(delegate));
}

void WindowWorkTest::closingDuringAnExportAsksFirst_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("go on exporting") << false;
    QTest::newRow("stop and close") << true;
}

void WindowWorkTest::closingDuringAnExportAsksFirst()
{
    QFETCH(bool, stop);
    LoadedWindow loaded;
    QuarrowAppDelegate& delegate = *loaded.fixture.delegate;
    QVERIFY(loaded.launch());
    QSignalSpy terminate(&delegate, &QuarrowAppDelegate::applicationShouldTerminate);
    // A load is closed without a question.
    HeldTask task(delegate);
    const QString saved = loaded.fixture.path("home/Desktop/Exported Library.xml");
    loaded.fixture.answer(answerPath(saved));  // the save panel comes first
    delegate.buttonExtract()->click();
    QTRY_VERIFY(task.held.load());

    loaded.fixture.answer(answerQuestion(stop));
    delegate.window()->close();
    QCOMPARE(loaded.fixture.dialogNames(), (QStringList{QStringLiteral("panelSave"), QStringLiteral("question")}));
    QCOMPARE(loaded.fixture.dialogs.back().message, QStringLiteral("message.stop_export"));
    QCOMPARE(delegate.window()->isVisible(), !stop);
    QCOMPARE(terminate.count(), stop ? 1 : 0);

    task.hold = false;
    QTRY_VERIFY_WITH_TIMEOUT(!delegate.isTaskRunning(), 20000);
    QCOMPARE(loaded.fixture.dialogNames().size(), 2);
    QCOMPARE(QFile::exists(saved), !stop);  // an export that goes on saves as usual
}

void WindowWorkTest::refreshAsksBeforeDroppingTicks()
{
    LoadedWindow loaded;
    WindowFixture& fixture = loaded.fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    QVERIFY(loaded.launch());
    QAbstractItemModel* model = delegate.tablePlaylist()->model();

    // Unchanged ticks: no question.
    delegate.buttonRefresh()->click();
    QTRY_VERIFY(isIdle(delegate));
    QVERIFY(fixture.dialogs.empty());

    model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    fixture.answer(answerQuestion(false));
    delegate.buttonRefresh()->click();
    QCOMPARE(fixture.dialogNames(), QStringList{QStringLiteral("question")});
    QCOMPARE(fixture.dialogs.back().message, QStringLiteral("message.refresh_discards"));
    QVERIFY(!delegate.isTaskRunning());
    QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Ticked back as it was: no question again.
    model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    delegate.action("actionRefresh")->trigger();
    QTRY_VERIFY(isIdle(delegate));
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});

    model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    fixture.answer(answerQuestion(true));
    delegate.action("actionRefresh")->trigger();
    QTRY_VERIFY(isIdle(delegate));
    QCOMPARE(fixture.dialogs.size(), std::size_t{2});
    QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

void WindowWorkTest::exportFolderIsShownAndOpens()
{
    WindowFixture fixture;
    fixture.texts.overrides = {{"tip.export_folder", "%1 (click to open)"}};
    QuarrowAppDelegate& delegate = *fixture.delegate;
    QList<QUrl> opened;
    delegate.setUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    const QString folder = fixture.path("Exported Music");
    QVERIFY(QDir().mkpath(folder));
    fixture.showLabelled();
    QVERIFY(delegate.buttonExportFolder()->isHidden());
    QVERIFY(!delegate.action("actionShowExportFolder")->isEnabled());

    fixture.answer(answerQuestion(true));
    fixture.answer(answerPath(folder));
    delegate.buttonSynchronize()->click();
    QVERIFY(delegate.buttonExportFolder()->isVisible());
    QCOMPARE(delegate.buttonExportFolder()->fullText(), QDir::toNativeSeparators(folder));
    QVERIFY(delegate.buttonExportFolder()->toolTip().contains(QDir::toNativeSeparators(folder)));

    delegate.buttonExportFolder()->click();
    delegate.action("actionShowExportFolder")->trigger();
    QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(folder), QUrl::fromLocalFile(folder)}));

    delegate.buttonSynchronize()->click();  // off
    QVERIFY(delegate.buttonExportFolder()->isHidden());
    QVERIFY(!delegate.action("actionShowExportFolder")->isEnabled());
}

void WindowWorkTest::geometryFitsTheScreenAndIsRemembered()
{
    WindowFixture fixture;
    QuarrowAppDelegate& first = *fixture.delegate;
    fixture.showLabelled();
    const QRect available = first.window()->screen()->availableGeometry();
    QVERIFY(available.contains(first.window()->geometry()));
    QVERIFY(first.window()->width() >= first.window()->minimumWidth());

    first.window()->setGeometry(QRect(available.topLeft() + QPoint(20, 30), first.window()->minimumSize()));
    const QRect chosen = first.window()->geometry();
    first.window()->close();
    QVERIFY(fixture.settings.stringValue(quarrow::core::kSettingWindowGeometry));

    QuarrowAppDelegate again(fixture.settings, fixture.texts, fixture.environment);
    QVERIFY(again.applicationWillFinishLaunching());
    again.window()->show();
    QCOMPARE(again.window()->geometry().size(), chosen.size());
    QCOMPARE(again.window()->geometry().topLeft(), chosen.topLeft());
}

void WindowWorkTest::folderPanelStartsAtTheNearestFolderThere()
{
    WindowFixture fixture;
    fixture.showLabelled();
    // A drive that is gone: two levels of the stored folder are missing.
    fixture.settings.setString(quarrow::core::kSettingExportFolder, fixture.path("stick/Music/Quarrow").toStdString());
    fixture.answer(answerCancel());
    fixture.delegate->actionChooseFolder();
    QCOMPARE(fixture.dialogNames(), QStringList{QStringLiteral("panelExportFolder")});
    QCOMPARE(fixture.dialogs.back().directory, QFileInfo(fixture.path("stick")).absolutePath());
}

QTEST_MAIN(WindowWorkTest)
#include "window_work_test.moc"
