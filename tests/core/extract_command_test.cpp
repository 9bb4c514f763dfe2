// Runs quarrow-cli extract and resync as a user or a scheduled job would, on small libraries
// and audio files in a temporary folder.

#include "cli_run.h"
#include "extract_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace quarrow::test {
namespace {

class ExtractCommand : public ::testing::Test {
protected:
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

    static library::LibraryPtr read(const fs::path& path) { return library::readLibrary(path).document; }
    /// A path as JSON writes it (the sandbox's paths need no escapes).
    static std::string jsonText(const std::string& text) { return "\"" + text + "\""; }

    Sandbox sandbox;
    fs::path music;
    fs::path source;
};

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
    EXPECT_NE(result.err.find("Copying file 2 of 2"), std::string::npos) << "the per-file status lines: " << result.err;
    const auto inode = inodeOf(folder / "P1.mp3");

    result = run("extract --quiet" + files + " --keep-selection --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(inodeOf(folder / "P1.mp3"), inode);
    const library::LibraryPtr document = read(target);
    ASSERT_TRUE(document);
    EXPECT_EQ(core::pathFromFileUrl(stringOf(document->root().find("Tracks").find("2").find("Location"))),
              folder / "P2.flac");

    SCOPED_TRACE("without --keep-selection only the named rows stay, and the other copies go");
    result = run("extract --quiet" + files + " --artist Alpha --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOfFolder(folder), std::vector<std::string>{"P1.mp3"});
    EXPECT_EQ(readFile(music / "Two.flac"), audioBytes("two"));
}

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
        const char* message;  // a part of stderr
        bool written;
    };
    const Case cases[] = {
        {"an unknown playlist", files + " --playlist NOPE --artist Alpha --sync " + quoted(folder.string()), 2, "NOPE",
         false},
        {"an unknown artist", files + " --artist Nobody", 2, "Nobody", false},
        {"both modes", files + " --sync " + quoted(folder.string()) + " --no-sync", 2, "--no-sync", false},
        {"a missing source",
         " --quiet --source " + quoted((sandbox / "missing.xml").string()) + " --output " + quoted(output.string()), 1,
         "", false},
        {"a rule without its folder", files + " --artist Alpha --map 'C:\\Music=' --sync " + quoted(folder.string()), 2,
         "--map", false},
        {"a rule from a relative path", files + " --artist Alpha --map Music=/x --sync " + quoted(folder.string()), 2,
         "--map", false},
        {"a location base that is no URL",
         files + " --artist Alpha --location-base Music --sync " + quoted(folder.string()), 2, "--location-base",
         false},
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
        fs::remove(output);
    }
}

TEST_F(ExtractCommand, findsTheMusicOfAnotherComputerWithARuleAndWritesForAnotherOne)
{
    // The library names its files as a Windows computer did; they lie in the sandbox's music folder.
    const fs::path windowsLibrary = sandbox / "Windows Library.xml";
    std::string text = libraryText({{.id = 1,
                                     .persistentId = "P1",
                                     .artist = "Alpha",
                                     .location = "file://localhost/D:/Users/anna/Music/ONE.MP3"}},
                                   {{.name = "Library", .persistentId = "MASTER", .items = {1}, .master = true}});
    const std::string placeholder = "file:///somewhere/";
    writeFile(windowsLibrary,
              text.replace(text.find(placeholder), placeholder.size(), "file://localhost/D:/Users/anna/Music/"));
    const std::string rule = " --map " + quoted("D:\\Users\\anna\\Music=" + music.string());

    CliRun info = run("info " + quoted(windowsLibrary.string()));
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("music folder: D:\\Users\\anna\\Music\nfound at: not found on this computer\nrule: "
                            "none\nfiles: 0 found, 1 not found\n"),
              std::string::npos)
        << info.out;
    info = run("info --json" + rule + " " + quoted(windowsLibrary.string()));
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("\"foundAt\":" + jsonText(music.string()) +
                            ",\"rule\":{\"from\":\"D:\\\\Users\\\\anna\\\\Music\","
                            "\"to\":" +
                            jsonText(music.string()) + ",\"origin\":\"user\"},\"files\":{\"found\":1,\"notFound\":0}}"),
              std::string::npos)
        << info.out;

    const CliRun list = run("list --source " + quoted(windowsLibrary.string()) + rule);
    EXPECT_NE(list.err.find("found at " + music.string() + " (1 of 1 found)"), std::string::npos) << list.err;

    const fs::path output = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    const CliRun extract =
        run("extract --quiet --source " + quoted(windowsLibrary.string()) + " --target " + quoted(output.string()) +
            rule + " --artist Alpha --location-base 'E:\\' --sync " + quoted(folder.string()));
    EXPECT_EQ(extract.status, 0) << extract.err;
    EXPECT_EQ(readFile(folder / "P1.MP3"), audioBytes("one"));
    const library::LibraryPtr document = read(output);
    ASSERT_TRUE(document);
    EXPECT_EQ(stringOf(document->root().find("Music Folder")), "file://localhost/E:/");
    EXPECT_EQ(stringOf(document->root().find("Tracks").find("1").find("Location")), "file://localhost/E:/P1.MP3");
}

TEST_F(ExtractCommand, resyncRepeatsTheLastExportWithTheStoredSettings)
{
    const fs::path target = sandbox / "Stick" / "Library.xml";
    const fs::path folder = sandbox / "Stick" / "Music";
    ASSERT_EQ(run("extract --quiet --source " + quoted(source.string()) + " --target " + quoted(target.string()) +
                  " --playlist MIX --sync " + quoted(folder.string()))
                  .status,
              0);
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
    EXPECT_TRUE(library::isPlaylist(std::optional<std::string_view>("MIX"), document.get()));
    EXPECT_EQ(readFile(settings), before);
    EXPECT_EQ(run("resync --quiet --settings " + quoted(settings.string()) + " extra").status, 2);
}

}  // namespace
}  // namespace quarrow::test
