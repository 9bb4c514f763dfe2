// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The order of the selection lists, for the code that builds them.

#include "core/letter_case/letter_case.h"  // nameSortKey, nameFilterKey
#include "core/selection/selection.h"

#include <string>
#include <string_view>
#include <vector>

namespace quarrow::core {

/// Returns whether name left sorts before name right in the order of compareRowNames.
[[nodiscard]] bool nameSortsBefore(std::string_view left, std::string_view right);

/// Sets the filterKey of each row.
void prepareFilterKeys(std::vector<SelectionRow>& rows);

/// Returns whether a filter whose key is queryKey (nameFilterKey of its text) shows row, folding
/// a name without a prepared key on the fly; an empty key shows every row. The row of the tracks
/// without an artist has no name: it matches by noArtistKey, the key of the label the list shows
/// for it ("(no artist)" in the user's language).
[[nodiscard]] bool rowMatchesFilter(const SelectionRow& row, std::string_view queryKey, std::string_view noArtistKey);

/// Sorts rows ascending by compareRowNames; rows whose names compare equal keep their order.
void sortRows(std::vector<SelectionRow>& rows);

}  // namespace quarrow::core
