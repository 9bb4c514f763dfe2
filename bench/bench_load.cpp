// SPDX-License-Identifier: GPL-3.0-or-later
// Times a whole load (the loading task without its pauses) against the reader alone on the
// same two files: a 300,000-track source and a 100,000-track target made by make-library.
//
//   bench_load [CACHE_FOLDER]    (default /tmp/quarrow-bench; the libraries are made there once)

#include "bench/bench_host.h"
#include "bench/bench_support.h"
#include "core/load/load_rows.h"
#include "core/selection/row_weights.h"
#include "core/selection/selection_order.h"
#include "library/plist_reader.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace quarrow;
using bench::Clock;
using bench::secondsSince;

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path cache = argc > 1 ? argv[1] : "/tmp/quarrow-bench";
    const std::string sourcePath = bench::makeLibrary(cache, 300000);
    const std::string targetPath = bench::makeLibrary(cache, 100000);
    std::error_code error;
    const double megabytes = static_cast<double>(std::filesystem::file_size(sourcePath, error) +
                                                 std::filesystem::file_size(targetPath, error)) /
                             1e6;

    constexpr int kRounds = 6;
    std::vector<double> ratios;  // load over reader, round by round
    double bestRead = 1e30;
    double bestLoad = 1e30;
    double bestRows = 1e30;
    double bestDetails = 1e30;
    double bestWeights = 1e30;
    std::size_t playlists = 0;
    std::size_t artists = 0;
    std::size_t ticked = 0;
    // Reads the two files with the reader alone, then times the rows on the documents read.
    auto readAlone = [&]() -> double {
        const Clock::time_point start = Clock::now();
        const library::ReadResult source = library::readLibrary(sourcePath);
        const library::ReadResult target = library::readLibrary(targetPath);
        const double seconds = secondsSince(start);
        if (!source.document || !target.document) {
            std::fprintf(stderr, "the reader failed: %s / %s\n", source.message().c_str(), target.message().c_str());
            std::exit(1);
        }
        const Clock::time_point rowsStart = Clock::now();
        std::vector<core::SelectionRow> playlistRows = core::buildPlaylistRows(*source.document, target.document.get());
        core::sortRows(playlistRows);
        std::vector<core::SelectionRow> artistRows = core::buildArtistRows(*source.document, target.document.get());
        core::sortRows(artistRows);
        bestRows = std::min(bestRows, secondsSince(rowsStart));
        // What the load adds for the window: each row's weight and its filter key.
        const Clock::time_point detailsStart = Clock::now();
        core::weighRows(*source.document, playlistRows, artistRows);
        bestWeights = std::min(bestWeights, secondsSince(detailsStart));
        core::prepareFilterKeys(playlistRows);
        core::prepareFilterKeys(artistRows);
        bestDetails = std::min(bestDetails, secondsSince(detailsStart));
        return seconds;
    };
    // Runs the whole loading task, as the window does but without its pauses.
    auto wholeLoad = [&]() -> double {
        bench::Host host;
        host.settings.strings[std::string(core::kSettingSourceLibrary)] = sourcePath;
        host.settings.strings[std::string(core::kSettingTargetLibrary)] = targetPath;
        core::TaskContext context = host.context();
        const core::AppState& state = host.state;
        const Clock::time_point start = Clock::now();
        core::threadLoad(context);
        const double seconds = secondsSince(start);
        if (host.window.ended != "stopProgress") {
            std::fprintf(stderr, "the load failed: %s\n", host.window.ended.c_str());
            std::exit(1);
        }
        playlists = state.lists.playlists.size();
        artists = state.lists.artists.size();
        ticked = 0;
        for (const auto* list : {&state.lists.playlists, &state.lists.artists}) {
            ticked += static_cast<std::size_t>(
                std::count_if(list->begin(), list->end(), [](const core::SelectionRow& row) { return row.selected; }));
        }
        return seconds;
    };
    // Whichever runs second in a round tends to be faster (the memory the first one freed is
    // still at hand), so the two take turns going first.
    for (int round = 0; round < kRounds; ++round) {
        double read = 0;
        double load = 0;
        if (round % 2 == 0) {
            read = readAlone();
            load = wholeLoad();
        } else {
            load = wholeLoad();
            read = readAlone();
        }
        bestRead = std::min(bestRead, read);
        bestLoad = std::min(bestLoad, load);
        ratios.push_back(load / read);
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("load of a 300,000-track source with a 100,000-track target (%.0f MB of XML), best of %d\n", megabytes,
                kRounds);
    std::printf("  reader alone, both files:   %8.3f s  (%.0f MB/s)\n", bestRead, megabytes / bestRead);
    std::printf("  whole load, no pauses:      %8.3f s\n", bestLoad);
    std::printf("  rows built and sorted:      %8.3f s  (%zu playlists, %zu artists, %zu ticked)\n", bestRows,
                playlists, artists, ticked);
    std::sort(ratios.begin(), ratios.end());
    const double medianRatio = ratios[ratios.size() / 2];
    std::printf("  rows weighed, filter keys:  %8.3f s  (part of the whole load; weights alone %.3f s)\n", bestDetails,
                bestWeights);
    std::printf("  load / reader, best times:  %8.3f    (target <= 1.3)\n", bestLoad / bestRead);
    std::printf("  load / reader, median of the rounds: %5.3f\n", medianRatio);
    std::printf("  peak resident memory:       %8.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return bestLoad / bestRead <= 1.3 ? 0 : 2;
}
