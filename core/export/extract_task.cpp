// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/export/extract_task.h"

#include "core/convert/audio_conversion.h"
#include "core/convert/folder_converter.h"
#include "core/locations/file_url.h"
#include "core/locations/location_map.h"
#include "core/playlists/playlist_files.h"
#include "core/playlists/server_playlists.h"
#include "core/settings/setting_parsers.h"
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
    explicit Extraction(TaskContext& context)
        : m_context(context)
        , m_report(context)
        , m_source(context.state.sourceLibrary())
        , m_target(context.state.targetLibrary())
    {}

    ExtractReport run();

private:
    // The window's calls go through the reporter; these keep the steps short to read.
    void progress(double percent) { m_report.progress(percent); }
    void status(std::string_view key) { m_report.status(key); }
    bool isSynchronizeOn() { return m_report.isSynchronizeOn(); }
    [[nodiscard]] std::string problemText(std::string_view key, std::initializer_list<std::string_view> arguments)
    {
        return m_report.text(key, arguments);
    }
    void problem(std::string_view key, std::initializer_list<std::string_view> arguments)
    {
        m_problems.push_back(problemText(key, arguments));
    }
    static std::string_view trackArgument(Value track) { return problemNameOf(track); }
    bool stopRequested() const { return m_report.stopRequested(); }
    std::string_view trackKey(std::int64_t trackId) { return m_builder.keep(std::to_string(trackId)); }

    bool prepareOutput(bool synchronizing);
    bool lockFolder(const fs::path& folder);
    void copyPlaylists();
    void buildMasterPlaylist();
    void fillTracksFromSource();
    [[nodiscard]] bool passGuards();
    void removeUnselectedCopies();
    void fileUnremovedCopies();
    void fileKeptCopies();
    void copyFiles();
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
    [[nodiscard]] std::string bytesText(std::uint64_t bytes) const { return formatByteSize(bytes, m_context.texts); }

    TaskContext& m_context;
    TaskReporter m_report;
    const library::LibraryPtr m_source;
    const library::LibraryPtr m_target;
    library::DocumentBuilder m_builder;
    library::MutableDictionary* m_tracks = nullptr;
    library::MutableArray* m_playlists = nullptr;
    library::MutableArray* m_artists = nullptr;
    std::vector<std::string> m_problems;
    std::vector<const Removal*> m_unremoved;  // the removals that failed, in the plan's order
    CopyRecord m_record;                      // the record of copies as this run leaves it
    std::unordered_set<std::string> m_gone;   // persistent id, NUL, name: copies of the record removed
    std::vector<std::pair<std::size_t, std::optional<int>>> m_made;  // actions whose copy was made, sample rate
    PlanCache m_cache;                                               // this run's own: the folder as it is now
    SyncPlan m_plan;
    std::string m_exportFolder;
    std::string m_exportFolderUrl;
    ExportLocations m_locations;  // where the Locations are here, and how this export names its folder
    bool m_retainedTarget = false;
    std::string m_chosenPath;  // where the user chose to save, as chosen
    library::LibraryFileWriter m_output;
    std::optional<FolderLocks> m_locks{std::in_place};
};

ExtractReport Extraction::run()
{
    m_exportFolder = exportFolderPath(m_context.settings, m_context.environment);
    m_exportFolderUrl = fileUrlForDirectory(m_exportFolder);
    const bool synchronizing = isSynchronizeOn();
    if (const std::optional<std::string> refusal =
            synchronizing ? serverPlaylistsFolderRefusal(m_exportFolder, m_context.texts) : std::nullopt) {
        m_report.stopError(*refusal);
        return {};
    }
    if (synchronizing) {
        // A stored value the run would use and cannot stops it before anything is touched.
        if (const std::optional<SettingProblem> problem = unusableRunSetting(m_context.settings)) {
            m_report.stopError(settingProblemText(*problem, m_context.texts));
            return {};
        }
        std::optional<ExportLocations> locations =
            exportLocations(m_source, m_target.get(), m_exportFolder, m_context.settings, m_context.environment);
        if (!locations) {
            // Nothing is touched: an export named for the wrong place would serve nowhere.
            m_report.stopError(m_report.text(text::kMessageLocationBaseInvalid,
                                             {settingText(m_context.settings, kSettingLocationBase)}));
            return {};
        }
        m_locations = std::move(*locations);
    } else {
        m_locations.folderUrl = m_exportFolderUrl;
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
    const std::vector<SelectionRow>& artistRows = m_context.state.lists.artists;
    if (std::any_of(artistRows.begin(), artistRows.end(),
                    [](const SelectionRow& row) { return row.withoutArtist && row.selected; })) {
        root.append("TracksWithoutArtist", Value::boolean(true));
    }
    if (!prepareOutput(synchronizing)) {
        return {};
    }

    progress(10);
    status(text::kStatusSearchToCopy);
    // One plan decides every track and copy; the rest of the run carries it out.
    const PlanInputs inputs = planInputsFor(&m_context.state.lists, m_source, m_target, synchronizing, Measure::ForRun,
                                            m_context.settings, m_context.environment, m_locations);
    m_plan = SyncPlanner::plan(inputs, &m_cache);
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
            return {};
        }
        // The guards have let the folder be made; from now on it is held against other runs.
        std::error_code ignored;
        fs::create_directories(m_exportFolder, ignored);
        if (!lockFolder(m_exportFolder)) {
            return {};
        }
        removeUnselectedCopies();
        writeRecordBeforeCopies();
        fileKeptCopies();
        copyFiles();
        writeRecordAfterCopies();
        fileUnremovedCopies();
        if (!stopRequested()) {
            writePlaylistFiles();
        }
    }
    if (stopRequested()) {
        m_locks.reset();
        m_report.stopProgress();
    } else {
        save();
    }
    return ExtractReport{std::move(m_problems)};
}

/// Asks where to save, and makes the temporary file of the new library there, before any file
/// changes, holding the folders of the run against other runs; so a cancelled panel, a place
/// that cannot be written or a folder in use by another run ends the task with nothing changed.
/// Returns false when the task has ended.
bool Extraction::prepareOutput(bool synchronizing)
{
    const fs::path targetPath = targetLibraryPath(m_context.settings, m_context.environment);
    const std::string folder = targetPath.parent_path().string();
    const std::string fileName = targetPath.filename().string();
    const std::optional<std::string> chosen = m_report.runSavePanel(folder, fileName);
    if (!chosen) {
        m_report.stopProgress();
        return false;
    }
    m_chosenPath = *chosen;
    if (isSameFile(m_chosenPath, sourceLibraryPath(m_context.settings, m_context.environment))) {
        //% "The exported library cannot be saved over the iTunes library it is made from. Nothing was changed; "
        //% "choose another file to save it to."
        m_report.stopError(m_report.text(text::kMessageOutputIsSource));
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
    if (unresolvable || m_output.open(m_chosenPath)) {
        //% "The new library cannot be saved at that place. Nothing was changed; check that the folder exists and "
        //% "that you may write to it."
        m_report.stopError(m_report.text(text::kMessageCantSaveThere));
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
        m_report.stopProgress();
        return false;
    case FolderLocks::Result::Busy:
        break;
    }
    //% "Another export is working with the same export folder or library file. Nothing was changed; export "
    //% "again once it has finished."
    m_report.stopError(m_report.text(text::kMessageExportBusy));
    return false;
}

void Extraction::copyPlaylists()
{
    for (const SelectionRow& row : m_context.state.lists.playlists) {
        if (!row.selected) {
            continue;
        }
        const Value playlist = library::getPlaylistWithPersistentId(getPersistentIdFromPlaylist(row), m_source.get());
        library::MutableDictionary& copy = m_builder.shallowCopy(playlist);
        // The exported library has no folders: every copied playlist sits at the top.
        copy.remove("Parent Persistent ID");
        m_playlists->append(copy.value());
    }
    for (const SelectionRow& row : m_context.state.lists.artists) {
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

/// Stops the run, with nothing touched, when the export folder is a file (or lies below one), when
/// its drive seems to be missing, when the copies cannot fit, or when the user does not want most
/// of the folder's copies removed.
/// Returns false when the run has ended.
bool Extraction::passGuards()
{
    if (m_plan.folderIsNoFolder) {
        //% "The export folder %1 is not a folder: a file has its name, or the name of a folder above it. Nothing "
        //% "was changed; choose another export folder."
        m_report.stopError(m_report.text(text::kMessageExportFolderIsNoFolder, {m_exportFolder}));
        return false;
    }
    if (!m_plan.folderExists) {
        if (!m_report.askCreateExportFolder(m_exportFolder)) {
            m_report.stopProgress();
            return false;
        }
    }
    if (!m_plan.fits) {
        // "The music to copy needs %1, but the export folder's drive has only %2 free, ..."
        m_report.stopError(m_report.text(text::kMessageWillNotFit,
                                         {bytesText(m_plan.bytesNeededAtMost()), bytesText(m_plan.bytesAvailable())}));
        return false;
    }
    if (m_plan.removesMost()) {
        const std::size_t copies = m_plan.keepCount + m_plan.updateCount + m_plan.removals.size();
        if (!m_report.askRemoveMany(m_plan.removals.size(), copies)) {
            m_report.stopProgress();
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
        switch (folder.removeCopy(removal.file, removal.persistentId, &error)) {
        case RemoveResult::Removed:
            m_gone.insert(recordKey(removal.persistentId, removal.file.filename().string()));
            break;
        case RemoveResult::Failed:
            //% "Could not remove %1: %2"
            problem(text::kMessageCantRemoveBecause, {removal.location, error.message()});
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

void Extraction::cannotCopy(const SelectedTrack& selected, const TrackAction& action)
{
    if (std::string text = cannotCopyProblem(selected, action, m_context.texts); !text.empty()) {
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

void Extraction::copyFiles()
{
    progress(55);
    status(text::kStatusCopyFiles);
    std::error_code ignored;
    fs::create_directories(m_exportFolder, ignored);

    const std::vector<SelectedTrack>& tracks = m_plan.selection.tracks();
    // The copier names each copy once it is on disk, the converter each converted one; the
    // tracks are filed, in list order, at the end.
    std::vector<std::size_t> copying;     // the actions handed to the copier, in order
    std::vector<std::size_t> converting;  // the actions handed to the converter, in order
    FolderCopier copier(m_exportFolder);
    FolderConverter converter(m_exportFolder);
    converter.cancelWhen([this] { return stopRequested(); });
    copier.stopWhen([this] { return stopRequested(); });
    const auto isMade = [](TrackAction::Kind kind) {
        return kind == TrackAction::Kind::Copy || kind == TrackAction::Kind::Update ||
               kind == TrackAction::Kind::Convert;
    };
    // The bar follows the bytes of the sources read, copied or converted.
    std::size_t count = 0;
    std::uint64_t totalBytes = 0;
    for (const TrackAction& action : m_plan.actions) {
        if (isMade(action.kind)) {
            ++count;
            totalBytes += action.sourceSize.value_or(action.target ? 0 : action.bytes);
        }
    }
    const std::string countText = formatCount(count, m_context.texts);
    const std::string totalText = bytesText(totalBytes);
    const std::string format = m_report.text(text::kStatusCopyFile);
    const std::string convertFormat = m_report.text(text::kStatusConvertFile);
    //% "%1 · %2 of %3"
    const std::string bytesFormat = m_report.text(text::kStatusCopyBytes);
    //% "%1 · %2"
    const std::string timeFormat = m_report.text(text::kStatusCopyTimeLeft);
    const auto started = std::chrono::steady_clock::now();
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
        const std::uint64_t done = std::min(copier.bytesCopied() + converter.sourceBytesDone(), totalBytes);
        std::string text =
            formatText(action.kind == TrackAction::Kind::Convert && action.target ? convertFormat : format,
                       {formatCount(position, m_context.texts), countText});
        if (totalBytes > 0) {
            text = formatText(bytesFormat, {text, bytesText(done), totalText});
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if (elapsed >= 2 && done > 0) {
                const double left = elapsed * static_cast<double>(totalBytes - done) / static_cast<double>(done);
                text = formatText(timeFormat, {text, formatTimeLeft(left, m_context.texts)});
            }
        }
        const double percent = totalBytes > 0
                                   ? 55 + 35 * static_cast<double>(done) / static_cast<double>(totalBytes)
                                   : 55 + 35 * static_cast<double>(position - 1) / static_cast<double>(count);
        m_report.queueProgressText(percent, std::move(text));
        switch (action.kind) {
        case TrackAction::Kind::Update:
            if (action.convertedKeep) {
                converter.add(action.sourceFile, action.copyName, action.target);  // made again from its source
                converting.push_back(i);
            } else {
                copier.replace(action.sourceFile, action.copyName);
                copying.push_back(i);
            }
            break;
        case TrackAction::Kind::Convert:
            converter.add(action.sourceFile, action.copyName, action.target);
            converting.push_back(i);
            break;
        default:
            copier.add(action.sourceFile, action.copyName);
            copying.push_back(i);
            break;
        }
    }
    const std::vector<CopyResult> results = copier.publish();
    const std::vector<std::error_code>& errors = copier.lastErrors();
    const std::vector<ConvertedFile> conversions = converter.finish();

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
            if (nextConversion < converting.size() && converting[nextConversion] == i) {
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
                const bool reached = nextConversion < converting.size() && converting[nextConversion] == i;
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
            if (nextCopy >= copying.size() || copying[nextCopy] != i) {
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
                        {trackArgument(tracks[i].track),
                         error ? error.message() : m_report.text(text::kCopyReasonCopyFailed)});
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
        m_problems.push_back(noFileOfItsOwnProblem(noFileOfItsOwn, m_context.texts));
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
    if (changed) {
        writeRecord();
    }
}

/// Brings the record in step with what the run left: each copy made with what it was made from,
/// each copy kept (those of an earlier export it did not list yet are adopted), and no copy that
/// is gone. Written also when the run was stopped, so its copies serve the next run.
void Extraction::writeRecordAfterCopies()
{
    bool changed = !m_record.wasPresent();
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
        if (copy.name.find('/') != std::string::npos) {
            return true;
        }
        // The key is made only when some copy was made or removed (not in a run with nothing to do).
        const std::string key =
            made.empty() && m_gone.empty() ? std::string() : recordKey(copy.persistentId, copy.name);
        return (!made.empty() && made.contains(key)) ||
               ((m_gone.empty() || !m_gone.contains(key)) && folder.use(copy.name) == ExportFolder::NameUse::Present);
    }) || changed;
    if (changed) {
        writeRecord();
    }
}

void Extraction::writeRecord()
{
    if (!m_record.writeTo(m_exportFolder)) {
        problem(text::kMessageCantWriteRecord, {(fs::path(m_exportFolder) / kCopyRecordName).string()});
    }
}

void Extraction::writePlaylistFiles()
{
    // Off, the files of earlier runs still go; with none there, nothing is touched.
    std::vector<PlaylistFile> files;
    if (settingFlag(m_context.settings, kSettingWritePlaylistFiles)) {
        progress(85);
        //% "Writing the playlist files"
        status(text::kStatusWritePlaylists);
        std::vector<std::string> playlistIds;
        for (const SelectionRow& row : m_context.state.lists.playlists) {
            if (const std::optional<std::string_view> persistentId = getPersistentIdFromPlaylist(row);
                row.selected && persistentId) {
                playlistIds.emplace_back(*persistentId);
            }
        }
        if (m_source) {
            files = playlistFilesFor(*m_source, playlistIds, m_tracks->value(), m_exportFolder);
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
        //% "The new library file could not be saved; the file at that place is unchanged. The export folder may "
        //% "already hold the music of the new selection: export again once the cause is fixed, for instance once "
        //% "the disk has room."
        m_report.stopSevere(m_report.text(text::kMessageWriteLibraryFailed));
        return;
    }
    // Stored only now, so the next load never reads back a file that this run did not write.
    m_context.settings.setString(kSettingTargetLibrary, m_chosenPath);
    m_context.state.setTargetLibrary(document);
    if (!m_problems.empty()) {
        m_report.setOutcomeDetails(m_problems);
    }
    m_report.stopSuccess(
        m_report.text(m_problems.empty() ? text::kMessageExtractSuccess : text::kMessageExtractProblem));
}

}  // namespace

ExtractReport runExtraction(TaskContext& context)
{
    return Extraction(context).run();
}

void threadExtract(TaskContext& context)
{
    (void)runExtraction(context);
}

}  // namespace quarrow::core
