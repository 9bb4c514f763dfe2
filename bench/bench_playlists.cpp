// SPDX-License-Identifier: GPL-3.0-or-later
// Times the playlists for a media server against the reader: every playlist of a 300,000-track
// library (as --all chooses them) with its audio files laid out (make-library --audio-dir), named under a base, written
// into an empty folder and then once more with nothing changed.
//
//   bench_playlists [CACHE_FOLDER] [every]    (default /tmp/quarrow-bench; the library is made there
//   once; "every": every playlist of the file, the master playlist of all tracks too)

#include "bench/bench_support.h"
#include "core/load/load_rows.h"
#include "core/playlists/server_playlists.h"
#include "library/lookups.h"
#include "library/plist_reader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace quarrow;
using bench::Clock;
using bench::secondsSince;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path cache = argc > 1 ? argv[1] : "/tmp/quarrow-bench";
    const bool every = argc > 2 && std::string_view(argv[2]) == "every";
    const std::string sourcePath = bench::makeLibrary(cache, 300000, cache / "media");
    const std::filesystem::path out = cache / "server-playlists";

    constexpr int kRounds = 5;
    std::vector<double> reads;
    std::vector<double> makes;
    std::vector<double> firstWrites;
    std::vector<double> secondRuns;
    std::vector<double> ratios;  // the first run (made and written) over the reader, round by round
    std::size_t playlistCount = 0;
    std::size_t entries = 0;
    std::size_t leftOut = 0;
    for (int round = 0; round < kRounds; ++round) {
        const Clock::time_point readStart = Clock::now();
        const library::ReadResult read = library::readLibrary(sourcePath);
        const double readSeconds = secondsSince(readStart);
        if (!read.document) {
            std::fprintf(stderr, "the reader failed: %s\n", read.message().c_str());
            return 1;
        }
        // The playlists --all writes: the rows of the list (every one but iTunes' library and music).
        std::vector<std::string> ids;
        for (const core::SelectionRow& row : core::buildPlaylistRows(*read.document, nullptr)) {
            if (row.playlistPersistentId) {
                ids.push_back(*row.playlistPersistentId);
            }
        }
        if (every) {
            ids.clear();
            for (const library::Value playlist : read.document->root().find("Playlists").elements()) {
                if (const auto id = library::getPersistentIdFromPlaylist(playlist)) {
                    ids.emplace_back(*id);
                }
            }
        }

        std::error_code error;
        std::filesystem::remove_all(out, error);
        std::filesystem::create_directories(out, error);
        const Clock::time_point makeStart = Clock::now();
        const core::LocationMap map;
        const core::SourceFiles files{&map, core::musicFolderStatus(*read.document, map).foundAt};
        const core::ServerPlaylistsRequest request{
            .playlistIds = ids, .folder = out, .form = core::ServerPathForm::Base, .base = "/music/"};
        const std::vector<core::ServerPlaylist> playlists = core::serverPlaylists(*read.document, files, request);
        const double makeSeconds = secondsSince(makeStart);
        const Clock::time_point writeStart = Clock::now();
        const core::PlaylistFilesReport report = core::writeServerPlaylists(out, playlists, false);
        const double writeSeconds = secondsSince(writeStart);
        if (!report.notWritten.empty()) {
            std::fprintf(stderr, "%zu files not written\n", report.notWritten.size());
            return 1;
        }

        // Again, a fresh map as a new run has it: every file is looked up again, nothing is written.
        const Clock::time_point secondStart = Clock::now();
        const core::LocationMap again;
        const core::SourceFiles againFiles{&again, core::musicFolderStatus(*read.document, again).foundAt};
        const core::PlaylistFilesReport second =
            core::writeServerPlaylists(out, core::serverPlaylists(*read.document, againFiles, request), false);
        const double secondSeconds = secondsSince(secondStart);
        if (!second.written.empty()) {
            std::fprintf(stderr, "the second run wrote %zu files\n", second.written.size());
            return 1;
        }

        reads.push_back(readSeconds);
        makes.push_back(makeSeconds);
        firstWrites.push_back(writeSeconds);
        secondRuns.push_back(secondSeconds);
        ratios.push_back((makeSeconds + writeSeconds) / readSeconds);
        playlistCount = playlists.size();
        entries = 0;
        leftOut = 0;
        for (const core::ServerPlaylist& playlist : playlists) {
            entries += playlist.entryCount;
            leftOut += playlist.leftOut.size();
        }
    }
    std::printf("library: %s, %zu playlists, %zu entries, %zu left out (streams, cloud tracks)\n", sourcePath.c_str(),
                playlistCount, entries, leftOut);
    std::printf("reader:                      %7.3f s (median of %d)\n", median(reads), kRounds);
    std::printf("playlists made:              %7.3f s\n", median(makes));
    std::printf("files written (first run):   %7.3f s\n", median(firstWrites));
    std::printf("second run (nothing written):%7.3f s\n", median(secondRuns));
    std::printf("first run / reader:          %7.2f x (median of the rounds' ratios; target 1.3 x)\n", median(ratios));
    return 0;
}
