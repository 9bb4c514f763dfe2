// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/audio_conversion.h"

#include "core/letter_case/letter_case.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace quarrow::core {

namespace {

// AAC above this is not made by any encoder for stereo; an .m4a "Bit Rate" above it is ALAC.
constexpr std::int64_t kHighestLossyBitRate = 512;

/// The extension of a file's name in lower case, without its dot; empty when it has none
/// ("song", ".hidden", "song.").
std::string extensionOfFile(std::string_view file)
{
    const std::string_view name = file.substr(file.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return {};
    }
    return lowerAscii(name.substr(dot + 1));
}

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> choices)
{
    return std::find(choices.begin(), choices.end(), text) != choices.end();
}

/// What a source file holds, as far as conversion cares.
enum class SourceKind {
    Lossless,  // FLAC, ALAC, WAV, AIFF and the other lossless formats
    Mp3,
    Aac,
    Opus,
    OtherLossy,  // formats few players play: Vorbis, WMA, Musepack, ...
    Keep         // unknown or protected: copied as it is
};

SourceKind sourceKindOf(library::Value track, std::string_view file)
{
    const std::string extension = extensionOfFile(file);
    if (isOneOf(extension, {"flac", "fla", "wav", "wave", "aif", "aiff", "aifc", "ape", "wv", "tta", "alac"})) {
        return SourceKind::Lossless;
    }
    if (extension == "mp3") {
        return SourceKind::Mp3;
    }
    if (isOneOf(extension, {"m4a", "m4b", "mp4", "caf"})) {
        // The same containers hold AAC and Apple Lossless. iTunes names the latter "Apple
        // Lossless" in every language; a bit rate above any AAC's tells it apart too.
        const std::string kind = lowerAscii(track.find("Kind").asString().value_or(""));
        const std::int64_t bitRate = track.find("Bit Rate").asInteger().value_or(0);
        if (kind.find("lossless") != std::string::npos || kind.find("alac") != std::string::npos ||
            bitRate > kHighestLossyBitRate) {
            return SourceKind::Lossless;
        }
        return SourceKind::Aac;
    }
    if (extension == "aac") {
        return SourceKind::Aac;
    }
    if (extension == "opus") {
        return SourceKind::Opus;
    }
    if (isOneOf(extension, {"ogg", "oga", "wma", "mpc", "mp+", "spx", "ra", "mka", "webm"})) {
        return SourceKind::OtherLossy;
    }
    return SourceKind::Keep;  // .m4p (protected) and whatever else cannot be told apart
}

}  // namespace

ConversionSettings conversionSettings(const Settings& settings)
{
    ConversionSettings result;
    if (const std::optional<std::string> format = storedSetting(settings, kSettingConvertFormat)) {
        result.target = parseConversionTarget(*format);
    }
    if (settingFlag(settings, kSettingConvertAboveBitRate)) {
        result.sources = ConvertSources::AboveBitRate;
    }
    return result;
}

std::string_view extensionOf(AudioFormat format)
{
    switch (format) {
    case AudioFormat::Mp3:
        return "mp3";
    case AudioFormat::Aac:
        return "m4a";
    case AudioFormat::Opus:
        return "opus";
    }
    return "mp3";
}

std::string_view kindOf(AudioFormat format)
{
    switch (format) {
    case AudioFormat::Mp3:
        return "MPEG audio file";
    case AudioFormat::Aac:
        return "AAC audio file";
    case AudioFormat::Opus:
        return "Opus audio file";
    }
    return "MPEG audio file";
}

std::optional<ConversionTarget> conversionFor(const ConversionSettings& settings, library::Value sourceTrack,
                                              std::string_view sourceFile)
{
    if (!settings.target) {
        return std::nullopt;
    }
    const ConversionTarget& target = *settings.target;
    const SourceKind kind = sourceKindOf(sourceTrack, sourceFile);
    switch (kind) {
    case SourceKind::Lossless:
    case SourceKind::OtherLossy:
        return target;
    case SourceKind::Opus:
        if (target.format != AudioFormat::Opus) {
            return target;  // few players outside phones play Opus
        }
        [[fallthrough]];
    case SourceKind::Mp3:
    case SourceKind::Aac: {
        // A lossy source without a "Bit Rate" is taken as small enough: re-encoding it could only lose.
        const std::int64_t bitRate = sourceTrack.find("Bit Rate").asInteger().value_or(0);
        if (settings.sources == ConvertSources::AboveBitRate && bitRate > target.bitRate) {
            return target;
        }
        return std::nullopt;
    }
    case SourceKind::Keep:
        return std::nullopt;
    }
    return std::nullopt;
}

bool earlierCopyServes(const ConversionSettings& settings, const std::optional<ConversionTarget>& plan,
                       library::Value sourceTrack, std::string_view sourceFile, library::Value earlierTrack,
                       std::string_view earlierFile)
{
    const std::string earlierExtension = extensionOfFile(earlierFile);
    const std::optional<std::int64_t> earlierBitRate = earlierTrack.find("Bit Rate").asInteger();
    if (plan) {
        return earlierExtension == extensionOf(plan->format) && earlierBitRate == plan->bitRate;
    }
    // A copy in another format than its source's was converted; the source itself is wanted now.
    if (earlierExtension != extensionOfFile(sourceFile)) {
        return false;
    }
    if (!settings.target) {
        return true;
    }
    // Same format, but re-encoded to a lower bit rate by a run that converted above it.
    const std::optional<std::int64_t> sourceBitRate = sourceTrack.find("Bit Rate").asInteger();
    return !earlierBitRate || !sourceBitRate || *earlierBitRate == *sourceBitRate;
}

}  // namespace quarrow::core
