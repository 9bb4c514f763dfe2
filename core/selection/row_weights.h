// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What each row of the selection lists weighs: how many tracks it takes along and their size.

#include "core/selection/selection.h"
#include "library/library_document.h"

#include <vector>

namespace quarrow::core {

/// Sets each playlist row's trackCount and totalSize from the distinct source tracks its items
/// name, each artist row's from the source tracks of that artist, and the row of the tracks
/// without an artist from those without an "Artist" key. Items naming no track and
/// tracks without a "Size" add nothing to the size; rows not found in source stay at zero.
void weighRows(const library::LibraryDocument& source, std::vector<SelectionRow>& playlists,
               std::vector<SelectionRow>& artists);

}  // namespace quarrow::core
