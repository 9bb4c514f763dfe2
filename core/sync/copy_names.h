// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the export folder names its copies: after the tracks' persistent ids, all in one folder
// (ids), or as iTunes lays out its own media folder, "Album Artist/Album/NN Title.ext"
// (readable), in names FAT, exFAT and Windows accept.

#include "core/settings/settings.h"
#include "library/plist_value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::core {

/// The layout of the export folder's copies.
enum class CopyNames : unsigned char {
    Ids,       // "0607DBAE304983C2.m4a", directly in the export folder
    Readable,  // "Album Artist/Album/01 Title.m4a"
};

/// Returns the layout that text names ("ids", "readable"), nullopt for anything else.
[[nodiscard]] std::optional<CopyNames> parseCopyNames(std::string_view text);
/// Returns the name of layout as the setting and the command line write it.
[[nodiscard]] std::string_view copyNamesText(CopyNames layout);
/// Returns "CopyNames" (ids when absent); nullopt when the stored value is none of the layouts.
[[nodiscard]] std::optional<CopyNames> copyNamesSetting(const Settings& settings);

/// Where a track's readable copy goes, as the track's tags give it, before the names are made safe.
struct ReadablePlace {
    std::string artist;  // the "Album Artist", else the "Artist", "Compilations" or "Unknown Artist"
    std::string album;   // the "Album", else "Unknown Album"
    std::string stem;    // "NN Title", "D-NN Title" or "Title"
};

/// Returns the place of track's readable copy. A track without a "Name" is called by
/// fallbackTitle (its file's name without the extension).
[[nodiscard]] ReadablePlace readablePlaceOf(library::Value track, std::string_view fallbackTitle);

/// One copy asked of assignReadableNames.
struct WantedCopy {
    ReadablePlace place;
    std::string extension;  // the copy's own, with its dot ("." and letters; empty for none)
    std::string_view persistentId;
};

/// Returns the path of each wanted copy below the export folder ("Artist/Album/01 Title.mp3"),
/// in the order given, each distinct also when letter case is ignored: every part is made
/// portable (portableFileName), folder names that differ only in letter case become one folder
/// under the spelling that sorts first, and file names that clash in one folder get " (2)",
/// " (3)", ... before the extension, in an order of the names and persistent ids alone.
[[nodiscard]] std::vector<std::string> assignReadableNames(const std::vector<WantedCopy>& wanted);

/// Returns the path that assignReadableNames gives wanted when no other copy clashes with it.
[[nodiscard]] std::string readableNameAlone(const WantedCopy& wanted);

/// Returns path's parent folders below the export folder, the outermost first ("A", "A/B" for "A/B/c").
[[nodiscard]] std::vector<std::string_view> parentFoldersOf(std::string_view path);

/// Returns the extension that a copy of a file named fileName keeps ("." and the part after the
/// last dot, where it is letters and digits only; empty otherwise).
[[nodiscard]] std::string copyExtensionOf(std::string_view fileName);

}  // namespace quarrow::core
