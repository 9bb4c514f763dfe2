// SPDX-License-Identifier: GPL-3.0-or-later
// The location map: how library paths of other computers are read, matched and found here.

#include "core/locations/location_map.h"

#include "support/extract_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace quarrow::test {
namespace {

using core::LibraryPath;
using core::LocationMap;
using core::LocationRule;
using core::PathKind;
using core::RuleOrigin;

// "é" composed (as Linux and Windows store it) and decomposed (as macOS stores it).
const std::string kComposed = "Caf\xC3\xA9";
// A plain "e" followed by the combining acute accent, six bytes against the five of kComposed. The
// two look the same but differ in a byte comparison, which is what the normalization rows rely on.
const std::string kDecomposed = "Cafe\xCC\x81";
// The percent-encoded spelling of kDecomposed, for joining into URLs. It must stay in step with
// that constant, or the expected folders no longer match the locations.
const std::string kDecomposedUrl = "Cafe%CC%81";

// Builds a rule from text through the same parser that the tests examine. Text that is not a path
// records a failure and yields a default LibraryPath, so the caller still gets a rule; an ASSERT
// could not be used in a function that returns a value.
LocationRule rule(std::string_view from, const fs::path& to, RuleOrigin origin = RuleOrigin::User)
{
    std::optional<LibraryPath> path = core::libraryPathFromText(from);
    EXPECT_TRUE(path) << from;
    return LocationRule{path.value_or(LibraryPath{}), to, origin};
}

/// A library with one track per location and the given "Music Folder" (none when empty).
library::LibraryPtr libraryWith(const std::string& musicFolder, const std::vector<std::string>& locations)
{
    std::vector<TrackData> tracks;
    // Ids count up from 100 and the persistent ids follow them, PID100, PID101 and so on, so
    // tracks with equal locations would still be distinct.
    std::int64_t id = 100;
    for (const std::string& location : locations) {
        tracks.push_back(TrackData{.id = id, .persistentId = "PID" + std::to_string(id), .location = location});
        ++id;
    }
    std::string text = libraryText(tracks, {});
    // This must match the text that libraryText writes, byte for byte. If it does not, find
    // returns npos and replace throws std::out_of_range.
    const std::string placeholder = "<key>Music Folder</key><string>file:///somewhere/</string>\n";
    // An empty musicFolder removes the key together with its value, so the library has no "Music
    // Folder" entry at all rather than an empty one. A given URL is escaped because it goes into
    // XML.
    text.replace(text.find(placeholder), placeholder.size(),
                 musicFolder.empty() ? "" : "<key>Music Folder</key><string>" + escapeXml(musicFolder) + "</string>\n");
    return parseLibrary(text);
}

// Reads URLs and typed text with the one function libraryPathFromText and checks both the kind it
// recognizes and the spelling that shown() gives back.
TEST(LibraryPath, readsTheWaysLibrariesAndUsersWriteAPath)
{
    struct Case {
        const char* name;
        std::string text;
        std::optional<PathKind> kind;  // nullopt: not a path
        std::string shown = {};
    };
    // Dot segments cannot climb above the root: in "/Users/anna/../../../etc/./x" the first two
    // ".." remove anna and Users, the third has nothing left to remove, and "/etc/x" remains. With
    // a drive, "C:/../../x" likewise stops at the drive and gives C:\x. The shown form has no
    // closing slash except for a bare drive root, and the drive letter becomes a capital.
    const Case cases[] = {
        {"Windows URL", "file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/", PathKind::WindowsDrive,
         R"(C:\Users\anna\Music\iTunes\iTunes Media)"},
        {"lower-case drive", "file:///c:/Music/a.mp3", PathKind::WindowsDrive, R"(C:\Music\a.mp3)"},
        {"macOS URL", "file:///Users/anna/Music/", PathKind::Posix, "/Users/anna/Music"},
        {"macOS URL with localhost", "file://localhost/Volumes/Disk/Music/", PathKind::Posix, "/Volumes/Disk/Music"},
        {"share as iTunes writes it", "file://localhost//server/share/Music/", PathKind::WindowsShare,
         R"(\\server\share\Music)"},
        {"share as a host", "file://server/share/Music/a.mp3", PathKind::WindowsShare, R"(\\server\share\Music\a.mp3)"},
        {"dot segments stay inside", "file:///Users/anna/../../../etc/./x", PathKind::Posix, "/etc/x"},
        {"dot segments keep the drive", "file://localhost/C:/../../x", PathKind::WindowsDrive, R"(C:\x)"},
        {"Windows text", R"(C:\Users\anna\Music)", PathKind::WindowsDrive, R"(C:\Users\anna\Music)"},
        {"Windows text with slashes", "d:/Music/", PathKind::WindowsDrive, R"(D:\Music)"},
        {"drive root", R"(E:\)", PathKind::WindowsDrive, R"(E:\)"},
        {"share text", R"(\\nas\music\iTunes)", PathKind::WindowsShare, R"(\\nas\music\iTunes)"},
        {"macOS text", "/Users/anna/Music", PathKind::Posix, "/Users/anna/Music"},
        {"drive-relative text", "C:Music", std::nullopt},
        {"relative text", "Music/iTunes", std::nullopt},
        {"a share without its name", R"(\\server)", std::nullopt},
        {"a stream", "http://radio.example/stream", std::nullopt},
        {"an encoded NUL", "file:///Users/a%00b", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<LibraryPath> path = core::libraryPathFromText(c.text);
        // A row that should be refused must give nullopt, not a path of some default kind.
        // Stopping here also keeps c.kind from being dereferenced while empty.
        ASSERT_EQ(path.has_value(), c.kind.has_value());
        if (path) {
            EXPECT_EQ(path->kind, *c.kind);
            EXPECT_EQ(path->shown(), c.shown);
        }
    }
}

// Exercises mappedPath, which turns a location into a path here by replacing the prefix that a
// rule covers. The expected strings are fixed and no files are made, so the answer does not depend
// on what exists on the disk.
TEST(LocationMap, mapsWholeSegmentsWithTheFirstRuleThatCoversALocation)
{
    struct Case {
        const char* name;
        std::vector<LocationRule> rules;
        std::string url;
        // nullopt is for a location that is no file, such as a stream. A file that no rule covers
        // still gets a path, the one written in its URL.
        std::optional<std::string> mapped;
    };
    // In the first row the rule covers the three segments Users, anna and Music; the rest,
    // "iTunes/a b.mp3", is decoded and joined to /home/me/Music. A rule for "/Users/anna/Mus"
    // covers nothing there, since "Mus" is not the whole segment "Music". Matching uses the
    // resolved path: "/Users/anna/../../etc/passwd" means "/etc/passwd", which lies outside the
    // rule, so the result is the path as written, with its dots. An encoded "%2E%2E" counts as
    // dots in the same way.
    const Case cases[] = {
        {"macOS home",
         {rule("/Users/anna/Music", "/home/me/Music")},
         "file:///Users/anna/Music/iTunes/a%20b.mp3",
         "/home/me/Music/iTunes/a b.mp3"},
        {"macOS volume",
         {rule("/Volumes/Disk", "/media/disk")},
         "file://localhost/Volumes/Disk/Music/a.mp3",
         "/media/disk/Music/a.mp3"},
        {"a rule as a URL",
         {rule("file://localhost/Users/anna/", "/home/me")},
         "file:///Users/anna/x.mp3",
         "/home/me/x.mp3"},
        {"only whole segments",
         {rule("/Users/anna/Mus", "/home/me")},
         "file:///Users/anna/Music/x.mp3",
         "/Users/anna/Music/x.mp3"},
        {"letter case counts on macOS",
         {rule("/Users/Anna", "/home/me")},
         "file:///Users/anna/x.mp3",
         "/Users/anna/x.mp3"},
        {"Windows ignores letter case",
         {rule(R"(C:\Users\Anna\Music)", "/media/disk/Music")},
         "file://localhost/c:/USERS/anna/music/Artist/x.mp3",
         "/media/disk/Music/Artist/x.mp3"},
        {"a drive is not a macOS folder", {rule("/", "/media/disk")}, "file://localhost/C:/x.mp3", "/C:/x.mp3"},
        {"a share",
         {rule(R"(\\Server\Share)", "/mnt/share")},
         "file://localhost//server/SHARE/Music/x.mp3",
         "/mnt/share/Music/x.mp3"},
        {"a share named as a host",
         {rule(R"(\\server\share)", "/mnt/share")},
         "file://server/share/x.mp3",
         "/mnt/share/x.mp3"},
        {"normalization does not count in a prefix",
         {rule("/Users/" + kComposed, "/home/cafe")},
         "file:///Users/" + kDecomposedUrl + "/x.mp3",
         "/home/cafe/x.mp3"},
        {"the first rule wins",
         {rule("/Users/anna/Music/iTunes", "/first"), rule("/Users/anna", "/second")},
         "file:///Users/anna/Music/iTunes/x.mp3",
         "/first/x.mp3"},
        {"uncovered stays as written", {rule("D:/", "/media/d")}, "file://localhost/C:/Music/x.mp3", "/C:/Music/x.mp3"},
        {"no rules", {}, "file:///home/me/x%20y.mp3", "/home/me/x y.mp3"},
        {"dot segments are resolved before matching",
         {rule("/Users/anna", "/home/me")},
         "file:///Users/anna/../../etc/passwd",
         "/Users/anna/../../etc/passwd"},
        {"as iTunes writes it",
         {rule(R"(E:\Music)", "/stick")},
         "file://localhost/E:/Music/A/a%20b.mp3",
         "/stick/A/a b.mp3"},
        {"as Quarrow writes it", {rule(R"(E:\Music)", "/stick/")}, "file:///E:/Music/a.mp3", "/stick/a.mp3"},
        {"a folder", {rule(R"(E:\Music)", "/stick")}, "file:///E:/Music/A/", "/stick/A"},
        {"an encoded slash divides, as in any path",
         {rule(R"(E:\Music)", "/stick")},
         "file:///E:/Music/a%2Fb.mp3",
         "/stick/a/b.mp3"},
        {"dots never leave the rule's folder",
         {rule(R"(E:\Music)", "/stick")},
         "file://localhost/E:/Music/%2E%2E/x.mp3",
         "/E:/Music/../x.mp3"},
        {"a stream", {rule("/", "/x")}, "http://radio.example/a.mp3", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own map. The order of c.rules matters: where two rules cover a
        // location, the earlier one decides, even if a later one would cover it too.
        const LocationMap map(c.rules);
        const std::optional<fs::path> mapped = map.mappedPath(c.url);
        ASSERT_EQ(mapped.has_value(), c.mapped.has_value());
        if (mapped) {
            // The comparison is on strings because path equality ignores doubled separators. A
            // rule target of "/stick/" must give "/stick/a.mp3", and "/stick//a.mp3" would
            // otherwise pass unnoticed.
            EXPECT_EQ(mapped->string(), *c.mapped);
        }
    }
}

// Exercises localFile, which goes beyond mappedPath by looking for the file on the disk, under
// other spellings of its name where the location's own spelling is missing.
TEST(LocationMap, findsNamesInAnotherNormalizationAndWindowsNamesInAnotherLetterCase)
{
    const Sandbox sandbox;
    // The folders are told apart by the bytes of their names. The temporary folder must therefore
    // be on a file system that neither normalizes names nor ignores letter case; otherwise the
    // twins and the look-alikes below would collapse into one entry each.
    writeFile(sandbox / "composed" / kComposed / "Song.mp3", "a");
    writeFile(sandbox / "decomposed" / kDecomposed / "Song.mp3", "b");
    writeFile(sandbox / "case" / "Artist" / "Song.mp3", "c");
    writeFile(sandbox / "twins" / "a.mp3", "d");
    writeFile(sandbox / "twins" / "A.mp3", "e");
    // Two artists' folders whose names differ only in their form, each with its own album.
    writeFile(sandbox / "lookalikes" / kComposed / "Album" / "Mine.mp3", "f");
    writeFile(sandbox / "lookalikes" / kDecomposed / "Album" / "Theirs.mp3", "g");
    struct Case {
        const char* name;
        std::string from;
        std::string folder;  // the rule's folder under the sandbox
        std::string url;
        std::optional<fs::path> found;
    };
    // "A.Mp3" matches a.mp3 and A.mp3 equally well once case is ignored, so the answer is none
    // rather than a guess, while "A.mp3" is there exactly and is taken. In the look-alike row the
    // decomposed folder exists as written and even has an Album, but only with Theirs.mp3. The
    // search has to go back up two levels and try the composed folder to reach Mine.mp3.
    const Case cases[] = {
        {"decomposed location, composed file", "/Users/anna/Music", "composed",
         "file:///Users/anna/Music/" + kDecomposedUrl + "/Song.mp3", sandbox / "composed" / kComposed / "Song.mp3"},
        {"composed location, decomposed file", "/Users/anna/Music", "decomposed",
         "file:///Users/anna/Music/Caf%C3%A9/Song.mp3", sandbox / "decomposed" / kDecomposed / "Song.mp3"},
        {"Windows letter case", R"(C:\Music)", "case", "file://localhost/C:/Music/ARTIST/song.MP3",
         sandbox / "case" / "Artist" / "Song.mp3"},
        {"macOS letter case counts", "/Users/anna/Music", "case", "file:///Users/anna/Music/ARTIST/song.MP3",
         std::nullopt},
        {"two names that differ in case only", R"(C:\Music)", "twins", "file://localhost/C:/Music/A.Mp3", std::nullopt},
        {"the exact name of twins", R"(C:\Music)", "twins", "file://localhost/C:/Music/A.mp3",
         sandbox / "twins" / "A.mp3"},
        {"missing", R"(C:\Music)", "case", "file://localhost/C:/Music/Artist/None.mp3", std::nullopt},
        {"a look-alike folder as written lacks the file", "/Users/anna/Music", "lookalikes",
         "file:///Users/anna/Music/" + kDecomposedUrl + "/Album/Mine.mp3",
         sandbox / "lookalikes" / kComposed / "Album" / "Mine.mp3"},
        {"the look-alike's own file", "/Users/anna/Music", "lookalikes",
         "file:///Users/anna/Music/Caf%C3%A9/Album/Theirs.mp3",
         sandbox / "lookalikes" / kDecomposed / "Album" / "Theirs.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule's kind decides how names are compared: the same "ARTIST/song.MP3" is found
        // under a C: rule and not under a macOS one.
        const LocationMap map({rule(c.from, sandbox / c.folder)});
        EXPECT_EQ(map.localFile(c.url), c.found);
    }
}

// Guards the cost of a search over many tracks: reachable must reuse what it learned about a
// folder instead of reading it again for the next track.
TEST(LocationMap, listsEachFolderOnceForAllItsTracks)
{
    const Sandbox sandbox;
    std::vector<std::optional<std::string>> urls;
    for (int i = 0; i < 40; ++i) {
        const std::string name = std::to_string(i) + " " + kComposed + ".mp3";
        writeFile(sandbox / "Music" / kComposed / "Album" / name, "x");
        // The files are stored composed and the locations are decomposed, in the folder name and
        // in the file name. No location is there as written, which forces the search to list
        // folders.
        urls.emplace_back("file:///Users/anna/Music/" + kDecomposedUrl + "/Album/" + std::to_string(i) + "%20" +
                          kDecomposedUrl + ".mp3");
    }
    // A track without a location. It still takes a place in the answers, with 0, so that positions
    // keep matching the tracks.
    urls.emplace_back(std::nullopt);
    const LocationMap map({rule("/Users/anna/Music", sandbox / "Music")});
    // The views point into the strings of urls, so they are made only after the last emplace_back.
    // Adding to urls later could move the strings and leave the views dangling.
    std::vector<std::optional<std::string_view>> views(urls.begin(), urls.end());
    // One answer for each view, in the same order, 1 for found and 0 for not found.
    const std::vector<char> answers = map.reachable(views);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), 1), 40);
    EXPECT_EQ(answers.back(), 0);
    // The music folder, the artist's folder and the album: one listing each, whatever the tracks.
    EXPECT_EQ(map.listingCount(), 3U);
}

// Holds the batch search of reachable against localFile, the search for a single location, and
// then checks how many folders the batch had to list.
TEST(LocationMap, theFolderWalkAnswersAsEachFileLookedUpAloneAndAMissingFolderIsAskedOnce)
{
    const Sandbox sandbox;
    writeFile(sandbox / "Music" / "Artist" / "Album" / "here.mp3", "x");
    writeFile(sandbox / "Music" / kComposed / "Album" / "song.mp3", "x");
    writeFile(sandbox / "plain" / "a b.mp3", "x");
    fs::create_directories(sandbox / "plain" / "Album");
    // The path is joined without percent-encoding, so these URLs rely on the sandbox's own path
    // having no character that a URL treats specially.
    const std::string plain = "file://" + (sandbox / "plain").string();
    std::vector<std::optional<std::string>> urls = {
        "file:///Users/anna/Music/Artist/Album/here.mp3",
        "file:///Users/anna/Music/Artist/Album/gone.mp3",
        "file:///Users/anna/Music/" + kDecomposedUrl + "/Album/song.mp3",  // found in its composed folder
        "file:///Users/anna/Music/Artist/Album/",                          // a folder
        plain + "/a%20b.mp3",                                              // no rule: as written
        plain + "/Album/../a%20b.mp3",                                     // asked for on its own
        plain + "/nothing.mp3",
        std::nullopt,
        "http://radio.example/stream",
    };
    // A whole tree that is not there, as on a computer without the library's disk.
    for (int i = 0; i < 300; ++i) {
        // The remainder spreads the 300 tracks over 30 artists, ten each. None of these folders
        // exists, so the missing part of the tree has to be recognized from its top, not once for
        // each track or artist.
        urls.emplace_back("file:///Volumes/Gone/Music/Artist%20" + std::to_string(i % 30) + "/Album/" +
                          std::to_string(i) + ".mp3");
    }
    const LocationMap map({rule("/Users/anna/Music", sandbox / "Music")});
    const std::vector<std::optional<std::string_view>> views(urls.begin(), urls.end());
    const std::vector<char> answers = map.reachable(views);
    // The loop below indexes answers by the position in urls, so the sizes must agree before it
    // starts.
    ASSERT_EQ(answers.size(), urls.size());
    for (std::size_t i = 0; i < urls.size(); ++i) {
        SCOPED_TRACE(urls[i].value_or("(none)"));
        // A new map for each location keeps the single lookup from profiting from what the batch
        // has remembered, and leaves the listing count of the batch's map as it was for the check
        // at the end. A missing location expects 0 without being looked up.
        EXPECT_EQ(answers[i] != 0,
                  urls[i] &&
                      LocationMap({rule("/Users/anna/Music", sandbox / "Music")}).localFile(*urls[i]).has_value());
    }
    // The five are here.mp3, the song in the composed folder, the Album folder itself, "a b.mp3"
    // as written, and the same file through "Album/..".
    EXPECT_EQ(std::count(answers.begin(), answers.end(), 1), 5);
    // Only where a name is not there as written is a folder listed: the album with the missing
    // file, the plain folder, the music folder, the composed artist and its album for the
    // decomposed names; and for the 300 tracks of the missing tree one, of "/", where its first
    // missing name ("Volumes") is looked for in another form.
    EXPECT_EQ(map.listingCount(), 6U);
}

// The state of the disk and the library for one row of the next test. The last two members have
// defaults, so rows without Wine links or user rules leave them out.
struct Layout {
    std::vector<fs::path> folders;  // made under the sandbox
    fs::path library;               // the library file, under the sandbox
    std::string musicFolder;        // "Music Folder"; "@" stands for the sandbox's own URL
    std::vector<std::pair<std::string, std::string>> wineLinks = {};  // dosdevices name -> target
    std::vector<std::pair<std::string, std::string>> userRules = {};  // from -> folder under the sandbox
};

// A rule as the tests expect it: from is compared with what shown() gives, so drives and shares
// use backslashes, and to is joined to the sandbox before the comparison.
struct ExpectedRule {
    std::string from;
    std::string to;  // under the sandbox
    RuleOrigin origin;
};

// Checks which rules locationRulesFor derives from where the library file lies, from a Wine prefix
// and from the user's own rules, and that it gives none when the guess would lead nowhere.
TEST(LocationRules, guessOnlyWhatMakesTheMusicFolderFound)
{
    const char* windowsMusic = "file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/";
    const char* macMusic = "file:///Users/anna/Music/iTunes/iTunes%20Media/";
    struct Case {
        const char* name;
        Layout layout;
        std::vector<ExpectedRule> rules;
    };
    // The expected rule is what is left when the library's folder and the music folder lose the
    // segments they share at the end. For "media/disk/Users/anna/Music/iTunes" and
    // "C:/Users/anna/Music/iTunes" that leaves media/disk and C:\. With "Users/Anna" against a
    // macOS "/Users/anna" the shared part ends at Music, so the rule starts at the user's folder.
    const Case cases[] = {
        {"Windows library on a mounted disk",
         {{"media/disk/Users/anna/Music/iTunes/iTunes Media"},
          "media/disk/Users/anna/Music/iTunes/iTunes Library.xml",
          windowsMusic},
         {{R"(C:\)", "media/disk", RuleOrigin::LibraryPlace}}},
        {"macOS library copied into a home folder",
         {{"home/anna/iTunes/iTunes Media"}, "home/anna/iTunes/iTunes Library.xml", macMusic},
         {{"/Users/anna/Music", "home/anna", RuleOrigin::LibraryPlace}}},
        {"macOS library on a mounted disk, another letter case of the user's folder counts",
         {{"Volumes/Disk/Users/Anna/Music/iTunes/iTunes Media"},
          "Volumes/Disk/Users/Anna/Music/iTunes/iTunes Library.xml",
          macMusic},
         {{"/Users/anna", "Volumes/Disk/Users/Anna", RuleOrigin::LibraryPlace}}},
        {"Windows library in a Wine prefix, found through the library's place",
         {{"wine/drive_c/users/anna/Music/iTunes/iTunes Media"},
          "wine/drive_c/users/anna/Music/iTunes/iTunes Library.xml",
          windowsMusic},
         {{R"(C:\)", "wine/drive_c", RuleOrigin::LibraryPlace}}},
        {"Windows library elsewhere, found through the Wine prefix's drive of the music's letter",
         {{"wine/drive_c/users/anna/Music/iTunes/iTunes Media", "wine/dosdevices", "data"},
          "copied/iTunes Library.xml",
          windowsMusic,
          {{"c:", "../drive_c"}, {"d:", "@data"}, {"d::", "/dev/sdb"}}},
         {{R"(C:\)", "wine/drive_c", RuleOrigin::Wine}}},
        {"Windows library on a share, mounted here",
         {{"mnt/nas/music/iTunes/iTunes Media"},
          "mnt/nas/music/iTunes/iTunes Library.xml",
          "file://localhost//nas/music/iTunes/iTunes%20Media/"},
         {{R"(\\nas\music)", "mnt/nas/music", RuleOrigin::LibraryPlace}}},
        {"music that exists as written needs no rule", {{"music"}, "library/Library.xml", "@music/"}, {}},
        {"a guess that would not make the music folder found",
         {{"media/disk/Users/anna/Music/iTunes"},
          "media/disk/Users/anna/Music/iTunes/iTunes Library.xml",
          windowsMusic},
         {}},
        {"a user rule beats a guess",
         {{"media/disk/Users/anna/Music/iTunes/iTunes Media", "elsewhere"},
          "media/disk/Users/anna/Music/iTunes/iTunes Library.xml",
          windowsMusic,
          {},
          {{R"(C:\Users\anna\Music\iTunes\iTunes Media)", "elsewhere"}}},
         {{R"(C:\Users\anna\Music\iTunes\iTunes Media)", "elsewhere", RuleOrigin::User}}},
        {"without a music folder, a track's folder is looked for",
         {{"media/disk/Users/anna/Music/iTunes/iTunes Media/Music/A"},
          "media/disk/Users/anna/Music/iTunes/iTunes Library.xml",
          ""},
         {{R"(C:\)", "media/disk", RuleOrigin::LibraryPlace}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Sandbox sandbox;
        // This URL ends in a slash, so "@music/" becomes the sandbox's URL followed directly by
        // "music/".
        const std::string own = core::fileUrlForDirectory(sandbox.root());
        // A target with "@" becomes a path in the sandbox; others stay as they are. "../drive_c"
        // must stay relative, because the link is resolved from wine/dosdevices and so leads to
        // wine/drive_c.
        const auto under = [&](const std::string& text) {
            return text.starts_with('@') ? (sandbox / text.substr(1)).lexically_normal() : fs::path(text);
        };
        // Folders come before links: create_symlink does not make parent folders and throws if
        // wine/dosdevices is missing.
        for (const fs::path& folder : c.layout.folders) {
            fs::create_directories(sandbox / folder);
        }
        for (const auto& [name, target] : c.layout.wineLinks) {
            fs::create_symlink(under(target), sandbox / "wine" / "dosdevices" / name);
        }
        std::string musicFolder = c.layout.musicFolder;
        if (musicFolder.starts_with('@')) {
            musicFolder = own + musicFolder.substr(1);
        }
        // Each row's library has this one Windows track, whatever its music folder, and x.mp3 is
        // never created. The rules here are therefore accepted because of folders; the row without
        // a music folder rests on the track's folder "Music/A".
        const library::LibraryPtr library =
            libraryWith(musicFolder, {"file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/Music/A/x.mp3"});
        std::vector<LocationRule> userRules;
        for (const auto& [from, to] : c.layout.userRules) {
            userRules.push_back(rule(from, sandbox / to));
        }
        // The home, music, drive and mount places are left at their defaults. What a row expects
        // must come from the library's place, the Wine prefix or the user's rules.
        core::LocationContext context;
        context.libraryFile = sandbox / c.layout.library;
        context.winePrefix = sandbox / "wine";
        const std::vector<LocationRule> rules = core::locationRulesFor(*library, context, userRules);
        // An extra rule is as wrong as a missing one, and the loop below reads both lists by the
        // same index, so the order of the rules is checked as well.
        ASSERT_EQ(rules.size(), c.rules.size());
        for (std::size_t i = 0; i < rules.size(); ++i) {
            EXPECT_EQ(rules[i].from.shown(), c.rules[i].from);
            // The rule's target is compared as it was returned, so it must already be normalized:
            // "wine/dosdevices/../drive_c" would not equal "wine/drive_c".
            EXPECT_EQ(rules[i].to, (sandbox / c.rules[i].to).lexically_normal());
            EXPECT_EQ(rules[i].origin, c.rules[i].origin);
        }
    }
}

// The layouts in which libraries of other computers reach this one: every track's file is found
// with the guessed rules alone. The places to look are the sandbox's own.
TEST(LocationRules, guessARulePerPlaceThatFindsItsFiles)
{
    // A location together with the file that it should lead to. An empty file means that nothing
    // is created for it and that it must be counted as not found.
    struct Track {
        std::string url;
        fs::path file;  // under the sandbox; none: the track's file is nowhere here
    };
    struct Case {
        std::string name;
        fs::path library;  // under the sandbox
        std::string musicFolder;
        std::vector<Track> tracks;
        std::vector<ExpectedRule> rules;
        std::vector<std::pair<std::string, std::string>> wineLinks = {};  // "@": under the sandbox
        std::vector<fs::path> mountPoints = {};                           // under the sandbox
    };
    const std::string macMusic = "file:///Users/anna/Music/iTunes/iTunes%20Media/";
    const std::string windowsMusic = "file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/";
    const fs::path copied = "home/me/Music/iTunes/iTunes Media";  // the iTunes folder, copied as it was
    std::vector<Case> cases;

    // A Mac whose music is half on an external drive, the drive mounted in each place Linux uses.
    const Track onMainDisk{"file:///Users/anna/Music/iTunes/iTunes%20Media/Music/A/a.mp3", copied / "Music/A/a.mp3"};
    // Five places and two drive names give ten cases. Each has one track in the copied iTunes
    // folder and one on the drive, so two rules of different origin have to work side by side.
    for (const std::string drives : {"media/me", "run/media/me", "media", "mnt", "srv/disks"}) {
        // The drive's name as macOS writes it (decomposed), on a disk that keeps it composed.
        for (const auto& [url, name] : {std::pair{std::string("Backup"), std::string("Backup")},
                                        std::pair{std::string("Cafe%CC%81"), kComposed}}) {
            // The expected from keeps the spelling of the location, decomposed for the second
            // name, while to has the composed name that is on the disk.
            Case c{
                "external drive " + name + " under " + drives,
                "home/me/Music/iTunes/iTunes Library.xml",
                macMusic,
                {onMainDisk, {"file:///Volumes/" + url + "/Music/B/b.mp3", fs::path(drives) / name / "Music/B/b.mp3"}},
                {{"/Users/anna", "home/me", RuleOrigin::LibraryPlace},
                 {"/Volumes/" + (url == "Backup" ? name : kDecomposed), drives + "/" + name, RuleOrigin::Drive}}};
            // "srv/disks" is not among the drive folders set up below, so this drive can be found
            // only through the mount points. "srv/elsewhere" is listed first and never created: a
            // mount point that is not there must not end the search.
            if (drives == "srv/disks") {
                c.mountPoints = {fs::path("srv/elsewhere"), fs::path(drives) / name};
            }
            cases.push_back(std::move(c));
        }
    }
    // The track on the missing drive stays not found, and the rule for the other track is still
    // given.
    cases.push_back({"a drive that is not mounted gets no rule",
                     "home/me/Music/iTunes/iTunes Library.xml",
                     macMusic,
                     {onMainDisk, {"file:///Volumes/Gone/Music/B/b.mp3", {}}},
                     {{"/Users/anna", "home/me", RuleOrigin::LibraryPlace}}});

    // Wine: every drive letter through its own link.
    const Track onC{"file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/Music/A/a.mp3",
                    "wine/drive_c/users/anna/Music/iTunes/iTunes Media/Music/A/a.mp3"};
    const Track onD{"file://localhost/D:/Music/B/b.mp3", "data_d/Music/B/b.mp3"};
    // The location says "More/c.mp3" and the file is "more/C.MP3", so the rule for E: counts as
    // finding it only when letter case is ignored.
    const Track onE{"file://localhost/E:/More/c.mp3", "data_e/more/C.MP3"};
    // The "z:" link leads to the real root of the machine. No track uses that letter, so no
    // expected rule names it.
    const std::vector<std::pair<std::string, std::string>> links = {
        {"c:", "../drive_c"}, {"d:", "@data_d"}, {"e:", "@data_e"}, {"z:", "/"}};
    // The library lies outside the prefix, so its place says nothing about C: and both letters
    // come from the links. The "e:" link points to a folder that this row never creates, and no
    // track asks for it.
    cases.push_back({"Wine, two drive letters",
                     "copied/Library.xml",
                     windowsMusic,
                     {onC, onD},
                     {{R"(C:\)", "wine/drive_c", RuleOrigin::Wine}, {R"(D:\)", "data_d", RuleOrigin::Wine}},
                     links});
    // Now the library is inside the prefix, and C: is explained by its place instead of by the
    // link. The tracks start with D:, yet the rule for the music folder's drive is expected first.
    cases.push_back({"Wine, three drive letters, the library in the prefix",
                     "wine/drive_c/users/anna/Music/iTunes/iTunes Library.xml",
                     windowsMusic,
                     {onD, onC, onE},
                     {{R"(C:\)", "wine/drive_c", RuleOrigin::LibraryPlace},
                      {R"(D:\)", "data_d", RuleOrigin::Wine},
                      {R"(E:\)", "data_e", RuleOrigin::Wine}},
                     links});

    // A Windows PC's disks, mounted here: the library's own disk, one beside it, one in the mount table.
    const Track onDisk{"file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/Music/A/a.mp3",
                       "media/me/disk/Users/anna/Music/iTunes/iTunes Media/Music/A/a.mp3"};
    // Nothing in the folder name "second" hints at the letter D:. The disk can be recognized only
    // because the track's path, with letter case ignored, exists on it.
    const Track onSecond{"file://localhost/D:/Music/B/b.mp3", "media/me/second/music/b/B.mp3"};
    const Track onThird{"file://localhost/E:/More/c.mp3", "srv/third/More/c.mp3"};
    // The mount point for a third disk is given although no track is on E:, so it must not produce
    // a rule.
    cases.push_back(
        {"mounted disk, two drive letters",
         "media/me/disk/Users/anna/Music/iTunes/iTunes Library.xml",
         windowsMusic,
         {onDisk, onSecond},
         {{R"(C:\)", "media/me/disk", RuleOrigin::LibraryPlace}, {R"(D:\)", "media/me/second", RuleOrigin::OtherDisk}},
         {},
         {"srv/third"}});
    // The third disk is outside the drive folders and is reached through its mount point, but its
    // rule has the same origin as that of the disk beside the library's.
    cases.push_back({"mounted disk, three drive letters",
                     "media/me/disk/Users/anna/Music/iTunes/iTunes Library.xml",
                     windowsMusic,
                     {onDisk, onSecond, onThird},
                     {{R"(C:\)", "media/me/disk", RuleOrigin::LibraryPlace},
                      {R"(D:\)", "media/me/second", RuleOrigin::OtherDisk},
                      {R"(E:\)", "srv/third", RuleOrigin::OtherDisk}},
                     {},
                     {"srv/third"}});

    // A library file saved away from its music, the iTunes folder copied into ~/Music.
    cases.push_back({"macOS library on the Desktop",
                     "home/me/Desktop/Library.xml",
                     macMusic,
                     {onMainDisk},
                     {{"/Users/anna", "home/me", RuleOrigin::Home}}});
    // The library's folder, Desktop, does not occur in the music's path, so the user's folder is
    // matched with the home folder instead. "C:\Users\anna" becomes home/me, and the rest,
    // "Music/iTunes/iTunes Media", is the same on both sides.
    cases.push_back(
        {"Windows library on the Desktop",
         "home/me/Desktop/iTunes Library.xml",
         windowsMusic,
         {{"file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/Music/A/a.mp3", copied / "Music/A/a.mp3"}},
         {{R"(C:\Users\anna)", "home/me", RuleOrigin::Home}}});
    // The user's folder is one level below "Documents and Settings" here, so the rule has to stop
    // at Owner and keep "My Documents/My Music" in the part that follows.
    cases.push_back({"Windows XP library on the Desktop",
                     "home/me/Desktop/iTunes Library.xml",
                     "file://localhost/C:/Documents%20and%20Settings/Owner/My%20Documents/My%20Music/iTunes/",
                     {{"file://localhost/C:/Documents%20and%20Settings/Owner/My%20Documents/My%20Music/iTunes/a.mp3",
                       "home/me/My Documents/My Music/iTunes/a.mp3"}},
                     {{R"(C:\Documents and Settings\Owner)", "home/me", RuleOrigin::Home}}});
    // Matching the user's folder with home/me would lead to "Music/iTunes", which is not there.
    // The copy is known by the name of its inner folder, "iTunes Media", and the rule goes from
    // that folder to its counterpart, leaving the renamed parent out of the shared part.
    cases.push_back({"iTunes folder copied under another name",
                     "home/me/Desktop/Library.xml",
                     macMusic,
                     {{onMainDisk.url, "home/me/Music/iTunes from Mac/iTunes Media/Music/A/a.mp3"}},
                     {{"/Users/anna/Music/iTunes/iTunes Media", "home/me/Music/iTunes from Mac/iTunes Media",
                       RuleOrigin::CopiedFolder}}});
    cases.push_back({"Music app's folder copied under another name",
                     "home/me/Desktop/Library.xml",
                     "file:///Users/anna/Music/Music/Media.localized/",
                     {{"file:///Users/anna/Music/Music/Media.localized/Music/A/a.mp3",
                       "home/me/Music/From the Mac/Media.localized/Music/A/a.mp3"}},
                     {{"/Users/anna/Music/Music/Media.localized", "home/me/Music/From the Mac/Media.localized",
                       RuleOrigin::CopiedFolder}}});
    // No file is created for these three tracks. The result must be an empty list, with all three
    // counted as not found.
    cases.push_back({"music nowhere here gets no rule",
                     "home/me/Desktop/Library.xml",
                     windowsMusic,
                     {{onC.url, {}}, {onD.url, {}}, {"file:///Volumes/Gone/b.mp3", {}}},
                     {}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Sandbox sandbox;
        // These folders exist in each row, even where they hold nothing, so an empty home or Wine
        // prefix must not lead to a rule by itself.
        fs::create_directories(sandbox / "home/me/Music");
        fs::create_directories(sandbox / "wine/dosdevices");
        std::vector<std::string> locations;
        for (const Track& track : c.tracks) {
            locations.push_back(track.url);
            if (!track.file.empty()) {
                writeFile(sandbox / track.file, "audio");
            }
        }
        for (const auto& [name, target] : c.wineLinks) {
            fs::create_symlink(target.starts_with('@') ? sandbox / target.substr(1) : fs::path(target),
                               sandbox / "wine/dosdevices" / name);
        }
        // Only the folder of the library file is made. The library itself is parsed from text in
        // memory, so finding rules must not depend on reading this path.
        fs::create_directories((sandbox / c.library).parent_path());
        core::LocationContext context;
        context.libraryFile = sandbox / c.library;
        context.winePrefix = sandbox / "wine";
        context.homeFolder = sandbox / "home/me";
        context.musicFolder = sandbox / "home/me/Music";
        // All four are set in each row, though most rows create only some of them, so folders that
        // do not exist have to be passed over. "media" also contains "media/me", so the folder me
        // can itself show up as a candidate drive.
        context.driveFolders = {sandbox / "media/me", sandbox / "run/media/me", sandbox / "media", sandbox / "mnt"};
        for (const fs::path& mount : c.mountPoints) {
            context.mountPoints.push_back(sandbox / mount);
        }
        const library::LibraryPtr library = libraryWith(c.musicFolder, locations);
        // No user rules are passed, so the files below are found through guesses alone.
        const std::vector<LocationRule> rules = core::locationRulesFor(*library, context, {});
        ASSERT_EQ(rules.size(), c.rules.size());
        for (std::size_t i = 0; i < rules.size(); ++i) {
            EXPECT_EQ(rules[i].from.shown(), c.rules[i].from);
            EXPECT_EQ(rules[i].to, (sandbox / c.rules[i].to).lexically_normal());
            EXPECT_EQ(rules[i].origin, c.rules[i].origin);
        }
        const LocationMap map(rules);
        const core::FileCountByRule count = core::countTrackFilesByRule(*library, map);
        // The expected count comes from the table. With a drive that is not mounted, one of two
        // tracks has a file, giving one found and one not found; the subtraction below works
        // because these tables contain no streams.
        const auto withFile = static_cast<std::size_t>(
            std::count_if(c.tracks.begin(), c.tracks.end(), [](const Track& track) { return !track.file.empty(); }));
        EXPECT_EQ(count.total.found, withFile);
        EXPECT_EQ(count.total.notFound, c.tracks.size() - withFile);
        for (std::size_t i = 0; i < rules.size(); ++i) {
            // The counts stand in the order of the rules given to the map. A rule that finds
            // nothing would be a guess without evidence, even if the totals were right.
            EXPECT_GE(count.rules[i].found, 1U) << "each rule kept finds files: " << rules[i].from.shown();
        }
    }
}

// The text has the form of Linux's mountinfo, in which the fifth field is the mount point and a
// backslash with three octal digits stands for a special character.
TEST(LocationRules, readTheMountTable)
{
    const std::string table = "22 28 0:20 / /proc rw,nosuid - proc proc rw\n"
                              "23 28 0:21 / /sys rw - sysfs sysfs rw\n"
                              "28 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
                              "90 28 8:17 / /media/anna/My\\040Backup rw - exfat /dev/sdb1 rw\n"
                              "91 28 8:33 / /srv/disk\\134two rw - ext4 /dev/sdc1 rw\n"
                              "92 23 0:40 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                              "93 28 0:41 / /devices rw - ext4 /dev/sdd1 rw\n"
                              "short line\n";
    // "\040" becomes a space and "\134" a backslash. The entries for /proc, /sys and the one below
    // /sys are left out, while "/devices" stays: it only begins like "/dev" and is a different
    // name. The line with too few fields is skipped without spoiling the rest.
    EXPECT_EQ(core::mountPointsOf(table),
              (std::vector<fs::path>{"/", "/media/anna/My Backup", "/srv/disk\\two", "/devices"}));
}

// Checks the counts in total and by rule, over one library with two files that exist, one that
// does not and one stream.
TEST(LocationRules, countTheTracksWhoseFilesAreFound)
{
    const Sandbox sandbox;
    writeFile(sandbox / "disk" / "Music" / "a.mp3", "a");
    writeFile(sandbox / "disk" / "Music" / "B.mp3", "b");
    // The second location differs from the disk in the case of both folder and file, "music/b.MP3"
    // against "Music/B.mp3", and still counts as found because C: is a Windows drive.
    const library::LibraryPtr library =
        libraryWith("file://localhost/C:/Music/", {"file://localhost/C:/Music/a.mp3", "file://localhost/C:/music/b.MP3",
                                                   "file://localhost/C:/Music/gone.mp3", "http://radio.example/x"});
    const LocationMap map({rule("C:/", sandbox / "disk")});
    const core::FileCount count = core::countTrackFiles(*library, map);
    EXPECT_EQ(count.found, 2U);
    EXPECT_EQ(count.notFound, 1U);  // the stream is no file and counts neither way

    // "C:/Other" comes first but covers no track, so the tracks go on to the second rule and the
    // first keeps zero in both counts.
    const core::FileCountByRule byRule = core::countTrackFilesByRule(
        *library, LocationMap({rule("C:/Other", sandbox.root()), rule("C:/", sandbox / "disk")}));
    EXPECT_EQ(byRule.rules[0].found + byRule.rules[0].notFound, 0U);
    EXPECT_EQ(byRule.rules[1].found, 2U);
    EXPECT_EQ(byRule.rules[1].notFound, 1U);
    EXPECT_EQ(byRule.total.found, 2U);
    // The stream does not appear here either: uncovered is for files that no rule covers, not for
    // locations that are no files.
    EXPECT_EQ(byRule.uncovered.found + byRule.uncovered.notFound, 0U);
}

// Checks that rules saved for one library file leave those of another alone, and that they come
// back in the same form.
TEST(LocationRules, areStoredPerSourceLibrary)
{
    MemorySettings settings;
    core::setUserLocationRules(settings, "/a/Library.xml", {rule(R"(C:\Users\anna)", "/media/disk/anna")});
    // Tabs stand in the library's path and in a rule's target. Both must survive storage, so a
    // stored tab may not be mistaken for a separator.
    core::setUserLocationRules(settings, "/b/Library\t2.xml",
                               {rule("/Users/bob/Music", "/home/bob/Mu\tsic"), rule(R"(\\nas\m)", "/mnt/m")});
    // The second call for the same library replaces its list rather than adding to it, which is
    // why one rule is expected below and not two.
    core::setUserLocationRules(settings, "/a/Library.xml", {rule(R"(D:\Music)", "/media/d")});

    const std::vector<LocationRule> a = core::userLocationRules(settings, "/a/Library.xml");
    ASSERT_EQ(a.size(), 1U);
    EXPECT_EQ(a[0].from.shown(), R"(D:\Music)");
    EXPECT_EQ(a[0].to, "/media/d");
    const std::vector<LocationRule> b = core::userLocationRules(settings, "/b/Library\t2.xml");
    ASSERT_EQ(b.size(), 2U);
    EXPECT_EQ(b[0].to, "/home/bob/Mu\tsic");
    EXPECT_EQ(b[1].from.shown(), R"(\\nas\m)");
    EXPECT_TRUE(core::userLocationRules(settings, "/c/Library.xml").empty());

    core::setUserLocationRules(settings, "/a/Library.xml", {});
    core::setUserLocationRules(settings, "/b/Library\t2.xml", {});
    // Once the last library has lost its rules the setting itself is gone, not left behind as an
    // empty string.
    EXPECT_FALSE(settings.stringValue(core::kSettingLocationRules));
}

// Covers the two kinds of text that a user can type: a rule written as from=to, and the base under
// which locations are to be written.
TEST(LocationRules, commandLineRulesAndLocationBases)
{
    struct RuleCase {
        const char* text;
        // nullopt means refused: a relative from, an empty target or a text without "=".
        std::optional<std::string> from;
        std::string to = {};
    };
    const RuleCase rules[] = {
        {R"(C:\Users\anna\Music=/media/disk/Music/)", R"(C:\Users\anna\Music)", "/media/disk/Music"},
        {"file:///Users/anna/=/home/anna", "/Users/anna", "/home/anna"},
        {"/Volumes/A=B=/x", "/Volumes/A", "/x/B=/x"},  // the first "=" divides; to is relative here
        {"Music=/x", std::nullopt},
        {"/Users/anna=", std::nullopt},
        {"/Users/anna", std::nullopt},
    };
    for (const RuleCase& c : rules) {
        SCOPED_TRACE(c.text);
        const std::optional<LocationRule> parsed = core::parseLocationRule(c.text);
        ASSERT_EQ(parsed.has_value(), c.from.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->from.shown(), *c.from);
            // Leaves out the row with two "=". Its text divides into "/Volumes/A" and the relative
            // "B=/x", so the target has no fixed absolute form to compare with; only from is
            // checked there.
            if (fs::path(c.to).is_absolute() && c.to.find('=') == std::string::npos) {
                EXPECT_EQ(parsed->to, c.to);
            }
        }
    }

    struct BaseCase {
        const char* text;
        std::optional<std::string> url;
    };
    const BaseCase bases[] = {
        {"file://localhost/E:/Music/", "file://localhost/E:/Music/"},
        {"file:///Volumes/STICK/Music", "file:///Volumes/STICK/Music/"},
        {R"(E:\My Music)", "file://localhost/E:/My%20Music/"},
        {R"(e:\)", "file://localhost/E:/"},
        {R"(\\nas\music)", "file://localhost//nas/music/"},
        {"/Volumes/STICK/Música", "file:///Volumes/STICK/M%C3%BAsica/"},
        {"file:///Volumes/My Stick", "file:///Volumes/My%20Stick/"},
        {"file://localhost/E:/Música/", "file://localhost/E:/M%C3%BAsica/"},
        {"http://example.com/", std::nullopt},
        {"Music", std::nullopt},
    };
    for (const BaseCase& c : bases) {
        SCOPED_TRACE(c.text);
        // Both sides are optionals, so refusal and value are checked in one comparison, and a
        // failing row does not stop the ones after it.
        EXPECT_EQ(core::locationBaseUrl(c.text), c.url);
    }
}

}  // namespace
}  // namespace quarrow::test
