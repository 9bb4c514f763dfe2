// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/selection/selection.h"

#include "core/selection/selection_order.h"
#include "core/tasks/app_state.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace quarrow::core {

namespace {

const std::vector<SelectionRow>* listOf(const AppState& state, Table table)
{
    switch (table) {
    case Table::Playlist:
        return &state.lists.playlists;
    case Table::Artist:
        return &state.lists.artists;
    case Table::Other:
        break;
    }
    return nullptr;
}

}  // namespace

bool playlistGetsRow(library::Value playlist)
{
    const std::optional<std::string_view> name = playlist.find("Name").asString();
    if (!name || *name == "Library" || *name == "Music") {
        return false;
    }
    // The whole library under another name (a library kept in another language calls them
    // "Mediathek", "Musique", ...): a row for it would select every track.
    constexpr std::int64_t kMusicPlaylistKind = 4;  // iTunes' "Distinguished Kind" of its music playlist
    return playlist.find("Master").asBoolean() != true && playlist.find("Music").asBoolean() != true &&
           playlist.find("Distinguished Kind").asInteger() != kMusicPlaylistKind;
}

std::optional<std::string_view> getPersistentIdFromPlaylist(const SelectionRow& row)
{
    if (!row.playlistPersistentId) {
        return std::nullopt;
    }
    return std::string_view(*row.playlistPersistentId);
}

bool nameSortsBefore(std::string_view left, std::string_view right)
{
    // Most names are ASCII: fold and compare them in place. From the first other byte on,
    // compare the keys of the rest, which is the same as comparing the keys of the whole
    // names, since an ASCII character folds on its own and no accent moves across it.
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char a = left[i];
        const char b = right[i];
        if ((static_cast<unsigned char>(a) | static_cast<unsigned char>(b)) >= 0x80) {
            return nameSortKey(left.substr(i)) < nameSortKey(right.substr(i));
        }
        const char foldedA = lowerAscii(a);
        const char foldedB = lowerAscii(b);
        if (foldedA != foldedB) {
            return static_cast<unsigned char>(foldedA) < static_cast<unsigned char>(foldedB);
        }
    }
    if (left.size() == right.size()) {
        return false;
    }
    // One name begins with the whole of the other.
    return nameSortKey(left.substr(common)) < nameSortKey(right.substr(common));
}

void prepareFilterKeys(std::vector<SelectionRow>& rows)
{
    for (SelectionRow& row : rows) {
        row.filterKey = nameFilterKey(row.name);
    }
}

bool rowMatchesFilter(const SelectionRow& row, std::string_view queryKey, std::string_view noArtistKey)
{
    if (queryKey.empty()) {
        return true;
    }
    if (row.withoutArtist) {
        return noArtistKey.find(queryKey) != std::string_view::npos;
    }
    if (!row.filterKey.empty() || row.name.empty()) {
        return row.filterKey.find(queryKey) != std::string::npos;
    }
    // A row whose key was not prepared (load prepares them all): folded here, on the fly.
    return nameFilterKey(row.name).find(queryKey) != std::string::npos;
}

bool compareRowNames(const SelectionRow& left, const SelectionRow& right)
{
    if (left.withoutArtist != right.withoutArtist) {
        return right.withoutArtist;
    }
    return nameSortsBefore(left.name, right.name);
}

void sortRows(std::vector<SelectionRow>& rows)
{
    // One folding per row instead of one per comparison; the order is that of compareRowNames.
    std::vector<std::u32string> keys;
    keys.reserve(rows.size());
    for (const SelectionRow& row : rows) {
        keys.push_back(nameSortKey(row.name));
    }
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&keys, &rows](std::size_t a, std::size_t b) {
        if (rows[a].withoutArtist != rows[b].withoutArtist) {
            return rows[b].withoutArtist;
        }
        return keys[a] < keys[b];
    });
    std::vector<SelectionRow> sorted;
    sorted.reserve(rows.size());
    for (const std::size_t index : order) {
        sorted.push_back(std::move(rows[index]));
    }
    rows = std::move(sorted);
}

int numberOfRowsInTableView(const AppState& state, Table table)
{
    if (!state.sourceLibrary()) {
        return 0;
    }
    const std::vector<SelectionRow>* list = listOf(state, table);
    return list == nullptr ? 0 : static_cast<int>(list->size());
}

void storeRowTick(AppState& state, Table table, int newState, int /*column*/, int row, TableRedisplay& redisplay)
{
    std::vector<SelectionRow>* list = nullptr;
    switch (table) {
    case Table::Playlist:
        list = &state.lists.playlists;
        break;
    case Table::Artist:
        list = &state.lists.artists;
        break;
    case Table::Other:
        return;
    }
    if (row < 0 || static_cast<std::size_t>(row) >= list->size()) {
        return;
    }
    (*list)[static_cast<std::size_t>(row)].selected = newState != 0;
    redisplay.redisplayRow(table, row);
}

}  // namespace quarrow::core
