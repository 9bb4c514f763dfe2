// Times a whole load (the loading task without its pauses) against the reader alone on the
// same two files: a 300,000-track source and a 100,000-track target made by make-library.
//
//   bench_load [CACHE_FOLDER]    (default /tmp/quarrow-bench; the libraries are made there once)

#include "core/app_state.h"
#include "core/load_rows.h"
#include "core/selection_order.h"
#include "core/tasks.h"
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
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class InlineMainThread final : public core::MainThread {
public:
    void invokeBlocking(std::function<void()> work) override { work(); }
    void invokeQueued(std::function<void()> work) override { work(); }
};

class QuietWindow final : public core::TaskWindow {
public:
    void startProgress() override {}
    void updateProgress(double) override {}
    void updateStatus(const std::string&) override {}
    void stopProgress() override { succeeded = true; }
    void stopSuccess(const std::string&) override {}
    void stopError(const std::string&) override {}
    void stopSevere(const std::string& text) override { failure = text; }
    void reloadPlaylistTable() override {}
    void reloadArtistTable() override {}
    bool isSynchronizeOn() override { return false; }
    std::optional<std::string> runSavePanel(const std::string&, const std::string&) override { return std::nullopt; }
    bool succeeded = false;
    std::string failure;
};

class FixedSettings final : public core::Settings {
public:
    FixedSettings(std::string source, std::string target) : m_source(std::move(source)), m_target(std::move(target)) {}
    std::optional<std::string> stringValue(std::string_view key) const override
    {
        if (key == core::kSettingSourceLibrary) {
            return m_source;
        }
        if (key == core::kSettingTargetLibrary) {
            return m_target;
        }
        return std::nullopt;
    }
    std::optional<bool> boolValue(std::string_view) const override { return std::nullopt; }
    void setString(std::string_view, const std::string&) override {}
    void setBool(std::string_view, bool) override {}
    void remove(std::string_view) override {}

private:
    std::string m_source;
    std::string m_target;
};

class KeyTexts final : public core::Texts {
public:
    std::string text(std::string_view key) const override { return std::string(key); }
};

// Returns the path of a make-library output with this many tracks, making it when absent.
std::string generatedLibrary(const std::filesystem::path& cache, int tracks)
{
    const std::filesystem::path path = cache / ("lib-" + std::to_string(tracks) + ".xml");
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        return path.string();
    }
    std::filesystem::create_directories(cache, error);
    const std::string tool = std::string(QUARROW_SHARED_DIR) + "/tools/make-library";
    const std::string part = path.string() + ".part";
    std::fprintf(stderr, "making %s ...\n", path.c_str());
    const std::string command = "'" + tool + "' --tracks " + std::to_string(tracks) + " --output '" + part +
                                "' && mv '" + part + "' '" + path.string() + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "could not make %s with %s\n", path.c_str(), tool.c_str());
        std::exit(1);
    }
    return path.string();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path cache = argc > 1 ? argv[1] : "/tmp/quarrow-bench";
    const std::string sourcePath = generatedLibrary(cache, 300000);
    const std::string targetPath = generatedLibrary(cache, 100000);
    std::error_code error;
    const double megabytes = static_cast<double>(std::filesystem::file_size(sourcePath, error) +
                                                 std::filesystem::file_size(targetPath, error)) /
                             1e6;

    constexpr int kRounds = 6;
    std::vector<double> ratios;  // load over reader, round by round
    double bestRead = 1e30;
    double bestLoad = 1e30;
    double bestRows = 1e30;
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
        return seconds;
    };
    // Runs the whole loading task, as the window does but without its pauses.
    auto wholeLoad = [&]() -> double {
        core::AppState state;
        InlineMainThread mainThread;
        QuietWindow window;
        FixedSettings settings(sourcePath, targetPath);
        const KeyTexts texts;
        core::TaskContext context{
            .state = state,
            .mainThread = mainThread,
            .window = window,
            .settings = settings,
            .texts = texts,
            .environment = {},
            .pause = [] {},
            .isApplicationRunning = [](std::string_view) { return false; },
        };
        const Clock::time_point start = Clock::now();
        core::threadLoad(context);
        const double seconds = secondsSince(start);
        if (!window.succeeded) {
            std::fprintf(stderr, "the load failed: %s\n", window.failure.c_str());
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
    std::printf("  load / reader, best times:  %8.3f    (target <= 1.3)\n", bestLoad / bestRead);
    std::printf("  load / reader, median of the rounds: %5.3f\n", medianRatio);
    std::printf("  peak resident memory:       %8.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return bestLoad / bestRead <= 1.3 ? 0 : 2;
}
