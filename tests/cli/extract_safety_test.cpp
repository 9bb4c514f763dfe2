// SPDX-License-Identifier: GPL-3.0-or-later
// What quarrow-cli extract does to keep the user's files safe, run as a user would on real
// files: it never writes over the library it reads, it writes through a link at the output,
// it counts no copy of a file that changed meanwhile, two runs never work in one folder at
// once, and temporary files of runs cut short go.

#include "support/case_insensitive_mount.h"
#include "support/cli_run.h"
#include "support/extract_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace quarrow::test {
namespace {

// Each test runs the real quarrow-cli in a sandbox of its own and judges it by exit status, error
// text and what is left on disk. SetUp lays out a library of two tracks with real audio files and
// an empty Stick folder. extractTo gives the common options, the test adds --sync or --no-sync,
// and run carries the command out. Tests that need other tracks write a new library over source
// first, and from then on sourceText no longer matches that file.
class ExtractSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        music = sandbox / "Music";
        writeFile(music / "One.mp3", audioBytes("one"));
        writeFile(music / "Two.flac", audioBytes("two"));
        source = sandbox / "iTunes" / "iTunes Library.xml";
        // The persistent ids matter to the checks: the copies in an export folder are named after
        // them, so these tracks become P1.mp3 and P2.flac.
        sourceText = libraryText(
            {
                {.id = 1, .persistentId = "P1", .artist = "Alpha", .location = core::fileUrlForFile(music / "One.mp3")},
                {.id = 2, .persistentId = "P2", .artist = "Beta", .location = core::fileUrlForFile(music / "Two.flac")},
            },
            {{.name = "Library", .persistentId = "MASTER", .items = {1, 2}, .master = true}});
        writeFile(source, sourceText);
        // Stick exists but holds nothing, so a test can tell from its listing, or from an absent
        // Stick/Music, that a run stopped before it wrote.
        fs::create_directories(sandbox / "Stick");
    }

    // The arguments are one command line, so a path has to go through quoted() first; the
    // library's own name contains a space.
    CliRun run(const std::string& arguments) const { return runQuarrowCli(sandbox.root(), arguments); }

    /// The options of an extraction of both artists from the source into output.
    std::string extractTo(const fs::path& output) const
    {
        // Nothing creates none.xml, so these runs have no earlier library at the target, and the
        // result goes to --output. The sync option is left out because each caller has to choose
        // one.
        return "extract --quiet --source " + quoted(source.string()) + " --target " +
               quoted((sandbox / "none.xml").string()) + " --output " + quoted(output.string()) +
               " --artist Alpha --artist Beta";
    }

    Sandbox sandbox;
    fs::path music;
    fs::path source;
    std::string sourceText;
};

// Five ways to name the source, each with and without synchronizing, make ten runs. Each has to
// stop with status 1 before it writes anything.
TEST_F(ExtractSafety, refusesToWriteOverTheSourceLibraryHoweverItIsNamed)
{
    fs::create_symlink(source, sandbox / "link to library.xml");
    // A hard link is an equal second name of the same file. Resolving the path does not lead back
    // to the source, so only the identity of the file itself can show that they are one.
    fs::create_hard_link(source, sandbox / "hard link.xml");
    fs::create_directory_symlink(source.parent_path(), sandbox / "iTunes link");
    struct Case {
        const char* name;
        fs::path output;
    };
    const Case cases[] = {
        {"the same path", source},
        {"a path through ..", source.parent_path() / ".." / "iTunes" / "." / source.filename()},
        {"a link to it", sandbox / "link to library.xml"},
        {"a hard link to it", sandbox / "hard link.xml"},
        {"a path through a linked folder", sandbox / "iTunes link" / source.filename()},
    };
    const fs::path folder = sandbox / "Stick" / "Music";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The --sync variant shows the order of work: if the folder were synchronized before the
        // output was checked, it would exist after the refusal.
        for (const std::string& sync : {std::string(" --no-sync"), " --sync " + quoted(folder.string())}) {
            const CliRun result = run(extractTo(c.output) + sync);
            EXPECT_EQ(result.status, 1) << result.err;
            EXPECT_NE(result.err.find("cannot be saved over the iTunes library"), std::string::npos) << result.err;
            EXPECT_EQ(readFile(source), sourceText);
            EXPECT_FALSE(fs::exists(folder)) << "nothing was touched";
        }
    }
    // The source is alone in its folder, so no run left a temporary file beside it.
    EXPECT_EQ(namesOfFolder(source.parent_path()), std::vector<std::string>{"iTunes Library.xml"});
    EXPECT_TRUE(fs::is_symlink(sandbox / "link to library.xml"));

    SCOPED_TRACE("a copy of the library elsewhere is no source and is replaced");
    // The copy has the same bytes as the source but is another file. It must be accepted, which
    // shows that the refusal does not go by content.
    writeFile(sandbox / "copy.xml", sourceText);
    EXPECT_EQ(run(extractTo(sandbox / "copy.xml") + " --no-sync").status, 0);
    EXPECT_NE(readFile(sandbox / "copy.xml"), sourceText);
}

// A save that renamed a new file onto the output path would replace the link and leave the file
// behind it stale. So each case checks both that the link is unchanged and that the library
// arrived at its far end.
TEST_F(ExtractSafety, writesThroughALinkAtTheOutput)
{
    const fs::path real = sandbox / "Stick" / "Library.xml";
    // The mode set next differs from the 0644 a new file gets under the common umask of 022, so
    // the check after the loop can tell kept permissions from fresh ones.
    writeFile(real, "earlier export");
    ::chmod(real.c_str(), 0640);
    // A relative link counts from the folder it lies in, here the sandbox, and not from the
    // working directory of the run.
    fs::create_symlink("Stick/Library.xml", sandbox / "relative link.xml");
    // This takes two steps: to the relative link, then to Stick/Library.xml. Following only one
    // step would replace the relative link with a file.
    fs::create_symlink(sandbox / "relative link.xml", sandbox / "link to a link.xml");
    // Only the folder of this link's target exists. Resolving the path must therefore cope with a
    // last part that is not there yet.
    fs::create_symlink(sandbox / "Stick" / "New.xml", sandbox / "dangling link.xml");
    struct Case {
        const char* name;
        fs::path link;
        fs::path written;
    };
    const Case cases[] = {
        {"a relative link", sandbox / "relative link.xml", real},
        {"a link to a link", sandbox / "link to a link.xml", real},
        {"a link to a file not there yet", sandbox / "dangling link.xml", sandbox / "Stick" / "New.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pointsTo = fs::read_symlink(c.link);
        const CliRun result = run(extractTo(c.link) + " --no-sync");
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_EQ(fs::read_symlink(c.link), pointsTo);
        const library::LibraryPtr document = library::readLibrary(c.written).document;
        // The next line goes through this pointer, so the test has to end here if the library
        // could not be read.
        ASSERT_TRUE(document);
        EXPECT_EQ(keysOf(document->root().find("Tracks")), (std::vector<std::string>{"1", "2"}));
        // The first two cases write the same file. Without other text put back, the second would
        // find the library of the first and pass even if its own run wrote nothing.
        writeFile(c.written, "earlier export");
    }
    // The mask limits the comparison to the read, write and execute bits.
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms(0640)) << "the target keeps its permissions";
    EXPECT_EQ(namesOfFolder(sandbox / "Stick"), (std::vector<std::string>{"Library.xml", "New.xml"}))
        << "no temporary file is left";

    SCOPED_TRACE("a loop of links is a place that cannot be written");
    // The two links name each other, so following them never reaches a file and the system gives
    // up with an error.
    fs::create_symlink(sandbox / "loop b.xml", sandbox / "loop a.xml");
    fs::create_symlink(sandbox / "loop a.xml", sandbox / "loop b.xml");
    const CliRun result = run(extractTo(sandbox / "loop a.xml") + " --sync " + quoted((sandbox / "Music2").string()));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot be saved at that place. Nothing was changed"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::is_symlink(sandbox / "loop a.xml"));
    // The folder was asked for with --sync and is still absent, so the output path was found
    // unusable before any synchronizing.
    EXPECT_FALSE(fs::exists(sandbox / "Music2"));
}

TEST_F(ExtractSafety, anUnwritablePlaceChangesNothingInTheExportFolder)
{
    // An earlier export holds both tracks; a run of Alpha alone would remove Beta's copy.
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    const std::string files = " --quiet --source " + quoted(source.string()) + " --target " + quoted(target.string());
    // Without --output the library is written to the target. The rest of the test relies on this
    // export, so a failure here ends it.
    ASSERT_EQ(run("extract" + files + " --artist Alpha --artist Beta --sync " + quoted(folder.string())).status, 0);
    const std::string earlier = readFile(target);
    // A plain file used as a folder fails in another way than a folder that does not exist, hence
    // a case for each.
    writeFile(sandbox / "a file", "x");
    struct Case {
        const char* name;
        fs::path output;
    };
    const Case cases[] = {
        {"a missing folder", sandbox / "missing" / "Library.xml"},
        {"a file where the folder should be", sandbox / "a file" / "Library.xml"},
        {"a folder at the path", folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The existing folder would lose P2.flac, as only Alpha is selected, and the new one would
        // be created. Together they cover both kinds of change a run could make too early.
        for (const fs::path& exportFolder : {folder, sandbox / "New Music"}) {
            const CliRun result = run("extract" + files + " --output " + quoted(c.output.string()) +
                                      " --artist Alpha --sync " + quoted(exportFolder.string()));
            EXPECT_EQ(result.status, 1);
            EXPECT_NE(result.err.find("Nothing was changed"), std::string::npos) << result.err;
        }
        EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"P1.mp3", "P2.flac"}));
        EXPECT_FALSE(fs::exists(sandbox / "New Music"));
        EXPECT_EQ(readFile(target), earlier);
    }
}

// Some failures show only while the library is being written, after the export folder has changed.
// The message then must not claim that nothing was changed, but the earlier library has to
// survive.
TEST_F(ExtractSafety, aSaveThatFailsAfterTheCopiesSaysSoAndKeepsTheFileThere)
{
    // Names long enough that the library outgrows what the disk has room for, while the copies fit.
    std::vector<TrackData> tracks;
    // All twenty tracks share one small audio file but have their own persistent ids, which gives
    // twenty small copies. The names alone take 20 × 400 = 8000 bytes, so with the XML around them
    // the library passes the limit of 8192.
    for (int id = 1; id <= 20; ++id) {
        tracks.push_back({.id = id,
                          .persistentId = "P" + std::to_string(id),
                          .artist = "Alpha",
                          .location = core::fileUrlForFile(music / "One.mp3"),
                          .name = std::string(400, 'n')});
    }
    // The playlist lists only track 1. The artist option still selects all twenty, as the count of
    // copies at the end shows.
    writeFile(source,
              libraryText(tracks, {{.name = "Library", .persistentId = "MASTER", .items = {1}, .master = true}}));
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    writeFile(target, "earlier export");
    // A disk with room for 8 KiB per file: the copies fit, the library does not.
    const fs::path errPath = sandbox / "err.txt";
    // The limit counts blocks of 512 bytes, so 16 of them make 8192. Going past it normally kills
    // a process with SIGXFSZ; the ignored signal is inherited by the program, whose write then
    // fails with an error it can report.
    const std::string command =
        "trap '' XFSZ; ulimit -f 16; " +
        quarrowCliCommand(sandbox.root(), "extract --quiet --source " + quoted(source.string()) + " --target " +
                                              quoted(target.string()) + " --artist Alpha --sync " +
                                              quoted(folder.string())) +
        " 2>" + quoted(errPath.string());
    const int status = std::system(command.c_str());
    const std::string err = readFile(errPath);
    // std::system returns a wait status and not an exit code, and WEXITSTATUS means something only
    // once WIFEXITED holds.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << err;
    // The reason in brackets is taken from the system's own text for the error, so the check does
    // not depend on the wording of one platform.
    EXPECT_NE(err.find("could not be saved (" + std::make_error_code(std::errc::file_too_large).message() +
                       "); the file at that place is unchanged. The export folder may already hold the music of the "
                       "new selection: export again once the cause is fixed"),
              std::string::npos)
        << err;
    EXPECT_EQ(readFile(target), "earlier export");
    // The half-written library was not left behind under a temporary name.
    EXPECT_EQ(namesOfFolder(sandbox / "Stick"), (std::vector<std::string>{"Library.xml", "Music"}));
    EXPECT_EQ(namesOfFolder(folder).size(), tracks.size()) << "the folder was synchronized before the save";
}

TEST_F(ExtractSafety, aSourceThatChangesWhileItIsCopiedGivesNoCopy)
{
    // A large file that another program keeps cutting and growing again while it is copied.
    const fs::path busy = music / "Busy.flac";
    // This is 64 MiB. Growing a file with resize_file adds no data, so on file systems with sparse
    // files it takes hardly any disk space.
    constexpr std::uintmax_t kSize = std::uintmax_t{64} << 20;
    writeFile(busy, "fLaC");
    fs::resize_file(busy, kSize);
    writeFile(source,
              libraryText({{.id = 1, .persistentId = "P1", .artist = "Alpha", .location = core::fileUrlForFile(busy)},
                           {.id = 2, .persistentId = "P2", .artist = "Beta", .location = "http://radio.example.com/"}},
                          {{.name = "Library", .persistentId = "MASTER", .items = {1, 2}, .master = true}}));
    std::atomic<bool> stop{false};
    // From here until the join no ASSERT may be used: it would return from the test and destroy a
    // thread still running, which ends the whole program.
    std::thread changer([&] {
        // With an error code resize_file does not throw. An exception leaving the thread's
        // function would end the test program.
        std::error_code ignored;
        // The size swings between 22369621 and 67108864 bytes until stop is set.
        for (bool cut = true; !stop; cut = !cut) {
            fs::resize_file(busy, cut ? kSize / 3 : kSize, ignored);
        }
    });
    const fs::path folder = sandbox / "Stick" / "Music";
    const CliRun result = run(extractTo(sandbox / "Stick" / "Library.xml") + " --sync " + quoted(folder.string()));
    // The flag has to be set before the join, as the thread's loop has no other end.
    stop = true;
    changer.join();
    // The track with a web address cannot be copied either and gives status 3 by itself, so it is
    // the message checked next that proves the changing file was noticed.
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(
        result.err.find("Could not copy " + core::fileUrlForFile(busy) + ": the file changed while it was copied"),
        std::string::npos)
        << result.err;
    EXPECT_TRUE(namesOfFolder(folder).empty()) << "no cut-off copy, no temporary file";
    const library::LibraryPtr document = library::readLibrary(sandbox / "Stick" / "Library.xml").document;
    ASSERT_TRUE(document);
    // Neither track got a copy, and the library must not list tracks whose files are not in the
    // folder.
    EXPECT_EQ(document->root().find("Tracks").size(), 0u);

    SCOPED_TRACE("once the file is left alone, the next run copies it whole");
    EXPECT_EQ(run(extractTo(sandbox / "Stick" / "Library.xml") + " --sync " + quoted(folder.string())).status, 3)
        << "only the stream fails";
    // The thread may have stopped at either size, so the copy is compared with the file as it is
    // now and not with kSize.
    EXPECT_EQ(fs::file_size(folder / "P1.flac"), fs::file_size(busy));
}

// Removal has to go by the exact form of the name and by the kind of file. Each name kept here
// departs from the form in some small way, or fits it but belongs to a folder or a link.
TEST_F(ExtractSafety, removesOnlyTheTemporaryFilesOfRunsCutShort)
{
    const fs::path folder = sandbox / "Stick" / "Music";
    const fs::path output = sandbox / "Stick" / "Library.xml";
    // What killed runs leave: hidden copies waiting for their names, and the library's temporary file.
    const std::vector<std::string> stale = {".quarrow-copy-aB3xY9", ".quarrow-copy-000000"};
    // The form is a dot, the name of the output file, a dot, sixteen lower-case hexadecimal digits
    // and .tmp. The names in outputFiles miss it by upper-case digits, fifteen or seventeen
    // digits, another library's name, no leading dot, an added ~, a g among the digits or an
    // upper-case ending.
    const std::string staleLibrary = ".Library.xml.0123456789abcdef.tmp";
    // The user's own files, however close their names come.
    const std::vector<std::string> folderFiles = {
        ".quarrow-copy-aB3xY",      ".quarrow-copy-aB3xY90", ".quarrow-copy-aB3x-9", "quarrow-copy-aB3xY9",
        ".quarrow-copy-aB3xY9.mp3", ".Quarrow-copy-aB3xY9",  ".quarrow-copy-",
    };
    const std::vector<std::string> outputFiles = {
        ".Library.xml.0123456789ABCDEF.tmp", ".Library.xml.0123456789abcde.tmp",  ".Library.xml.0123456789abcdef0.tmp",
        ".Other.xml.0123456789abcdef.tmp",   "Library.xml.0123456789abcdef.tmp",  ".Library.xml.0123456789abcdef.tmp~",
        ".Library.xml.0123456789abcdeg.tmp", ".Library.xml.0123456789abcdef.TMP",
    };
    for (const std::string& name : stale) {
        writeFile(folder / name, audioBytes("stale"));
    }
    writeFile(sandbox / "Stick" / staleLibrary, "<?xml");
    // A copy's form is .quarrow-copy- and exactly six letters or digits. These names have five,
    // seven or none, a hyphen among them, an ending, no leading dot or a capital Q.
    for (const std::string& name : folderFiles) {
        writeFile(folder / name, "user");
    }
    for (const std::string& name : outputFiles) {
        writeFile(sandbox / "Stick" / name, "user");
    }
    // A folder and a link of the temporary form are not files of a run either.
    fs::create_directory(folder / ".quarrow-copy-Dir000");
    // The name fits the form, so only its being a link saves it. It points at the user's music,
    // which the last check of this test finds untouched.
    fs::create_symlink(music / "One.mp3", folder / ".quarrow-copy-Lnk000");
    fs::create_symlink(music / "Two.flac", sandbox / "Stick" / ".Library.xml.fedcba9876543210.tmp");

    const CliRun result = run(extractTo(output) + " --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;

    std::vector<std::string> expectedInFolder = folderFiles;
    expectedInFolder.insert(expectedInFolder.end(),
                            {".quarrow-copy-Dir000", ".quarrow-copy-Lnk000", "P1.mp3", "P2.flac"});
    // Vectors compare in order, so the added names have to be sorted in among the others before
    // the listing is compared.
    std::sort(expectedInFolder.begin(), expectedInFolder.end());
    EXPECT_EQ(namesOfFolder(folder), expectedInFolder);
    std::vector<std::string> expectedBeside = outputFiles;
    expectedBeside.insert(expectedBeside.end(), {".Library.xml.fedcba9876543210.tmp", "Library.xml", "Music"});
    std::sort(expectedBeside.begin(), expectedBeside.end());
    // The stale library file is not among the expected names, so this also proves that it was
    // removed.
    EXPECT_EQ(namesOfFolder(sandbox / "Stick"), expectedBeside);
    for (const std::string& name : folderFiles) {
        EXPECT_EQ(readFile(folder / name), "user") << name;
    }
    EXPECT_EQ(readFile(music / "One.mp3"), audioBytes("one"));
}

TEST_F(ExtractSafety, refusesAFolderOfPlaylistsForAMediaServerAndTouchesNothing)
{
    // The user points the export at the folder where quarrow-cli playlists writes for a server.
    writeFile(
        source,
        libraryText(
            {
                {.id = 1, .persistentId = "P1", .artist = "Alpha", .location = core::fileUrlForFile(music / "One.mp3")},
                {.id = 2, .persistentId = "P2", .artist = "Beta", .location = core::fileUrlForFile(music / "Two.flac")},
            },
            {{.name = "Library", .persistentId = "MASTER", .items = {1, 2}, .master = true},
             {.name = "Road Trip", .persistentId = "RT", .items = {2, 1}}}));
    const fs::path server = sandbox / "Server";
    // The marker file that the refusal goes by is made by a real playlists run, so the test also
    // notices if the two commands stop agreeing on its name.
    ASSERT_EQ(run("playlists --quiet --source " + quoted(source.string()) + " --target " +
                  quoted((sandbox / "none.xml").string()) + " --playlist RT --to " + quoted(server.string()))
                  .status,
              0);
    writeFile(server / ".quarrow-copy-aB3xY9", "left by a run cut short");  // not the export's to remove
    const std::vector<std::string> names = namesOfFolder(server);
    ASSERT_EQ(names, (std::vector<std::string>{".quarrow-copy-aB3xY9", ".quarrow-server-playlists", "Road Trip.m3u8"}));
    const std::string playlist = readFile(server / "Road Trip.m3u8");

    const fs::path output = sandbox / "Stick" / "Library.xml";
    // A dry run has to give the same refusal, or it would promise an export that the real run then
    // turns down.
    for (const std::string& extra : {std::string(), std::string(" --dry-run")}) {
        SCOPED_TRACE(extra);
        const CliRun result = run(extractTo(output) + " --sync " + quoted(server.string()) + extra);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("holds playlists for a media server (it has .quarrow-server-playlists). Nothing "
                                  "was changed"),
                  std::string::npos)
            << result.err;
        // The names include a hidden copy of the form an export clears away, so the refusal has to
        // come before that clearing.
        EXPECT_EQ(namesOfFolder(server), names);
        EXPECT_EQ(readFile(server / "Road Trip.m3u8"), playlist);
        EXPECT_TRUE(namesOfFolder(sandbox / "Stick").empty());
    }
}

/// Two runs at once: the second waits a while for the first, then stops, changing nothing.
TEST_F(ExtractSafety, aSecondRunOnTheSameFoldersStopsAndChangesNothing)
{
    // Enough tracks that the first run's status lines fill the pipe nobody reads, so that it
    // stops in the middle of its copies, holding its folders, until the test lets it go on.
    constexpr int kTracks = 4000;
    std::vector<TrackData> tracks = {
        {.id = 1, .persistentId = "P1", .artist = "Alpha", .location = core::fileUrlForFile(music / "One.mp3")},
    };
    // With P1 this makes 4000 tracks in all, the number the final checks expect in the folder and
    // in the library.
    const std::vector<TrackData> many = manyTracks(music, 2, kTracks, 3);
    tracks.insert(tracks.end(), many.begin(), many.end());
    writeFile(source,
              libraryText(tracks, {{.name = "Library", .persistentId = "MASTER", .items = {1}, .master = true}}));
    const fs::path folder = sandbox / "Stick" / "Music";
    const fs::path library = sandbox / "Stick" / "Library.xml";
    const std::string files = " --source " + quoted(source.string()) + " --target " + quoted(library.string());
    // This leaves P1.mp3 and a library listing it, which the second runs below would damage if
    // they were let through.
    ASSERT_EQ(run("extract --quiet" + files + " --artist Alpha --sync " + quoted(folder.string())).status, 0);
    const std::string earlier = readFile(library);

    // This run goes without --quiet on purpose: its status lines are what blocks it. With --quiet
    // it could finish before the second runs begin.
    CliProcess first(sandbox.root(),
                     "extract" + files + " --artist Alpha --artist Many --sync " + quoted(folder.string()));
    ASSERT_TRUE(first.started());
    // The first run is copying once its first copies have their names.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The earlier export left a single name in the folder, so two names mean that this run has
    // begun to add its own.
    while (namesOfFolder(folder).size() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The message is only built when the check fails, so finish() does not let the first run go on
    // in the good case.
    ASSERT_GE(namesOfFolder(folder).size(), 2u) << "the first run did not get to its copies: " << first.finish().err;

    struct Case {
        const char* name;
        std::string arguments;
        fs::path output;
    };
    // Each would remove P1's copy or write a library without it.
    const Case cases[] = {
        {"the same export folder, another library file",
         " --output " + quoted((sandbox / "Other.xml").string()) + " --sync " + quoted(folder.string()),
         sandbox / "Other.xml"},
        {"the same library file, without synchronizing", " --no-sync", library},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const CliRun second = run("extract --quiet" + files + " --artist Many" + c.arguments);
        EXPECT_EQ(second.status, 1) << second.err;
        EXPECT_NE(second.err.find("Another export is working with the same export folder or library file. Nothing "
                                  "was changed"),
                  std::string::npos)
            << second.err;
        // The refusal must not come at once, so that a run which is about to end does not turn the
        // next one away. The steady clock is not affected by changes of the system time.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << "it waited a while first";
        EXPECT_TRUE(fs::exists(folder / "P1.mp3"));
        EXPECT_EQ(readFile(library), earlier);
        // In the second case the output is the library itself, which rightly exists; only the
        // other output must not have been created.
        EXPECT_TRUE(c.output == library || !fs::exists(c.output));
    }

    // Finishing takes up the waiting output, so the first run can go on. Its full result shows
    // that the refused runs did not disturb it.
    const CliRun result = first.finish();
    // Only the last 2000 characters are shown, as there may be a line for each of thousands of
    // tracks. The size is tested first because the subtraction would wrap around for shorter text.
    EXPECT_EQ(result.status, 0) << result.err.substr(result.err.size() > 2000 ? result.err.size() - 2000 : 0);
    EXPECT_EQ(namesOfFolder(folder).size(), static_cast<std::size_t>(kTracks));
    const library::LibraryPtr document = library::readLibrary(library).document;
    ASSERT_TRUE(document);
    EXPECT_EQ(document->root().find("Tracks").size(), static_cast<std::size_t>(kTracks));

    SCOPED_TRACE("once the first run is done, the next one goes ahead");
    EXPECT_EQ(run("extract --quiet" + files + " --artist Alpha --sync " + quoted(folder.string())).status, 0);
    // With Alpha alone selected, the other 3999 copies go again, and nothing used to keep runs
    // apart stays in the folder.
    EXPECT_EQ(namesOfFolder(folder), std::vector<std::string>{"P1.mp3"});
}

TEST_F(ExtractSafety, whatARunKilledOnAStickLeftGoesWithTheNextRun)
{
    CaseInsensitiveMount stick(sandbox / "stick.img", sandbox / "Stick");
    // Mounting a disk image is not possible everywhere, so the test is skipped with the reason
    // instead of failing.
    if (!stick.mounted()) {
        GTEST_SKIP() << stick.why();
    }
    // FAT has no files without names: each copy waits for its name under a hidden one, long
    // enough that a run killed while copying leaves some behind.
    constexpr int kTracks = 1000;
    const std::vector<TrackData> tracks = manyTracks(music, 1, kTracks, 16 * 1024);
    writeFile(source,
              libraryText(tracks, {{.name = "Library", .persistentId = "MASTER", .items = {1}, .master = true}}));
    const fs::path folder = sandbox / "Stick" / "Music";
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const std::string arguments = "extract --quiet --source " + quoted(source.string()) + " --target " +
                                  quoted(target.string()) + " --artist Many --sync " + quoted(folder.string());
    const auto hidden = [](const fs::path& where, const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& name : namesOfFolder(where)) {
            if (name.starts_with(prefix)) {
                found.push_back(name);
            }
        }
        return found;
    };
    {
        // The block ends the life of the killed process object before the next run starts on the
        // same folders.
        CliProcess killed(sandbox.root(), arguments);
        ASSERT_TRUE(killed.started());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The copies wait under hidden names once the record of copies listing them is written
        // (through a hidden name of its own).
        while ((!fs::exists(folder / kCopyRecordFileName) || hidden(folder, ".quarrow-copy-").empty()) &&
               std::chrono::steady_clock::now() < deadline) {
            // The pause is short because the hidden names exist only for a while; a longer one
            // could miss them.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // SIGKILL cannot be caught, so the run gets no chance to tidy up, just as when a machine
        // loses power.
        killed.signal(SIGKILL);
        // A run that had ended by itself would give its exit code here, so -1 confirms that the
        // signal ended it.
        EXPECT_EQ(killed.finish().status, -1);
    }
    ASSERT_FALSE(hidden(folder, ".quarrow-copy-").empty()) << "the run was killed too late to leave anything";
    // The temporary library is already there while copies are being made, and the next line shows
    // that it has not yet taken its final name.
    EXPECT_EQ(hidden(target.parent_path(), ".Library.xml.").size(), 1u) << "the new library's temporary file";
    EXPECT_FALSE(fs::exists(target));

    const CliRun result = run(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(hidden(folder, ".quarrow-copy-").empty());
    // The count is exact: one copy for each track, with neither hidden files nor the record of
    // copies left over.
    EXPECT_EQ(namesOfFolder(folder).size(), static_cast<std::size_t>(kTracks));
    EXPECT_EQ(namesOfFolder(target.parent_path()), (std::vector<std::string>{"Library.xml", "Music"}));
}

}  // namespace
}  // namespace quarrow::test
