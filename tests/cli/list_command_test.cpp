// SPDX-License-Identifier: GPL-3.0-or-later
// quarrow-cli list as a user runs it, on small libraries in a temporary folder.

#include "cli_fixture.h"
#include "support/files.h"
#include "support/library_xml.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <string>

namespace quarrow::test {
namespace {

// Runs quarrow-cli list with HOME pointing into folder.
CliRun runCli(const Sandbox& folder, const std::string& arguments)
{
    return runCliInProcess(folder.root(), "list " + arguments);
}

// The library most of these tests share. Names are out of order and differ in case, and tracks 1
// and 4 carry the same artist, so the output shows whether the list sorts and joins duplicates.
// The playlist "Library" (P0) appears in none of the expected lists.
std::string source()
{
    return plistWithEntries("<key>Tracks</key><dict>\n" + trackEntry(1, "Zed \"Z\" Band") + trackEntry(2, "abba") +
                            trackEntry(3, "R&amp;amp;B Crew") + trackEntry(4, "Zed \"Z\" Band") +
                            "</dict>\n<key>Playlists</key><array>\n" + playlistEntry("Library", "P0") +
                            playlistEntry("Road \\ Trip", "P1") + playlistEntry("evening", "P2") + "</array>\n");
}

// Holds a part of what source() holds, one playlist and one artist. Exactly these two rows are
// expected with a tick, so an entry added here changes the JSON that the first test compares.
std::string previousExport()
{
    return plistWithEntries("<key>Playlists</key><array>\n" + playlistEntry("Road \\ Trip", "P1") +
                            "</array>\n<key>Artists</key><array><string>R&amp;amp;B Crew</string></array>\n");
}

TEST(CommandListTest, printsBothListsAsJsonWithTheTicksOfThePreviousExport)
{
    Sandbox folder;
    const std::string sourcePath = folder.write("source.xml", source());
    const std::string targetPath = folder.write("target.xml", previousExport());
    const CliRun run = runCli(folder, "--source " + quoted(sourcePath) + " --target " + quoted(targetPath) + " --json");
    ASSERT_EQ(run.status, 0) << run.err;
    // Case does not count in the order: "abba" stands before "Zed", where plain byte order would
    // put the capitals first. Zed's two tracks give one row. The playlist's name holds a single
    // backslash, which JSON doubles and the C++ literal doubles again, hence four.
    EXPECT_EQ(run.out, "{\"playlists\":[{\"name\":\"evening\",\"persistentId\":\"P2\",\"selected\":false},"
                       "{\"name\":\"Road \\\\ Trip\",\"persistentId\":\"P1\",\"selected\":true}],"
                       "\"artists\":[{\"name\":\"abba\",\"selected\":false},{\"name\":\"R&B Crew\",\"selected\":true},"
                       "{\"name\":\"Zed \\\"Z\\\" Band\",\"selected\":false}]}\n");
    // Status lines go to stderr, in English when no other language is asked for.
    EXPECT_NE(run.err.find("Reading the iTunes library..."), std::string::npos) << run.err;
}

TEST(CommandListTest, theTracksWithoutArtistAreOneRowAfterTheNamedArtists)
{
    Sandbox folder;
    // Tracks 1 and 3 have no artist and stand on both sides of a named one, so the test sees them
    // joined into one row and placed last, not left in track order.
    const std::string sourcePath =
        folder.write("source.xml", plistWithEntries("<key>Tracks</key><dict>\n" + trackEntry(1, std::nullopt) +
                                                    trackEntry(2, "Zed") + trackEntry(3, std::nullopt) + "</dict>\n"));
    // The previous export ticks this row through a key of its own, since there is no artist name
    // that its list could hold.
    const std::string targetPath =
        folder.write("target.xml", plistWithEntries("<key>TracksWithoutArtist</key><true/>\n"));
    const std::string files = "--source " + quoted(sourcePath) + " --target " + quoted(targetPath);
    CliRun run = runCli(folder, files + " --json");
    ASSERT_EQ(run.status, 0) << run.err;
    // The name is null and not a text, so the row cannot be confused with an artist who happens to
    // be called "(no artist)"; withoutArtist marks it as well.
    EXPECT_EQ(run.out, "{\"playlists\":[],\"artists\":[{\"name\":\"Zed\",\"selected\":false},"
                       "{\"name\":null,\"selected\":true,\"withoutArtist\":true}]}\n");
    // The heading counts the row without an artist too, so one named artist gives 2. The text form
    // also shows the option that picks the row.
    run = runCli(folder, files + " --quiet");
    EXPECT_NE(run.out.find("Artists (2):\n  [ ] Zed\n  [x] (no artist)  (--without-artist)\n"), std::string::npos)
        << run.out;
}

TEST(CommandListTest, printsTextAndReadsThePathsFromTheSettingsWithoutChangingThem)
{
    Sandbox folder;
    const std::string sourcePath = folder.write("source.xml", source());
    // The target names a file that is never written, so a missing previous export must still give
    // status 0 and simply leave every row without a tick.
    const std::string settings =
        folder.write("settings.ini", "[General]\nSourceLibrary=" + sourcePath +
                                         "\nTargetLibrary=" + (folder / "none.xml").string() + "\n");
    // Kept before the run, because the comparison at the end needs the bytes as they were then.
    const std::string before = readFile(settings);
    const CliRun run = runCli(folder, "--settings " + quoted(settings) + " --quiet");
    ASSERT_EQ(run.status, 0) << run.err;
    // The text form prints names as they are: one backslash and bare quotes, unlike the JSON of
    // the same library. Playlists carry their persistent id, which tells apart two of the same
    // name.
    EXPECT_EQ(run.out, "Playlists (2):\n"
                       "  [ ] evening  (P2)\n"
                       "  [ ] Road \\ Trip  (P1)\n"
                       "Artists (3):\n"
                       "  [ ] abba\n"
                       "  [ ] R&B Crew\n"
                       "  [ ] Zed \"Z\" Band\n");
    EXPECT_EQ(run.err, "") << "--quiet leaves out the status lines";
    EXPECT_EQ(readFile(settings), before);
    EXPECT_FALSE(std::filesystem::exists(folder / "home/.config")) << "the command line writes no settings";
}

TEST(CommandListTest, jsonEscapesWhatJsonMust)
{
    struct Case {
        const char* name;
        const char* artistXml;  // as the library file holds it
        const char* json;       // as the artist's name stands in the output
    };
    // The XML side uses character references where the control character itself would be
    // normalized or hard to see. The JSON side holds a backslash and a letter, two characters, so
    // "a\\tb" is four characters long.
    const Case cases[] = {
        {"a tab and a line break", "a&#9;b&#10;c", "a\\tb\\nc"},
        {"a carriage return and quotes", "x&#13;&quot;y&quot;", "x\\r\\\"y\\\""},
        {"letters beyond ASCII stay UTF-8", "Léa 東京 😀", "Léa 東京 😀"},
        {"a slash stays", "AC/DC", "AC/DC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox folder;
        const std::string sourcePath =
            folder.write("source.xml", plistWithEntries("<key>Tracks</key><dict>\n" + trackEntry(1, c.artistXml) +
                                                        "</dict>\n<key>Playlists</key><array/>\n"));
        const CliRun run = runCli(folder, "--quiet --json --source " + quoted(sourcePath));
        ASSERT_EQ(run.status, 0) << run.err;
        // The whole output is compared, so a needless escape of a slash or of a letter beyond
        // ASCII fails as well as a missing one. The std::string around the first part is needed
        // because two C strings cannot be added.
        EXPECT_EQ(run.out,
                  std::string("{\"playlists\":[],\"artists\":[{\"name\":\"") + c.json + "\",\"selected\":false}]}\n");
    }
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
        Sandbox folder;
        const std::string sourcePath = folder / "source.xml";
        // The null check must come first, since the second half reads the first character. Three
        // states follow: a null pointer writes nothing, an empty text makes a folder, and other
        // text becomes the file.
        if (c.sourceContent != nullptr && *c.sourceContent == '\0') {
            std::filesystem::create_directory(sourcePath);
        } else if (c.sourceContent != nullptr) {
            folder.write("source.xml", c.sourceContent);
        }
        const CliRun run = runCli(folder, "--source " + quoted(sourcePath) + " --json");
        // Checked with EXPECT and not ASSERT, so one failing case does not end the loop and the
        // others still report.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "") << "nothing on stdout for a failed load";
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST(CommandListTest, wrongUsageExitsWithTwo)
{
    Sandbox folder;
    // An option that does not exist, an argument without an option, and an option whose value is
    // missing. Status 2 keeps these apart from the failed loads above, which give 1.
    for (const char* arguments : {"--no-such-option", "stray-argument", "--source"}) {
        SCOPED_TRACE(arguments);
        const CliRun run = runCli(folder, arguments);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_FALSE(run.err.empty());
    }
}

}  // namespace
}  // namespace quarrow::test
