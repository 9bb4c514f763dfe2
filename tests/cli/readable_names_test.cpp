// SPDX-License-Identifier: GPL-3.0-or-later
// Readable copy names through quarrow-cli: the layout on disk, in the export and in the playlist
// files, moves instead of copies (same files, same inodes), switching both ways, and the user's
// own files and folders left alone.

#include "support/audio_fixture.h"
#include "support/case_insensitive_mount.h"
#include "support/cli_run.h"
#include "support/extract_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quarrow::test {
namespace {

/// The tags of one track of the test library, beyond its name.
struct Tagged {
    // Also the key of the track in the library's Tracks, which is what exportedName() looks up.
    std::int64_t id;
    // Names the copy in the ids layout, as P3.flac for P3, and seeds the audio bytes, so the
    // content of a copy tells which track it came from.
    std::string persistentId;
    std::string file;  // in the music folder
    std::string name;
    std::string artist;
    std::string album;
    int trackNumber = 0;
    // Goes into the library without escaping, unlike the album, so it must be well-formed XML. The
    // default lets a test leave it out.
    std::string more = {};  // further entries, as XML
};

// A test changes tracks, calls writeLibrary() to bring the source file in line, and then runs the
// command through exportAll(), resync(), dryRun() or run(). It compares filesBelow() before and
// after: the same inode under another name means a file was moved, a new inode that it was written
// again.
class ReadableNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        music = sandbox / "Music";
        folder = sandbox / "Stick" / "Music";
        target = sandbox / "Stick" / "Library.xml";
        source = sandbox / "iTunes Library.xml";
        settings = sandbox / "settings.ini";
        // Only the parent is made. The export folder itself is left to the first run, so a test
        // that wants files in it beforehand has to write them itself.
        fs::create_directories(sandbox / "Stick");
        tracks = {
            {1, "P1", "one.mp3", "Intro", "Alpha", "First", 1},
            {2, "P2", "two.mp3", "Song", "Alpha", "First", 2},
            {3, "P3", "three.flac", "Hit", "Guest", "Now 5", 4, "<key>Compilation</key><true/>"},
            {4, "P4", "four.mp3", "Intro", "Alpha", "First", 1},  // clashes with P1
        };
        // Each file's content comes from its persistent id, so two tracks with the same tags, such
        // as P1 and P4, still differ on disk.
        for (const Tagged& track : tracks) {
            writeFile(music / track.file, audioBytes(track.persistentId));
        }
        writeLibrary();
    }

    // Writes the whole source file anew from tracks. It makes no audio files, so a test that adds
    // tracks has to write those as well.
    void writeLibrary()
    {
        std::vector<TrackData> data;
        std::vector<std::optional<std::int64_t>> items;
        for (const Tagged& track : tracks) {
            // Fields are given by name, and the tags that have none of their own go into extra.
            // The album is escaped because it is put into the XML by hand here.
            data.push_back({.id = track.id,
                            .persistentId = track.persistentId,
                            .artist = track.artist,
                            .location = core::fileUrlForFile(music / track.file),
                            .name = track.name,
                            .extra = "<key>Album</key><string>" + escapeXml(track.album) +
                                     "</string><key>Track Number</key><integer>" + std::to_string(track.trackNumber) +
                                     "</integer>" + track.more});
            items.emplace_back(track.id);
        }
        // Mix refers to the ids 2 and 3 whatever tracks holds, so a test that replaces the tracks
        // should keep those two ids.
        writeFile(source,
                  libraryText(data, {{.name = "Library", .persistentId = "MASTER", .items = items, .master = true},
                                     {.name = "Mix", .persistentId = "MIX", .items = {2, 3}}}));
    }

    /// Stores the settings of a synchronizing export of every track with copy names layout
    /// ("ids", "readable" or "" for none) and playlist files.
    void storeSettings(const std::string& layout) const
    {
        std::string text = "[General]\nSourceLibrary=" + source.string() + "\nTargetLibrary=" + target.string() +
                           "\nExportFolder=" + folder.string() + "\nSynchronize=true\nWritePlaylistFiles=true\n";
        // Without a layout the key is left out altogether, which is how the tests reach the
        // default.
        if (!layout.empty()) {
            text += "CopyNames=" + layout + "\n";
        }
        writeFile(settings, text);
    }

    /// Exports every track and the mix with layout, as the first run into the folder.
    CliRun exportAll(const std::string& layout) const
    {
        // The target names a file that does not exist, so no earlier selection plays a part and
        // the artists and the playlist given here are all there is.
        return run("extract --quiet --source " + quoted(source.string()) + " --target " +
                   quoted((sandbox / "none.xml").string()) + " --output " + quoted(target.string()) +
                   " --artist Alpha --artist Guest --playlist MIX --m3u8 --copy-names " + layout + " --sync " +
                   quoted(folder.string()));
    }

    // Names no artist or playlist, and the stored settings hold none either. It therefore needs an
    // earlier export at target.
    CliRun resync(const std::string& layout) const
    {
        storeSettings(layout);
        return run("resync --quiet --settings " + quoted(settings.string()));
    }

    /// The dry run's plan of a resync with layout, as JSON.
    std::string dryRun(const std::string& layout) const
    {
        // Although this only asks for a plan, it overwrites the settings file, so a later run that
        // reads the settings sees this layout.
        storeSettings(layout);
        return run("extract --quiet --settings " + quoted(settings.string()) + " --keep-selection --dry-run --json")
            .out;
    }

    CliRun run(const std::string& arguments) const { return runQuarrowCli(sandbox.root(), arguments); }

    /// Every file below the folder but Quarrow's own, by path below it, with its inode.
    std::map<std::string, std::uint64_t> filesBelow() const
    {
        // The map sorts by name, which makes results comparable although a directory iterator
        // gives no fixed order. The order is by bytes: "01 Intro (2).mp3" precedes "01 Intro.mp3"
        // because a space sorts before a dot.
        std::map<std::string, std::uint64_t> files;
        // Throws if the export folder does not exist, so it can only be called once a run or a
        // test has made it.
        for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
            const std::string name = fs::relative(it->path(), folder).string();
            // Folders are skipped, so an empty one left behind does not show up here; tests look
            // for those with fs::exists. The records, whose names start with ".quarrow", are
            // skipped as well.
            if (it->is_regular_file() && !it->path().filename().string().starts_with(".quarrow")) {
                files.emplace(name, inodeOf(it->path()));
            }
        }
        return files;
    }

    // Keeps the map's order, so the lists it is compared with have to be sorted by bytes too.
    static std::vector<std::string> namesOf(const std::map<std::string, std::uint64_t>& files)
    {
        std::vector<std::string> names;
        for (const auto& [name, inode] : files) {
            names.push_back(name);
        }
        return names;
    }

    /// The path below the folder that the exported track filed under key names.
    std::string exportedName(const char* key) const
    {
        const library::LibraryPtr document = library::readLibrary(target).document;
        const std::string location = stringOf(document->root().find("Tracks").find(key).find("Location"));
        // A location that is no file URL gives an empty name, so the caller's comparison fails
        // with a readable message and nothing empty is dereferenced.
        const std::optional<fs::path> file = core::pathFromFileUrl(location);
        return file ? fs::relative(*file, folder).string() : std::string();
    }

    Sandbox sandbox;
    fs::path music, folder, target, source, settings;
    std::vector<Tagged> tracks;
};

// In byte order, as namesOf() returns it. P1 and P4 have the same artist, album, number and title,
// so one of them gets " (2)". The hit is marked as a compilation and is filed by its album,
// without its artist.
const std::vector<std::string> kReadable = {
    "Alpha/First/01 Intro (2).mp3",
    "Alpha/First/01 Intro.mp3",
    "Alpha/First/02 Song.mp3",
    "Compilations/Now 5/04 Hit.flac",
    "Mix.m3u8",
};
// The same tracks named by persistent id, all directly in the folder. Mix.m3u8 comes first because
// "M" sorts before "P".
const std::vector<std::string> kIds = {"Mix.m3u8", "P1.mp3", "P2.mp3", "P3.flac", "P4.mp3"};

TEST_F(ReadableNames, laysOutCopiesAsAMediaFolderAndTheExportAndPlaylistsNameThem)
{
    CliRun result = exportAll("readable");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto files = filesBelow();
    EXPECT_EQ(namesOf(files), kReadable);
    // Of two tracks that would get the same name, the one listed first in the library keeps the
    // plain one, and the later one gets the number.
    EXPECT_EQ(exportedName("1"), "Alpha/First/01 Intro.mp3");
    EXPECT_EQ(exportedName("4"), "Alpha/First/01 Intro (2).mp3");
    EXPECT_EQ(exportedName("3"), "Compilations/Now 5/04 Hit.flac");
    EXPECT_EQ(readFile(folder / "Alpha/First/02 Song.mp3"), audioBytes("P2"));
    // Paths are relative to the folder the playlist lies in. The length is -1 because these tracks
    // are given no total time.
    EXPECT_EQ(readFile(folder / "Mix.m3u8"), "#EXTM3U\r\n#EXTINF:-1,Alpha - Song\r\nAlpha/First/02 Song.mp3\r\n"
                                             "#EXTINF:-1,Guest - Hit\r\nCompilations/Now 5/04 Hit.flac\r\n");

    // A second run with nothing changed moves, copies and rewrites nothing.
    EXPECT_NE(dryRun("readable").find("\"move\":{\"bytes\":0,\"count\":0}"), std::string::npos) << dryRun("readable");
    result = resync("readable");
    ASSERT_EQ(result.status, 0) << result.err;
    // Compares inodes as well as names, so a file written again with the same content would fail,
    // Mix.m3u8 included.
    EXPECT_EQ(filesBelow(), files);
}

TEST_F(ReadableNames, aRetagMovesTheOneFileAndRemovesTheFolderItLeftEmpty)
{
    ASSERT_EQ(exportAll("readable").status, 0);
    const auto before = filesBelow();
    // Index 2 is track 3, the compilation's. Changing album and title moves it to another folder
    // and gives it another file name in one step.
    tracks[2].album = "Now 6";
    tracks[2].name = "Hit: Remix";
    writeLibrary();
    const std::string plan = dryRun("readable");
    // The three checks together say that one file moves and none is copied. The bytes to move are
    // left open, as they depend on the file's size.
    EXPECT_NE(plan.find("\"move\":{\"bytes\":"), std::string::npos) << plan;
    EXPECT_NE(plan.find("\"count\":1}"), std::string::npos) << plan;
    EXPECT_NE(plan.find("\"copy\":{\"bytes\":0,\"count\":0}"), std::string::npos) << plan;

    const CliRun result = resync("readable");
    ASSERT_EQ(result.status, 0) << result.err;
    auto after = filesBelow();
    // The inode is the old one, so the file was renamed. The colon of "Hit: Remix" has become an
    // underscore.
    EXPECT_EQ(after.at("Compilations/Now 6/04 Hit_ Remix.flac"), before.at("Compilations/Now 5/04 Hit.flac"));
    EXPECT_FALSE(fs::exists(folder / "Compilations/Now 5"));
    // The moved file and Mix.m3u8 are taken out on both sides, since the playlist names the new
    // path and had to be written again. What remains must be the same files under the same names.
    after.erase("Compilations/Now 6/04 Hit_ Remix.flac");
    after.erase("Mix.m3u8");
    auto unchanged = before;
    unchanged.erase("Compilations/Now 5/04 Hit.flac");
    unchanged.erase("Mix.m3u8");
    EXPECT_EQ(after, unchanged);
    EXPECT_EQ(exportedName("3"), "Compilations/Now 6/04 Hit_ Remix.flac");
}

TEST_F(ReadableNames, aLostExportsCopyOfATrackThenUntickedGoesWithTheFoldersItLeftEmpty)
{
    ASSERT_EQ(exportAll("readable").status, 0);
    fs::remove(target);  // as after a stop: only the record names the copies
    const std::string alphaOnly = "extract --quiet --source " + quoted(source.string()) + " --target " +
                                  quoted(target.string()) + " --artist Alpha --copy-names readable --sync " +
                                  quoted(folder.string());
    // The size has to be read before the real run deletes the file. The count is 1 although
    // Mix.m3u8 goes too, so the plan's figure covers copies and not playlist files.
    const std::string removed =
        "\"remove\":{\"bytes\":" + std::to_string(fs::file_size(folder / "Compilations/Now 5/04 Hit.flac")) +
        ",\"count\":1}";
    const CliRun dry = run(alphaOnly + " --dry-run --json");
    EXPECT_NE(dry.out.find(removed), std::string::npos) << dry.out;
    const CliRun result = run(alphaOnly);
    ASSERT_EQ(result.status, 0) << result.err;
    // No playlist is named in this run, so Mix.m3u8 has gone along with the hit's copy.
    EXPECT_EQ(namesOf(filesBelow()), (std::vector<std::string>{"Alpha/First/01 Intro (2).mp3",
                                                               "Alpha/First/01 Intro.mp3", "Alpha/First/02 Song.mp3"}));
    // Both levels are empty after the removal, "Now 5" and the "Compilations" above it, and both
    // have to go.
    EXPECT_FALSE(fs::exists(folder / "Compilations"));
    // The record must forget the copy as well; otherwise a later run would still count a file at
    // that path as Quarrow's own.
    EXPECT_EQ(readFile(folder / ".quarrow-copies").find("Compilations"), std::string::npos)
        << readFile(folder / ".quarrow-copies");
}

// Inodes are compared in both directions. Equal names with new inodes would mean that the files
// were copied again, which takes time and space on a large folder.
TEST_F(ReadableNames, switchingBothWaysRenamesEveryCopyAndCopiesNothing)
{
    ASSERT_EQ(exportAll("ids").status, 0);
    const auto ids = filesBelow();
    EXPECT_EQ(namesOf(ids), kIds);

    CliRun result = resync("readable");  // a folder of ids copies, switched
    ASSERT_EQ(result.status, 0) << result.err;
    const auto readable = filesBelow();
    EXPECT_EQ(namesOf(readable), kReadable);
    // P1 and P4 would get the same name, so these two lines check that each content lands under
    // its own one and the pair is not swapped.
    EXPECT_EQ(readable.at("Alpha/First/01 Intro.mp3"), ids.at("P1.mp3"));
    EXPECT_EQ(readable.at("Alpha/First/01 Intro (2).mp3"), ids.at("P4.mp3"));
    EXPECT_EQ(readable.at("Compilations/Now 5/04 Hit.flac"), ids.at("P3.flac"));

    result = resync("");  // absent: ids again
    ASSERT_EQ(result.status, 0) << result.err;
    const auto back = filesBelow();
    EXPECT_EQ(namesOf(back), kIds);
    EXPECT_EQ(back.at("P2.mp3"), ids.at("P2.mp3"));
    EXPECT_EQ(back.at("P3.flac"), ids.at("P3.flac"));
    // Going back to ids empties the whole tree of folders, which has to disappear and not only its
    // files.
    EXPECT_FALSE(fs::exists(folder / "Alpha"));
    EXPECT_FALSE(fs::exists(folder / "Compilations"));
    // The playlist keeps its order and titles, and only its paths follow the copies to their new
    // names.
    EXPECT_EQ(readFile(folder / "Mix.m3u8"), "#EXTM3U\r\n#EXTINF:-1,Alpha - Song\r\nP2.mp3\r\n"
                                             "#EXTINF:-1,Guest - Hit\r\nP3.flac\r\n");
}

TEST_F(ReadableNames, theUsersOwnFilesAndFoldersAreNeverTakenMovedOrRemoved)
{
    // A file of the user's under the name a copy would have, one beside it, and a folder of theirs.
    writeFile(folder / "Alpha/First/02 Song.mp3", "the user's own");
    // Shares a folder with copies, so that folder is not empty once they have moved out and has to
    // stay.
    writeFile(folder / "Alpha/First/notes.txt", "liner notes");
    // An empty folder of the user's inside one that Quarrow also uses. Being empty is no reason to
    // remove it; only folders that copies have left may go.
    fs::create_directories(folder / "Compilations/Mine");
    CliRun result = exportAll("readable");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(folder / "Alpha/First/02 Song.mp3"), "the user's own");
    // The name is taken by a file that is not Quarrow's, so the copy gives way with the same "
    // (2)" that sets two tracks apart, and the export has to name it by that.
    EXPECT_EQ(readFile(folder / "Alpha/First/02 Song (2).mp3"), audioBytes("P2"));
    EXPECT_EQ(exportedName("2"), "Alpha/First/02 Song (2).mp3");

    // Back to ids: every copy moves out; the user's files and folders stay where they were.
    result = resync("ids");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOf(filesBelow()), (std::vector<std::string>{"Alpha/First/02 Song.mp3", "Alpha/First/notes.txt",
                                                               "Mix.m3u8", "P1.mp3", "P2.mp3", "P3.flac", "P4.mp3"}));
    EXPECT_EQ(readFile(folder / "Alpha/First/02 Song.mp3"), "the user's own");
    EXPECT_TRUE(fs::is_directory(folder / "Compilations/Mine"));
}

TEST_F(ReadableNames, aRunKilledWhileMovingLeavesEachCopyAtOneOfItsNamesAndTheNextRunFinishes)
{
    // Many files make the moving last long enough for the kill to fall between the first move and
    // the last.
    constexpr int kTracks = 4000;
    tracks.clear();
    for (int id = 1; id <= kTracks; ++id) {
        // Album and number follow from the id. Track 1 becomes "Many/Album 1/02 Song 1.mp3", as 1
        // % 40 is 1 and 1 % 100 + 1 is 2. Track 4000 falls into Album 0 with number 1. The paths
        // below rely on this.
        tracks.push_back({id, "M" + std::to_string(id), "many/" + std::to_string(id) + ".mp3",
                          "Song " + std::to_string(id), "Many", "Album " + std::to_string(id % 40), id % 100 + 1});
        writeFile(music / tracks.back().file, audioBytes(tracks.back().persistentId, 64));
    }
    writeLibrary();
    const std::string arguments = "extract --quiet --source " + quoted(source.string()) + " --target " +
                                  quoted(target.string()) + " --artist Many --sync " + quoted(folder.string());
    // Sets up the ids layout in full first, so the run that gets killed has only moves to do.
    ASSERT_EQ(run(arguments + " --copy-names ids").status, 0);
    const auto ids = filesBelow();
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(kTracks));

    // The tracks are moved in the selection's order: the first one's new name is there while the
    // last one's old name still is.
    const fs::path first = folder / "Many/Album 1/02 Song 1.mp3";
    const fs::path last = folder / ("M" + std::to_string(kTracks) + ".mp3");
    {
        CliProcess killed(sandbox.root(), arguments + " --copy-names readable");
        ASSERT_TRUE(killed.started());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Waits for the first new name to appear. The deadline of 60 seconds keeps the test from
        // hanging if the run never gets that far.
        while (!fs::exists(first) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // SIGKILL cannot be caught, so the process has no chance to tidy up or finish its record,
        // much as when a stick is pulled or the power fails.
        killed.signal(SIGKILL);
        EXPECT_EQ(killed.finish().status, -1);
    }
    // Once the last old name is gone, no moves were left to interrupt, and the checks below would
    // prove nothing. The test is skipped then and does not fail, since this depends on the
    // machine's speed.
    if (!fs::exists(last)) {
        GTEST_SKIP() << "the run was killed after its moves";
    }
    // Every copy is there once, under its old or its new name, the same file as before.
    const auto between = filesBelow();
    // The same count rules out a copy that exists under both names, and the inodes below rule out
    // one that was lost and replaced.
    EXPECT_EQ(between.size(), ids.size());
    std::set<std::uint64_t> inodes;
    for (const auto& [name, inode] : between) {
        inodes.insert(inode);
    }
    for (const auto& [name, inode] : ids) {
        EXPECT_TRUE(inodes.contains(inode)) << name;
    }

    const CliRun result = run(arguments + " --copy-names readable");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto after = filesBelow();
    ASSERT_EQ(after.size(), ids.size());
    // Track 4000 was still under its old name when the run was killed, so this shows that the
    // second run carried on with the remaining moves.
    EXPECT_EQ(after.at("Many/Album 0/01 Song " + std::to_string(kTracks) + ".mp3"),
              ids.at("M" + std::to_string(kTracks) + ".mp3"));
    for (const auto& [name, inode] : after) {
        EXPECT_TRUE(name.starts_with("Many/Album ")) << name;
        EXPECT_TRUE(inodes.contains(inode)) << name << " was copied again";
    }
}

TEST_F(ReadableNames, onFatAndExfatFoldersAndNamesThatDifferInCaseMeetAndEveryMoveIsARename)
{
    // Mounted over the Stick folder that SetUp() made, so it has to come before the first export;
    // files written there earlier would be hidden by the mount.
    CaseInsensitiveMount stick(sandbox / "stick.img", sandbox / "Stick");
    if (!stick.mounted()) {
        GTEST_SKIP() << stick.why();
    }
    tracks.push_back({5, "P5", "five.mp3", "intro", "ALPHA", "first", 1});  // one folder with Alpha/First
    // Con, Nul and Aux are device names that Windows reserves, and FAT allows neither a colon nor
    // a question mark. "Con" becomes "Con_" and "Nul: Live?" becomes "Nul_ Live_", while "03 Aux"
    // needs no change because of the number in front.
    tracks.push_back({6, "P6", "six.mp3", "Aux", "Con", "Nul: Live?", 3});
    for (const Tagged& track : tracks) {
        writeFile(music / track.file, audioBytes(track.persistentId));
    }
    writeLibrary();
    const std::string arguments =
        "extract --quiet --source " + quoted(source.string()) + " --target " + quoted(target.string()) +
        " --artist Alpha --artist Guest --artist ALPHA --artist Con --sync " + quoted(folder.string());
    CliRun result = run(arguments + " --copy-names readable");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto readable = filesBelow();
    // "ALPHA" and "Alpha" are one folder here, so a single spelling is used for all copies. "01
    // intro" collides with "01 Intro" in spite of its case and gets " (3)", as " (2)" is already
    // taken.
    EXPECT_EQ(namesOf(readable),
              (std::vector<std::string>{"ALPHA/First/01 Intro (2).mp3", "ALPHA/First/01 Intro.mp3",
                                        "ALPHA/First/01 intro (3).mp3", "ALPHA/First/02 Song.mp3",
                                        "Compilations/Now 5/04 Hit.flac", "Con_/Nul_ Live_/03 Aux.mp3"}));
    result = run(arguments + " --copy-names readable");
    ASSERT_EQ(result.status, 0) << result.err;
    // A comparison of paths that minded case would see Alpha and ALPHA as different and move files
    // on every run.
    EXPECT_EQ(filesBelow(), readable);

    result = run(arguments + " --copy-names ids");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOf(filesBelow()),
              (std::vector<std::string>{"P1.mp3", "P2.mp3", "P3.flac", "P4.mp3", "P5.mp3", "P6.mp3"}));
    // filesBelow() does not list folders, so the ones left empty have to be looked for separately.
    for (const std::string& name : namesOfFolder(folder)) {
        EXPECT_FALSE(fs::is_directory(folder / name)) << name << " is left";
    }
    result = run(arguments + " --copy-names readable");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOf(filesBelow()), namesOf(readable));
}

TEST_F(ReadableNames, aConvertedCopyLivesAtItsReadableNameAndTheExportNamesItByTheLocationBase)
{
    QUARROW_REQUIRE_FFMPEG();
    // Replaces the made-up bytes from SetUp() with a real FLAC file, since a conversion has to be
    // able to decode it.
    ASSERT_TRUE(makeAudio(music / "three.flac", {.codec = "flac", .format = "flac"}));
    const std::string arguments = "extract --quiet --source " + quoted(source.string()) + " --target " +
                                  quoted(target.string()) +
                                  " --artist Guest --copy-names readable --location-base file://localhost/E:/Music/"
                                  " --sync " +
                                  quoted(folder.string());
    CliRun result = run(arguments + " --convert mp3:128");
    ASSERT_EQ(result.status, 0) << result.err;
    // The copy takes the extension of the format it was converted to, while the rest of the name
    // comes from the tags as usual.
    EXPECT_EQ(namesOf(filesBelow()), std::vector<std::string>{"Compilations/Now 5/04 Hit.mp3"});
    EXPECT_EQ(probeAudio(folder / "Compilations/Now 5/04 Hit.mp3").codec, "mp3");
    const library::LibraryPtr document = library::readLibrary(target).document;
    // The location base stands in for the folder's own URL, and the path below it is
    // percent-encoded, so each space becomes %20.
    EXPECT_EQ(stringOf(document->root().find("Tracks").find("3").find("Location")),
              "file://localhost/E:/Music/Compilations/Now%205/04%20Hit.mp3");
    const auto converted = filesBelow();

    // Read back through the base: kept as it is; conversion off brings back the FLAC beside it,
    // under its own readable name, and the converted copy goes.
    result = run(arguments + " --convert mp3:128");
    ASSERT_EQ(result.status, 0) << result.err;
    // Same inode, so the copy was recognized and not converted a second time. For that, the E:
    // location in the export has to be led back to the file in the folder.
    EXPECT_EQ(filesBelow(), converted);
    result = run(arguments + " --no-convert");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOf(filesBelow()), std::vector<std::string>{"Compilations/Now 5/04 Hit.flac"});
}

TEST_F(ReadableNames, aDamagedRecordMakesNothingOursSoNothingIsMovedOrRemovedAndItIsSaid)
{
    ASSERT_EQ(exportAll("readable").status, 0);
    auto before = filesBelow();
    // Left out because this run names no playlist, so Mix.m3u8 may go although the record of the
    // copies is damaged.
    before.erase("Mix.m3u8");  // the playlist files have their own list, which is whole
    writeFile(folder / ".quarrow-copies", "not a record\n");
    // Index 1 is P2. Together with Guest left out below, the run has a reason both to move a file
    // and to remove one, and it may do neither.
    tracks[1].album = "Second";  // would move P2
    writeLibrary();
    // Guest no longer ticked: its copy would go.
    const CliRun result =
        run("extract --quiet --source " + quoted(source.string()) + " --target " + quoted(target.string()) +
            " --artist Alpha --copy-names readable --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("cannot be read, so no file in the export folder counts as Quarrow's"), std::string::npos)
        << result.err;
    auto after = filesBelow();
    for (const auto& [name, inode] : before) {
        // Uses count and not at, so a missing file is reported by name and does not end the test
        // with an exception.
        EXPECT_EQ(after.count(name), 1u) << name << " was moved or removed";
    }
    // The new name is free, so P2 is copied there afresh while the old copy stays. A damaged
    // record costs space, not files.
    EXPECT_EQ(readFile(folder / "Alpha/Second/02 Song.mp3"), audioBytes("P2")) << "copied under its new name";
}

TEST_F(ReadableNames, aLayoutThatIsNoneIsRefusedBeforeAnythingIsTouched)
{
    ASSERT_EQ(exportAll("ids").status, 0);
    const auto files = filesBelow();
    // A wrong value on the command line is a usage error (2). The same kind of mistake in the
    // settings file, further down, gives 1.
    CliRun result = exportAll("pretty");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("--copy-names takes ids or readable"), std::string::npos) << result.err;
    // The value is matched with its case, so "Readable" is refused and not quietly taken for
    // readable or for the default.
    result = resync("Readable");
    EXPECT_EQ(result.status, 1);
    // The message has to name both the key and the value found, so the user can locate the line in
    // the settings file.
    EXPECT_NE(result.err.find("CopyNames"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Readable"), std::string::npos) << result.err;
    EXPECT_EQ(filesBelow(), files);
}

}  // namespace
}  // namespace quarrow::test
