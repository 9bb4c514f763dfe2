// SPDX-License-Identifier: GPL-3.0-or-later
// Times the guessed location rules of a 300,000-track library whose music is nowhere on this
// computer against the reader on the same file: the guesses look at a few files of each place
// the library's tracks lie in, so they should cost a small part of the read. Two libraries: one
// from a Mac whose tracks lie on its own disk and on twenty external drives, one from a Windows
// PC whose tracks use ten drive letters.
//
//   bench_locations [CACHE_FOLDER]    (default /tmp/quarrow-bench; the libraries are made there once)

#include "bench/bench_support.h"
#include "core/locations/location_map.h"
#include "core/settings/settings.h"
#include "library/plist_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <time.h>

namespace {

using namespace quarrow;
using bench::Clock;
using bench::secondsSince;

/// Returns a 300,000-track library whose tracks name their files under base, every tenth moved to
/// one of places in turn; made in cache once.
std::string makePlacedLibrary(const std::filesystem::path& cache, const std::string& name, const std::string& base,
                              const std::vector<std::string>& places)
{
    const std::filesystem::path path = cache / ("locations-300000-" + name + ".xml");
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        return path.string();
    }
    std::filesystem::create_directories(cache, error);
    const std::filesystem::path generated = cache / ("locations-300000-" + name + "-base.xml");
    if (!std::filesystem::exists(generated, error)) {
        std::fprintf(stderr, "making %s ...\n", generated.c_str());
        bench::runOrExit("'" + std::string(QUARROW_SHARED_DIR) + "/tools/make-library' --tracks 300000 --decomposed " +
                         "--location-base '" + base + "' --output '" + generated.string() + ".part' && mv '" +
                         generated.string() + ".part' '" + generated.string() + "'");
    }
    const std::string part = path.string() + ".part";
    std::string text;
    {
        std::ifstream in(generated, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string key = "<key>Location</key><string>" + base;
    std::string moved;
    moved.reserve(text.size());
    std::size_t done = 0;
    std::size_t count = 0;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + key.size())) {
        moved.append(text, done, at - done);
        moved += "<key>Location</key><string>";
        moved += count % 10 == 9 ? places[(count / 10) % places.size()] : base;
        done = at + key.size();
        ++count;
    }
    moved.append(text, done, std::string::npos);
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << moved;
    }
    std::filesystem::rename(part, path, error);
    return path.string();
}

/// The processor time this process has used, in seconds: on a busy machine it varies less than
/// the time on the clock.
double processorSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path cache = argc > 1 ? argv[1] : "/tmp/quarrow-bench";
    std::vector<std::string> drives;
    std::vector<std::string> letters;
    for (int i = 0; i < 20; ++i) {
        drives.push_back("file:///Volumes/Drive%20" + std::to_string(i) + "/Music/");
    }
    for (char letter = 'D'; letter <= 'M'; ++letter) {
        letters.push_back(std::string("file://localhost/") + letter + ":/Music/");
    }
    const struct {
        const char* name;
        std::string path;
    } libraries[] = {
        {"macOS, own disk and 20 drives",
         makePlacedLibrary(cache, "mac", "file:///Users/anna/Music/iTunes/iTunes%20Media/Music/", drives)},
        {"Windows, 11 drive letters",
         makePlacedLibrary(cache, "windows", "file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/Music/",
                           letters)},
    };
    // This computer as it is: its home, its Music folder, its drives and mount table.
    const char* home = std::getenv("HOME");  // NOLINT(concurrency-mt-unsafe)
    const std::string homeFolder = home != nullptr ? home : "/nonexistent";
    const core::Environment environment{homeFolder, homeFolder + "/Music"};

    // No stored rules: an empty settings store.
    class NoSettings final : public core::Settings {
    public:
        [[nodiscard]] std::optional<std::string> stringValue(std::string_view) const override { return {}; }
        [[nodiscard]] std::optional<bool> boolValue(std::string_view) const override { return {}; }
        void setString(std::string_view, const std::string&) override {}
        void setBool(std::string_view, bool) override {}
        void remove(std::string_view) override {}
    } const settings;

    std::printf("%-32s %10s %10s %8s %10s %8s %6s %10s\n", "library", "read s", "guess s", "ratio", "read cpu", "ratio",
                "rules", "again ms");
    constexpr int kRounds = 5;
    for (const auto& library : libraries) {
        std::vector<double> reads;
        std::vector<double> guesses;
        std::vector<double> readsCpu;
        std::vector<double> guessesCpu;
        std::vector<double> again;
        std::size_t rules = 0;
        for (int round = 0; round < kRounds; ++round) {
            Clock::time_point start = Clock::now();
            double cpu = processorSeconds();
            const library::ReadResult read = library::readLibrary(library.path);
            reads.push_back(secondsSince(start));
            readsCpu.push_back(processorSeconds() - cpu);
            if (!read.document) {
                std::fprintf(stderr, "the reader failed: %s\n", read.message().c_str());
                return 1;
            }
            start = Clock::now();
            cpu = processorSeconds();
            const core::LocationContext context = core::locationContextFor(library.path, environment);
            rules = core::locationRulesFor(*read.document, context, {}).size();
            guesses.push_back(secondsSince(start));
            guessesCpu.push_back(processorSeconds() - cpu);
            // What a plan after a tick asks: the guesses of a document already guessed.
            (void)core::sourceLocationMap(read.document, library.path, settings, environment);
            start = Clock::now();
            (void)core::sourceLocationMap(read.document, library.path, settings, environment);
            again.push_back(secondsSince(start));
        }
        const double read = median(reads);
        const double guess = median(guesses);
        const double readCpu = median(readsCpu);
        const double guessCpu = median(guessesCpu);
        std::printf("%-32s %10.3f %10.4f %7.1f%% %10.3f %7.1f%% %6zu %10.3f\n", library.name, read, guess,
                    100.0 * guess / read, readCpu, 100.0 * guessCpu / readCpu, rules, 1000.0 * median(again));
    }
    std::printf("(medians of %d rounds, on the clock and in processor time; the guesses are to cost at most 10%%\n"
                " of the read; \"again\": the map of a document guessed already, as each plan after a tick asks)\n",
                kRounds);
    return 0;
}
