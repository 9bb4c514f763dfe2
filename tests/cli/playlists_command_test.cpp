// SPDX-License-Identifier: GPL-3.0-or-later
// quarrow-cli playlists as a user runs it: which playlists and which folder, the stored choices
// it falls back to, what it refuses, what it reports and its exit statuses.

#include "cli/json.h"
#include "cli_fixture.h"
#include "core/locations/file_url.h"
#include "support/files.h"
#include "support/library_xml.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarrow::test {
namespace {

namespace fs = std::filesystem;

// Paths in the expected JSON depend on where the sandbox lies, so they are escaped when the test
// runs and cannot be written into the literals.
std::string jsonQuoted(const std::string& text)
{
    return cli::jsonString(text);
}

/// A library whose music lies in the sandbox's music/ folder; "Road Trip" (P1) holds two files
/// found here, a stream, a cloud track and a file that is gone; "Chill" (P2) one file.
struct PlaylistsFixture {
    // The order matters: the music files come first, then the library whose URLs point at them,
    // then the previous export. Nothing is written for T5, which is how its file comes to be gone.
    PlaylistsFixture()
    {
        // A single character is enough, as these tests never look at the audio, only at whether
        // the file is there.
        writeFile(sandbox / "music/Léa/01 Un.mp3", "1");
        writeFile(sandbox / "music/Zed/02 Two.m4a", "2");
        // Track locations are made by appending to this text, so it has to end in a slash. The
        // appended parts are already percent-encoded: the "é" of Léa is the two UTF-8 bytes C3 A9.
        const std::string music = core::fileUrlForDirectory(sandbox / "music");
        // Total times are in milliseconds, while a playlist file gives seconds: 61'000 becomes 61
        // and 120'000 becomes 120. T3, T4 and T5 are the three ways to have no usable file: a
        // stream's URL, no location at all, and a location where nothing lies.
        const std::vector<TrackData> tracks = {
            {.id = 1,
             .persistentId = "T1",
             .artist = "Léa",
             .location = music + "L%C3%A9a/01%20Un.mp3",
             .name = "Un",
             .totalTime = 61'000},
            {.id = 2,
             .persistentId = "T2",
             .artist = "Zed",
             .location = music + "Zed/02%20Two.m4a",
             .name = "Two",
             .totalTime = 120'000},
            {.id = 3,
             .persistentId = "T3",
             .location = "http://radio.example/live",
             .name = "Live",
             .extra = "<key>Track Type</key><string>URL</string>\n"},
            {.id = 4, .persistentId = "T4", .name = "Cloud", .extra = "<key>Track Type</key><string>Remote</string>\n"},
            {.id = 5, .persistentId = "T5", .location = music + "Gone.mp3", .name = "Gone"},
        };
        // Road Trip lists track 2 before track 1, so a writer that followed the library's order
        // and not the playlist's would be noticed.
        const std::vector<PlaylistData> playlists = {
            {.name = "Library", .persistentId = "P0", .items = {1, 2, 3, 4, 5}, .master = true},
            {.name = "Road Trip", .persistentId = "P1", .items = {2, 3, 1, 4, 5}},
            {.name = "Chill", .persistentId = "P2", .items = {1}},
        };
        std::string text = libraryText(tracks, playlists);
        text.replace(text.find("file:///somewhere/"), 18, music);
        source = sandbox.write("Library.xml", text);
        // Only Chill was in the last export, so this is the one playlist that --keep-selection can
        // add.
        target = sandbox.write("Export.xml", plistWithEntries("<key>Playlists</key><array>\n" +
                                                              playlistEntry("Chill", "P2") + "</array>\n"));
    }

    // Source and target are passed on each call, so a settings file named in the arguments only
    // has to supply the folder and the path form.
    CliRun run(const std::string& arguments) const
    {
        return runCliInProcess(sandbox.root(), "playlists --source " + quoted(source) + " --target " + quoted(target) +
                                                   " " + arguments);
    }

    Sandbox sandbox;
    std::string source;
    std::string target;
};

// The four runs share one folder and build on each other: the first makes Road Trip.m3u8, the
// second adds Chill.m3u8, and the last two show and then do the removal. They cannot be reordered.
TEST(CommandPlaylistsTest, writesTheChosenPlaylistsNamingTheMusicUnderTheBaseAndCountsWhatIsLeftOut)
{
    const PlaylistsFixture fixture;
    const fs::path out = fixture.sandbox / "server/playlists";  // not there yet: made, since it is named
    CliRun run = fixture.run("--playlist P1 --to " + quoted(out.string()) + " --base /music/");
    // Status 3 means the playlist was written but some of its tracks were left out; it is neither
    // success (0) nor failure (1).
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("quarrow-cli: 3 tracks of Road Trip have no file here\n"), std::string::npos) << run.err;
    EXPECT_EQ(namesOfFolder(out), (std::vector<std::string>{".quarrow-server-playlists", "Road Trip.m3u8"}));
    // The base takes the place of the sandbox's music folder, and as a plain path it is followed
    // by decoded names, with spaces and "é" as they are. Lines end in CR LF.
    EXPECT_EQ(readFile(out / "Road Trip.m3u8"), "#EXTM3U\r\n"
                                                "#EXTINF:120,Zed - Two\r\n/music/Zed/02 Two.m4a\r\n"
                                                "#EXTINF:61,Léa - Un\r\n/music/Léa/01 Un.mp3\r\n");
    EXPECT_FALSE(fs::exists(fixture.sandbox / "home/.config")) << "the command line writes no settings";

    // --keep-selection adds the playlists of the last export; --json lists what each leaves out.
    run = fixture.run("--playlist P1 --keep-selection --to " + quoted(out.string()) + " --relative --json --quiet");
    EXPECT_EQ(run.status, 3) << run.err;
    // The folder lies two levels below the sandbox, in server/playlists, so two steps up lead back
    // to where music/ is.
    EXPECT_EQ(readFile(out / "Chill.m3u8"), "#EXTM3U\r\n#EXTINF:61,Léa - Un\r\n../../music/Léa/01 Un.mp3\r\n");
    // Chill comes first although only Road Trip was named. For Road Trip the 2 entries and the 3
    // left out add up to its 5 items. A track without a location gets an empty one, and only the
    // missing file has the reason "not-found".
    EXPECT_EQ(run.out,
              "{\"folder\":" + jsonQuoted(out.string()) +
                  ",\"dryRun\":false,\"playlists\":["
                  "{\"entries\":1,\"file\":\"Chill.m3u8\",\"leftOut\":[],\"name\":\"Chill\",\"persistentId\":\"P2\","
                  "\"written\":true},"
                  "{\"entries\":2,\"file\":\"Road Trip.m3u8\",\"leftOut\":["
                  "{\"location\":\"http://radio.example/live\",\"name\":\"Live\",\"persistentId\":\"T3\","
                  "\"reason\":\"no-file\"},"
                  "{\"location\":\"\",\"name\":\"Cloud\",\"persistentId\":\"T4\",\"reason\":\"no-file\"},"
                  "{\"location\":" +
                  jsonQuoted(core::fileUrlForFile(fixture.sandbox / "music/Gone.mp3")) +
                  ",\"name\":\"Gone\",\"persistentId\":\"T5\",\"reason\":\"not-found\"}],"
                  "\"name\":\"Road Trip\",\"persistentId\":\"P1\",\"written\":true}],\"removed\":[]}\n");

    // Only Chill now: Road Trip's file goes. A dry run says so and changes nothing.
    run = fixture.run("--playlist P2 --to " + quoted(out.string()) + " --relative --dry-run");
    EXPECT_EQ(run.status, 0) << run.err;
    // The path form is the one of the run before, so Chill.m3u8 already holds the right lines and
    // is kept.
    EXPECT_EQ(run.out, "keep     Chill.m3u8  (1 track)\nremove   Road Trip.m3u8\n");
    EXPECT_TRUE(fs::exists(out / "Road Trip.m3u8"));
    run = fixture.run("--playlist P2 --to " + quoted(out.string()) + " --relative --quiet");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(namesOfFolder(out), (std::vector<std::string>{".quarrow-server-playlists", "Chill.m3u8"}));
}

TEST(CommandPlaylistsTest, fallsBackToTheStoredFolderAndPathFormAndSaysWhenThereIsNoFolder)
{
    const PlaylistsFixture fixture;
    const fs::path out = fixture.sandbox / "stored";
    // Made beforehand because a stored folder, unlike one named with --to, is not created by the
    // run.
    fs::create_directories(out);
    const std::string settings =
        fixture.sandbox.write("settings.ini", "[General]\nPlaylistExportFolder=" + out.string() +
                                                  "\nPlaylistExportPaths=base\nPlaylistExportBase=smb://nas/music\n");
    CliRun run = fixture.run("--all --quiet --settings " + quoted(settings));
    // With --all, Road Trip is written too and leaves out its three tracks. The later run with P2
    // alone leaves out nothing and gives 0.
    EXPECT_EQ(run.status, 3) << run.err;
    // A base that is a URL keeps the names percent-encoded, where the plain path /music/ had them
    // decoded. The stored base has no slash at its end, so one is put in between.
    EXPECT_EQ(readFile(out / "Chill.m3u8"),
              "#EXTM3U\r\n#EXTINF:61,Léa - Un\r\nsmb://nas/music/L%C3%A9a/01%20Un.mp3\r\n");

    // The command line's form wins over the stored one.
    run = fixture.run("--playlist P2 --quiet --here --settings " + quoted(settings));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(out / "Chill.m3u8"),
              "#EXTM3U\r\n#EXTINF:61,Léa - Un\r\n" + (fixture.sandbox / "music/Léa/01 Un.mp3").string() + "\r\n");

    // A stored folder that is missing (a share not mounted) is not made.
    fs::remove_all(out);
    run = fixture.run("--playlist P2 --settings " + quoted(settings));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("is not there"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out));

    // Neither --to nor --settings is given, so no folder is known. That is a usage error (2),
    // while a known folder that is missing is a failed run (1).
    run = fixture.run("--playlist P2");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("no folder to write into: give --to DIR"), std::string::npos) << run.err;
}

TEST(CommandPlaylistsTest, refusesUsageErrorsUnknownPlaylistsAndExportFoldersWithoutWritingAnything)
{
    const PlaylistsFixture fixture;
    // Never made by the test itself. As a run creates a folder named with --to, its mere presence
    // would show that a refused run had begun to write.
    const fs::path out = fixture.sandbox / "out";
    const fs::path exportFolder = fixture.sandbox / "stick";
    // This file marks a folder of exported copies. Its name differs from
    // .quarrow-server-playlists, which the command leaves in its own folders, and its presence
    // alone must make the command refuse.
    writeFile(exportFolder / ".quarrow-playlists",
              "# Playlist files that Quarrow wrote; it replaces and removes only these.\n");
    // The arguments are a std::string because they contain sandbox paths known only at run time.
    // The last case is no refusal: a dry run into a missing folder goes through with 3, since Road
    // Trip still leaves tracks out, but must not create the folder.
    struct Case {
        const char* name;
        std::string arguments;
        int status;
        std::string message;
    } const cases[] = {
        {"an unknown playlist", "--playlist P1 --playlist NOPE --to " + quoted(out.string()), 2,
         "no playlist has the persistent id 'NOPE'"},
        {"no playlist named", "--to " + quoted(out.string()), 2, "name the playlists with --playlist ID"},
        {"two path forms", "--all --relative --base /m/ --to " + quoted(out.string()), 2, "exclude each other"},
        {"a base that is no root", "--all --base music/ --to " + quoted(out.string()), 2, "--base 'music/': expected"},
        {"both forms of names", "--all --nfc --nfd --to " + quoted(out.string()), 2, "exclude each other"},
        {"an export folder of copies", "--all --to " + quoted(exportFolder.string()), 1,
         "is an export folder of copies (it holds .quarrow-playlists)"},
        {"a dry run into a missing folder", "--all --dry-run --to " + quoted(out.string()), 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = fixture.run(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(out));
        // The full list of names is compared, so a half-written or temporary file left behind
        // would fail as well.
        EXPECT_EQ(namesOfFolder(exportFolder), std::vector<std::string>{".quarrow-playlists"});
    }
}

}  // namespace
}  // namespace quarrow::test
