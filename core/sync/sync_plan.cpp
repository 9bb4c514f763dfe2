// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/sync_plan.h"

#include "core/letter_case/letter_case.h"
#include "core/locations/file_url.h"
#include "core/playlists/playlist_names.h"
#include "core/system/parallel.h"
#include "library/file_io.h"
#include "library/lookups.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace quarrow::core {

namespace fs = std::filesystem;
using library::Value;

namespace {

// More copies than this are never "most of the folder": a small folder is emptied on purpose.
constexpr std::size_t kManyRemovals = 20;
// FAT keeps modification times in steps of two seconds: times closer than that are one time.
constexpr std::int64_t kModifiedWindowNanoseconds = 2'000'000'000;

FileFacts statFile(const fs::path& file)
{
    FileFacts facts;
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        facts.error = std::error_code(errno, std::generic_category());
        return facts;
    }
    facts.regular = S_ISREG(status.st_mode);
    facts.size = static_cast<std::uint64_t>(status.st_size);
    facts.modifiedNanoseconds =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    return facts;
}

bool isMissing(const std::error_code& error)
{
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

/// Returns whether earlier holds exactly source's entries in source's order, except that its
/// "Location" is location (where source has none, as the last entry).
bool isSourceWithLocation(Value earlier, Value source, std::string_view location)
{
    const library::DictionaryRange earlierEntries = earlier.entries();
    auto at = earlierEntries.begin();
    bool locationSeen = false;
    for (const library::Entry entry : source.entries()) {
        if (at == earlierEntries.end()) {
            return false;
        }
        const library::Entry other = *at++;
        if (other.key != entry.key) {
            return false;
        }
        if (entry.key == "Location") {
            locationSeen = true;
            if (other.value.asString() != location) {
                return false;
            }
        } else if (!library::deepEqual(other.value, entry.value)) {
            return false;
        }
    }
    if (!locationSeen) {
        if (at == earlierEntries.end()) {
            return false;
        }
        const library::Entry other = *at++;
        if (other.key != "Location" || other.value.asString() != location) {
            return false;
        }
    }
    return at == earlierEntries.end();
}

/// Returns whether track is a stream or a cloud track: it has no file of its own to copy.
/// Streams of older libraries carry no "Track Type", only a web address as "Location".
bool hasNoFileOfItsOwn(Value track)
{
    const std::optional<std::string_view> type = track.find("Track Type").asString();
    const std::string_view location = track.find("Location").asString().value_or("");
    return type == "URL" || type == "Remote" || location.starts_with("http://") || location.starts_with("https://");
}

/// Returns the last part of a URL, where the conversion rules find the file's extension; one
/// holding an escape is decoded, since an escape may hide a dot.
std::string_view lastSegmentOf(std::string_view url, std::string& decoded)
{
    const std::string_view segment = url.substr(url.find_last_of('/') + 1);
    if (segment.find('%') == std::string_view::npos) {
        return segment;
    }
    // Only the segment is decoded; an escaped "/" in it would start a name of its own.
    std::optional<std::string> name = percentDecode(segment);
    decoded = name ? std::move(*name) : std::string(segment);
    if (const std::size_t slash = decoded.find_last_of('/'); slash != std::string::npos) {
        decoded.erase(0, slash + 1);
    }
    return decoded;
}

/// Answers whether an earlier copy is in the format and at the bit rate the conversion setting
/// asks for now. Runs for many tracks taken over, so it reads the URLs without decoding them.
bool earlierServes(const ConversionSettings& conversion, Value sourceTrack, Value earlierTrack)
{
    const std::optional<std::string_view> sourceUrl = sourceTrack.find("Location").asString();
    const std::optional<std::string_view> earlierUrl = earlierTrack.find("Location").asString();
    if (!sourceUrl || !earlierUrl) {
        return true;
    }
    std::string sourceStorage;
    std::string earlierStorage;
    const std::string_view sourceFile = lastSegmentOf(*sourceUrl, sourceStorage);
    const std::string_view earlierFile = lastSegmentOf(*earlierUrl, earlierStorage);
    return earlierCopyServes(conversion, conversionFor(conversion, sourceTrack, sourceFile), sourceTrack, sourceFile,
                             earlierTrack, earlierFile);
}

/// Returns whether the record lists a copy as made for another export than the one planned.
bool isOtherExports(const RecordedCopy* recorded, const PlanInputs& inputs)
{
    return recorded != nullptr && !recorded->exportFile.empty() && !inputs.exportFile.empty() &&
           recorded->exportFile != inputs.exportFile;
}

/// Answers whether a track's copy found in the folder is what the conversion setting asks for now:
/// by what the record says it was made into, else by the earlier export's entry of it. A copy the
/// record lists while it was being made, with no earlier entry to tell, is made again.
bool copyServes(const ConversionSettings& conversion, Value sourceTrack, const TrackAction& action)
{
    const RecordedCopy* recorded = action.recorded;
    if (recorded == nullptr || !recorded->targetKnown) {
        return (recorded == nullptr || !action.fromRecord) && earlierServes(conversion, sourceTrack, action.earlier);
    }
    const std::optional<std::string_view> sourceUrl = sourceTrack.find("Location").asString();
    if (!sourceUrl) {
        return true;
    }
    std::string storage;
    const std::string_view sourceFile = lastSegmentOf(*sourceUrl, storage);
    const std::optional<ConversionTarget> wanted = conversionFor(conversion, sourceTrack, sourceFile);
    if (wanted || recorded->target) {
        return wanted == recorded->target;
    }
    // A copy byte for byte serves while it has its source's extension.
    const auto extension = [](std::string_view name) {
        const std::size_t dot = name.find_last_of('.');
        std::string text(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    return extension(recorded->name) == extension(sourceFile);
}

std::uint64_t inBlocks(std::uint64_t bytes, std::uint64_t blockSize)
{
    return blockSize == 0 ? bytes : (bytes + blockSize - 1) / blockSize * blockSize;
}

}  // namespace

void TrackSelection::reserve(std::size_t count)
{
    m_tracks.reserve(count);
    m_trackIds.reserve(count);
    m_persistentIds.reserve(count);
}

void TrackSelection::add(std::optional<std::int64_t> trackId, Value track)
{
    const std::optional<std::string_view> persistentId = library::getPersistentIdFromTrack(track);
    if (!trackId || !persistentId || m_persistentIds.contains(*persistentId) || m_trackIds.contains(*trackId)) {
        return;
    }
    m_trackIds.insert(*trackId);
    m_persistentIds.insert(*persistentId);
    m_tracks.push_back(SelectedTrack{*trackId, *persistentId, track});
}

TrackSelection selectTracks(const SelectionLists& lists, const library::LibraryDocument* source)
{
    TrackSelection selection;
    if (source == nullptr) {
        return selection;
    }
    selection.reserve(source->root().find("Tracks").size());
    for (const SelectionRow& row : lists.playlists) {
        if (!row.selected) {
            continue;
        }
        const Value playlist = library::getPlaylistWithPersistentId(getPersistentIdFromPlaylist(row), source);
        for (const Value item : playlist.find("Playlist Items").elements()) {
            // The item's own "Track ID" is what the exported playlists list; an item without one,
            // or naming no track, selects nothing.
            const std::optional<std::int64_t> trackId = library::getIdFromTrack(item);
            // An id taken already is passed over by add() too: the look-up is not needed.
            if (trackId && !selection.containsTrackId(*trackId)) {
                selection.add(trackId, library::getTrackWithId(trackId, source));
            }
        }
    }
    // One pass over the tracks for all ticked artists together, matched by the names as read.
    std::unordered_set<std::string_view> names;
    bool withoutArtist = false;
    for (const SelectionRow& row : lists.artists) {
        if (row.selected && row.withoutArtist) {
            withoutArtist = true;
        } else if (row.selected) {
            names.insert(row.nameAsRead);
        }
    }
    if (names.empty() && !withoutArtist) {
        return selection;
    }
    for (const library::Entry entry : source->root().find("Tracks").entries()) {
        const Value artistValue = entry.value.find("Artist");
        const std::optional<std::string_view> artist = artistValue.asString();
        if (artist ? names.contains(*artist) : (withoutArtist && !artistValue)) {
            const std::optional<std::int64_t> trackId = library::getIdFromTrack(entry.value);
            if (trackId && !selection.containsTrackId(*trackId)) {
                selection.add(trackId, entry.value);
            }
        }
    }
    return selection;
}

std::string_view cannotCopyName(CannotCopy reason)
{
    switch (reason) {
    case CannotCopy::NoLocation:
        return "no-location";
    case CannotCopy::NotAFile:
        return "not-a-file";
    case CannotCopy::NotFound:
        return "not-found";
    case CannotCopy::NotOurs:
        return "not-ours";
    case CannotCopy::OtherExport:
        return "other-export";
    case CannotCopy::UnsafeName:
    case CannotCopy::NameTaken:
        break;
    }
    return "unsafe-name";
}

std::uint64_t PlanFigures::bytesNeededAtMost() const
{
    const std::uint64_t needed = bytesNeeded + largestReplaced;
    return needed > replacedBytes ? needed - replacedBytes : 0;
}

std::uint64_t estimatedConvertedBytes(const ConversionTarget& target, Value track, std::uint64_t sourceBytes)
{
    const std::optional<std::int64_t> milliseconds = track.find("Total Time").asInteger();
    if (!milliseconds || *milliseconds <= 0) {
        return sourceBytes;
    }
    // 3 % for the frames' own headers and a time that iTunes may have short, 256 KiB for tags and cover art.
    const double bytes = static_cast<double>(target.bitRate) * 1000 / 8 * static_cast<double>(*milliseconds) / 1000;
    return static_cast<std::uint64_t>(bytes * 1.03) + (std::uint64_t{256} << 10);
}

bool PlanFigures::removesMost() const
{
    // A copy replaced by one in another format is no copy lost.
    const std::size_t removed = removeCount - replacedCount;
    const std::size_t copies = keepCount + updateCount + moveCount + removed;
    return removed > kManyRemovals && removed * 2 > copies;
}

std::optional<fs::path> localFileOfLocation(std::string_view location)
{
    return pathFromFileUrl(location);
}

std::string copyLocationIn(std::string_view folderUrl, std::string_view copyName)
{
    std::string location(folderUrl);
    location += percentEncodePath(copyName);
    return location;
}

namespace {

/// What the filesystem said of each file asked about, asked once each. The facts are kept in
/// shards, each with its own lock, so that the threads of one plan seldom wait for each other.
class FactsCache {
public:
    /// Returns the facts of file, asking the filesystem only the first time. Safe on several threads.
    FileFacts facts(const fs::path& file)
    {
        const std::string& name = file.native();
        Shard& shard = m_shards[std::hash<std::string>{}(name) % kShards];
        {
            const std::shared_lock lock(shard.mutex);
            const auto known = shard.files.find(name);
            if (known != shard.files.end()) {
                return known->second;
            }
        }
        FileFacts found = statFile(file);
        const std::unique_lock lock(shard.mutex);
        shard.files.emplace(name, found);
        return found;
    }

    void clear()
    {
        for (Shard& shard : m_shards) {
            shard.files.clear();
        }
    }

private:
    static constexpr std::size_t kShards = 64;
    struct Shard {
        std::shared_mutex mutex;
        std::unordered_map<std::string, FileFacts> files;
    };
    std::array<Shard, kShards> m_shards;
};

/// What one track adds to a plan's figures.
struct TrackTally {
    TrackAction::Kind kind = TrackAction::Kind::CannotCopy;
    bool noFileOfItsOwn = false;
    bool moved = false;  // Keep: renamed into its place
    bool converted = false;
    std::uint64_t bytes = 0;
    std::uint64_t oldBytes = 0;
    bool replacesOther = false;  // Copy, Convert: the copy of another name it replaces goes once it is made

    /// Returns whether an earlier copy stays beside the new one while it is made.
    [[nodiscard]] bool replaces() const { return kind == TrackAction::Kind::Update || replacesOther; }
};

/// Returns a decided track's part in the figures.
TrackTally tallyOf(const TrackAction& action)
{
    const bool made = action.kind == TrackAction::Kind::Copy || action.kind == TrackAction::Kind::Convert;
    return {action.kind,
            action.noFileOfItsOwn,
            !action.moveFrom.empty(),
            action.target.has_value(),
            action.bytes,
            action.oldBytes,
            made && action.replacing && action.replacingName != action.copyName};
}

/// Adds (or, with add false, takes back) one track's part in the figures: the one place that
/// counts a track, for a whole plan and for the figures kept between plans.
void tally(PlanFigures& figures, const TrackTally& track, bool add)
{
    const auto apply = [add](auto& total, std::uint64_t amount) {
        using Total = std::remove_reference_t<decltype(total)>;
        total = add ? static_cast<Total>(total + amount) : static_cast<Total>(total - amount);
    };
    if (track.converted && (track.kind == TrackAction::Kind::Convert || track.kind == TrackAction::Kind::Update)) {
        apply(figures.convertCount, 1);
        apply(figures.convertBytes, track.bytes);
    }
    switch (track.kind) {
    case TrackAction::Kind::Keep:
        if (track.moved) {
            apply(figures.moveCount, 1);  // a rename: nothing is copied, nothing more is needed
            apply(figures.moveBytes, track.bytes);
        } else {
            apply(figures.keepCount, 1);
            apply(figures.keepBytes, track.bytes);
        }
        break;
    case TrackAction::Kind::Copy:
    case TrackAction::Kind::Convert:  // counted at its estimated converted size
        apply(figures.copyCount, 1);
        apply(figures.copyBytes, track.bytes);
        apply(figures.bytesNeeded, inBlocks(track.bytes, figures.blockSize));
        if (track.kind == TrackAction::Kind::Convert) {
            apply(figures.convertCopyCount, 1);
            apply(figures.convertBlocks, inBlocks(track.bytes, figures.blockSize));
        } else {
            apply(figures.copyBlocks, inBlocks(track.bytes, figures.blockSize));
        }
        if (track.replacesOther) {
            // Removed once the new copy is made: its room counts at the end, not before.
            apply(figures.removeCount, 1);
            apply(figures.replacedCount, 1);
            apply(figures.removeBytes, track.oldBytes);
            apply(figures.removeBlocks, inBlocks(track.oldBytes, figures.blockSize));
            apply(figures.bytesFreed, inBlocks(track.oldBytes, figures.blockSize));
            apply(figures.replacedBytes, inBlocks(track.oldBytes, figures.blockSize));
        }
        break;
    case TrackAction::Kind::Update:
        // The new copy is made whole beside the old one, which goes only at the rename.
        apply(figures.updateCount, 1);
        apply(figures.updateBytes, track.bytes);
        apply(figures.updateBlocks, inBlocks(track.bytes, figures.blockSize));
        apply(figures.bytesNeeded, inBlocks(track.bytes, figures.blockSize));
        apply(figures.bytesFreed, inBlocks(track.oldBytes, figures.blockSize));
        apply(figures.replacedBytes, inBlocks(track.oldBytes, figures.blockSize));
        break;
    case TrackAction::Kind::CannotCopy:
        apply(figures.cannotCopyCount, 1);
        apply(figures.noFileOfItsOwnCount, track.noFileOfItsOwn ? 1 : 0);
        break;
    }
}

/// Finds whether the export folder is there, and the free space and block size of its file system.
void measureFolder(PlanFigures& figures)
{
    std::error_code error;
    figures.folderExists = fs::is_directory(figures.exportFolder, error);
    if (!figures.folderExists) {
        // The nearest part of the path that is there must be a folder, or the folder can never be made.
        for (fs::path part = figures.exportFolder; !part.empty(); part = part.parent_path()) {
            const fs::file_status status = fs::status(part, error);
            if (fs::exists(status)) {
                figures.folderIsNoFolder = !fs::is_directory(status);
                break;
            }
            if (part == part.parent_path()) {
                break;
            }
        }
    }
    fs::path probe = figures.exportFolder;
    struct statvfs volume {};
    while (::statvfs(probe.c_str(), &volume) != 0 && probe.has_relative_path()) {
        probe = probe.parent_path();
    }
    figures.blockSize = volume.f_frsize != 0 ? volume.f_frsize : volume.f_bsize;
    figures.freeBytes = static_cast<std::uint64_t>(volume.f_bavail) * figures.blockSize;
}

/// Works out what the run leaves of the free space, and whether it fits. Removals come first, so
/// their room is there for the copies; an update makes its new copy whole beside the old one, so
/// the last of them still finds the largest old one, largestReplaced, in place.
void finishFigures(PlanFigures& figures, std::uint64_t largestReplaced)
{
    figures.freeBytesAfter = static_cast<std::int64_t>(figures.freeBytes + figures.bytesFreed) -
                             static_cast<std::int64_t>(figures.bytesNeeded);
    figures.largestReplaced = largestReplaced;
    figures.fits = figures.bytesNeededAtMost() <= figures.bytesAvailable();
}

/// Calls found(copy, bytes) for each copy the record lists as made for the export planned (a run
/// of it that was stopped or failed before its export was saved names it nowhere else), at
/// position in the record, that is a file in the folder now. Only such a copy of a track no
/// longer selected is removed without an earlier export's word: another export's, or one whose
/// making was under way, stays.
template <typename Found>
void forOwnRecordedCopies(const PlanInputs& inputs, const CopyRecord& record, FactsCache& files, Found found)
{
    if (record.damaged() || inputs.exportFile.empty()) {
        return;
    }
    const std::vector<RecordedCopy>& copies = record.copies();
    for (std::size_t position = 0; position < copies.size(); ++position) {
        const RecordedCopy& copy = copies[position];
        if (copy.exportFile != inputs.exportFile || !copy.targetKnown || !isSafeRelativeName(copy.name)) {
            continue;
        }
        const FileFacts facts = files.facts(fs::path(inputs.exportFolder) / copy.name);
        if (!facts.error && facts.regular) {
            found(position, copy, facts.size);
        }
    }
}

/// What every track's decision reads.
struct TrackContext {
    const PlanInputs& inputs;
    FactsCache& files;
    ExportFolder& folder;
    const CopyRecord& record;
    fs::path exportFolder;
    std::string folderUrl;
    const library::detail::CompactStore* targetStore = nullptr;
    bool measureKept = false;

    /// Returns where a source "Location" is here: through the source's rules; without them, as written.
    [[nodiscard]] std::optional<fs::path> sourceFileOf(std::string_view location) const
    {
        if (!inputs.locations.source) {
            return localFileOfLocation(location);
        }
        // The path as mapped is asked for through the facts, which the decision asks for next
        // anyway: one stat; only a file not there as written is looked for in another form.
        std::optional<fs::path> mapped = inputs.locations.source->mappedPath(location);
        if (!mapped) {
            return std::nullopt;
        }
        const FileFacts facts = files.facts(*mapped);
        if (!facts.error || !isMissing(facts.error)) {
            return mapped;
        }
        std::optional<fs::path> file = inputs.locations.source->localFile(location);
        return file ? file : mapped;
    }
    /// Returns where an earlier export's "Location" is here: through its location base; without one, as written.
    [[nodiscard]] std::optional<fs::path> earlierFileOf(std::string_view location) const
    {
        return inputs.locations.earlier ? inputs.locations.earlier->mappedPath(location)
                                        : localFileOfLocation(location);
    }
    /// Returns the name of file, which the earlier export names as track persistentId's copy, when
    /// it is that copy in the export folder: one named after the persistent id directly in it
    /// (ExportFolder::copyOf), or one in a folder below it that the record lists as the track's.
    [[nodiscard]] std::optional<std::string> earlierCopyName(const fs::path& file, std::string_view persistentId) const
    {
        if (record.damaged()) {
            return std::nullopt;  // nothing in the folder is known to be ours
        }
        std::optional<std::string> name = folder.copyOf(file, persistentId);
        if (!name) {
            name = folder.fileBelow(file);
            if (name && record.find(persistentId, *name) == nullptr) {
                name.reset();  // a file below the folder is ours only when the record says so
            }
        }
        return name;
    }
    /// Returns the name of the copy recorded when it is in the folder: named after the track's
    /// persistent id directly in it, or anywhere below it.
    [[nodiscard]] std::optional<std::string> recordedCopyName(const RecordedCopy& recorded,
                                                              std::string_view persistentId) const
    {
        if (record.damaged()) {
            return std::nullopt;
        }
        if (recorded.name.find('/') == std::string::npos) {
            return folder.copyOf(exportFolder / recorded.name, persistentId);
        }
        return folder.fileBelow(exportFolder / recorded.name);
    }
};

/// Returns the URL under which the export names its folder: the location base, or the folder's own.
std::string folderUrlOf(const PlanInputs& inputs)
{
    return inputs.locations.folderUrl.empty() ? fileUrlForDirectory(inputs.exportFolder) : inputs.locations.folderUrl;
}

/// Returns what the decisions of the tracks planned from inputs share, in folder with its record.
TrackContext trackContextFor(const PlanInputs& inputs, FactsCache& files, ExportFolder& folder,
                             const CopyRecord& record)
{
    return TrackContext{
        .inputs = inputs,
        .files = files,
        .folder = folder,
        .record = record,
        .exportFolder = inputs.exportFolder,
        .folderUrl = folderUrlOf(inputs),
        .targetStore = inputs.target ? inputs.target->root().compactStore() : nullptr,
        .measureKept = inputs.measure == Measure::All || inputs.updateChanged,
    };
}

/// The file facts a track's decision needs.
struct TrackFacts {
    FileFacts source;
    FileFacts copy;
    bool sourceDeferred = false;  // action.sourceFile is not looked for yet: an earlier copy serves
};

/// The copy names claimed so far, and the copies the run removes before it copies.
class NameClaims {
public:
    virtual ~NameClaims() = default;
    /// Claims name as ExportFolder::claim does.
    [[nodiscard]] virtual bool claim(std::string_view name, std::string* claimedName) = 0;
    /// Returns whether the run removes the copy called name before it copies.
    [[nodiscard]] virtual bool isRemoved(const std::string& name) = 0;
};

/// The claims of a whole plan, kept by the export folder in the selection's order.
class FolderClaims final : public NameClaims {
public:
    FolderClaims(ExportFolder& folder, const std::unordered_set<std::string>& removed)
        : m_folder(folder), m_removed(removed)
    {}
    bool claim(std::string_view name, std::string* claimedName) override { return m_folder.claim(name, claimedName); }
    bool isRemoved(const std::string& name) override { return m_removed.contains(name); }

private:
    ExportFolder& m_folder;
    const std::unordered_set<std::string>& m_removed;
};

/// Finds, for one selected track, what the earlier export left and what is on disk. Safe on
/// several threads for different tracks.
void lookUpTrack(const TrackContext& context, const SelectedTrack& selected, TrackAction& action, TrackFacts& facts)
{
    const PlanInputs& inputs = context.inputs;
    const std::optional<std::string_view> sourceLocation = selected.track.find("Location").asString();
    // The earlier export's file serves again only when it is this track's copy in the
    // current export folder; files it named elsewhere stay where they are, unused.
    action.earlier = library::getTrackWithPersistentId(selected.persistentId, inputs.target.get());
    const std::optional<std::string_view> location = action.earlier.find("Location").asString();
    const std::optional<fs::path> file = location ? context.earlierFileOf(*location) : std::nullopt;
    std::optional<std::string> copyName = file ? context.earlierCopyName(*file, selected.persistentId) : std::nullopt;
    if (!copyName) {
        // A copy the record lists is ours even when the export that named it was never saved.
        for (const RecordedCopy* recorded : context.record.copiesOf(selected.persistentId)) {
            if ((copyName = context.recordedCopyName(*recorded, selected.persistentId))) {
                action.fromRecord = true;
                break;
            }
        }
    }
    // A copy that serves needs its source only to be compared with it, or when it is made again
    // after all (which decideTrack finds out): till then its source is not looked for.
    facts.sourceDeferred = copyName && !inputs.updateChanged;
    if (const std::optional<fs::path> sourceFile =
            sourceLocation && !facts.sourceDeferred ? context.sourceFileOf(*sourceLocation) : std::nullopt) {
        action.sourceFile = *sourceFile;
    }
    if (copyName) {
        action.recorded = context.record.find(selected.persistentId, *copyName);
        action.kind = TrackAction::Kind::Keep;
        action.earlierCopy = true;
        // An entry read from the target file that is just the source track naming the
        // copy (nothing changed in iTunes since) is filed as it is: the same entry, and
        // far quicker to index and write than a copy of the source's.
        action.unchanged =
            context.targetStore != nullptr && action.earlier.compactStore() == context.targetStore &&
            isSourceWithLocation(action.earlier, selected.track, copyLocationIn(context.folderUrl, *copyName));
        if (context.measureKept || action.fromRecord) {
            facts.copy = context.files.facts(context.exportFolder / *copyName);
        }
        if (inputs.updateChanged && !action.sourceFile.empty()) {
            facts.source = context.files.facts(action.sourceFile);
        }
        action.copyName = std::move(*copyName);
    } else if (!action.sourceFile.empty()) {
        facts.source = context.files.facts(action.sourceFile);
    }
}

/// Returns wanted with " (2)", " (3)", ... before its extension, the first time with number 2.
std::string numberedName(std::string_view wanted, std::size_t number)
{
    const std::size_t slash = wanted.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : wanted.substr(0, slash + 1);
    const std::string_view leaf = wanted.substr(folder.size());
    const std::string extension = copyExtensionOf(leaf);
    const std::string_view stem = leaf.substr(0, leaf.size() - extension.size());
    std::unordered_set<std::string> taken;
    taken.insert(fileNameCaseKey(leaf));
    std::string name;
    for (std::size_t n = 2; n <= number; ++n) {
        name = assignPortableFileNames({WantedFileName{std::string(stem), {}}}, extension, taken).front();
        taken.insert(fileNameCaseKey(name));
    }
    return std::string(folder) + name;
}

/// Returns the first of wanted and its numbered forms that is free in the folder and that no
/// other track of the run has claimed, and claims it; empty when none is (numbered says whether
/// numbered forms are tried at all).
std::string freeName(const ExportFolder& folder, NameClaims& claims, const std::string& wanted, bool numbered)
{
    constexpr std::size_t kMostNumbers = 100;
    for (std::size_t number = 1; number <= (numbered ? kMostNumbers : 1); ++number) {
        std::string name = number == 1 ? wanted : numberedName(wanted, number);
        std::string otherName;
        const ExportFolder::NameUse use = folder.use(name, &otherName);
        const bool free = use == ExportFolder::NameUse::Free ||
                          (use == ExportFolder::NameUse::OtherCase && claims.isRemoved(otherName));
        if (free && claims.claim(name, nullptr)) {
            return name;
        }
    }
    return {};
}

/// Moves a copy that serves to the name it should have now, where that name is free: the
/// readable name the layout gives it, or, with ids, its persistent id's name directly in the
/// export folder. Where the name is not free the copy stays where it is.
void placeCopy(const PlanInputs& inputs, const ExportFolder& folder, NameClaims& claims, const SelectedTrack& selected,
               TrackAction& action)
{
    std::string wanted;
    if (inputs.copyNames == CopyNames::Readable) {
        wanted = action.wantedName;
    } else if (action.copyName.find('/') != std::string::npos) {
        wanted = copyNameFor(selected.persistentId, fs::path(action.copyName).filename()).value_or("");
    }
    if (wanted.empty() || wanted == action.copyName) {
        return;
    }
    std::string name = freeName(folder, claims, wanted, inputs.copyNames == CopyNames::Readable);
    if (!name.empty()) {
        action.moveFrom = std::move(action.copyName);
        action.copyName = std::move(name);
        action.unchanged = false;  // its entry names the new place
    }
}

/// Decides what happens to a track whose earlier copy does not serve: copied, converted, taken
/// as the file already under its copy name, or left out with the reason.
void decideCopy(const PlanInputs& inputs, const ExportFolder& folder, const CopyRecord& record, NameClaims& claims,
                const SelectedTrack& selected, TrackAction& action)
{
    const auto cannot = [&action](CannotCopy reason) {
        action.kind = TrackAction::Kind::CannotCopy;
        action.reason = reason;
    };
    if (action.sourceFile.empty()) {
        cannot(selected.track.find("Location").asString() ? CannotCopy::NotAFile : CannotCopy::NoLocation);
        action.noFileOfItsOwn = hasNoFileOfItsOwn(selected.track);
        return;
    }
    action.target = conversionFor(inputs.conversion, selected.track, action.sourceFile.native());
    if (inputs.copyNames == CopyNames::Readable) {
        // A readable name is never taken from a file already there, which nothing says is ours:
        // the copy takes the next free number instead.
        const bool replacesSameName = action.replacing && action.replacingName == action.wantedName;
        std::string name = action.wantedName.empty() || replacesSameName
                               ? action.wantedName
                               : freeName(folder, claims, action.wantedName, true);
        if (name.empty()) {
            cannot(CannotCopy::UnsafeName);
            return;
        }
        action.copyName = std::move(name);
        action.kind = action.target || replacesSameName ? TrackAction::Kind::Convert : TrackAction::Kind::Copy;
        return;
    }
    std::optional<std::string> copyName = copyNameFor(
        selected.persistentId,
        action.target ? fs::path("copy").replace_extension(extensionOf(action.target->format)) : action.sourceFile);
    if (!copyName) {
        cannot(CannotCopy::UnsafeName);
        return;
    }
    action.copyName = std::move(*copyName);
    // An earlier copy that no longer serves is replaced under its own name, which stays claimed.
    const bool replacesSameName = action.replacing && action.replacingName == action.copyName;
    std::string otherName;
    if (!replacesSameName && !claims.claim(action.copyName, &otherName)) {
        action.otherName = std::move(otherName);
        cannot(CannotCopy::NameTaken);
        return;
    }
    const bool remake = action.target.has_value() || replacesSameName;
    // A file is written over only when it is ours: the earlier export's copy being replaced, or
    // one the record lists as this track's.
    const RecordedCopy* otherExports = nullptr;
    const auto vouched = [&](const std::string& name) {
        if (action.replacing && action.replacingName == name) {
            return true;
        }
        const RecordedCopy* recorded = record.find(selected.persistentId, name);
        if (isOtherExports(recorded, inputs)) {
            otherExports = recorded;
            return false;
        }
        return recorded != nullptr;
    };
    const auto present = [&](const std::string& name) {
        if (!remake) {
            action.kind = TrackAction::Kind::Keep;  // any file under the copy name is taken as it is
        } else if (vouched(name)) {
            action.kind = TrackAction::Kind::Convert;  // a copy of ours that no longer serves is made again
        } else {
            action.otherName = name;
            cannot(otherExports != nullptr ? CannotCopy::OtherExport : CannotCopy::NotOurs);
        }
    };
    switch (folder.use(action.copyName, &otherName)) {
    case ExportFolder::NameUse::Present:
        present(action.copyName);
        break;
    case ExportFolder::NameUse::Occupied:
        cannot(CannotCopy::UnsafeName);
        break;
    case ExportFolder::NameUse::OtherCase:
        if (isCopyNameOf(otherName, selected.persistentId)) {
            // This track's own copy, from a source file whose extension has changed case.
            action.copyName = std::move(otherName);
            present(action.copyName);
        } else if (claims.isRemoved(otherName)) {
            action.kind = action.target ? TrackAction::Kind::Convert : TrackAction::Kind::Copy;  // that file goes first
        } else {
            action.otherName = std::move(otherName);
            cannot(CannotCopy::NameTaken);
        }
        break;
    case ExportFolder::NameUse::Free:
        action.kind = action.target ? TrackAction::Kind::Convert : TrackAction::Kind::Copy;
        break;
    }
}

/// Decides what happens to one selected track, after lookUpTrack, with the names claimed so far.
/// The one place that decides a track, for the run, the dry run and the window alike.
void decideTrack(const TrackContext& context, NameClaims& claims, const SelectedTrack& selected, TrackAction& action,
                 TrackFacts& facts)
{
    const PlanInputs& inputs = context.inputs;
    const auto cannot = [&action](CannotCopy reason) {
        action.kind = TrackAction::Kind::CannotCopy;
        action.reason = reason;
    };
    bool otherExportsCopy = false;
    if (action.earlierCopy) {
        if (action.fromRecord && isOtherExports(action.recorded, inputs) &&
            !copyServes(inputs.conversion, selected.track, action)) {
            // Another export's copy in another format is not this track's copy here: never
            // replaced or removed; the track's own copy is made beside it, unless it has its name.
            action.earlierCopy = false;
            action.fromRecord = false;
            action.recorded = nullptr;
            action.earlier = Value();
            otherExportsCopy = true;
        } else if (!claims.claim(action.copyName, &action.otherName)) {
            cannot(CannotCopy::NameTaken);  // two selected tracks never share one copy: the second is left out
        } else if (!copyServes(inputs.conversion, selected.track, action)) {
            // A copy in another format or at another bit rate than the conversion setting asks
            // for now: made again, and until then the earlier one stays (its name stays claimed).
            action.earlierCopy = false;
            action.unchanged = false;
            action.replacing = true;
            action.replacingName = action.copyName;
        } else {
            if (!action.unchanged) {
                action.target = conversionFor(inputs.conversion, selected.track,
                                              selected.track.find("Location").asString().value_or(""));
                action.convertedKeep = action.target.has_value();
            }
            placeCopy(inputs, context.folder, claims, selected, action);
        }
    }
    if (!action.earlierCopy) {
        if (facts.sourceDeferred) {
            // Made again after all: from its source, looked for now.
            const std::optional<std::string_view> location = selected.track.find("Location").asString();
            if (const std::optional<fs::path> file = location ? context.sourceFileOf(*location) : std::nullopt) {
                action.sourceFile = *file;
            }
            facts.sourceDeferred = false;
        }
        if ((action.replacing || otherExportsCopy) && !action.sourceFile.empty()) {
            facts.source = context.files.facts(action.sourceFile);  // not looked at for a copy taken over
        }
        decideCopy(inputs, context.folder, context.record, claims, selected, action);
        if (action.kind == TrackAction::Kind::Copy || action.kind == TrackAction::Kind::Convert) {
            if (facts.source.error && isMissing(facts.source.error)) {
                cannot(CannotCopy::NotFound);
            } else if (!facts.source.error && !facts.source.regular) {
                cannot(CannotCopy::NotAFile);
            } else {
                action.bytes = facts.source.size;  // a file that cannot be looked at fails in the copy, with the reason
                if (action.kind == TrackAction::Kind::Convert && action.target) {
                    action.bytes = estimatedConvertedBytes(*action.target, selected.track, facts.source.size);
                }
                if (action.replacing && action.replacingName != action.copyName) {
                    // The copy in the former format, removed once this one is in place.
                    const FileFacts old = context.files.facts(context.exportFolder / action.replacingName);
                    action.oldBytes = old.error ? 0 : old.size;
                }
            }
        } else if (action.kind == TrackAction::Kind::Keep && context.measureKept) {
            facts.copy = context.files.facts(context.exportFolder / action.copyName);
        }
    }

    if (action.kind == TrackAction::Kind::Keep) {
        const FileFacts& copy = facts.copy;
        action.bytes = copy.error ? 0 : copy.size;
        // A converted copy differs from its source by design; only a plain copy is compared, and only
        // one the earlier export names: a file found under the copy name is taken as it is.
        if (inputs.updateChanged && action.earlierCopy && !action.sourceFile.empty() && !action.convertedKeep) {
            const FileFacts& source = facts.source;
            const bool changed =
                !source.error && source.regular && !copy.error &&
                (source.size != copy.size ||
                 std::abs(source.modifiedNanoseconds - copy.modifiedNanoseconds) >= kModifiedWindowNanoseconds);
            if (changed) {
                action.kind = TrackAction::Kind::Update;
                action.oldBytes = copy.size;
                action.bytes = source.size;
            }
        } else if (inputs.updateChanged && action.earlierCopy && !action.sourceFile.empty() &&
                   action.recorded != nullptr && action.recorded->sourceSize &&
                   action.recorded->sourceModifiedNanoseconds) {
            // A converted copy differs from its source by design: the record says what it was made from.
            const FileFacts& source = facts.source;
            const bool changed = !source.error && source.regular &&
                                 (source.size != *action.recorded->sourceSize ||
                                  std::abs(source.modifiedNanoseconds - *action.recorded->sourceModifiedNanoseconds) >=
                                      kModifiedWindowNanoseconds);
            if (changed) {
                action.kind = TrackAction::Kind::Update;
                action.oldBytes = copy.error ? 0 : copy.size;
                action.bytes = estimatedConvertedBytes(*action.target, selected.track, source.size);
            }
        }
    }
    if (!facts.source.error && facts.source.regular) {
        action.sourceSize = facts.source.size;
        action.sourceModifiedNanoseconds = facts.source.modifiedNanoseconds;
    }
}

/// Gives each selected track with a file the readable name the layout gives its copy, all at
/// once, since names that clash are numbered among all of them.
void assignWantedNames(const PlanInputs& inputs, const std::vector<SelectedTrack>& tracks,
                       std::vector<TrackAction>& actions)
{
    // Each track's tags on a few threads; a track without a file, or a Location, wants no name.
    std::vector<std::optional<WantedCopy>> each(tracks.size());
    inParts(tracks.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const TrackAction& action = actions[i];
            std::string storage;
            std::string_view fileName;
            if (!action.sourceFile.empty()) {
                storage = action.sourceFile.filename().native();
                fileName = storage;
            } else if (const std::optional<std::string_view> location = tracks[i].track.find("Location").asString()) {
                fileName = lastSegmentOf(*location, storage);
            } else {
                continue;
            }
            const std::optional<ConversionTarget> target = conversionFor(inputs.conversion, tracks[i].track, fileName);
            std::string extension = target ? "." + std::string(extensionOf(target->format)) : copyExtensionOf(fileName);
            const std::string_view title = fileName.substr(0, fileName.size() - copyExtensionOf(fileName).size());
            each[i] = WantedCopy{readablePlaceOf(tracks[i].track, title.empty() ? tracks[i].persistentId : title),
                                 std::move(extension), tracks[i].persistentId};
        }
    });
    std::vector<WantedCopy> wanted;
    std::vector<std::size_t> positions;
    wanted.reserve(tracks.size());
    positions.reserve(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (each[i]) {
            wanted.push_back(std::move(*each[i]));
            positions.push_back(i);
        }
    }
    std::vector<std::string> names = assignReadableNames(wanted);
    for (std::size_t k = 0; k < positions.size(); ++k) {
        actions[positions[k]].wantedName = std::move(names[k]);
    }
}

std::uint64_t sizeOf(Value track)
{
    return static_cast<std::uint64_t>(std::max<std::int64_t>(0, track.find("Size").asInteger().value_or(0)));
}

/// The copy of ours that the earlier export's entry names in the export folder, when there is one.
std::optional<std::string> earlierCopyOf(const TrackContext& context, Value entry, std::string_view persistentId,
                                         std::string_view* location, fs::path* file)
{
    const std::optional<std::string_view> named = entry.find("Location").asString();
    std::optional<fs::path> local = named ? context.earlierFileOf(*named) : std::nullopt;
    std::optional<std::string> name = local ? context.earlierCopyName(*local, persistentId) : std::nullopt;
    if (name) {
        *location = *named;
        *file = std::move(*local);
    }
    return name;
}

/// Adds (or takes back) removed copies' part in the figures: count of them, bytes in all, and
/// blocks in all.
void tallyRemovals(PlanFigures& figures, std::size_t count, std::uint64_t bytes, std::uint64_t blocks, bool add)
{
    if (add) {
        figures.removeCount += count;
        figures.removeBytes += bytes;
        figures.removeBlocks += blocks;
        figures.bytesFreed += blocks;
    } else {
        figures.removeCount -= count;
        figures.removeBytes -= bytes;
        figures.removeBlocks -= blocks;
        figures.bytesFreed -= blocks;
    }
}

/// The claims of one track alone: what it claims is kept, so that tracks contending for one name
/// are found out, and asking which copies are removed marks a decision that depends on the others.
class TrackClaims final : public NameClaims {
public:
    bool claim(std::string_view name, std::string* claimedName) override
    {
        std::u32string key = copyNameCaseKey(name);
        for (const auto& [claimedKey, claimed] : m_claimed) {
            if (claimedKey == key) {
                if (claimedName != nullptr) {
                    *claimedName = claimed;
                }
                return false;
            }
        }
        m_claimed.emplace_back(std::move(key), std::string(name));
        return true;
    }
    bool isRemoved(const std::string&) override
    {
        m_askedRemoved = true;
        return false;
    }

    std::vector<std::pair<std::u32string, std::string>> m_claimed;
    bool m_askedRemoved = false;
};

/// Returns whether two location maps find every Location alike: the same rules in the same order.
bool sameRules(const std::shared_ptr<const LocationMap>& left, const std::shared_ptr<const LocationMap>& right)
{
    if (!left || !right || left == right) {
        return left == right;
    }
    return std::equal(left->rules().begin(), left->rules().end(), right->rules().begin(), right->rules().end(),
                      [](const LocationRule& one, const LocationRule& other) {
                          return one.from.kind == other.from.kind && one.from.segments == other.from.segments &&
                                 one.to == other.to && one.origin == other.origin;
                      });
}

struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

/// The figures of the plans made so far from one source, kept with what they are made of: each
/// row's tracks, each track's decision and its part in the figures. A tick adds the row's tracks
/// not selected before, an untick takes back those it alone selected, so a plan after a tick
/// works out only that row. The figures are sums, so the selection's order does not matter as
/// long as no two selected tracks contend for one copy name or id; where they do, the order
/// decides, and the caller makes the whole plan.
class Replanning {
public:
    explicit Replanning(const library::LibraryPtr& source) : m_source(source), m_document(source.get())
    {
        const Value tracks = source->root().find("Tracks");
        m_slots.reserve(tracks.size());
        m_positionOfNode.reserve(tracks.size());
        m_positionOfId.reserve(tracks.size());
        for (const library::Entry entry : tracks.entries()) {
            const auto position = static_cast<std::uint32_t>(m_slots.size());
            Slot& slot = m_slots.emplace_back();
            slot.track = entry.value;
            slot.size = sizeOf(entry.value);
            m_positionOfNode.emplace(entry.value.compactIndex(), position);
            const std::optional<std::string_view> persistentId = library::getPersistentIdFromTrack(entry.value);
            const std::optional<std::int64_t> trackId = library::getIdFromTrack(entry.value);
            slot.selectable = persistentId && trackId;
            slot.trackId = trackId.value_or(0);
            slot.persistentId = persistentId.value_or("");
            // A track that every row reaches under its own id, filed under it, with a persistent id
            // of its own: whichever row reaches it first, it is selected the same.
            slot.clean = slot.selectable && library::getTrackWithId(trackId, m_document).sameNode(entry.value);
            if (persistentId) {
                const auto [first, inserted] = m_positionOfId.try_emplace(*persistentId, position);
                if (!inserted) {
                    slot.clean = false;
                    m_slots[first->second].clean = false;
                }
            }
        }
    }

    [[nodiscard]] bool isFor(const library::LibraryPtr& source) const { return m_source.lock() == source; }

    /// Takes the ticked rows of lists as the selection: rows ticked since are added, rows no longer ticked taken back.
    void applyTicks(const SelectionLists& lists)
    {
        ++m_epoch;
        for (const SelectionRow& row : lists.playlists) {
            if (const std::optional<std::string_view> persistentId = getPersistentIdFromPlaylist(row);
                row.selected && persistentId) {
                auto found = m_playlists.find(*persistentId);
                if (found == m_playlists.end()) {
                    found = m_playlists.emplace(std::string(*persistentId), playlistRow(*persistentId)).first;
                }
                mark(found->second);
            }
        }
        for (const SelectionRow& row : lists.artists) {
            if (row.selected && row.withoutArtist) {
                if (!m_withoutArtist) {
                    m_withoutArtist = withoutArtistRow();
                }
                mark(*m_withoutArtist);
            } else if (row.selected) {
                auto found = m_artists.find(row.nameAsRead);
                if (found == m_artists.end()) {
                    found = m_artists.emplace(row.nameAsRead, artistRow(row.nameAsRead)).first;
                }
                mark(found->second);
            }
        }
        for (auto* rows : {&m_playlists, &m_artists}) {
            for (auto& [key, row] : *rows) {
                if (row.ticked && row.seen != m_epoch) {
                    untick(row);
                }
            }
        }
        if (m_withoutArtist && m_withoutArtist->ticked && m_withoutArtist->seen != m_epoch) {
            untick(*m_withoutArtist);
        }
    }

    /// Forgets every decision: they are made again when next asked for.
    void dropDecisions() { m_decided = false; }

    /// Decides the selected tracks not decided yet under context, and brings the figures in step
    /// with the selection. Decisions made under another target, folder, setting or block size are
    /// dropped first.
    void decide(const TrackContext& context, FactsCache& files, const std::shared_ptr<ExportFolder>& folder,
                std::uint64_t blockSize)
    {
        const PlanInputs& inputs = context.inputs;
        const bool same = m_decided && m_target == inputs.target.get() &&
                          (m_target == nullptr || !m_targetAlive.expired()) && m_folder == folder &&
                          m_exportFolder == inputs.exportFolder && m_updateChanged == inputs.updateChanged &&
                          m_conversion == inputs.conversion && m_copyNames == inputs.copyNames &&
                          m_measure == inputs.measure && m_exportFile == inputs.exportFile &&
                          m_sync.blockSize == blockSize && m_locations.folderUrl == inputs.locations.folderUrl &&
                          sameRules(m_locations.source, inputs.locations.source) &&
                          sameRules(m_locations.earlier, inputs.locations.earlier);
        if (!same) {
            resetDecisions(context, files, folder, blockSize);
        }
        std::vector<std::uint32_t> undecided;
        for (const std::uint32_t position : m_pending) {
            Slot& slot = m_slots[position];
            slot.pending = false;
            const bool selected = slot.rows > 0;
            if (selected == slot.counted) {
                continue;
            }
            if (!selected || slot.decided) {
                count(slot, selected);
            } else {
                undecided.push_back(position);
            }
        }
        m_pending.clear();
        if (undecided.empty()) {
            return;
        }

        std::vector<SelectedTrack> tracks;
        tracks.reserve(undecided.size());
        for (const std::uint32_t position : undecided) {
            const Slot& slot = m_slots[position];
            tracks.push_back(SelectedTrack{slot.trackId, slot.persistentId, slot.track});
        }
        std::vector<TrackAction> actions(tracks.size());
        std::vector<TrackFacts> facts(tracks.size());
        inParts(tracks.size(), [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                lookUpTrack(context, tracks[i], actions[i], facts[i]);
            }
        });
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            TrackClaims claims;
            decideTrack(context, claims, tracks[i], actions[i], facts[i]);
            Slot& slot = m_slots[undecided[i]];
            const TrackAction& action = actions[i];
            slot.tally = tallyOf(action);
            slot.dependsOnOthers = claims.m_askedRemoved || claims.m_claimed.size() > slot.claimKeys.size();
            slot.claimCount = static_cast<std::uint8_t>(std::min(claims.m_claimed.size(), slot.claimKeys.size()));
            for (std::size_t k = 0; k < slot.claimCount; ++k) {
                slot.claimKeys[k] = std::hash<std::u32string>{}(claims.m_claimed[k].first);
            }
            slot.decided = true;
            count(slot, true);
        }
    }

    /// Returns whether the figures kept may differ from the whole plan's: tracks of the selection
    /// contend for an id or a copy name, or a decision depends on which copies are removed.
    [[nodiscard]] bool needsWholePlan(bool synchronizing) const
    {
        return m_uncleanTicked > 0 || (synchronizing && (m_claimConflicts > 0 || m_dependents > 0));
    }

    /// Gives figures the selection's count and bytes, and, after decide(), the synchronizing figures.
    void fill(PlanFigures& figures, std::uint64_t* largestReplaced) const
    {
        figures.selectedCount = m_selectedCount;
        figures.selectedBytes = m_selectedBytes;
        if (!figures.synchronizing) {
            return;
        }
        figures.copyCount = m_sync.copyCount;
        figures.keepCount = m_sync.keepCount;
        figures.updateCount = m_sync.updateCount;
        figures.cannotCopyCount = m_sync.cannotCopyCount;
        figures.removeCount = m_sync.removeCount;
        figures.replacedCount = m_sync.replacedCount;
        figures.moveCount = m_sync.moveCount;
        figures.moveBytes = m_sync.moveBytes;
        figures.copyBytes = m_sync.copyBytes;
        figures.keepBytes = m_sync.keepBytes;
        figures.updateBytes = m_sync.updateBytes;
        figures.removeBytes = m_sync.removeBytes;
        figures.convertCount = m_sync.convertCount;
        figures.convertBytes = m_sync.convertBytes;
        figures.noFileOfItsOwnCount = m_sync.noFileOfItsOwnCount;
        figures.convertCopyCount = m_sync.convertCopyCount;
        figures.copyBlocks = m_sync.copyBlocks;
        figures.convertBlocks = m_sync.convertBlocks;
        figures.updateBlocks = m_sync.updateBlocks;
        figures.removeBlocks = m_sync.removeBlocks;
        figures.bytesNeeded = m_sync.bytesNeeded;
        figures.bytesFreed = m_sync.bytesFreed;
        figures.replacedBytes = m_sync.replacedBytes;
        *largestReplaced = m_replaced.empty() ? 0 : m_replaced.rbegin()->first;
    }

private:
    struct Slot {
        Value track;
        std::string_view persistentId;
        std::int64_t trackId = 0;
        std::uint64_t size = 0;
        std::uint32_t rows = 0;  // the ticked rows that reach it
        bool selectable = false;
        bool clean = false;
        bool pending = false;  // its selection changed since the figures were brought in step
        bool counted = false;  // its part is in the synchronizing figures
        bool decided = false;
        bool dependsOnOthers = false;
        std::uint8_t claimCount = 0;
        std::array<std::uint64_t, 2> claimKeys{};  // a track claims its copy's name and, replacing one, its new name
        TrackTally tally;
        // The earlier export's copies under its persistent id, removed while it is not selected.
        std::size_t removableCount = 0;
        std::uint64_t removableBytes = 0;
        std::uint64_t removableBlocks = 0;
    };
    struct Row {
        std::vector<std::uint32_t> positions;  // its clean tracks, each once
        std::size_t unclean = 0;               // its other selectable tracks
        bool ticked = false;
        std::uint64_t seen = 0;
    };

    Row playlistRow(std::string_view persistentId)
    {
        Row row;
        const Value playlist = library::getPlaylistWithPersistentId(persistentId, m_document);
        for (const Value item : playlist.find("Playlist Items").elements()) {
            const std::optional<std::int64_t> trackId = library::getIdFromTrack(item);
            const Value track = library::getTrackWithId(trackId, m_document);
            const auto position = track ? m_positionOfNode.find(track.compactIndex()) : m_positionOfNode.end();
            if (position == m_positionOfNode.end() || !library::getPersistentIdFromTrack(track)) {
                continue;  // selects nothing
            }
            addTo(row, position->second);
        }
        finish(row);
        return row;
    }

    Row artistRow(std::string_view name)
    {
        if (!m_artistsIndexed) {
            for (std::uint32_t position = 0; position < m_slots.size(); ++position) {
                if (const std::optional<std::string_view> artist = m_slots[position].track.find("Artist").asString();
                    artist && m_slots[position].selectable) {
                    m_byArtist[*artist].push_back(position);
                }
            }
            m_artistsIndexed = true;
        }
        Row row;
        const auto found = m_byArtist.find(name);
        if (found != m_byArtist.end()) {
            for (const std::uint32_t position : found->second) {
                addTo(row, position);
            }
        }
        finish(row);
        return row;
    }

    Row withoutArtistRow()
    {
        Row row;
        for (std::uint32_t position = 0; position < m_slots.size(); ++position) {
            if (m_slots[position].selectable && !m_slots[position].track.find("Artist")) {
                addTo(row, position);
            }
        }
        finish(row);
        return row;
    }

    void addTo(Row& row, std::uint32_t position) const
    {
        if (m_slots[position].clean) {
            row.positions.push_back(position);
        } else {
            ++row.unclean;
        }
    }

    static void finish(Row& row)
    {
        std::sort(row.positions.begin(), row.positions.end());
        row.positions.erase(std::unique(row.positions.begin(), row.positions.end()), row.positions.end());
    }

    void mark(Row& row)
    {
        row.seen = m_epoch;
        if (row.ticked) {
            return;
        }
        row.ticked = true;
        m_uncleanTicked += row.unclean;
        for (const std::uint32_t position : row.positions) {
            if (m_slots[position].rows++ == 0) {
                selectionChanged(position, true);
            }
        }
    }

    void untick(Row& row)
    {
        row.ticked = false;
        m_uncleanTicked -= row.unclean;
        for (const std::uint32_t position : row.positions) {
            if (--m_slots[position].rows == 0) {
                selectionChanged(position, false);
            }
        }
    }

    void selectionChanged(std::uint32_t position, bool selected)
    {
        Slot& slot = m_slots[position];
        if (selected) {
            ++m_selectedCount;
            m_selectedBytes += slot.size;
        } else {
            --m_selectedCount;
            m_selectedBytes -= slot.size;
        }
        if (!slot.pending) {
            slot.pending = true;
            m_pending.push_back(position);
        }
    }

    void resetDecisions(const TrackContext& context, FactsCache& files, const std::shared_ptr<ExportFolder>& folder,
                        std::uint64_t blockSize)
    {
        const PlanInputs& inputs = context.inputs;
        m_decided = true;
        m_target = inputs.target.get();
        m_targetAlive = inputs.target;
        m_folder = folder;
        m_exportFolder = inputs.exportFolder;
        m_updateChanged = inputs.updateChanged;
        m_conversion = inputs.conversion;
        m_copyNames = inputs.copyNames;
        m_measure = inputs.measure;
        m_exportFile = inputs.exportFile;
        m_locations = inputs.locations;
        m_sync = PlanFigures{};
        m_sync.blockSize = blockSize;
        m_replaced.clear();
        m_claimUse.clear();
        m_claimConflicts = 0;
        m_dependents = 0;
        m_pending.clear();
        for (std::uint32_t position = 0; position < m_slots.size(); ++position) {
            Slot& slot = m_slots[position];
            slot.counted = false;
            slot.decided = false;
            slot.removableCount = 0;
            slot.removableBytes = 0;
            slot.removableBlocks = 0;
            slot.pending = slot.rows > 0;
            if (slot.pending) {
                m_pending.push_back(position);
            }
        }
        // Every copy of the earlier export is removed while its track is not selected; none is yet.
        std::vector<bool> counted(context.record.copies().size());  // by position in the record
        if (inputs.target) {
            for (const library::Entry entry : inputs.target->root().find("Tracks").entries()) {
                const std::optional<std::string_view> persistentId = library::getPersistentIdFromTrack(entry.value);
                std::string_view location;
                fs::path file;
                const std::optional<std::string> name =
                    persistentId ? earlierCopyOf(context, entry.value, *persistentId, &location, &file) : std::nullopt;
                if (!name) {
                    continue;
                }
                const FileFacts facts = files.facts(context.exportFolder / *name);
                addRemovable(*persistentId, facts.error ? 0 : facts.size, blockSize);
                if (const RecordedCopy* recorded = context.record.find(*persistentId, *name)) {
                    counted[static_cast<std::size_t>(recorded - context.record.copies().data())] = true;
                }
            }
        }
        // So is every copy of this export's own the record lists that the earlier export does not name.
        forOwnRecordedCopies(inputs, context.record, files,
                             [&](std::size_t position, const RecordedCopy& copy, std::uint64_t bytes) {
                                 if (!counted[position]) {
                                     addRemovable(copy.persistentId, bytes, blockSize);
                                 }
                             });
    }

    /// Counts a copy of track persistentId as removed, and as the track's to keep once it is selected.
    void addRemovable(std::string_view persistentId, std::uint64_t bytes, std::uint64_t blockSize)
    {
        const std::uint64_t blocks = inBlocks(bytes, blockSize);
        tallyRemovals(m_sync, 1, bytes, blocks, true);
        const auto track = m_positionOfId.find(persistentId);
        if (track != m_positionOfId.end()) {
            Slot& slot = m_slots[track->second];
            ++slot.removableCount;
            slot.removableBytes += bytes;
            slot.removableBlocks += blocks;
        }
    }

    /// Adds a decided track's part to the figures, or takes it back.
    void count(Slot& slot, bool add)
    {
        slot.counted = add;
        tally(m_sync, slot.tally, add);
        tallyRemovals(m_sync, slot.removableCount, slot.removableBytes, slot.removableBlocks, !add);
        if (slot.tally.replaces()) {
            const std::uint64_t blocks = inBlocks(slot.tally.oldBytes, m_sync.blockSize);
            if (add) {
                ++m_replaced[blocks];
            } else if (--m_replaced[blocks] == 0) {
                m_replaced.erase(blocks);
            }
        }
        m_dependents =
            add ? m_dependents + (slot.dependsOnOthers ? 1 : 0) : m_dependents - (slot.dependsOnOthers ? 1 : 0);
        for (std::size_t k = 0; k < slot.claimCount; ++k) {
            std::uint32_t& users = m_claimUse[slot.claimKeys[k]];
            if (add) {
                m_claimConflicts += ++users == 2 ? 1 : 0;
            } else {
                m_claimConflicts -= users-- == 2 ? 1 : 0;
                if (users == 0) {
                    m_claimUse.erase(slot.claimKeys[k]);
                }
            }
        }
    }

    std::weak_ptr<const library::LibraryDocument> m_source;
    const library::LibraryDocument* m_document;
    std::vector<Slot> m_slots;  // by position in the source's "Tracks"
    std::unordered_map<std::uint32_t, std::uint32_t> m_positionOfNode;
    std::unordered_map<std::string_view, std::uint32_t> m_positionOfId;
    std::unordered_map<std::string_view, std::vector<std::uint32_t>> m_byArtist;
    bool m_artistsIndexed = false;
    std::unordered_map<std::string, Row, TransparentHash, std::equal_to<>> m_playlists;
    std::unordered_map<std::string, Row, TransparentHash, std::equal_to<>> m_artists;
    std::optional<Row> m_withoutArtist;  // the row of the tracks without an "Artist", once ticked
    std::uint64_t m_epoch = 0;
    std::size_t m_selectedCount = 0;
    std::uint64_t m_selectedBytes = 0;
    std::size_t m_uncleanTicked = 0;
    std::vector<std::uint32_t> m_pending;

    // What the decisions were made under.
    bool m_decided = false;
    const library::LibraryDocument* m_target = nullptr;
    std::weak_ptr<const library::LibraryDocument> m_targetAlive;
    std::shared_ptr<ExportFolder> m_folder;
    std::string m_exportFolder;
    bool m_updateChanged = false;
    ConversionSettings m_conversion;
    CopyNames m_copyNames = CopyNames::Ids;
    Measure m_measure = Measure::All;
    std::string m_exportFile;
    ExportLocations m_locations;

    PlanFigures m_sync;                               // the synchronizing figures of the counted tracks
    std::map<std::uint64_t, std::size_t> m_replaced;  // the blocks of the copies updates replace, with their number
    std::unordered_map<std::uint64_t, std::uint32_t> m_claimUse;  // counted tracks claiming each name key
    std::size_t m_claimConflicts = 0;                             // name keys claimed by more than one of them
    std::size_t m_dependents = 0;  // counted tracks whose decision depends on the removals
};

/// Joins a helper thread when the scope is left, also by an exception.
struct JoinOnExit {
    explicit JoinOnExit(std::thread& helper) : thread(helper) {}
    JoinOnExit(const JoinOnExit&) = delete;
    JoinOnExit& operator=(const JoinOnExit&) = delete;
    ~JoinOnExit()
    {
        if (thread.joinable()) {
            thread.join();
        }
    }
    std::thread& thread;
};

}  // namespace

struct PlanCache::State {
    /// Returns the export folder at path, listed the first time it is asked for.
    ExportFolder& folderAt(const std::string& path)
    {
        if (!folder || folder->path() != fs::path(path)) {
            // The record is read on a helper thread while the folder is listed.
            CopyRecord read;
            {
                std::thread reader;
                const JoinOnExit joined(reader);
                if (!library::startThread(reader, [&read, &path] { read = CopyRecord::readFrom(path); })) {
                    read = CopyRecord::readFrom(path);
                }
                folder = std::make_shared<ExportFolder>(path);
            }
            record = std::make_shared<const CopyRecord>(std::move(read));
        }
        return *folder;
    }

    FactsCache files;
    std::shared_ptr<ExportFolder> folder;
    std::shared_ptr<const CopyRecord> record;  // read with the folder's listing
    std::unique_ptr<Replanning> replanning;
};

PlanCache::PlanCache() : m_state(std::make_unique<State>()) {}
PlanCache::~PlanCache() = default;

void PlanCache::forget()
{
    m_state->files.clear();
    m_state->folder.reset();
    m_state->record.reset();
    m_state->replanning.reset();
}

std::shared_ptr<ExportFolder> SyncPlanner::folderOf(PlanCache& cache)
{
    return cache.m_state->folder;
}

std::shared_ptr<const CopyRecord> SyncPlanner::recordOf(PlanCache& cache)
{
    return cache.m_state->record;
}

SyncPlan SyncPlanner::plan(const PlanInputs& inputs, PlanCache* cache)
{
    PlanCache ownCache;
    PlanCache::State& known = *(cache != nullptr ? cache : &ownCache)->m_state;

    SyncPlan plan;
    plan.synchronizing = inputs.synchronizing;
    plan.exportFolder = inputs.exportFolder;
    // No lists select nothing (the figures ask for a whole plan when they have none).
    static const SelectionLists kNoLists;
    plan.selection = selectTracks(inputs.lists != nullptr ? *inputs.lists : kNoLists, inputs.source.get());
    const std::vector<SelectedTrack>& tracks = plan.selection.tracks();
    plan.selectedCount = tracks.size();
    for (const SelectedTrack& selected : tracks) {
        plan.selectedBytes += sizeOf(selected.track);
    }
    if (!inputs.synchronizing) {
        return plan;
    }

    ExportFolder& folder = known.folderAt(inputs.exportFolder);
    folder.clearClaims();
    measureFolder(plan);
    const TrackContext context = trackContextFor(inputs, known.files, folder, *known.record);

    // Only a copy of ours in the current export folder goes; a file the target names elsewhere
    // (the user's own library, a former export folder) stays.
    std::unordered_set<std::string> removedNames;
    if (inputs.target) {
        for (const library::Entry entry : inputs.target->root().find("Tracks").entries()) {
            const std::optional<std::string_view> persistentId = library::getPersistentIdFromTrack(entry.value);
            if (!persistentId || plan.selection.containsPersistentId(*persistentId)) {
                continue;
            }
            Removal removal;
            const std::optional<std::string> name =
                earlierCopyOf(context, entry.value, *persistentId, &removal.location, &removal.file);
            if (!name) {
                continue;
            }
            removal.persistentId = *persistentId;
            removal.name = *name;
            removal.earlier = entry.value;
            const FileFacts facts = known.files.facts(fs::path(inputs.exportFolder) / *name);
            removal.bytes = facts.error ? 0 : facts.size;
            removedNames.insert(*name);
            tallyRemovals(plan, 1, removal.bytes, inBlocks(removal.bytes, plan.blockSize), true);
            plan.removals.push_back(std::move(removal));
        }
    }
    // A copy the record lists as this export's own goes too while its track is not selected,
    // though no saved export names it (the run that made it was stopped before saving).
    forOwnRecordedCopies(inputs, *known.record, known.files,
                         [&](std::size_t /*position*/, const RecordedCopy& copy, std::uint64_t bytes) {
                             if (plan.selection.containsPersistentId(copy.persistentId) ||
                                 !removedNames.insert(copy.name).second) {
                                 return;
                             }
                             Removal removal;
                             removal.persistentId = copy.persistentId;
                             removal.name = copy.name;
                             removal.file = fs::path(inputs.exportFolder) / copy.name;
                             removal.bytes = bytes;
                             tallyRemovals(plan, 1, bytes, inBlocks(bytes, plan.blockSize), true);
                             plan.removals.push_back(std::move(removal));
                         });

    // What the earlier export left for each track and what is on disk, found on a few threads:
    // on a large export each track waits for lookups and the filesystem.
    plan.actions.resize(tracks.size());
    std::vector<TrackFacts> facts(tracks.size());
    inParts(tracks.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            lookUpTrack(context, tracks[i], plan.actions[i], facts[i]);
        }
    });

    if (inputs.copyNames == CopyNames::Readable) {
        assignWantedNames(inputs, tracks, plan.actions);
    }

    // The names are claimed in the selection's order, so the track reached first keeps a name.
    folder.reserveClaims(tracks.size());
    FolderClaims claims(folder, removedNames);
    std::uint64_t largestReplaced = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        TrackAction& action = plan.actions[i];
        decideTrack(context, claims, tracks[i], action, facts[i]);
        const TrackTally part = tallyOf(action);
        tally(plan, part, true);
        if (part.replaces()) {
            largestReplaced = std::max(largestReplaced, inBlocks(action.oldBytes, plan.blockSize));
        }
    }
    finishFigures(plan, largestReplaced);
    return plan;
}

PlanFigures SyncPlanner::figures(const PlanInputs& inputs, PlanCache& cache)
{
    PlanCache::State& known = *cache.m_state;
    // The figures of a whole plan, without its lists of actions.
    const auto wholePlan = [&inputs, &cache] {
        return PlanFigures(plan(inputs, &cache));  // NOLINT(cppcoreguidelines-slicing)
    };
    // Tracks are told apart by their place in a document read from a file.
    if (inputs.lists == nullptr || !inputs.source || inputs.source->root().find("Tracks").compactStore() == nullptr) {
        return wholePlan();
    }
    // Readable names are numbered among all the selected tracks: each plan names them all.
    if (inputs.synchronizing && inputs.copyNames == CopyNames::Readable) {
        return wholePlan();
    }
    if (!known.replanning || !known.replanning->isFor(inputs.source)) {
        known.replanning = std::make_unique<Replanning>(inputs.source);
    }
    Replanning& replanning = *known.replanning;
    replanning.applyTicks(*inputs.lists);

    PlanFigures figures;
    figures.synchronizing = inputs.synchronizing;
    figures.exportFolder = inputs.exportFolder;
    std::uint64_t largestReplaced = 0;
    if (!inputs.synchronizing) {
        replanning.dropDecisions();  // no file is looked at without synchronizing
        if (replanning.needsWholePlan(false)) {
            return wholePlan();
        }
        replanning.fill(figures, &largestReplaced);
        return figures;
    }
    ExportFolder& folder = known.folderAt(inputs.exportFolder);
    measureFolder(figures);
    const TrackContext context = trackContextFor(inputs, known.files, folder, *known.record);
    replanning.decide(context, known.files, known.folder, figures.blockSize);
    if (replanning.needsWholePlan(true)) {
        return wholePlan();
    }
    replanning.fill(figures, &largestReplaced);
    finishFigures(figures, largestReplaced);
    return figures;
}

std::string describePlan(const PlanFigures& plan, const Texts& texts)
{
    const auto count = [&texts](std::uint64_t n) { return formatCount(n, texts); };
    const auto bytes = [&texts](std::uint64_t n) { return formatByteSize(n, texts); };
    const std::string separator = texts.text(text::kPlanSeparator);
    const std::string listSeparator = texts.text(text::kPlanListSeparator);
    //% "%1 track, %2"
    //% "%1 tracks, %2"
    const std::string_view selectedKey = plan.selectedCount == 1 ? text::kPlanSelectedOne : text::kPlanSelected;
    std::string line = formatText(texts.text(selectedKey), {count(plan.selectedCount), bytes(plan.selectedBytes)});
    if (!plan.synchronizing) {
        return line;
    }
    // Every kind of work in the order a run does it, each at what it takes on the folder's drive,
    // so that the figures add up to what the fit check and its message say.
    std::string conversionsAndUpdates;
    if (plan.convertCopyCount > 0) {
        //% "convert %1 (about %2)"
        conversionsAndUpdates += listSeparator + formatText(texts.text(text::kPlanConvert),
                                                            {count(plan.convertCopyCount), bytes(plan.convertBlocks)});
    }
    if (plan.updateCount > 0) {
        //% "update %1 (%2)"
        conversionsAndUpdates += listSeparator + formatText(texts.text(text::kPlanUpdate),
                                                            {count(plan.updateCount), bytes(plan.updateBlocks)});
    }
    //% "copy %1 (%2)%3, remove %4 (%5), keep %6"
    line += separator +
            formatText(texts.text(text::kPlanSync),
                       {count(plan.copyCount - plan.convertCopyCount), bytes(plan.copyBlocks), conversionsAndUpdates,
                        count(plan.removeCount), bytes(plan.removeBlocks), count(plan.keepCount)});
    if (plan.moveCount > 0) {
        //% "move %1"
        line += listSeparator + formatText(texts.text(text::kPlanMove), {count(plan.moveCount)});
    }
    if (plan.cannotCopyCount > 0) {
        const std::size_t ownFiles = plan.cannotCopyCount - plan.noFileOfItsOwnCount;
        if (ownFiles > 0) {
            //% "%1 cannot be copied"
            line += listSeparator + formatText(texts.text(text::kPlanCannotCopy), {count(ownFiles)});
        }
        if (plan.noFileOfItsOwnCount > 0) {
            //% "%1 streams or cloud tracks without a file"
            line +=
                listSeparator + formatText(texts.text(text::kPlanNoFileOfItsOwn), {count(plan.noFileOfItsOwnCount)});
        }
    }
    if (plan.folderIsNoFolder) {
        //% "the export folder is not a folder: a file has its name or the name of a folder above it"
        line += separator + texts.text(text::kPlanFolderIsNoFolder);
    } else if (!plan.folderExists) {
        //% "the export folder is not there; is its drive connected?"
        line += separator + texts.text(text::kPlanFolderMissing);
    } else if (!plan.fits) {
        //% "will not fit: needs %1, only %2 free"
        line += separator + formatText(texts.text(text::kPlanWillNotFit),
                                       {bytes(plan.bytesNeededAtMost()), bytes(plan.bytesAvailable())});
    } else {
        //% "%1 free after"
        line +=
            separator + formatText(texts.text(text::kPlanFreeAfter),
                                   {bytes(static_cast<std::uint64_t>(std::max<std::int64_t>(0, plan.freeBytesAfter)))});
    }
    return line;
}

std::string_view problemNameOf(library::Value track)
{
    if (const std::optional<std::string_view> location = track.find("Location").asString()) {
        return *location;
    }
    if (const std::optional<std::string_view> name = track.find("Name").asString()) {
        return *name;
    }
    return library::getPersistentIdFromTrack(track).value_or("");
}

std::string cannotCopyProblem(const SelectedTrack& selected, const TrackAction& action, const Texts& texts)
{
    const std::string_view argument = problemNameOf(selected.track);
    if (action.reason == CannotCopy::NotOurs) {
        //% "Could not convert %1: the file %2 in the export folder has the name of its copy, but Quarrow did not
        //% make it; move it elsewhere and export again"
        return formatText(texts.text(text::kMessageCopyNotOurs), {argument, action.otherName});
    }
    if (action.reason == CannotCopy::OtherExport) {
        //% "Could not convert %1: its copy %2 in the export folder was made for another export, in another format or
        //% at another bit rate, and is left to it; give each export a folder of its own"
        return formatText(texts.text(text::kMessageCopyOfOtherExport), {argument, action.otherName});
    }
    if (action.reason == CannotCopy::NameTaken) {
        //% "Could not copy %1: the name of its copy, %2, differs only in letter case from %3 in the export folder"
        return formatText(texts.text(text::kMessageCopyNameTaken), {argument, action.copyName, action.otherName});
    }
    if (action.noFileOfItsOwn) {
        return {};
    }
    std::string_view key;
    switch (action.reason) {
    case CannotCopy::NoLocation:
        //% "it has no file in the library"
        key = text::kCopyReasonNoLocation;
        break;
    case CannotCopy::NotAFile:
        //% "it is not a file on this computer"
        key = text::kCopyReasonNotAFile;
        break;
    case CannotCopy::NotFound:
        //% "not found on this computer"
        key = text::kCopyReasonNotFound;
        break;
    case CannotCopy::UnsafeName:
    case CannotCopy::NameTaken:
    case CannotCopy::NotOurs:
    case CannotCopy::OtherExport:
        //% "its copy cannot have a safe name in the export folder"
        key = text::kCopyReasonUnsafeName;
        break;
    }
    //% "Could not copy %1: %2"
    return formatText(texts.text(text::kMessageCantCopyBecause), {argument, texts.text(key)});
}

std::string noFileOfItsOwnProblem(std::size_t count, const Texts& texts)
{
    //% "%1 track has no file to copy: a stream or a cloud track"
    //% "%1 tracks have no file to copy: streams or cloud tracks"
    const std::string_view key = count == 1 ? text::kMessageNoFileOfItsOwnOne : text::kMessageNoFileOfItsOwn;
    return formatText(texts.text(key), {formatCount(count, texts)});
}

}  // namespace quarrow::core
