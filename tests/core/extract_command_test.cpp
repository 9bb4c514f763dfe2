// Runs quarrow-cli extract and resync as a user or a scheduled job would, on small libraries
// and audio files in a temporary folder.

#include "cli_run.h"
#include "extract_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace quarrow::test {
namespace {

// Drives the command-line program end to end: a test passes an argument string to run and then
// judges the exit status, stderr, the written library and the names in the copy folder. SetUp lays
// down the same source library and two audio files before every test, and GoogleTest builds a new
// fixture object for each one, so nothing carries over between tests. Within a test the order of
// runs matters, because later runs build on the target library and the copies that earlier ones
// left on disk.
class ExtractCommand : public ::testing::Test {
protected:
    // The three tracks are reachable in different ways: track 1 through playlist MIX or artist
    // Alpha, track 2 only through its artist or the master playlist, and track 3 is a stream with
    // no local file to copy. The set of exported keys therefore tells which selection took effect.
    void SetUp() override
    {
        music = sandbox / "Music";
        writeFile(music / "One.mp3", audioBytes("one"));
        writeFile(music / "Two.flac", audioBytes("two"));
        source = sandbox / "iTunes Library.xml";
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
    CliRun run(const std::string& arguments) const { return runQuarrowCli(sandbox.root(), arguments); }

    // Keeps only the document and drops the reader's message, so callers assert that the pointer
    // is set before they use it.
    static library::LibraryPtr read(const fs::path& path) { return library::readLibrary(path).document; }

    Sandbox sandbox;
    fs::path music;
    fs::path source;
};

// MIX contributes track 1 and the artist contributes track 2, so the expected keys are 1 and 2,
// while track 3 stays out although the master playlist lists it. The artist is typed as R&B here
// yet has to match the stored R&amp;B; the next test passes the stored spelling instead.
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
    // The source text does contain a Music Folder entry, so its absence shows that the export
    // leaves it out.
    EXPECT_FALSE(document->root().find("Music Folder"));
    EXPECT_FALSE(fs::exists(sandbox / "home")) << "the command line stores no settings";
    EXPECT_FALSE(fs::exists(sandbox / "none.xml"));
}

TEST_F(ExtractCommand, synchronizesAndASecondRunKeepsTheSelectionAndTheCopies)
{
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    const std::string files = " --source " + quoted(source.string()) + " --target " + quoted(target.string());
    CliRun result = run("extract" + files + " --artist Alpha --artist 'R&amp;B' --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"P1.mp3", "P2.flac"}));
    // Needs the one run without --quiet. Two selected tracks with files make the last status line
    // read 2 of 2.
    EXPECT_NE(result.err.find("Copying file 2 of 2"), std::string::npos) << "the per-file status lines: " << result.err;
    // Comparing contents could not reveal a copy replaced by an identical new file, but the inode
    // can. The check of the folder's names above matters too, since inodeOf returns 0 for a
    // missing file and two zeros would compare equal.
    const auto inode = inodeOf(folder / "P1.mp3");

    result = run("extract --quiet" + files + " --keep-selection --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(inodeOf(folder / "P1.mp3"), inode);
    const library::LibraryPtr document = read(target);
    ASSERT_TRUE(document);
    // The exported entry has to point at the copy on the stick, not at the original Two.flac in
    // the music folder.
    EXPECT_EQ(core::pathFromFileUrl(stringOf(document->root().find("Tracks").find("2").find("Location"))),
              folder / "P2.flac");

    SCOPED_TRACE("without --keep-selection only the named rows stay, and the other copies go");
    result = run("extract --quiet" + files + " --artist Alpha --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOfFolder(folder), std::vector<std::string>{"P1.mp3"});
    // Removing the copy of an unselected track must leave the user's original untouched.
    EXPECT_EQ(readFile(music / "Two.flac"), audioBytes("two"));
}

// The table expects status 2 for arguments that name something unknown or contradict each other, 1
// for a source that does not exist, and 3 when the export is written but a track could not be
// copied.
TEST_F(ExtractCommand, failuresAndProblemsGiveTheirExitStatus)
{
    const fs::path output = sandbox / "out.xml";
    const fs::path folder = sandbox / "Export";
    const std::string files = " --quiet --source " + quoted(source.string()) + " --target " +
                              quoted((sandbox / "none.xml").string()) + " --output " + quoted(output.string());
    struct Case {
        const char* name;
        std::string arguments;
        int status;
        // An empty text is found in any string, so the missing source case checks only the status
        // and the files.
        const char* message;  // a part of stderr
        // Stands for both the output library and the copy folder. In the stream case both exist,
        // because Alpha's file is still copied.
        bool written;
    };
    // The unknown playlist comes with a valid artist and a sync folder, so the case also shows
    // that one bad name stops the whole export before Alpha is copied. The stream case has to stay
    // last: it creates the copy folder, which the loop does not remove, and a later case expecting
    // no folder would fail.
    const Case cases[] = {
        {"an unknown playlist", files + " --playlist NOPE --artist Alpha --sync " + quoted(folder.string()), 2, "NOPE",
         false},
        {"an unknown artist", files + " --artist Nobody", 2, "Nobody", false},
        {"both modes", files + " --sync " + quoted(folder.string()) + " --no-sync", 2, "--no-sync", false},
        {"a missing source",
         " --quiet --source " + quoted((sandbox / "missing.xml").string()) + " --output " + quoted(output.string()), 1,
         "", false},
        {"a stream that cannot be copied", files + " --artist Radio --artist Alpha --sync " + quoted(folder.string()),
         3, "http://radio.example.com/live", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun result = run("extract" + c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(fs::exists(output), c.written);
        EXPECT_EQ(fs::exists(folder), c.written) << "nothing copied";
        // Clears the output so that the next case cannot mistake it for its own; removing a file
        // that does not exist is no error here.
        fs::remove(output);
    }
}

TEST_F(ExtractCommand, resyncRepeatsTheLastExportWithTheStoredSettings)
{
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    // Asserted rather than expected, since the rest of the test repeats this export and means
    // nothing without it.
    ASSERT_EQ(run("extract --quiet --source " + quoted(source.string()) + " --target " + quoted(target.string()) +
                  " --playlist MIX --sync " + quoted(folder.string()))
                  .status,
              0);
    fs::remove(folder / "P1.mp3");
    const fs::path settings = sandbox / "settings.ini";
    // These settings give paths and the synchronize switch but no playlist or artist. Finding
    // track 1 and MIX in the target afterwards shows that the resync took up the earlier selection
    // by itself.
    writeFile(settings, "[General]\nSourceLibrary=" + source.string() + "\nTargetLibrary=" + target.string() +
                            "\nExportFolder=" + folder.string() + "\nSynchronize=true\n");
    const std::string before = readFile(settings);

    const CliRun result = run("resync --quiet --settings " + quoted(settings.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOfFolder(folder), std::vector<std::string>{"P1.mp3"}) << "the lost copy is made again";
    const library::LibraryPtr document = read(target);
    ASSERT_TRUE(document);
    EXPECT_EQ(keysOf(document->root().find("Tracks")), std::vector<std::string>{"1"});
    EXPECT_TRUE(library::isPlaylist(std::optional<std::string_view>("MIX"), document.get()));
    // A resync reads the settings file but must leave it byte for byte as it was.
    EXPECT_EQ(readFile(settings), before);
    // A stray argument after the options is refused with the status for wrong usage.
    EXPECT_EQ(run("resync --quiet --settings " + quoted(settings.string()) + " extra").status, 2);
}

TEST_F(ExtractCommand, m3u8WritesPlaylistFilesAndResyncFollowsTheSetting)
{
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    const std::string files = " --quiet --source " + quoted(source.string()) + " --target " + quoted(target.string());
    CliRun result = run("extract" + files + " --playlist MIX --m3u8 --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{".quarrow-playlists", "Mix.m3u8", "P1.mp3"}));
    // The length is -1 because the fixture's track has no total time, and Song is the fixture's
    // default track name. The entry is the bare file name, relative to the folder that holds the
    // playlist, and lines end in CR LF.
    EXPECT_EQ(readFile(folder / "Mix.m3u8"), "#EXTM3U\r\n#EXTINF:-1,Alpha - Song\r\nP1.mp3\r\n");
    // Opposite switches are refused, just as --sync with --no-sync is.
    EXPECT_EQ(run("extract" + files + " --playlist MIX --m3u8 --no-m3u8").status, 2);

    const fs::path settings = sandbox / "settings.ini";
    // Leaves out WritePlaylistFiles, so that the same text serves both halves: first with the key
    // appended, then without it.
    const std::string stored = "[General]\nSourceLibrary=" + source.string() + "\nTargetLibrary=" + target.string() +
                               "\nExportFolder=" + folder.string() + "\nSynchronize=true\n";
    writeFile(settings, stored + "WritePlaylistFiles=true\n");
    const auto inode = inodeOf(folder / "Mix.m3u8");
    result = run("resync --quiet --settings " + quoted(settings.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    // An unchanged playlist file is kept rather than replaced by a new one.
    EXPECT_EQ(inodeOf(folder / "Mix.m3u8"), inode);

    // With the key absent, playlist files count as switched off: the resync removes Mix.m3u8 and
    // .quarrow-playlists but keeps the audio copy.
    writeFile(settings, stored);
    result = run("resync --quiet --settings " + quoted(settings.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOfFolder(folder), std::vector<std::string>{"P1.mp3"});
}

}  // namespace
}  // namespace quarrow::test
