// SPDX-License-Identifier: GPL-3.0-or-later
// Playlist files in a synchronizing run: one per ticked playlist, naming the copies
// in the playlist's order, kept in step from run to run, and none when it is off.

#include "extract_fixture.h"
#include "m3u8_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quarrow::test {
namespace {

// Runs whole extractions on a sandboxed music folder and checks the playlist files left beside the
// copies. SetUp() builds a library of three real audio files, one missing file and one stream,
// ticks the playlists other than the master, and turns on both synchronizing and playlist files. A
// test then changes ticks or settings, calls extract() once per run and looks at the export folder
// through otherNames() and seedsOf(). The host and its folder last for the whole test, so a second
// extract() acts as the next run over what the first one left.
class ExtractPlaylists : public ::testing::Test {
protected:
    void SetUp() override
    {
        music = sandbox / "Music";
        // The source names hold characters a FAT name can't (":", "?", "*"), an accented letter,
        // an upper-case extension and a leading "#", which a playlist reader would take for a
        // comment. None of them may reach a playlist, since the copies are named by persistent ID.
        const std::vector<std::pair<std::string, fs::path>> files = {
            {"one", music / "L\u00E9a" / "Un: deux?.mp3"},
            {"two", music / "B" / "two song.M4A"},
            {"five", music / "C" / "#Five*.mp3"},
        };
        // The seed decides the bytes, so a copy can be traced back to its source by content alone.
        for (const auto& [seed, path] : files) {
            writeFile(path, audioBytes(seed));
        }
        // Tracks 3 and 4 can't be copied. The playlists cover a repeated track, a folder with a
        // child, two names that differ in case alone, one playlist with nothing that can be copied
        // (including an entry without an ID and the unknown ID 99), and a device name reserved on
        // Windows.
        host.setSource(libraryText(
            {
                {.id = 1,
                 .persistentId = "P1",
                 .artist = "L\u00E9a Moreau",
                 .location = core::fileUrlForFile(files[0].second),
                 .name = "One",
                 .totalTime = 215400},
                {.id = 2,
                 .persistentId = "P2",
                 .artist = "R&amp;B",
                 .location = core::fileUrlForFile(files[1].second),
                 .name = "Two"},
                {.id = 3,
                 .persistentId = "P3",
                 .artist = "Gone",
                 .location = core::fileUrlForFile(music / "missing.mp3"),
                 .name = "Three"},
                {.id = 4, .persistentId = "P4", .location = "http://radio.example.com/live.mp3", .name = "Stream"},
                {.id = 5,
                 .persistentId = "P5",
                 .artist = "Cinq",
                 .location = core::fileUrlForFile(files[2].second),
                 .name = "Five",
                 .totalTime = 1000},
            },
            {
                {.name = "Library", .persistentId = "MASTER", .items = {1, 2, 3, 4, 5}, .master = true},
                {.name = "Road Trip", .persistentId = "ROAD", .items = {5, 1, 3, 2, 1}},
                {.name = "Moods", .persistentId = "MOODS", .items = {1, 2, 5}, .folder = true},
                {.name = "Calm &amp; Night?", .persistentId = "CALM", .items = {2, 1}, .parent = "MOODS"},
                {.name = "road trip", .persistentId = "ROAD2", .items = {2}},
                {.name = "Lost", .persistentId = "LOST", .items = {3, 4, std::nullopt, 99}},
                {.name = "CON", .persistentId = "CON", .items = {1}},
            }));
        for (const auto& [name, id] : std::vector<std::pair<std::string, std::string>>{{"Road Trip", "ROAD"},
                                                                                       {"Moods", "MOODS"},
                                                                                       {"Calm &amp; Night?", "CALM"},
                                                                                       {"road trip", "ROAD2"},
                                                                                       {"Lost", "LOST"},
                                                                                       {"CON", "CON"}}) {
            host.state.lists.playlists.push_back(playlistRow(name, id, true));
        }
        host.window.synchronize = true;
        host.settings.booleans["WritePlaylistFiles"] = true;
    }

    std::vector<std::string> extract()
    {
        std::vector<std::string> problems = host.extract();
        // Holds after a second run in the same test too, so endings() has to cover the latest run
        // alone.
        EXPECT_EQ(host.endings().size(), 1u);
        return problems;
    }

    void tick(const std::string& id, bool selected)
    {
        // Rows are matched by ID because "Road Trip" and "road trip" are too easily mixed up by
        // name. An unknown ID changes nothing.
        for (core::SelectionRow& row : host.state.lists.playlists) {
            if (row.playlistPersistentId == id) {
                row.selected = selected;
            }
        }
    }

    /// The names in the export folder that are not copies.
    [[nodiscard]] std::vector<std::string> otherNames() const
    {
        std::vector<std::string> names = namesOfFolder(host.exportFolder);
        // Copies are named after track IDs such as P1, so the first letter tells them apart. A
        // playlist whose file name starts with "P" would be dropped as well; keep such names out
        // of these tests.
        std::erase_if(names, [](const std::string& name) { return name.starts_with("P"); });
        return names;
    }

    /// Reads a playlist file and returns, for each entry in order, the seed of the audio its path names.
    [[nodiscard]] std::vector<std::string> seedsOf(const std::string& name) const
    {
        const fs::path file = host.exportFolder / name;
        const auto tracks = readM3u8(file);
        if (!tracks) {
            // A marker instead of an empty list, so an unreadable file can't pass for a playlist
            // without entries.
            return {"<unreadable>"};
        }
        std::vector<std::string> seeds;
        for (const M3u8Track& track : *tracks) {
            // Entries are resolved against the playlist's own folder, as a player would do.
            const fs::path copy = file.parent_path() / track.path;
            std::string seed = "<missing " + track.path + ">";
            for (const char* known : {"one", "two", "five"}) {
                // The type is checked first so that a missing copy is never read. A file with none
                // of the known contents also keeps the "<missing" marker.
                if (fs::is_regular_file(copy) && readFile(copy) == audioBytes(known)) {
                    seed = known;
                }
            }
            seeds.push_back(seed);
        }
        return seeds;
    }

    // Must stay declared before host, whose initializer uses it; members are built in declaration
    // order.
    Sandbox sandbox;
    ExtractHost host{sandbox};
    fs::path music;
};

TEST_F(ExtractPlaylists, writesAFilePerTickedPlaylistListingItsCopiedTracksInOrder)
{
    const std::vector<std::string> problems = extract();
    // The failed copies are the run's only problems, and no playlist lists them.
    EXPECT_EQ(problems, (std::vector<std::string>{"cant_copy " + core::fileUrlForFile(music / "missing.mp3"),
                                                  "cant_copy http://radio.example.com/live.mp3"}));
    // A folder gets no file of its own, nor does a playlist none of whose tracks was copied.
    EXPECT_EQ(otherNames(), (std::vector<std::string>{".quarrow-playlists", "CON_.m3u8", "Moods - Calm & Night_.m3u8",
                                                      "Road Trip.m3u8", "road trip (2).m3u8"}));
    for (const std::string& name : otherNames()) {
        if (name.ends_with(".m3u8")) {
            expectFatSafe(name);
        }
    }
    // The items are 5, 1, 3, 2, 1. Track 3 was not copied and drops out, while the second 1 stays.
    EXPECT_EQ(seedsOf("Road Trip.m3u8"), (std::vector<std::string>{"five", "one", "two", "one"}));
    EXPECT_EQ(seedsOf("Moods - Calm & Night_.m3u8"), (std::vector<std::string>{"two", "one"}));
    // "road trip" would clash with "Road Trip" where case doesn't count, so the later playlist
    // gets the number.
    EXPECT_EQ(seedsOf("road trip (2).m3u8"), (std::vector<std::string>{"two"}));
    EXPECT_EQ(seedsOf("CON_.m3u8"), (std::vector<std::string>{"one"}));
    // Pins the exact bytes, CRLF line ends included. Lengths go from milliseconds to whole
    // seconds: 1000 gives 1, 215400 gives 215, and a track without a length gives -1.
    EXPECT_EQ(readFile(host.exportFolder / "Road Trip.m3u8"), "#EXTM3U\r\n"
                                                              "#EXTINF:1,Cinq - Five\r\nP5.mp3\r\n"
                                                              "#EXTINF:215,L\u00E9a Moreau - One\r\nP1.mp3\r\n"
                                                              "#EXTINF:-1,R&B - Two\r\nP2.M4A\r\n"
                                                              "#EXTINF:215,L\u00E9a Moreau - One\r\nP1.mp3\r\n");
}

TEST_F(ExtractPlaylists, aSecondRunWithNothingChangedRewritesNothing)
{
    (void)extract();
    // A file replaced by a newly made one gets another inode, even when the contents are equal.
    std::map<std::string, std::uint64_t> inodes;
    for (const std::string& name : otherNames()) {
        inodes[name] = inodeOf(host.exportFolder / name);
    }
    (void)extract();
    for (const std::string& name : otherNames()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(inodeOf(host.exportFolder / name), inodes[name]);
    }
    // The lookup above adds any new name to the map, so this comparison is the one that catches a
    // file that has disappeared.
    EXPECT_EQ(otherNames().size(), inodes.size());
}

TEST_F(ExtractPlaylists, keepsExactlyTheTickedPlaylistsAndNeverTheUsersFiles)
{
    (void)extract();
    writeFile(host.exportFolder / "Mine.m3u8", "#EXTM3U\nmine\n");
    writeFile(host.exportFolder / "calm.m3u8", "#EXTM3U\nalso mine\n");

    tick("ROAD", false);
    (void)extract();
    // With ROAD unticked its name is free, so "road trip (2)" becomes plain "road trip". The list
    // is in byte order, upper case before lower.
    EXPECT_EQ(otherNames(), (std::vector<std::string>{".quarrow-playlists", "CON_.m3u8", "Mine.m3u8",
                                                      "Moods - Calm & Night_.m3u8", "calm.m3u8", "road trip.m3u8"}));
    EXPECT_EQ(seedsOf("road trip.m3u8"), (std::vector<std::string>{"two"}));

    // Turned off, every file of ours goes with the next run and the folder holds what it held before.
    host.settings.booleans["WritePlaylistFiles"] = false;
    (void)extract();
    EXPECT_EQ(otherNames(), (std::vector<std::string>{"Mine.m3u8", "calm.m3u8"}));
    EXPECT_EQ(readFile(host.exportFolder / "Mine.m3u8"), "#EXTM3U\nmine\n");
    EXPECT_EQ(readFile(host.exportFolder / "calm.m3u8"), "#EXTM3U\nalso mine\n");
}

TEST_F(ExtractPlaylists, offOrWithoutSynchronizingNoPlaylistFileIsWritten)
{
    // Erased rather than set to false: a setting that was never stored counts as off.
    host.settings.booleans.erase("WritePlaylistFiles");
    EXPECT_EQ(extract().size(), 2u);
    EXPECT_EQ(namesOfFolder(host.exportFolder), (std::vector<std::string>{"P1.mp3", "P2.M4A", "P5.mp3"}));
    EXPECT_EQ(host.endings(), std::vector<std::string>{"stopSuccess(message.extract_problem) wait"});
    for (const std::string& call : host.window.calls) {
        EXPECT_EQ(call.find("status.write_playlists"), std::string::npos);
    }

    // Starts from no folder at all, so anything the run without synchronizing wrote would show. It
    // reports no problems either, although two tracks can't be copied, so it doesn't attempt the
    // copies.
    fs::remove_all(host.exportFolder);
    host.settings.booleans["WritePlaylistFiles"] = true;
    host.window.synchronize = false;
    EXPECT_TRUE(extract().empty());
    EXPECT_FALSE(fs::exists(host.exportFolder));
}

}  // namespace
}  // namespace quarrow::test
