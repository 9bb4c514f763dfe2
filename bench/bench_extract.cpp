// SPDX-License-Identifier: GPL-3.0-or-later
// Times the extraction, without its pauses, on make-library output:
//   1. half of a 300,000-track library without synchronizing (assembly and the write, after
//      the load) against the reader alone on the source;
//   2. a whole synchronizing run (load included) of a 100,000-track library with every row
//      ticked and nothing left to copy (the second run in a row) against the reader on the
//      source and the target;
//   3. copying: the export folder's copier against cp on the same files, the small audio files
//      make-library writes and a set of large ones;
//   4. the plan of a synchronizing run of a 300,000-track library with every row ticked, as the
//      window makes it: the first plan, and the plan again after one more tick (its file look-ups
//      and decisions kept), against the reader; and the whole plan a run makes;
//   5. the same second synchronizing run as 2 on a 100,000-track library written on macOS with
//      decomposed names, laid out on a mounted disk (so every Location goes through a guessed rule
//      and the names through the folder listings), exported for a stick on Windows (a location base);
//   6. the file check of "quarrow-cli info" (the location map and every track's file) against the
//      reader, on that library, on one of 300,000 tracks laid out the same way, and on the
//      300,000-track one of part 1, whose music is not on this computer.
//
//   bench_extract [CACHE_FOLDER [PART...]]    (default /tmp/quarrow-bench, where the inputs are made
//   once; PART is half, sync, copy, plan, mapped or info, all six by default)

#include "bench/bench_host.h"
#include "bench/bench_support.h"
#include "core/locations/location_map.h"
#include "core/sync/export_folder.h"
#include "core/sync/sync_plan.h"
#include "library/plist_reader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace quarrow;
namespace fs = std::filesystem;
using bench::Clock;
using bench::Host;
using bench::makeLibrary;
using bench::runOrExit;
using bench::secondsSince;

// Whole processes are timed this many times each, and the median taken.
constexpr int kProcessRounds = 5;

using bench::medianOf;

double readSeconds(const std::vector<std::string>& paths)
{
    const Clock::time_point start = Clock::now();
    for (const std::string& path : paths) {
        if (!library::readLibrary(path).document) {
            std::fprintf(stderr, "the reader failed on %s\n", path.c_str());
            std::exit(1);
        }
    }
    return secondsSince(start);
}

/// quarrow-cli as built beside the benchmark.
std::string cli()
{
    return bench::shellQuoted(QUARROW_BENCH_CLI);
}

/// The whole-process time of "quarrow-cli info" on each of paths, one after another: the
/// reader's time as a user meets it (the file check included).
double infoProcessSeconds(const std::vector<std::string>& paths, const fs::path& settings)
{
    double seconds = 0;
    for (const std::string& path : paths) {
        seconds += bench::processSeconds(cli() + " info --settings " + bench::shellQuoted(settings.string()) + " " +
                                         bench::shellQuoted(path) + " >/dev/null");
    }
    return seconds;
}

/// The whole-process time of reading path with the reader alone and nothing else (this program
/// started again with --read): what a plain read of the file costs.
double readProcessSeconds(const std::string& self, const std::string& path)
{
    return bench::processSeconds(bench::shellQuoted(self) + " --read " + bench::shellQuoted(path));
}

/// Whether a program is on the PATH.
bool installed(const std::string& program)
{
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

void tickAll(core::SelectionLists& lists)
{
    for (auto* list : {&lists.playlists, &lists.artists}) {
        for (core::SelectionRow& row : *list) {
            row.selected = true;
        }
    }
}

/// Every regular file under folder, in a fixed order, with the total of their sizes.
std::vector<fs::path> filesUnder(const fs::path& folder, std::uint64_t* bytes)
{
    std::vector<fs::path> files;
    *bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
            *bytes += entry.file_size();
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

/// Copies the files as the extraction does: one copier, published at the end.
double copierSeconds(const std::vector<fs::path>& files, const fs::path& destination)
{
    std::error_code error;
    fs::remove_all(destination, error);
    fs::create_directories(destination, error);
    ::sync();
    const Clock::time_point start = Clock::now();
    core::FolderCopier copier(destination);
    std::size_t failed = 0;
    std::size_t index = 0;
    for (const fs::path& file : files) {
        copier.add(file, std::to_string(index++) + file.extension().string());
    }
    for (const core::CopyResult result : copier.publish()) {
        failed += result == core::CopyResult::Failed ? 1 : 0;
    }
    const double seconds = secondsSince(start);
    if (failed > 0) {
        std::fprintf(stderr, "%zu copies failed\n", failed);
        std::exit(1);
    }
    return seconds;
}

/// cp of the same files into a fresh folder, in one process; with the sync after it when asked.
double cpSeconds(const fs::path& source, const fs::path& destination, bool thenSync)
{
    std::error_code error;
    fs::remove_all(destination, error);
    ::sync();
    const Clock::time_point start = Clock::now();
    runOrExit("cp -r '" + source.string() + "' '" + destination.string() + "'" + (thenSync ? " && sync" : ""));
    return secondsSince(start);
}

void copyFigures(const char* what, const fs::path& source, const fs::path& scratch)
{
    std::uint64_t bytes = 0;
    const std::vector<fs::path> files = filesUnder(source, &bytes);
    constexpr int kRounds = 3;
    const double ours = medianOf(kRounds, [&] { return copierSeconds(files, scratch / "copier"); });
    const double cp = medianOf(kRounds, [&] { return cpSeconds(source, scratch / "cp", false); });
    const double cpSync = medianOf(kRounds, [&] { return cpSeconds(source, scratch / "cp", true); });
    std::error_code error;
    fs::remove_all(scratch, error);
    const double megabytes = static_cast<double>(bytes) / 1e6;
    std::printf("copying %s: %zu files, %.1f MB, median of %d\n", what, files.size(), megabytes, kRounds);
    std::printf("  export-folder copier (durable): %7.3f s  (%8.0f files/s, %7.1f MB/s)\n", ours,
                static_cast<double>(files.size()) / ours, megabytes / ours);
    std::printf("  cp -r:                          %7.3f s  (%8.0f files/s, %7.1f MB/s)\n", cp,
                static_cast<double>(files.size()) / cp, megabytes / cp);
    std::printf("  cp -r, then sync:               %7.3f s\n", cpSync);
    std::printf("  copier throughput / cp:         %7.3f    (cp leaves the data in memory)\n", cp / ours);
    // The copier's figure includes getting the data onto the disk, as the sync does for cp.
    std::printf("  copier throughput / (cp, sync): %7.3f    (target >= 1)\n", cpSync / ours);
}

/// The macOS library of the mapped run: its audio files in the iTunes layout on "a mounted disk"
/// in cache, named as the Mac named them, decomposed. Made once.
std::string makeMappedLibrary(const fs::path& cache, int tracks)
{
    const fs::path disk = cache / ("mapped-" + std::to_string(tracks)) / "Volumes" / "Disk";
    const fs::path library = disk / "Users/anna/Music/iTunes/iTunes Library.xml";
    std::error_code error;
    if (fs::exists(library, error)) {
        return library.string();
    }
    const fs::path audio = disk / "Users/anna/Music/iTunes/iTunes Media/Music";
    fs::remove_all(audio, error);
    fs::create_directories(library.parent_path(), error);
    const std::string part = library.string() + ".part";
    std::fprintf(stderr, "making %s ...\n", library.c_str());
    runOrExit("'" + std::string(QUARROW_SHARED_DIR) + "/tools/make-library' --tracks " + std::to_string(tracks) +
              " --audio-dir '" + audio.string() +
              "' --location-base 'file:///Users/anna/Music/iTunes/iTunes%20Media/Music/' --decomposed --output '" +
              part + "' && mv '" + part + "' '" + library.string() + "'");
    return library.string();
}

struct SyncFigures {
    double first = 0;
    double second = 0;
    double secondLoad = 0;
    double read = 0;
    std::size_t tracks = 0;
    std::size_t copies = 0;
    std::size_t copiesAfter = 0;
    std::size_t firstProblems = 0;
};

/// Two synchronizing runs in a row of source, everything ticked, into a fresh export folder; the
/// second is timed (median of rounds) and set against the reader on the source and the first's export.
SyncFigures synchronizeTwice(const std::string& source, const fs::path& exportFolder, const fs::path& target,
                             const std::optional<std::string>& locationBase, int rounds)
{
    SyncFigures figures;
    std::error_code error;
    double loadSeconds = 0;
    const auto run = [&](double* seconds, std::size_t* problems) {
        Host host;
        host.settings.strings["SourceLibrary"] = source;
        host.settings.strings["TargetLibrary"] = target.string();
        host.settings.strings["ExportFolder"] = exportFolder.string();
        if (locationBase) {
            host.settings.strings["LocationBase"] = *locationBase;
        }
        host.window.synchronize = true;
        host.window.output = target.string();
        const Clock::time_point start = Clock::now();
        if (!host.load()) {
            std::exit(1);
        }
        loadSeconds = secondsSince(start);
        tickAll(host.state.lists);
        if (!host.extract(problems)) {
            std::exit(1);
        }
        *seconds = secondsSince(start);
        return host.state.targetLibrary()->root().find("Tracks").size();
    };
    fs::remove_all(exportFolder, error);
    fs::remove(target, error);
    ::sync();
    figures.tracks = run(&figures.first, &figures.firstProblems);
    std::uint64_t bytes = 0;
    figures.copies = filesUnder(exportFolder, &bytes).size();
    figures.read = medianOf(rounds, [&] { return readSeconds({source, target.string()}); });
    std::size_t secondProblems = 0;
    std::vector<double> loads;
    figures.second = medianOf(rounds, [&] {
        double seconds = 0;
        run(&seconds, &secondProblems);
        loads.push_back(loadSeconds);
        return seconds;
    });
    figures.secondLoad =
        medianOf(static_cast<int>(loads.size()), [&, next = std::size_t{0}]() mutable { return loads[next++]; });
    figures.copiesAfter = filesUnder(exportFolder, &bytes).size();
    fs::remove_all(exportFolder, error);
    fs::remove(target, error);
    return figures;
}

/// The file check of info on library: the map (rules and guesses) and every track's file; and
/// quarrow-cli info as a whole process against a plain read of the file, also a whole process.
void infoFigures(const char* what, const std::string& library, int rounds, const std::string& self,
                 const fs::path& settings)
{
    const double infoProcess = bench::medianOf(kProcessRounds, [&] { return infoProcessSeconds({library}, settings); });
    const double readProcess = bench::medianOf(kProcessRounds, [&] { return readProcessSeconds(self, library); });
    const double read = medianOf(rounds, [&] { return readSeconds({library}); });
    const library::LibraryPtr document = library::readLibrary(library).document;
    core::FileCount count;
    std::size_t listings = 0;
    std::string rule = "none";
    const double check = medianOf(rounds, [&] {
        const Clock::time_point start = Clock::now();
        const test::MemorySettings noSettings;
        const std::shared_ptr<const core::LocationMap> map = core::sourceLocationMap(
            *document, library, noSettings, core::Environment{"/nonexistent-home", "/nonexistent-home/Music"});
        count = core::countTrackFiles(*document, *map);
        listings = map->listingCount();
        if (!map->rules().empty()) {
            rule = map->rules().front().from.shown() + " = " + map->rules().front().to.string();
        }
        return secondsSince(start);
    });
    std::printf("the file check of info, %s, median of %d\n", what, rounds);
    std::printf("  reader alone:                   %7.3f s\n", read);
    std::printf("  map and file check:             %7.3f s  (%zu found, %zu not found, %zu folders listed; rule %s)\n",
                check, count.found, count.notFound, listings, rule.c_str());
    std::printf("  file check / reader:            %7.3f\n", check / read);
    std::printf("  whole processes, median of %d: quarrow-cli info %.3f s, a plain read %.3f s, info / read %.3f\n",
                kProcessRounds, infoProcess, readProcess, infoProcess / readProcess);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--read") {
        return library::readLibrary(argv[2]).document ? 0 : 1;  // the plain read infoFigures measures
    }
    const fs::path cache = argc > 1 ? argv[1] : "/tmp/quarrow-bench";
    const auto wanted = [argc, argv](std::string_view part) {
        return argc <= 2 || std::find(argv + 2, argv + argc, part) != argv + argc;
    };
    std::error_code error;
    constexpr int kRounds = 3;

    // 1. Half of a 300,000-track library, without synchronizing.
    if (wanted("half")) {
        const std::string source = makeLibrary(cache, 300000);
        const double read = medianOf(kRounds, [&] { return readSeconds({source}); });
        Host host;
        host.settings.strings["SourceLibrary"] = source;
        host.settings.strings["TargetLibrary"] = (cache / "no-target.xml").string();
        if (!host.load()) {
            return 1;
        }
        // Every other artist row: about half of the tracks.
        bool tick = true;
        for (core::SelectionRow& row : host.state.lists.artists) {
            row.selected = tick;
            tick = !tick;
        }
        host.window.output = (cache / "bench-half.xml").string();
        const double extract = medianOf(kRounds, [&] {
            const Clock::time_point start = Clock::now();
            if (!host.extract()) {
                std::exit(1);
            }
            return secondsSince(start);
        });
        const library::LibraryPtr written = host.state.targetLibrary();
        std::printf("extraction of half a 300,000-track library, no synchronizing, median of %d\n", kRounds);
        std::printf("  reader alone, source:           %7.3f s\n", read);
        std::printf("  assembly and write:             %7.3f s  (%zu of %zu tracks, %.0f MB written)\n", extract,
                    written->root().find("Tracks").size(), host.state.sourceLibrary()->root().find("Tracks").size(),
                    static_cast<double>(fs::file_size(host.window.output, error)) / 1e6);
        std::printf("  extraction / reader:            %7.3f    (target <= 1.5)\n", extract / read);
        fs::remove(host.window.output, error);
    }

    // 2. A second synchronizing run in a row of a 100,000-track library, everything ticked.
    const fs::path audio = cache / "audio-100000";
    if (wanted("sync")) {
        const std::string source = makeLibrary(cache, 100000, audio);
        const fs::path exportFolder = cache / "export-100000";
        const fs::path target = cache / "export-100000.xml";
        double loadSeconds = 0;
        bool playlistFiles = false;
        const auto run = [&](double* seconds, std::size_t* problems) {
            Host host;
            host.settings.booleans["WritePlaylistFiles"] = playlistFiles;
            host.settings.strings["SourceLibrary"] = source;
            host.settings.strings["TargetLibrary"] = target.string();
            host.settings.strings["ExportFolder"] = exportFolder.string();
            host.window.synchronize = true;
            host.window.output = target.string();
            const Clock::time_point start = Clock::now();
            if (!host.load()) {
                std::exit(1);
            }
            loadSeconds = secondsSince(start);
            tickAll(host.state.lists);
            if (!host.extract(problems)) {
                std::exit(1);
            }
            *seconds = secondsSince(start);
            return host.state.targetLibrary()->root().find("Tracks").size();
        };
        fs::remove_all(exportFolder, error);
        fs::remove(target, error);
        ::sync();
        double first = 0;
        std::size_t firstProblems = 0;
        const std::size_t tracks = run(&first, &firstProblems);
        std::uint64_t copiedBytes = 0;
        const std::size_t copies = filesUnder(exportFolder, &copiedBytes).size();
        const double read = medianOf(kRounds, [&] { return readSeconds({source, target.string()}); });
        std::size_t secondProblems = 0;
        std::vector<double> loads;
        const double second = medianOf(kRounds, [&] {
            double seconds = 0;
            run(&seconds, &secondProblems);
            loads.push_back(loadSeconds);
            return seconds;
        });
        const double secondLoad =
            medianOf(static_cast<int>(loads.size()), [&, next = std::size_t{0}]() mutable { return loads[next++]; });
        std::uint64_t afterBytes = 0;
        const std::size_t copiesAfter = filesUnder(exportFolder, &afterBytes).size();

        // The same second run as whole processes, beside its peers from this run: rsync over the
        // same tree against a copy of it made once, and the reader (info) on the two files.
        const fs::path settings = cache / "bench-settings.ini";
        const std::string secondCommand =
            cli() + " extract --quiet --keep-selection --settings " + bench::shellQuoted(settings.string()) +
            " --source " + bench::shellQuoted(source) + " --target " + bench::shellQuoted(target.string()) +
            " --output " + bench::shellQuoted(target.string()) + " --sync " +
            bench::shellQuoted(exportFolder.string()) + " >/dev/null 2>&1";
        struct stat before {};
        ::stat(target.c_str(), &before);
        const double secondProcess = bench::medianOf(kProcessRounds, [&] {
            return bench::processSeconds(secondCommand, {0, 3});
        });
        struct stat after {};
        ::stat(target.c_str(), &after);
        const bool leftAsItWas = before.st_ino == after.st_ino && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
                                 before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
        const double infoBoth = bench::medianOf(kProcessRounds, [&] {
            return infoProcessSeconds({source, target.string()}, settings);
        });
        double rsync = 0;
        if (installed("rsync")) {
            const fs::path mirror = cache / "rsync-mirror-100000";
            if (!fs::exists(mirror / ".complete", error)) {
                fs::remove_all(mirror, error);
                runOrExit("cp -a " + bench::shellQuoted(audio.string()) + " " + bench::shellQuoted(mirror.string()) +
                          " && touch " + bench::shellQuoted((mirror / ".complete").string()));
            }
            rsync = bench::medianOf(kProcessRounds, [&] {
                return bench::processSeconds("rsync -a --dry-run --exclude=/.complete " +
                                             bench::shellQuoted(audio.string() + "/") + " " +
                                             bench::shellQuoted(mirror.string() + "/") + " >/dev/null");
            });
        }

        // The plan of the same run, made beside it: what a dry run would have said.
        core::SyncPlan planned;
        double planSeconds = 0;
        {
            Host host;
            host.settings.strings["SourceLibrary"] = source;
            host.settings.strings["TargetLibrary"] = target.string();
            if (!host.load()) {
                std::exit(1);
            }
            tickAll(host.state.lists);
            core::PlanInputs inputs;
            inputs.lists = &host.state.lists;
            inputs.source = host.state.sourceLibrary();
            inputs.target = host.state.targetLibrary();
            inputs.synchronizing = true;
            inputs.exportFolder = exportFolder.string();
            const Clock::time_point start = Clock::now();
            planned = core::SyncPlanner::plan(inputs);
            planSeconds = secondsSince(start);
        }
        std::printf("synchronizing a 100,000-track library, every row ticked, load included\n");
        std::printf("  first run (copies everything):  %7.3f s  (%zu tracks exported, %zu files copied, %zu "
                    "tracks without a copyable file)\n",
                    first, tracks, copies, firstProblems);
        std::printf("  reader alone, source + target:  %7.3f s\n", read);
        std::printf("  second run, nothing to copy:    %7.3f s  (median of %d; %zu files before, %zu after)\n", second,
                    kRounds, copies, copiesAfter);
        std::printf("    of which the load:            %7.3f s\n", secondLoad);
        std::printf("  second run / reader:            %7.3f\n", second / read);
        std::printf("  whole processes, median of %d:\n", kProcessRounds);
        std::printf("    second run (quarrow-cli extract --sync): %7.3f s  (the exported library %s)\n", secondProcess,
                    leftAsItWas ? "left as it was" : "written again");
        std::printf("    quarrow-cli info, source + export:      %7.3f s\n", infoBoth);
        std::printf("    second run / info on both:              %7.3f    (target <= 2)\n", secondProcess / infoBoth);
        if (rsync > 0) {
            std::printf("    rsync -a --dry-run, the same tree:      %7.3f s\n", rsync);
            std::printf("    second run / rsync --dry-run:           %7.3f    (target <= 1)\n", secondProcess / rsync);
        } else {
            std::printf("    rsync is not installed: no rsync figure\n");
        }
        std::printf("  its plan (dry run), every size:  %7.3f s  (copy %zu, keep %zu, %.1f MB, remove %zu, cannot "
                    "copy %zu)\n",
                    planSeconds, planned.copyCount, planned.keepCount, static_cast<double>(planned.keepBytes) / 1e6,
                    planned.removals.size(), planned.cannotCopyCount);
        std::fflush(stdout);

        // The same with playlist files: one run writes them, the measured ones find them unchanged.
        playlistFiles = true;
        double withPlaylists = 0;
        run(&withPlaylists, &secondProblems);
        std::size_t playlistCount = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(exportFolder, error)) {
            playlistCount += entry.path().extension() == ".m3u8" ? 1 : 0;
        }
        const double secondWithPlaylists = medianOf(kRounds, [&] {
            double seconds = 0;
            run(&seconds, &secondProblems);
            return seconds;
        });
        std::printf("  first run writing playlist files:%7.3f s  (%zu playlist files)\n", withPlaylists, playlistCount);
        std::printf("  second run, with playlist files: %7.3f s  (median of %d, nothing rewritten)\n",
                    secondWithPlaylists, kRounds);
        std::fflush(stdout);
        fs::remove_all(exportFolder, error);
        fs::remove(target, error);
    }

    // 5. The same on a macOS library on a mounted disk, exported for a stick on Windows.
    if (wanted("mapped")) {
        const std::string source = makeMappedLibrary(cache, 100000);
        const SyncFigures figures =
            synchronizeTwice(source, cache / "export-mapped-100000", cache / "export-mapped-100000.xml",
                             "file://localhost/E:/Music/", kRounds);
        std::printf("synchronizing a 100,000-track macOS library on a mounted disk (decomposed names, a guessed "
                    "rule), for a stick on Windows (location base), every row ticked, load included\n");
        std::printf("  first run (copies everything):  %7.3f s  (%zu tracks exported, %zu files copied, %zu "
                    "tracks without a copyable file)\n",
                    figures.first, figures.tracks, figures.copies, figures.firstProblems);
        std::printf("  reader alone, source + target:  %7.3f s\n", figures.read);
        std::printf("  second run, nothing to copy:    %7.3f s  (median of %d; %zu files before, %zu after)\n",
                    figures.second, kRounds, figures.copies, figures.copiesAfter);
        std::printf("    of which the load:            %7.3f s\n", figures.secondLoad);
        std::printf("  second run / reader:            %7.3f\n", figures.second / figures.read);
        std::fflush(stdout);
    }

    // 6. The file check of info.
    if (wanted("info")) {
        const fs::path settings = cache / "bench-settings.ini";
        infoFigures("100,000-track macOS library on a mounted disk, its music there", makeMappedLibrary(cache, 100000),
                    kRounds, argv[0], settings);
        infoFigures("300,000-track macOS library on a mounted disk, its music there", makeMappedLibrary(cache, 300000),
                    kRounds, argv[0], settings);
        infoFigures("300,000-track library whose music is not on this computer (target info / read <= 1.5)",
                    makeLibrary(cache, 300000), kRounds, argv[0], settings);
        std::fflush(stdout);
    }

    // 3. Copying: the small files make-library writes, then large ones.
    if (wanted("copy")) {
        (void)makeLibrary(cache, 100000, audio);
        copyFigures("make-library's audio files", audio, cache / "copy-scratch");
        const fs::path large = cache / "large-audio";
        if (!fs::exists(large / "63.flac", error)) {
            fs::create_directories(large, error);
            std::string block(std::size_t{8} << 20, '\0');
            for (std::size_t i = 0; i < block.size(); ++i) {
                block[i] = static_cast<char>((i * 2654435761u) >> 13);
            }
            for (int i = 0; i < 64; ++i) {
                block[0] = static_cast<char>(i);
                std::ofstream(large / (std::to_string(i) + ".flac"), std::ios::binary) << block;
            }
        }
        copyFigures("large files", large, cache / "copy-scratch");
    }

    // 4. The plan of 300,000 ticked tracks, and again after one more tick.
    if (wanted("plan")) {
        const fs::path audio300 = cache / "audio-300000";
        const std::string source = makeLibrary(cache, 300000, audio300);
        const double read = medianOf(kRounds, [&] { return readSeconds({source}); });
        Host host;
        host.settings.strings["SourceLibrary"] = source;
        host.settings.strings["TargetLibrary"] = (cache / "no-target.xml").string();
        if (!host.load()) {
            return 1;
        }
        tickAll(host.state.lists);
        core::SelectionRow& last = host.state.lists.artists.back();
        last.selected = false;
        core::PlanInputs inputs;
        inputs.lists = &host.state.lists;
        inputs.source = host.state.sourceLibrary();
        inputs.synchronizing = true;
        inputs.exportFolder = (cache / "plan-export").string();
        // As the window plans: its figures, the first with every file looked up.
        core::PlanCache cache300;
        Clock::time_point start = Clock::now();
        const core::PlanFigures first = core::SyncPlanner::figures(inputs, cache300);
        const double firstSeconds = secondsSince(start);
        core::PlanFigures again;
        const double againSeconds = medianOf(kRounds, [&] {
            last.selected = !last.selected;
            const Clock::time_point tick = Clock::now();
            again = core::SyncPlanner::figures(inputs, cache300);
            return secondsSince(tick);
        });
        // The whole plan, as a run makes it, with the same look-ups kept.
        const double wholeSeconds = medianOf(kRounds, [&] {
            const Clock::time_point whole = Clock::now();
            const core::SyncPlan plan = core::SyncPlanner::plan(inputs, &cache300);
            const double seconds = secondsSince(whole);
            if (plan.copyCount != again.copyCount || plan.copyBytes != again.copyBytes) {
                std::fprintf(stderr, "the whole plan and the figures differ\n");
                std::exit(1);
            }
            return seconds;
        });
        std::printf("planning a synchronizing run of a 300,000-track library, every row ticked\n");
        std::printf("  reader alone, source:           %7.3f s\n", read);
        std::printf("  first plan (every file looked up): %7.3f s  (%zu tracks, copy %zu, %.0f MB)\n", firstSeconds,
                    first.selectedCount, first.copyCount, static_cast<double>(first.copyBytes) / 1e6);
        std::printf("  plan after one more tick:       %7.4f s  (median of %d; %zu tracks, copy %zu, %.0f MB)\n",
                    againSeconds, kRounds, again.selectedCount, again.copyCount,
                    static_cast<double>(again.copyBytes) / 1e6);
        std::printf("  whole plan, look-ups kept:      %7.3f s  (median of %d, the run's own plan)\n", wholeSeconds,
                    kRounds);
        std::printf("  plan after a tick / reader:     %7.4f    (target <= 0.1)\n", againSeconds / read);
    }
    return 0;
}
