// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Converting audio files into the export folder with FFmpeg's command-line programs, several
// at once. Each file is converted by a process of its own, so a decoder that crashes on one
// damaged file costs that file alone, and Quarrow depends on no FFmpeg library version.

#include "core/convert/audio_conversion.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::core {

/// What became of one file handed to FolderConverter.
struct ConvertedFile {
    enum class Status {
        Converted,  // the copy is on disk, whole, under its name
        Failed,     // nothing is left under the name but what was there before; reason says why
        Cancelled   // stopped before or while converting; nothing left behind
    };
    Status status = Status::Failed;
    std::string reason;             // the decoder's or the system's words, for Failed
    std::uint64_t size = 0;         // bytes of the copy
    std::optional<int> sampleRate;  // of the copy, when it could be read back
};

/// The programs that do the work; tests may name others.
struct ConverterTools {
    std::string ffmpeg = "ffmpeg";
    std::string ffprobe = "ffprobe";
    /// A conversion whose progress (the time converted, or the size of its output) stands still
    /// this long is ended and fails; a helper that only reads (ffprobe) gets this long in all.
    std::chrono::milliseconds stallLimit{std::chrono::seconds(60)};
};

/// Converts source into destination with ffmpeg (or, with no target, copies it byte for byte),
/// keeping its tags and cover art. destination is written over; on failure it may hold a part
/// of the output, which the caller removes. Returns Cancelled once cancel is set. A converted
/// file counts only when it is the whole song: its duration, as ffprobe decodes it, falls short
/// of the source's (as ffmpeg's demuxer reports it) by no more than a second, or 1 % of a long
/// song; otherwise it fails with ffmpeg's reason.
[[nodiscard]] ConvertedFile convertAudioFile(const std::filesystem::path& source,
                                             const std::filesystem::path& destination,
                                             const std::optional<ConversionTarget>& target,
                                             const std::atomic<bool>* cancel = nullptr,
                                             const ConverterTools& tools = {});

/// Returns whether the ffmpeg program can be started.
[[nodiscard]] bool isConverterInstalled(const ConverterTools& tools = {});

/// Converts files into one folder on a few threads at once. Each copy is written under a hidden
/// temporary name (newCopyTemporaryName, as the copier's), flushed, and then renamed to its
/// name, replacing what was there: only the caller knows that file to be an earlier copy.
class FolderConverter {
public:
    /// Starts no thread yet; workers is how many files are converted at once (0: one per core).
    explicit FolderConverter(std::filesystem::path folder, unsigned workers = 0, ConverterTools tools = {});
    /// Cancels what has not finished and waits for the workers.
    ~FolderConverter();
    FolderConverter(const FolderConverter&) = delete;
    FolderConverter& operator=(const FolderConverter&) = delete;

    /// Queues source to become name in the folder, converted into target (nullopt: copied as it
    /// is). Waits while every worker is busy and one file is queued for each, so a caller that
    /// checks for a stop between two add()s stops between files.
    void add(const std::filesystem::path& source, std::string_view name, std::optional<ConversionTarget> target);
    /// Drops the queued files and ends the conversions under way; their results say Cancelled.
    void cancel();
    /// Has add() and finish(), while they wait, ask requested a few times a second and cancel()
    /// once it answers true: a stop while every worker is busy ends the run within a second.
    void cancelWhen(std::function<bool()> requested);
    /// Waits for every file added so far and returns each add()'s result since the last finish(), in order.
    [[nodiscard]] std::vector<ConvertedFile> finish();
    /// Returns how many files are converted at once.
    [[nodiscard]] unsigned workers() const;
    /// Returns the bytes of the sources whose conversion has ended (made, failed or cancelled),
    /// for the progress of a run.
    [[nodiscard]] std::uint64_t sourceBytesDone() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace quarrow::core
