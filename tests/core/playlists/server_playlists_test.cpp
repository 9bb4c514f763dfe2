// SPDX-License-Identifier: GPL-3.0-or-later
// Playlists for a media server: how the entries name the files (here, relative, under a base),
// what is left out and why, and how the folder's files are written, kept and removed.

#include "core/playlists/server_playlists.h"
#include "support/fakes.h"
#include "support/files.h"
#include "support/library_xml.h"
#include "support/sandbox.h"

#include "library/plist_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarrow::test {
namespace {

namespace fs = std::filesystem;
using core::LeftOutReason;
using core::NameForm;
using core::ServerPathForm;

// The tracks' Location URLs start with this, and it also becomes the library's own music folder.
// It ends in a slash so that an escaped path can be appended directly. Through the rule made in
// ServerLibrary it leads to disk/iTunes Media/Music in the sandbox.
const std::string kWindowsMusic = "file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/Music/";

/// A library from Windows whose music is laid out in the sandbox under disk/, found there
/// through a rule, with one playlist "Road Trip" of every kind of track.
struct ServerLibrary {
    // The steps depend on one another: the document must be read and the map made before
    // musicFolderStatus can take both. Nothing here checks the document for null, so a library
    // text that fails to parse ends the test at the dereference.
    explicit ServerLibrary(const Sandbox& sandbox) : music(sandbox / "disk/iTunes Media/Music")
    {
        // "Zoë" as Linux writes it (composed), a name with "#", "%" and spaces.
        writeFile(music / "Zo\u00EB/A b/01 #1 50%.mp3", "a");
        writeFile(music / "Plain/02 Song.flac", "b");
        // Lies under disk/, which the rule covers, but beside the music folder. The file can
        // therefore be found here, yet it has no path relative to a server's base.
        writeFile(sandbox / "disk/Elsewhere/03 Outside.mp3", "c");
        // Tracks 1 and 2 are ordinary files. Track 3 is a stream, track 4 has no location, track 5
        // points into the music folder at a file that is not written above, and track 6 is the
        // file outside. Times are in milliseconds: 215'400 appears as 215 seconds in the playlist
        // text.
        const std::vector<TrackData> tracks = {
            {.id = 1,
             .persistentId = "T1",
             .artist = "Zo\u00EB",
             .location = kWindowsMusic + "Zo%C3%AB/A%20b/01%20%231%2050%25.mp3",
             .name = "One",
             .totalTime = 215'400},
            {.id = 2,
             .persistentId = "T2",
             .artist = "Plain",
             .location = kWindowsMusic + "Plain/02%20Song.flac",
             .name = "Two",
             .totalTime = 1'000},
            {.id = 3,
             .persistentId = "T3",
             .location = "http://radio.example/stream",
             .name = "Radio",
             .extra = "<key>Track Type</key><string>URL</string>\n"},
            {.id = 4, .persistentId = "T4", .name = "Cloud", .extra = "<key>Track Type</key><string>Remote</string>\n"},
            {.id = 5, .persistentId = "T5", .location = kWindowsMusic + "Gone/04%20Lost.mp3", .name = "Lost"},
            {.id = 6,
             .persistentId = "T6",
             .location = "file://localhost/C:/Users/anna/Music/iTunes/Elsewhere/03%20Outside.mp3",
             .name = "Outside"},
        };
        // Road Trip lists its tracks out of id order and holds track 2 twice, so sorting or
        // dropping duplicates would show. Under a base its entries are tracks 2, 1, 2; without one
        // they are 2, 1, 6, 2. Only Streams has no track with a file.
        const std::vector<PlaylistData> playlists = {
            {.name = "Library", .persistentId = "P0", .items = {1, 2, 3, 4, 5, 6}, .master = true},
            {.name = "Road Trip", .persistentId = "P1", .items = {2, 3, 1, 4, 5, 6, 2}},
            {.name = "Only Streams", .persistentId = "P2", .items = {3, 4}},
        };
        std::string text = libraryText(tracks, playlists);
        text.replace(text.find("file:///somewhere/"), 18, kWindowsMusic);
        document = library::readLibrary(writeTo(sandbox / "Library.xml", text)).document;
        // The rule maps the iTunes folder, one level above iTunes Media, so that Elsewhere is
        // covered too: C:\Users\anna\Music\iTunes\Elsewhere\03 Outside.mp3 becomes
        // disk/Elsewhere/03 Outside.mp3. The parsed rule is dereferenced unchecked, so its text
        // must be valid.
        map = std::make_shared<core::LocationMap>(std::vector<core::LocationRule>{
            *core::parseLocationRule("C:\\Users\\anna\\Music\\iTunes=" + (sandbox / "disk").string())});
        // Built from a raw pointer to the object that map owns. Whoever assigns a new map must
        // rebuild files as well, or it is left pointing at a destroyed one.
        files = core::SourceFiles{map.get(), core::musicFolderStatus(*document, *map).foundAt};
    }

    static std::string writeTo(const fs::path& path, const std::string& text)
    {
        // Handing the path back lets the constructor write the library and read it in one
        // expression.
        writeFile(path, text);
        return path.string();
    }

    [[nodiscard]] std::vector<core::ServerPlaylist> playlists(const core::ServerPlaylistsRequest& request) const
    {
        // Takes files as it stands at the time of the call, so a test may swap the map and files
        // between requests on the same document.
        return core::serverPlaylists(*document, files, request);
    }

    fs::path music;
    library::LibraryPtr document;
    std::shared_ptr<core::LocationMap> map;
    core::SourceFiles files;
};

/// The paths of a playlist file's entries, in order.
std::vector<std::string> entryPaths(const std::string& text)
{
    std::vector<std::string> paths;
    std::size_t begin = 0;
    while (begin < text.size()) {
        // For "#EXTM3U\r\n/m/a\r\n" the first line ends at 7 and the next begins at 9; that one
        // ends at 13, and begin becomes 15, the size, which stops the loop. A last line without a
        // line break gives npos: substr then takes the rest, and begin is set to the size below.
        const std::size_t end = text.find("\r\n", begin);
        const std::string line = text.substr(begin, end - begin);
        // Drops the header and the #EXTINF lines. A "#" inside a name, as in "01 #1 50%.mp3", does
        // no harm, because the entries tested begin with a root, a drive, a scheme or "..".
        if (!line.starts_with('#')) {
            paths.push_back(line);
        }
        begin = end == std::string::npos ? text.size() : end + 2;
    }
    return paths;
}

TEST(ServerPlaylists, eachFormAndBaseNamesTheFilesAsTheServerSeesThem)
{
    Sandbox sandbox;
    const ServerLibrary library(sandbox);
    const std::string here = library.music.string();
    const std::string zoeNfd = "Zoe\u0308";
    // The base decides the spelling of the whole entry. A POSIX base keeps "#", "%" and spaces as
    // they are; a Windows base turns slashes into backslashes, even its own, so "d:/Music" gives
    // "d:\Music\"; a URL base escapes the rest, so "01 #1 50%.mp3" becomes
    // "01%20%231%2050%25.mp3". Rows with a base expect three entries, since the file outside the
    // music folder drops out; the other two expect four.
    struct Case {
        const char* name;
        ServerPathForm form;
        std::string base;
        NameForm names;
        std::vector<std::string> expected;  // the entries of "Road Trip"
    } const cases[] = {
        {"as on this computer",
         ServerPathForm::Here,
         "",
         NameForm::AsFound,
         {here + "/Plain/02 Song.flac", here + "/Zo\u00EB/A b/01 #1 50%.mp3",
          sandbox.root().string() + "/disk/Elsewhere/03 Outside.mp3", here + "/Plain/02 Song.flac"}},
        {"relative to the folder",
         ServerPathForm::Relative,
         "",
         NameForm::AsFound,
         {"../disk/iTunes Media/Music/Plain/02 Song.flac", "../disk/iTunes Media/Music/Zo\u00EB/A b/01 #1 50%.mp3",
          "../disk/Elsewhere/03 Outside.mp3", "../disk/iTunes Media/Music/Plain/02 Song.flac"}},
        {"POSIX root",
         ServerPathForm::Base,
         "/music/",
         NameForm::AsFound,
         {"/music/Plain/02 Song.flac", "/music/Zo\u00EB/A b/01 #1 50%.mp3", "/music/Plain/02 Song.flac"}},
        {"POSIX root without its slash",
         ServerPathForm::Base,
         "/srv/media/music",
         NameForm::AsFound,
         {"/srv/media/music/Plain/02 Song.flac", "/srv/media/music/Zo\u00EB/A b/01 #1 50%.mp3",
          "/srv/media/music/Plain/02 Song.flac"}},
        {"POSIX root, decomposed",
         ServerPathForm::Base,
         "/music/",
         NameForm::Nfd,
         {"/music/Plain/02 Song.flac", "/music/" + zoeNfd + "/A b/01 #1 50%.mp3", "/music/Plain/02 Song.flac"}},
        {"Windows root",
         ServerPathForm::Base,
         "D:\\Media\\Music\\",
         NameForm::AsFound,
         {"D:\\Media\\Music\\Plain\\02 Song.flac", "D:\\Media\\Music\\Zo\u00EB\\A b\\01 #1 50%.mp3",
          "D:\\Media\\Music\\Plain\\02 Song.flac"}},
        {"Windows root with forward slashes",
         ServerPathForm::Base,
         "d:/Music",
         NameForm::AsFound,
         {"d:\\Music\\Plain\\02 Song.flac", "d:\\Music\\Zo\u00EB\\A b\\01 #1 50%.mp3",
          "d:\\Music\\Plain\\02 Song.flac"}},
        {"Windows share",
         ServerPathForm::Base,
         "\\\\nas\\music",
         NameForm::AsFound,
         {"\\\\nas\\music\\Plain\\02 Song.flac", "\\\\nas\\music\\Zo\u00EB\\A b\\01 #1 50%.mp3",
          "\\\\nas\\music\\Plain\\02 Song.flac"}},
        {"URL root",
         ServerPathForm::Base,
         "smb://nas/music/",
         NameForm::AsFound,
         {"smb://nas/music/Plain/02%20Song.flac", "smb://nas/music/Zo%C3%AB/A%20b/01%20%231%2050%25.mp3",
          "smb://nas/music/Plain/02%20Song.flac"}},
        {"URL root, decomposed",
         ServerPathForm::Base,
         "http://host:4533/m",
         NameForm::Nfd,
         {"http://host:4533/m/Plain/02%20Song.flac", "http://host:4533/m/Zoe%CC%88/A%20b/01%20%231%2050%25.mp3",
          "http://host:4533/m/Plain/02%20Song.flac"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The playlists folder does not exist in this test, and building the entries does not need
        // it. It matters to the relative row, whose paths climb out of it with "../".
        const std::vector<core::ServerPlaylist> playlists = library.playlists(
            {.playlistIds = {"P1"}, .folder = sandbox / "playlists", .form = c.form, .base = c.base, .names = c.names});
        ASSERT_EQ(playlists.size(), 1U);
        EXPECT_EQ(entryPaths(playlists[0].file.text), c.expected);
        // The count is of entries, not of distinct tracks: the song listed twice counts twice.
        EXPECT_EQ(playlists[0].entryCount, c.expected.size());
        // The first entry is also what the window shows as the example.
        EXPECT_EQ(core::firstServerEntry(*library.document, library.files,
                                         {.playlistIds = {"P1"},
                                          .folder = sandbox / "playlists",
                                          .form = c.form,
                                          .base = c.base,
                                          .names = c.names}),
                  c.expected.front());
    }
}

// A reader resolves ".." from the directory a playlist file really lies in, not from the link used
// to reach it. With playlists linked to deep/a/b, "../disk" would lead to deep/a/disk, which does
// not exist; three steps up are needed to reach the sandbox's root.
TEST(ServerPlaylists, relativeEntriesHoldFromTheFolderTheFilesReallyLieInWhateverLinksLeadThere)
{
    Sandbox sandbox;
    // Not const, because the loop below gives it a new map and new files for each case.
    ServerLibrary library(sandbox);
    fs::create_directories(sandbox / "deep/a/b");
    fs::create_directory_symlink(sandbox / "deep/a/b", sandbox / "playlists");
    fs::create_directory_symlink(sandbox / "disk", sandbox / "nas");
    // In the second row both sides lie under the real disk/, so one step up is enough and the nas
    // link does not show in the entry. In the third, the part of the folder that exists is
    // resolved and "new" is appended, which makes four steps up from deep/a/b/new.
    struct Case {
        const char* name;
        fs::path folder;      // as the user names it
        fs::path real;        // where the playlist files really lie
        std::string musicTo;  // where the rule finds the music
        std::string first;    // the entry of the first track
    } const cases[] = {
        {"the folder reached through a link", sandbox / "playlists", sandbox / "deep/a/b", (sandbox / "disk").string(),
         "../../../disk/iTunes Media/Music/Plain/02 Song.flac"},
        {"the music reached through a link, the folder beside it", sandbox / "disk/playlists",
         sandbox / "disk/playlists", (sandbox / "nas").string(), "../iTunes Media/Music/Plain/02 Song.flac"},
        {"a folder not there yet below a link", sandbox / "playlists/new", sandbox / "deep/a/b/new",
         (sandbox / "disk").string(), "../../../../disk/iTunes Media/Music/Plain/02 Song.flac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This assignment destroys the previous map, to which library.files still points, so files
        // has to be rebuilt before playlists is called.
        library.map = std::make_shared<core::LocationMap>(
            std::vector<core::LocationRule>{*core::parseLocationRule("C:\\Users\\anna\\Music\\iTunes=" + c.musicTo)});
        library.files =
            core::SourceFiles{library.map.get(), core::musicFolderStatus(*library.document, *library.map).foundAt};
        const std::vector<core::ServerPlaylist> playlists =
            library.playlists({.playlistIds = {"P1"}, .folder = c.folder, .form = ServerPathForm::Relative});
        ASSERT_EQ(playlists.size(), 1U);
        const std::vector<std::string> entries = entryPaths(playlists[0].file.text);
        // Tracks 2, 1, 6 and 2 again: a relative entry needs no base, so the file outside the
        // music folder is included.
        ASSERT_EQ(entries.size(), 4U);
        EXPECT_EQ(entries.front(), c.first);
        // Read as a server or player reads it, from the folder the file lies in (made by the writer).
        fs::create_directories(c.real);
        for (const std::string& entry : entries) {
            // The joined path is not normalised, so the file system itself walks the ".." steps
            // from the real folder. That works only when the folder exists, which is why it is
            // created first.
            EXPECT_TRUE(fs::exists(c.real / entry)) << entry;
        }
    }
}

TEST(ServerPlaylists, baseStylesAcceptRootsOnlyAndEndInTheirSeparator)
{
    struct Case {
        const char* base;
        // No value means that the base is refused, and the separator and urlEncoded of that row
        // are then not looked at. Refused are a relative path, an empty base, a drive without a
        // slash, and text before "://" that is empty or starts with a digit, which a URL scheme
        // may not. A base already ending in its separator does not get a second one.
        std::optional<std::string> prefix;
        char separator;
        bool urlEncoded;
    } const cases[] = {
        {"/", "/", '/', false},
        {"/music", "/music/", '/', false},
        {"C:\\", "C:\\", '\\', false},
        {"\\\\nas\\share\\", "\\\\nas\\share\\", '\\', false},
        {"smb://nas/music", "smb://nas/music/", '/', true},
        {"file:///srv/music/", "file:///srv/music/", '/', true},
        {"music/", std::nullopt, '/', false},
        {"", std::nullopt, '/', false},
        {"C:", std::nullopt, '/', false},
        {"://x", std::nullopt, '/', false},
        {"1a://x", std::nullopt, '/', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        const std::optional<core::EntryPathStyle> style = core::serverBaseStyle(c.base);
        // Stops the test when just one side has a value, so the dereference of c.prefix below is
        // valid whenever style is set.
        ASSERT_EQ(style.has_value(), c.prefix.has_value());
        if (style) {
            EXPECT_EQ(style->prefix, *c.prefix);
            EXPECT_EQ(style->separator, c.separator);
            EXPECT_EQ(style->urlEncoded, c.urlEncoded);
        }
    }
}

TEST(ServerPlaylists, streamsCloudTracksMissingFilesAndFilesOutsideTheMusicFolderAreLeftOutWithTheirReasons)
{
    Sandbox sandbox;
    const ServerLibrary library(sandbox);
    // Reduces the left-out tracks to id and reason in their given order, so one comparison checks
    // which tracks are missing, why, and that they follow the playlist's order.
    const auto reasons = [](const core::ServerPlaylist& playlist) {
        std::vector<std::pair<std::string, LeftOutReason>> result;
        for (const core::LeftOutTrack& track : playlist.leftOut) {
            result.emplace_back(track.persistentId, track.reason);
        }
        return result;
    };
    std::vector<core::ServerPlaylist> playlists = library.playlists(
        {.playlistIds = {"P1", "P2", "nope"}, .folder = sandbox / "out", .form = ServerPathForm::Base, .base = "/m/"});
    // The unknown id leaves no gap, so positions in the result need not match positions in the
    // request. The ASSERT also guards the indexing below.
    ASSERT_EQ(playlists.size(), 2U) << "an id the library lacks gives nothing";
    using Reasons = std::vector<std::pair<std::string, LeftOutReason>>;
    // A stream and a track without a location share one reason. T5 maps to a path where no file
    // lies, while T6 has its file but no place under the base.
    EXPECT_EQ(reasons(playlists[0]), (Reasons{{"T3", LeftOutReason::NoFileOfItsOwn},
                                              {"T4", LeftOutReason::NoFileOfItsOwn},
                                              {"T5", LeftOutReason::NotFound},
                                              {"T6", LeftOutReason::OutsideMusicFolder}}));
    EXPECT_EQ(playlists[0].leftOut[0].location, "http://radio.example/stream");
    // The playlist is still returned, with its text lacking even the #EXTM3U header. An empty text
    // is what tells writeServerPlaylists to make no file for it.
    EXPECT_TRUE(playlists[1].file.text.empty()) << "a playlist without entries gets no file";

    EchoTexts texts;
    // Four tracks give two lines: T3, T4 and T5 are counted together whether they have no file or
    // it was not found, and T6 alone takes the singular message.
    EXPECT_EQ(core::leftOutLines(playlists[0], "C:\\Music", texts),
              (std::vector<std::string>{"message.server_no_file_here", "message.server_outside_music_one"}));
    // The lines name the playlist; one without a name as the lists call it.
    class Texts final : public core::Texts {
    public:
        // Adds the placeholders to the key, so the finished line shows what was filled in: %1 is
        // the number of tracks, 3 here, and %2 is the playlist's title.
        [[nodiscard]] std::string text(std::string_view key) const override
        {
            return key == "view.no_name" ? "(no name)" : std::string(key) + " %1 %2";
        }
    } const named;
    EXPECT_EQ(core::leftOutLines(playlists[0], "C:\\Music", named).front(), "message.server_no_file_here 3 Road Trip");
    playlists[0].file.title.clear();
    EXPECT_EQ(core::leftOutLines(playlists[0], "C:\\Music", named).front(), "message.server_no_file_here 3 (no name)");

    // Without a base, the file outside the music folder is named like any other.
    playlists =
        library.playlists({.playlistIds = {"P1"}, .folder = sandbox / "out", .form = ServerPathForm::Here, .base = {}});
    // T3, T4 and T5 remain left out. With the four entries below they account for the seven items
    // of Road Trip.
    EXPECT_EQ(playlists[0].leftOut.size(), 3U);
    EXPECT_EQ(entryPaths(playlists[0].file.text).size(), 4U);
}

TEST(ServerPlaylists, entriesCarryTheTrackInfoInThePlaylistsOrderWithoutAByteOrderMark)
{
    Sandbox sandbox;
    const ServerLibrary library(sandbox);
    const std::vector<core::ServerPlaylist> playlists = library.playlists(
        {.playlistIds = {"P1"}, .folder = sandbox / "out", .form = ServerPathForm::Base, .base = "/music/"});
    // Comparing the whole text also proves that #EXTM3U is the very first thing in it, that lines
    // end in CRLF, and that a left-out track leaves no stray #EXTINF line behind.
    EXPECT_EQ(playlists[0].file.text, "#EXTM3U\r\n"
                                      "#EXTINF:1,Plain - Two\r\n/music/Plain/02 Song.flac\r\n"
                                      "#EXTINF:215,Zo\u00EB - One\r\n/music/Zo\u00EB/A b/01 #1 50%.mp3\r\n"
                                      "#EXTINF:1,Plain - Two\r\n/music/Plain/02 Song.flac\r\n");
    EXPECT_EQ(playlists[0].file.title, "Road Trip");
    EXPECT_EQ(playlists[0].file.persistentId, "P1");
}

/// A playlist for writeServerPlaylists.
core::ServerPlaylist playlist(const std::string& title, const std::string& id, const std::string& text)
{
    // The entry count is fixed at 1 whatever the text holds. The header is added here so that the
    // text is not empty, even when the caller passes an empty one.
    return core::ServerPlaylist{core::PlaylistFile{title, id, "#EXTM3U\r\n" + text}, 1, {}};
}

TEST(ServerPlaylists, filesGetSafeNamesKeepTheUsersOwnAndASecondRunRewritesNothing)
{
    Sandbox sandbox;
    const fs::path folder = sandbox / "playlists";
    // Written before the first run, so no manifest lists it. The playlist of the same title must
    // step aside to "Road Trip (2).m3u8" instead of overwriting it.
    writeFile(folder / "Road Trip.m3u8", "mine");
    writeFile(folder / "notes.txt", "mine too");
    // Besides the clash with the user's file, these cover characters that file names cannot hold
    // on some systems, two titles that differ only in case and would collide where case is
    // ignored, a device name reserved by Windows, and a playlist with no text.
    const std::vector<core::ServerPlaylist> first = {
        playlist("Road Trip", "P1", "a\r\n"), playlist("AC/DC: Best?", "P2", "b\r\n"),
        playlist("Mix", "P3", "c\r\n"),       playlist("mix", "P4", "d\r\n"),
        playlist("CON", "P5", "e\r\n"),       core::ServerPlaylist{core::PlaylistFile{"Empty", "P6", ""}, 0, {}},
    };
    core::PlaylistFilesReport report = core::writeServerPlaylists(folder, first, false);
    EXPECT_TRUE(report.notWritten.empty());
    // The names run parallel to the playlists passed in, six for six, with an empty string for the
    // one that gets no file. A caller can therefore match them by index.
    EXPECT_EQ(report.names, (std::vector<std::string>{"Road Trip (2).m3u8", "AC_DC_ Best_.m3u8", "Mix.m3u8",
                                                      "mix (2).m3u8", "CON_.m3u8", ""}));
    EXPECT_EQ(namesOfFolder(folder),
              (std::vector<std::string>{".quarrow-server-playlists", "AC_DC_ Best_.m3u8", "CON_.m3u8", "Mix.m3u8",
                                        "Road Trip (2).m3u8", "Road Trip.m3u8", "mix (2).m3u8", "notes.txt"}));
    EXPECT_EQ(readFile(folder / "Road Trip.m3u8"), "mine");
    EXPECT_EQ(readFile(folder / "Mix.m3u8"), "#EXTM3U\r\nc\r\n");

    // The same again: nothing is written, every file keeps its inode.
    std::vector<std::uint64_t> inodes;
    // The inodes cover the manifest too. A file replaced by a new one under the same name would
    // normally have a different inode, so this checks on disk what report.written merely claims.
    for (const std::string& name : namesOfFolder(folder)) {
        inodes.push_back(inodeOf(folder / name));
    }
    report = core::writeServerPlaylists(folder, first, false);
    EXPECT_TRUE(report.written.empty());
    std::vector<std::uint64_t> after;
    for (const std::string& name : namesOfFolder(folder)) {
        after.push_back(inodeOf(folder / name));
    }
    EXPECT_EQ(after, inodes);

    // Unticked playlists' files go; the user's files stay; a dry run only says so.
    const std::vector<core::ServerPlaylist> second = {playlist("Mix", "P3", "changed\r\n")};
    // The last argument asks for a dry run: the report lists what would be written and removed,
    // while the folder stays as it is. The four removals are the earlier files other than
    // Mix.m3u8: "Road Trip (2)", "AC_DC_ Best_", "mix (2)" and "CON_".
    report = core::writeServerPlaylists(folder, second, true);
    EXPECT_EQ(report.written, std::vector<std::string>{"Mix.m3u8"});
    EXPECT_EQ(report.removed.size(), 4U);
    EXPECT_EQ(readFile(folder / "Mix.m3u8"), "#EXTM3U\r\nc\r\n") << "a dry run changes nothing";
    // Still five playlist files, the manifest and the user's two files.
    EXPECT_EQ(namesOfFolder(folder).size(), 8U);
    report = core::writeServerPlaylists(folder, second, false);
    EXPECT_EQ(namesOfFolder(folder),
              (std::vector<std::string>{".quarrow-server-playlists", "Mix.m3u8", "Road Trip.m3u8", "notes.txt"}));
    EXPECT_EQ(readFile(folder / "Mix.m3u8"), "#EXTM3U\r\nchanged\r\n");

    // No playlist at all: ours go with the manifest, the user's stay.
    report = core::writeServerPlaylists(folder, {}, false);
    // The manifest goes as well, so the folder is left as it was before the first run.
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"Road Trip.m3u8", "notes.txt"}));
}

TEST(ServerPlaylists, anExportFolderOfCopiesIsKnownByQuarrowsFilesInIt)
{
    Sandbox sandbox;
    // The name has to match exactly: ".quarrow-copy-aB3xY9" begins much like ".quarrow-copies",
    // and "quarrow-playlists" lacks just the dot, yet neither marks a folder.
    struct Case {
        const char* file;
        bool mark;
    } const cases[] = {
        {".quarrow-playlists", true},          // the export folder's playlist manifest
        {".quarrow-copies", true},             // a record of the copies
        {".quarrow-server-playlists", false},  // this folder's own manifest
        {".quarrow-copy-aB3xY9", false},       // a file of a run cut short, waiting for its name
        {"0A1B2C3D4E5F6071.mp3", false},
        {"quarrow-playlists", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A folder of its own for each case, named after the file, so that a mark from one row
        // cannot affect the next.
        const fs::path folder = sandbox / c.file;
        writeFile(folder / c.file, "x");
        EXPECT_EQ(core::exportFolderMark(folder), c.mark ? std::optional<std::string>(c.file) : std::nullopt);
    }
    // A folder that does not exist gives no mark and no exception, so a caller may ask before the
    // folder is made.
    EXPECT_EQ(core::exportFolderMark(sandbox / "absent"), std::nullopt);
}

}  // namespace
}  // namespace quarrow::test
