// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which tracks' files are converted while synchronizing, into what, and whether a copy made by
// an earlier run still serves. Decided from the library's values and the file's extension
// alone, so a run over a large library that has nothing to convert opens no audio file.

#include "core/convert/conversion_target.h"
#include "core/settings/settings.h"
#include "library/plist_value.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarrow::core {

/// Which sources a run converts.
enum class ConvertSources {
    Lossless,     // lossless and unusual formats only
    AboveBitRate  // those, and any other source above the target's bit rate
};

/// What a synchronizing run converts; without a target every copy stays byte for byte its source.
struct ConversionSettings {
    std::optional<ConversionTarget> target;
    ConvertSources sources = ConvertSources::Lossless;

    friend bool operator==(const ConversionSettings&, const ConversionSettings&) = default;
};

/// Reads "ConvertFormat" and "ConvertAboveBitRate"; an absent or unreadable format means no conversion.
[[nodiscard]] ConversionSettings conversionSettings(const Settings& settings);

/// Returns the extension of a converted copy without its dot: "mp3", "m4a" or "opus".
[[nodiscard]] std::string_view extensionOf(AudioFormat format);

/// Returns the "Kind" a converted copy's track entry carries, as iTunes names the format.
[[nodiscard]] std::string_view kindOf(AudioFormat format);

/// Returns the target a source file is converted into under settings, or nullopt when it is
/// copied as it is: lossless (FLAC, ALAC, WAV, AIFF, ...) and unusual lossy formats (Vorbis,
/// WMA, ...) always convert; MP3, AAC and the target's own format only above the target's bit
/// rate when settings say so; files of unknown formats and protected files are copied. Only the
/// extension of sourceFile is looked at: a path, a file name or a file URL will do.
[[nodiscard]] std::optional<ConversionTarget> conversionFor(const ConversionSettings& settings,
                                                            library::Value sourceTrack, std::string_view sourceFile);

/// Returns whether the earlier export's copy of a track (earlierTrack, whose file is
/// earlierFile) is what this run would make of the source: a converted copy in plan's format
/// and bit rate, or, with plan absent, a file of the source's own format that conversion did
/// not make. With no conversion set, only a converted copy is refused. Of the two files only
/// the extensions are looked at.
[[nodiscard]] bool earlierCopyServes(const ConversionSettings& settings, const std::optional<ConversionTarget>& plan,
                                     library::Value sourceTrack, std::string_view sourceFile,
                                     library::Value earlierTrack, std::string_view earlierFile);

}  // namespace quarrow::core
