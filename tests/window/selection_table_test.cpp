// SPDX-License-Identifier: GPL-3.0-or-later
// The two selection tables of the real window: rows, titles, ticks and what a tick redraws.

#include "window_fixture.h"

#include "library/plist_reader.h"
#include "window/selection_table_model.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using quarrow::core::SelectionRow;
using quarrow::test::WindowFixture;
using quarrow::window::MainController;

namespace {

// Exercises the playlist and artist tables through the models of a real window, with rows put
// straight into the controller's state. A source library has to be set before the tables show
// rows, and a reload has to follow each change of the lists, which is why fill always does both
// tables. Ticks then go in through setData, the mouse or the keyboard, and are checked in the
// state's lists, not just in the view. The filter test also relies on the table's row numbers
// differing from those of the list behind it.
quarrow::library::LibraryPtr emptyLibrary()
{
    // A library without tracks or playlists is enough: the tables ask whether one is loaded, and
    // their rows come from fill.
    return quarrow::library::readLibraryFromText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                 "<plist version=\"1.0\"><dict></dict></plist>")
        .document;
}

std::vector<SelectionRow> rows(std::initializer_list<const char*> names)
{
    std::vector<SelectionRow> result;
    for (const char* name : names) {
        SelectionRow row;
        row.name = name;
        row.nameAsRead = name;
        result.push_back(row);
    }
    return result;
}

// Fills both lists the way a load does: on the main thread, followed by a reload of each table.
void fill(MainController& controller, std::vector<SelectionRow> playlists, std::vector<SelectionRow> artists)
{
    controller.state().lists.playlists = std::move(playlists);
    controller.state().lists.artists = std::move(artists);
    // The views learn of the new lists only through these reloads; until then the models keep the
    // row count they last gave out.
    controller.reloadPlaylistTable();
    controller.reloadArtistTable();
}

}  // namespace

class SelectionTableTest : public QObject {
    Q_OBJECT
private slots:
    void modelsKeepQtsModelRules();
    void noRowsUntilASourceLibraryIsLoaded();
    void rowShowsItsNameAndTick();
    void tickChangesAndRedisplaysItsRowOnly_data();
    void tickChangesAndRedisplaysItsRowOnly();
    void lockedTableTakesNoTicks();
    void filterFindsTheRowWithoutAnArtistByItsLabel();
};

void SelectionTableTest::modelsKeepQtsModelRules()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.showLabelled();
    for (QTableView* table : {controller.window()->tablePlaylist(), controller.window()->tableArtist()}) {
        // The tester listens to the model's signals through all the changes below and reports a
        // broken rule as a test failure. Both lists change in each round, so whichever table is
        // being watched sees every step.
        QAbstractItemModelTester tester(table->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Set again in each round, because the round before ended with no library.
        controller.state().setSourceLibrary(emptyLibrary());
        fill(controller, rows({"Evening", "morning", "Road Trip"}), rows({"Alpha", "beta", "Gamma", "delta"}));
        // Row 1 exists in both tables, which hold three and four rows here.
        QVERIFY(table->model()->setData(table->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole));
        // Going from filled to empty, and then to rows that no library backs, covers the resets
        // where row counts are easily announced wrongly.
        fill(controller, {}, {});
        controller.state().setSourceLibrary(nullptr);
        fill(controller, rows({"Lost"}), rows({"Lost"}));
    }
}

void SelectionTableTest::noRowsUntilASourceLibraryIsLoaded()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.showLabelled();
    // The lists hold rows now, but the missing library alone keeps both tables at 0.
    fill(controller, rows({"Evening", "Morning"}), rows({"Alpha"}));
    QCOMPARE(controller.window()->tablePlaylist()->model()->rowCount(), 0);
    QCOMPARE(controller.window()->tableArtist()->model()->rowCount(), 0);

    controller.state().setSourceLibrary(emptyLibrary());
    // The count a view was given holds until the next reload, wherever the library changed.
    QCOMPARE(controller.window()->tablePlaylist()->model()->rowCount(), 0);
    fill(controller, rows({"Evening", "Morning"}), rows({"Alpha"}));
    QCOMPARE(controller.window()->tablePlaylist()->model()->rowCount(), 2);
    QCOMPARE(controller.window()->tableArtist()->model()->rowCount(), 1);
}

void SelectionTableTest::rowShowsItsNameAndTick()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.showLabelled();
    controller.state().setSourceLibrary(emptyLibrary());
    // Names that look like a shortcut mark or like markup must come out of the model letter for
    // letter.
    auto playlists = rows({"R&B Nights", "<b>Loud</b>"});
    playlists[1].selected = true;
    fill(controller, std::move(playlists), {});

    QAbstractItemModel* model = controller.window()->tablePlaylist()->model();
    QCOMPARE(model->columnCount(), 2);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("R&B Nights"));
    QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("<b>Loud</b>"));
    QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(model->flags(model->index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
}

void SelectionTableTest::tickChangesAndRedisplaysItsRowOnly_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("click on the name") << "name";
    QTest::newRow("click on the box") << "box";
    QTest::newRow("space key") << "space";
}

void SelectionTableTest::tickChangesAndRedisplaysItsRowOnly()
{
    QFETCH(QString, how);
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.showLabelled();
    // The artist table is on the second tab; it has to be the visible one for the clicks and keys
    // to reach it.
    controller.window()->tabType()->setCurrentIndex(1);
    controller.state().setSourceLibrary(emptyLibrary());
    // The single playlist is there so that a tick landing in the wrong list would show up.
    fill(controller, rows({"Evening"}), rows({"Alpha", "Beta", "Delta", "Gamma", "Omega"}));
    QTableView* table = controller.window()->tableArtist();
    QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
    // Created after the fill, so that it counts only the signals that the ticks cause.
    QSignalSpy changed(table->model(), &QAbstractItemModel::dataChanged);

    // Row 3 has neighbours on both sides, so a tick or redraw that is off by one shows up.
    const QModelIndex cell = table->model()->index(3, 0);
    const QRect rect = table->visualRect(cell);
    auto toggle = [&] {
        if (how == QLatin1String("space")) {
            table->setFocus();
            table->setCurrentIndex(cell);
            QTest::keyClick(table, Qt::Key_Space);
        } else {
            // visualRect() is in viewport coordinates, hence the click on the viewport. Ten pixels
            // from the left edge lies on the tick box, the centre on the name; both have to
            // toggle.
            const QPoint at = how == QLatin1String("box") ? QPoint(rect.left() + 10, rect.center().y()) : rect.center();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        }
    };

    toggle();
    QVERIFY(controller.state().lists.artists[3].selected);
    for (int other : {0, 1, 2, 4}) {
        QVERIFY(!controller.state().lists.artists[other].selected);
    }
    // One signal whose first and last index are the same cell: neither the rest of the table nor
    // the other column is redrawn.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).value<QModelIndex>(), cell);
    QCOMPARE(changed.first().at(1).value<QModelIndex>(), cell);
    QVERIFY(!controller.state().lists.playlists[0].selected);

    // The same action again clears the tick and adds exactly one more signal.
    toggle();
    QVERIFY(!controller.state().lists.artists[3].selected);
    QCOMPARE(changed.count(), 2);
}

void SelectionTableTest::lockedTableTakesNoTicks()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.showLabelled();
    controller.state().setSourceLibrary(emptyLibrary());
    fill(controller, rows({"Evening", "Morning"}), {});
    QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
    // Puts the window into its working state, in which the tables are locked, without running a
    // real task.
    controller.startProgress();

    QTableView* table = controller.window()->tablePlaylist();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
    QVERIFY(!controller.state().lists.playlists[0].selected);
    QCOMPARE(table->model()->rowCount(), 2);  // a locked table still shows its rows
}

QTEST_MAIN(SelectionTableTest)
void SelectionTableTest::filterFindsTheRowWithoutAnArtistByItsLabel()
{
    WindowFixture fixture;
    // Set before showLabelled(), so that the window is labelled with this text.
    fixture.texts.overrides = {{"view.no_artist", "(ohne Interpret)"}};
    MainController& controller = *fixture.controller;
    fixture.showLabelled();
    controller.state().setSourceLibrary(emptyLibrary());
    auto artists = rows({"Anna", "Interpol", ""});
    // The row is known by its flag, as its name is empty; the table shows the label in its place.
    artists[2].withoutArtist = true;
    fill(controller, {}, std::move(artists));
    QAbstractItemModel* model = controller.window()->tableArtist()->model();

    // The row has no name: the filter matches the label it is shown with, in the user's language.
    controller.window()->filterArtist()->setText(QStringLiteral("Interp"));
    // "Interp" is in "Interpol" and in "(ohne Interpret)" but not in "Anna", so two of the three
    // rows stay.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Interpol"));
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("(ohne Interpret)"));
    controller.window()->filterArtist()->setText(QStringLiteral("Interpr"));  // typing on narrows
    QCOMPARE(model->rowCount(), 1);
    // Row 0 of the filtered table is row 2 of the list, so the tick has to be mapped back; without
    // that it would land on "Anna".
    QVERIFY(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(controller.state().lists.artists[2].selected);
    QVERIFY(!controller.state().lists.artists[1].selected);
    // The shown label is still the German one, so the English words find nothing.
    controller.window()->filterArtist()->setText(QStringLiteral("no artist"));
    QCOMPARE(model->rowCount(), 0);

    // A label changed while the filter is set is filtered again.
    controller.window()->artistModel()->setNoArtistText(QStringLiteral("(no artist)"));
    // The filter text is still "no artist", which the new label contains, so the row comes back
    // without any typing.
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("(no artist)"));
}

#include "selection_table_test.moc"
