// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The XML property-list writer, in the layout iTunes itself writes.

#include "library/library_document.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace quarrow::library {

/// Returns the whole document as XML property-list text.
[[nodiscard]] std::string writeLibraryToText(const LibraryDocument& document);

/// Writes the document atomically and durably: a temporary file in the same
/// folder, fsynced, renamed over path, the folder fsynced. On failure the file
/// already at path stays whole, no temporary file is left, and the error is returned.
[[nodiscard]] std::error_code writeLibrary(const LibraryDocument& document, const std::filesystem::path& path);

}  // namespace quarrow::library
