// SPDX-License-Identifier: GPL-3.0-or-later
// The two selection tables of the real window: rows, titles, ticks and what a tick redraws.

#include "window_fixture.h"

#include "library/plist_reader.h"
#include "window/selection_table_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using quarrow::core::SelectionRow;
using quarrow::test::WindowFixture;
using quarrow::window::QuarrowAppDelegate;

namespace {

quarrow::library::LibraryPtr emptyLibrary()
{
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
void fill(QuarrowAppDelegate& delegate, std::vector<SelectionRow> playlists, std::vector<SelectionRow> artists)
{
    delegate.state().lists.playlists = std::move(playlists);
    delegate.state().lists.artists = std::move(artists);
    delegate.reloadPlaylistTable();
    delegate.reloadArtistTable();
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
};

void SelectionTableTest::modelsKeepQtsModelRules()
{
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.showLabelled();
    for (QTableView* table : {delegate.tablePlaylist(), delegate.tableArtist()}) {
        QAbstractItemModelTester tester(table->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        delegate.state().setSourceLibrary(emptyLibrary());
        fill(delegate, rows({"Evening", "morning", "Road Trip"}), rows({"Alpha", "beta", "Gamma", "delta"}));
        QVERIFY(table->model()->setData(table->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole));
        fill(delegate, {}, {});
        delegate.state().setSourceLibrary(nullptr);
        fill(delegate, rows({"Lost"}), rows({"Lost"}));
    }
}

void SelectionTableTest::noRowsUntilASourceLibraryIsLoaded()
{
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.showLabelled();
    fill(delegate, rows({"Evening", "Morning"}), rows({"Alpha"}));
    QCOMPARE(delegate.tablePlaylist()->model()->rowCount(), 0);
    QCOMPARE(delegate.tableArtist()->model()->rowCount(), 0);

    delegate.state().setSourceLibrary(emptyLibrary());
    // The count a view was given holds until the next reload, wherever the library changed.
    QCOMPARE(delegate.tablePlaylist()->model()->rowCount(), 0);
    fill(delegate, rows({"Evening", "Morning"}), rows({"Alpha"}));
    QCOMPARE(delegate.tablePlaylist()->model()->rowCount(), 2);
    QCOMPARE(delegate.tableArtist()->model()->rowCount(), 1);
}

void SelectionTableTest::rowShowsItsNameAndTick()
{
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.showLabelled();
    delegate.state().setSourceLibrary(emptyLibrary());
    auto playlists = rows({"R&B Nights", "<b>Loud</b>"});
    playlists[1].selected = true;
    fill(delegate, std::move(playlists), {});

    QAbstractItemModel* model = delegate.tablePlaylist()->model();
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
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.showLabelled();
    delegate.tabType()->setCurrentIndex(1);
    delegate.state().setSourceLibrary(emptyLibrary());
    fill(delegate, rows({"Evening"}), rows({"Alpha", "Beta", "Delta", "Gamma", "Omega"}));
    QTableView* table = delegate.tableArtist();
    QVERIFY(QTest::qWaitForWindowExposed(delegate.window()));
    QSignalSpy changed(table->model(), &QAbstractItemModel::dataChanged);

    const QModelIndex cell = table->model()->index(3, 0);
    const QRect rect = table->visualRect(cell);
    auto toggle = [&] {
        if (how == QLatin1String("space")) {
            table->setFocus();
            table->setCurrentIndex(cell);
            QTest::keyClick(table, Qt::Key_Space);
        } else {
            const QPoint at = how == QLatin1String("box") ? QPoint(rect.left() + 10, rect.center().y()) : rect.center();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        }
    };

    toggle();
    QVERIFY(delegate.state().lists.artists[3].selected);
    for (int other : {0, 1, 2, 4}) {
        QVERIFY(!delegate.state().lists.artists[other].selected);
    }
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).value<QModelIndex>(), cell);
    QCOMPARE(changed.first().at(1).value<QModelIndex>(), cell);
    QVERIFY(!delegate.state().lists.playlists[0].selected);

    toggle();
    QVERIFY(!delegate.state().lists.artists[3].selected);
    QCOMPARE(changed.count(), 2);
}

void SelectionTableTest::lockedTableTakesNoTicks()
{
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.showLabelled();
    delegate.state().setSourceLibrary(emptyLibrary());
    fill(delegate, rows({"Evening", "Morning"}), {});
    QVERIFY(QTest::qWaitForWindowExposed(delegate.window()));
    delegate.startProgress();

    QTableView* table = delegate.tablePlaylist();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
    QVERIFY(!delegate.state().lists.playlists[0].selected);
    QCOMPARE(table->model()->rowCount(), 2);  // a locked table still shows its rows
}

QTEST_MAIN(SelectionTableTest)
#include "selection_table_test.moc"
