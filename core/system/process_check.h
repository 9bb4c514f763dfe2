// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether a program runs: the check that keeps Quarrow from reading a library iTunes may be
// writing.

#include <filesystem>
#include <span>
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

/// Returns whether a running process runs under one of names: its command name, its program's
/// file name or the file name in its first argument is exactly one of them. Processes that have
/// ended but wait for their parent, and entries that cannot be read, do not count.
[[nodiscard]] bool isProgramRunning(std::span<const std::string_view> names,
                                    const std::filesystem::path& procRoot = "/proc");

}  // namespace quarrow::core
