// SPDX-License-Identifier: GPL-3.0-or-later
// How the window's tables keep up with large lists: reloading, drawing, scrolling and ticking
// with many thousand rows. Runs on the offscreen platform unless another one is set.
//   bench_window [ROWS]   (default 300000)

#include "core/selection/selection_order.h"
#include "library/plist_reader.h"
#include "platform/qt_platform.h"
#include "support/fakes.h"
#include "window/main_controller.h"
#include "window/selection_table_model.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time during a run cannot bend a figure.
// The double-based duration keeps fractions: 1500 microseconds come back as 1.5, which the
// per-tick and per-page means need.
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char* argv[])
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that line. A value already in the environment is left alone, which is how the
    // same run is measured on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // atoi gives 0 for text that is not a number, and the filling loop below then adds no rows.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 300000;

    // Declared before the settings and the controller, so it is destroyed after them: the folder
    // that holds settings.ini is deleted only once both are gone.
    QTemporaryDir folder;
    quarrow::platform::QtSettings settings(folder.filePath(QStringLiteral("settings.ini")));
    const quarrow::test::EchoTexts texts;
    quarrow::window::MainController controller(settings, texts,
                                               {folder.path().toStdString(), folder.path().toStdString()});
    if (!controller.prepareLaunch()) {
        return 1;
    }
    controller.window()->resize(640, 600);
    controller.window()->show();
    // Handles the events that resizing and showing the window have queued, so that this work does
    // not fall into the first measured step.
    QApplication::processEvents();

    auto& lists = controller.state().lists;
    // Both lists get the same rows, which makes the playlist and artist figures comparable. The
    // ids differ from row to row (1000000, 1000001, ...), and rows 0, 7, 14 and so on start
    // ticked.
    for (int i = 0; i < rows; ++i) {
        quarrow::core::SelectionRow row;
        // Every tenth name has accents, which the filter folds the long way.
        row.name =
            (i % 10 == 0 ? "Rów nümber " : "Row number ") + std::to_string(i) + " with a fairly long name to elide";
        row.nameAsRead = row.name;
        row.playlistPersistentId = std::to_string(1000000 + i);
        row.selected = i % 7 == 0;
        lists.playlists.push_back(row);
        lists.artists.push_back(row);
    }
    // As a load leaves them, with their filter keys made.
    quarrow::core::prepareFilterKeys(lists.playlists);
    quarrow::core::prepareFilterKeys(lists.artists);
    // The rows were put into the lists directly, not by a load, so a library with an empty
    // dictionary is enough here.
    controller.state().setSourceLibrary(
        quarrow::library::readLibraryFromText(R"(<plist version="1.0"><dict></dict></plist>)").document);

    auto start = Clock::now();
    controller.reloadPlaylistTable();
    controller.reloadArtistTable();
    QTableView* table = controller.window()->tablePlaylist();
    // repaint() draws before it returns, where update() would only queue the drawing for an event
    // loop that does not run here. Without it the timings would leave the drawing out.
    table->viewport()->repaint();
    const double reload = millisecondsSince(start);

    start = Clock::now();
    constexpr int kPages = 200;
    QScrollBar* bar = table->verticalScrollBar();
    for (int page = 0; page < kPages; ++page) {
        // Dividing by kPages - 1 makes the last page land exactly on the end. With a maximum of
        // 1990, page 0 goes to 0, page 1 to 10 and page 199 to 1990.
        bar->setValue(bar->maximum() * page / (kPages - 1));
        table->viewport()->repaint();
    }
    const double scroll = millisecondsSince(start) / kPages;

    start = Clock::now();
    constexpr int kTicks = 1000;
    QAbstractItemModel* model = table->model();
    // The scrolling above ended at the bottom of the list, so the row at the top edge of the
    // viewport is far from row 0. Ticking from there changes rows that are in view.
    const int first = table->rowAt(0);
    for (int i = 0; i < kTicks; ++i) {
        const QModelIndex cell = model->index(first + i % 10, 0);
        model->setData(cell, i % 2 ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        table->viewport()->repaint();
    }
    const double tick = millisecondsSince(start) / kTicks;

    // Filtering as the user types, then clearing the filter; select all and none of what shows.
    QLineEdit* filter = controller.window()->filterPlaylist();
    start = Clock::now();
    // Every generated name contains an n, the accented ones too, so this first character keeps all
    // the rows: the largest result a filter can have.
    filter->setText(QStringLiteral("n"));
    table->viewport()->repaint();
    const double firstFilter = millisecondsSince(start);
    const QString typed = QStringLiteral("number 12");
    start = Clock::now();
    // Starts at 2 because the single "n" was timed above. The nine characters of "number 12" leave
    // eight steps, from "nu" to the whole text, and the mean divides by that same eight.
    for (qsizetype length = 2; length <= typed.size(); ++length) {
        filter->setText(typed.left(length));
        table->viewport()->repaint();
    }
    const double typing = millisecondsSince(start) / static_cast<double>(typed.size() - 1);
    // Read while the filter is still set, since the number printed is that of the rows left after
    // the last character.
    const int shown = table->model()->rowCount();
    start = Clock::now();
    // Triggered with the filter still on, so it times selecting the rows that show. The same
    // action is timed again further down, after the filter is cleared, for the whole list.
    controller.window()->action("actionSelectAll")->trigger();
    table->viewport()->repaint();
    const double selectShown = millisecondsSince(start);
    start = Clock::now();
    filter->clear();
    table->viewport()->repaint();
    const double clearFilter = millisecondsSince(start);
    start = Clock::now();
    controller.window()->action("actionSelectAll")->trigger();
    table->viewport()->repaint();
    const double selectAll = millisecondsSince(start);
    start = Clock::now();
    controller.window()->action("actionSelectNone")->trigger();
    table->viewport()->repaint();
    const double selectNone = millisecondsSince(start);

    // The filtering itself, on the artist model whose table is on the hidden tab.
    quarrow::window::SelectionTableModel* artists = controller.window()->artistModel();
    start = Clock::now();
    artists->setFilterText(QStringLiteral("n"));
    const double modelFirst = millisecondsSince(start);
    start = Clock::now();
    // Extends the "n" before it, so what matches now is a subset of what matched then.
    artists->setFilterText(QStringLiteral("number 12"));
    const double modelNarrow = millisecondsSince(start);
    start = Clock::now();
    // Does not continue "number 12", so the rows kept so far are no basis for the new result. It
    // matches "Row number" and "Rów nümber" alike, which brings the result from a few rows back to
    // all of them.
    artists->setFilterText(QStringLiteral("w n"));
    const double modelWide = millisecondsSince(start);
    artists->setFilterText(QString());

    start = Clock::now();
    // Freeing the strings of both lists is timed apart from the reload, which then shows the
    // window's share alone. No repaint or event handling comes between this and the reload.
    lists.playlists.clear();
    lists.artists.clear();
    const double release = millisecondsSince(start);
    start = Clock::now();
    controller.reloadPlaylistTable();
    controller.reloadArtistTable();
    table->viewport()->repaint();
    const double empty = millisecondsSince(start);

    std::printf("rows per table:                 %d\n", rows);
    std::printf("reload both tables and draw:    %.2f ms\n", reload);
    std::printf("scroll one step and draw:       %.3f ms (mean of %d positions over the whole list)\n", scroll, kPages);
    std::printf("tick one row and redraw:        %.3f ms (mean of %d ticks)\n", tick, kTicks);
    std::printf("first filter character, draw:   %.2f ms\n", firstFilter);
    std::printf("each further character, draw:   %.2f ms (mean of %d; %d rows shown at the end)\n", typing,
                static_cast<int>(typed.size() - 1), shown);
    std::printf("filter alone: first, narrower, other: %.2f, %.2f, %.2f ms (no drawing)\n", modelFirst, modelNarrow,
                modelWide);
    std::printf("select all shown (filtered):    %.2f ms\n", selectShown);
    std::printf("clear the filter, draw:         %.2f ms\n", clearFilter);
    std::printf("select all, draw:               %.2f ms\n", selectAll);
    std::printf("select none, draw:              %.2f ms\n", selectNone);
    std::printf("free the rows of both lists:    %.2f ms (the lists themselves, no window work)\n", release);
    std::printf("reload both tables empty, draw: %.2f ms\n", empty);
    // The target is only printed. No figure is compared with it, and the exit status is 0 however
    // slow the steps were.
    std::printf("target: every step well under one frame (16 ms)\n");
    return 0;
}
