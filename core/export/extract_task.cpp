// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/export/extract_task.h"

#include "core/convert/audio_conversion.h"
#include "core/convert/folder_converter.h"
#include "core/locations/file_url.h"
#include "core/locations/location_map.h"
#include "core/playlists/playlist_files.h"
#include "core/playlists/server_playlists.h"
#include "core/settings/setting_parsers.h"
#include "core/sync/copy_names.h"
#include "core/sync/copy_record.h"
#include "core/sync/export_folder.h"
#include "core/sync/sync_plan.h"
#include "core/system/folder_lock.h"
#include "library/lookups.h"
#include "library/plist_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace quarrow::core {

namespace fs = std::filesystem;
using library::Value;

namespace {

// How long a run waits for another run to let go of its folders before it gives up: long enough
// for the end of a short export, short enough that nobody wonders what is going on.
constexpr std::chrono::seconds kLockWait{5};

/// Returns the key under which a run keeps the copies of the record it removed or made.
std::string recordKey(std::string_view persistentId, std::string_view name)
{
    std::string key(persistentId);
    key += '\0';
    key += name;
    return key;
}

/// Returns whether two paths name one existing file (one device and inode), however they are
/// spelled: through links, hard links or "..".
bool isSameFile(const fs::path& a, const fs::path& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

class Extraction {
public:
    Extraction(const ExportRequest& request, const Texts& texts, ExportProgress& progress)
        : m_request(request)
        , m_texts(texts)
        , m_progress(progress)
        , m_source(request.source)
        , m_target(request.target)
        , m_exportFolder(request.exportFolder)
    {}

    ExportOutcome run();

private:
    void progress(double percent) { m_progress.progress(percent); }
    void status(std::string_view key) { m_progress.status(m_texts.text(key)); }
    [[nodiscard]] std::string text(std::string_view key, std::initializer_list<std::string_view> arguments = {}) const
    {
        std::string format = m_texts.text(key);
        return arguments.size() == 0 ? format : formatText(format, arguments);
    }
    [[nodiscard]] std::string problemText(std::string_view key, std::initializer_list<std::string_view> arguments)
    {
        return text(key, arguments);
    }
    /// Ends the run with message, having changed nothing or what message says.
    void fail(std::string message, std::string reason = {})
    {
        m_outcome.kind = ExportOutcome::Kind::Failed;
        m_outcome.message = std::move(message);
        m_outcome.reason = std::move(reason);
    }
    /// Ends the run before it changes anything, to ask the user first.
    void ask(ExportQuestions questions)
    {
        m_outcome.kind = ExportOutcome::Kind::NeedsAnswers;
        m_outcome.questions = questions;
    }
    void problem(std::string_view key, std::initializer_list<std::string_view> arguments)
    {
        m_problems.push_back(problemText(key, arguments));
    }
    static std::string_view trackArgument(Value track) { return problemNameOf(track); }
    bool stopRequested() const { return m_progress.shouldStop(); }
    std::string_view trackKey(std::int64_t trackId) { return m_builder.keep(std::to_string(trackId)); }

    bool prepareOutput(bool synchronizing);
    bool lockFolder(const fs::path& folder);
    void copyPlaylists();
    void buildMasterPlaylist();
    void fillTracksFromSource();
    [[nodiscard]] bool passGuards();
    void removeUnselectedCopies();
    void moveCopies();
    void removeEmptiedFolders();
    void removeCopyBelow(std::string_view persistentId, std::string_view name, std::string_view shownAs);
    void fileUnremovedCopies();
    void fileKeptCopies();
    void copyFiles();
    [[nodiscard]] std::string copyStatusText(const TrackAction& action, std::size_t position, std::uint64_t done) const;
    void dispatchCopies(FolderCopier& copier, FolderConverter& converter);
    void fileCopiedTracks(const std::vector<CopyResult>& results, const std::vector<std::error_code>& errors,
                          const std::vector<ConvertedFile>& conversions);
    void writePlaylistFiles();
    void save();
    void fileTrack(std::int64_t trackId, Value track) { m_tracks->append(trackKey(trackId), track); }
    void fileCopy(const SelectedTrack& selected, std::string_view location);
    void fileConvertedCopy(const SelectedTrack& selected, std::string_view location, Value converted);
    void fileKeptConversion(const SelectedTrack& selected, const TrackAction& action, std::string_view name);
    void writeRecordBeforeCopies();
    void writeRecordAfterCopies();
    void writeRecord();
    void fileConversion(const SelectedTrack& selected, const TrackAction& action, const ConvertedFile& converted);
    void keepReplaced(const SelectedTrack& selected, const TrackAction& action);
    void removeReplaced(const SelectedTrack& selected, const TrackAction& action);
    void cannotCopy(const SelectedTrack& selected, const TrackAction& action);
    [[nodiscard]] std::string copyLocation(std::string_view copyName) const
    {
        return copyLocationIn(m_locations.folderUrl, copyName);
    }
    [[nodiscard]] std::string bytesText(std::uint64_t bytes) const { return formatByteSize(bytes, m_texts); }

    const ExportRequest& m_request;
    const Texts& m_texts;
    ExportProgress& m_progress;
    ExportOutcome m_outcome;
    const library::LibraryPtr m_source;
    const library::LibraryPtr m_target;
    library::DocumentBuilder m_builder;
    library::MutableDictionary* m_tracks = nullptr;
    library::MutableArray* m_playlists = nullptr;
    library::MutableArray* m_artists = nullptr;
    std::vector<std::string> m_problems;
    bool m_namedNoFileOfItsOwn = false;       // one of the problems names the streams and cloud tracks
    std::vector<const Removal*> m_unremoved;  // the removals that failed, in the plan's order
    CopyRecord m_record;                      // the record of copies as this run leaves it
    std::unordered_set<std::string> m_gone;   // persistent id, NUL, name: copies of the record removed
    bool m_recordNotWrittenSaid = false;
    bool m_recordFoldersRemoved = false;  // folders the record lists went since it was written
    std::vector<std::pair<std::size_t, std::optional<int>>> m_made;  // actions whose copy was made, sample rate
    PlanCache m_cache;                                               // this run's own: the folder as it is now
    SyncPlan m_plan;
    const std::string m_exportFolder;
    // What copyFiles hands to the copier and the converter, in order, and what the status line counts.
    std::vector<std::size_t> m_copying;
    std::vector<std::size_t> m_converting;
    std::size_t m_madeCount = 0;
    std::uint64_t m_madeBytes = 0;
    std::chrono::steady_clock::time_point m_copyStarted;
    ExportLocations m_locations;  // where the Locations are here, and how this export names its folder
    bool m_retainedTarget = false;
    std::string m_chosenPath;  // where the user chose to save, as chosen
    library::LibraryFileWriter m_output;
    std::optional<FolderLocks> m_locks{std::in_place};
    std::vector<std::string> m_madeFolders;   // the folders below the export folder this run made
    std::vector<std::string> m_vacatedNames;  // the copies below the export folder that this run moved or removed
};

ExportOutcome Extraction::run()
{
    const bool synchronizing = m_request.synchronizing;
    if (const std::optional<std::string> refusal =
            synchronizing ? serverPlaylistsFolderRefusal(m_exportFolder, m_texts) : std::nullopt) {
        fail(*refusal);
        return std::move(m_outcome);
    }
    if (synchronizing) {
        // A stored value the run would use and cannot stops it before anything is touched.
        if (m_request.unusableSetting) {
            fail(settingProblemText(*m_request.unusableSetting, m_texts));
            return std::move(m_outcome);
        }
        if (!m_request.locations) {
            // Nothing is touched: an export named for the wrong place would serve nowhere.
            fail(text(text::kMessageLocationBaseInvalid, {m_request.locationBase.value_or(std::string())}));
            return std::move(m_outcome);
        }
        m_locations = *m_request.locations;
    } else {
        m_locations.folderUrl = fileUrlForDirectory(m_exportFolder);
    }

    // The exported document refers to the source's track and playlist dictionaries, and to the
    // earlier export's tracks that it files unchanged (then that document is retained too).
    m_builder.retain(m_source);
    library::MutableDictionary& root = m_builder.root();
    root.append("Major Version", Value::integer(1));
    root.append("Minor Version", Value::integer(1));
    root.append("Application Version", Value::string("10.5"));
    if (synchronizing) {
        root.append("Music Folder", Value::string(m_builder.keep(m_locations.folderUrl)));
    }
    m_tracks = &m_builder.newDictionary();
    m_playlists = &m_builder.newArray();
    m_artists = &m_builder.newArray();
    root.append("Tracks", m_tracks->value());
    root.append("Playlists", m_playlists->value());
    root.append("Artists", m_artists->value());
    // Quarrow's own key, read back only from the last export to tick the row again.
    const std::vector<SelectionRow>& artistRows = m_request.rows->artists;
    if (std::any_of(artistRows.begin(), artistRows.end(),
                    [](const SelectionRow& row) { return row.withoutArtist && row.selected; })) {
        root.append("TracksWithoutArtist", Value::boolean(true));
    }
    if (!prepareOutput(synchronizing)) {
        return std::move(m_outcome);
    }

    progress(10);
    status(text::kStatusSearchToCopy);
    // One plan decides every track and copy; the rest of the run carries it out.
    m_plan = SyncPlanner::plan(planInputsOf(m_request, Measure::ForRun), &m_cache);
    if (synchronizing && SyncPlanner::recordOf(m_cache) && SyncPlanner::recordOf(m_cache)->damaged()) {
        const std::string recordPath = (fs::path(m_exportFolder) / kCopyRecordName).string();
        //% "The record of the copies Quarrow made, %1, cannot be read, so no file in the export folder counts as "
        //% "Quarrow's: nothing was moved or removed, and what was missing was copied under free names."
        problem(text::kMessageRecordDamaged, {recordPath});
    }
    copyPlaylists();

    progress(25);
    status(text::kStatusCreatePlaylist);
    buildMasterPlaylist();

    progress(30);
    if (!synchronizing) {
        status(text::kStatusCreateLibrary);
        fillTracksFromSource();
    } else {
        if (!passGuards()) {
            return std::move(m_outcome);
        }
        // The guards have let the folder be made; from now on it is held against other runs.
        std::error_code ignored;
        fs::create_directories(m_exportFolder, ignored);
        if (!lockFolder(m_exportFolder)) {
            return std::move(m_outcome);
        }
        removeUnselectedCopies();
        writeRecordBeforeCopies();
        moveCopies();
        fileKeptCopies();
        copyFiles();
        removeEmptiedFolders();
        writeRecordAfterCopies();
        fileUnremovedCopies();
        if (!stopRequested()) {
            writePlaylistFiles();
        }
    }
    if (stopRequested()) {
        m_locks.reset();
        m_outcome.kind = ExportOutcome::Kind::Stopped;
    } else {
        save();
    }
    m_outcome.problems = std::move(m_problems);
    return std::move(m_outcome);
}

/// Makes the temporary file of the new library where the request saves it, before any file
/// changes, holding the folders of the run against other runs; so a place that cannot be
/// written or a folder in use by another run ends the run with nothing changed.
/// Returns false when the run has ended.
bool Extraction::prepareOutput(bool synchronizing)
{
    m_chosenPath = m_request.outputPath;
    if (isSameFile(m_chosenPath, m_request.sourcePath)) {
        //% "The exported library cannot be saved over the iTunes library it is made from. Nothing was changed; "
        //% "choose another file to save it to."
        fail(text(text::kMessageOutputIsSource));
        return false;
    }

    std::error_code unresolvable;
    const fs::path destination = library::followLinks(m_chosenPath, unresolvable);
    if (!unresolvable) {
        // An export folder not there yet is locked once the guards let it be made.
        if (!lockFolder(destination.parent_path()) || (synchronizing && !lockFolder(m_exportFolder))) {
            return false;
        }
        // Held by this run now: what other runs were writing there was left by runs cut short.
        (void)library::removeStaleTemporaries(destination);
    }
    const std::error_code unwritable = unresolvable ? unresolvable : m_output.open(m_chosenPath);
    if (unwritable) {
        //% "The new library cannot be saved at that place. Nothing was changed; check that the folder exists and "
        //% "that you may write to it."
        fail(text(text::kMessageCantSaveThere), unwritable.message());
        return false;
    }
    if (synchronizing) {
        (void)removeStaleCopyTemporaries(m_exportFolder);
    }
    return true;
}

/// Locks folder for the rest of the run; ends the task and returns false when another run holds
/// it, or when the user stops this one while it waits.
bool Extraction::lockFolder(const fs::path& folder)
{
    //% "Waiting for another export"
    const auto announceWait = [this] { status(text::kStatusWaitForOtherExport); };
    const auto stopped = [this] { return stopRequested(); };
    switch (m_locks->lock(folder, kLockWait, announceWait, stopped)) {
    case FolderLocks::Result::Locked:
        return true;
    case FolderLocks::Result::GaveUp:
        m_outcome.kind = ExportOutcome::Kind::Stopped;
        return false;
    case FolderLocks::Result::Busy:
        break;
    }
    //% "Another export is working with the same export folder or library file. Nothing was changed; export "
    //% "again once it has finished."
    fail(text(text::kMessageExportBusy));
    return false;
}

void Extraction::copyPlaylists()
{
    for (const SelectionRow& row : m_request.rows->playlists) {
        if (!row.selected) {
            continue;
        }
        const Value playlist = library::getPlaylistWithPersistentId(getPersistentIdFromPlaylist(row), m_source.get());
        library::MutableDictionary& copy = m_builder.shallowCopy(playlist);
        // The exported library has no folders: every copied playlist sits at the top.
        copy.remove("Parent Persistent ID");
        m_playlists->append(copy.value());
    }
    for (const SelectionRow& row : m_request.rows->artists) {
        if (row.selected && !row.withoutArtist) {
            m_artists->append(Value::string(m_builder.keep(row.nameAsRead)));
        }
    }
}

void Extraction::buildMasterPlaylist()
{
    library::MutableDictionary& master = m_builder.shallowCopy(library::getMasterPlaylistFromLibrary(m_source.get()));
    library::MutableArray& items = m_builder.newArray();
    for (const SelectedTrack& selected : m_plan.selection.tracks()) {
        library::MutableDictionary& item = m_builder.newDictionary();
        item.append("Track ID", Value::integer(selected.trackId));
        items.append(item.value());
    }
    master.set("Playlist Items", items.value());
    m_playlists->append(master.value());
}

void Extraction::fileCopy(const SelectedTrack& selected, std::string_view location)
{
    // The source's current values, whatever the earlier export held, naming the copy.
    library::MutableDictionary& track = m_builder.shallowCopy(selected.track);
    track.set("Location", Value::string(m_builder.keep(location)));
    fileTrack(selected.trackId, track.value());
}

void Extraction::fileConvertedCopy(const SelectedTrack& selected, std::string_view location, Value converted)
{
    // The source's current values, but those of the file as the copy has them (the earlier
    // export's entry says, which the reference below keeps alive).
    library::MutableDictionary& track = m_builder.shallowCopy(selected.track);
    track.set("Location", Value::string(m_builder.keep(location)));
    for (const std::string_view key : {"Kind", "Size", "Bit Rate", "Sample Rate"}) {
        if (const Value value = converted.find(key)) {
            track.set(key, value);
        } else {
            track.remove(key);
        }
    }
    if (!m_retainedTarget) {
        m_builder.retain(m_target);
        m_retainedTarget = true;
    }
    fileTrack(selected.trackId, track.value());
}

void Extraction::fileKeptConversion(const SelectedTrack& selected, const TrackAction& action, std::string_view name)
{
    const RecordedCopy* recorded = action.recorded;
    if (!action.fromRecord || recorded == nullptr || !recorded->targetKnown) {
        fileConvertedCopy(selected, copyLocation(name), action.earlier);
        return;
    }
    // No earlier export names the copy (the run that made it was not saved): the record tells what it is.
    library::MutableDictionary& track = m_builder.shallowCopy(selected.track);
    track.set("Location", Value::string(m_builder.keep(copyLocation(name))));
    if (!recorded->target) {
        fileTrack(selected.trackId, track.value());
        return;
    }
    track.set("Kind", Value::string(kindOf(recorded->target->format)));
    if (action.kind == TrackAction::Kind::Keep) {
        track.set("Size", Value::integer(static_cast<std::int64_t>(action.bytes)));
    } else {
        track.remove("Size");
    }
    track.set("Bit Rate", Value::integer(recorded->target->bitRate));
    if (recorded->sampleRate) {
        track.set("Sample Rate", Value::integer(*recorded->sampleRate));
    } else {
        track.remove("Sample Rate");
    }
    fileTrack(selected.trackId, track.value());
}

void Extraction::fileConversion(const SelectedTrack& selected, const TrackAction& action,
                                const ConvertedFile& converted)
{
    if (converted.status != ConvertedFile::Status::Converted) {
        if (converted.status == ConvertedFile::Status::Failed) {
            //% "Could not convert %1: %2"
            problem(action.target ? text::kMessageCantConvert : text::kMessageCantCopyBecause,
                    {trackArgument(selected.track), converted.reason});
        }
        keepReplaced(selected, action);
        return;
    }
    library::MutableDictionary& track = m_builder.shallowCopy(selected.track);
    track.set("Location", Value::string(m_builder.keep(copyLocation(action.copyName))));
    if (action.target) {
        track.set("Kind", Value::string(kindOf(action.target->format)));
        track.set("Size", Value::integer(static_cast<std::int64_t>(converted.size)));
        track.set("Bit Rate", Value::integer(action.target->bitRate));
        if (converted.sampleRate) {
            track.set("Sample Rate", Value::integer(*converted.sampleRate));
        } else {
            track.remove("Sample Rate");
        }
    }
    fileTrack(selected.trackId, track.value());
    removeReplaced(selected, action);
}

void Extraction::keepReplaced(const SelectedTrack& selected, const TrackAction& action)
{
    // The earlier copy, when still there, serves until a new one is made; its entry describes
    // the file that is there, whatever the setting asks for now.
    if (action.replacing && isReachable(fileUrlForFile(fs::path(m_exportFolder) / action.replacingName))) {
        fileKeptConversion(selected, action, action.replacingName);
    }
}

void Extraction::removeReplaced(const SelectedTrack& selected, const TrackAction& action)
{
    // The copy in the former format goes once the new one is in place; one of the same name has
    // been replaced already.
    if (!action.replacing || action.replacingName == action.copyName) {
        return;
    }
    const fs::path file = fs::path(m_exportFolder) / action.replacingName;
    if (action.replacingName.find('/') != std::string::npos) {
        removeCopyBelow(selected.persistentId, action.replacingName, fileUrlForFile(file));
        return;
    }
    std::error_code error;
    switch (SyncPlanner::folderOf(m_cache)->removeCopy(file, selected.persistentId, &error)) {
    case RemoveResult::Removed:
        m_gone.insert(recordKey(selected.persistentId, action.replacingName));
        break;
    case RemoveResult::Failed:
        problem(text::kMessageCantRemoveBecause, {fileUrlForFile(file), error.message()});
        break;
    case RemoveResult::NotACopy:
        break;
    }
}

void Extraction::fillTracksFromSource()
{
    for (const SelectedTrack& selected : m_plan.selection.tracks()) {
        fileTrack(selected.trackId, selected.track);
    }
}

/// Stops the run, with nothing touched, when the export folder is a file (or lies below one) or
/// the copies cannot fit; ends it to ask first when the folder is missing (its drive may not be
/// connected) or most of its copies would go, unless the request holds the answer. When the
/// answers were given for other facts than the run finds now, it stops with a message.
/// Returns false when the run has ended.
bool Extraction::passGuards()
{
    const ExportAnswers& answers = m_request.answers;
    if (m_plan.folderIsNoFolder) {
        //% "The export folder %1 is not a folder: a file has its name, or the name of a folder above it. Nothing "
        //% "was changed; choose another export folder."
        fail(text(text::kMessageExportFolderIsNoFolder, {m_exportFolder}));
        return false;
    }
    //% "The export folder changed after the question was answered. Nothing was changed; export again to see "
    //% "what the export will do now."
    const auto changed = [this] { fail(text(text::kMessageExportFolderChanged)); };
    if (!m_plan.folderExists && !answers.createMissingFolder) {
        if (answers.asked) {
            changed();
        } else {
            ask(ExportQuestions{.createFolder = true, .removeMany = std::nullopt});
        }
        return false;
    }
    if (!m_plan.fits) {
        // "The music to copy needs %1, but the export folder's drive has only %2 free, ..."
        fail(text(text::kMessageWillNotFit,
                  {bytesText(m_plan.bytesNeededAtMost()), bytesText(m_plan.bytesAvailable())}));
        return false;
    }
    if (m_plan.removesMost()) {
        const RemovalCount removing{m_plan.removals.size(),
                                    m_plan.keepCount + m_plan.updateCount + m_plan.removals.size()};
        if (answers.removeAnyNumber) {
            //% "This export removes %1 of the %2 copies in the export folder."
            m_progress.notice(text(text::kMessageRemovingMany,
                                   {formatCount(removing.count, m_texts), formatCount(removing.copies, m_texts)}));
        } else if (answers.removeMany != removing) {
            if (answers.asked) {
                changed();
            } else {
                ask(ExportQuestions{.createFolder = false, .removeMany = removing});
            }
            return false;
        }
    }
    return true;
}

void Extraction::removeUnselectedCopies()
{
    status(text::kStatusRemoveUnused);
    ExportFolder& folder = *SyncPlanner::folderOf(m_cache);
    for (const Removal& removal : m_plan.removals) {
        std::error_code error;
        const bool below = removal.name.find('/') != std::string::npos;
        // A copy in a folder below the export folder is one the record lists (the plan found it so).
        switch (below ? folder.removeFileBelow(removal.name, &error)
                      : folder.removeCopy(removal.file, removal.persistentId, &error)) {
        case RemoveResult::Removed:
            m_gone.insert(recordKey(removal.persistentId, removal.name));
            if (below) {
                m_vacatedNames.push_back(removal.name);
            }
            break;
        case RemoveResult::Failed:
            //% "Could not remove %1: %2"
            problem(
                text::kMessageCantRemoveBecause,
                {removal.location.empty() ? removal.file.string() : std::string(removal.location), error.message()});
            m_unremoved.push_back(&removal);
            break;
        case RemoveResult::NotACopy:
            break;
        }
    }
}

/// Files the earlier entries of the copies that could not be removed, in no playlist, so that the
/// exported library still names every copy in the folder and the next run removes them. Each keeps
/// its "Track ID" unless a selected track has it; then it takes one that no track has.
void Extraction::fileUnremovedCopies()
{
    if (m_unremoved.empty()) {
        return;
    }
    std::unordered_set<std::int64_t> taken;
    std::int64_t highest = 0;
    for (const SelectedTrack& selected : m_plan.selection.tracks()) {
        taken.insert(selected.trackId);
        highest = std::max(highest, selected.trackId);
    }
    for (const Removal* removal : m_unremoved) {
        const std::optional<std::int64_t> earlierId = removal->earlier.find("Track ID").asInteger();
        if (earlierId) {
            highest = std::max(highest, *earlierId);
        }
    }
    if (!m_retainedTarget) {
        m_builder.retain(m_target);
        m_retainedTarget = true;
    }
    for (const Removal* removal : m_unremoved) {
        if (!removal->earlier) {
            continue;  // only the record names it, and still does: the next run removes it
        }
        const std::optional<std::int64_t> earlierId = removal->earlier.find("Track ID").asInteger();
        if (earlierId && taken.insert(*earlierId).second) {
            fileTrack(*earlierId, removal->earlier);
            continue;
        }
        const std::int64_t trackId = ++highest;
        taken.insert(trackId);
        library::MutableDictionary& track = m_builder.shallowCopy(removal->earlier);
        track.set("Track ID", Value::integer(trackId));
        fileTrack(trackId, track.value());
    }
}

void Extraction::removeCopyBelow(std::string_view persistentId, std::string_view name, std::string_view shownAs)
{
    std::error_code error;
    if (SyncPlanner::folderOf(m_cache)->removeFileBelow(name, &error) == RemoveResult::Failed) {
        problem(text::kMessageCantRemoveBecause, {shownAs, error.message()});
    } else {
        m_gone.insert(recordKey(persistentId, name));
        m_vacatedNames.emplace_back(name);
    }
}

/// Renames the copies that serve again into the places their names have now (a retag, a switch
/// between ids and readable names): one rename each, nothing copied. A copy that cannot be moved
/// stays, named where it is.
void Extraction::moveCopies()
{
    ExportFolder& folder = *SyncPlanner::folderOf(m_cache);
    bool announced = false;
    for (TrackAction& action : m_plan.actions) {
        if (action.moveFrom.empty()) {
            continue;
        }
        if (!announced) {
            //% "Moving copies to their new names"
            status(text::kStatusMoveCopies);
            announced = true;
        }
        const std::error_code error = stopRequested()
                                          ? std::make_error_code(std::errc::operation_canceled)
                                          : folder.moveCopy(action.moveFrom, action.copyName, &m_madeFolders);
        if (error) {
            if (error != std::errc::operation_canceled) {
                //% "Could not move %1 to %2: %3"
                problem(text::kMessageCantMoveBecause,
                        {fileUrlForFile(fs::path(m_exportFolder) / action.moveFrom),
                         fileUrlForFile(fs::path(m_exportFolder) / action.copyName), error.message()});
            }
            action.copyName = std::move(action.moveFrom);
        } else {
            m_vacatedNames.push_back(std::move(action.moveFrom));
        }
        action.moveFrom.clear();
    }
}

/// Removes the folders below the export folder that held copies this run moved or removed and
/// that are empty now; a folder holding anything else stays.
void Extraction::removeEmptiedFolders()
{
    std::unordered_set<std::string_view> ours(m_record.folders().begin(), m_record.folders().end());
    ours.insert(m_madeFolders.begin(), m_madeFolders.end());
    std::unordered_set<std::string_view> taken;
    std::vector<std::string> folders;
    for (const std::string& name : m_vacatedNames) {
        for (const std::string_view parent : parentFoldersOf(name)) {
            if (ours.contains(parent) && taken.insert(parent).second) {
                folders.emplace_back(parent);
            }
        }
    }
    if (!folders.empty()) {
        for (const std::string& removed : SyncPlanner::folderOf(m_cache)->removeEmptyFolders(std::move(folders))) {
            m_record.removeFolder(removed);
            m_recordFoldersRemoved = true;
        }
    }
}

void Extraction::cannotCopy(const SelectedTrack& selected, const TrackAction& action)
{
    if (std::string text = cannotCopyProblem(selected, action, m_texts); !text.empty()) {
        m_problems.push_back(std::move(text));
    }
}

void Extraction::fileKeptCopies()
{
    progress(40);
    status(text::kStatusPrepareCopy);
    // The tracks whose earlier copy serves are filed first, in list order, as they were decided.
    const std::vector<SelectedTrack>& tracks = m_plan.selection.tracks();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const TrackAction& action = m_plan.actions[i];
        if (!action.earlierCopy) {
            continue;
        }
        if (action.kind == TrackAction::Kind::CannotCopy) {
            cannotCopy(tracks[i], action);
        } else if (action.unchanged) {
            if (!m_retainedTarget) {
                m_builder.retain(m_target);
                m_retainedTarget = true;
            }
            fileTrack(tracks[i].trackId, action.earlier);
        } else if (action.convertedKeep) {
            if (action.kind != TrackAction::Kind::Update) {
                fileKeptConversion(tracks[i], action, action.copyName);  // an update is filed once it is made, or not
            }
        } else {
            fileCopy(tracks[i], copyLocation(action.copyName));
        }
    }
}

namespace {

bool isMade(TrackAction::Kind kind)
{
    return kind == TrackAction::Kind::Copy || kind == TrackAction::Kind::Update || kind == TrackAction::Kind::Convert;
}

}  // namespace

void Extraction::copyFiles()
{
    progress(55);
    status(text::kStatusCopyFiles);
    std::error_code ignored;
    fs::create_directories(m_exportFolder, ignored);

    // The copier names each copy once it is on disk, the converter each converted one; the
    // tracks are filed, in list order, at the end.
    FolderCopier copier(m_exportFolder);
    FolderConverter converter(m_exportFolder);
    converter.cancelWhen([this] { return stopRequested(); });
    copier.stopWhen([this] { return stopRequested(); });
    dispatchCopies(copier, converter);
    const std::vector<CopyResult> results = copier.publish();
    const std::vector<std::error_code>& errors = copier.lastErrors();
    const std::vector<ConvertedFile> conversions = converter.finish();
    fileCopiedTracks(results, errors, conversions);
}

/// Returns the status line of the position-th file made, with the bytes done so far and, once
/// the speed is known, the time left.
std::string Extraction::copyStatusText(const TrackAction& action, std::size_t position, std::uint64_t done) const
{
    const bool converting = action.kind == TrackAction::Kind::Convert && action.target;
    std::string line = formatText(text(converting ? text::kStatusConvertFile : text::kStatusCopyFile),
                                  {formatCount(position, m_texts), formatCount(m_madeCount, m_texts)});
    if (m_madeBytes == 0) {
        return line;
    }
    //% "%1 · %2 of %3"
    line = formatText(text(text::kStatusCopyBytes), {line, bytesText(done), bytesText(m_madeBytes)});
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_copyStarted).count();
    if (elapsed >= 2 && done > 0) {
        const double left = elapsed * static_cast<double>(m_madeBytes - done) / static_cast<double>(done);
        //% "%1 · %2"
        line = formatText(text(text::kStatusCopyTimeLeft), {line, formatTimeLeft(left, m_texts)});
    }
    return line;
}

/// Hands each file to make to the copier or the converter, in list order, with a status line
/// each, until the user stops the run.
void Extraction::dispatchCopies(FolderCopier& copier, FolderConverter& converter)
{
    const std::vector<SelectedTrack>& tracks = m_plan.selection.tracks();
    // The bar follows the bytes of the sources read, copied or converted.
    m_madeCount = 0;
    m_madeBytes = 0;
    for (const TrackAction& action : m_plan.actions) {
        if (isMade(action.kind)) {
            ++m_madeCount;
            m_madeBytes += action.sourceSize.value_or(action.target ? 0 : action.bytes);
        }
    }
    m_copyStarted = std::chrono::steady_clock::now();
    std::size_t position = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const TrackAction& action = m_plan.actions[i];
        if (!isMade(action.kind)) {
            continue;
        }
        if (stopRequested()) {
            converter.cancel();
            break;  // what is copied so far is named and stays, as after any run
        }
        ++position;
        // Bytes move the bar from 55 % to 90 %; the time left follows once the speed is known.
        const std::uint64_t done = std::min(copier.bytesCopied() + converter.sourceBytesDone(), m_madeBytes);
        const double percent = m_madeBytes > 0
                                   ? 55 + 35 * static_cast<double>(done) / static_cast<double>(m_madeBytes)
                                   : 55 + 35 * static_cast<double>(position - 1) / static_cast<double>(m_madeCount);
        m_progress.progressText(percent, copyStatusText(action, position, done));
        if (action.copyName.find('/') != std::string::npos) {
            // A readable copy's folders; one that cannot be made fails the copy with the reason.
            (void)SyncPlanner::folderOf(m_cache)->makeFoldersOf(action.copyName, &m_madeFolders);
        }
        switch (action.kind) {
        case TrackAction::Kind::Update:
            if (action.convertedKeep) {
                converter.add(action.sourceFile, action.copyName, action.target);  // made again from its source
                m_converting.push_back(i);
            } else {
                copier.replace(action.sourceFile, action.copyName);
                m_copying.push_back(i);
            }
            break;
        case TrackAction::Kind::Convert:
            converter.add(action.sourceFile, action.copyName, action.target);
            m_converting.push_back(i);
            break;
        default:
            copier.add(action.sourceFile, action.copyName);
            m_copying.push_back(i);
            break;
        }
    }
}

/// Files the tracks whose files were made, and names what could not be made, in list order.
void Extraction::fileCopiedTracks(const std::vector<CopyResult>& results, const std::vector<std::error_code>& errors,
                                  const std::vector<ConvertedFile>& conversions)
{
    const std::vector<SelectedTrack>& tracks = m_plan.selection.tracks();
    // Filed and named in list order: what could not be copied is a problem, with its reason.
    std::size_t nextCopy = 0;
    std::size_t nextConversion = 0;
    std::size_t noFileOfItsOwn = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const TrackAction& action = m_plan.actions[i];
        if (action.earlierCopy && action.kind != TrackAction::Kind::Update) {
            continue;
        }
        switch (action.kind) {
        case TrackAction::Kind::CannotCopy:
            noFileOfItsOwn += action.noFileOfItsOwn ? 1 : 0;
            cannotCopy(tracks[i], action);
            keepReplaced(tracks[i], action);
            break;
        case TrackAction::Kind::Keep:
            fileCopy(tracks[i], copyLocation(action.copyName));
            removeReplaced(tracks[i], action);
            break;
        case TrackAction::Kind::Convert:
            if (nextConversion < m_converting.size() && m_converting[nextConversion] == i) {
                const ConvertedFile& converted = conversions[nextConversion++];
                if (converted.status == ConvertedFile::Status::Converted) {
                    m_made.emplace_back(i, converted.sampleRate);
                }
                fileConversion(tracks[i], action, converted);
            }
            break;
        case TrackAction::Kind::Update:
            if (action.convertedKeep) {
                // The converted copy made again: until then, and when that fails, the old one serves.
                const bool reached = nextConversion < m_converting.size() && m_converting[nextConversion] == i;
                const ConvertedFile* converted = reached ? &conversions[nextConversion++] : nullptr;
                if (converted != nullptr && converted->status == ConvertedFile::Status::Converted) {
                    m_made.emplace_back(i, converted->sampleRate);
                    fileConversion(tracks[i], action, *converted);
                } else {
                    if (converted != nullptr && converted->status == ConvertedFile::Status::Failed) {
                        problem(text::kMessageCantConvert, {trackArgument(tracks[i].track), converted->reason});
                    }
                    fileKeptConversion(tracks[i], action, action.copyName);
                }
                break;
            }
            [[fallthrough]];
        case TrackAction::Kind::Copy: {
            if (nextCopy >= m_copying.size() || m_copying[nextCopy] != i) {
                break;  // stopped before this one
            }
            const bool changed = results[nextCopy] == CopyResult::SourceChanged;
            const bool failed = changed || results[nextCopy] == CopyResult::Failed;
            if (changed) {
                //% "Could not copy %1: the file changed while it was copied"
                problem(text::kMessageCantCopyChanged, {trackArgument(tracks[i].track)});
            } else if (failed) {
                const std::error_code error = nextCopy < errors.size() ? errors[nextCopy] : std::error_code();
                problem(text::kMessageCantCopyBecause,
                        {trackArgument(tracks[i].track), error ? error.message() : text(text::kCopyReasonCopyFailed)});
            }
            ++nextCopy;
            if (!failed) {
                m_made.emplace_back(i, std::nullopt);
            }
            if (action.earlierCopy) {
                break;  // an update: filed with the kept copies, and a failed one leaves the old copy whole
            }
            if (failed && action.kind == TrackAction::Kind::Copy) {
                keepReplaced(tracks[i], action);
            } else {
                fileCopy(tracks[i], copyLocation(action.copyName));
                removeReplaced(tracks[i], action);
            }
            break;
        }
        }
    }
    if (noFileOfItsOwn > 0) {
        m_problems.push_back(noFileOfItsOwnProblem(noFileOfItsOwn, m_texts));
        m_namedNoFileOfItsOwn = true;
    }
}

/// Lists in the record, before any copy is made, the names this run is about to make, so that a run
/// cut short (a crash, a power cut) leaves no copy of ours that the next run takes for somebody
/// else's. A name with a file under it not yet listed is listed without saying what it holds, since
/// the earlier file stays there until the new one is whole.
void Extraction::writeRecordBeforeCopies()
{
    m_record = *SyncPlanner::recordOf(m_cache);
    bool changed = !m_gone.empty() && m_record.keepOnly([this](const RecordedCopy& copy) {
        return !m_gone.contains(recordKey(copy.persistentId, copy.name));
    });
    const ExportFolder& folder = *SyncPlanner::folderOf(m_cache);
    const std::string exportFile = fs::path(m_chosenPath).lexically_normal().string();
    const std::vector<SelectedTrack>& tracks = m_plan.selection.tracks();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const TrackAction& action = m_plan.actions[i];
        const bool made = action.kind == TrackAction::Kind::Copy || action.kind == TrackAction::Kind::Convert ||
                          action.kind == TrackAction::Kind::Update;
        if (!made || m_record.find(tracks[i].persistentId, action.copyName) != nullptr) {
            continue;
        }
        RecordedCopy copy;
        copy.persistentId = tracks[i].persistentId;
        copy.name = action.copyName;
        copy.exportFile = exportFile;
        if (folder.use(action.copyName) == ExportFolder::NameUse::Free) {
            copy.target = action.target;
            copy.sourceSize = action.sourceSize;
            copy.sourceModifiedNanoseconds = action.sourceModifiedNanoseconds;
        } else {
            copy.targetKnown = false;
        }
        changed = m_record.set(std::move(copy)) || changed;
    }
    // A copy about to be renamed is listed under both names until the rename is done, so that a
    // run cut short between the two finds it under either; so are the folders about to be made.
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const TrackAction& action = m_plan.actions[i];
        if (action.moveFrom.empty() || m_record.find(tracks[i].persistentId, action.copyName) != nullptr) {
            continue;
        }
        RecordedCopy copy;
        if (const RecordedCopy* recorded = m_record.find(tracks[i].persistentId, action.moveFrom)) {
            copy = *recorded;
        } else {
            copy.persistentId = tracks[i].persistentId;
            copy.target = action.convertedKeep ? action.target : std::nullopt;
            copy.sourceSize = action.sourceSize;
            copy.sourceModifiedNanoseconds = action.sourceModifiedNanoseconds;
            copy.exportFile = exportFile;
            RecordedCopy old = copy;
            old.name = action.moveFrom;
            changed = m_record.set(std::move(old)) || changed;
        }
        copy.name = action.copyName;
        changed = m_record.set(std::move(copy)) || changed;
    }
    // Each folder is looked at once, however many copies it holds.
    std::unordered_set<std::string> seen(m_record.folders().begin(), m_record.folders().end());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const TrackAction& action = m_plan.actions[i];
        if (action.copyName.find('/') == std::string::npos || action.kind == TrackAction::Kind::CannotCopy) {
            continue;
        }
        for (const std::string_view parent : parentFoldersOf(action.copyName)) {
            std::string name(parent);
            if (!seen.insert(name).second) {
                continue;
            }
            if (folder.use(name) == ExportFolder::NameUse::Free) {
                m_record.addFolder(name);
                changed = true;
            }
        }
    }
    if (changed) {
        writeRecord();
    }
}

/// Brings the record in step with what the run left: each copy made with what it was made from,
/// each copy kept (those of an earlier export it did not list yet are adopted), and no copy that
/// is gone. Written also when the run was stopped, so its copies serve the next run.
void Extraction::writeRecordAfterCopies()
{
    bool changed = !m_record.wasPresent() || m_recordFoldersRemoved;
    const std::string exportFile = fs::path(m_chosenPath).lexically_normal().string();
    std::unordered_set<std::string> made;
    const std::vector<SelectedTrack>& tracks = m_plan.selection.tracks();
    for (const auto& [i, sampleRate] : m_made) {
        const TrackAction& action = m_plan.actions[i];
        made.insert(recordKey(tracks[i].persistentId, action.copyName));
        changed =
            m_record.set(RecordedCopy{.persistentId = std::string(tracks[i].persistentId),
                                      .name = action.copyName,
                                      .sourceSize = action.sourceSize,
                                      .sourceModifiedNanoseconds = action.sourceModifiedNanoseconds,
                                      .targetKnown = true,
                                      .target = action.kind == TrackAction::Kind::Copy ? std::nullopt : action.target,
                                      .sampleRate = sampleRate,
                                      .exportFile = exportFile}) ||
            changed;
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const TrackAction& action = m_plan.actions[i];
        const bool kept = action.kind == TrackAction::Kind::Keep || action.kind == TrackAction::Kind::Update;
        if (!kept || (!made.empty() && made.contains(recordKey(tracks[i].persistentId, action.copyName)))) {
            continue;
        }
        const RecordedCopy* recorded = m_record.find(tracks[i].persistentId, action.copyName);
        if (recorded != nullptr && recorded->targetKnown) {
            continue;
        }
        // Taken over: an earlier export's copy, or a file found under the copy's name.
        RecordedCopy copy;
        copy.persistentId = tracks[i].persistentId;
        copy.name = action.copyName;
        copy.exportFile = exportFile;
        if (action.convertedKeep) {
            copy.target = action.target;
            if (const std::optional<std::int64_t> rate = action.earlier.find("Sample Rate").asInteger()) {
                copy.sampleRate = static_cast<int>(*rate);
            }
        } else {
            copy.sourceSize = action.sourceSize;
            copy.sourceModifiedNanoseconds = action.sourceModifiedNanoseconds;
        }
        changed = m_record.set(std::move(copy)) || changed;
    }
    // A copy listed whose file is no longer there (removed, or never made) goes from the record.
    const ExportFolder& folder = *SyncPlanner::folderOf(m_cache);
    changed = m_record.keepOnly([&](const RecordedCopy& copy) {
        // The key is made only when some copy was made or removed (not in a run with nothing to do).
        const std::string key =
            made.empty() && m_gone.empty() ? std::string() : recordKey(copy.persistentId, copy.name);
        return (!made.empty() && made.contains(key)) ||
               ((m_gone.empty() || !m_gone.contains(key)) && folder.use(copy.name) == ExportFolder::NameUse::Present);
    }) || changed;
    // Each folder made this run is listed too; those removed went as they were removed.
    const std::unordered_set<std::string> listed(m_record.folders().begin(), m_record.folders().end());
    for (const std::string& folderMade : m_madeFolders) {
        if (!listed.contains(folderMade)) {
            m_record.addFolder(folderMade);
            changed = true;
        }
    }

    if (changed) {
        writeRecord();
    }
}

void Extraction::writeRecord()
{
    // Written before and after the copies; a record that cannot be written is said once.
    if (!m_record.writeTo(m_exportFolder) && !m_recordNotWrittenSaid) {
        m_recordNotWrittenSaid = true;
        problem(text::kMessageCantWriteRecord, {(fs::path(m_exportFolder) / kCopyRecordName).string()});
    }
}

void Extraction::writePlaylistFiles()
{
    // Off, the files of earlier runs still go; with none there, nothing is touched.
    std::vector<PlaylistFile> files;
    if (m_request.writePlaylistFiles) {
        progress(85);
        //% "Writing the playlist files"
        status(text::kStatusWritePlaylists);
        std::vector<std::string> playlistIds;
        for (const SelectionRow& row : m_request.rows->playlists) {
            if (const std::optional<std::string_view> persistentId = getPersistentIdFromPlaylist(row);
                row.selected && persistentId) {
                playlistIds.emplace_back(*persistentId);
            }
        }
        if (m_source) {
            files = playlistFilesFor(*m_source, playlistIds, m_tracks->value(), m_exportFolder, m_locations.folderUrl);
        }
    }
    const PlaylistFilesReport report = updatePlaylistFiles(m_exportFolder, files);
    for (const std::string& name : report.notWritten) {
        //% "Could not write the playlist file %1"
        problem(text::kMessageCantWritePlaylist, {(fs::path(m_exportFolder) / name).string()});
    }
    for (const std::string& path : report.notRemoved) {
        problem(text::kMessageCantRemove, {path});
    }
}

void Extraction::save()
{
    progress(90);
    status(text::kStatusWriteLibrary);

    const library::LibraryPtr document = m_builder.finish();
    const std::error_code error = m_output.write(*document);
    m_locks.reset();  // the next run may start as soon as the window says this one is done
    if (error) {
        // The system's reason, and the export folder only where the run has worked in it.
        //% "The new library file could not be saved (%1); the file at that place is unchanged. The export folder "
        //% "may already hold the music of the new selection: export again once the cause is fixed, for instance "
        //% "once the disk has room."
        //% "The new library file could not be saved (%1); the file at that place is unchanged. Export again once "
        //% "the cause is fixed, for instance once the disk has room."
        const std::string reason = error.message();
        fail(text(m_request.synchronizing ? text::kMessageWriteLibraryFailed : text::kMessageWriteLibraryFailedNoSync,
                  {reason}),
             reason);
        return;
    }
    m_outcome.kind = ExportOutcome::Kind::Saved;
    m_outcome.saved = document;
    m_outcome.savedPath = m_chosenPath;
    if (m_problems.size() == 1 && m_namedNoFileOfItsOwn) {
        // Streams and cloud tracks have no file to copy: nothing failed, and the message says what they are.
        //% "The library was exported. %1."
        m_outcome.message = text(text::kMessageExtractNoFileOfItsOwn, {m_problems.front()});
        return;
    }
    m_outcome.message = text(m_problems.empty() ? text::kMessageExtractSuccess : text::kMessageExtractProblem);
}

}  // namespace

ExportOutcome runExport(const ExportRequest& request, const Texts& texts, ExportProgress& progress)
{
    return Extraction(request, texts, progress).run();
}

}  // namespace quarrow::core
