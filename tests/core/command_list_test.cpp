// SPDX-License-Identifier: GPL-3.0-or-later
// Runs quarrow-cli list as a user would, on small libraries in a temporary folder.

#include "cli_run.h"
#include "load_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace quarrow::test {
namespace {

// Reads in binary, so a before-and-after comparison sees each byte, line ends included. A path
// that cannot be opened gives an empty string, so two reads of a missing file would compare equal.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs quarrow-cli list with HOME pointing into folder.
CliRun runCli(const TempFolder& folder, const std::string& arguments)
{
    return runQuarrowCli(folder.root(), "list " + arguments);
}

// Tracks 1 and 4 share an artist, so four tracks must give three artists. The names stand out of
// order on purpose: the lists below expect them sorted without regard to letter case, abba before
// Zed and evening before Road. The playlist "Library" (P0) is expected in neither list, hence
// "Playlists (2)".
std::string source()
{
    return libraryText("<key>Tracks</key><dict>\n" + trackEntry(1, "Zed \"Z\" Band") + trackEntry(2, "abba") +
                       trackEntry(3, "R&amp;amp;B Crew") + trackEntry(4, "Zed \"Z\" Band") +
                       "</dict>\n<key>Playlists</key><array>\n" + playlistEntry("Library", "P0") +
                       playlistEntry("Road \\ Trip", "P1") + playlistEntry("evening", "P2") + "</array>\n");
}

// The ticks come from here: one playlist, P1, and one entry of the Artists array. It holds no
// tracks, so a ticked artist can only come from that array.
std::string previousExport()
{
    return libraryText("<key>Playlists</key><array>\n" + playlistEntry("Road \\ Trip", "P1") +
                       "</array>\n<key>Artists</key><array><string>R&amp;amp;B Crew</string></array>\n");
}

TEST(CommandListTest, printsBothListsAsJsonWithTheTicksOfThePreviousExport)
{
    TempFolder folder;
    const std::string sourcePath = folder.write("source.xml", source());
    const std::string targetPath = folder.write("target.xml", previousExport());
    // The arguments pass through a shell, so each path has to be quoted.
    const CliRun run = runCli(folder, "--source " + quoted(sourcePath) + " --target " + quoted(targetPath) + " --json");
    ASSERT_EQ(run.status, 0) << run.err;
    // One backslash in a name is two in JSON and four in this literal. The whole of stdout is
    // compared, so order, spacing and the final newline all count.
    EXPECT_EQ(run.out, "{\"playlists\":[{\"name\":\"evening\",\"persistentId\":\"P2\",\"selected\":false},"
                       "{\"name\":\"Road \\\\ Trip\",\"persistentId\":\"P1\",\"selected\":true}],"
                       "\"artists\":[{\"name\":\"abba\",\"selected\":false},{\"name\":\"R&B Crew\",\"selected\":true},"
                       "{\"name\":\"Zed \\\"Z\\\" Band\",\"selected\":false}]}\n");
    // Status lines go to stderr, in English when no other language is asked for.
    EXPECT_NE(run.err.find("Reading the iTunes library..."), std::string::npos) << run.err;
}

TEST(CommandListTest, printsTextAndReadsThePathsFromTheSettingsWithoutChangingThem)
{
    TempFolder folder;
    const std::string sourcePath = folder.write("source.xml", source());
    // The target named here is never written, so there are no ticks to take over and each box
    // below is empty.
    const std::string settings = folder.write("settings.ini", "[General]\nSourceLibrary=" + sourcePath +
                                                                  "\nTargetLibrary=" + (folder / "none.xml") + "\n");
    // Taken before the run, so that the check at the end catches even a rewrite with the same
    // values in another layout.
    const std::string before = slurp(settings);
    const CliRun run = runCli(folder, "--settings " + quoted(settings) + " --quiet");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Playlists (2):\n"
                       "  [ ] evening  (P2)\n"
                       "  [ ] Road \\ Trip  (P1)\n"
                       "Artists (3):\n"
                       "  [ ] abba\n"
                       "  [ ] R&B Crew\n"
                       "  [ ] Zed \"Z\" Band\n");
    EXPECT_EQ(run.err, "") << "--quiet leaves out the status lines";
    EXPECT_EQ(slurp(settings), before);
    EXPECT_FALSE(std::filesystem::exists(folder / "home/.config")) << "the command line writes no settings";
}

TEST(CommandListTest, withoutOptionsReadsTheApplicationsStoreOrElseTheDefaultPaths)
{
    TempFolder folder;
    // Nothing stored: the source is looked for in the Music folder, the target on the desktop.
    folder.write("home/Music/iTunes/iTunes Library.xml", source());
    folder.write("home/Desktop/Exported Library.xml", previousExport());
    // With neither --source nor --target, both paths must be found under HOME, which is the
    // folder's "home". The tick on P1 shows that the target was read too.
    CliRun run = runCli(folder, "--quiet");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("  [x] Road \\ Trip  (P1)\n"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(folder / "home/.config/Quarrow")) << "defaults are never stored";

    // What the window stored wins over the defaults.
    const std::string other = folder.write(
        "elsewhere.xml", libraryText("<key>Playlists</key><array>" + playlistEntry("Stored", "S1") + "</array>"));
    // Only the source is stored. The export on the desktop is still there, but it ticks P1 and not
    // S1, so the box of "Stored" stays empty.
    const std::string store =
        folder.write("home/.config/Quarrow/Quarrow.conf", "[General]\nSourceLibrary=" + other + "\n");
    const std::string before = slurp(store);
    run = runCli(folder, "--quiet");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Playlists (1):\n  [ ] Stored  (S1)\nArtists (0):\n");
    EXPECT_EQ(slurp(store), before);
}

TEST(CommandListTest, failedLoadsPrintTheirMessageAndExitWithOne)
{
    struct Case {
        const char* name;
        const char* sourceContent;  // nullptr: nothing there; "": a folder
        const char* message;
    };
    const Case cases[] = {
        {"no source file", nullptr, "could not be found"},
        {"a folder as the source", "", "could not be found"},
        {"a source that is no library", "<plist><array/></plist>", "could not be read"},
        {"the reason and line of a damaged source", "<plist version=\"1.0\">\n<dict>\n<key>Tracks</key>",
         "ends too early, at line 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string sourcePath = folder / "source.xml";
        // The null check has to come first, as the second half reads the first character. A null
        // content falls through both branches and leaves the path empty.
        if (c.sourceContent != nullptr && *c.sourceContent == '\0') {
            std::filesystem::create_directory(sourcePath);
        } else if (c.sourceContent != nullptr) {
            folder.write("source.xml", c.sourceContent);
        }
        const CliRun run = runCli(folder, "--source " + quoted(sourcePath) + " --json");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "") << "nothing on stdout for a failed load";
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST(CommandListTest, wrongUsageExitsWithTwo)
{
    TempFolder folder;
    // The last one names an option but gives it no value. Status 2 keeps wrong usage apart from a
    // failed load, which exits with 1.
    for (const char* arguments : {"--no-such-option", "stray-argument", "--source"}) {
        SCOPED_TRACE(arguments);
        const CliRun run = runCli(folder, arguments);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_FALSE(run.err.empty());
    }
}

}  // namespace
}  // namespace quarrow::test
