// SPDX-License-Identifier: GPL-3.0-or-later
// Playlists for a media server over real libraries (the shared corpus) and generated ones, their
// music laid out as the server has it: every entry, with the base replaced by the server's
// folder, names a file that is there.

#include "core/locations/file_url.h"
#include "core/playlists/server_playlists.h"
#include "library/lookups.h"
#include "library/plist_reader.h"
#include "support/files.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quarrow::test {
namespace {

namespace fs = std::filesystem;
using library::Value;

const fs::path kShared = QUARROW_SHARED_DIR;

/// Every playlist of the library that has a persistent id.
std::vector<std::string> allPlaylistIds(const library::LibraryDocument& library)
{
    std::vector<std::string> ids;
    for (const Value playlist : library.root().find("Playlists").elements()) {
        if (const std::optional<std::string_view> id = library::getPersistentIdFromPlaylist(playlist)) {
            ids.emplace_back(*id);
        }
    }
    return ids;
}

/// The entries' paths of a playlist file.
std::vector<std::string> entryPaths(const std::string& text)
{
    std::vector<std::string> paths;
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t end = text.find("\r\n", begin);
        if (text.compare(begin, 1, "#") != 0) {
            paths.push_back(text.substr(begin, end - begin));
        }
        begin = end + 2;
    }
    return paths;
}

/// Checks that every entry of playlists, with base replaced by folder (and its escapes decoded
/// under a URL base), names a file there; returns how many entries there are.
std::size_t expectEntriesExist(const std::vector<core::ServerPlaylist>& playlists, const std::string& base,
                               const fs::path& folder, bool url)
{
    std::size_t count = 0;
    for (const core::ServerPlaylist& playlist : playlists) {
        for (const std::string& path : entryPaths(playlist.file.text)) {
            ++count;
            EXPECT_TRUE(path.starts_with(base)) << path;
            std::string rest = path.substr(base.size());
            if (url) {
                rest = core::percentDecode(rest).value_or("?");
            }
            EXPECT_TRUE(fs::is_regular_file(folder / rest)) << playlist.file.title << ": " << path;
        }
    }
    return count;
}

/// Writes the files and checks that nothing but playlist files and the manifest is in the folder.
void expectOnlyPlaylistFiles(const fs::path& folder, const std::vector<core::ServerPlaylist>& playlists)
{
    fs::create_directories(folder);  // as the command makes it
    const core::PlaylistFilesReport report = core::writeServerPlaylists(folder, playlists, false);
    EXPECT_EQ(report.notWritten, std::vector<std::string>{});
    for (const std::string& name : namesOfFolder(folder)) {
        EXPECT_TRUE(name.ends_with(".m3u8") || name == core::kServerPlaylistManifestName) << name;
    }
}

TEST(ServerPlaylistsCorpus, everyCorpusLibraryWithItsMusicLaidOutNamesExistingFilesUnderTheBase)
{
    const fs::path corpus = kShared / "corpus" / "real";
    if (!fs::is_directory(corpus)) {
        GTEST_SKIP() << "no corpus at " << corpus;
    }
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        const library::LibraryPtr library = library::readLibrary(entry.path()).document;
        const std::optional<std::string> musicUrl = library ? core::musicFolderUrl(*library) : std::nullopt;
        const std::optional<core::LibraryPath> music = musicUrl ? core::libraryPathFromUrl(*musicUrl) : std::nullopt;
        if (!music || library->root().find("Playlists").size() == 0) {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        Sandbox sandbox;
        const fs::path server = sandbox / "server music";
        const core::LocationMap map({core::LocationRule{*music, server, core::RuleOrigin::User}});
        // Lay out a file for every track the music folder holds.
        std::set<std::string> laidOut;
        for (const library::Entry track : library->root().find("Tracks").entries()) {
            const std::optional<std::string_view> location = track.value.find("Location").asString();
            const std::optional<fs::path> path = location ? map.mappedPath(*location) : std::nullopt;
            if (!path || map.ruleFor(*location) == nullptr) {
                continue;
            }
            std::error_code error;
            fs::create_directories(path->parent_path(), error);
            if (!error && !fs::is_directory(*path)) {
                writeFile(*path, "x");
                laidOut.insert(std::string(*location));
            }
        }
        if (laidOut.empty()) {
            continue;  // no track of it lies in its music folder
        }
        const core::SourceFiles files{&map, core::musicFolderStatus(*library, map).foundAt};
        ASSERT_EQ(files.musicFolder, server);

        const core::ServerPlaylistsRequest request{.playlistIds = allPlaylistIds(*library),
                                                   .folder = sandbox / "playlists",
                                                   .form = core::ServerPathForm::Base,
                                                   .base = "/srv/music/"};
        const std::vector<core::ServerPlaylist> playlists = core::serverPlaylists(*library, files, request);
        const std::size_t entries = expectEntriesExist(playlists, "/srv/music/", server, false);
        // Each track laid out is in every playlist that lists it; nothing else is.
        for (const core::ServerPlaylist& playlist : playlists) {
            for (const core::LeftOutTrack& track : playlist.leftOut) {
                EXPECT_FALSE(laidOut.contains(track.location)) << track.location;
            }
        }
        core::ServerPlaylistsRequest urlRequest = request;
        urlRequest.base = "smb://nas/music/";
        EXPECT_EQ(
            expectEntriesExist(core::serverPlaylists(*library, files, urlRequest), "smb://nas/music/", server, true),
            entries);
        expectOnlyPlaylistFiles(sandbox / "playlists", playlists);
        checked += entries > 0 ? 1 : 0;
    }
    EXPECT_GE(checked, 5);
}

TEST(ServerPlaylistsCorpus, generatedLibrariesOfOtherComputersOnAServersShareNameEveryFileUnderTheServersRoot)
{
    const fs::path tool = kShared / "tools" / "make-library";
    if (!fs::exists(tool)) {
        GTEST_SKIP() << "no make-library at " << tool;
    }
    struct Case {
        const char* name;
        std::string locationBase;
        std::string options;
        std::string from;  // the music folder as the library names it
        core::NameForm names;
    } const cases[] = {
        {"Windows", "file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/Music/", "",
         "C:\\Users\\anna\\Music\\iTunes\\iTunes Media\\Music", core::NameForm::AsFound},
        {"macOS, decomposed names", "file:///Users/anna/Music/iTunes/iTunes%20Media/Music/", "--decomposed",
         "/Users/anna/Music/iTunes/iTunes Media/Music", core::NameForm::AsFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        // The server's share, mounted here at nas/: the server itself sees it as /music.
        const fs::path share = sandbox / "nas";
        const fs::path source = sandbox / "Library.xml";
        const std::string command = "'" + tool.string() + "' --tracks 300 --audio-dir '" + share.string() +
                                    "' --location-base '" + c.locationBase + "' " + c.options + " --output '" +
                                    source.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const library::LibraryPtr library = library::readLibrary(source).document;
        ASSERT_TRUE(library);
        const core::LocationMap map({*core::parseLocationRule(c.from + "=" + share.string())});
        const core::SourceFiles files{&map, core::musicFolderStatus(*library, map).foundAt};
        ASSERT_TRUE(files.musicFolder);

        const std::vector<core::ServerPlaylist> playlists =
            core::serverPlaylists(*library, files,
                                  {.playlistIds = allPlaylistIds(*library),
                                   .folder = share / "Playlists",
                                   .form = core::ServerPathForm::Base,
                                   .base = "/music",
                                   .names = c.names});
        std::size_t notFound = 0;
        for (const core::ServerPlaylist& playlist : playlists) {
            for (const core::LeftOutTrack& track : playlist.leftOut) {
                notFound += track.reason == core::LeftOutReason::NoFileOfItsOwn ? 0 : 1;
            }
        }
        EXPECT_EQ(notFound, 0U) << "every file track is laid out on the share";
        EXPECT_GT(expectEntriesExist(playlists, "/music/", share, false), 300U);
        expectOnlyPlaylistFiles(share / "Playlists", playlists);
    }
}

}  // namespace
}  // namespace quarrow::test
