// SPDX-License-Identifier: GPL-3.0-or-later
// Playlist files in a synchronizing run: one per ticked playlist, naming the copies
// in the playlist's order, kept in step from run to run, and none when it is off.

#include "core/playlists/playlist_names.h"
#include "support/case_insensitive_mount.h"
#include "support/extract_fixture.h"
#include "support/m3u8_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace quarrow::test {
namespace {

// Runs synchronizing exports over a small library and checks the playlist files that appear beside
// the copied tracks. SetUp builds the music, the library text and ticked rows for the playlists
// other than the master; the fixture's tests then change ticks, settings or folders around calls
// to extract. Checks go by the folder's names, by the audio a listed path leads to, and by inode
// or write time where nothing may be rewritten. The generated and corpus tests load whole library
// files through one shared helper, which derives the expected lists from the exported library and
// compares them with the disk.
class ExtractPlaylists : public ::testing::Test {
protected:
    void SetUp() override
    {
        music = sandbox / "Music";
        // Each seed fixes the content of one file, which lets seedsOf recognize a copy whatever it
        // is called. The paths hold an accent, a colon, a question mark, an asterisk and a leading
        // #, none of which reaches the copy's name: that is the persistent id plus the source's
        // extension, so "#Five*.mp3" becomes P5.mp3.
        const std::vector<std::pair<std::string, fs::path>> files = {
            {"one", music / "L\u00E9a" / "Un: deux?.mp3"},
            {"two", music / "B" / "two song.M4A"},
            {"five", music / "C" / "#Five*.mp3"},
        };
        for (const auto& [seed, path] : files) {
            writeFile(path, audioBytes(seed));
        }
        // Tracks 1, 2 and 5 can be copied; 3 names a file that is never written and 4 is a stream.
        // Road Trip repeats track 1 and includes the missing 3, "road trip" differs from it only
        // in letter case, Calm sits inside the folder Moods, and Lost has nothing to copy: besides
        // 3 and 4 it holds an entry without an id and the id 99, which no track has.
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
        // The folder Moods gets a ticked row like the others, so its lack of a file must come from
        // its being a folder, not from a missing tick. The master playlist has no row here.
        for (const auto& [name, id] : std::vector<std::pair<std::string, std::string>>{{"Road Trip", "ROAD"},
                                                                                       {"Moods", "MOODS"},
                                                                                       {"Calm &amp; Night?", "CALM"},
                                                                                       {"road trip", "ROAD2"},
                                                                                       {"Lost", "LOST"},
                                                                                       {"CON", "CON"}}) {
            host.state.lists.playlists.push_back(playlistRow(name, id, true));
        }
        // Both this flag and the setting below are needed: with either one off, a run writes no
        // playlist file.
        host.window.synchronize = true;
        host.settings.booleans["WritePlaylistFiles"] = true;
    }

    // A run must report exactly one ending, even when it had to stop and start again to ask about
    // creating the export folder. The problems are handed back unchecked, since how many are right
    // depends on the test.
    std::vector<std::string> extract()
    {
        std::vector<std::string> problems = host.extract();
        EXPECT_EQ(host.endings().size(), 1u);
        return problems;
    }

    // Matches by persistent id because names are no safe key here: "Road Trip" and "road trip" are
    // two playlists. An id without a row changes nothing.
    void tick(const std::string& id, bool selected)
    {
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
        // Copies are told apart by their first letter alone, as the persistent ids of the copied
        // tracks begin with P. A playlist used with this helper must therefore not have a file
        // name starting with a capital P, or it would vanish from the result.
        std::erase_if(names, [](const std::string& name) { return name.starts_with("P"); });
        return names;
    }

    /// Reads a playlist file and returns, for each entry in order, the seed of the audio its path names.
    [[nodiscard]] std::vector<std::string> seedsOf(const std::string& name) const
    {
        const fs::path file = host.exportFolder / name;
        const auto tracks = readM3u8(file);
        if (!tracks) {
            // The marker matches no seed, so an unreadable file fails the caller's comparison
            // instead of passing for an empty playlist.
            return {"<unreadable>"};
        }
        std::vector<std::string> seeds;
        for (const M3u8Track& track : *tracks) {
            // Paths in a playlist file are resolved against the folder that holds it, as a player
            // would do, so the entry P5.mp3 means the copy lying next to it.
            const fs::path copy = file.parent_path() / track.path;
            // This text stays when the path leads to no regular file, and also when the file's
            // content belongs to none of the known seeds. The failed comparison then shows the
            // path.
            std::string seed = "<missing " + track.path + ">";
            for (const char* known : {"one", "two", "five"}) {
                if (fs::is_regular_file(copy) && readFile(copy) == audioBytes(known)) {
                    seed = known;
                }
            }
            seeds.push_back(seed);
        }
        return seeds;
    }

    Sandbox sandbox;
    ExtractHost host{sandbox};
    fs::path music;
};

// Compares the folder's names first, then the entries by content, then one file byte for byte.
// Road Trip's items 5, 1, 3, 2, 1 must come out as five, one, two, one: the missing track 3 drops
// out without disturbing the order, and the repeated track 1 is listed twice.
TEST_F(ExtractPlaylists, writesAFilePerTickedPlaylistListingItsCopiedTracksInOrder)
{
    const std::vector<std::string> problems = extract();
    // The failed copies (a missing file, a stream) are the run's only problems, and no playlist
    // lists them.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("missing.mp3"), std::string::npos) << problems[0];
    // A folder gets no file of its own, nor does a playlist none of whose tracks was copied.
    EXPECT_EQ(otherNames(), (std::vector<std::string>{".quarrow-playlists", "CON_.m3u8", "Moods - Calm & Night_.m3u8",
                                                      "Road Trip.m3u8", "road trip (2).m3u8"}));
    for (const std::string& name : otherNames()) {
        if (name.ends_with(".m3u8")) {
            expectFatSafe(name);
        }
    }
    EXPECT_EQ(seedsOf("Road Trip.m3u8"), (std::vector<std::string>{"five", "one", "two", "one"}));
    EXPECT_EQ(seedsOf("Moods - Calm & Night_.m3u8"), (std::vector<std::string>{"two", "one"}));
    EXPECT_EQ(seedsOf("road trip (2).m3u8"), (std::vector<std::string>{"two"}));
    EXPECT_EQ(seedsOf("CON_.m3u8"), (std::vector<std::string>{"one"}));
    // Fixes the exact bytes, line ends included. Total times are in milliseconds and are written
    // as whole seconds, so 215400 gives 215 and 1000 gives 1, while track 2 has no time and gets
    // -1. The artist written as an XML entity in the library appears here as plain R&B.
    EXPECT_EQ(readFile(host.exportFolder / "Road Trip.m3u8"), "#EXTM3U\r\n"
                                                              "#EXTINF:1,Cinq - Five\r\nP5.mp3\r\n"
                                                              "#EXTINF:215,L\u00E9a Moreau - One\r\nP1.mp3\r\n"
                                                              "#EXTINF:-1,R&B - Two\r\nP2.M4A\r\n"
                                                              "#EXTINF:215,L\u00E9a Moreau - One\r\nP1.mp3\r\n");
}

// Relies on a replaced file getting another inode than the one it had. The record file
// .quarrow-playlists is among the names checked, so it must be left alone as well.
TEST_F(ExtractPlaylists, aSecondRunWithNothingChangedRewritesNothing)
{
    (void)extract();
    std::map<std::string, std::uint64_t> inodes;
    for (const std::string& name : otherNames()) {
        inodes[name] = inodeOf(host.exportFolder / name);
    }
    (void)extract();
    for (const std::string& name : otherNames()) {
        SCOPED_TRACE(name);
        // A name that is new after the second run also fails here: the lookup adds it to the map
        // with inode 0, which no real file has.
        EXPECT_EQ(inodeOf(host.exportFolder / name), inodes[name]);
    }
    // Catches the opposite case, a file that the second run took away, which the loop above would
    // not visit.
    EXPECT_EQ(otherNames().size(), inodes.size());
}

// Puts two playlist files of the user's beside the exported ones, then unticks a playlist and
// finally turns the setting off. Both files must survive both steps unchanged, though they have
// the same extension as the files that are removed.
TEST_F(ExtractPlaylists, keepsExactlyTheTickedPlaylistsAndNeverTheUsersFiles)
{
    (void)extract();
    writeFile(host.exportFolder / "Mine.m3u8", "#EXTM3U\nmine\n");
    writeFile(host.exportFolder / "calm.m3u8", "#EXTM3U\nalso mine\n");

    tick("ROAD", false);
    (void)extract();
    // With Road Trip gone nothing competes for the name any more, so the remaining playlist moves
    // from "road trip (2).m3u8" to "road trip.m3u8" and the numbered file disappears.
    EXPECT_EQ(otherNames(), (std::vector<std::string>{".quarrow-playlists", "CON_.m3u8", "Mine.m3u8",
                                                      "Moods - Calm & Night_.m3u8", "calm.m3u8", "road trip.m3u8"}));
    EXPECT_EQ(seedsOf("road trip.m3u8"), (std::vector<std::string>{"two"}));

    // Turned off, every file of ours goes with the next run and the folder holds what it held before.
    host.settings.booleans["WritePlaylistFiles"] = false;
    (void)extract();
    // The record .quarrow-playlists goes together with the files.
    EXPECT_EQ(otherNames(), (std::vector<std::string>{"Mine.m3u8", "calm.m3u8"}));
    EXPECT_EQ(readFile(host.exportFolder / "Mine.m3u8"), "#EXTM3U\nmine\n");
    EXPECT_EQ(readFile(host.exportFolder / "calm.m3u8"), "#EXTM3U\nalso mine\n");
}

TEST_F(ExtractPlaylists, offOrWithoutSynchronizingNoPlaylistFileIsWritten)
{
    // Erased rather than set to false: a setting that was never stored must count as off. The two
    // problems of the failed copies are still reported, as the copying itself does not depend on
    // it.
    host.settings.booleans.erase("WritePlaylistFiles");
    EXPECT_EQ(extract().size(), 2u);
    EXPECT_EQ(namesOfFolder(host.exportFolder), (std::vector<std::string>{"P1.mp3", "P2.M4A", "P5.mp3"}));
    EXPECT_EQ(host.endings(), std::vector<std::string>{"stopSuccess(message.extract_problem) wait"});
    for (const std::string& call : host.window.calls) {
        // The run must not announce a step that it does not perform.
        EXPECT_EQ(call.find("status.write_playlists"), std::string::npos);
    }

    // Removing the folder first makes the last check meaningful: if it exists afterwards, the run
    // without synchronizing created it. No problems are expected either, since nothing is copied.
    fs::remove_all(host.exportFolder);
    host.settings.booleans["WritePlaylistFiles"] = true;
    host.window.synchronize = false;
    EXPECT_TRUE(extract().empty());
    EXPECT_FALSE(fs::exists(host.exportFolder));
}

/// Loads source into host as the window does, ticks every playlist and exports with playlist
/// files, then checks that the export folder holds one readable, FAT-safe file for each playlist
/// that is no folder and has copied tracks, naming exactly those copies in the playlist's order,
/// and that a second load and export rewrites none of them.
void expectAFilePerPlaylist(ExtractHost& host, const fs::path& source, std::size_t atLeast)
{
    host.window.synchronize = true;
    host.settings.booleans["WritePlaylistFiles"] = true;
    host.settings.strings["SourceLibrary"] = source.string();
    // Names a file that does not exist, so the first run starts without an earlier export to take
    // copies from.
    host.settings.strings["TargetLibrary"] = (source.parent_path() / "none.xml").string();
    core::TaskContext context = host.context();
    core::threadLoad(context);
    for (core::SelectionRow& row : host.state.lists.playlists) {
        row.selected = true;
    }
    (void)host.extract();
    // A failed ASSERT returns from this helper only, which is why it has to be a void function;
    // the calling test goes on after it.
    ASSERT_EQ(host.endings().size(), 1u);
    ASSERT_TRUE(host.endings()[0].starts_with("stopSuccess(")) << host.endings()[0];

    // What each playlist must list: its items' copies, in order, where the track was copied.
    const library::LibraryPtr exported = host.state.targetLibrary();
    const library::LibraryPtr sourceLibrary = host.state.sourceLibrary();
    // A multiset, because two playlists may list the same copies and each must still have its own
    // file. Names are left out of the comparison, as they are changed to fit the disk.
    std::multiset<std::vector<std::string>> expected;
    for (const core::SelectionRow& row : host.state.lists.playlists) {
        const library::Value playlist =
            library::getPlaylistWithPersistentId(*row.playlistPersistentId, sourceLibrary.get());
        if (playlist.find("Folder").asBoolean().value_or(false)) {
            continue;
        }
        std::vector<std::string> copies;
        for (const std::int64_t id : itemIds(playlist)) {
            // A track that was not copied is absent from the exported library. The lookups then
            // yield no location, no path comes out of it, and the item is skipped without a gap in
            // the order.
            const library::Value track = exported->root().find("Tracks").find(std::to_string(id));
            if (const auto file = core::pathFromFileUrl(stringOf(track.find("Location")))) {
                copies.push_back(file->filename().string());
            }
        }
        if (!copies.empty()) {
            // A playlist without copies expects no file, in line with the rule that empty ones are
            // not written.
            expected.insert(copies);
        }
    }
    // Guards against a comparison of two empty sets: the caller says how many playlists its
    // library must at least yield.
    ASSERT_GE(expected.size(), atLeast);

    std::multiset<std::vector<std::string>> found;
    std::set<std::string> caseKeys;
    std::map<std::string, std::uint64_t> inodes;
    for (const std::string& name : namesOfFolder(host.exportFolder)) {
        if (!name.ends_with(".m3u8")) {
            continue;
        }
        SCOPED_TRACE(name);
        expectFatSafe(name);
        // Inserting fails when an earlier name has the same case key, which means the two files
        // could not both exist on a case-insensitive disk.
        EXPECT_TRUE(caseKeys.insert(core::fileNameCaseKey(name)).second) << "two names differ only in letter case";
        const auto tracks = readM3u8(host.exportFolder / name);
        ASSERT_TRUE(tracks);
        std::vector<std::string> paths;
        for (const M3u8Track& track : *tracks) {
            EXPECT_TRUE(fs::is_regular_file(host.exportFolder / track.path)) << track.path;
            // The path is compared as it stands with the bare file name expected above, so an
            // entry with a folder in front would not match.
            paths.push_back(track.path);
        }
        found.insert(paths);
        inodes[name] = inodeOf(host.exportFolder / name);
    }
    EXPECT_EQ(found, expected);

    // Loaded again and exported again: nothing is rewritten.
    host.settings.strings["TargetLibrary"] = host.output.string();
    core::TaskContext again = host.context();
    core::threadLoad(again);
    (void)host.extract();
    for (const auto& [name, inode] : inodes) {
        EXPECT_EQ(inodeOf(host.exportFolder / name), inode) << name;
    }
}

TEST(ExtractPlaylistsGenerated, aGeneratedLibraryGetsOneFilePerPlaylistInItsOrderAndKeepsThem)
{
    const fs::path tool = fs::path(QUARROW_SHARED_DIR) / "tools" / "make-library";
    if (!fs::exists(tool)) {
        GTEST_SKIP() << "no make-library at " << tool;
    }
    Sandbox sandbox;
    const fs::path source = sandbox / "library.xml";
    // The generator also writes the audio files, below the sandbox. The quotes keep paths with
    // spaces in one piece for the shell.
    const std::string command = "'" + tool.string() + "' --tracks 400 --playlists 40 --audio-dir '" +
                                (sandbox / "audio").string() + "' --output '" + source.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ExtractHost host(sandbox);
    expectAFilePerPlaylist(host, source, 20);
}

TEST(ExtractPlaylistsCorpus, everyCorpusLibraryWithPlaylistsGetsTheirFiles)
{
    const fs::path corpus = fs::path(QUARROW_SHARED_DIR) / "corpus" / "real";
    if (!fs::is_directory(corpus)) {
        GTEST_SKIP() << "no corpus at " << corpus;
    }
    int withFiles = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        const std::string text = readFile(entry.path());
        // Without playlists or any file location there is nothing that could produce a playlist
        // file, so such a library is passed over.
        if (text.find("<key>Playlists</key>") == std::string::npos ||
            text.find("<key>Location</key>") == std::string::npos) {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        // The library's music moved into the sandbox: each file URL's path now lies below it,
        // where a small file stands in for each track.
        Sandbox sandbox;
        const std::string moved = "file://localhost" + core::percentEncodePath((sandbox / "disk").string()) + "/";
        std::string relocated;
        // Replaces both spellings of a local URL in one pass. npos is the largest value, so the
        // minimum picks whichever form comes next and is npos only when neither is left; the rest
        // of the text is then added and the loop ends.
        for (std::size_t position = 0;;) {
            const std::size_t local = text.find("file://localhost/", position);
            const std::size_t bare = text.find("file:///", position);
            const std::size_t next = std::min(local, bare);
            if (next == std::string::npos) {
                relocated += text.substr(position);
                break;
            }
            relocated += text.substr(position, next - position) + moved;
            position = next + (next == local ? 17 : 8);
        }
        const fs::path source = sandbox / "library.xml";
        writeFile(source, relocated);
        const library::LibraryPtr library = library::readLibrary(source).document;
        if (!library) {
            continue;  // malformed on purpose, or not a library
        }
        for (const library::Entry track : library->root().find("Tracks").entries()) {
            const auto file = core::pathFromFileUrl(stringOf(track.value.find("Location")));
            // Writes only below the sandbox's disk folder, whatever the library names, and skips a
            // location that ends in a slash and so has no file name. The track's key seeds the
            // content, which keeps the files apart.
            if (file && file->string().starts_with((sandbox / "disk").string()) && !file->filename().empty()) {
                writeFile(*file, audioBytes(std::string(track.key)));
            }
        }
        ExtractHost host(sandbox);
        // Zero is enough here, since a single library may have no playlist with a copied track.
        // The count at the end makes sure that the test as a whole has seen playlist files.
        expectAFilePerPlaylist(host, source, 0);
        const std::vector<std::string> names = namesOfFolder(host.exportFolder);
        // Adds the truth value, so a library counts once however many playlist files it produced.
        withFiles +=
            std::any_of(names.begin(), names.end(), [](const std::string& name) { return name.ends_with(".m3u8"); });
    }
    EXPECT_GT(withFiles, 3);
}

TEST_F(ExtractPlaylists, aFatStickTakesEveryNameAndASecondRunChangesNothing)
{
    const fs::path stickFolder = sandbox / "stick";
    // A local object is destroyed before the fixture's members, so the mount goes away before the
    // sandbox that holds its image and mount point.
    const CaseInsensitiveMount stick(sandbox / "stick.img", stickFolder);
    if (!stick.mounted()) {
        GTEST_SKIP() << stick.why();
    }
    // At 300 characters the name exceeds the 255 that a FAT long name can hold, so it has to be
    // cut. The variant with a final y differs only beyond the cut, and the two must still end up
    // as different files.
    const std::string long300(300, 'x');
    // Each emoji takes four bytes in UTF-8, so 75 of them make 300 bytes. A cut that counted bytes
    // without regard to characters could split one.
    const std::string emoji300 = [] {
        std::string text;
        while (text.size() < 300) {
            text += "\U0001F3B8";
        }
        return text;
    }();
    std::vector<PlaylistData> playlists = {
        {.name = "Library", .persistentId = "MASTER", .items = {1, 2, 5}, .master = true}};
    // Covers characters FAT forbids, a control character, trailing dots, a name of dots alone,
    // reserved device names with and without an extension, names equal but for case (also beyond
    // ASCII), and names that are too long.
    const std::vector<std::string> names = {"a<b>c:d\"e/f\\g|h?i*j",
                                            "Tab\there",
                                            "Dots. . .",
                                            "..",
                                            "CON",
                                            "nul.mix",
                                            "COM1",
                                            "Mix",
                                            "MIX",
                                            "mix",
                                            long300,
                                            long300 + "y",
                                            emoji300,
                                            "\u00C9t\u00E9",
                                            "\u00E9t\u00E9",
                                            "Caf\u00E9 \u2615"};
    host.state.lists.playlists.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string id = "PL" + std::to_string(i);
        playlists.push_back({.name = escapeXml(names[i]), .persistentId = id, .items = {5, 1, 2}});
        host.state.lists.playlists.push_back(playlistRow(names[i], id, true));
    }
    std::vector<TrackData> tracks;
    for (const auto& [id, seed, name] : std::vector<std::tuple<int, std::string, std::string>>{
             {1, "one", "One.mp3"}, {2, "two", "Two.m4a"}, {5, "five", "Five.mp3"}}) {
        writeFile(music / name, audioBytes(seed));
        tracks.push_back({.id = id,
                          .persistentId = "P" + std::to_string(id),
                          .location = core::fileUrlForFile(music / name),
                          .name = name});
    }
    host.setSource(libraryText(tracks, playlists));
    host.exportFolder = stickFolder / "Music";
    // The run takes its folder from the setting, while the helpers here read host.exportFolder, so
    // both must be changed together.
    host.settings.strings["ExportFolder"] = host.exportFolder.string();

    EXPECT_TRUE(extract().empty());
    std::vector<std::string> written = otherNames();
    std::erase(written, ".quarrow-playlists");
    // Two playlists whose names fell together on the stick would leave fewer files than playlists,
    // so the count proves that the names were kept apart.
    EXPECT_EQ(written.size(), names.size()) << "every playlist has its file on the stick";
    std::map<std::string, std::pair<std::uint64_t, std::int64_t>> stamps;
    for (const std::string& name : written) {
        SCOPED_TRACE(name);
        expectFatSafe(name);
        EXPECT_EQ(seedsOf(name), (std::vector<std::string>{"five", "one", "two"}));
        struct stat status {};
        ASSERT_EQ(::stat((host.exportFolder / name).c_str(), &status), 0);
        stamps[name] = {status.st_ino, status.st_mtim.tv_sec * 1000000000 + status.st_mtim.tv_nsec};
    }

    ::sleep(2);  // FAT keeps times to 2 s, exFAT to 10 ms: a rewrite would show
    EXPECT_TRUE(extract().empty());
    for (const std::string& name : written) {
        SCOPED_TRACE(name);
        struct stat status {};
        ASSERT_EQ(::stat((host.exportFolder / name).c_str(), &status), 0);
        // Here the write time decides, in nanoseconds, instead of the inode used by the test on
        // the ordinary disk.
        EXPECT_EQ(status.st_mtim.tv_sec * 1000000000 + status.st_mtim.tv_nsec, stamps[name].second);
    }

    // Turned off, the stick holds the copies alone again.
    host.settings.booleans["WritePlaylistFiles"] = false;
    EXPECT_TRUE(extract().empty());
    EXPECT_TRUE(otherNames().empty());
}

}  // namespace
}  // namespace quarrow::test
