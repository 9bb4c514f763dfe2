#pragma once

// What Linux lacks of the platform services the system uses.

#include <filesystem>
#include <string>
#include <string_view>

namespace quarrow::core {

/// The bundle identifier of iTunes.
inline constexpr std::string_view kITunesBundleIdentifier = "com.apple.iTunes";

/// Returns whether a running process has exactly this bundle identifier. On Linux a process
/// whose executable is named "iTunes" or "iTunes.exe" (iTunes under Wine) is "com.apple.iTunes".
/// Processes whose entries cannot be read are passed over.
[[nodiscard]] bool isApplicationRunning(std::string_view bundleIdentifier,
                                        const std::filesystem::path& procRoot = "/proc");

/// Replaces the five predefined XML entities and decimal and hexadecimal character
/// references; anything malformed stays as it is.
[[nodiscard]] std::string unescapeEntities(std::string_view text);

}  // namespace quarrow::core
