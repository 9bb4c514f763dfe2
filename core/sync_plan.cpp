// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync_plan.h"

#include "core/file_url.h"
#include "core/parallel.h"
#include "library/lookups.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <shared_mutex>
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
    const std::optional<fs::path> path = pathFromFileUrl(url);
    decoded = path ? path->filename().string() : std::string(segment);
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
    for (const SelectionRow& row : lists.artists) {
        if (row.selected) {
            names.insert(row.nameAsRead);
        }
    }
    if (names.empty()) {
        return selection;
    }
    for (const library::Entry entry : source->root().find("Tracks").entries()) {
        const std::optional<std::string_view> artist = entry.value.find("Artist").asString();
        if (artist && names.contains(*artist)) {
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
    case CannotCopy::UnsafeName:
    case CannotCopy::NameTaken:
        break;
    }
    return "unsafe-name";
}

bool SyncPlan::removesMost() const
{
    const std::size_t copies = keepCount + updateCount + removals.size();
    return removals.size() > kManyRemovals && removals.size() * 2 > copies;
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

struct PlanCache::State {
    // The facts are kept in shards, each with its own lock, so that the threads of one plan
    // seldom wait for each other.
    static constexpr std::size_t kShards = 64;
    struct Shard {
        std::shared_mutex mutex;
        std::unordered_map<std::string, FileFacts> files;
    };

    /// Returns the facts of file, asking the filesystem only the first time. Safe on several threads.
    FileFacts facts(const fs::path& file)
    {
        const std::string& name = file.native();
        Shard& shard = shards[std::hash<std::string>{}(name) % kShards];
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
        for (Shard& shard : shards) {
            shard.files.clear();
        }
    }

    std::array<Shard, kShards> shards;
    std::shared_ptr<ExportFolder> folder;
};

PlanCache::PlanCache() : m_state(std::make_unique<State>()) {}
PlanCache::~PlanCache() = default;

void PlanCache::forget()
{
    m_state->clear();
    m_state->folder.reset();
}

std::shared_ptr<ExportFolder> SyncPlanner::folderOf(PlanCache& cache)
{
    return cache.m_state->folder;
}

namespace {

/// Decides what happens to a track whose earlier copy does not serve: copied, converted, taken
/// as the file already under its copy name, or left out with the reason.
void decideCopy(const PlanInputs& inputs, ExportFolder& folder, const std::unordered_set<std::string>& removedNames,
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
    if (!replacesSameName && !folder.claim(action.copyName, &otherName)) {
        action.otherName = std::move(otherName);
        cannot(CannotCopy::NameTaken);
        return;
    }
    const bool remake = action.target.has_value() || replacesSameName;
    switch (folder.use(action.copyName, &otherName)) {
    case ExportFolder::NameUse::Present:
        // A copy of ours that no longer serves is made again in its place; any other file under
        // the copy name is taken as it is, never compared or overwritten.
        action.kind = remake ? TrackAction::Kind::Convert : TrackAction::Kind::Keep;
        break;
    case ExportFolder::NameUse::Occupied:
        cannot(CannotCopy::UnsafeName);
        break;
    case ExportFolder::NameUse::OtherCase:
        if (isCopyNameOf(otherName, selected.persistentId)) {
            // This track's own copy, from a source file whose extension has changed case.
            action.copyName = std::move(otherName);
            action.kind = remake ? TrackAction::Kind::Convert : TrackAction::Kind::Keep;
        } else if (removedNames.contains(otherName)) {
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

}  // namespace

SyncPlan SyncPlanner::plan(const PlanInputs& inputs, PlanCache* cache)
{
    PlanCache ownCache;
    PlanCache::State& known = *(cache != nullptr ? cache : &ownCache)->m_state;

    SyncPlan plan;
    plan.synchronizing = inputs.synchronizing;
    plan.exportFolder = inputs.exportFolder;
    plan.selection = selectTracks(*inputs.lists, inputs.source.get());
    const std::vector<SelectedTrack>& tracks = plan.selection.tracks();
    for (const SelectedTrack& selected : tracks) {
        plan.selectedBytes +=
            static_cast<std::uint64_t>(std::max<std::int64_t>(0, selected.track.find("Size").asInteger().value_or(0)));
    }
    if (!inputs.synchronizing) {
        return plan;
    }

    if (!known.folder || known.folder->path() != fs::path(inputs.exportFolder)) {
        known.folder = std::make_shared<ExportFolder>(inputs.exportFolder);
    }
    ExportFolder& folder = *known.folder;
    folder.clearClaims();
    const std::string folderUrl =
        inputs.locations.folderUrl.empty() ? fileUrlForDirectory(inputs.exportFolder) : inputs.locations.folderUrl;
    // Where each Location is here: the source's files through the source's rules, the earlier
    // export's copies through its location base; without maps, each as written.
    const auto sourceFileOf = [&inputs](std::string_view location) -> std::optional<fs::path> {
        if (!inputs.locations.source) {
            return localFileOfLocation(location);
        }
        std::optional<fs::path> file = inputs.locations.source->localFile(location);
        return file ? file : inputs.locations.source->mappedPath(location);
    };
    const auto earlierFileOf = [&inputs](std::string_view location) {
        return inputs.locations.earlier ? inputs.locations.earlier->mappedPath(location)
                                        : localFileOfLocation(location);
    };

    // Only a copy of ours in the current export folder goes; a file the target names elsewhere
    // (the user's own library, a former export folder) stays.
    std::unordered_set<std::string> removedNames;
    if (inputs.target) {
        for (const library::Entry entry : inputs.target->root().find("Tracks").entries()) {
            const std::optional<std::string_view> persistentId = library::getPersistentIdFromTrack(entry.value);
            if (!persistentId || plan.selection.containsPersistentId(*persistentId)) {
                continue;
            }
            const std::optional<std::string_view> location = entry.value.find("Location").asString();
            const std::optional<fs::path> file = location ? earlierFileOf(*location) : std::nullopt;
            const std::optional<std::string> name = file ? folder.copyOf(*file, *persistentId) : std::nullopt;
            if (!name) {
                continue;
            }
            Removal& removal = plan.removals.emplace_back();
            removal.persistentId = *persistentId;
            removal.location = *location;
            removal.file = *file;
            removal.earlier = entry.value;
            const FileFacts facts = known.facts(fs::path(inputs.exportFolder) / *name);
            removal.bytes = facts.error ? 0 : facts.size;
            removedNames.insert(*name);
        }
    }

    // What the earlier export left for each track and what is on disk, found on a few threads:
    // on a large export each track waits for lookups and the filesystem.
    plan.actions.resize(tracks.size());
    const library::detail::CompactStore* targetStore = inputs.target ? inputs.target->root().compactStore() : nullptr;
    const bool measureKept = inputs.measure == Measure::All || inputs.updateChanged;
    std::vector<FileFacts> sourceFacts(tracks.size());
    std::vector<FileFacts> copyFacts(tracks.size());
    inParts(tracks.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            TrackAction& action = plan.actions[i];
            const SelectedTrack& selected = tracks[i];
            const std::optional<std::string_view> sourceLocation = selected.track.find("Location").asString();
            if (const std::optional<fs::path> file = sourceLocation ? sourceFileOf(*sourceLocation) : std::nullopt) {
                action.sourceFile = *file;
            }
            // The earlier export's file serves again only when it is this track's copy in the
            // current export folder; files it named elsewhere stay where they are, unused.
            action.earlier = library::getTrackWithPersistentId(selected.persistentId, inputs.target.get());
            const std::optional<std::string_view> location = action.earlier.find("Location").asString();
            const std::optional<fs::path> file = location ? earlierFileOf(*location) : std::nullopt;
            std::optional<std::string> copyName = file ? folder.copyOf(*file, selected.persistentId) : std::nullopt;
            if (copyName) {
                action.kind = TrackAction::Kind::Keep;
                action.earlierCopy = true;
                // An entry read from the target file that is just the source track naming the
                // copy (nothing changed in iTunes since) is filed as it is: the same entry, and
                // far quicker to index and write than a copy of the source's.
                action.unchanged =
                    targetStore != nullptr && action.earlier.compactStore() == targetStore &&
                    isSourceWithLocation(action.earlier, selected.track, copyLocationIn(folderUrl, *copyName));
                if (measureKept) {
                    copyFacts[i] = known.facts(fs::path(inputs.exportFolder) / *copyName);
                }
                if (inputs.updateChanged && !action.sourceFile.empty()) {
                    sourceFacts[i] = known.facts(action.sourceFile);
                }
                action.copyName = std::move(*copyName);
            } else if (!action.sourceFile.empty()) {
                sourceFacts[i] = known.facts(action.sourceFile);
            }
        }
    });

    folder.reserveClaims(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const SelectedTrack& selected = tracks[i];
        TrackAction& action = plan.actions[i];
        const auto cannot = [&action](CannotCopy reason) {
            action.kind = TrackAction::Kind::CannotCopy;
            action.reason = reason;
        };
        if (action.earlierCopy) {
            // Two selected tracks never share one copy: the one reached second is left out.
            if (!folder.claim(action.copyName, &action.otherName)) {
                cannot(CannotCopy::NameTaken);
            } else if (!earlierServes(inputs.conversion, selected.track, action.earlier)) {
                // A copy in another format or at another bit rate than the conversion setting asks
                // for now: made again, and until then the earlier one stays (its name stays claimed).
                action.earlierCopy = false;
                action.unchanged = false;
                action.replacing = true;
                action.replacingName = action.copyName;
            } else if (!action.unchanged && conversionFor(inputs.conversion, selected.track,
                                                          selected.track.find("Location").asString().value_or(""))) {
                action.convertedKeep = true;
            }
        }
        if (!action.earlierCopy) {
            if (action.replacing && !action.sourceFile.empty()) {
                sourceFacts[i] = known.facts(action.sourceFile);  // not looked at for a copy taken over
            }
            decideCopy(inputs, folder, removedNames, selected, action);
            if (action.kind == TrackAction::Kind::Copy || action.kind == TrackAction::Kind::Convert) {
                const FileFacts& facts = sourceFacts[i];
                if (facts.error && isMissing(facts.error)) {
                    cannot(CannotCopy::NotFound);
                } else if (!facts.error && !facts.regular) {
                    cannot(CannotCopy::NotAFile);
                } else {
                    action.bytes = facts.size;  // a file that cannot be looked at fails in the copy, with the reason
                }
            } else if (action.kind == TrackAction::Kind::Keep && measureKept) {
                copyFacts[i] = known.facts(fs::path(inputs.exportFolder) / action.copyName);
            }
        }

        if (action.kind == TrackAction::Kind::Keep) {
            const FileFacts& copy = copyFacts[i];
            action.bytes = copy.error ? 0 : copy.size;
            // A converted copy differs from its source by design; only a plain copy is compared.
            if (inputs.updateChanged && !action.sourceFile.empty() && !action.convertedKeep) {
                const FileFacts& source = sourceFacts[i];
                const bool changed =
                    !source.error && source.regular && !copy.error &&
                    (source.size != copy.size ||
                     std::abs(source.modifiedNanoseconds - copy.modifiedNanoseconds) >= kModifiedWindowNanoseconds);
                if (changed) {
                    action.kind = TrackAction::Kind::Update;
                    action.oldBytes = copy.size;
                    action.bytes = source.size;
                }
            }
        }
    }

    // The free space, and what the run leaves of it: every file takes whole blocks.
    std::error_code error;
    plan.folderExists = fs::is_directory(inputs.exportFolder, error);
    if (!plan.folderExists) {
        // The nearest part of the path that is there must be a folder, or the folder can never be made.
        for (fs::path part = inputs.exportFolder; !part.empty(); part = part.parent_path()) {
            const fs::file_status status = fs::status(part, error);
            if (fs::exists(status)) {
                plan.folderIsNoFolder = !fs::is_directory(status);
                break;
            }
            if (part == part.parent_path()) {
                break;
            }
        }
    }
    fs::path probe = inputs.exportFolder;
    struct statvfs volume {};
    while (::statvfs(probe.c_str(), &volume) != 0 && probe.has_relative_path()) {
        probe = probe.parent_path();
    }
    plan.blockSize = volume.f_frsize != 0 ? volume.f_frsize : volume.f_bsize;
    plan.freeBytes = static_cast<std::uint64_t>(volume.f_bavail) * plan.blockSize;

    for (const TrackAction& action : plan.actions) {
        switch (action.kind) {
        case TrackAction::Kind::Keep:
            ++plan.keepCount;
            plan.keepBytes += action.bytes;
            break;
        case TrackAction::Kind::Copy:
        case TrackAction::Kind::Convert:  // counted at its source's size: a conversion seldom grows a file
            ++plan.copyCount;
            plan.copyBytes += action.bytes;
            plan.bytesNeeded += inBlocks(action.bytes, plan.blockSize);
            break;
        case TrackAction::Kind::Update:
            // The new copy is made whole beside the old one, which goes only at the rename.
            ++plan.updateCount;
            plan.updateBytes += action.bytes;
            plan.bytesNeeded += inBlocks(action.bytes, plan.blockSize);
            plan.bytesFreed += inBlocks(action.oldBytes, plan.blockSize);
            break;
        case TrackAction::Kind::CannotCopy:
            ++plan.cannotCopyCount;
            plan.noFileOfItsOwnCount += action.noFileOfItsOwn ? 1 : 0;
            break;
        }
    }
    for (const Removal& removal : plan.removals) {
        plan.removeBytes += removal.bytes;
        plan.bytesFreed += inBlocks(removal.bytes, plan.blockSize);
    }
    plan.freeBytesAfter =
        static_cast<std::int64_t>(plan.freeBytes + plan.bytesFreed) - static_cast<std::int64_t>(plan.bytesNeeded);
    // Removals come first, so their room is there for the copies; an update makes its new copy
    // whole beside the old one, so the last of them still finds the old one in place.
    std::uint64_t largestReplaced = 0;
    for (const TrackAction& action : plan.actions) {
        if (action.kind == TrackAction::Kind::Update) {
            largestReplaced = std::max(largestReplaced, inBlocks(action.oldBytes, plan.blockSize));
        }
    }
    plan.fits = plan.freeBytesAfter >= static_cast<std::int64_t>(largestReplaced);
    return plan;
}

std::string describePlan(const SyncPlan& plan, const Texts& texts)
{
    const auto count = [&texts](std::uint64_t n) { return formatCount(n, texts); };
    const auto bytes = [&texts](std::uint64_t n) { return formatByteSize(n, texts); };
    const std::string separator = texts.text(text::kPlanSeparator);
    const std::string listSeparator = texts.text(text::kPlanListSeparator);
    //% "%1 tracks, %2"
    std::string line =
        formatText(texts.text(text::kPlanSelected), {count(plan.selection.tracks().size()), bytes(plan.selectedBytes)});
    if (!plan.synchronizing) {
        return line;
    }
    //% "copy %1 (%2), remove %3 (%4), keep %5"
    line += separator + formatText(texts.text(text::kPlanSync),
                                   {count(plan.copyCount), bytes(plan.copyBytes), count(plan.removals.size()),
                                    bytes(plan.removeBytes), count(plan.keepCount)});
    if (plan.updateCount > 0) {
        //% "update %1 (%2)"
        line += listSeparator +
                formatText(texts.text(text::kPlanUpdate), {count(plan.updateCount), bytes(plan.updateBytes)});
    }
    if (plan.cannotCopyCount > 0) {
        //% "%1 cannot be copied"
        line += listSeparator + formatText(texts.text(text::kPlanCannotCopy), {count(plan.cannotCopyCount)});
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
                                       {bytes(plan.bytesNeeded), bytes(plan.freeBytes + plan.bytesFreed)});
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
        //% "its copy cannot have a safe name in the export folder"
        key = text::kCopyReasonUnsafeName;
        break;
    }
    //% "Could not copy %1: %2"
    return formatText(texts.text(text::kMessageCantCopyBecause), {argument, texts.text(key)});
}

std::string noFileOfItsOwnProblem(std::size_t count, const Texts& texts)
{
    //% "%1 tracks have no file to copy: streams or cloud tracks"
    return formatText(texts.text(text::kMessageNoFileOfItsOwn), {formatCount(count, texts)});
}

}  // namespace quarrow::core
