// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/conversion_target.h"

#include "core/letter_case/letter_case.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace quarrow::core {

namespace {

// The bit rates LAME gives exactly in MPEG-1 layer 3; any other would be rounded, and the
// copy's "Bit Rate" would not say what the file holds.
constexpr std::array<int, 14> kMp3BitRates = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
// What AAC and Opus encoders give for stereo music without complaint.
constexpr int kLowestBitRate = 32;
constexpr int kHighestBitRate = 320;

}  // namespace

int defaultBitRate(AudioFormat format)
{
    switch (format) {
    case AudioFormat::Mp3:
        return 192;
    case AudioFormat::Aac:
        return 256;
    case AudioFormat::Opus:
        return 160;
    }
    return 192;
}

std::optional<ConversionTarget> parseConversionTarget(std::string_view text)
{
    const std::size_t colon = text.find(':');
    const std::string name = lowerAscii(text.substr(0, colon));
    ConversionTarget target;
    if (name == "mp3") {
        target.format = AudioFormat::Mp3;
    } else if (name == "aac" || name == "m4a") {
        target.format = AudioFormat::Aac;
    } else if (name == "opus") {
        target.format = AudioFormat::Opus;
    } else {
        return std::nullopt;
    }
    if (colon == std::string_view::npos) {
        target.bitRate = defaultBitRate(target.format);
        return target;
    }
    std::string_view rate = text.substr(colon + 1);
    if (rate.size() > 1 && (rate.back() == 'k' || rate.back() == 'K')) {
        rate.remove_suffix(1);  // "192k", as ffmpeg writes it
    }
    const auto [end, error] = std::from_chars(rate.data(), rate.data() + rate.size(), target.bitRate);
    if (error != std::errc() || end != rate.data() + rate.size()) {
        return std::nullopt;
    }
    const bool valid = target.format == AudioFormat::Mp3
                           ? std::find(kMp3BitRates.begin(), kMp3BitRates.end(), target.bitRate) != kMp3BitRates.end()
                           : target.bitRate >= kLowestBitRate && target.bitRate <= kHighestBitRate;
    return valid ? std::optional(target) : std::nullopt;
}

std::string conversionTargetText(const ConversionTarget& target)
{
    const std::string_view name = target.format == AudioFormat::Mp3   ? "mp3"
                                  : target.format == AudioFormat::Aac ? "aac"
                                                                      : "opus";
    return std::string(name) + ":" + std::to_string(target.bitRate);
}

}  // namespace quarrow::core
