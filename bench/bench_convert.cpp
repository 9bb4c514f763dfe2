// SPDX-License-Identifier: GPL-3.0-or-later
// Times the converter of the export folder on 100 one-minute FLAC files (stereo pink noise,
// which encoders find as hard as music): with one file per core at once against one at a time,
// in files per second, for each target format; and what starting one ffmpeg process costs.
//
//   bench_convert [CACHE_FOLDER [FORMAT...]]    (default /tmp/quarrow-bench; FORMAT mp3, aac or
//   opus, mp3 by default)

#include "bench/bench_support.h"
#include "core/convert/folder_converter.h"
#include "core/system/child_process.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quarrow;
namespace fs = std::filesystem;
using bench::Clock;
using bench::runOrExit;
using bench::secondsSince;

constexpr int kFiles = 100;

/// Returns kFiles one-minute FLAC files in cache, made once; each is its own file, so the page
/// cache holds a hundred sources as a synchronizing run would read them.
std::vector<fs::path> sources(const fs::path& cache)
{
    const fs::path folder = cache / "convert-sources";
    const fs::path first = folder / "source-000.flac";
    std::error_code error;
    if (!fs::exists(folder / "complete", error)) {
        fs::remove_all(folder, error);
        fs::create_directories(folder, error);
        std::fprintf(stderr, "making %d one-minute FLAC files in %s ...\n", kFiles, folder.c_str());
        runOrExit("ffmpeg -nostdin -v error -f lavfi -i 'anoisesrc=duration=60:color=pink:amplitude=0.3' "
                  "-ac 2 -metadata title=Noise -metadata artist=Bench -c:a flac '" +
                  first.string() + "'");
        for (int i = 1; i < kFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "source-%03d.flac", i);
            fs::copy_file(first, folder / name, error);
        }
        runOrExit("touch '" + (folder / "complete").string() + "'");
    }
    std::vector<fs::path> files;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "source-%03d.flac", i);
        files.push_back(folder / name);
    }
    return files;
}

/// Converts files into a fresh folder with workers at once; returns the seconds it took.
double convertAll(const std::vector<fs::path>& files, const fs::path& folder, core::ConversionTarget target,
                  unsigned workers)
{
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    const Clock::time_point start = Clock::now();
    core::FolderConverter converter(folder, workers);
    const std::string extension(core::extensionOf(target.format));
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string name = std::to_string(i);
        name.insert(0, 1, 'P');
        name += '.';
        name += extension;
        converter.add(files[i], name, target);
    }
    for (const core::ConvertedFile& result : converter.finish()) {
        if (result.status != core::ConvertedFile::Status::Converted) {
            std::fprintf(stderr, "a conversion failed: %s\n", result.reason.c_str());
            std::exit(1);
        }
    }
    const double seconds = secondsSince(start);
    fs::remove_all(folder, error);
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path cache = argc > 1 ? argv[1] : "/tmp/quarrow-bench";
    std::vector<std::string> formats;
    for (int i = 2; i < argc; ++i) {
        formats.emplace_back(argv[i]);
    }
    if (formats.empty()) {
        formats = {"mp3"};
    }
    if (!core::isConverterInstalled()) {
        std::fprintf(stderr, "bench_convert: ffmpeg is not installed\n");
        return 1;
    }
    const std::vector<fs::path> files = sources(cache);
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());

    // What a process of its own costs per file, against the second or so a file takes.
    constexpr int kStarts = 50;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kStarts; ++i) {
        (void)core::runProcess({"ffmpeg", "-hide_banner", "-version"}, {}, 0);
    }
    std::printf("starting ffmpeg: %.1f ms per process\n", 1000 * secondsSince(start) / kStarts);

    for (const std::string& format : formats) {
        const std::optional<core::ConversionTarget> target = core::parseConversionTarget(format);
        if (!target) {
            std::fprintf(stderr, "bench_convert: no format '%s'\n", format.c_str());
            return 1;
        }
        const fs::path folder = cache / "convert-output";
        const double all = convertAll(files, folder, *target, cores);
        const double one = convertAll(files, folder, *target, 1);
        std::printf("%d one-minute FLAC files to %s: %u at once %.2f files/s (%.1f s), one at a time "
                    "%.2f files/s (%.1f s), %.1fx\n",
                    kFiles, core::conversionTargetText(*target).c_str(), cores, kFiles / all, all, kFiles / one, one,
                    one / all);
    }
    return 0;
}
