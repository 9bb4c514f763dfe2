// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/selection/row_weights.h"

#include "library/lookups.h"

#include <charconv>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace quarrow::core {

namespace {

using library::Value;

// A track's "Artist" and "Size".
struct TrackFacts {
    std::optional<std::string_view> artist;
    bool withoutArtist = false;  // no "Artist" key at all
    std::int64_t size = 0;
};

TrackFacts factsOf(Value track)
{
    TrackFacts facts;
    const Value artist = track.find("Artist");
    facts.artist = artist.asString();
    facts.withoutArtist = !artist;
    const std::optional<std::int64_t> size = track.find("Size").asInteger();
    facts.size = size && *size > 0 ? *size : 0;
    return facts;
}

std::optional<std::int64_t> decimal(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The sizes of the source's tracks by the ids they are filed under. Ids are small numbers in
// practice, so a table indexed by id serves; ids too large or too sparse for one fall back to the
// library's own lookup.
class TrackSizes {
public:
    TrackSizes(const library::LibraryDocument& source, std::size_t trackCount) : m_source(source)
    {
        // Room for ids up to four times the number of tracks, and for small libraries a little more.
        m_limit = static_cast<std::int64_t>(trackCount) * 4 + 1024;
    }

    void add(std::string_view key, std::int64_t size)
    {
        const std::optional<std::int64_t> id = decimal(key);
        if (!id || *id < 0 || *id >= m_limit) {
            m_complete = false;
            return;
        }
        const auto index = static_cast<std::size_t>(*id);
        if (index >= m_sizes.size()) {
            m_sizes.resize(index + 1, kNoTrack);
        }
        m_sizes[index] = size;
    }

    // Returns whether id is seen for the first time in the playlist numbered playlist (from 1 on).
    [[nodiscard]] bool firstInPlaylist(std::int64_t id, std::uint32_t playlist)
    {
        if (id >= 0 && static_cast<std::size_t>(id) < m_sizes.size()) {
            if (m_seenIn.size() != m_sizes.size()) {
                m_seenIn.assign(m_sizes.size(), 0);
            }
            std::uint32_t& stamp = m_seenIn[static_cast<std::size_t>(id)];
            const bool first = stamp != playlist;
            stamp = playlist;
            return first;
        }
        if (m_seenPlaylist != playlist) {
            m_seen.clear();
            m_seenPlaylist = playlist;
        }
        return m_seen.insert(id).second;
    }

    // Returns the size of the track filed under id, nullopt when there is none.
    [[nodiscard]] std::optional<std::int64_t> find(std::int64_t id) const
    {
        if (id >= 0 && static_cast<std::size_t>(id) < m_sizes.size() &&
            m_sizes[static_cast<std::size_t>(id)] != kNoTrack) {
            return m_sizes[static_cast<std::size_t>(id)];
        }
        if (m_complete) {
            return std::nullopt;
        }
        const Value track = library::getTrackWithId(id, &m_source);
        if (!track.isDictionary()) {
            return std::nullopt;
        }
        return factsOf(track).size;
    }

private:
    static constexpr std::int64_t kNoTrack = -1;
    const library::LibraryDocument& m_source;
    std::int64_t m_limit = 0;
    bool m_complete = true;
    std::vector<std::int64_t> m_sizes;
    // Which playlist saw each id last, for the ids in the table; a set for the others.
    std::vector<std::uint32_t> m_seenIn;
    std::unordered_set<std::int64_t> m_seen;
    std::uint32_t m_seenPlaylist = 0;
};

}  // namespace

void weighRows(const library::LibraryDocument& source, std::vector<SelectionRow>& playlists,
               std::vector<SelectionRow>& artists)
{
    // Rows by the keys they were built from; the views point into the rows, which stay put here.
    std::unordered_map<std::string_view, SelectionRow*> playlistRows;
    playlistRows.reserve(playlists.size());
    for (SelectionRow& row : playlists) {
        row.trackCount = 0;
        row.totalSize = 0;
        if (row.playlistPersistentId) {
            playlistRows.emplace(*row.playlistPersistentId, &row);
        }
    }
    std::unordered_map<std::string_view, SelectionRow*> artistRows;
    artistRows.reserve(artists.size());
    SelectionRow* withoutArtist = nullptr;
    for (SelectionRow& row : artists) {
        row.trackCount = 0;
        row.totalSize = 0;
        if (row.withoutArtist) {
            withoutArtist = &row;
        } else {
            artistRows.emplace(row.nameAsRead, &row);
        }
    }

    // One walk over the tracks: the artists' weights, and each track's size for the playlists.
    const Value tracks = source.root().find("Tracks");
    TrackSizes sizes(source, tracks.size());
    std::string_view lastArtist;
    SelectionRow* lastRow = nullptr;
    for (const library::Entry entry : tracks.entries()) {
        const TrackFacts facts = factsOf(entry.value);
        sizes.add(entry.key, facts.size);
        if (!facts.artist) {
            if (facts.withoutArtist && withoutArtist != nullptr) {
                withoutArtist->trackCount += 1;
                withoutArtist->totalSize += facts.size;
            }
            continue;
        }
        // Tracks of one artist often come together: the row found last is tried first.
        if (lastRow == nullptr || *facts.artist != lastArtist) {
            const auto found = artistRows.find(*facts.artist);
            lastRow = found != artistRows.end() ? found->second : nullptr;
            lastArtist = *facts.artist;
        }
        if (lastRow != nullptr) {
            lastRow->trackCount += 1;
            lastRow->totalSize += facts.size;
        }
    }

    // A track listed twice in a playlist is exported, and copied, once.
    std::uint32_t playlistNumber = 0;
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
        ++playlistNumber;
        for (const Value item : playlist.find("Playlist Items").elements()) {
            const std::optional<std::int64_t> trackId = item.find("Track ID").asInteger();
            if (!trackId) {
                continue;
            }
            const std::optional<std::int64_t> size = sizes.find(*trackId);
            if (!size || !sizes.firstInPlaylist(*trackId, playlistNumber)) {
                continue;
            }
            row.trackCount += 1;
            row.totalSize += *size;
        }
    }
}

}  // namespace quarrow::core
