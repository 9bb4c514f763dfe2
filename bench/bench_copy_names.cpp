// SPDX-License-Identifier: GPL-3.0-or-later
// Readable copy names against ids on a 100,000-track library (or TRACKS), every row ticked,
// load included:
//   1. a second synchronizing run with nothing to do, with ids and with readable names (median of
//      ROUNDS each, and their ratio);
//   2. a switch from ids to readable and back: its time per copy, and that every copy kept its
//      inode (a rename, no data copied).
// Usage: bench_copy_names [CACHE_FOLDER [TRACKS [ROUNDS]]] (default /tmp/quarrow-bench, 100000, 5)

#include "bench_host.h"
#include "bench_support.h"
#include "core/export/export_request.h"
#include "core/sync/sync_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quarrow::bench {
namespace {

namespace fs = std::filesystem;

void tickAll(core::SelectionLists& lists)
{
    for (auto* list : {&lists.playlists, &lists.artists}) {
        for (core::SelectionRow& row : *list) {
            row.selected = true;
        }
    }
}

/// The inode of every regular file below folder but Quarrow's own, by inode: how many files share it.
std::map<std::uint64_t, std::size_t> inodesBelow(const fs::path& folder, std::size_t* folders)
{
    std::map<std::uint64_t, std::size_t> inodes;
    *folders = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_directory()) {
            ++*folders;
        } else if (entry.is_regular_file() && !entry.path().filename().string().starts_with(".quarrow")) {
            struct stat status {};
            if (::stat(entry.path().c_str(), &status) == 0) {
                ++inodes[status.st_ino];
            }
        }
    }
    return inodes;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace
}  // namespace quarrow::bench

int main(int argc, char** argv)
{
    using namespace quarrow;
    using namespace quarrow::bench;
    const fs::path cache = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/quarrow-bench");
    const int tracks = argc > 2 ? std::stoi(argv[2]) : 100000;
    const int rounds = argc > 3 ? std::stoi(argv[3]) : 5;
    const fs::path audio = cache / ("audio-" + std::to_string(tracks));
    const std::string source = makeLibrary(cache, tracks, audio);
    const fs::path exportFolder = cache / ("export-names-" + std::to_string(tracks));
    const fs::path target = cache / ("export-names-" + std::to_string(tracks) + ".xml");

    const auto run = [&](const char* layout, std::size_t* moved) {
        Host host;
        host.settings.strings["SourceLibrary"] = source;
        host.settings.strings["TargetLibrary"] = target.string();
        host.settings.strings["ExportFolder"] = exportFolder.string();
        host.settings.strings["CopyNames"] = layout;
        host.window.synchronize = true;
        host.window.output = target.string();
        const Clock::time_point start = Clock::now();
        if (!host.load()) {
            std::exit(1);
        }
        tickAll(host.state.lists);
        if (moved != nullptr) {
            const core::PlanInputs inputs = core::planInputsOf(
                core::exportRequestFor(host.state, host.settings, host.environment, true), core::Measure::ForRun);
            *moved = core::SyncPlanner::plan(inputs).moveCount;
        }
        const Clock::time_point extractStart = Clock::now();
        if (!host.extract()) {
            std::exit(1);
        }
        return moved != nullptr ? secondsSince(extractStart) : secondsSince(start);
    };

    std::error_code error;
    fs::remove_all(exportFolder, error);
    fs::remove(target, error);
    std::fprintf(stderr, "first run (copies everything) ...\n");
    (void)run("ids", nullptr);
    std::size_t folders = 0;
    const std::map<std::uint64_t, std::size_t> ids = inodesBelow(exportFolder, &folders);

    // 1. Nothing to do, both ways, each measured right after the switch into it.
    std::vector<double> idsSeconds;
    std::vector<double> readableSeconds;
    std::size_t moved = 0;
    const double switchThere = run("readable", &moved);
    std::size_t readableFolders = 0;
    const std::map<std::uint64_t, std::size_t> readable = inodesBelow(exportFolder, &readableFolders);
    for (int round = 0; round < rounds; ++round) {
        readableSeconds.push_back(run("readable", nullptr));
    }
    std::size_t movedBack = 0;
    const double switchBack = run("ids", &movedBack);
    std::size_t backFolders = 0;
    const std::map<std::uint64_t, std::size_t> back = inodesBelow(exportFolder, &backFolders);
    for (int round = 0; round < rounds; ++round) {
        idsSeconds.push_back(run("ids", nullptr));
    }
    const double idsMedian = median(idsSeconds);
    const double readableMedian = median(readableSeconds);
    std::printf("copy names on a %d-track library, every row ticked, load included\n", tracks);
    std::printf("  copies: %zu, folders with ids: %zu, with readable names: %zu, after switching back: %zu\n",
                ids.size(), folders, readableFolders, backFolders);
    std::printf("  second run, nothing to do, ids:      %7.3f s  (median of %zu)\n", idsMedian, idsSeconds.size());
    std::printf("  second run, nothing to do, readable: %7.3f s  (median of %zu)\n", readableMedian,
                readableSeconds.size());
    std::printf("  readable / ids:                      %7.3f    (target <= 1, within the noise)\n",
                readableMedian / idsMedian);
    std::printf("  (the switches below: the extraction alone, load and plan left out)\n");
    std::printf("  switch ids -> readable: %7.3f s for %zu moves, %.1f us per copy; same inodes: %s\n", switchThere,
                moved, 1e6 * switchThere / static_cast<double>(std::max<std::size_t>(moved, 1)),
                readable == ids ? "yes" : "NO");
    std::printf("  switch readable -> ids: %7.3f s for %zu moves, %.1f us per copy; same inodes: %s\n", switchBack,
                movedBack, 1e6 * switchBack / static_cast<double>(std::max<std::size_t>(movedBack, 1)),
                back == ids ? "yes" : "NO");
    if (std::getenv("QUARROW_BENCH_KEEP") == nullptr) {  // kept: to look at, or to profile a run on
        fs::remove_all(exportFolder, error);
        fs::remove(target, error);
    }
    return 0;
}
