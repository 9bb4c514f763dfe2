// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Building the rows of the two selection lists from a source library, pre-ticked from a target.

#include "core/selection/selection.h"
#include "library/library_document.h"

#include <vector>

namespace quarrow::core {

/// Returns a row for each source playlist that playlistGetsRow admits and that has a "Playlist
/// Persistent ID", in "Playlists" order, ticked when target holds that id.
/// A null target ticks nothing.
[[nodiscard]] std::vector<SelectionRow> buildPlaylistRows(const library::LibraryDocument& source,
                                                          const library::LibraryDocument* target);

/// Returns a row for each distinct "Artist" string of the source's tracks, in order of first
/// appearance, ticked when target's "Artists" holds the name as read; then, when some tracks have
/// no "Artist" at all, their row (withoutArtist), ticked when target's "TracksWithoutArtist" is
/// true. A null target ticks nothing.
[[nodiscard]] std::vector<SelectionRow> buildArtistRows(const library::LibraryDocument& source,
                                                        const library::LibraryDocument* target);

}  // namespace quarrow::core
