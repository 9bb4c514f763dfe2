// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/selection/selection.h"

#include "core/selection/selection_order.h"
#include "core/tasks/app_state.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <numeric>

namespace quarrow::core {

namespace {

constexpr auto kFoldOptions = static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_CASEFOLD);

// The key of text that is not UTF-8 (the reader lets none through, but the order must stay
// sound): each character folded on its own, each stray byte as a value above any code point.
std::u32string brokenTextKey(std::string_view text)
{
    std::u32string key;
    std::array<utf8proc_int32_t, 32> buffer{};
    std::size_t position = 0;
    while (position < text.size()) {
        utf8proc_int32_t codePoint = 0;
        const utf8proc_ssize_t length =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + position),
                             static_cast<utf8proc_ssize_t>(text.size() - position), &codePoint);
        if (length <= 0) {
            key += static_cast<char32_t>(0x110000 + static_cast<unsigned char>(text[position]));
            ++position;
            continue;
        }
        position += static_cast<std::size_t>(length);
        int boundClass = 0;
        const utf8proc_ssize_t count = utf8proc_decompose_char(
            codePoint, buffer.data(), static_cast<utf8proc_ssize_t>(buffer.size()), kFoldOptions, &boundClass);
        if (count <= 0 || count > static_cast<utf8proc_ssize_t>(buffer.size())) {
            key += static_cast<char32_t>(codePoint);
            continue;
        }
        for (utf8proc_ssize_t i = 0; i < count; ++i) {
            key += static_cast<char32_t>(buffer[static_cast<std::size_t>(i)]);
        }
    }
    return key;
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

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
        const char foldedA = foldAscii(a);
        const char foldedB = foldAscii(b);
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

std::u32string nameSortKey(std::string_view name)
{
    if (name.empty()) {
        return {};
    }
    // Folding rarely makes text longer than this; when it does, the call says how long it gets.
    std::vector<utf8proc_int32_t> buffer(name.size() + 8);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const utf8proc_ssize_t count = utf8proc_decompose(reinterpret_cast<const utf8proc_uint8_t*>(name.data()),
                                                          static_cast<utf8proc_ssize_t>(name.size()), buffer.data(),
                                                          static_cast<utf8proc_ssize_t>(buffer.size()), kFoldOptions);
        if (count < 0) {
            return brokenTextKey(name);
        }
        if (static_cast<std::size_t>(count) <= buffer.size()) {
            return {buffer.begin(), buffer.begin() + count};
        }
        buffer.resize(static_cast<std::size_t>(count));
    }
    return brokenTextKey(name);
}

std::string nameFilterKey(std::string_view name)
{
    // Most names are ASCII: folding them needs no table.
    if (isAscii(name)) {
        std::string key(name);
        std::transform(key.begin(), key.end(), key.begin(), foldAscii);
        return key;
    }
    utf8proc_uint8_t* folded = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(name.data()), static_cast<utf8proc_ssize_t>(name.size()),
                     &folded, static_cast<utf8proc_option_t>(kFoldOptions | UTF8PROC_STRIPMARK));
    if (length < 0) {
        // Text that is not UTF-8 matches byte for byte.
        return std::string(name);
    }
    std::string key(reinterpret_cast<const char*>(folded), static_cast<std::size_t>(length));
    std::free(folded);  // NOLINT(cppcoreguidelines-no-malloc): utf8proc_map allocates with malloc
    return key;
}

void prepareFilterKeys(std::vector<SelectionRow>& rows)
{
    for (SelectionRow& row : rows) {
        row.filterKey = nameFilterKey(row.name);
    }
}

bool rowMatchesFilter(const SelectionRow& row, std::string_view queryKey)
{
    if (queryKey.empty()) {
        return true;
    }
    if (!row.filterKey.empty() || row.name.empty()) {
        return row.filterKey.find(queryKey) != std::string::npos;
    }
    // A row whose key was not prepared (load prepares them all): folded here, on the fly.
    return nameFilterKey(row.name).find(queryKey) != std::string::npos;
}

bool compareRowNames(const SelectionRow& left, const SelectionRow& right)
{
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
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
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
