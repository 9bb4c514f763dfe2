// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The lookups over library documents. They compare ids and names exactly and
// answer from the document's indexes, with the results a scan would give
// (the first playlist in "Playlists" order, and so on).

#include "library/library_document.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarrow::library {

/// Returns the "Track ID" of a track or a playlist item, nullopt when absent or not an integer.
[[nodiscard]] std::optional<std::int64_t> getIdFromTrack(Value track);

/// Returns the track filed under the decimal text of trackId, nothing when there is none.
[[nodiscard]] Value getTrackWithId(std::optional<std::int64_t> trackId, const LibraryDocument* library);

/// Returns the "Persistent ID" of a track, nullopt when absent or not a string.
[[nodiscard]] std::optional<std::string_view> getPersistentIdFromTrack(Value track);

/// Returns the track carrying persistentId, nothing when no track does.
[[nodiscard]] Value getTrackWithPersistentId(std::optional<std::string_view> persistentId,
                                             const LibraryDocument* library);

/// Returns the "Playlist Persistent ID" of a playlist, nullopt when absent or not a string.
[[nodiscard]] std::optional<std::string_view> getPersistentIdFromPlaylist(Value playlist);

/// Returns the first playlist in "Playlists" order carrying persistentId, nothing when none does.
[[nodiscard]] Value getPlaylistWithPersistentId(std::optional<std::string_view> persistentId,
                                                const LibraryDocument* library);

/// Returns the first playlist whose "Master" is true, nothing when none is.
[[nodiscard]] Value getMasterPlaylistFromLibrary(const LibraryDocument* library);

/// Returns whether library holds a playlist with the given playlist's persistent id; false without a library.
[[nodiscard]] bool isPlaylist(Value playlist, const LibraryDocument* library);
/// Returns whether library holds a playlist with this persistent id; false without a library.
[[nodiscard]] bool isPlaylist(std::optional<std::string_view> playlistPersistentId, const LibraryDocument* library);

/// Returns whether the library's "Artists" holds name exactly; false without a library or "Artists".
[[nodiscard]] bool isArtist(std::optional<std::string_view> name, const LibraryDocument* library);

}  // namespace quarrow::library
