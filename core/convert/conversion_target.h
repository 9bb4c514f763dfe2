// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What copies are converted into: a format and a bit rate, and their text ("mp3:192"), which the
// "ConvertFormat" setting, the command line and Preferences all read with the one parser here.

#include <optional>
#include <string>
#include <string_view>

namespace quarrow::core {

/// The formats copies can be converted into.
enum class AudioFormat {
    Mp3,  // MPEG layer 3 through LAME, in .mp3
    Aac,  // AAC in an MPEG-4 file, .m4a
    Opus  // Opus in Ogg, .opus
};

/// A format and a bit rate to convert into.
struct ConversionTarget {
    AudioFormat format = AudioFormat::Mp3;
    int bitRate = 0;  // kbit/s

    friend bool operator==(const ConversionTarget&, const ConversionTarget&) = default;
};

/// Returns the bit rate a format gets when none is given: 192 kbit/s MP3, 256 AAC, 160 Opus.
[[nodiscard]] int defaultBitRate(AudioFormat format);

/// Reads "FORMAT" or "FORMAT:BITRATE" ("mp3", "aac:256", "opus:128"; letter case ignored).
/// Returns nullopt for an unknown format or a bit rate the format's encoder cannot give exactly.
[[nodiscard]] std::optional<ConversionTarget> parseConversionTarget(std::string_view text);

/// Returns the text parseConversionTarget reads back: "mp3:192".
[[nodiscard]] std::string conversionTargetText(const ConversionTarget& target);

}  // namespace quarrow::core
