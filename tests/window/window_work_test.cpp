// SPDX-License-Identifier: GPL-3.0-or-later
// Working in the window: the keyboard, the filters with select all and none, the counts and
// weights, the menu's commands, Stop and the questions before closing or refreshing, the
// load-failure box, the export folder shown and the remembered geometry.

#include "tiny_library.h"
#include "window_fixture.h"

#include "library/plist_reader.h"
#include "window/elided_widgets.h"
#include "window/plan_line.h"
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
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <atomic>

using quarrow::core::SelectionRow;
using quarrow::test::Answer;
using quarrow::test::answerCancel;
using quarrow::test::answerPath;
using quarrow::test::answerQuestion;
using quarrow::test::tinyLibrary;
using quarrow::test::WindowFixture;
using quarrow::test::writeFile;
using quarrow::window::MainController;
using quarrow::window::SelectionTableModel;
using quarrow::window::TaskKind;

namespace {

// Puts rows into both lists as a load would, over an empty source library.
void fill(MainController& controller, std::vector<SelectionRow> playlists, std::vector<SelectionRow> artists)
{
    // The lists are plain state, so the tables show nothing new until both reloads below have run;
    // the library goes in first so that the rows stand over a loaded source. An empty vector,
    // passed as {} by callers that need one list, leaves that tab without rows.
    controller.state().setSourceLibrary(
        quarrow::library::readLibraryFromText(R"(<plist version="1.0"><dict></dict></plist>)").document);
    controller.state().lists.playlists = std::move(playlists);
    controller.state().lists.artists = std::move(artists);
    controller.reloadPlaylistTable();
    controller.reloadArtistTable();
}

// Builds unticked rows in the given order, with the name doubling as the name as read. Counting
// the IDs from 10 keeps the number at two digits, so the first ninety rows get distinct IDs of
// equal length: the first name ends in 10, the fourth in 13.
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

// Reads the first column through the table's own model, so the result holds what the filter lets
// through, in the order shown. Compare with tickedNames(), which looks at the list behind the
// view.
QStringList shownNames(const QTableView* table)
{
    QStringList names;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        names << table->model()->index(row, 0).data().toString();
    }
    return names;
}

// Reads the controller's list and not the view, so a ticked row that the filter hides is still
// counted. That is how a test can tell whether a command reached rows the user did not see.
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

// Searches all descendants of the window and gives the first message box on screen, or null when
// there is none. Boxes can appear some time after the action that caused them, so callers
// expecting one mostly poll this with QTRY_VERIFY.
QMessageBox* visibleMessage(const MainController& controller)
{
    for (QMessageBox* box : controller.window()->findChildren<QMessageBox*>()) {
        if (box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// The end of the task alone is not enough: the refresh button must be enabled and the progress
// display hidden too, so a test that waits for this goes on with a window that is unlocked again.
bool isIdle(const MainController& controller)
{
    return !controller.isTaskRunning() && controller.window()->buttonRefresh()->isEnabled() &&
           controller.window()->progress()->isHidden();
}

// A window over the tiny library, loaded and idle.
struct LoadedWindow {
    // Declaring the struct has already written the library; nothing is loaded until this is
    // called. It waits for the window to become active as well, because keyboard focus and
    // shortcuts depend on an active window. False means that either step failed, hence the QVERIFY
    // around the calls.
    bool launch() { return fixture.launchLoaded() && QTest::qWaitForWindowActive(fixture.controller->window()); }
    WindowFixture fixture;
    // Has to stay below the fixture: members are initialised in order of declaration, and this one
    // calls into it.
    QString source = fixture.writeTinyLibrary(WindowFixture::AudioFiles::None);
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name, which then runs once per row. Every test builds its own fixture, so
// settings, queued answers and recorded dialogs do not carry over from one to the next.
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
    // The window when things go wrong.
    void escapeStopsTheExportFromAnyControl_data();
    void escapeStopsTheExportFromAnyControl();
    void theCloseQuestionEndsWithTheExport();
    void downAndReturnGoFromAFilterIntoItsList_data();
    void downAndReturnGoFromAFilterIntoItsList();
    void escapeOnTheSwitchsQuestionKeepsTheSettings();
    void reExportingOverTheLastExportAsksNothing();
    void aFirstStartWelcomes_data();
    void aFirstStartWelcomes();
    void thePlanLineShowsOnlyWhatItHasWorkedOut();
};

// Notes the focused control's name before each press of Tab. Ten rounds for nine controls make the
// tenth entry the tab bar again, which proves that the walk closes. Hidden controls take no focus,
// so the artists' page adds nothing to the list.
void WindowWorkTest::tabWalksTheControlsInOrder()
{
    LoadedWindow loaded;
    MainController& controller = *loaded.fixture.controller;
    QVERIFY(loaded.launch());
    controller.window()->tabType()->setFocus(Qt::TabFocusReason);

    QStringList visited;
    for (int i = 0; i < 10; ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // The tab bar passes focus on, one Tab goes from the filter into its list, then to Select All
    // and None and the music folder's button, and the walk comes round again.
    QCOMPARE(visited, (QStringList{QStringLiteral("qt_tabwidget_tabbar"), QStringLiteral("filterPlaylist"),
                                   QStringLiteral("tablePlaylist"), QStringLiteral("buttonPlaylistAll"),
                                   QStringLiteral("buttonPlaylistNone"), QStringLiteral("buttonLocateMusic"),
                                   QStringLiteral("buttonSynchronize"), QStringLiteral("buttonRefresh"),
                                   QStringLiteral("buttonExtract"), QStringLiteral("qt_tabwidget_tabbar")}));
}

// The outcome column is a small language read by the test: "export", "load" and "quit" stand
// alone, "focus" is followed by an object name, and "ticked" by the number of playlists expected
// to be ticked afterwards.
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
    // The same keys as in the row that ticks all, but with the focus in the line edit, which must
    // keep them for its own text: no playlist may end up ticked.
    QTest::newRow("Ctrl+A in the filter selects its text") << QKeySequence(Qt::CTRL | Qt::Key_A) << "filterPlaylist"
                                                           << "ticked 0";
}

// Sends the keys to the control named by the row, then checks the one outcome that the row names.
// The focus is confirmed first, since a control that refused it would send the keys elsewhere and
// make the result meaningless.
void WindowWorkTest::shortcutsRunTheirCommands()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, focus);
    QFETCH(QString, outcome);
    LoadedWindow loaded;
    MainController& controller = *loaded.fixture.controller;
    QVERIFY(loaded.launch());
    auto* target = controller.window()->findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);

    // Queued for every row, because the dialog asks for its answer while the keys are being
    // handled. In the rows that open no dialog it simply stays unused.
    loaded.fixture.answer(answerCancel());  // the save dialog of an export
    QSignalSpy terminate(&controller, &MainController::quitRequested);
    QTest::keySequence(QApplication::focusWidget(), keys);
    // Counted for all rows, so a shortcut that quits by mistake fails here as well. The count is
    // read without waiting: the signal must have been sent by the time the key press returns.
    QCOMPARE(terminate.count(), outcome == QLatin1String("quit") ? 1 : 0);
    if (outcome == QLatin1String("quit")) {
        QVERIFY(!controller.window()->isVisible());
    } else if (outcome == QLatin1String("export") || outcome == QLatin1String("load")) {
        // Both outcomes start work that has to end before the dialogs are compared. An export
        // shows exactly one save dialog, cancelled here; a refresh shows none, as no tick has
        // changed. Either way the two playlists are still listed.
        QTRY_VERIFY(isIdle(controller));
        QCOMPARE(loaded.fixture.dialogNames(),
                 outcome == QLatin1String("export") ? QStringList{QStringLiteral("dialogSave")} : QStringList{});
        QCOMPARE(controller.window()->tablePlaylist()->model()->rowCount(), 2);
    } else if (outcome.startsWith(QLatin1String("focus "))) {
        // Six characters are cut off, the word and its space, so "focus tablePlaylist" leaves
        // "tablePlaylist".
        QCOMPARE(QApplication::focusWidget()->objectName(), outcome.mid(6));
        QVERIFY(loaded.fixture.dialogs.empty());
    } else {
        // Seven characters are cut off here, so "ticked 2" gives 2.
        QCOMPARE(controller.window()->playlistModel()->selectedCount(), outcome.mid(7).toInt());
    }
}

// A click has to do two things at once, tick the row and make it current, or the arrow keys would
// go on from some other row. The rest of the test builds on that: Up from row 1 reaches row 0, and
// Space ticks it.
void WindowWorkTest::spaceAndClickWorkOnTheCurrentRow()
{
    LoadedWindow loaded;
    MainController& controller = *loaded.fixture.controller;
    QVERIFY(loaded.launch());
    QTableView* table = controller.window()->tablePlaylist();
    const QModelIndex second = table->model()->index(1, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(second).center());
    QCOMPARE(table->currentIndex().row(), 1);  // the click moved the keyboard's row
    QCOMPARE(second.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    QTest::keyClick(table, Qt::Key_Up);
    QTest::keyClick(table, Qt::Key_Space);
    QCOMPARE(table->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Space on the weight column ticks the row too.
    table->setCurrentIndex(table->model()->index(1, SelectionTableModel::WeightColumn));
    // Row 1 was ticked by the click, so this Space unticks it. The result is read from the first
    // column, where the tick lives, although the current cell is in the weight column.
    QTest::keyClick(table, Qt::Key_Space);
    QCOMPARE(second.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

// The rows cover both directions of accent folding: "CAFE" finds "Café Sundays" and "late cafe",
// and "école" finds "ÉCOLE". "rip" sits in the middle of "Trips", so matching word beginnings only
// would fail.
void WindowWorkTest::filterMatchesAnywhereIgnoringCaseAndAccents_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    const QStringList all{QStringLiteral("Café Sundays"), QStringLiteral("ÉCOLE"), QStringLiteral("late cafe"),
                          QStringLiteral("Road Trips")};
    QTest::newRow("empty shows all") << QString() << all;
    // Blanks alone count as no filter. Taken literally, two spaces in a row would match none of
    // the four names.
    QTest::newRow("spaces show all") << QStringLiteral("  ") << all;
    QTest::newRow("case and accents") << QStringLiteral("CAFE")
                                      << QStringList{QStringLiteral("Café Sundays"), QStringLiteral("late cafe")};
    QTest::newRow("accent typed") << QStringLiteral("école") << QStringList{QStringLiteral("ÉCOLE")};
    QTest::newRow("inside a word") << QStringLiteral("rip") << QStringList{QStringLiteral("Road Trips")};
    QTest::newRow("nothing") << QStringLiteral("zzz") << QStringList{};
}

// Uses rows put straight into the state, so no library has to be loaded. The names are compared
// with their order, so a filter that reordered the list would fail too.
void WindowWorkTest::filterMatchesAnywhereIgnoringCaseAndAccents()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.showLabelled();
    fill(controller, rows({"Café Sundays", "ÉCOLE", "late cafe", "Road Trips"}), {});

    controller.window()->filterPlaylist()->setText(filter);
    QCOMPARE(shownNames(controller.window()->tablePlaylist()), shown);
    // A reload keeps the filter.
    controller.reloadPlaylistTable();
    // The same result is expected after the rows have been rebuilt, with the filter's text left
    // untouched in between.
    QCOMPARE(shownNames(controller.window()->tablePlaylist()), shown);
}

void WindowWorkTest::selectAllAndNoneTouchOnlyTheShownRows()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.showLabelled();
    auto artists = rows({"Anna", "Bernd", "Hanna", "Zoe"});
    // Ticked beforehand and soon hidden by the filter: this is the row that shows whether a
    // command for the shown rows leaves the others alone.
    artists[3].selected = true;
    fill(controller, {}, std::move(artists));
    // The menu actions used below name no list, and they are expected to act on the artists, so
    // that tab is made the current one first.
    controller.window()->tabType()->setCurrentIndex(1);
    auto* all = controller.window()->findChild<QPushButton*>(QStringLiteral("buttonArtistAll"));
    auto* none = controller.window()->findChild<QPushButton*>(QStringLiteral("buttonArtistNone"));

    // Leaves Anna and Hanna in view. Select All ticks these two, Zoe keeps her earlier tick and
    // Bernd stays unticked, which makes three.
    controller.window()->filterArtist()->setText(QStringLiteral("nna"));
    all->click();
    QCOMPARE(tickedNames(controller.state().lists.artists),
             (QStringList{QStringLiteral("Anna"), QStringLiteral("Hanna"), QStringLiteral("Zoe")}));
    QCOMPARE(controller.window()->artistModel()->selectedCount(), 3);
    // A tick through the filtered view reaches the right row of the list.
    QTableView* table = controller.window()->tableArtist();
    // Row 1 of the filtered view is Hanna, who is at index 2 of the full list. Without translating
    // between the two, the change would land on Bernd and Hanna would stay ticked.
    QVERIFY(table->model()->setData(table->model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(tickedNames(controller.state().lists.artists),
             (QStringList{QStringLiteral("Anna"), QStringLiteral("Zoe")}));

    // With the filter gone all four rows are shown, so Select None now reaches Zoe as well.
    controller.window()->filterArtist()->clear();
    controller.window()->action("actionSelectNone")->trigger();
    QVERIFY(tickedNames(controller.state().lists.artists).isEmpty());
    QCOMPARE(controller.window()->artistModel()->selectedCount(), 0);

    // Locked tables take no ticks from these either.
    controller.startProgress();
    QVERIFY(!all->isEnabled());
    QVERIFY(!none->isEnabled());
    QVERIFY(!controller.window()->action("actionSelectAll")->isEnabled());
    // Triggering a disabled action does nothing in Qt, so this holds as long as the lock disables
    // the action itself and not merely the buttons.
    controller.window()->action("actionSelectAll")->trigger();
    QVERIFY(tickedNames(controller.state().lists.artists).isEmpty());
    // Ends the lock begun by startProgress() above, so that the window is not left locked when the
    // fixture goes.
    controller.stopProgress();
}

void WindowWorkTest::countsWeightsAndRowsWithoutAName()
{
    WindowFixture fixture;
    // A text without an override comes out as its own key, which other tests rely on. Here the
    // placeholders matter, so the patterns are given, short enough to write out the expected
    // results by hand.
    fixture.texts.overrides = {{"view.tab.playlist_count", "P %1/%2"},
                               {"view.tab.artist_count", "A %1/%2"},
                               {"view.filter.shown", "%1 shown"},
                               {"view.weight.one", "%1 track, %2"},
                               {"view.weight.many", "%1 tracks, %2"},
                               {"view.no_name", "(no name)"},
                               {"size.kb", "%1 kB"},
                               {"size.gb", "%1 GB"},
                               {"number.decimal_point", "."},
                               {"view.no_artist", "(no artist)"}};
    MainController& controller = *fixture.controller;
    fixture.showLabelled();
    auto playlists = rows({"", "Long Drive", "Short"});
    playlists[1].selected = true;
    playlists[1].trackCount = 1200;
    // Units step by 1024: 5,500,000,000 divided by 1024 three times is about 5.12, shown as "5.1
    // GB". The 2048 bytes below become "2.0 kB", where the decimal is kept even though it is zero.
    playlists[1].totalSize = 5'500'000'000;
    playlists[2].trackCount = 1;
    playlists[2].totalSize = 2048;
    auto artists = rows({"Anna", ""});
    // Both lists hold a row with an empty name, but this flag changes the words shown for it: "(no
    // artist)" here, "(no name)" for the playlist.
    artists[1].withoutArtist = true;
    fill(controller, std::move(playlists), std::move(artists));

    QCOMPARE(controller.window()->tabType()->tabText(0), QStringLiteral("P 1/3"));
    QCOMPARE(controller.window()->tabType()->tabText(1), QStringLiteral("A 0/2"));
    // The row of the tracks without an artist is muted as a row without a name is, and ticks alike.
    QAbstractItemModel* artistModel = controller.window()->tableArtist()->model();
    QCOMPARE(artistModel->index(1, 0).data().toString(), QStringLiteral("(no artist)"));
    QVERIFY(artistModel->index(1, 0).data(Qt::FontRole).value<QFont>().italic());
    QVERIFY(artistModel->index(1, 0).data(quarrow::window::SelectionTableModel::kPlaceholderRole).toBool());
    QVERIFY(!artistModel->index(0, 0).data(quarrow::window::SelectionTableModel::kPlaceholderRole).toBool());
    QVERIFY(artistModel->flags(artistModel->index(1, 0)).testFlag(Qt::ItemIsUserCheckable));
    // The tick is made through the table's model and then looked for in the state and on the tab,
    // so the whole way from view to list to count is covered.
    artistModel->setData(artistModel->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    QVERIFY(controller.state().lists.artists[1].selected);
    QCOMPARE(controller.window()->tabType()->tabText(1), QStringLiteral("A 1/2"));
    QAbstractItemModel* model = controller.window()->tablePlaylist()->model();
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("(no name)"));
    QVERIFY(model->index(0, 0).data(Qt::FontRole).value<QFont>().italic());
    // An invalid value means that the model has no opinion on the font, so a row with a name is
    // drawn in the table's ordinary one.
    QVERIFY(!model->index(1, 0).data(Qt::FontRole).isValid());
    // The count is grouped by the machine's locale, so the expected text is built with QLocale
    // too; a fixed separator would fail on some systems. The decimal point comes from the texts
    // instead and can be written out.
    QCOMPARE(model->index(1, 1).data().toString(), QLocale().toString(1200) + QStringLiteral(" tracks, 5.1 GB"));
    QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("1 track, 2.0 kB"));
    // The weight column offers no check box of its own. Space still ticks the row from there, as
    // spaceAndClickWorkOnTheCurrentRow() shows, so that must be handled apart from this flag.
    QVERIFY(!model->flags(model->index(1, 1)).testFlag(Qt::ItemIsUserCheckable));

    // Ticking and filtering keep the counts current.
    model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(controller.window()->tabType()->tabText(0), QStringLiteral("P 2/3"));
    auto* shown = controller.window()->findChild<QLabel*>(QStringLiteral("shownPlaylist"));
    QVERIFY(shown->isHidden());
    controller.window()->filterPlaylist()->setText(QStringLiteral("o"));
    QCOMPARE(shown->text(), QStringLiteral("2 shown"));
    QVERIFY(shown->isVisible());
}

void WindowWorkTest::chooseLibraryStoresAndLoadsIt()
{
    LoadedWindow loaded;
    WindowFixture& fixture = loaded.fixture;
    MainController& controller = *fixture.controller;
    // Points the settings at a file that does not exist, so the start ends in a message. The
    // controller is launched directly, since the struct's launch() expects a library that loads.
    fixture.settings.setString(quarrow::core::kSettingSourceLibrary, fixture.path("nowhere.xml").toStdString());
    QVERIFY(controller.launch());
    QTRY_VERIFY(visibleMessage(controller));  // the library is not found

    // Cancelled: nothing changes and nothing loads.
    fixture.answer(answerCancel());
    controller.window()->action("actionChooseLibrary")->trigger();
    QCOMPARE(fixture.dialogNames(), QStringList{QStringLiteral("dialogSourceLibrary")});
    // The dialog is answered within trigger(), so a load started in spite of the cancel would
    // already be running here.
    QVERIFY(!controller.isTaskRunning());
    QCOMPARE(fixture.dialogs.back().fileMode, QFileDialog::ExistingFile);

    fixture.answer(answerPath(loaded.source));
    controller.window()->action("actionChooseLibrary")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(controller), 20000);
    // The chosen path must be stored as well as loaded. An unset value reads as an empty text,
    // which differs from the path and fails the comparison.
    QCOMPARE(QString::fromStdString(fixture.settings.stringValue(quarrow::core::kSettingSourceLibrary).value_or("")),
             loaded.source);
    QCOMPARE(controller.window()->tablePlaylist()->model()->rowCount(), 2);
    // The row count alone would not show that the lists are usable again after the failed first
    // load.
    QVERIFY(controller.window()->tablePlaylist()->isEnabled());
}

void WindowWorkTest::loadFailureGivesItsReasonAndAWayOut()
{
    WindowFixture fixture;
    fixture.texts.overrides = {{"message.read_source_library_failed", "cannot read %1"},
                               {"message.reason_at_line", "%1 at %2"}};
    MainController& controller = *fixture.controller;
    const QString source = fixture.path("Broken.xml");
    QVERIFY(writeFile(source, "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict><key>Tracks</key>"));
    fixture.settings.setString(quarrow::core::kSettingSourceLibrary, source.toStdString());
    QVERIFY(controller.launch());
    QTRY_VERIFY(visibleMessage(controller));
    QMessageBox* box = visibleMessage(controller);
    QCOMPARE(box->text(), QStringLiteral("cannot read ") + source);
    // Put together from the pattern "%1 at %2": the reason has no override and appears as its key,
    // followed by the line number.
    QCOMPARE(box->informativeText(), QStringLiteral("reason.truncated at 3"));
    QVERIFY(!controller.window()->tablePlaylist()->isEnabled());

    // The box's own button chooses another library and loads it.
    QVERIFY(writeFile(fixture.path("Good.xml"), tinyLibrary(fixture.path("audio"))));
    // Queued before the click, because the file dialog takes its answer while the click is still
    // being handled.
    fixture.answer(answerPath(fixture.path("Good.xml")));
    auto* choose = box->findChild<QPushButton*>(QStringLiteral("messageChooseLibrary"));
    QVERIFY(choose);
    choose->click();
    // The failed load left the table disabled, so the wait asks for the table as well as for an
    // idle window; being idle says nothing about whether a library is loaded.
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(controller) && controller.window()->tablePlaylist()->isEnabled(), 20000);
    QCOMPARE(controller.window()->tablePlaylist()->model()->rowCount(), 2);
}

namespace {

// Holds the task in its first pause after a status line until released.
struct HeldTask {
    // Build this after the window has loaded, or the load itself would be held and never finish.
    // The function given to the controller keeps a pointer to this object, so the object must stay
    // alive while a task may still pause. Once released, later pauses return at once, so a second
    // task is not held.
    explicit HeldTask(MainController& controller)
    {
        controller.setPause([this] {
            if (hold.load()) {
                held = true;
                while (hold.load()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
        });
    }
    // Cleared by the test while the task's thread polls it every two milliseconds, hence the
    // atomic. Starting as true means that the very next pause holds.
    std::atomic<bool> hold{true};
    // Set by the task when it has come to rest. Tests wait for it before they act, which makes
    // sure that Stop or a close falls in the middle of a running export.
    std::atomic<bool> held{false};
};

}  // namespace

void WindowWorkTest::stopEndsTheExportAndSavesNothing_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("the Stop button") << false;
    QTest::newRow("Escape") << true;
}

// Holds an export halfway, asks for the stop, releases the task and then looks for anything left
// behind: the file, a temporary one, a stored setting or a locked window. A second export
// afterwards shows that the stop does not linger.
void WindowWorkTest::stopEndsTheExportAndSavesNothing()
{
    QFETCH(bool, byKey);
    LoadedWindow loaded;
    MainController& controller = *loaded.fixture.controller;
    QVERIFY(loaded.launch());
    QVERIFY(controller.window()->buttonStop()->isHidden());
    controller.window()->tablePlaylist()->model()->setData(controller.window()->tablePlaylist()->model()->index(0, 0),
                                                           Qt::Checked, Qt::CheckStateRole);
    HeldTask task(controller);
    const QString saved = loaded.fixture.path("home/Desktop/Exported Library.xml");
    loaded.fixture.answer(answerPath(saved));  // the save dialog comes first
    controller.window()->buttonExtract()->click();
    QTRY_VERIFY(task.held.load());
    QCOMPARE(controller.runningTask(), TaskKind::Extract);
    QVERIFY(controller.window()->buttonStop()->isVisible());
    QVERIFY(controller.window()->buttonStop()->isEnabled());

    if (byKey) {
        // The window is active again once the save dialog has gone, as window managers make it.
        controller.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(controller.window()));
        QTest::keyClick(controller.window()->tablePlaylist(), Qt::Key_Escape);
    } else {
        QTest::mouseClick(controller.window()->buttonStop(), Qt::LeftButton);
    }
    // The task is still held, so this checks the window's immediate response: the button is
    // disabled as soon as the stop is asked for, not when the task gets round to ending.
    QVERIFY(!controller.window()->buttonStop()->isEnabled());
    task.hold = false;
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(controller), 20000);
    QCOMPARE(loaded.fixture.dialogNames(), QStringList{QStringLiteral("dialogSave")});
    QMessageBox* box = visibleMessage(controller);
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("message.export_stopped"));
    // Closed here so that the check for no message at the end of the test cannot find this box.
    box->close();
    QVERIFY(controller.window()->buttonStop()->isHidden());
    // Ready again, with the ticks as they were.
    QVERIFY(controller.window()->tablePlaylist()->isEnabled() && controller.window()->buttonExtract()->isEnabled());
    QCOMPARE(controller.window()->tablePlaylist()->model()->index(0, 0).data(Qt::CheckStateRole).toInt(),
             int(Qt::Checked));
    QVERIFY(!QFile::exists(saved));
    // No temporary file of the library is left either.
    QCOMPARE(QDir(loaded.fixture.path("home/Desktop")).entryList(QDir::Files | QDir::Hidden), QStringList{});
    // A stopped export must not be remembered as the last one, so the setting stays unset.
    QVERIFY(!loaded.fixture.settings.stringValue(quarrow::core::kSettingTargetLibrary));

    // The next export, cancelled in its save dialog, ends without a message.
    loaded.fixture.answer(answerCancel());
    controller.window()->buttonExtract()->click();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(controller), 20000);
    QCOMPARE(loaded.fixture.dialogNames(), (QStringList{QStringLiteral("dialogSave"), QStringLiteral("dialogSave")}));
    // Lets the event loop run once more, so that a message which was merely queued would be on
    // screen before the next check.
    QTest::qWait(1);
    QVERIFY(!visibleMessage(controller));
}

void WindowWorkTest::closingDuringAnExportAsksFirst_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("go on exporting") << false;
    QTest::newRow("stop and close") << true;
}

// Closes the window while the export is held. Answering yes must close it and ask to quit at once,
// without waiting for the task; answering no must leave both the window and the export alone.
void WindowWorkTest::closingDuringAnExportAsksFirst()
{
    QFETCH(bool, stop);
    LoadedWindow loaded;
    MainController& controller = *loaded.fixture.controller;
    QVERIFY(loaded.launch());
    QSignalSpy terminate(&controller, &MainController::quitRequested);
    // A load is closed without a question.
    HeldTask task(controller);
    const QString saved = loaded.fixture.path("home/Desktop/Exported Library.xml");
    loaded.fixture.answer(answerPath(saved));  // the save dialog comes first
    controller.window()->buttonExtract()->click();
    QTRY_VERIFY(task.held.load());

    loaded.fixture.answer(answerQuestion(stop));
    controller.window()->close();
    QCOMPARE(loaded.fixture.dialogNames(), (QStringList{QStringLiteral("dialogSave"), QStringLiteral("question")}));
    QCOMPARE(loaded.fixture.dialogs.back().message, QStringLiteral("message.stop_export"));
    // Checked before the task is released, so neither outcome can be a result of the export having
    // ended.
    QCOMPARE(controller.window()->isVisible(), !stop);
    QCOMPARE(terminate.count(), stop ? 1 : 0);

    task.hold = false;
    // Waits for the task alone, not for isIdle(): in one of the two rows the window is already
    // closed, and the state of its controls is no longer of interest.
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isTaskRunning(), 20000);
    QCOMPARE(loaded.fixture.dialogNames().size(), 2);
    // Nothing was ticked in this test, and the export that goes on still writes its library file.
    QCOMPARE(QFile::exists(saved), !stop);  // an export that goes on saves as usual
    if (!stop) {
        // The question answered by its other button (Escape's): the window is ready after the export.
        QTRY_VERIFY(isIdle(controller));
        QVERIFY(controller.window()->tablePlaylist()->isEnabled() && controller.window()->buttonExtract()->isEnabled());
    }
}

void WindowWorkTest::refreshAsksBeforeDroppingTicks()
{
    LoadedWindow loaded;
    WindowFixture& fixture = loaded.fixture;
    MainController& controller = *fixture.controller;
    QVERIFY(loaded.launch());
    // This pointer is used across several reloads, so a refresh is expected to refill the same
    // model and not to put another in its place.
    QAbstractItemModel* model = controller.window()->tablePlaylist()->model();

    // Unchanged ticks: no question.
    controller.window()->buttonRefresh()->click();
    QTRY_VERIFY(isIdle(controller));
    QVERIFY(fixture.dialogs.empty());

    model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    // Refusing must leave everything as it is: no load starts and the tick stays.
    fixture.answer(answerQuestion(false));
    controller.window()->buttonRefresh()->click();
    QCOMPARE(fixture.dialogNames(), QStringList{QStringLiteral("question")});
    QCOMPARE(fixture.dialogs.back().message, QStringLiteral("message.refresh_discards"));
    QVERIFY(!controller.isTaskRunning());
    QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Ticked back as it was: no question again.
    model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    controller.window()->action("actionRefresh")->trigger();
    QTRY_VERIFY(isIdle(controller));
    // Still the one question from before. What counts is whether the ticks differ from those
    // loaded, not whether a row was touched: ticking and unticking the same row asks nothing.
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});

    model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    fixture.answer(answerQuestion(true));
    controller.window()->action("actionRefresh")->trigger();
    QTRY_VERIFY(isIdle(controller));
    QCOMPARE(fixture.dialogs.size(), std::size_t{2});
    // The reload brings back the ticks as loaded, so the one that the user agreed to lose is gone.
    QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

void WindowWorkTest::exportFolderIsShownAndOpens()
{
    WindowFixture fixture;
    fixture.texts.overrides = {{"tip.export_folder", "%1 (click to open)"}};
    MainController& controller = *fixture.controller;
    QList<QUrl> opened;
    // Records the addresses instead of opening them, so no file manager starts during the test.
    // Returning true reports that the opening worked.
    controller.setUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    const QString folder = fixture.path("Exported Music");
    QVERIFY(QDir().mkpath(folder));
    fixture.showLabelled();
    QVERIFY(controller.window()->buttonExportFolder()->isHidden());
    QVERIFY(!controller.window()->action("actionShowExportFolder")->isEnabled());

    // Switching on asks twice, first the question and then the folder, and the answers are used in
    // the order in which they are queued.
    fixture.answer(answerQuestion(true));
    fixture.answer(answerPath(folder));
    controller.window()->buttonSynchronize()->click();
    QVERIFY(controller.window()->buttonExportFolder()->isVisible());
    // The full text is compared, so the result does not depend on how much of the path fits the
    // button. The path is shown with the platform's separators, while the address opened below is
    // built from the plain one.
    QCOMPARE(controller.window()->buttonExportFolder()->fullText(), QDir::toNativeSeparators(folder));
    QVERIFY(controller.window()->buttonExportFolder()->toolTip().contains(QDir::toNativeSeparators(folder)));

    controller.window()->buttonExportFolder()->click();
    controller.window()->action("actionShowExportFolder")->trigger();
    // Two entries for the same folder, one from the button and one from the menu, which shows that
    // both lead to the same place.
    QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(folder), QUrl::fromLocalFile(folder)}));

    controller.window()->buttonSynchronize()->click();  // off
    QVERIFY(controller.window()->buttonExportFolder()->isHidden());
    QVERIFY(!controller.window()->action("actionShowExportFolder")->isEnabled());
}

void WindowWorkTest::geometryFitsTheScreenAndIsRemembered()
{
    WindowFixture fixture;
    MainController& first = *fixture.controller;
    fixture.showLabelled();
    const QRect available = first.window()->screen()->availableGeometry();
    QVERIFY(available.contains(first.window()->geometry()));
    QVERIFY(first.window()->width() >= first.window()->minimumWidth());

    // The smallest size, set a little in from the corner, differs from a window placed at the
    // corner and leaves room for the window on the screen.
    first.window()->setGeometry(QRect(available.topLeft() + QPoint(20, 30), first.window()->minimumSize()));
    // Read back instead of reusing the rectangle asked for, since a window system may adjust it.
    // What must come back later is the geometry the window really had.
    const QRect chosen = first.window()->geometry();
    first.window()->close();
    QVERIFY(fixture.settings.stringValue(quarrow::core::kSettingWindowGeometry));

    // A second controller over the same settings stands for the next start. It is prepared and
    // then shown by hand, which is enough to restore the geometry.
    MainController again(fixture.settings, fixture.texts, fixture.environment);
    QVERIFY(again.prepareLaunch());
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
    fixture.controller->chooseExportFolder();
    QCOMPARE(fixture.dialogNames(), QStringList{QStringLiteral("dialogExportFolder")});
    // The search climbs from the stored folder until a name exists. The folder called stick is
    // missing too, so the dialog starts in the folder that would hold it.
    QCOMPARE(fixture.dialogs.back().directory, QFileInfo(fixture.path("stick")).absolutePath());
}

void WindowWorkTest::escapeStopsTheExportFromAnyControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("the filter") << "filter";
    QTest::newRow("the tab bar") << "tab bar";
    QTest::newRow("the stop button") << "stop";
}

// Escape has to work wherever the keyboard is. Focus can go to enabled controls alone, so reaching
// the filter and the tab bar also shows that they stay usable during an export.
void WindowWorkTest::escapeStopsTheExportFromAnyControl()
{
    QFETCH(QString, control);
    LoadedWindow loaded;
    MainController& controller = *loaded.fixture.controller;
    QVERIFY(loaded.launch());
    QAbstractItemModel* playlists = controller.window()->tablePlaylist()->model();
    playlists->setData(playlists->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    HeldTask task(controller);
    const QString saved = loaded.fixture.path("home/Desktop/Exported Library.xml");
    loaded.fixture.answer(answerPath(saved));
    controller.window()->buttonExtract()->click();
    QTRY_VERIFY(task.held.load());
    controller.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(controller.window()));

    // The cast gives the three branches, each a different widget class, a common pointer type;
    // without it the expression would not compile.
    QWidget* target = control == QLatin1String("filter")    ? controller.window()->filterPlaylist()
                      : control == QLatin1String("tab bar") ? controller.window()->tabType()->findChild<QTabBar*>()
                                                            : static_cast<QWidget*>(controller.window()->buttonStop());
    QVERIFY(target);
    target->setFocus(Qt::OtherFocusReason);
    // Retried, because focus may arrive after the request. Sending the key earlier would test
    // whatever control still had it.
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key_Escape);
    QVERIFY2(!controller.window()->buttonStop()->isEnabled(), "the stop was not asked for");

    task.hold = false;
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(controller), 20000);
    QMessageBox* box = visibleMessage(controller);
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("message.export_stopped"));
    QVERIFY(!QFile::exists(saved));
    // The ticks are as they were, and the lists take ticks again.
    QCOMPARE(tickedNames(controller.state().lists.playlists).size(), 1);
    QVERIFY(controller.window()->tablePlaylist()->isEnabled());
    QVERIFY(controller.window()->buttonExtract()->isEnabled());
}

// The reverse of closingDuringAnExportAsksFirst(): here the export ends first. The open question
// then has lost its point and must close itself, leaving the window open and the success message
// in view.
void WindowWorkTest::theCloseQuestionEndsWithTheExport()
{
    LoadedWindow loaded;
    MainController& controller = *loaded.fixture.controller;
    QVERIFY(loaded.launch());
    QSignalSpy quit(&controller, &MainController::quitRequested);
    HeldTask task(controller);
    const QString saved = loaded.fixture.path("home/Desktop/Exported Library.xml");
    loaded.fixture.answer(answerPath(saved));
    controller.window()->buttonExtract()->click();
    QTRY_VERIFY(task.held.load());

    // The question is left unanswered while the export goes on to its end.
    loaded.fixture.answer([&task](QDialog& dialog) {
        // Runs inside the question's own event loop, so the export is let go only once the
        // question is on screen. Tying the timer to the dialog cancels it should the dialog be
        // gone before it fires.
        QTimer::singleShot(20, &dialog, [&task] { task.hold = false; });
        return dialog.exec();
    });
    controller.window()->close();
    // close() returns once the question has closed itself.
    QCOMPARE(loaded.fixture.dialogNames(), (QStringList{QStringLiteral("dialogSave"), QStringLiteral("question")}));
    QCOMPARE(loaded.fixture.dialogs.back().message, QStringLiteral("message.stop_export"));
    QVERIFY(controller.window()->isVisible());
    // A question that closes itself counts as a no: nothing is quit, although the reason for
    // asking has gone.
    QCOMPARE(quit.count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(controller), 20000);
    QVERIFY(QFile::exists(saved));
    QMessageBox* box = visibleMessage(controller);
    QVERIFY(box);
    QCOMPARE(box->objectName(), QStringLiteral("messageSuccess"));
    QCOMPARE(controller.window()->findChildren<QMessageBox*>().size(), 1);  // the question is gone
    box->close();

    // Closing now ends the application without a question.
    controller.window()->close();
    // With no export running, the same close() quits straight away, and the dialogs stay at the
    // two seen before.
    QCOMPARE(quit.count(), 1);
    QCOMPARE(loaded.fixture.dialogNames().size(), 2);
}

void WindowWorkTest::downAndReturnGoFromAFilterIntoItsList_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("key");
    QTest::newRow("playlists, Down") << 0 << int(Qt::Key_Down);
    QTest::newRow("playlists, Return") << 0 << int(Qt::Key_Return);
    QTest::newRow("artists, Down") << 1 << int(Qt::Key_Down);
    QTest::newRow("artists, Return") << 1 << int(Qt::Key_Return);
}

// Runs the same steps on both tabs. Row 0 must become the current row on the way in, or the Space
// that follows would have no row to tick.
void WindowWorkTest::downAndReturnGoFromAFilterIntoItsList()
{
    QFETCH(int, tab);
    QFETCH(int, key);
    LoadedWindow loaded;
    MainController& controller = *loaded.fixture.controller;
    QVERIFY(loaded.launch());
    controller.window()->tabType()->setCurrentIndex(tab);
    QLineEdit* filter = tab == 0 ? controller.window()->filterPlaylist() : controller.window()->filterArtist();
    QTableView* table = tab == 0 ? controller.window()->tablePlaylist() : controller.window()->tableArtist();
    filter->setFocus(Qt::ShortcutFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), filter);
    // The key travels through the test data as a plain number and is turned back into a key here.
    QTest::keyClick(filter, static_cast<Qt::Key>(key));
    QCOMPARE(QApplication::focusWidget(), table);
    QCOMPARE(table->currentIndex().row(), 0);
    // Space then ticks the first row; Shift+Tab goes back to the filter, one step.
    QTest::keyClick(table, Qt::Key_Space);
    QCOMPARE(table->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QTest::keyClick(table, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), filter);
    QVERIFY(!controller.isTaskRunning());  // Return on the filter did not export
}

// Clicking the switch flips it before the question is answered, so Escape has to turn it back as
// well as leave the stored values alone. A folder is stored beforehand to show that it survives.
void WindowWorkTest::escapeOnTheSwitchsQuestionKeepsTheSettings()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.showLabelled();
    QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
    const QString folder = fixture.path("Stored Music");
    QVERIFY(QDir().mkpath(folder));
    fixture.settings.setString(quarrow::core::kSettingExportFolder, folder.toStdString());
    fixture.answer([](QDialog& dialog) {
        // Queued, so that the key is sent once exec() is running its event loop; sent directly, it
        // would arrive before the question was open.
        QMetaObject::invokeMethod(
            &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); }, Qt::QueuedConnection);
        return dialog.exec();
    });
    controller.window()->buttonSynchronize()->click();
    // One entry means that Escape ended the matter: no folder dialog followed the question.
    QCOMPARE(fixture.dialogNames(), QStringList{QStringLiteral("question")});
    QVERIFY(!controller.window()->buttonSynchronize()->isChecked());
    QVERIFY(!fixture.settings.boolValue(quarrow::core::kSettingSynchronize));
    QCOMPARE(fixture.settings.stringValue(quarrow::core::kSettingExportFolder), folder.toStdString());
}

void WindowWorkTest::reExportingOverTheLastExportAsksNothing()
{
    LoadedWindow loaded;
    WindowFixture& fixture = loaded.fixture;
    MainController& controller = *fixture.controller;
    QVERIFY(loaded.launch());
    QAbstractItemModel* playlists = controller.window()->tablePlaylist()->model();
    playlists->setData(playlists->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    const QString saved = fixture.path("home/Desktop/Exported Library.xml");
    // Queues the answers in order, exports and waits. Requiring that all answers were used catches
    // a question that should have come and did not. The message at the end is closed so that it
    // cannot be taken for that of the next export.
    const auto exportTo = [&](std::initializer_list<Answer> answers) {
        for (const Answer& answer : answers) {
            fixture.answer(answer);
        }
        controller.window()->buttonExtract()->click();
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(controller), 20000);
        QVERIFY(fixture.allAnswersUsed());
        if (QMessageBox* box = visibleMessage(controller)) {
            box->close();
        }
    };

    // A new file, then the same file again: the export writes over its own last export unasked.
    exportTo({answerPath(saved)});
    QVERIFY(QFile::exists(saved));
    exportTo({answerPath(saved)});
    QCOMPARE(fixture.dialogNames(), (QStringList{QStringLiteral("dialogSave"), QStringLiteral("dialogSave")}));
    const auto& dialog = fixture.dialogs.back();
    QCOMPARE(dialog.title, QStringLiteral("dialog.title.save"));
    QCOMPARE(dialog.nameFilters,
             (QStringList{QStringLiteral("dialog.filter.library"), QStringLiteral("dialog.filter.all")}));

    // Another file in its place is asked about, Cancel the default; Escape goes back to the dialog.
    const QString other = fixture.path("home/Desktop/other.xml");
    // The file is made under another name and then moved into place, so the path stays the same
    // while the file behind it is no longer the one exported. The old one is removed first because
    // QFile::rename() does not overwrite.
    QVERIFY(writeFile(other, "someone else's file"));
    QVERIFY(QFile::remove(saved));
    QVERIFY(QFile::rename(other, saved));
    QString defaultButton;
    // Three answers for one export: the path, Escape on the question, and a cancel for the save
    // dialog that comes back. Without the last one the export would have no way to end.
    exportTo({answerPath(saved),
              [&defaultButton](QDialog& question) {
                  // The cast to a reference throws if the dialog is anything but a message box, so
                  // a wrong dialog cannot pass unnoticed.
                  defaultButton = dynamic_cast<QMessageBox&>(question).defaultButton()->text();
                  QMetaObject::invokeMethod(
                      &question, [&question] { QTest::keyClick(&question, Qt::Key_Escape); }, Qt::QueuedConnection);
                  return question.exec();
              },
              answerCancel()});
    // The first two entries belong to the two earlier exports and are skipped. Counted from the
    // start, the question is therefore number 3, between the save dialogs 2 and 4.
    QCOMPARE(fixture.dialogNames().mid(2),
             (QStringList{QStringLiteral("dialogSave"), QStringLiteral("question"), QStringLiteral("dialogSave")}));
    QCOMPARE(fixture.dialogs[3].message, QStringLiteral("message.replace_file"));
    QCOMPARE(defaultButton, QStringLiteral("cancel"));
    QFile kept(saved);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The content is compared, not just the file's presence, since an overwritten file would exist
    // as well.
    QCOMPARE(kept.readAll(), QByteArray("someone else's file"));
}

void WindowWorkTest::aFirstStartWelcomes_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("nothing stored, nothing at the default place") << false;
    QTest::newRow("a stored library gone missing") << true;
}

// Both rows start without a library and end with a button for choosing one, but in different
// boxes: a welcome when nothing is stored, an error when a stored path leads nowhere.
void WindowWorkTest::aFirstStartWelcomes()
{
    QFETCH(bool, stored);
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    if (stored) {
        fixture.settings.setString(quarrow::core::kSettingSourceLibrary, fixture.path("gone.xml").toStdString());
    }
    QVERIFY(controller.launch());
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isTaskRunning(), 20000);
    QMessageBox* box = nullptr;
    // The assignment sits inside the macro, so the search is repeated with each try and the box
    // found last is kept for the checks below.
    QTRY_VERIFY((box = visibleMessage(controller)) != nullptr);
    QCOMPARE(box->objectName(), stored ? QStringLiteral("messageError") : QStringLiteral("messageWelcome"));
    if (!stored) {
        QCOMPARE(box->text(), QStringLiteral("message.welcome"));
        QCOMPARE(box->windowTitle(), QStringLiteral("message.title.welcome"));
        QCOMPARE(box->icon(), QMessageBox::NoIcon);  // no alarm: the window's icon
    }
    QVERIFY(box->defaultButton());
    QCOMPARE(box->defaultButton()->objectName(), QStringLiteral("messageChooseLibrary"));

    // Return takes the user on to the library's dialog, which says what to choose.
    fixture.answer(answerCancel());
    // Sent to the box and not to a button, so it also proves that Return reaches the default
    // button.
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_COMPARE(fixture.dialogNames(), QStringList{QStringLiteral("dialogSourceLibrary")});
    QCOMPARE(fixture.dialogs.back().title, QStringLiteral("dialog.title.source_library"));
    QCOMPARE(fixture.dialogs.back().nameFilters,
             (QStringList{QStringLiteral("dialog.filter.library"), QStringLiteral("dialog.filter.all")}));
    // Cancelling stores nothing and removes nothing: the setting is still unset in the first row,
    // and still holds the missing path in the second.
    QCOMPARE(fixture.settings.stringValue(quarrow::core::kSettingSourceLibrary).has_value(), stored);
}

void WindowWorkTest::thePlanLineShowsOnlyWhatItHasWorkedOut()
{
    LoadedWindow loaded;
    WindowFixture& fixture = loaded.fixture;
    MainController& controller = *fixture.controller;
    QVERIFY(loaded.launch());
    QAbstractItemModel* playlists = controller.window()->tablePlaylist()->model();
    playlists->setData(playlists->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    QLabel* plan = controller.window()->labelPlan();
    // The tick has set the line working. Waiting for it to finish first means that what is seen
    // later comes from the switch and not from this earlier change.
    QTRY_VERIFY(!controller.window()->planLine()->isBusy());
    const QString stick = fixture.path("Stick");
    const QString folder = stick + QStringLiteral("/Music");
    QVERIFY(QDir().mkpath(folder));
    fixture.settings.setString(quarrow::core::kSettingExportFolder, folder.toStdString());

    // While the switch's question is open, the line says that it is working, never that the
    // folder is missing; the figures come once the question is answered.
    QString shownWhileAsked;
    fixture.answer([&](QDialog& dialog) {
        // The delay leaves the line time to show a wrong text if it were going to. The text is
        // noted just before the default button is pressed, while the question is still open.
        QTimer::singleShot(600, &dialog, [&] {
            shownWhileAsked = plan->text();
            dynamic_cast<QMessageBox&>(dialog).defaultButton()->click();
        });
        return dialog.exec();
    });
    controller.window()->buttonSynchronize()->click();
    QCOMPARE(shownWhileAsked, QStringLiteral("plan.computing"));
    // The end of the text is compared, because other figures stand in front of it. The line works
    // on its own time, hence the retry.
    QTRY_VERIFY(plan->text().endsWith(QStringLiteral("plan.free_after")));
    QVERIFY(plan->styleSheet().isEmpty());

    // The folder vanishes while the window sits idle: the line notices, and says so in red.
    QVERIFY(QDir(stick).removeRecursively());
    // Nothing is clicked in between, so the line has to check the folder by itself; the long limit
    // leaves room for that. The parent folder was removed as well, as when a drive is pulled out.
    QTRY_VERIFY_WITH_TIMEOUT(plan->text().endsWith(QStringLiteral("plan.folder_missing")), 10000);
    QVERIFY(plan->styleSheet().contains(QLatin1String("color")));
    // ... and notices it come back.
    QVERIFY(QDir().mkpath(folder));
    QTRY_VERIFY_WITH_TIMEOUT(plan->text().endsWith(QStringLiteral("plan.free_after")), 10000);
    // The colour has to go again along with the message, or the line would look like an error
    // while showing good figures.
    QVERIFY(plan->styleSheet().isEmpty());
}

// Supplies main() with a QApplication, which widgets need. The include after it brings in the code
// that moc generates for the class, necessary because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(WindowWorkTest)
#include "window_work_test.moc"
