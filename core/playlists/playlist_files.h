// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Playlist files for players in the export folder: one M3U8 file per exported
// playlist beside the copies, and a manifest of the files Quarrow wrote, so that
// it replaces and removes its own files and never one of anybody else's.

#include "library/library_document.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::core {

/// The extension of the playlist files.
inline constexpr std::string_view kPlaylistFileExtension = ".m3u8";
/// The manifest: the names of the playlist files Quarrow wrote into the export folder.
inline constexpr std::string_view kPlaylistManifestName = ".quarrow-playlists";

/// One track of a playlist file.
struct PlaylistFileEntry {
    std::string path;                                         // the copy's path relative to the playlist file
    std::optional<std::int64_t> milliseconds = std::nullopt;  // "Total Time"
    std::optional<std::string> artist = std::nullopt;
    std::optional<std::string> name = std::nullopt;
};

/// How an entry's Unicode names are written.
enum class NameForm {
    AsFound,  // as the file system holds them
    Nfc,      // composed (as Linux and Windows programs mostly write names)
    Nfd       // decomposed (as macOS file systems hold names)
};

/// How the path of an entry names a file from the names of the folders below some root and its
/// own, given decoded, as the file system holds them.
struct EntryPathStyle {
    /// Written before the names as it is: "" (a path relative to the playlist file), "../",
    /// "/music/", "D:\Media\Music\", "smb://nas/music/".
    std::string prefix;
    /// Between the names: '/', or '\\' for a Windows path.
    char separator = '/';
    /// Whether each name is percent-encoded as a URL's path segment (the prefix is a URL).
    bool urlEncoded = false;
    NameForm form = NameForm::AsFound;
};

/// Returns the path of an entry naming the file that names reach, as style writes it: the one
/// place where playlist files turn names into paths (separators, Unicode form, URL escapes).
/// nullopt when a name cannot stand in such a path: empty, "." or "..", holding "/", NUL or a
/// control character, no UTF-8, or holding the Windows separator under a Windows style.
[[nodiscard]] std::optional<std::string> playlistEntryPath(const std::vector<std::string_view>& names,
                                                           const EntryPathStyle& style);

/// Returns the text of an M3U8 file: "#EXTM3U", then for each entry "#EXTINF:<seconds>,<Artist> -
/// <Name>" (-1 seconds when the length is unknown, the parts that are absent left out) and its
/// path, lines ended by CR LF. Control characters within a title become spaces; an entry whose
/// path holds one is left out, since no player could read it.
[[nodiscard]] std::string m3u8Text(const std::vector<PlaylistFileEntry>& entries);

/// Returns the first line of every M3U8 file, "#EXTM3U" and its line end.
[[nodiscard]] std::string_view m3u8Header();
/// Appends the two lines of entry that m3u8Text writes, or nothing when m3u8Text leaves it out.
void appendM3u8Entry(std::string& text, const PlaylistFileEntry& entry);

/// Returns the title of a playlist's file: its name, with those of the folders it lies in before
/// it ("Folder - Playlist"), as the lists show them.
[[nodiscard]] std::string playlistFileTitle(library::Value playlist, const library::LibraryDocument& source);

/// A playlist file the export folder is to hold.
struct PlaylistFile {
    std::string title;         // the playlist's name, "Folder - Playlist" inside a folder
    std::string persistentId;  // decides the numbers of playlists whose titles clash
    std::string text;          // the file's content
};

/// Returns the playlist files of the exported playlists: one for each of playlistIds that the
/// source holds, is no folder and lists at least one track filed in exportedTracks (the exported
/// "Tracks") whose "Location" names a file lying in exportFolder, with those tracks in the
/// playlist's order. With folderUrl (the URL under which the export names exportFolder), a
/// Location below it names its file by the path below the folder ("Artist/Album/01 Song.mp3"),
/// and the playlist lists that path; without it, by the Location's last part. Ids the source
/// lacks give no file.
[[nodiscard]] std::vector<PlaylistFile> playlistFilesFor(const library::LibraryDocument& source,
                                                         const std::vector<std::string>& playlistIds,
                                                         library::Value exportedTracks,
                                                         const std::filesystem::path& exportFolder,
                                                         std::string_view folderUrl = {});

/// What updatePlaylistFiles did and could not do.
struct PlaylistFilesReport {
    std::vector<std::string> notWritten;  // file names of playlist files that could not be written
    std::vector<std::string> notRemoved;  // paths of earlier playlist files that could not be removed
    std::vector<std::string> names;       // each playlist's file name, in the order given
    std::vector<std::string> written;     // file names written (new or changed), in the order given
    std::vector<std::string> removed;     // file names of earlier files removed
    bool busy = false;                    // another run held the folder: nothing was touched
};

/// Where updatePlaylistFiles keeps its list and whether it changes anything.
struct PlaylistFilesOptions {
    /// The manifest's name in the folder.
    std::string_view manifestName = kPlaylistManifestName;
    /// Whether the report only says what would be written and removed, and nothing is touched.
    bool dryRun = false;
};

/// Brings the playlist files in exportFolder in step with playlists and returns what failed.
/// Each is written under a FAT-safe name (clashes numbered) through a temporary file, and only
/// when its content changed; the files the manifest lists that are no longer written go. A file
/// the manifest does not list is never touched, and no playlist is written over one: a missing or
/// unreadable manifest lists none. With no playlists and no manifest nothing at all is touched.
[[nodiscard]] PlaylistFilesReport updatePlaylistFiles(const std::filesystem::path& exportFolder,
                                                      const std::vector<PlaylistFile>& playlists,
                                                      const PlaylistFilesOptions& options = {});

}  // namespace quarrow::core
