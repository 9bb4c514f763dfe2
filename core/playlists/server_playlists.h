// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Playlists for a media server: the library's playlists as M3U8 files in a folder of their
// own, naming each track's file as found on this computer, relative to the folder, or under
// the root where the server keeps the music. No music is copied: the files name the music
// where it already lies.

#include "core/locations/location_map.h"
#include "core/playlists/playlist_files.h"
#include "core/settings/settings.h"
#include "core/texts/texts.h"
#include "library/library_document.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::core {

/// The manifest of the playlist files Quarrow wrote into a folder of playlists for a server.
inline constexpr std::string_view kServerPlaylistManifestName = ".quarrow-server-playlists";

/// How the entries name the tracks' files.
enum class ServerPathForm {
    Here,      // the file's path on this computer
    Relative,  // the file's path relative to the playlists' folder
    Base       // the file's path below the library's music folder, under the server's root
};

/// Returns the form that "here", "relative" or "base" names; nullopt for anything else.
[[nodiscard]] std::optional<ServerPathForm> parseServerPathForm(std::string_view text);
/// Returns "here", "relative" or "base".
[[nodiscard]] std::string_view serverPathFormName(ServerPathForm form);

/// Returns how the entries are written under the server's root base: a URL ("smb://nas/music/",
/// names percent-encoded), a Windows path ("D:\Media\Music\", "\\nas\music", written with
/// backslashes) or a POSIX path ("/music/"), each ending in its separator; nullopt for anything
/// else.
[[nodiscard]] std::optional<EntryPathStyle> serverBaseStyle(std::string_view base);

/// Why a track of a playlist has no entry.
enum class LeftOutReason {
    NoFileOfItsOwn,      // a stream or a cloud track: it has no file
    NotFound,            // its file is not on this computer
    OutsideMusicFolder,  // its file lies outside the library's music folder, so no base names it
    UnsafeName           // its path holds a name no playlist entry can carry
};

/// Returns the reason as --json writes it: "no-file", "not-found", "outside-music-folder", "unsafe-name".
[[nodiscard]] std::string_view leftOutReasonName(LeftOutReason reason);

/// A track of a playlist that has no entry.
struct LeftOutTrack {
    std::string persistentId;
    std::string name;      // the track's "Name"
    std::string location;  // its "Location" as the library writes it; empty when it has none
    LeftOutReason reason = LeftOutReason::NotFound;
};

/// The playlist file of one playlist, with the tracks it leaves out.
struct ServerPlaylist {
    PlaylistFile file;
    std::size_t entryCount = 0;
    std::vector<LeftOutTrack> leftOut;  // in the playlist's order; a track listed twice is here twice
};

/// What to write.
struct ServerPlaylistsRequest {
    std::vector<std::string> playlistIds;  // in the order the files are named
    std::filesystem::path folder;          // the folder the files go into, absolute
    ServerPathForm form = ServerPathForm::Here;
    std::string base;  // with ServerPathForm::Base: the server's root of the music folder
    NameForm names = NameForm::AsFound;
};

/// Where a source's files are on this computer.
struct SourceFiles {
    const LocationMap* map = nullptr;
    /// The library's music folder here ("Music Folder" through the rules); nullopt when not found.
    std::optional<std::filesystem::path> musicFolder;
};

/// Where the source's files are, as loading finds them: the stored location rules for the
/// library file sourceLibrary (and those a run adds), then the guesses.
struct SourceFilesHere {
    std::shared_ptr<const LocationMap> map;
    SourceFiles files;
    std::string musicFolderShown;  // the music folder as the library names it; empty when it names none
};
[[nodiscard]] SourceFilesHere sourceFilesHere(const library::LibraryDocument& source, const std::string& sourceLibrary,
                                              const Settings& settings, const Environment& environment);

/// Returns the lines that name what playlist leaves out: "3 tracks of Road Trip have no file
/// here" and, under a base, how many lie outside the music folder; none when it leaves out none.
[[nodiscard]] std::vector<std::string> leftOutLines(const ServerPlaylist& playlist, const std::string& musicFolder,
                                                    const Texts& texts);

/// Returns the playlist files of the request's playlists that the source holds and that are no
/// folders, each with its tracks in the playlist's order ("#EXTM3U", then "#EXTINF:<seconds>,
/// <Artist> - <Name>" and the path of each), the tracks it leaves out, and nothing for an id the
/// source lacks. A playlist none of whose tracks has an entry gives a result without text, which
/// writeServerPlaylists writes no file for.
[[nodiscard]] std::vector<ServerPlaylist> serverPlaylists(const library::LibraryDocument& source,
                                                          const SourceFiles& files,
                                                          const ServerPlaylistsRequest& request);

/// Returns the path of the first entry serverPlaylists would write for the request, for the
/// example the window shows; nullopt when none of the playlists has one.
[[nodiscard]] std::optional<std::string> firstServerEntry(const library::LibraryDocument& source,
                                                          const SourceFiles& files,
                                                          const ServerPlaylistsRequest& request);

/// Returns the name of the file of Quarrow's that makes folder an export folder of copies (the
/// manifest of its playlist files, its record of copies, a copy waiting for its name), which
/// server playlists must never be written into; nullopt when it holds none, or does not exist.
[[nodiscard]] std::optional<std::string> exportFolderMark(const std::filesystem::path& folder);

/// Returns the message that refuses folder as an export folder of copies because it holds the
/// manifest of playlists for a media server (a sync would mix copies in and could replace or
/// remove the server's playlists); nullopt when it holds none. One look at one name.
[[nodiscard]] std::optional<std::string> serverPlaylistsFolderRefusal(const std::filesystem::path& folder,
                                                                      const Texts& texts);

/// Brings the playlist files in folder in step with playlists (those with text), as the export
/// folder's playlist files are, with a manifest of their own: a file the manifest does not list
/// is never touched, files of playlists no longer given go. The report's names stand by position
/// for playlists, empty for one without text.
[[nodiscard]] PlaylistFilesReport writeServerPlaylists(const std::filesystem::path& folder,
                                                       const std::vector<ServerPlaylist>& playlists, bool dryRun);

}  // namespace quarrow::core
