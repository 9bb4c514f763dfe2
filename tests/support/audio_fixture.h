// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real audio files for the conversion tests, made by ffmpeg from its own test sources (a sine
// tone and a plain colour as cover art), and what ffprobe reads back from them.

#include "core/convert/folder_converter.h"
#include "core/system/child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quarrow::test {

/// Skips the calling test when ffmpeg is not installed.
#define QUARROW_REQUIRE_FFMPEG()                                                                                       \
    do {                                                                                                               \
        if (!core::isConverterInstalled()) {                                                                           \
            GTEST_SKIP() << "ffmpeg is not installed";                                                                 \
        }                                                                                                              \
    } while (false)

/// How a test file is encoded: ffmpeg's codec and container, and whether it carries a cover.
struct AudioEncoding {
    std::string codec;   // "flac", "alac", "pcm_s16le", "libmp3lame", ...
    std::string format;  // "flac", "ipod", "wav", "mp3", ...
    std::string bitRate = {};
    bool cover = true;
    double seconds = 1;
};

/// Writes a sine tone tagged with title and artist "Ärtist" to path; returns whether ffmpeg did.
inline bool makeAudio(const std::filesystem::path& path, const AudioEncoding& encoding,
                      const std::string& title = "Tëst")
{
    std::filesystem::create_directories(path.parent_path());
    std::vector<std::string> arguments = {
        "ffmpeg", "-nostdin", "-v",
        "error",  "-y",       "-f",
        "lavfi",  "-i",       "sine=frequency=440:duration=" + std::to_string(encoding.seconds)};
    // WAV holds no picture.
    const bool cover = encoding.cover && encoding.format != "wav";
    if (cover) {
        arguments.insert(arguments.end(), {"-f", "lavfi", "-i", "color=c=red:s=32x32:d=0.04", "-map", "0:a", "-map",
                                           "1:v", "-c:v", "png", "-disposition:v", "attached_pic"});
    }
    arguments.insert(arguments.end(), {"-c:a", encoding.codec, "-metadata", "title=" + title, "-metadata",
                                       "artist=Ärtist", "-metadata", "album=Albüm"});
    if (encoding.format == "mp3") {
        arguments.insert(arguments.end(), {"-id3v2_version", "3"});
    }
    if (!encoding.bitRate.empty()) {
        arguments.insert(arguments.end(), {"-b:a", encoding.bitRate});
    }
    arguments.insert(arguments.end(), {"-f", encoding.format, path.string()});
    return core::runProcess(arguments).succeeded();
}

/// What ffprobe says of a file: its audio codec, duration, sample rate, tags and whether a
/// picture is attached.
struct Probe {
    bool readable = false;
    std::string codec;
    double duration = 0;
    int sampleRate = 0;
    bool cover = false;
    std::map<std::string, std::string> tags;  // lower-case names, from the file and its streams

    /// Returns the tag's value, empty when the file lacks it.
    [[nodiscard]] std::string tag(const std::string& name) const
    {
        const auto found = tags.find(name);
        return found == tags.end() ? std::string() : found->second;
    }
};

inline Probe probeAudio(const std::filesystem::path& path)
{
    const core::ProcessResult result =
        core::runProcess({"ffprobe", "-v", "error", "-show_entries",
                          "format=duration:format_tags:stream=codec_type,codec_name,sample_rate:stream_tags:stream_"
                          "disposition=attached_pic",
                          "-of", "default", path.string()},
                         {}, 1 << 20);
    Probe probe;
    probe.readable = result.succeeded();
    // Each stream's entries come between [STREAM] and [/STREAM], in no fixed order.
    std::map<std::string, std::string> stream;
    std::size_t start = 0;
    while (start < result.output.size()) {
        std::size_t end = result.output.find('\n', start);
        if (end == std::string::npos) {
            end = result.output.size();
        }
        const std::string line = result.output.substr(start, end - start);
        start = end + 1;
        if (line == "[/STREAM]") {
            if (stream["codec_type"] == "audio" && probe.codec.empty()) {
                probe.codec = stream["codec_name"];
                probe.sampleRate = std::atoi(stream["sample_rate"].c_str());
            }
            probe.cover = probe.cover || stream["DISPOSITION:attached_pic"] == "1";
            stream.clear();
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        stream[key] = value;
        if (key == "duration" && value != "N/A") {
            probe.duration = std::atof(value.c_str());
        } else if (key.starts_with("TAG:")) {
            std::string name = key.substr(4);
            for (char& c : name) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            probe.tags.emplace(name, value);
        }
    }
    return probe;
}

}  // namespace quarrow::test
