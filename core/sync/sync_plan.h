// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What an export will do, decided before it touches anything: which tracks the ticks select,
// which earlier copies serve again, which are removed, which files are copied and whether they
// fit. The export runs exactly this plan, and a dry run or the window shows it, so what is shown
// is what happens.

#include "core/convert/audio_conversion.h"
#include "core/locations/location_map.h"
#include "core/selection/selection.h"
#include "core/settings/settings.h"
#include "core/sync/copy_names.h"
#include "core/sync/copy_record.h"
#include "core/sync/export_folder.h"
#include "core/texts/texts.h"
#include "library/library_document.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quarrow::core {

/// One selected track: the "Track ID" that the exported playlists list it by, and its persistent id.
struct SelectedTrack {
    std::int64_t trackId;
    std::string_view persistentId;
    library::Value track;
};

/// The selected tracks in the order they were reached, each once, so the exported file comes out
/// the same from run to run.
class TrackSelection {
public:
    void reserve(std::size_t count);
    /// Adds track, known as trackId. A track reached before (by its persistent id) keeps the id it
    /// came with; a track lacking an identifier, or claiming the id of another selected track (only
    /// in a damaged library), is passed over, so every exported id names one track.
    void add(std::optional<std::int64_t> trackId, library::Value track);
    [[nodiscard]] bool containsPersistentId(std::string_view persistentId) const
    {
        return m_persistentIds.contains(persistentId);
    }
    [[nodiscard]] bool containsTrackId(std::int64_t trackId) const { return m_trackIds.contains(trackId); }
    [[nodiscard]] const std::vector<SelectedTrack>& tracks() const { return m_tracks; }

private:
    std::vector<SelectedTrack> m_tracks;
    std::unordered_set<std::int64_t> m_trackIds;
    std::unordered_set<std::string_view> m_persistentIds;
};

/// Returns the tracks the ticked rows select: each ticked playlist's items in order, then every
/// track of the ticked artists (matched by the names as read) in the source's order. Nothing
/// without a source.
[[nodiscard]] TrackSelection selectTracks(const SelectionLists& lists, const library::LibraryDocument* source);

/// Why a selected track gets no copy.
enum class CannotCopy : unsigned char {
    NoLocation,   // the track has no "Location"
    NotAFile,     // its "Location" is no local file (a stream, a cloud track) or names no regular file
    NotFound,     // the file it names is not on this computer
    UnsafeName,   // its persistent id cannot be a file name, or a folder holds the copy's name
    NameTaken,    // its copy name differs only in letter case from another name in the folder
    NotOurs,      // a file that neither the record of copies nor the earlier export vouches for has the
                  // name of its converted copy, and is not written over
    OtherExport,  // the record lists the file under its copy's name as another export's copy, made
                  // into another format or bit rate: it is left to that export
};

/// Returns the reason's name as the dry run's JSON gives it ("no-location", "not-a-file",
/// "not-found", "unsafe-name", "not-ours", "other-export"); a name taken counts as an unsafe name.
[[nodiscard]] std::string_view cannotCopyName(CannotCopy reason);

/// What happens to one selected track when synchronizing.
struct TrackAction {
    enum class Kind : unsigned char {
        Keep,        // its copy in the export folder serves again
        Copy,        // its file is copied
        Update,      // its copy serves under its name but is copied again, its source having changed
        Convert,     // its file is converted into target (or, without one, made again in place)
        CannotCopy,  // it gets no copy: see reason
    };
    Kind kind = Kind::Copy;
    CannotCopy reason = CannotCopy::NoLocation;
    bool earlierCopy = false;                // the earlier export's file is its copy in the current folder
    bool unchanged = false;                  // Keep: the earlier export's entry is the source track naming the copy
    bool noFileOfItsOwn = false;             // CannotCopy: a stream or cloud track ("Track Type" "URL" or "Remote")
    bool convertedKeep = false;              // Keep of an earlier copy made by conversion: filed with its file's values
    bool fromRecord = false;                 // Keep: found through the record of copies alone, not the earlier export
    bool replacing = false;                  // an earlier copy that no longer serves (another format) is replaced
    std::string replacingName;               // replacing: the earlier copy's name; earlier holds its entry
    std::optional<ConversionTarget> target;  // Convert, Update: what the file becomes; Keep: what it was made into
    library::Value earlier;                  // Keep: the earlier export's entry of the track, when it has one
    const RecordedCopy* recorded =
        nullptr;                       // the record's entry of its copy, when it has one (the plan's cache holds it)
    std::string copyName;              // Keep, Copy, Update: the copy's name (a path below the export
                                       // folder for a readable one); NameTaken: the name wanted
    std::string moveFrom;              // Keep, Update: the copy's name now, when it is renamed to copyName first
    std::string wantedName;            // readable names: the name the layout gives the copy
    std::string otherName;             // NameTaken: the name in the folder or claimed first
    std::filesystem::path sourceFile;  // the local file of the track's "Location", when it has one and it
                                       // is copied, converted or compared (not for a copy that serves)
    std::uint64_t bytes = 0;           // Copy, Update: the source file's size; Keep: the copy's (when measured)
    std::uint64_t oldBytes = 0;        // Update: the size of the copy it replaces
    std::optional<std::uint64_t> sourceSize;                // the source's size, when the plan looked at it
    std::optional<std::int64_t> sourceModifiedNanoseconds;  // and its modification time
};

/// One earlier copy of a track no longer selected, to be removed.
struct Removal {
    std::string_view persistentId;
    std::string_view location;  // the earlier export's "Location" of the copy
    std::filesystem::path file;
    std::string name;  // the copy's name in the export folder (a path below it for a readable one)
    std::uint64_t bytes = 0;
    library::Value earlier;  // the earlier export's entry of the track
};

/// What an export will do, in figures: what the window's plan line shows.
struct PlanFigures {
    std::size_t selectedCount = 0;    // the selected tracks
    std::uint64_t selectedBytes = 0;  // the sum of the selected tracks' "Size"
    bool synchronizing = false;

    // Synchronizing only.
    std::size_t copyCount = 0, keepCount = 0, updateCount = 0, cannotCopyCount = 0, removeCount = 0, moveCount = 0;
    std::uint64_t copyBytes = 0, keepBytes = 0, updateBytes = 0, removeBytes = 0, moveBytes = 0;
    // Of the copies and updates: those converted, counted in copyBytes and updateBytes at their
    // estimated converted size (estimatedConvertedBytes), as the fit check counts them.
    std::size_t convertCount = 0;
    std::uint64_t convertBytes = 0;
    std::size_t noFileOfItsOwnCount = 0;  // of cannotCopyCount: streams and cloud tracks
    std::size_t convertCopyCount = 0;     // of copyCount and convertCount: the new copies made by converting
    // What the copies, conversions, updates and removals take or give back on the folder's drive,
    // in whole blocks: the figures the plan line shows, which add up to bytesNeeded and bytesFreed.
    std::uint64_t copyBlocks = 0, convertBlocks = 0, updateBlocks = 0, removeBlocks = 0;

    std::string exportFolder;
    bool folderExists = false;
    bool folderIsNoFolder = false;      // the export folder's path, or a folder above it, names something else (a file)
    std::uint64_t freeBytes = 0;        // free to this user on the folder's file system (or its nearest parent's)
    std::int64_t freeBytesAfter = 0;    // after the removals and copies, counted in whole blocks
    std::uint64_t blockSize = 0;        // the file system's unit of allocation
    std::uint64_t bytesNeeded = 0;      // what the copies and updates take, in whole blocks, net of what they replace
    std::uint64_t bytesFreed = 0;       // what the removals give back, in whole blocks
    std::uint64_t replacedBytes = 0;    // of bytesFreed: the copies updates replace, in whole blocks
    std::uint64_t largestReplaced = 0;  // the largest of them: still there while its update is made
    bool fits = true;

    /// Returns the room the copies need at the run's fullest, as the fit check and its message
    /// count it: the copies, and each update less the copy it replaces, with the largest copy an
    /// update replaces still in place. It fits when this is at most bytesAvailable().
    [[nodiscard]] std::uint64_t bytesNeededAtMost() const;
    /// Returns the free space once the copies no longer selected are removed.
    [[nodiscard]] std::uint64_t bytesAvailable() const { return freeBytes + (bytesFreed - replacedBytes); }

    /// Returns whether the run removes more than half of the folder's copies, and more than 20:
    /// so many that the user may have ticked off more than meant.
    [[nodiscard]] bool removesMost() const;
};

/// What an export will do: its figures, and each track's and each removed copy's part in them.
struct SyncPlan : PlanFigures {
    TrackSelection selection;
    // Synchronizing only: one action per selected track, in the selection's order, and the removals.
    std::vector<TrackAction> actions;
    std::vector<Removal> removals;
};

/// Returns what the converted copy of a track is counted at before it is made: its bit rate times
/// its "Total Time", with a margin for tags and cover art; without a time, sourceBytes.
[[nodiscard]] std::uint64_t estimatedConvertedBytes(const ConversionTarget& target, library::Value track,
                                                    std::uint64_t sourceBytes);

/// What a plan measures.
enum class Measure : unsigned char {
    ForRun,  // what a run needs: the sizes of the files to copy, update and remove
    All      // also the sizes of the copies kept, as a dry run and the window show them
};

/// What the filesystem said of one file, kept between plans.
struct FileFacts {
    std::error_code error;  // from stat(); the rest is meaningful only without one
    bool regular = false;
    std::uint64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
};

/// The look-ups of earlier plans, so that the next plan after one more tick asks the filesystem
/// only about files it has not seen. Forget() after anything may have changed the files.
class PlanCache {
public:
    PlanCache();
    ~PlanCache();
    PlanCache(const PlanCache&) = delete;
    PlanCache& operator=(const PlanCache&) = delete;

    /// Drops every fact, the folder's listing and every track's decision.
    void forget();

private:
    friend class SyncPlanner;
    struct State;
    std::unique_ptr<State> m_state;
};

/// What a plan is made from.
struct PlanInputs {
    const SelectionLists* lists = nullptr;
    library::LibraryPtr source;
    library::LibraryPtr target;
    bool synchronizing = false;
    std::string exportFolder;
    bool updateChanged = false;            // compare kept copies with their sources and copy changed ones again
    ConversionSettings conversion;         // what copies are converted into
    CopyNames copyNames = CopyNames::Ids;  // how the copies are named
    Measure measure = Measure::All;
    ExportLocations locations;  // where the Locations are here; empty: every one as written
    std::string exportFile;     // the export file the run saves (the last export's path), as the record names it
};

/// Makes plans; the one place that decides what an export does with each track and each copy.
class SyncPlanner {
public:
    /// Returns the plan for inputs, changing nothing. Facts and the folder's listing come from
    /// cache where an earlier plan found them; a plan without cache asks the filesystem afresh.
    [[nodiscard]] static SyncPlan plan(const PlanInputs& inputs, PlanCache* cache = nullptr);

    /// Returns the figures plan() gives for inputs. With the cache of earlier calls, only what
    /// changed is worked out: the rows ticked or unticked since, and the tracks not decided
    /// before under the same source, target, export folder, location rules and settings. Where tracks of the
    /// selection contend for one copy name or one id (a damaged library), the whole plan is made.
    [[nodiscard]] static PlanFigures figures(const PlanInputs& inputs, PlanCache& cache);

    /// Returns the export folder the plan decided by, listed when the plan was made. A run
    /// removes and copies through it, so its decisions hold for the names the plan saw.
    [[nodiscard]] static std::shared_ptr<ExportFolder> folderOf(PlanCache& cache);

    /// Returns the record of copies the plan decided by, read with the folder's listing.
    [[nodiscard]] static std::shared_ptr<const CopyRecord> recordOf(PlanCache& cache);
};

/// Returns the plan in one line a person reads: "1,234 tracks, 8.1 GB · copy 120 (800 MB),
/// remove 30 (200 MB), keep 1,084 · 950 MB free after", saying plainly when it will not fit.
[[nodiscard]] std::string describePlan(const PlanFigures& plan, const Texts& texts);

/// Returns what a message names a track by: its "Location", else its "Name", else its persistent id.
[[nodiscard]] std::string_view problemNameOf(library::Value track);

/// Returns the line that says why the track selected gets no copy, as action decided ("Could not copy
/// ...: not found on this computer"); empty for a stream or cloud track, which are named as a group.
[[nodiscard]] std::string cannotCopyProblem(const SelectedTrack& selected, const TrackAction& action,
                                            const Texts& texts);

/// Returns the line that names count streams and cloud tracks at once.
[[nodiscard]] std::string noFileOfItsOwnProblem(std::size_t count, const Texts& texts);

/// Returns the "Location" under which the exported library names a copy called copyName in the
/// export folder whose file URL is folderUrl.
[[nodiscard]] std::string copyLocationIn(std::string_view folderUrl, std::string_view copyName);

/// Returns the local file that a library's "Location" names; nullopt for anything that is
/// not a local file (a stream, a remote file). Source and earlier export alike go through here.
[[nodiscard]] std::optional<std::filesystem::path> localFileOfLocation(std::string_view location);

}  // namespace quarrow::core
