// How the window's tables keep up with large lists: reloading, drawing, scrolling and ticking
// with many thousand rows. Runs on the offscreen platform unless another one is set.
//   bench_window [ROWS]   (default 50000)

#include "library/plist_reader.h"
#include "platform/qt_platform.h"
#include "window/quarrow_app_delegate.h"

#include <QApplication>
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

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class KeyTexts final : public quarrow::core::Texts {
public:
    [[nodiscard]] std::string text(std::string_view key) const override { return std::string(key); }
};

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 50000;

    QTemporaryDir folder;
    quarrow::platform::QtSettings settings(folder.filePath(QStringLiteral("settings.ini")));
    const KeyTexts texts;
    quarrow::window::QuarrowAppDelegate delegate(settings, texts,
                                                 {folder.path().toStdString(), folder.path().toStdString()});
    if (!delegate.applicationWillFinishLaunching()) {
        return 1;
    }
    delegate.window()->resize(640, 600);
    delegate.window()->show();
    QApplication::processEvents();

    auto& lists = delegate.state().lists;
    for (int i = 0; i < rows; ++i) {
        quarrow::core::SelectionRow row;
        row.name = "Row number " + std::to_string(i) + " with a fairly long name to elide";
        row.nameAsRead = row.name;
        row.playlistPersistentId = std::to_string(1000000 + i);
        row.selected = i % 7 == 0;
        lists.playlists.push_back(row);
        lists.artists.push_back(row);
    }
    delegate.state().setSourceLibrary(
        quarrow::library::readLibraryFromText(R"(<plist version="1.0"><dict></dict></plist>)").document);

    auto start = Clock::now();
    delegate.reloadPlaylistTable();
    delegate.reloadArtistTable();
    QTableView* table = delegate.tablePlaylist();
    table->viewport()->repaint();
    const double reload = millisecondsSince(start);

    start = Clock::now();
    constexpr int kPages = 200;
    QScrollBar* bar = table->verticalScrollBar();
    for (int page = 0; page < kPages; ++page) {
        bar->setValue(bar->maximum() * page / (kPages - 1));
        table->viewport()->repaint();
    }
    const double scroll = millisecondsSince(start) / kPages;

    start = Clock::now();
    constexpr int kTicks = 1000;
    QAbstractItemModel* model = table->model();
    const int first = table->rowAt(0);
    for (int i = 0; i < kTicks; ++i) {
        const QModelIndex cell = model->index(first + i % 10, 0);
        model->setData(cell, i % 2 ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        table->viewport()->repaint();
    }
    const double tick = millisecondsSince(start) / kTicks;

    start = Clock::now();
    lists.playlists.clear();
    lists.artists.clear();
    const double release = millisecondsSince(start);
    start = Clock::now();
    delegate.reloadPlaylistTable();
    delegate.reloadArtistTable();
    table->viewport()->repaint();
    const double empty = millisecondsSince(start);

    std::printf("rows per table:                 %d\n", rows);
    std::printf("reload both tables and draw:    %.2f ms\n", reload);
    std::printf("scroll one step and draw:       %.3f ms (mean of %d positions over the whole list)\n", scroll, kPages);
    std::printf("tick one row and redraw:        %.3f ms (mean of %d ticks)\n", tick, kTicks);
    std::printf("free the rows of both lists:    %.2f ms (the lists themselves, no window work)\n", release);
    std::printf("reload both tables empty, draw: %.2f ms\n", empty);
    std::printf("target: every step well under one frame (16 ms)\n");
    return 0;
}
