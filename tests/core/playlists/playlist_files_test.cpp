// SPDX-License-Identifier: GPL-3.0-or-later
// Playlist files for players: their FAT-safe names, their text, and how the export
// folder's files of them are written, kept and removed.

#include "core/playlists/playlist_files.h"
#include "core/playlists/playlist_names.h"
#include "support/case_insensitive_mount.h"
#include "support/extract_fixture.h"
#include "support/m3u8_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace quarrow::test {
namespace {

using core::assignPortableFileNames;
using core::portableFileName;

// Appends the part whole, so the length grows in bytes, not characters: a 4-byte emoji repeated
// 100 times gives 400 bytes. The length cases below count on that.
std::string repeat(const std::string& part, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += part;
    }
    return text;
}

// The length cases rest on 255 bytes for the whole name: the 5 bytes of ".m3u8" leave 250 for the
// title. Cuts fall between whole characters: 62 emoji of 4 bytes make 248 where a 63rd would make
// 252, and 83 CJK characters of 3 bytes make 249.
TEST(PlaylistNames, makesNamesThatFatExfatAndNtfsAccept)
{
    // Four-byte emoji and three-byte joiners add up to 18 bytes, so 13 families take 234 bytes and
    // a 14th would reach 252. A cut at a code point instead of a whole character would leave part
    // of a family behind.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one character of five code points
    // Some cases pin the order of the steps. Trimming follows the cut, as 248 letters and four
    // spaces lose the two spaces still within 250 bytes. The device check follows the trimming, as
    // "NUL" with 300 spaces ends as "NUL_". A device name counts up to the first dot, so "Aux.mix"
    // gets its underscore before ".mix". The input with \x7f is split into two literals because
    // "de" would otherwise be read as more hex digits of the escape.
    struct Case {
        const char* name;
        std::string input;
        std::string expected;  // empty: only checked to be safe, and cut where said
    } const cases[] = {
        {.name = "plain", .input = "Road Trip", .expected = "Road Trip.m3u8"},
        {.name = "refused characters", .input = "a<b>c:d\"e/f\\g|h?i*j", .expected = "a_b_c_d_e_f_g_h_i_j.m3u8"},
        {.name = "control characters",
         .input = "Tab\there\nnew\x7f"
                  "del",
         .expected = "Tab_here_new_del.m3u8"},
        {.name = "trailing dots and spaces", .input = "Best of. . .  ", .expected = "Best of.m3u8"},
        {.name = "dot dot", .input = "..", .expected = "__.m3u8"},
        {.name = "path climbing up", .input = "../../etc/passwd", .expected = "___.._etc_passwd.m3u8"},
        {.name = "hidden name", .input = ".mix", .expected = "_mix.m3u8"},
        {.name = "empty", .input = "", .expected = "_.m3u8"},
        {.name = "only spaces", .input = "   ", .expected = "_.m3u8"},
        {.name = "no UTF-8", .input = "Caf\xe9", .expected = "Caf_.m3u8"},
        {.name = "CON", .input = "CON", .expected = "CON_.m3u8"},
        {.name = "nul in lower case", .input = "nul", .expected = "nul_.m3u8"},
        {.name = "device with an extension", .input = "Aux.mix", .expected = "Aux_.mix.m3u8"},
        {.name = "device with trailing space", .input = "COM1 ", .expected = "COM1_.m3u8"},
        {.name = "LPT9", .input = "lpt9", .expected = "lpt9_.m3u8"},
        {.name = "superscript port", .input = "COM\u00B9", .expected = "COM\u00B9_.m3u8"},
        {.name = "no device: COM10", .input = "COM10", .expected = "COM10.m3u8"},
        {.name = "no device: CONSOLE", .input = "CONSOLE", .expected = "CONSOLE.m3u8"},
        {.name = "no device: CON with words", .input = "CON live", .expected = "CON live.m3u8"},
        {.name = "emoji", .input = "\U0001F3B8 Rock", .expected = "\U0001F3B8 Rock.m3u8"},
        {.name = "300 bytes", .input = repeat("a", 300), .expected = repeat("a", 250) + ".m3u8"},
        {.name = "cut before trailing spaces",
         .input = repeat("b", 248) + "    x",
         .expected = repeat("b", 248) + ".m3u8"},
        {.name = "cut to a device name", .input = "NUL" + repeat(" ", 300) + "x", .expected = "NUL_.m3u8"},
        {.name = "long emoji", .input = repeat("\U0001F3B5", 100), .expected = repeat("\U0001F3B5", 62) + ".m3u8"},
        {.name = "long CJK", .input = repeat("\u97F3", 100), .expected = repeat("\u97F3", 83) + ".m3u8"},
        {.name = "long family emoji", .input = repeat(family, 20), .expected = repeat(family, 13) + ".m3u8"},
        {.name = "combining accents", .input = repeat("e\u0301", 100), .expected = repeat("e\u0301", 83) + ".m3u8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = portableFileName(c.input, ".m3u8");
        EXPECT_EQ(name, c.expected);
        // Checks the produced name by itself too, so a wrong expectation in the table cannot let
        // an unsafe name pass.
        expectFatSafe(name);
    }
}

// The expected names follow the byte order of the titles, then the id. "MIX" sorts before "Mix"
// and "mix", so it keeps the plain name although it comes last in the input. With "Mix", "mix" and
// "Mix (2)", the real "Mix (2)" sorts before "mix", which finds 2 in use and gets 3.
TEST(PlaylistNames, numbersClashesAlsoByLetterCaseInAnOrderOfTheNamesAlone)
{
    struct Case {
        const char* name;
        // Each entry is a title and an id; the id decides between equal titles, so "A" gets the
        // plain name before "B".
        std::vector<core::WantedFileName> wanted;
        // Holds case keys of whole file names, extension included, not the names themselves. The
        // default lets cases without other files leave it out.
        std::unordered_set<std::string> taken = {};
        // Stands in the order of the wanted names, not in the order the numbers were given out.
        // The number is fitted in before the length limit: 246 letters and the 4 bytes of " (2)"
        // make 250 again. It also ends a device name, so "con (2)" needs no underscore.
        std::vector<std::string> expected;
    } const cases[] = {
        {.name = "distinct", .wanted = {{"Rock", "1"}, {"Pop", "2"}}, .expected = {"Rock.m3u8", "Pop.m3u8"}},
        {.name = "by letter case",
         .wanted = {{"mix", "1"}, {"Mix", "2"}, {"MIX", "3"}},
         .expected = {"mix (3).m3u8", "Mix (2).m3u8", "MIX.m3u8"}},
        {.name = "same name, by persistent id",
         .wanted = {{"Mix", "B"}, {"Mix", "A"}},
         .expected = {"Mix (2).m3u8", "Mix.m3u8"}},
        {.name = "a real (2) keeps its name",
         .wanted = {{"Mix", "1"}, {"mix", "2"}, {"Mix (2)", "3"}},
         .expected = {"Mix.m3u8", "mix (3).m3u8", "Mix (2).m3u8"}},
        {.name = "same after replacing",
         .wanted = {{"A/B", "1"}, {"A:B", "2"}},
         .expected = {"A_B.m3u8", "A_B (2).m3u8"}},
        {.name = "composed and decomposed",
         .wanted = {{"Caf\u00E9", "1"}, {"Cafe\u0301", "2"}},
         .expected = {"Caf\u00E9 (2).m3u8", "Cafe\u0301.m3u8"}},
        {.name = "non-ASCII case",
         .wanted = {{"\u00C9t\u00E9", "1"}, {"\u00E9t\u00E9", "2"}},
         .expected = {"\u00C9t\u00E9.m3u8", "\u00E9t\u00E9 (2).m3u8"}},
        {.name = "taken by another file",
         .wanted = {{"Mix", "1"}},
         .taken = {core::fileNameCaseKey("mix.M3U8")},
         .expected = {"Mix (2).m3u8"}},
        {.name = "long names cut alike",
         .wanted = {{repeat("x", 300) + "1", "1"}, {repeat("x", 300) + "2", "2"}},
         .expected = {repeat("x", 250) + ".m3u8", repeat("x", 246) + " (2).m3u8"}},
        {.name = "devices", .wanted = {{"CON", "1"}, {"con", "2"}}, .expected = {"CON_.m3u8", "con (2).m3u8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(assignPortableFileNames(c.wanted, ".m3u8", c.taken), c.expected);
        for (const std::string& name : c.expected) {
            expectFatSafe(name);
        }
        // The order the playlists come in changes nothing.
        std::vector<core::WantedFileName> reversed(c.wanted.rbegin(), c.wanted.rend());
        std::vector<std::string> names = assignPortableFileNames(reversed, ".m3u8", c.taken);
        // The results follow the reversed input, so they are turned back to compare position by
        // position.
        std::reverse(names.begin(), names.end());
        EXPECT_EQ(names, c.expected);
    }
}

// Lengths are rounded to the nearest second: 215400 ms gives 215 and 999 ms gives 1. An unknown
// length is written as -1, which keeps it apart from a real 0.
TEST(PlaylistText, listsEachTrackWithItsLengthArtistAndNameAsPlayersRead)
{
    // Each control character in a title becomes one space, so "\r\n" leaves two. A path cannot be
    // altered that way without pointing elsewhere, so the track with a line break in its path is
    // left out altogether. "#5.mp3" gets "./" in front because a line starting with "#" would be
    // read as a comment.
    const std::string text = core::m3u8Text({
        {.path = "P1.mp3", .milliseconds = 215400, .artist = "L\u00E9a Moreau", .name = "Un, deux"},
        {.path = "P2.m4a", .milliseconds = std::nullopt, .artist = std::nullopt, .name = "No artist"},
        {.path = "P3", .milliseconds = 999, .artist = "Only artist", .name = std::nullopt},
        {.path = "P4.mp3", .milliseconds = 1000, .artist = "Two\nlines", .name = "Back\r\nslash"},
        {.path = "#5.mp3", .milliseconds = 0, .artist = std::nullopt, .name = std::nullopt},
        {.path = "bad\nname.mp3", .milliseconds = 1, .artist = std::nullopt, .name = std::nullopt},
    });
    EXPECT_EQ(text, "#EXTM3U\r\n"
                    "#EXTINF:215,L\u00E9a Moreau - Un, deux\r\nP1.mp3\r\n"
                    "#EXTINF:-1,No artist\r\nP2.m4a\r\n"
                    "#EXTINF:1,Only artist\r\nP3\r\n"
                    "#EXTINF:1,Two lines - Back  slash\r\nP4.mp3\r\n"
                    "#EXTINF:0,\r\n./#5.mp3\r\n");
    EXPECT_EQ(core::m3u8Text({}), "#EXTM3U\r\n");
}

/// An export folder with some copies and files of the user's own.
class PlaylistFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = sandbox / "Exported Music";
        writeFile(folder / "P1.mp3", audioBytes("one"));
        writeFile(folder / "P2.mp3", audioBytes("two"));
        writeFile(folder / "notes.txt", "mine");
    }

    static core::PlaylistFile playlist(const std::string& title, const std::string& id, const std::string& path)
    {
        // No artist is set, so the entry's text is the title alone. The title goes in unchanged;
        // only the file name made from it is adapted.
        return core::PlaylistFile{title, id, core::m3u8Text({{.path = path, .milliseconds = 1000, .name = title}})};
    }

    core::PlaylistFilesReport update(const std::vector<core::PlaylistFile>& playlists)
    {
        return core::updatePlaylistFiles(folder, playlists);
    }

    /// The names of the folder's files that Quarrow wrote or lists, beyond the copies and notes.txt.
    std::vector<std::string> playlistNames() const
    {
        // Any other file stays in the list, a leftover temporary or a user's playlist included, so
        // comparing the exact list also shows that nothing unexpected was left. The expected lists
        // are in byte order, with capitals before small letters.
        std::vector<std::string> names = namesOfFolder(folder);
        std::erase_if(
            names, [](const std::string& name) { return name == "P1.mp3" || name == "P2.mp3" || name == "notes.txt"; });
        return names;
    }

    Sandbox sandbox;
    // Read at each call of update and playlistNames, so a test can point it at another folder
    // after SetUp.
    fs::path folder;
};

// Both titles become the same name but for letter case once ":" is replaced, so the second in byte
// order gets the number.
TEST_F(PlaylistFolder, writesEachPlaylistAndListsItsNameInTheManifest)
{
    const core::PlaylistFilesReport report =
        update({playlist("Road: Trip", "A", "P1.mp3"), playlist("road: trip", "B", "P2.mp3")});
    EXPECT_TRUE(report.notWritten.empty());
    EXPECT_TRUE(report.notRemoved.empty());
    EXPECT_EQ(playlistNames(),
              (std::vector<std::string>{".quarrow-playlists", "Road_ Trip.m3u8", "road_ trip (2).m3u8"}));
    const auto tracks = readM3u8(folder / "road_ trip (2).m3u8");
    // Stops the test here, since the lines below read the first track.
    ASSERT_TRUE(tracks);
    ASSERT_EQ(tracks->size(), 1u);
    EXPECT_EQ(tracks->at(0).path, "P2.mp3");
    EXPECT_EQ(tracks->at(0).info, "1,road: trip");
    // The first line marks the file as a manifest; the names follow it, one to a line, as they
    // were written to disk, number included.
    EXPECT_EQ(readFile(folder / ".quarrow-playlists"),
              "# Playlist files that Quarrow wrote; it replaces and removes only these.\n"
              "Road_ Trip.m3u8\nroad_ trip (2).m3u8\n");
    EXPECT_EQ(readFile(folder / "notes.txt"), "mine");
}

// An unchanged inode shows that no new file took the old one's place, and an unchanged
// modification time that the old one was not written again. Either check alone would miss the
// other way of rewriting.
TEST_F(PlaylistFolder, aSecondRunWithNothingChangedRewritesNothing)
{
    const std::vector<core::PlaylistFile> playlists = {playlist("Rock", "A", "P1.mp3"), playlist("Pop", "B", "P2.mp3")};
    ASSERT_TRUE(update(playlists).notWritten.empty());
    struct stat before {};
    ASSERT_EQ(::stat((folder / "Rock.m3u8").c_str(), &before), 0);
    const std::uint64_t manifestInode = inodeOf(folder / ".quarrow-playlists");

    ASSERT_TRUE(update(playlists).notWritten.empty());
    struct stat after {};
    ASSERT_EQ(::stat((folder / "Rock.m3u8").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(inodeOf(folder / ".quarrow-playlists"), manifestInode);

    // A changed playlist is replaced, the other stays as it was.
    const std::uint64_t popInode = inodeOf(folder / "Pop.m3u8");
    ASSERT_TRUE(update({playlist("Rock", "A", "P2.mp3"), playlist("Pop", "B", "P2.mp3")}).notWritten.empty());
    // A changed playlist arrives as a new file and not as an overwrite in place, so the inode must
    // differ.
    EXPECT_NE(inodeOf(folder / "Rock.m3u8"), before.st_ino);
    EXPECT_EQ(readM3u8(folder / "Rock.m3u8").value().at(0).path, "P2.mp3");
    EXPECT_EQ(inodeOf(folder / "Pop.m3u8"), popInode);
    EXPECT_EQ(playlistNames(), (std::vector<std::string>{".quarrow-playlists", "Pop.m3u8", "Rock.m3u8"}));
}

// Ownership comes from the manifest and not from the extension: both playlists written here exist
// before the first run and are listed nowhere, so they count as the user's.
TEST_F(PlaylistFolder, removesOnlyItsOwnEarlierFilesAndNeverTheUsers)
{
    writeFile(folder / "Mine.m3u8", "#EXTM3U\nmy own\n");
    writeFile(folder / "rock.m3u8", "#EXTM3U\nalso mine\n");
    ASSERT_TRUE(
        update({playlist("Rock", "A", "P1.mp3"), playlist("Pop", "B", "P2.mp3"), playlist("Mine", "C", "P1.mp3")})
            .notWritten.empty());
    // The user's files keep their names; the playlists of those names get numbers.
    EXPECT_EQ(playlistNames(), (std::vector<std::string>{".quarrow-playlists", "Mine (2).m3u8", "Mine.m3u8", "Pop.m3u8",
                                                         "Rock (2).m3u8", "rock.m3u8"}));

    // Untick one playlist, rename another: their files go, a new one comes.
    ASSERT_TRUE(update({playlist("Rock", "A", "P1.mp3"), playlist("Pop Hits", "B", "P2.mp3")}).notRemoved.empty());
    EXPECT_EQ(playlistNames(), (std::vector<std::string>{".quarrow-playlists", "Mine.m3u8", "Pop Hits.m3u8",
                                                         "Rock (2).m3u8", "rock.m3u8"}));

    // The setting off: every file of ours goes, the manifest too; the folder is as it was.
    EXPECT_TRUE(update({}).notRemoved.empty());
    EXPECT_EQ(playlistNames(), (std::vector<std::string>{"Mine.m3u8", "rock.m3u8"}));
    EXPECT_EQ(readFile(folder / "Mine.m3u8"), "#EXTM3U\nmy own\n");
    EXPECT_EQ(readFile(folder / "rock.m3u8"), "#EXTM3U\nalso mine\n");
    EXPECT_EQ(readFile(folder / "notes.txt"), "mine");
}

// The earlier "mix.m3u8" is ours, so it must not push the new name to "Mix (2)", and it must be
// gone afterwards.
TEST_F(PlaylistFolder, aPlaylistRenamedOnlyInLetterCaseKeepsOneFile)
{
    ASSERT_TRUE(update({playlist("mix", "A", "P1.mp3")}).notWritten.empty());
    ASSERT_TRUE(update({playlist("Mix", "A", "P1.mp3")}).notWritten.empty());
    EXPECT_EQ(playlistNames(), (std::vector<std::string>{".quarrow-playlists", "Mix.m3u8"}));
}

TEST_F(PlaylistFolder, onAFolderThatIgnoresLetterCaseNoFileOfTheUsersIsTaken)
{
    // Being local to the test, it is destroyed before the fixture's sandbox, which holds its image
    // and its mount point.
    const CaseInsensitiveMount stick(sandbox / "stick.img", sandbox / "stick");
    if (!stick.mounted()) {
        GTEST_SKIP() << stick.why();
    }
    // The files from SetUp stay in the first folder, so "P1.mp3" is absent here. The playlists are
    // written all the same.
    folder = sandbox / "stick" / "Music";
    fs::create_directories(folder);
    // On this folder, opening "Pop.m3u8" would reach this very file, so a clash missed here would
    // overwrite the user's data.
    writeFile(folder / "pop.M3U8", "mine");
    ASSERT_TRUE(update({playlist("mix", "A", "P1.mp3"), playlist("Pop", "B", "P1.mp3")}).notWritten.empty());
    EXPECT_EQ(playlistNames(),
              (std::vector<std::string>{".quarrow-playlists", "Pop (2).m3u8", "mix.m3u8", "pop.M3U8"}));

    // Renamed only in letter case: the one file takes the new name, and the user's file stays.
    ASSERT_TRUE(update({playlist("Mix", "A", "P1.mp3"), playlist("Pop", "B", "P1.mp3")}).notWritten.empty());
    EXPECT_EQ(playlistNames(),
              (std::vector<std::string>{".quarrow-playlists", "Mix.m3u8", "Pop (2).m3u8", "pop.M3U8"}));
    EXPECT_TRUE(update({}).notRemoved.empty());
    EXPECT_EQ(playlistNames(), std::vector<std::string>{"pop.M3U8"});
    EXPECT_EQ(readFile(folder / "pop.M3U8"), "mine");
}

// When in doubt, a file counts as the user's: "Old.m3u8" stays and the playlist of that name
// becomes "Old (2).m3u8".
TEST_F(PlaylistFolder, aMissingOrDamagedManifestMeansNoFileIsOurs)
{
    struct Case {
        const char* name;
        // Without the exact first line the names in it count for nothing. With it, each name must
        // still be a plain playlist file name: the last case lists two other extensions, a path
        // out of the folder, and an extension with nothing before it.
        std::optional<std::string> manifest;  // nullopt: none
    } const cases[] = {
        {.name = "missing", .manifest = std::nullopt},
        {.name = "not a manifest", .manifest = "Old.m3u8\n"},
        {.name = "empty", .manifest = ""},
        {.name = "names that are no playlist files",
         .manifest = "# Playlist files that Quarrow wrote; it replaces and removes only these.\n"
                     "notes.txt\nP1.mp3\n../Old.m3u8\n.m3u8\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(folder / "Old.m3u8", "old");
        if (c.manifest) {
            writeFile(folder / ".quarrow-playlists", *c.manifest);
        }
        // This is where "../Old.m3u8" leads from the export folder, so following that entry would
        // delete or replace this file.
        const fs::path outside = sandbox / "Old.m3u8";
        writeFile(outside, "outside");
        ASSERT_TRUE(update({playlist("Old", "A", "P1.mp3")}).notWritten.empty());
        EXPECT_EQ(readFile(folder / "Old.m3u8"), "old");
        EXPECT_EQ(readFile(outside), "outside");
        EXPECT_EQ(readFile(folder / "P1.mp3"), audioBytes("one"));
        EXPECT_EQ(readFile(folder / "notes.txt"), "mine");
        EXPECT_TRUE(readM3u8(folder / "Old (2).m3u8"));
        // Also takes away the valid manifest that the update above wrote, so the next case starts
        // with its own or with none.
        EXPECT_TRUE(update({}).notRemoved.empty());
        EXPECT_EQ(playlistNames(), std::vector<std::string>{"Old.m3u8"});
        fs::remove(folder / "Old.m3u8");
    }
}

TEST_F(PlaylistFolder, nothingIsTouchedWithoutPlaylistsOrManifest)
{
    const std::vector<std::string> before = namesOfFolder(folder);
    const core::PlaylistFilesReport report = update({});
    EXPECT_TRUE(report.notWritten.empty() && report.notRemoved.empty());
    EXPECT_EQ(namesOfFolder(folder), before);
    // A folder that does not exist is no failure when there is nothing to write, and it is not
    // created.
    EXPECT_TRUE(core::updatePlaylistFiles(sandbox / "absent", {}).notWritten.empty());
    EXPECT_FALSE(fs::exists(sandbox / "absent"));
}

TEST_F(PlaylistFolder, aFailedWriteLeavesTheEarlierFileWholeAndNoTemporary)
{
    ASSERT_TRUE(update({playlist("Rock", "A", "P1.mp3")}).notWritten.empty());
    const std::string before = readFile(folder / "Rock.m3u8");
    std::string longTitle(4000, 'x');
    core::PlaylistFilesReport report;
    {
        // The first text has 33 bytes, so the limit is 133. Each new text passes it with its title
        // of 4000 letters, while the manifest with "Rock.m3u8" takes 83 bytes and still fits. The
        // block keeps the limit to this one update.
        const FileSizeLimit limit(before.size() + 100);  // the new text is longer than this
        report = update({core::PlaylistFile{"Rock", "A", core::m3u8Text({{.path = "P1.mp3", .name = longTitle}})},
                         core::PlaylistFile{"Pop", "B", core::m3u8Text({{.path = "P2.mp3", .name = longTitle}})}});
    }
    // The report gives file names, extension included, in the order the playlists were passed in.
    EXPECT_EQ(report.notWritten, (std::vector<std::string>{"Rock.m3u8", "Pop.m3u8"}));
    EXPECT_EQ(readFile(folder / "Rock.m3u8"), before);
    EXPECT_EQ(playlistNames(), (std::vector<std::string>{".quarrow-playlists", "Rock.m3u8"}));
    // "Rock.m3u8" stays listed because the earlier file is still there and ours; dropped from the
    // manifest, it would count as the user's on the next run. "Pop.m3u8" was not written, so it is
    // not listed.
    EXPECT_EQ(readFile(folder / ".quarrow-playlists"),
              "# Playlist files that Quarrow wrote; it replaces and removes only these.\nRock.m3u8\n");
}

}  // namespace
}  // namespace quarrow::test
