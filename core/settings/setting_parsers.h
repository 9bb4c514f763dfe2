// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one parser of each setting's type, used by the runs' check of the stored settings, the
// command line and Preferences alike, and that check: a stored value that a run uses and that
// Quarrow cannot use stops the run before it changes anything, with the setting's name.

#include "core/settings/settings.h"
#include "core/texts/texts.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarrow::core {

/// Returns the value to store and use for text as the setting key's value (a conversion as
/// "mp3:192", a location base as its file: URL ending in "/"), or nullopt when Quarrow cannot
/// use it. Paths and the geometry take any text.
[[nodiscard]] std::optional<std::string> parseSetting(std::string_view key, std::string_view text);

/// A stored value that Quarrow cannot use: the setting's key and the value (for "LocationRules",
/// the line at fault).
struct SettingProblem {
    std::string key;
    std::string value;
};

/// Returns the first setting the table checks before runs whose stored value parseSetting
/// refuses, in the table's order; nullopt when every such value can be used.
[[nodiscard]] std::optional<SettingProblem> unusableRunSetting(const Settings& settings);

/// Returns the message that names the setting (the location base in words) and its value, and says
/// that nothing was exported.
[[nodiscard]] std::string settingProblemText(const SettingProblem& problem, const Texts& texts);

}  // namespace quarrow::core
