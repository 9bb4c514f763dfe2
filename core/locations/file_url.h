// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File URLs as library files hold them in "Location" and "Music Folder".
//
// iTunes writes "file://localhost/Users/u/Music/a%20b.mp3"; other tools write
// "file:///...". Both name local files. Quarrow writes "file:///..." with every
// byte outside the unreserved set (and "/") percent-encoded.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quarrow::core {

/// Returns the local path a file URL names, percent-decoded; nullopt for any other URL
/// (another scheme, a remote host, a malformed escape, an encoded NUL, a relative path).
[[nodiscard]] std::optional<std::filesystem::path> pathFromFileUrl(std::string_view url);

/// Returns text with its percent escapes decoded; nullopt for a malformed escape, an encoded NUL or
/// a control character.
[[nodiscard]] std::optional<std::string> percentDecode(std::string_view text);

/// Returns text with every byte but letters, digits, "-", ".", "_", "~" and "/" percent-encoded.
[[nodiscard]] std::string percentEncodePath(std::string_view text);

/// Returns the file URL of path as a file ("file:///home/u/a%20b.mp3"); a relative path is
/// taken relative to the working folder.
[[nodiscard]] std::string fileUrlForFile(const std::filesystem::path& path);

/// Returns the file URL of path as a folder, ending in "/" ("file:///home/u/Exported%20Music/").
[[nodiscard]] std::string fileUrlForDirectory(const std::filesystem::path& path);

/// Returns whether url is a local file URL naming something that exists; false for anything else.
[[nodiscard]] bool isReachable(std::string_view url);

}  // namespace quarrow::core
