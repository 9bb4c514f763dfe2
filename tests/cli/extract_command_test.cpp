// SPDX-License-Identifier: GPL-3.0-or-later
// Runs quarrow-cli extract and resync as a user or a scheduled job would, on small libraries
// and audio files in a temporary folder.

#include "support/audio_fixture.h"
#include "support/case_insensitive_mount.h"
#include "support/cli_run.h"
#include "support/extract_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarrow::test {
namespace {

// Runs the built quarrow-cli on a small library and compares exit status, output, the export
// folder and the library read back with what is expected. SetUp provides two files and a stream,
// and many tests replace the library with one of their own. Arguments are put together as shell
// text and go through run, or through runBoundByPermissions where file permissions have to count.
// Tests with several runs hand state on through the target library, which holds the last
// selection, and through the copies in the folder, so the order of their runs matters. Inode
// numbers tell a copy that was kept from one that was made again.
class ExtractCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        music = sandbox / "Music";
        // The stick the exports go to, plugged in.
        fs::create_directories(sandbox / "Stick");
        // Each file gets its own text, so a copy's contents show which source it came from.
        writeFile(music / "One.mp3", audioBytes("one"));
        writeFile(music / "Two.flac", audioBytes("two"));
        source = sandbox / "iTunes Library.xml";
        // Track 3 is a stream without a file, there to be reported and not copied. The artist of
        // track 2 holds an escaped ampersand; the tests name that row both as R&B and as R&amp;B,
        // and both spellings find it.
        writeFile(
            source,
            libraryText(
                {
                    {.id = 1,
                     .persistentId = "P1",
                     .artist = "Alpha",
                     .location = core::fileUrlForFile(music / "One.mp3")},
                    {.id = 2,
                     .persistentId = "P2",
                     .artist = "R&amp;B",
                     .location = core::fileUrlForFile(music / "Two.flac")},
                    {.id = 3, .persistentId = "P3", .artist = "Radio", .location = "http://radio.example.com/live"},
                },
                {
                    {.name = "Library", .persistentId = "MASTER", .items = {1, 2, 3}, .master = true},
                    {.name = "Mix", .persistentId = "MIX", .items = {1}},
                }));
    }

    // Runs the command with HOME inside the sandbox, so the user's own settings stay out of it.
    CliRun run(const std::string& arguments, const std::string& locale = {}) const
    {
        return runQuarrowCli(sandbox.root(), arguments, locale);
    }

    /// Runs the command as a user whom file permissions bind: as nobody, in a sandbox nobody owns,
    /// when the test runs as root, who passes every permission.
    CliRun runBoundByPermissions(const std::string& arguments) const
    {
        // An ordinary user is bound by permissions already, so the command runs directly.
        if (::geteuid() != 0) {
            return run(arguments);
        }
        constexpr ::uid_t kNobody = 65534;
        // The whole sandbox changes its owner, because the command run as nobody must be able to
        // read the library and write the target. What then stops it is the permission a test has
        // set, not the ownership.
        EXPECT_EQ(std::system(("chown -R 65534:65534 " + quoted(sandbox.root().string())).c_str()), 0);
        const fs::path errFile = sandbox / "stderr-of-nobody.txt";
        // The change of user happens in a child process, since a process that has given up root
        // this way cannot take it back and the tests after this one would run as nobody.
        const ::pid_t child = ::fork();
        if (child == 0) {
            // The order is fixed: groups first, the user last. After setuid the process is no
            // longer root, and the other two calls would fail.
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                ::_exit(125);
            }
            const CliRun result = run(arguments);
            // The stream is a temporary, so it is closed and its text written at the end of this
            // statement. That has to happen before _exit, which runs no destructors.
            std::ofstream(errFile) << result.err;
            ::_exit(result.status < 0 ? 126 : result.status);
        }
        int status = 0;
        CliRun result;
        // The child's exit status carries the command's own, with 125 kept for a failed change of
        // user and 126 for a command without a status. If the child did not exit normally, the
        // status keeps its initial value.
        if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
            result.status = WEXITSTATUS(status);
        }
        EXPECT_NE(result.status, 125) << "could not become nobody";
        // Status and error text are what comes back from the child; the command's standard output
        // is not handed on in this case.
        result.err = fs::exists(errFile) ? readFile(errFile) : std::string();
        fs::remove(errFile);
        return result;
    }

    // The pointer is empty when the file cannot be read as a library, so tests check it before
    // they use it.
    static library::LibraryPtr read(const fs::path& path) { return library::readLibrary(path).document; }
    /// A path as JSON writes it (the sandbox's paths need no escapes).
    static std::string jsonText(const std::string& text) { return "\"" + text + "\""; }

    /// The file that the exported track filed under key names, empty when there is none.
    static fs::path fileOf(const library::LibraryPtr& document, const char* key)
    {
        // The key is the one the track is filed under in the Tracks dictionary, which may differ
        // from the track's own "Track ID".
        return core::pathFromFileUrl(stringOf(document->root().find("Tracks").find(key).find("Location")))
            .value_or(fs::path());
    }

    Sandbox sandbox;
    fs::path music;
    fs::path source;
};

// The target does not exist, so there is no earlier selection, and --output sends the result
// elsewhere. The playlist brings in track 1 and the artist track 2, while the stream belongs to
// neither and stays out.
TEST_F(ExtractCommand, extractsTheNamedRowsAndWritesNoSettings)
{
    const fs::path output = sandbox / "out.xml";
    const CliRun result = run("extract --quiet --source " + quoted(source.string()) + " --target " +
                              quoted((sandbox / "none.xml").string()) + " --output " + quoted(output.string()) +
                              " --playlist MIX --artist 'R&B' --no-sync");
    EXPECT_EQ(result.status, 0) << result.err;
    const library::LibraryPtr document = read(output);
    ASSERT_TRUE(document);
    EXPECT_EQ(keysOf(document->root().find("Tracks")), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(stringOf(*document->root().find("Artists").elements().begin()), "R&amp;B");
    // The entry that names a music folder is written by synchronizing exports; with --no-sync it
    // has to be absent.
    EXPECT_FALSE(document->root().find("Music Folder"));
    EXPECT_FALSE(fs::exists(sandbox / "home")) << "the command line stores no settings";
    EXPECT_FALSE(fs::exists(sandbox / "none.xml"));
}

// A track without an artist entry and a track whose artist is empty text are two different rows.
// Tracks 2 and 3 stand for them, and the runs show that one can be chosen without the other.
TEST_F(ExtractCommand, withoutArtistTicksTheTracksWithoutOneAndTheNextRunKeepsIt)
{
    const fs::path library = sandbox / "no-artist.xml";
    writeFile(library,
              libraryText({{.id = 1, .persistentId = "P1", .artist = "Alpha"},
                           {.id = 2, .persistentId = "P2"},
                           {.id = 3, .persistentId = "P3", .artist = ""}},
                          {{.name = "Library", .persistentId = "MASTER", .items = {1, 2, 3}, .master = true}}));
    // The output is also the target, so each run reads what the last one wrote. That is how the
    // ticked row gets from the first run to the second.
    const fs::path output = sandbox / "out.xml";
    const std::string files =
        " --quiet --no-sync --source " + quoted(library.string()) + " --target " + quoted(output.string());
    CliRun result = run("extract --without-artist" + files);
    ASSERT_EQ(result.status, 0) << result.err;
    library::LibraryPtr document = read(output);
    ASSERT_TRUE(document);
    EXPECT_EQ(keysOf(document->root().find("Tracks")), std::vector<std::string>{"2"});
    // The row has no name to list among the artists, so the export stores it as a flag of its own.
    EXPECT_EQ(document->root().find("TracksWithoutArtist").asBoolean(), std::optional<bool>(true));

    // The export read back as the target keeps the row ticked; an artist named "" is another row.
    result = run("extract --keep-selection --artist ''" + files);
    ASSERT_EQ(result.status, 0) << result.err;
    document = read(output);
    // Track 2 comes from the kept selection and track 3 from the empty artist named in this run.
    EXPECT_EQ(keysOf(document->root().find("Tracks")), (std::vector<std::string>{"2", "3"}));

    result = run("extract --artist Alpha" + files);
    ASSERT_EQ(result.status, 0) << result.err;
    // Without --keep-selection the rows named in this run replace the earlier ones, so the flag
    // has to disappear from the export too.
    EXPECT_FALSE(read(output)->root().find("TracksWithoutArtist"));

    // A library whose every track has an artist has no such row to tick.
    result = run("extract --without-artist --quiet --no-sync --source " + quoted(source.string()) + " --output " +
                 quoted((sandbox / "other.xml").string()));
    // The missing row is treated like an unknown name: the command stops with status 2 before it
    // writes the output.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("every track of the library has an artist"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(sandbox / "other.xml"));
}

// The first run chooses two artists, the second keeps them without naming them, and the third
// names one of them. The third has to drop the other track's copy from the folder, but not the
// source it was made from.
TEST_F(ExtractCommand, synchronizesAndASecondRunKeepsTheSelectionAndTheCopies)
{
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    const std::string files = " --source " + quoted(source.string()) + " --target " + quoted(target.string());
    // This run goes without --quiet because its status lines are checked below.
    CliRun result = run("extract" + files + " --artist Alpha --artist 'R&amp;B' --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"P1.mp3", "P2.flac"}));
    EXPECT_NE(result.err.find("Copying file 2 of 2"), std::string::npos) << "the per-file status lines: " << result.err;
    // If the second run copied the file again, it would have another inode number although name
    // and contents were equal.
    const auto inode = inodeOf(folder / "P1.mp3");

    result = run("extract --quiet" + files + " --keep-selection --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(inodeOf(folder / "P1.mp3"), inode);
    const library::LibraryPtr document = read(target);
    ASSERT_TRUE(document);
    // The exported track points to the copy in the export folder, not to the file in the music
    // folder.
    EXPECT_EQ(core::pathFromFileUrl(stringOf(document->root().find("Tracks").find("2").find("Location"))),
              folder / "P2.flac");

    SCOPED_TRACE("without --keep-selection only the named rows stay, and the other copies go");
    // Alpha is named and the selection is not kept, so track 2 is no longer part of the export and
    // P2.flac has lost its reason to be there.
    result = run("extract --quiet" + files + " --artist Alpha --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOfFolder(folder), std::vector<std::string>{"P1.mp3"});
    EXPECT_EQ(readFile(music / "Two.flac"), audioBytes("two"));
}

// An export without synchronizing leaves the tracks pointing to the user's own files. The later
// run must not take those locations for copies that already exist, nor clean them up as copies
// that are no longer needed.
TEST_F(ExtractCommand, synchronizingAfterAnExportWithoutItFillsTheExportFolder)
{
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    const std::string files = " --quiet --source " + quoted(source.string()) + " --target " + quoted(target.string());
    ASSERT_EQ(run("extract" + files + " --playlist MIX --artist 'R&B' --no-sync").status, 0);
    // This pins the starting point: the target names the source file itself.
    ASSERT_EQ(fileOf(read(target), "1"), music / "One.mp3");

    // The tracks named the user's own files: now each gets its copy in the export folder.
    CliRun result = run("extract" + files + " --keep-selection --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"P1.mp3", "P2.flac"}));
    library::LibraryPtr document = read(target);
    ASSERT_TRUE(document);
    EXPECT_EQ(fileOf(document, "1"), folder / "P1.mp3");
    EXPECT_EQ(fileOf(document, "2"), folder / "P2.flac");
    EXPECT_EQ(readFile(folder / "P2.flac"), audioBytes("two"));
    const auto inode = inodeOf(folder / "P1.mp3");

    SCOPED_TRACE("a newly chosen export folder gets copies of its own, and the former one stays as it is");
    // The target still names the copies in the first folder. For the new folder they do not count
    // as present, so both are made afresh, and the old folder is not emptied.
    const fs::path other = sandbox / "Other Stick" / "Music";
    result = run("extract" + files + " --keep-selection --sync " + quoted(other.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOfFolder(other), (std::vector<std::string>{"P1.mp3", "P2.flac"}));
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"P1.mp3", "P2.flac"}));
    // The same inode shows that the copies in the former folder were neither moved nor written
    // again.
    EXPECT_EQ(inodeOf(folder / "P1.mp3"), inode);
    document = read(target);
    ASSERT_TRUE(document);
    EXPECT_EQ(fileOf(document, "1"), other / "P1.mp3");
    // The export records the new folder as its music folder, together with the new locations of
    // the tracks.
    EXPECT_EQ(stringOf(document->root().find("Music Folder")), core::fileUrlForDirectory(other));
    EXPECT_EQ(readFile(music / "One.mp3"), audioBytes("one"));
}

// The persistent id is what ties a track to its earlier export. Here it stays P1 while the number
// goes from 1 to 11 and name and rating change, so the copy has to be kept and the rest of the
// entry taken from the source.
TEST_F(ExtractCommand, aKeptTrackCarriesTheSourcesCurrentValuesUnderItsCurrentId)
{
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    const std::string files = " --quiet --source " + quoted(source.string()) + " --target " + quoted(target.string());
    ASSERT_EQ(run("extract" + files + " --artist Alpha --sync " + quoted(folder.string())).status, 0);
    const auto inode = inodeOf(folder / "P1.mp3");

    // iTunes renumbered the library, and the track was renamed and rated since.
    writeFile(source, libraryText({{.id = 11,
                                    .persistentId = "P1",
                                    .artist = "Alpha",
                                    .location = core::fileUrlForFile(music / "One.mp3"),
                                    .name = "One (Live)",
                                    .extra = "<key>Rating</key><integer>80</integer>"}},
                                  {{.name = "Library", .persistentId = "MASTER", .items = {11}, .master = true}}));
    // The selection is read from the old export, written before the renumbering, and has to be
    // applied to the library as it is now.
    const CliRun result = run("extract" + files + " --keep-selection --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(inodeOf(folder / "P1.mp3"), inode) << "the copy serves again";
    const library::LibraryPtr document = read(target);
    ASSERT_TRUE(document);
    EXPECT_EQ(keysOf(document->root().find("Tracks")), std::vector<std::string>{"11"});
    const library::Value track = document->root().find("Tracks").find("11");
    // Key, "Track ID" and playlist item all have to agree on 11. If one of them kept the old 1,
    // the playlist would point to a track that the export does not hold.
    EXPECT_EQ(library::getIdFromTrack(track), 11);
    EXPECT_EQ(stringOf(track.find("Name")), "One (Live)");
    EXPECT_EQ(track.find("Rating").asInteger(), 80);
    EXPECT_EQ(fileOf(document, "11"), folder / "P1.mp3");
    EXPECT_EQ(itemIds(*document->root().find("Playlists").elements().begin()), std::vector<std::int64_t>{11});
}

// Playlist items are looked up by the key a track is filed under. With the key 7 and the "Track
// ID" 9, a lookup by the latter would not find the item 7 and the export would lose the track.
TEST_F(ExtractCommand, playlistItemsSelectTheTrackTheirOwnIdNames)
{
    // A library whose track filed under "7" says "Track ID" 9, as exports of older versions did.
    writeFile(source, libraryText({{.id = 9,
                                    .persistentId = "P7",
                                    .artist = "Alpha",
                                    .location = core::fileUrlForFile(music / "One.mp3"),
                                    .key = "7"}},
                                  {{.name = "Library", .persistentId = "MASTER", .items = {7}, .master = true},
                                   {.name = "Mix", .persistentId = "MIX", .items = {7}}}));
    const fs::path output = sandbox / "out.xml";
    const std::string files = " --quiet --source " + quoted(source.string()) + " --target " +
                              quoted((sandbox / "none.xml").string()) + " --output " + quoted(output.string()) +
                              " --playlist MIX";
    struct Case {
        const char* name;
        std::string mode;
        fs::path file;
    };
    // The two ways of exporting name different files, the source itself or the copy called after
    // the persistent id, but have to resolve the playlist item alike.
    const Case cases[] = {
        {"without synchronizing", " --no-sync", music / "One.mp3"},
        {"synchronizing", " --sync " + quoted((sandbox / "Export").string()), sandbox / "Export" / "P7.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun result = run("extract" + files + c.mode);
        EXPECT_EQ(result.status, 0) << result.err;
        const library::LibraryPtr document = read(output);
        ASSERT_TRUE(document);
        EXPECT_EQ(keysOf(document->root().find("Tracks")), std::vector<std::string>{"7"});
        EXPECT_EQ(fileOf(document, "7"), c.file);
        const library::Value playlists = document->root().find("Playlists");
        // The export holds the library's own playlist besides the chosen one, and both have to
        // list the track by its key.
        ASSERT_EQ(playlists.size(), 2u);
        for (const library::Value playlist : playlists.elements()) {
            EXPECT_EQ(itemIds(playlist), std::vector<std::int64_t>{7});
        }
    }
}

// The built-in playlists carry German and French names here, so they cannot be recognized by name.
// What marks them is the master flag or the "Distinguished Kind" entry, which is enough even
// without the further "Music" entry, as the third playlist shows.
TEST_F(ExtractCommand, iTunesOwnPlaylistsGetNoRowInAnyLanguage)
{
    writeFile(
        source,
        libraryText(
            {{.id = 1, .persistentId = "P1", .artist = "Alpha", .location = core::fileUrlForFile(music / "One.mp3")},
             {.id = 2, .persistentId = "P2", .artist = "Beta", .location = core::fileUrlForFile(music / "Two.flac")}},
            {{.name = "Mediathek", .persistentId = "MASTER", .items = {1, 2}, .master = true},
             {.name = "Musik",
              .persistentId = "MUSIC",
              .items = {1, 2},
              .extra = "<key>Distinguished Kind</key><integer>4</integer><key>Music</key><true/>"},
             {.name = "Musique",
              .persistentId = "MUSIQUE",
              .items = {1, 2},
              .extra = "<key>Distinguished Kind</key><integer>4</integer>"},
             {.name = "Mix", .persistentId = "MIX", .items = {1}}}));
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    const std::string files = " --source " + quoted(source.string()) + " --target " + quoted(target.string());
    // The target does not exist yet, so the list shows what the source alone offers.
    const CliRun list = run("list --json" + files);
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("\"Mix\""), std::string::npos) << list.out;
    for (const char* name : {"Mediathek", "Musik", "Musique"}) {
        EXPECT_EQ(list.out.find(name), std::string::npos) << list.out;
    }
    // A playlist without a row cannot be chosen by its id either; it is refused like an unknown
    // one.
    EXPECT_EQ(run("extract --quiet" + files + " --playlist MASTER --sync " + quoted(folder.string())).status, 2);

    SCOPED_TRACE("the export's copy of the master playlist ticks nothing, so the next run keeps to Mix");
    ASSERT_EQ(run("extract --quiet" + files + " --playlist MIX --sync " + quoted(folder.string())).status, 0);
    // The export now contains the master playlist as well. If keeping the selection ticked it,
    // track 2 would come along and P2.flac would appear in the folder.
    const CliRun again = run("extract --quiet" + files + " --keep-selection --sync " + quoted(folder.string()));
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(namesOfFolder(folder), std::vector<std::string>{"P1.mp3"});
    const library::LibraryPtr document = read(target);
    ASSERT_TRUE(document);
    EXPECT_EQ(keysOf(document->root().find("Tracks")), std::vector<std::string>{"1"});
}

// The copies would be called AB12.mp3 and ab12.MP3, as the extension keeps the spelling of its
// source. A folder that ignores letter case could hold just one of them, so the second track is
// refused wherever the folder lies.
TEST_F(ExtractCommand, twoTracksWhoseCopyNamesDifferOnlyInLetterCaseNeverShareOne)
{
    writeFile(music / "Three.MP3", audioBytes("three"));
    writeFile(
        source,
        libraryText(
            {{.id = 1, .persistentId = "AB12", .artist = "Alpha", .location = core::fileUrlForFile(music / "One.mp3")},
             {.id = 2,
              .persistentId = "ab12",
              .artist = "Alpha",
              .location = core::fileUrlForFile(music / "Three.MP3")}},
            {{.name = "Library", .persistentId = "MASTER", .items = {1, 2}, .master = true}}));
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    const std::string arguments = "extract --quiet --source " + quoted(source.string()) + " --target " +
                                  quoted(target.string()) + " --artist Alpha --sync " + quoted(folder.string());
    // Also on a case-sensitive folder: the export folder is made to be carried to FAT sticks and players.
    for (const char* name : {"first run", "second run, taking the first copy over"}) {
        SCOPED_TRACE(name);
        const CliRun result = run(arguments);
        // The export is written, with one problem. The same result is expected in both runs: the
        // copy from the first must not be handed to the other track in the second.
        EXPECT_EQ(result.status, 3) << result.err;
        // The message has to name the source of the refused track, while the next line checks for
        // the copy name that was already taken.
        EXPECT_NE(result.err.find(core::fileUrlForFile(music / "Three.MP3")), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("ab12.MP3"), std::string::npos) << result.err;
        EXPECT_EQ(namesOfFolder(folder), std::vector<std::string>{"AB12.mp3"});
        EXPECT_EQ(readFile(folder / "AB12.mp3"), audioBytes("one"));
        const library::LibraryPtr document = read(target);
        ASSERT_TRUE(document);
        // The refused track is left out of the exported library, so no entry leads to a missing
        // file or to the other track's audio.
        EXPECT_EQ(keysOf(document->root().find("Tracks")), std::vector<std::string>{"1"});
    }
}

// The folder here really ignores letter case, so opening a name can succeed on a file that is
// spelled differently. The stored spelling has to decide: another spelling of the id means another
// file, while another spelling of the extension alone still counts as the track's copy.
TEST_F(ExtractCommand, onACaseInsensitiveFolderANameInOtherLetterCaseIsNoTracksCopy)
{
    CaseInsensitiveMount stick(sandbox / "stick.img", sandbox / "Stick");
    // Not every machine lets a test mount a file system; there the test is skipped and says why.
    if (!stick.mounted()) {
        GTEST_SKIP() << stick.why();
    }
    const fs::path folder = sandbox / "Stick" / "Music";
    // The first file differs from P1.mp3 in the id itself, so it is foreign. The second carries
    // the exact id P4 and differs from the expected P4.mp3 only in its extension.
    writeFile(folder / "p1.mp3", "someone else's audio");
    writeFile(folder / "P4.MP3", "an earlier copy of four, whose file was Four.MP3");
    writeFile(music / "Three.FLAC", audioBytes("three"));
    writeFile(music / "Four.mp3", audioBytes("four"));
    writeFile(
        source,
        libraryText(
            {{.id = 1, .persistentId = "P1", .artist = "Alpha", .location = core::fileUrlForFile(music / "One.mp3")},
             {.id = 2, .persistentId = "AB12", .artist = "Beta", .location = core::fileUrlForFile(music / "Two.flac")},
             {.id = 3,
              .persistentId = "ab12",
              .artist = "Beta",
              .location = core::fileUrlForFile(music / "Three.FLAC")},
             {.id = 4, .persistentId = "P4", .artist = "Alpha", .location = core::fileUrlForFile(music / "Four.mp3")}},
            {{.name = "Library", .persistentId = "MASTER", .items = {1, 2, 3, 4}, .master = true}}));
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const std::string files = " --source " + quoted(source.string()) + " --target " + quoted(target.string()) +
                              " --sync " + quoted(folder.string());
    // Four tracks give two problems: track 1 finds its name held by the foreign p1.mp3, and track
    // 3 finds it held by the copy of track 2. Tracks 2 and 4 go through.
    const CliRun result = run("extract --quiet" + files + " --artist Alpha --artist Beta");
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("p1.mp3"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("ab12.FLAC"), std::string::npos) << result.err;
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"AB12.flac", "P4.MP3", "p1.mp3"}));
    EXPECT_EQ(readFile(folder / "p1.mp3"), "someone else's audio");
    EXPECT_EQ(readFile(folder / "AB12.flac"), audioBytes("two"));
    library::LibraryPtr document = read(target);
    ASSERT_TRUE(document);
    EXPECT_EQ(keysOf(document->root().find("Tracks")), (std::vector<std::string>{"2", "4"}));
    EXPECT_EQ(fileOf(document, "4"), folder / "P4.MP3") << "the track's own copy serves, whatever its case";
    // The contents are unlike those of Four.mp3, which shows that the existing file was taken over
    // as it is and not copied again.
    EXPECT_EQ(readFile(folder / "P4.MP3"), "an earlier copy of four, whose file was Four.MP3");

    SCOPED_TRACE("the earlier export's entry in other letter case is neither removed nor taken over");
    // An earlier export that named "ab12.FLAC", which this folder opens as AB12.flac.
    writeFile(target, libraryText({{.id = 2,
                                    .persistentId = "AB12",
                                    .artist = "Beta",
                                    .location = core::fileUrlForFile(folder / "AB12.flac")},
                                   {.id = 3,
                                    .persistentId = "ab12",
                                    .artist = "Beta",
                                    .location = core::fileUrlForFile(folder / "ab12.FLAC")}},
                                  {}));
    // Without --quiet the status lines are printed, and they tell how many files the run tried to
    // copy.
    const CliRun second = run("extract" + files + " --artist Beta");
    EXPECT_EQ(second.status, 3) << second.err;
    EXPECT_EQ(second.err.find("Copying file 2 of"), std::string::npos) << "only ab12 is tried: " << second.err;
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"AB12.flac", "P4.MP3", "p1.mp3"}));
    // Treating the entry ab12.FLAC as a copy to be removed or replaced would have hit this file,
    // since both names open it here.
    EXPECT_EQ(readFile(folder / "AB12.flac"), audioBytes("two"));
    document = read(target);
    ASSERT_TRUE(document);
    EXPECT_EQ(keysOf(document->root().find("Tracks")), std::vector<std::string>{"2"});
    EXPECT_EQ(fileOf(document, "2"), folder / "AB12.flac");
}

// The table shows what the statuses stand for: 2 for arguments or names that cannot be used, 1 for
// a file or folder in the way or missing, 3 for an export that was written but has problems to
// report.
TEST_F(ExtractCommand, failuresAndProblemsGiveTheirExitStatus)
{
    const fs::path output = sandbox / "out.xml";
    const fs::path folder = sandbox / "Export";
    // This ordinary file serves as the export folder in one case and as its parent in another. Its
    // contents are checked after each case, since it must not be replaced by a folder.
    const fs::path plainFile = sandbox / "plain";
    writeFile(plainFile, "mine");
    const std::string files = " --quiet --source " + quoted(source.string()) + " --target " +
                              quoted((sandbox / "none.xml").string()) + " --output " + quoted(output.string());
    struct Case {
        const char* name;
        std::string arguments;
        int status;
        std::string message;  // a part of stderr
        // It tells whether the output library exists afterwards, and the export folder too.
        bool written;
    };
    // The one case that writes stands last. The loop removes the output after each case but not
    // the export folder, so a case placed behind it would find the folder there and fail its
    // check.
    const Case cases[] = {
        {"an unknown playlist", files + " --playlist NOPE --artist Alpha --sync " + quoted(folder.string()), 2, "NOPE",
         false},
        {"an unknown artist", files + " --artist Nobody", 2, "Nobody", false},
        {"both modes", files + " --sync " + quoted(folder.string()) + " --no-sync", 2, "--no-sync", false},
        {"an unknown conversion", files + " --artist Alpha --convert flac --sync " + quoted(folder.string()), 2,
         "'flac'", false},
        {"a bit rate LAME cannot give", files + " --artist Alpha --convert mp3:200", 2, "'mp3:200'", false},
        {"converting and not", files + " --artist Alpha --convert mp3 --no-convert", 2, "--no-convert", false},
        {"above without a conversion", files + " --artist Alpha --convert-above", 2, "--convert-above", false},
        {"a missing source",
         " --quiet --source " + quoted((sandbox / "missing.xml").string()) + " --output " + quoted(output.string()), 1,
         "", false},
        {"a file as the export folder", files + " --artist Alpha --sync " + quoted(plainFile.string()), 1,
         "The export folder " + plainFile.string() + " is not a folder", false},
        {"a file above the export folder", files + " --artist Alpha --sync " + quoted((plainFile / "Music").string()),
         1, "The export folder " + (plainFile / "Music").string() + " is not a folder", false},
        {"a rule without its folder", files + " --artist Alpha --map 'C:\\Music=' --sync " + quoted(folder.string()), 2,
         "--map", false},
        {"a rule from a relative path", files + " --artist Alpha --map Music=/x --sync " + quoted(folder.string()), 2,
         "--map", false},
        {"a location base that is no URL",
         files + " --artist Alpha --location-base Music --sync " + quoted(folder.string()), 2, "--location-base",
         false},
        {"a stream that cannot be copied", files + " --artist Radio --artist Alpha --sync " + quoted(folder.string()),
         3, "1 track has no file to copy: a stream or a cloud track", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun result = run("extract" + c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err;
        // The case of the missing source has an empty message, which is found at position 0 in any
        // text, so there the status alone is compared.
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(fs::exists(output), c.written);
        // Refused arguments must not leave even an empty export folder behind.
        EXPECT_EQ(fs::exists(folder), c.written) << "nothing copied";
        EXPECT_EQ(readFile(plainFile), "mine");
        fs::remove(output);
    }
}

// A rule maps the Windows folder to the sandbox's music folder. The track is named ONE.MP3 while
// the file is One.mp3, so the lookup also has to get past the letter case that Windows ignores.
TEST_F(ExtractCommand, findsTheMusicOfAnotherComputerWithARuleAndWritesForAnotherOne)
{
    // The library names its files as a Windows computer did; they lie in the sandbox's music folder.
    const fs::path windowsLibrary = sandbox / "Windows Library.xml";
    std::string text = libraryText({{.id = 1,
                                     .persistentId = "P1",
                                     .artist = "Alpha",
                                     .location = "file://localhost/D:/Users/anna/Music/ONE.MP3"}},
                                   {{.name = "Library", .persistentId = "MASTER", .items = {1}, .master = true}});
    // The library text names this folder as its music folder. It is replaced by the Windows one,
    // so that the library and its track agree on where the music was.
    const std::string placeholder = "file:///somewhere/";
    writeFile(windowsLibrary,
              text.replace(text.find(placeholder), placeholder.size(), "file://localhost/D:/Users/anna/Music/"));
    // A rule has the form from=to, with the folder as the other computer wrote it on the left and
    // the folder on this one on the right.
    const std::string rule = " --map " + quoted("D:\\Users\\anna\\Music=" + music.string());

    // Without the rule the file counts as not found, which shows that the later success comes from
    // the rule.
    CliRun info = run("info " + quoted(windowsLibrary.string()));
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("music folder: D:\\Users\\anna\\Music\nfound at: not found on this computer\nrule: "
                            "none\nfiles: 0 found, 1 not found\n"),
              std::string::npos)
        << info.out;
    info = run("info" + rule + " " + quoted(windowsLibrary.string()));
    EXPECT_NE(info.out.find("\nrule: D:\\Users\\anna\\Music = " + music.string() +
                            " (set by the user, 1 of 1 files found)\nfiles: 1 found, 0 not found\n"),
              std::string::npos)
        << info.out;
    info = run("info --json" + rule + " " + quoted(windowsLibrary.string()));
    EXPECT_EQ(info.status, 0) << info.err;
    // Each backslash of the Windows path is doubled once by JSON and once more by the C++ literal,
    // so four here stand for one in the path.
    EXPECT_NE(info.out.find("\"foundAt\":" + jsonText(music.string()) +
                            ",\"rule\":{\"from\":\"D:\\\\Users\\\\anna\\\\Music\","
                            "\"to\":" +
                            jsonText(music.string()) +
                            ",\"origin\":\"user\"},\"files\":{\"found\":1,\"notFound\":0},"
                            "\"rules\":[{\"from\":\"D:\\\\Users\\\\anna\\\\Music\",\"to\":" +
                            jsonText(music.string()) + ",\"origin\":\"user\",\"found\":1,\"notFound\":0}]}"),
              std::string::npos)
        << info.out;

    const CliRun list = run("list --source " + quoted(windowsLibrary.string()) + rule);
    EXPECT_NE(list.err.find("found at " + music.string() + " (1 of 1 found)"), std::string::npos) << list.err;

    const fs::path output = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    // The location base describes where the next computer will see the export folder. It replaces
    // the folder's path in the library, while the files are still written to the folder given with
    // --sync.
    const CliRun extract =
        run("extract --quiet --source " + quoted(windowsLibrary.string()) + " --target " + quoted(output.string()) +
            rule + " --artist Alpha --location-base 'E:\\' --sync " + quoted(folder.string()));
    EXPECT_EQ(extract.status, 0) << extract.err;
    // The copy takes its extension from the file that was found, hence P1.mp3 and not P1.MP3 as
    // the library's spelling would suggest.
    EXPECT_TRUE(readFile(folder / "P1.mp3") == audioBytes("one")) << "named as the file found, One.mp3";
    const library::LibraryPtr document = read(output);
    ASSERT_TRUE(document);
    EXPECT_EQ(stringOf(document->root().find("Music Folder")), "file://localhost/E:/");
    EXPECT_EQ(stringOf(document->root().find("Tracks").find("1").find("Location")), "file://localhost/E:/P1.mp3");
}

TEST_F(ExtractCommand, infoNamesEveryRuleItUsedWithWhatItFound)
{
    // A Mac's library saved on the Desktop: its music in this home, half of it on a drive that
    // the user maps.
    const fs::path library = sandbox / "Desktop" / "Library.xml";
    std::string text = libraryText(
        {{.id = 1, .persistentId = "P1", .location = "file:///Users/anna/Music/iTunes/iTunes%20Media/Music/a.mp3"},
         {.id = 2, .persistentId = "P2", .location = "file:///Volumes/Backup%20Disk/b.mp3"},
         {.id = 3, .persistentId = "P3", .location = "file:///Volumes/Backup%20Disk/gone.mp3"}},
        {});
    const std::string placeholder = "file:///somewhere/";
    // The music folder has to lie in the same home as the first track. It is put in place of the
    // one that the library text starts with.
    writeFile(library, text.replace(text.find(placeholder), placeholder.size(),
                                    "file:///Users/anna/Music/iTunes/iTunes%20Media/"));
    writeFile(sandbox / "home/Music/iTunes/iTunes Media/Music/a.mp3", "a");
    writeFile(sandbox / "drive/b.mp3", "b");
    const std::string map = " --map " + quoted("/Volumes/Backup Disk=" + (sandbox / "drive").string()) + " ";

    CliRun info = run("info" + map + quoted(library.string()));
    EXPECT_EQ(info.status, 0) << info.err;
    // The counts belong to each rule: 1 of 2 for the drive and 1 of 1 for the home folder, which
    // adds up to 2 found and 1 not found.
    EXPECT_NE(
        info.out.find("\nrule: /Volumes/Backup Disk = " + (sandbox / "drive").string() +
                      " (set by the user, 1 of 2 files found)\nrule: /Users/anna = " + (sandbox / "home").string() +
                      " (the home folder here, 1 of 1 files found)\nfiles: 2 found, 1 not found\n"),
        std::string::npos)
        << info.out;
    info = run("info --json" + map + quoted(library.string()));
    // The single "rule" entry names the first rule of the list, here the user's, and the complete
    // list follows under "rules".
    EXPECT_NE(info.out.find("\"rule\":{\"from\":\"/Volumes/Backup Disk\""), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(
                  ",\"rules\":[{\"from\":\"/Volumes/Backup Disk\",\"to\":" + jsonText((sandbox / "drive").string()) +
                  ",\"origin\":\"user\",\"found\":1,\"notFound\":1},{\"from\":\"/Users/anna\",\"to\":" +
                  jsonText((sandbox / "home").string()) + ",\"origin\":\"home\",\"found\":1,\"notFound\":0}]"),
              std::string::npos)
        << info.out;
}

// A resync gets no selection on the command line. The paths come from the settings file and the
// chosen playlist from the last export, so the first run here has to write that export.
TEST_F(ExtractCommand, resyncRepeatsTheLastExportWithTheStoredSettings)
{
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    ASSERT_EQ(run("extract --quiet --source " + quoted(source.string()) + " --target " + quoted(target.string()) +
                  " --playlist MIX --sync " + quoted(folder.string()))
                  .status,
              0);
    // Deleting the copy gives the resync something to do; otherwise a run that did nothing would
    // pass too.
    fs::remove(folder / "P1.mp3");
    const fs::path settings = sandbox / "settings.ini";
    writeFile(settings, "[General]\nSourceLibrary=" + source.string() + "\nTargetLibrary=" + target.string() +
                            "\nExportFolder=" + folder.string() + "\nSynchronize=true\n");
    const std::string before = readFile(settings);

    const CliRun result = run("resync --quiet --settings " + quoted(settings.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOfFolder(folder), std::vector<std::string>{"P1.mp3"}) << "the lost copy is made again";
    const library::LibraryPtr document = read(target);
    ASSERT_TRUE(document);
    EXPECT_EQ(keysOf(document->root().find("Tracks")), std::vector<std::string>{"1"});
    // The playlist has to be in the new export, not just its track, or the next resync would have
    // lost the selection.
    EXPECT_TRUE(library::isPlaylist(std::optional<std::string_view>("MIX"), document.get()));
    EXPECT_EQ(readFile(settings), before);
    // The selection cannot be given to resync, and an extra argument is refused instead of being
    // passed over.
    EXPECT_EQ(run("resync --quiet --settings " + quoted(settings.string()) + " extra").status, 2);
}

// A stored value that a synchronizing run would use and Quarrow cannot use stops the run before
// it touches anything, naming the setting and the value; an option that stands in for it runs.
TEST_F(ExtractCommand, aStoredSettingQuarrowCannotUseStopsTheRunAndNamesIt)
{
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    ASSERT_EQ(run("extract --quiet --source " + quoted(source.string()) + " --target " + quoted(target.string()) +
                  " --playlist MIX --sync " + quoted(folder.string()))
                  .status,
              0);
    fs::remove(folder / "P1.mp3");  // a run that went on would make it again
    // The library's text is kept to show later that a stopped run did not write it again.
    const std::string library = readFile(target);
    const fs::path settings = sandbox / "settings.ini";
    const std::string stored = "[General]\nSourceLibrary=" + source.string() + "\nTargetLibrary=" + target.string() +
                               "\nExportFolder=" + folder.string() + "\nSynchronize=true\n";
    struct Case {
        const char* line;     // in the settings file
        const char* named;    // what the message says
        const char* standIn;  // an option of extract that stands in for the setting
    };
    // Each line is one unusable value. The second shows that choosing a conversion on the command
    // line also settles the stored bit rate limit, and the last has no option that could take its
    // place.
    const Case cases[] = {
        {"ConvertFormat=aac:384", "“ConvertFormat” holds “aac:384”", " --no-convert"},
        {"ConvertAboveBitRate=maybe", "“ConvertAboveBitRate” holds “maybe”", " --convert mp3:192"},
        {"LocationBase=Music", "location base “Music”", " --location-base E:\\\\Music"},
        {"LocationRules=no tabs at all", "“LocationRules” holds “no tabs at all”", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        writeFile(settings, stored + c.line + "\n");
        const std::string before = readFile(settings);
        const std::string options = " --quiet --settings " + quoted(settings.string());
        // Both commands read the same settings. The dry run has to stop as well, since its plan
        // would otherwise promise a run that cannot take place.
        for (const std::string command : {"resync", "extract --playlist MIX --dry-run"}) {
            SCOPED_TRACE(command);
            const CliRun result = run(command + options);
            EXPECT_EQ(result.status, 1) << result.err;
            EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
            // An empty output shows that no plan was printed before the value was refused.
            EXPECT_TRUE(result.out.empty()) << result.out;
        }
        EXPECT_TRUE(namesOfFolder(folder).empty()) << "nothing copied";
        EXPECT_EQ(readFile(target), library) << "nothing written";
        EXPECT_EQ(readFile(settings), before);
        // Without synchronizing the setting is not used.
        EXPECT_EQ(run("extract --playlist MIX --no-sync --output " + quoted((sandbox / "plain.xml").string()) + options)
                      .status,
                  0);
        if (c.standIn != nullptr) {
            // This stays a dry run on purpose of the loop: a real one would make P1.mp3 again, and
            // the next case expects the folder to be empty.
            const CliRun result = run("extract --playlist MIX --dry-run" + std::string(c.standIn) + options);
            EXPECT_EQ(result.status, 0) << result.err;
        }
    }
}

// The same arguments are run twice, first as a plan and then for real, and the plan's two copies
// and one uncopyable stream have to come true. A third plan then looks at a folder that already
// holds copies.
TEST_F(ExtractCommand, aDryRunChangesNothingAndPredictsTheRunThatFollows)
{
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    const fs::path settings = sandbox / "settings.ini";
    writeFile(settings, "[General]\nSynchronize=false\n");
    const std::string files = " --quiet --settings " + quoted(settings.string()) + " --source " +
                              quoted(source.string()) + " --target " + quoted(target.string());
    // The settings file switches synchronizing off, and --sync on the command line overrides it
    // for this run without changing the file.
    const std::string first = files + " --playlist MIX --artist 'R&B' --artist Radio --sync " + quoted(folder.string());

    CliRun result = run("extract" + first + " --dry-run --json");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(namesOfFolder(sandbox / "Stick").empty()) << "no folder made, no library written";
    EXPECT_EQ(readFile(settings), "[General]\nSynchronize=false\n");
    // Two files are to be copied. The sum is taken from a third text and holds because audioBytes
    // gives the same number of bytes for "x" as for "one" and "two".
    const std::string copyBytes = std::to_string(2 * audioBytes("x").size());
    EXPECT_NE(result.out.find("\"copy\":{\"bytes\":" + copyBytes + ",\"count\":2}"), std::string::npos) << result.out;
    // The plan lists the stream with a reason code meant for programs; the real run reports it in
    // words and with status 3.
    EXPECT_NE(result.out.find("\"cannotCopy\":[{\"location\":\"http://radio.example.com/live\","
                              "\"persistentId\":\"P3\",\"reason\":\"not-a-file\"}]"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\"exists\":false"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"fits\":true"), std::string::npos) << result.out;

    result = run("extract" + first);
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("1 track has no file to copy: a stream or a cloud track"), std::string::npos)
        << result.err;
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"P1.mp3", "P2.flac"}));

    SCOPED_TRACE("the plain plan of the next run, which removes one copy and keeps one");
    // With Alpha alone selected, P1.mp3 stays and P2.flac goes, which gives the figures copy 0,
    // remove 1 and keep 1.
    result = run("extract" + files + " --artist Alpha --sync " + quoted(folder.string()) + " --dry-run");
    EXPECT_EQ(result.status, 0) << result.err;
    // The figures are what the copies take on the drive, in its blocks, as the fit check counts them;
    // a number and its unit are never split.
    EXPECT_NE(result.out.find("1 track, 0\u00a0bytes · copy 0 (0\u00a0bytes), remove 1 ("), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\u00a0kB), keep 1"), std::string::npos) << result.out;
    // The plan announced a removal, yet both copies are still there.
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"P1.mp3", "P2.flac"}));
    EXPECT_EQ(run("extract" + files + " --json").status, 2) << "--json belongs to a dry run";
    EXPECT_EQ(run("extract" + files + " --artist Nobody --dry-run").status, 2);
}

// The library has one good track and three kinds of failure: no location, a missing file and two
// streams. The streams are summed up in one line, so four failing tracks give three lines, and
// plan and run have to use the same wording.
TEST_F(ExtractCommand, aDryRunWordsWhatCannotBeCopiedAsTheRunDoesInTheUsersLanguage)
{
    // No file of this name is created, so the track points to nothing.
    const std::string gone = core::fileUrlForFile(music / "Gone.mp3");
    writeFile(
        source,
        libraryText(
            {
                {.id = 1, .persistentId = "P1", .artist = "Alpha", .location = core::fileUrlForFile(music / "One.mp3")},
                {.id = 4, .persistentId = "P4", .artist = "Alpha", .name = "Silent"},
                {.id = 5, .persistentId = "P5", .artist = "Alpha", .location = gone},
                {.id = 6, .persistentId = "P6", .artist = "Alpha", .location = "http://radio.example.com/one"},
                {.id = 7, .persistentId = "P7", .artist = "Alpha", .location = "http://radio.example.com/two"},
            },
            {{.name = "Library", .persistentId = "MASTER", .items = {1, 4, 5, 6, 7}, .master = true}}));
    struct Case {
        const char* locale;
        std::vector<std::string> lines;  // what cannot be copied, in order
    };
    const Case cases[] = {
        {"",
         {"Could not copy Silent: it has no file in the library",
          "Could not copy " + gone + ": not found on this computer",
          "2 tracks have no file to copy: streams or cloud tracks"}},
        {"de_DE.UTF-8",
         {"Silent konnte nicht kopiert werden: sie hat in der Mediathek keine Datei",
          gone + " konnte nicht kopiert werden: auf diesem Computer nicht gefunden",
          "2 Titel haben keine Datei zum Kopieren: Streams oder Titel aus der Cloud"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Each language gets a folder of its own, so the second run does not find the copy that
        // the first one made.
        const fs::path folder = sandbox / (std::string("Music ") + c.locale);
        const std::string arguments = "extract --quiet --source " + quoted(source.string()) + " --target " +
                                      quoted((sandbox / "none.xml").string()) + " --output " +
                                      quoted((sandbox / "out.xml").string()) + " --artist Alpha --sync " +
                                      quoted(folder.string());
        // The plan comes first, while the folder is still missing, and exits 0; the run after it
        // meets the same problems and exits 3.
        const CliRun plan = run(arguments + " --dry-run", c.locale);
        EXPECT_EQ(plan.status, 0) << plan.err;
        const CliRun done = run(arguments, c.locale);
        EXPECT_EQ(done.status, 3) << done.err;
        std::string planned;
        std::string reported;
        // The lines are joined before they are searched for, which checks their order and that
        // nothing stands between them. The plan indents them by two spaces, and the run puts the
        // program's name in front.
        for (const std::string& line : c.lines) {
            planned += "  " + line + "\n";
            reported += "quarrow-cli: " + line + "\n";
        }
        EXPECT_NE(plan.out.find(planned), std::string::npos) << plan.out;
        EXPECT_NE(done.err.find(reported), std::string::npos) << done.err;
        // The reason codes belong to the JSON form and must not show up in the text meant for
        // people.
        for (const char* code : {"no-location", "not-a-file", "not-found"}) {
            EXPECT_EQ(plan.out.find(code), std::string::npos) << plan.out;
        }
    }
    const CliRun json = run("extract --quiet --source " + quoted(source.string()) + " --artist Alpha --sync " +
                            quoted((sandbox / "Music").string()) + " --dry-run --json");
    EXPECT_NE(json.out.find("\"persistentId\":\"P4\",\"reason\":\"no-location\""), std::string::npos) << json.out;
}

// Deleting a file needs write permission for its folder, so a read-only folder keeps P2.flac in
// place. The export must go on naming that copy, so that the next run still knows it and can
// remove it.
TEST_F(ExtractCommand, aCopyThatCannotBeRemovedStaysNamedAndTheNextRunRemovesIt)
{
    // The target lies outside the folder that is about to be locked, so the library can still be
    // written.
    const fs::path target = sandbox / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    const std::string files = " --quiet --source " + quoted(source.string()) + " --target " + quoted(target.string());
    ASSERT_EQ(run("extract" + files + " --artist Alpha --artist 'R&B' --sync " + quoted(folder.string())).status, 0);
    // The execute bits stay set. Without them the files inside could not be reached at all, and
    // the failure would be another one than a refused removal.
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder, readOnly);

    // Run directly as root, the removal would succeed in spite of the permissions.
    CliRun result = runBoundByPermissions("extract" + files + " --artist Alpha --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("P2.flac: Permission denied"), std::string::npos) << result.err;
    library::LibraryPtr document = read(target);
    ASSERT_TRUE(document);
    EXPECT_EQ(keysOf(document->root().find("Tracks")), (std::vector<std::string>{"1", "2"}))
        << "the copy still there is named";
    EXPECT_EQ(fileOf(document, "2"), folder / "P2.flac");
    // The leftover track is listed among the tracks but not in the master playlist or the artists.
    // If it were, keeping the selection in a later run would bring the unwanted track back.
    EXPECT_EQ(itemIds(library::getMasterPlaylistFromLibrary(document.get())), std::vector<std::int64_t>{1})
        << "the selection alone";
    std::vector<std::string> artists;
    for (const library::Value artist : document->root().find("Artists").elements()) {
        artists.push_back(stringOf(artist));
    }
    EXPECT_EQ(artists, std::vector<std::string>{"Alpha"});

    SCOPED_TRACE("the folder may be written again");
    // Giving back the write permission is the one change before the same command is run again.
    fs::permissions(folder, readOnly | fs::perms::owner_write);
    result = runBoundByPermissions("extract" + files + " --artist Alpha --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOfFolder(folder), std::vector<std::string>{"P1.mp3"});
    document = read(target);
    ASSERT_TRUE(document);
    // With the copy gone, its entry goes from the library as well.
    EXPECT_EQ(keysOf(document->root().find("Tracks")), std::vector<std::string>{"1"});
}

// The counts have to pass a thousand for the separator to appear, a comma in English and a point
// in German.
TEST_F(ExtractCommand, numbersInStatusLinesAndMessagesAreWrittenAsTheUsersLocaleWritesThem)
{
    // More than a thousand copies, the files small.
    constexpr int kTracks = 1001;
    std::vector<TrackData> tracks{
        {.id = 1, .persistentId = "K1", .artist = "Keep", .location = core::fileUrlForFile(music / "One.mp3")}};
    // The ids run from 2 to 1002, which makes 1001 tracks; with the one added above there are 1002
    // copies.
    const std::vector<TrackData> many = manyTracks(music, 2, kTracks + 1, 16);
    tracks.insert(tracks.end(), many.begin(), many.end());
    writeFile(source,
              libraryText(tracks, {{.name = "Library", .persistentId = "MASTER", .items = {1}, .master = true}}));
    struct Case {
        const char* locale;
        const char* copying;   // the status line of the last copy
        const char* removing;  // what the next run says of its removals
    };
    const Case cases[] = {
        {"en_US.UTF-8", "Copying file 1,002 of 1,002", "This export removes 1,001 of the 1,002 copies"},
        {"de_DE.UTF-8", "Datei 1.002 von 1.002 wird kopiert", "Dieser Export entfernt 1.001 der 1.002 Kopien"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const fs::path folder = sandbox / (std::string("Music ") + c.locale);
        // Folder and target are separate for each locale. A shared target would let the second
        // locale start from the reduced export of the first.
        const std::string files = " --source " + quoted(source.string()) + " --target " +
                                  quoted((sandbox / (std::string(c.locale) + ".xml")).string());
        CliRun result =
            run("extract" + files + " --artist Keep --artist Many --sync " + quoted(folder.string()), c.locale);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find(c.copying), std::string::npos) << result.err.substr(result.err.size() - 300);
        // The remark about the removals appears in spite of --quiet, which silences the status
        // lines.
        result = run("extract --quiet" + files + " --artist Keep --sync " + quoted(folder.string()), c.locale);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find(c.removing), std::string::npos) << result.err;
    }
}

// The same missing folder is treated in two ways. Named on the command line it is created, but
// from the stored settings it is taken for a drive that is not connected, since creating it would
// fill the empty mount point on the computer's own disk.
TEST_F(ExtractCommand, aMissingExportFolderStopsResyncAndIsMadeWhenNamed)
{
    const fs::path target = sandbox / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    ASSERT_EQ(run("extract --quiet --source " + quoted(source.string()) + " --target " + quoted(target.string()) +
                  " --playlist MIX --sync " + quoted(folder.string()))
                  .status,
              0)
        << "a folder the user names is made";
    EXPECT_EQ(namesOfFolder(folder), std::vector<std::string>{"P1.mp3"});

    // The stick is out: its mount point is gone, or empty.
    fs::remove_all(sandbox / "Stick");
    const fs::path settings = sandbox / "settings.ini";
    writeFile(settings, "[General]\nSourceLibrary=" + source.string() + "\nTargetLibrary=" + target.string() +
                            "\nExportFolder=" + folder.string() + "\nSynchronize=true\n");
    const std::string before = readFile(target);
    const CliRun result = run("resync --quiet --settings " + quoted(settings.string()));
    EXPECT_EQ(result.status, 1) << result.err;
    // The message has to name the folder and hint at the drive, as this run may be a scheduled one
    // that nobody watches.
    EXPECT_NE(result.err.find("The export folder " + folder.string() + " is not there. Is its drive connected?"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(sandbox / "Stick"));
    // The target lies outside the stick and could have been written; it must still describe the
    // last export that worked.
    EXPECT_EQ(readFile(target), before) << "no library is written";
}

// Going from 24 tracks to 1 removes 23 copies. The command does not ask or refuse: it says so on
// stderr, even with --quiet, and exits with 0.
TEST_F(ExtractCommand, removingMostCopiesIsSaidAndDone)
{
    std::vector<TrackData> tracks;
    std::vector<std::optional<std::int64_t>> items;
    for (int i = 1; i <= 24; ++i) {
        writeFile(music / ("S" + std::to_string(i) + ".mp3"), audioBytes(std::to_string(i)));
        // The first track alone belongs to the artist Keep; the other 23 share the artist that the
        // second run leaves out.
        tracks.push_back({.id = i,
                          .persistentId = "Q" + std::to_string(i),
                          .artist = i == 1 ? "Keep" : "Many",
                          .location = core::fileUrlForFile(music / ("S" + std::to_string(i) + ".mp3"))});
        items.emplace_back(i);
    }
    writeFile(source,
              libraryText(tracks, {{.name = "Library", .persistentId = "MASTER", .items = items, .master = true}}));
    const fs::path target = sandbox / "Library.xml";
    const fs::path folder = sandbox / "Music Copies";
    const std::string files = " --source " + quoted(source.string()) + " --target " + quoted(target.string());
    ASSERT_EQ(run("extract --quiet" + files + " --artist Keep --artist Many --sync " + quoted(folder.string())).status,
              0);
    const CliRun result = run("extract --quiet" + files + " --artist Keep --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("This export removes 23 of the 24 copies in the export folder."), std::string::npos)
        << result.err;
    EXPECT_EQ(namesOfFolder(folder), std::vector<std::string>{"Q1.mp3"});
}

// The format first comes from the command line and then from the settings. As long as both say
// opus:96 the copy is kept; once the setting is gone, the resync goes back to an unconverted copy.
TEST_F(ExtractCommand, convertsWithTheOptionAndResyncFollowsTheSettings)
{
    QUARROW_REQUIRE_FFMPEG();
    // Real audio replaces the made-up bytes here, because ffmpeg has to decode the FLAC file.
    // One.mp3 can stay as it is, since it is copied and not converted.
    ASSERT_TRUE(makeAudio(music / "Two.flac", {.codec = "flac", .format = "flac"}));
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    CliRun result = run("extract --source " + quoted(source.string()) + " --target " + quoted(target.string()) +
                        " --artist Alpha --artist 'R&amp;B' --convert opus:96 --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    // The status line speaks of converting for the second file, and this run leaves out --quiet so
    // that the line is printed.
    EXPECT_NE(result.err.find("Converting file 2 of 2"), std::string::npos) << result.err;
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"P1.mp3", "P2.opus"}));
    EXPECT_EQ(probeAudio(folder / "P2.opus").codec, "opus");
    const auto inode = inodeOf(folder / "P2.opus");

    const fs::path settings = sandbox / "settings.ini";
    const std::string stored = "[General]\nSourceLibrary=" + source.string() + "\nTargetLibrary=" + target.string() +
                               "\nExportFolder=" + folder.string() + "\nSynchronize=true\n";
    // The setting uses the same notation as --convert, so the resync recognizes the copy as one
    // made with the wanted format.
    writeFile(settings, stored + "ConvertFormat=opus:96\n");
    result = run("resync --quiet --settings " + quoted(settings.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(inodeOf(folder / "P2.opus"), inode) << "converted once";

    // Without the ConvertFormat line the copy gets the name P2.flac, and P2.opus has to be removed
    // as no longer needed.
    writeFile(settings, stored);
    result = run("resync --quiet --settings " + quoted(settings.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"P1.mp3", "P2.flac"}));
}

// The playlist file follows the option first and the setting later. When the setting is gone, the
// file has to be removed together with the hidden list that is kept beside it.
TEST_F(ExtractCommand, m3u8WritesPlaylistFilesAndResyncFollowsTheSetting)
{
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    const std::string files = " --quiet --source " + quoted(source.string()) + " --target " + quoted(target.string());
    CliRun result = run("extract" + files + " --playlist MIX --m3u8 --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    // The hidden file appears in this listing, unlike the copy record, and sorts before the others
    // because of its dot.
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{".quarrow-playlists", "Mix.m3u8", "P1.mp3"}));
    // Lines end in CR and LF, and the copy is named relative to the folder, so the playlist works
    // wherever the stick is plugged in. The library gives no playing time for the track, and the
    // file says -1 in its place.
    EXPECT_EQ(readFile(folder / "Mix.m3u8"), "#EXTM3U\r\n#EXTINF:-1,Alpha - Song\r\nP1.mp3\r\n");
    // Asking for playlist files and forbidding them in one command is refused as a usage error.
    EXPECT_EQ(run("extract" + files + " --playlist MIX --m3u8 --no-m3u8").status, 2);

    const fs::path settings = sandbox / "settings.ini";
    const std::string stored = "[General]\nSourceLibrary=" + source.string() + "\nTargetLibrary=" + target.string() +
                               "\nExportFolder=" + folder.string() + "\nSynchronize=true\n";
    writeFile(settings, stored + "WritePlaylistFiles=true\n");
    const auto inode = inodeOf(folder / "Mix.m3u8");
    result = run("resync --quiet --settings " + quoted(settings.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    // Nothing about the playlist has changed, so the file is left alone and keeps its inode.
    EXPECT_EQ(inodeOf(folder / "Mix.m3u8"), inode);

    writeFile(settings, stored);
    result = run("resync --quiet --settings " + quoted(settings.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    // The copy stays because the playlist is still selected; what disappears is the playlist file
    // and the hidden list.
    EXPECT_EQ(namesOfFolder(folder), std::vector<std::string>{"P1.mp3"});
}

}  // namespace
}  // namespace quarrow::test
