/*
 * Supplies the rows of the playlist and artist lists to the tables that show them, takes changed
 * ticks back, and puts rows in name order. Name comparison rests on one folding reader, which
 * feeds both the pairwise comparison and the precomputed sort keys, so the two agree. The table
 * operations work by row index directly on the lists held in the AppState, so an index means the
 * same row only until the list is reordered.
 */
#include "core/selection.h"

#include "core/app_state.h"
#include "core/selection_order.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <numeric>

namespace quarrow::core {

namespace {

// Walks a name as a sequence of case-folded, canonically decomposed code points, so that
// "Straße" meets "STRASSE" and a precomposed "é" meets "e" with a combining accent, while
// "é" and "e" stay apart. Bytes that are not UTF-8 come out as values above any code point.
class FoldedCharacters {
public:
    // Only a view is kept, so the text must outlive the reader.
    explicit FoldedCharacters(std::string_view text) : m_text(text) {}

    // Sets c to the next folded code point; returns false at the end.
    bool next(char32_t& c)
    {
        // One source character can fold to several code points. The rest of the last expansion is
        // handed out before more text is read: "ß" gives "s" at once and the second "s" on the
        // next call.
        if (m_next < m_count) {
            c = m_buffer[m_next++];
            return true;
        }
        if (m_position >= m_text.size()) {
            return false;
        }
        const auto byte = static_cast<unsigned char>(m_text[m_position]);
        // ASCII needs no decomposition, so it skips the library; "A" (65) becomes "a" (97).
        if (byte < 0x80) {
            ++m_position;
            c = (byte >= 'A' && byte <= 'Z') ? static_cast<char32_t>(byte + ('a' - 'A')) : byte;
            return true;
        }
        utf8proc_int32_t codePoint = 0;
        const utf8proc_ssize_t length =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(m_text.data() + m_position),
                             static_cast<utf8proc_ssize_t>(m_text.size() - m_position), &codePoint);
        // Only one byte is skipped on malformed input, so reading resumes at the next byte. The
        // offset keeps different bad bytes distinct: 0xFF becomes 0x1100FF, after every real
        // character.
        if (length <= 0) {
            ++m_position;
            c = 0x110000 + byte;
            return true;
        }
        m_position += static_cast<std::size_t>(length);
        int boundClass = 0;
        const utf8proc_ssize_t count = utf8proc_decompose_char(
            codePoint, m_buffer.data(), static_cast<utf8proc_ssize_t>(m_buffer.size()),
            static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_CASEFOLD), &boundClass);
        // The library returns a negative number on error and the needed length when the buffer is
        // too small. In both cases the buffer is not usable, so the character stands unfolded.
        if (count <= 0 || count > static_cast<utf8proc_ssize_t>(m_buffer.size())) {
            c = static_cast<char32_t>(codePoint);
            return true;
        }
        m_count = static_cast<std::size_t>(count);
        // Element 0 is returned right away, so the next call continues at 1. With a count of 1
        // nothing is left over and the next call reads on in the text.
        m_next = 1;
        c = static_cast<char32_t>(m_buffer[0]);
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_position = 0;
    std::array<utf8proc_int32_t, 32> m_buffer{};
    std::size_t m_count = 0;
    std::size_t m_next = 0;
};

// Returns null for a table without a list, which callers must check.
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

// The view points into the row's own string and is valid only while the row is neither changed,
// moved nor destroyed.
std::optional<std::string_view> getPersistentIdFromPlaylist(const SelectionRow& row)
{
    if (!row.playlistPersistentId) {
        return std::nullopt;
    }
    return std::string_view(*row.playlistPersistentId);
}

// Folds both names in step and stops at the first difference, without building keys. The result
// must match comparing two nameSortKey strings, because sortRows relies on that.
bool nameSortsBefore(std::string_view left, std::string_view right)
{
    FoldedCharacters a(left);
    FoldedCharacters b(right);
    char32_t x = 0;
    char32_t y = 0;
    while (true) {
        const bool haveX = a.next(x);
        const bool haveY = b.next(y);
        if (!haveX || !haveY) {
            // A name that is a prefix of the other sorts first. When both end together the answer
            // is false, as a strict ordering requires for equal names.
            return !haveX && haveY;
        }
        if (x != y) {
            return x < y;
        }
    }
}

std::u32string nameSortKey(std::string_view name)
{
    std::u32string key;
    // The byte count is exact for ASCII names; for others it is just a starting capacity.
    key.reserve(name.size());
    FoldedCharacters characters(name);
    char32_t c = 0;
    while (characters.next(c)) {
        key += c;
    }
    return key;
}

bool compareRowNames(const SelectionRow& left, const SelectionRow& right)
{
    return nameSortsBefore(left.name, right.name);
}

// Sorts indices rather than rows, so keys and rows stay aligned while the order is worked out, and
// each row is moved only afterwards.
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
    // Stable, so rows with equal keys keep their order: "b", "A", "a" gives the indices 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<SelectionRow> sorted;
    sorted.reserve(rows.size());
    for (const std::size_t index : order) {
        sorted.push_back(std::move(rows[index]));
    }
    // The loop above left the old elements moved-from, so the vector has to be replaced as a
    // whole.
    rows = std::move(sorted);
}

int numberOfRowsInTableView(const AppState& state, Table table)
{
    // Without a source library the tables show nothing, even if the lists still hold rows.
    if (!state.sourceLibrary()) {
        return 0;
    }
    const std::vector<SelectionRow>* list = listOf(state, table);
    return list == nullptr ? 0 : static_cast<int>(list->size());
}

// Returns the row's tick and, if cellTitle is given, its display name. For nullopt cellTitle is
// left untouched.
std::optional<bool> tableView(const AppState& state, Table table, int /*column*/, int row, std::string* cellTitle)
{
    const std::vector<SelectionRow>* list = listOf(state, table);
    // A table asks only below the count it was given, but a stale index must not read past the end.
    if (list == nullptr || row < 0 || static_cast<std::size_t>(row) >= list->size()) {
        return std::nullopt;
    }
    const SelectionRow& entry = (*list)[static_cast<std::size_t>(row)];
    if (cellTitle != nullptr) {
        *cellTitle = entry.name;
    }
    return entry.selected;
}

// The storing counterpart of the overload above. A row outside the list changes nothing and asks
// for no redisplay.
void tableView(AppState& state, Table table, int newState, int /*column*/, int row, TableRedisplay& redisplay)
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
    // Comes after the store, so a table that reads the cell back at once gets the new tick.
    redisplay.redisplayRow(table, row);
}

}  // namespace quarrow::core
