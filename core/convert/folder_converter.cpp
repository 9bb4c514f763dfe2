// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/folder_converter.h"

#include "core/sync/export_folder.h"
#include "core/system/child_process.h"
#include "library/file_io.h"
#include "library/plist_scalars.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow::core {

namespace fs = std::filesystem;

namespace {

// Cover art larger than this is left out of an Opus file, which keeps it inside a tag.
constexpr std::size_t kLargestOpusCover = std::size_t{16} << 20;

// What players handle everywhere: mono or stereo at a rate an MP3 or AAC decoder knows.
constexpr const char* kPlayerFormat =
    "aformat=sample_rates=48000|44100|32000|24000|22050|16000|12000|11025|8000:channel_layouts=mono|stereo";

std::string bitRateArgument(const ConversionTarget& target)
{
    return std::to_string(target.bitRate) + "k";
}

/// Returns path as ffmpeg takes it for a file whatever it looks like: a name holding ":" would
/// otherwise be read as a protocol ("http:"), one starting with "-" as an option.
std::string fileArgument(const fs::path& path)
{
    return "file:" + path.string();
}

/// Returns the lines of ffmpeg's output, each written with its level ("-loglevel level+info").
std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
    }
    return lines;
}

/// Returns what ffmpeg's last error says went wrong, without the "[flac @ 0x...] [error] " in
/// front of it or the input's path.
std::string reasonFrom(const std::string& errors, const fs::path& source)
{
    std::string_view reason;
    for (std::string_view line : linesOf(errors)) {
        for (const std::string_view level : {"[error] ", "[fatal] ", "[panic] "}) {
            if (const std::size_t at = line.find(level); at != std::string_view::npos) {
                line.remove_prefix(at + level.size());
                if (!line.empty() && line != "Conversion failed!") {
                    reason = line;
                }
                break;
            }
        }
    }
    const std::string prefix = fileArgument(source) + ": ";
    if (reason.starts_with(prefix)) {
        reason.remove_prefix(prefix.size());
    }
    return reason.empty() ? std::string("ffmpeg failed") : std::string(reason);
}

/// Returns the sample rate ffmpeg reports for the output's audio stream ("[info]   Stream #0:0:
/// Audio: mp3, 44100 Hz, stereo, ..." after "Output #0"), which saves asking ffprobe.
std::optional<int> reportedSampleRate(const std::string& log)
{
    bool output = false;
    for (const std::string_view line : linesOf(log)) {
        if (line.starts_with("[info] Output #0")) {
            output = true;
            continue;
        }
        if (!output || !line.starts_with("[info]   Stream #0:") || line.find(": Audio: ") == std::string_view::npos) {
            continue;
        }
        const std::size_t hertz = line.find(" Hz");
        const std::size_t comma = line.rfind(", ", hertz);
        int rate = 0;
        if (hertz == std::string_view::npos || comma == std::string_view::npos ||
            std::from_chars(line.data() + comma + 2, line.data() + hertz, rate).ec != std::errc() || rate <= 0) {
            return std::nullopt;
        }
        return rate;
    }
    return std::nullopt;
}

void appendBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

std::string_view imageType(std::string_view image)
{
    if (image.starts_with("\x89PNG")) {
        return "image/png";
    }
    if (image.starts_with("\xFF\xD8")) {
        return "image/jpeg";
    }
    if (image.starts_with("GIF8")) {
        return "image/gif";
    }
    if (image.starts_with("BM")) {
        return "image/bmp";
    }
    return "image/";
}

/// Returns an FFmpeg metadata file holding the cover image as the tag Ogg files carry pictures
/// in: a FLAC picture block, base64-encoded.
std::string opusCoverMetadata(std::string_view image)
{
    const std::string_view type = imageType(image);
    std::string block;
    appendBigEndian(block, 3);  // the front cover
    appendBigEndian(block, static_cast<std::uint32_t>(type.size()));
    block += type;
    appendBigEndian(block, 0);  // no description
    for (int i = 0; i < 4; ++i) {
        appendBigEndian(block, 0);  // width, height, depth and colours: unknown, readers look at the image
    }
    appendBigEndian(block, static_cast<std::uint32_t>(image.size()));
    block += image;
    // base64 holds no character the metadata file would need escaped but the padding "=".
    std::string encoded = library::encodeBase64(block);
    std::string escaped;
    escaped.reserve(encoded.size() + 4);
    for (const char c : encoded) {
        if (c == '=') {
            escaped += '\\';
        }
        escaped += c;
    }
    return ";FFMETADATA1\nMETADATA_BLOCK_PICTURE=" + escaped + "\n";
}

/// Returns the first picture of source (its cover art), or nothing when it has none.
std::string coverOf(const fs::path& source, const std::atomic<bool>* cancel, const ConverterTools& tools)
{
    const ProcessResult result =
        runProcess({tools.ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-i", fileArgument(source), "-map",
                    "0:v:0", "-c", "copy", "-frames:v", "1", "-f", "image2pipe", "pipe:1"},
                   {}, kLargestOpusCover + 1, cancel, ProcessWatch{tools.stallLimit, {}});
    if (!result.succeeded() || result.output.size() > kLargestOpusCover) {
        return {};
    }
    return result.output;
}

std::vector<std::string> conversionArguments(const fs::path& source, const fs::path& destination,
                                             const ConversionTarget& target, bool withCover)
{
    // "-progress" reports the time converted so far, which tells a long file at work from a stuck
    // one; "level+verbose" adds, at the end, how many samples were encoded: the length of the copy.
    std::vector<std::string> arguments = {"-nostdin", "-hide_banner", "-nostats",          "-progress",
                                          "pipe:1",   "-loglevel",    "level+verbose",     "-xerror",
                                          "-y",       "-i",           fileArgument(source)};
    if (target.format == AudioFormat::Opus && withCover) {
        arguments.insert(arguments.end(), {"-f", "ffmetadata", "-i", "pipe:0"});
    }
    arguments.insert(arguments.end(), {"-map", "0:a:0"});
    if (target.format != AudioFormat::Opus && withCover) {
        arguments.insert(arguments.end(), {"-map", "0:v:0?", "-c:v", "copy", "-disposition:v:0", "attached_pic"});
    }
    // Tags of Ogg and Opus sources sit on their audio stream, the others' on the file.
    const std::string sourceExtension = source.extension().string();
    const bool streamTags = sourceExtension == ".ogg" || sourceExtension == ".oga" || sourceExtension == ".opus" ||
                            sourceExtension == ".OGG" || sourceExtension == ".OPUS";
    arguments.insert(arguments.end(), {"-map_metadata", streamTags ? "0:s:a:0" : "0"});
    arguments.insert(arguments.end(), {"-af", kPlayerFormat, "-b:a", bitRateArgument(target)});
    switch (target.format) {
    case AudioFormat::Mp3:
        // ID3v2.3 and an ID3v1 tag: what car stereos and older players read.
        arguments.insert(arguments.end(),
                         {"-c:a", "libmp3lame", "-id3v2_version", "3", "-write_id3v1", "1", "-f", "mp3"});
        break;
    case AudioFormat::Aac:
        // The index in front, so players that read from the start find it at once.
        arguments.insert(arguments.end(), {"-c:a", "aac", "-movflags", "+faststart", "-f", "ipod"});
        break;
    case AudioFormat::Opus:
        if (withCover) {
            arguments.insert(arguments.end(), {"-map_metadata:s:a:0", "1:g"});
        }
        arguments.insert(arguments.end(), {"-c:a", "libopus", "-f", "opus"});
        break;
    }
    arguments.push_back(fileArgument(destination));
    return arguments;
}

/// What ffprobe reads back from a converted file.
struct ProbedFile {
    bool readable = false;
    std::optional<double> seconds;  // the duration of the whole file
    std::optional<int> sampleRate;  // of its audio stream
};

ProbedFile probeFile(const fs::path& file, const std::atomic<bool>* cancel, const ConverterTools& tools)
{
    const ProcessResult result =
        runProcess({tools.ffprobe, "-v", "error", "-select_streams", "a:0", "-show_entries",
                    "stream=sample_rate:format=duration", "-of", "default=noprint_wrappers=1", fileArgument(file)},
                   {}, 4096, cancel, ProcessWatch{tools.stallLimit, {}});
    ProbedFile probed;
    probed.readable = result.succeeded();
    for (const std::string_view line : linesOf(result.output)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, equals);
        const std::string value(line.substr(equals + 1));
        char* end = nullptr;
        if (key == "sample_rate") {
            const long rate = std::strtol(value.c_str(), &end, 10);
            if (end != value.c_str() && rate > 0) {
                probed.sampleRate = static_cast<int>(rate);
            }
        } else if (key == "duration") {
            const double seconds = std::strtod(value.c_str(), &end);
            if (end != value.c_str() && seconds >= 0) {
                probed.seconds = seconds;
            }
        }
    }
    return probed;
}

/// Returns the duration ffmpeg's demuxer reports for its input ("[info]   Duration: 00:03:25.47,"
/// after "Input #0"); nullopt when it reports none, or only a guess from the bit rate.
std::optional<double> reportedSourceSeconds(const std::string& log)
{
    if (log.find("Estimating duration from bitrate") != std::string::npos) {
        return std::nullopt;
    }
    bool input = false;
    for (const std::string_view line : linesOf(log)) {
        if (line.starts_with("[info] Input #0")) {
            input = true;
            continue;
        }
        constexpr std::string_view kDuration = "[info]   Duration: ";
        if (!input || !line.starts_with(kDuration)) {
            continue;
        }
        const std::string text(line.substr(kDuration.size(), 11));  // HH:MM:SS.cc
        int hours = 0;
        int minutes = 0;
        double seconds = 0;
        if (std::sscanf(text.c_str(), "%d:%d:%lf", &hours, &minutes, &seconds) != 3) {
            return std::nullopt;
        }
        return hours * 3600.0 + minutes * 60.0 + seconds;
    }
    return std::nullopt;
}

/// Returns the samples ffmpeg reports it encoded into the output's audio stream ("[verbose]   Output
/// stream #0:0 (audio): 866 frames encoded (796104 samples); ...").
std::optional<std::uint64_t> reportedEncodedSamples(const std::string& log)
{
    std::optional<std::uint64_t> samples;
    for (const std::string_view line : linesOf(log)) {
        constexpr std::string_view kStream = "Output stream #0:0 (audio): ";
        const std::size_t at = line.find(kStream);
        const std::size_t open = at == std::string_view::npos ? at : line.find("encoded (", at);
        std::uint64_t count = 0;
        if (open != std::string_view::npos &&
            std::from_chars(line.data() + open + 9, line.data() + line.size(), count).ec == std::errc()) {
            samples = count;
        }
    }
    return samples;
}

/// Returns whether a converted file of converted seconds holds the whole of a source of source seconds.
bool isWholeSong(double converted, double source)
{
    return converted >= source - std::max(1.0, source * 0.01);
}

/// Returns whether ffmpeg logged error lines, which then give the reason of a short copy.
bool hasErrorLines(const std::string& log)
{
    return log.find("] [error] ") != std::string::npos || log.starts_with("[error] ");
}

/// Makes the data of file durable before it gets its name.
bool flushFile(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool flushed = ::fsync(fd) == 0;
    return ::close(fd) == 0 && flushed;
}

std::string systemReason(int error)
{
    return std::generic_category().message(error);
}

}  // namespace

ConvertedFile convertAudioFile(const fs::path& source, const fs::path& destination,
                               const std::optional<ConversionTarget>& target, const std::atomic<bool>* cancel,
                               const ConverterTools& tools)
{
    ConvertedFile converted;
    const auto cancelled = [cancel] { return cancel != nullptr && cancel->load(); };
    if (cancelled()) {
        converted.status = ConvertedFile::Status::Cancelled;
        return converted;
    }
    std::error_code error;
    if (!fs::is_regular_file(source, error)) {
        converted.reason = systemReason(error ? error.value() : ENOENT);
        return converted;
    }
    if (!target) {
        if (!fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error)) {
            converted.reason = error.message();
            return converted;
        }
    } else {
        std::string input;
        if (target->format == AudioFormat::Opus) {
            const std::string cover = coverOf(source, cancel, tools);
            if (!cover.empty()) {
                input = opusCoverMetadata(cover);
            }
        }
        const bool withCover = target->format != AudioFormat::Opus || !input.empty();
        const auto convert = [&](bool cover) {
            std::vector<std::string> arguments = {tools.ffmpeg};
            for (std::string& argument : conversionArguments(source, destination, *target, cover)) {
                arguments.push_back(std::move(argument));
            }
            return runProcess(arguments, cover ? std::string_view(input) : std::string_view(), 0, cancel,
                              ProcessWatch{tools.stallLimit, destination});
        };
        ProcessResult result = convert(withCover);
        if (!result.started) {
            converted.reason = "ffmpeg could not be started: is it installed?";
            return converted;
        }
        if (result.stalled) {
            converted.reason =
                "ffmpeg made no progress for " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(tools.stallLimit).count()) +
                " seconds and was ended";
            return converted;
        }
        if (!result.succeeded() && !result.cancelled) {
            const std::string firstReason = reasonFrom(result.errors, source);
            // A picture the new format cannot hold must not cost the music: once more without it,
            // unless the source itself could not be opened.
            const bool unreadable = result.errors.find(fileArgument(source) + ": ") != std::string::npos;
            if (withCover && !unreadable) {
                result = convert(false);
            }
            if (!result.succeeded() && !result.cancelled) {
                converted.reason = result.stalled ? std::string("ffmpeg made no progress and was ended") : firstReason;
                return converted;
            }
        }
        if (result.cancelled || cancelled()) {
            converted.status = ConvertedFile::Status::Cancelled;
            return converted;
        }
        // Only the whole song counts: a damaged source may end the decoder early with exit status 0.
        // The copy's length is what ffmpeg says it encoded, else what ffprobe decodes of it.
        converted.sampleRate = reportedSampleRate(result.errorsStart);
        const std::optional<std::uint64_t> samples = reportedEncodedSamples(result.errors);
        std::optional<double> seconds;
        if (samples && converted.sampleRate) {
            seconds = static_cast<double>(*samples) / *converted.sampleRate;
        } else {
            const ProbedFile probed = probeFile(destination, cancel, tools);
            if (cancelled()) {
                converted.status = ConvertedFile::Status::Cancelled;
                return converted;
            }
            if (!probed.readable) {
                converted.reason = "the converted file cannot be read back";
                return converted;
            }
            seconds = probed.seconds;
            converted.sampleRate = converted.sampleRate ? converted.sampleRate : probed.sampleRate;
        }
        const std::optional<double> sourceSeconds = reportedSourceSeconds(result.errorsStart);
        if (sourceSeconds && seconds && !isWholeSong(*seconds, *sourceSeconds)) {
            char lengths[96];
            std::snprintf(lengths, sizeof lengths, "the converted copy is %.1f s long, its source %.1f s", *seconds,
                          *sourceSeconds);
            converted.reason = hasErrorLines(result.errors) ? reasonFrom(result.errors, source) + " (" + lengths + ")"
                                                            : std::string(lengths);
            return converted;
        }
    }
    const std::uintmax_t size = fs::file_size(destination, error);
    if (error || size == 0) {
        converted.reason = error ? error.message() : std::string("ffmpeg wrote nothing");
        return converted;
    }
    converted.size = size;
    converted.status = ConvertedFile::Status::Converted;
    return converted;
}

bool isConverterInstalled(const ConverterTools& tools)
{
    return runProcess({tools.ffmpeg, "-hide_banner", "-version"}).succeeded();
}

struct FolderConverter::State {
    struct Job {
        std::size_t ticket;
        fs::path source;
        std::string name;
        std::optional<ConversionTarget> target;
    };

    State(fs::path folderPath, unsigned count, ConverterTools programs)
        : folder(std::move(folderPath))
        , workerCount(count == 0 ? std::max(1U, std::thread::hardware_concurrency()) : count)
        , tools(std::move(programs))
    {}

    /// Returns a fresh hidden file in the folder, created empty for this job alone.
    [[nodiscard]] std::optional<fs::path> temporaryFile() const
    {
        std::string path;
        if (const library::UniqueFd fd(createCopyTemporary(folder, 0644, &path)); fd) {
            return path;
        }
        return std::nullopt;
    }

    ConvertedFile run(const Job& job)
    {
        ConvertedFile result;
        if (!isSafeRelativeName(job.name)) {
            result.reason = "unsafe file name";
            return result;
        }
        const std::optional<fs::path> temporary = temporaryFile();
        if (!temporary) {
            result.reason = systemReason(errno);
            return result;
        }
        result = convertAudioFile(job.source, *temporary, job.target, &cancelled, tools);
        // A reason names the copy, never the hidden file it waits under.
        for (const std::string& hidden : {fileArgument(*temporary), temporary->string()}) {
            for (std::size_t at = 0; (at = result.reason.find(hidden, at)) != std::string::npos;) {
                const std::string copy = (folder / job.name).string();
                result.reason.replace(at, hidden.size(), copy);
                at += copy.size();
            }
        }
        if (result.status == ConvertedFile::Status::Converted) {
            // Whole on disk first, then under its name in one step, over the copy it replaces.
            if (!flushFile(*temporary) || ::rename(temporary->c_str(), (folder / job.name).c_str()) != 0) {
                result = ConvertedFile{ConvertedFile::Status::Failed, systemReason(errno), 0, std::nullopt};
            } else {
                flushFolderNames((folder / job.name).parent_path());
                return result;
            }
        }
        ::unlink(temporary->c_str());
        return result;
    }

    void settle(std::size_t ticket, ConvertedFile result)
    {
        const std::lock_guard lock(mutex);
        results[ticket] = std::move(result);
        --unfinished;
        changed.notify_all();
    }

    void work()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty()) {
                return;
            }
            Job job = std::move(queue.front());
            queue.pop_front();
            changed.notify_all();
            lock.unlock();
            ConvertedFile result = run(job);
            std::error_code ignored;
            const std::uintmax_t bytes = fs::file_size(job.source, ignored);
            bytesDone += ignored ? 0 : bytes;
            lock.lock();
            results[job.ticket] = std::move(result);
            --unfinished;
            changed.notify_all();
        }
    }

    const fs::path folder;
    const unsigned workerCount;
    const ConverterTools tools;
    std::atomic<bool> cancelled{false};
    std::atomic<std::uint64_t> bytesDone{0};
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> queue;
    std::vector<ConvertedFile> results;  // by ticket, since the last finish()
    std::size_t unfinished = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
    std::function<bool()> stopRequested;

    /// Waits on changed until done() holds, cancelling once a stop is requested. Locked on entry.
    template <typename Done>
    void waitUntil(std::unique_lock<std::mutex>& lock, Done done)
    {
        while (!done()) {
            if (!stopRequested) {
                changed.wait(lock, done);
                return;
            }
            changed.wait_for(lock, std::chrono::milliseconds(100), done);
            if (!done() && !cancelled.load() && stopRequested()) {
                cancelLocked();
            }
        }
    }

    void cancelLocked()
    {
        cancelled = true;
        for (const Job& job : queue) {
            results[job.ticket].status = ConvertedFile::Status::Cancelled;
            --unfinished;
        }
        queue.clear();
        changed.notify_all();
    }
};

FolderConverter::FolderConverter(fs::path folder, unsigned workers, ConverterTools tools)
    : m_state(std::make_unique<State>(std::move(folder), workers, std::move(tools)))
{}

FolderConverter::~FolderConverter()
{
    cancel();
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->changed.notify_all();
    for (std::thread& thread : m_state->threads) {
        thread.join();
    }
}

unsigned FolderConverter::workers() const
{
    return m_state->workerCount;
}

std::uint64_t FolderConverter::sourceBytesDone() const
{
    return m_state->bytesDone.load();
}

void FolderConverter::add(const fs::path& source, std::string_view name, std::optional<ConversionTarget> target)
{
    State& state = *m_state;
    std::unique_lock lock(state.mutex);
    const std::size_t ticket = state.results.size();
    state.results.emplace_back();
    ++state.unfinished;
    if (state.cancelled.load()) {
        state.results[ticket].status = ConvertedFile::Status::Cancelled;
        --state.unfinished;
        return;
    }
    if (state.threads.size() < state.workerCount) {
        std::thread worker;
        if (library::startThread(worker, [&state] { state.work(); })) {
            state.threads.push_back(std::move(worker));
        } else {
            if (state.threads.empty()) {
                // No helper thread to be had: this thread converts the file itself.
                lock.unlock();
                ConvertedFile result = state.run(State::Job{ticket, source, std::string(name), target});
                state.settle(ticket, std::move(result));
                return;
            }
        }
    }
    state.waitUntil(lock, [&state] { return state.queue.size() < state.threads.size() || state.cancelled; });
    if (state.cancelled.load()) {
        state.results[ticket].status = ConvertedFile::Status::Cancelled;
        --state.unfinished;
        return;
    }
    state.queue.push_back(State::Job{ticket, source, std::string(name), target});
    state.changed.notify_all();
}

void FolderConverter::cancel()
{
    State& state = *m_state;
    const std::lock_guard lock(state.mutex);
    state.cancelLocked();
}

void FolderConverter::cancelWhen(std::function<bool()> requested)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->stopRequested = std::move(requested);
}

std::vector<ConvertedFile> FolderConverter::finish()
{
    State& state = *m_state;
    std::unique_lock lock(state.mutex);
    state.waitUntil(lock, [&state] { return state.unfinished == 0; });
    std::vector<ConvertedFile> results;
    results.swap(state.results);
    return results;
}

}  // namespace quarrow::core
