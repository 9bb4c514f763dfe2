// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/lookups.h"

namespace quarrow::library {

// Reads single fields out of a Value and answers lookups from the indexes the document holds, with
// no loop of its own. The id getters return optionals that feed straight into the matching
// lookups, so an absent field passes through as nullopt. A null library or nullopt then ends in an
// empty Value or false.
std::optional<std::int64_t> getIdFromTrack(Value track)
{
    return track.find("Track ID").asInteger();
}

Value getTrackWithId(std::optional<std::int64_t> trackId, const LibraryDocument* library)
{
    // Tests whether an id is present, not its value: an id of 0 is still looked up.
    if (library == nullptr || !trackId) {
        return {};
    }
    return library->index().trackByKey.find(*trackId);
}

std::optional<std::string_view> getPersistentIdFromTrack(Value track)
{
    return track.find("Persistent ID").asString();
}

Value getTrackWithPersistentId(std::optional<std::string_view> persistentId, const LibraryDocument* library)
{
    if (library == nullptr || !persistentId) {
        return {};
    }
    return library->index().trackByPersistentId.find(*persistentId);
}

std::optional<std::string_view> getPersistentIdFromPlaylist(Value playlist)
{
    return playlist.find("Playlist Persistent ID").asString();
}

Value getPlaylistWithPersistentId(std::optional<std::string_view> persistentId, const LibraryDocument* library)
{
    if (library == nullptr || !persistentId) {
        return {};
    }
    return library->index().playlistByPersistentId.find(*persistentId);
}

Value getMasterPlaylistFromLibrary(const LibraryDocument* library)
{
    return library == nullptr ? Value() : library->index().masterPlaylist;
}

bool isPlaylist(Value playlist, const LibraryDocument* library)
{
    // Only the persistent id is compared, so a playlist Value from another document counts when
    // its id matches; one without an id gives false.
    return isPlaylist(getPersistentIdFromPlaylist(playlist), library);
}

bool isPlaylist(std::optional<std::string_view> playlistPersistentId, const LibraryDocument* library)
{
    return static_cast<bool>(getPlaylistWithPersistentId(playlistPersistentId, library));
}

bool isArtist(std::optional<std::string_view> name, const LibraryDocument* library)
{
    // This check must precede the dereference of both below.
    if (library == nullptr || !name) {
        return false;
    }
    return library->index().artists.contains(*name);
}

}  // namespace quarrow::library
