// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/row_weights.h"

#include "library/lookups.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace quarrow::core {

namespace {

using library::Value;

// A "Size" that is missing, not an integer, zero or negative counts as 0, so a sum of sizes never
// shrinks. The track itself is still counted by the caller.
std::int64_t trackSize(Value track)
{
    const std::optional<std::int64_t> size = track.find("Size").asInteger();
    return size && *size > 0 ? *size : 0;
}

}  // namespace

// Indexes the rows by key, then walks the source once for the artists and once for the playlists,
// adding to the rows through the stored pointers. Neither vector may grow or be reordered
// meanwhile, or those pointers would dangle.
void weighRows(const library::LibraryDocument& source, std::vector<SelectionRow>& playlists,
               std::vector<SelectionRow>& artists)
{
    // Rows by the keys they were built from; the views point into the rows, which stay put here.
    std::unordered_map<std::string_view, SelectionRow*> playlistRows;
    playlistRows.reserve(playlists.size());
    for (SelectionRow& row : playlists) {
        // Starting from zero lets the function run again on the same rows without doubling their
        // totals.
        row.trackCount = 0;
        row.totalSize = 0;
        if (row.playlistPersistentId) {
            playlistRows.emplace(*row.playlistPersistentId, &row);
        }
    }
    std::unordered_map<std::string_view, SelectionRow*> artistRows;
    artistRows.reserve(artists.size());
    for (SelectionRow& row : artists) {
        row.trackCount = 0;
        row.totalSize = 0;
        // Keyed by nameAsRead because it is compared with the raw "Artist" string below. If two
        // rows share a key, emplace keeps the first and the later one stays at zero.
        artistRows.emplace(row.nameAsRead, &row);
    }

    for (const library::Entry entry : source.root().find("Tracks").entries()) {
        const std::optional<std::string_view> artist = entry.value.find("Artist").asString();
        if (!artist) {
            continue;
        }
        const auto found = artistRows.find(*artist);
        if (found != artistRows.end()) {
            found->second->trackCount += 1;
            found->second->totalSize += trackSize(entry.value);
        }
    }

    // A track listed twice in a playlist is exported, and copied, once.
    std::unordered_set<std::int64_t> seen;
    for (const Value playlist : source.root().find("Playlists").elements()) {
        const std::optional<std::string_view> persistentId = library::getPersistentIdFromPlaylist(playlist);
        if (!persistentId) {
            continue;
        }
        const auto found = playlistRows.find(*persistentId);
        if (found == playlistRows.end()) {
            continue;
        }
        SelectionRow& row = *found->second;
        // Cleared for each playlist, since a track counts once in every playlist that holds it.
        seen.clear();
        for (const Value item : playlist.find("Playlist Items").elements()) {
            const std::optional<std::int64_t> trackId = item.find("Track ID").asInteger();
            // insert reports false for an id already present: items 5, 7, 5 add two tracks, not
            // three.
            if (!trackId || !seen.insert(*trackId).second) {
                continue;
            }
            const Value track = library::getTrackWithId(trackId, &source);
            // An item whose id leads to no track dictionary adds neither to the count nor to the
            // size.
            if (!track.isDictionary()) {
                continue;
            }
            row.trackCount += 1;
            row.totalSize += trackSize(track);
        }
    }
}

}  // namespace quarrow::core
