// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reason a library file could not be read, in the user's language.

#include "core/texts/texts.h"
#include "library/plist_reader.h"

#include <string>

namespace quarrow::core {

/// Returns the localized reason of a failed read with its line ("The file ends too early, at
/// line 3."), or the reason alone when the line is unknown; empty for a read that succeeded.
[[nodiscard]] std::string describeReadFailure(const library::ReadResult& result, const Texts& texts);

}  // namespace quarrow::core
