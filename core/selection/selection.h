// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two selection lists and the data-source operations the tables call.

#include "library/plist_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::core {

/// One row of the playlist list or the artist list.
struct SelectionRow {
    /// The display text: the name after entity unescaping.
    std::string name;
    /// The name as read from the library; artists are matched, pre-ticked and exported by it.
    std::string nameAsRead;
    /// The source playlist's "Playlist Persistent ID"; playlist rows only.
    std::optional<std::string> playlistPersistentId;
    /// The artist list's row of the tracks without an "Artist" key, shown as "(no artist)" after
    /// the named artists; its name and nameAsRead are empty.
    bool withoutArtist = false;
    /// Whether the row is ticked.
    bool selected = false;
    /// How many distinct tracks the row takes along, and their "Size" in bytes (weighRows).
    std::int64_t trackCount = 0;
    std::int64_t totalSize = 0;
    /// The name's filter key (prepareFilterKeys), made on the loading thread so that filtering
    /// is a plain search; empty until then.
    std::string filterKey;
};

/// Returns whether a source playlist gets a row in the playlist list: it has a "Name" other than
/// exactly "Library" or "Music", and it is neither iTunes' master playlist ("Master" true) nor its
/// music playlist ("Music" true, or "Distinguished Kind" 4), whatever the language names them in.
[[nodiscard]] bool playlistGetsRow(library::Value playlist);

/// Returns the row's "Playlist Persistent ID", nullopt for artist rows.
[[nodiscard]] std::optional<std::string_view> getPersistentIdFromPlaylist(const SelectionRow& row);

/// The two lists; they change only on the main thread, each change whole.
struct SelectionLists {
    std::vector<SelectionRow> playlists;
    std::vector<SelectionRow> artists;
};

/// Orders rows by "Name", ignoring letter case by Unicode case folding; digits compare as
/// characters and accents count; the row of the tracks without an artist comes last. Returns true
/// when left sorts before right.
[[nodiscard]] bool compareRowNames(const SelectionRow& left, const SelectionRow& right);

/// Which table asks.
enum class Table { Playlist, Artist, Other };

class AppState;

/// Receives the request to redisplay one cell after a tick changed.
class TableRedisplay {
public:
    virtual ~TableRedisplay() = default;
    /// Redisplays row of table in column 0 only.
    virtual void redisplayRow(Table table, int row) = 0;
};

/// Returns the number of rows of table: 0 while no source library is loaded, 0 for another table.
[[nodiscard]] int numberOfRowsInTableView(const AppState& state, Table table);

/// Stores a check box's new state (any non-zero state is ticked) and redisplays that row only.
void storeRowTick(AppState& state, Table table, int newState, int column, int row, TableRedisplay& redisplay);

}  // namespace quarrow::core
