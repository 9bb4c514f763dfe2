#include "core/extract_task.h"

#include "core/audio_conversion.h"
#include "core/export_folder.h"
#include "core/file_url.h"
#include "core/folder_converter.h"
#include "library/lookups.h"
#include "library/plist_writer.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quarrow::core {

namespace fs = std::filesystem;
using library::Value;

namespace {

/// One selected track: the "Track ID" that the exported playlists list it by, and its persistent id.
struct SelectedTrack {
    std::int64_t trackId;
    std::string_view persistentId;
    Value track;
};

/// The selected tracks in the order they were reached, each once. The walks over them, and so
/// the exported file, come out the same from run to run.
class Selection {
public:
    void reserve(std::size_t count)
    {
        m_tracks.reserve(count);
        m_trackIds.reserve(count);
        m_persistentIds.reserve(count);
    }

    /// Adds track, known as trackId. A track reached before (by its persistent id) keeps the id it
    /// came with; a track lacking an identifier, or claiming the id of another selected track (only
    /// in a damaged library), is passed over, so every exported id names one track.
    void add(std::optional<std::int64_t> trackId, Value track)
    {
        const std::optional<std::string_view> persistentId = library::getPersistentIdFromTrack(track);
        if (!trackId || !persistentId || m_persistentIds.contains(*persistentId) || m_trackIds.contains(*trackId)) {
            return;
        }
        m_trackIds.insert(*trackId);
        m_persistentIds.insert(*persistentId);
        m_tracks.push_back(SelectedTrack{*trackId, *persistentId, track});
    }

    [[nodiscard]] bool containsPersistentId(std::string_view persistentId) const
    {
        return m_persistentIds.contains(persistentId);
    }
    [[nodiscard]] const std::vector<SelectedTrack>& tracks() const { return m_tracks; }

private:
    std::vector<SelectedTrack> m_tracks;
    std::unordered_set<std::int64_t> m_trackIds;
    std::unordered_set<std::string_view> m_persistentIds;
};

class Extraction {
public:
    explicit Extraction(TaskContext& context)
        : m_context(context), m_source(context.state.sourceLibrary()), m_target(context.state.targetLibrary())
    {}

    ExtractReport run();

private:
    // Progress reports: each waits for the main thread; status lines are followed by the pause.
    void progress(double percent)
    {
        m_context.mainThread.invokeBlocking([this, percent] { m_context.window.updateProgress(percent); });
    }
    void status(std::string_view key)
    {
        const std::string text = m_context.texts.text(key);
        m_context.mainThread.invokeBlocking([this, &text] { m_context.window.updateStatus(text); });
        if (m_context.pause) {
            m_context.pause();
        }
    }
    bool isSynchronizeOn()
    {
        bool on = false;
        m_context.mainThread.invokeBlocking([this, &on] { on = m_context.window.isSynchronizeOn(); });
        return on;
    }
    [[nodiscard]] std::string problemText(std::string_view key, std::initializer_list<std::string_view> arguments)
    {
        return formatText(m_context.texts.text(key), arguments);
    }
    void problem(std::string_view key, std::initializer_list<std::string_view> arguments)
    {
        m_problems.push_back(problemText(key, arguments));
    }
    /// Returns what a problem names a track by: its "Location", else its "Name", else its persistent id.
    static std::string_view trackArgument(Value track)
    {
        if (const std::optional<std::string_view> location = track.find("Location").asString()) {
            return *location;
        }
        if (const std::optional<std::string_view> name = track.find("Name").asString()) {
            return *name;
        }
        return library::getPersistentIdFromTrack(track).value_or("");
    }
    bool stopRequested() const { return m_context.shouldStop && m_context.shouldStop(); }
    std::string_view trackKey(std::int64_t trackId) { return m_builder.keep(std::to_string(trackId)); }

    void selectPlaylists();
    void selectArtists();
    void buildMasterPlaylist();
    void fillTracksFromSource();
    void removeUnselectedCopies();
    void decideWhatToCopy();
    void copyFiles();
    void save();
    void fileTrack(std::int64_t trackId, Value track);
    /// Returns the export folder as this run lists it.
    ExportFolder& exportFolder()
    {
        if (!m_folder) {
            m_folder.emplace(m_exportFolder);
        }
        return *m_folder;
    }
    void fileCopy(const SelectedTrack& selected, std::string_view location);
    void fileConvertedCopy(const SelectedTrack& selected, std::string_view location, Value converted);
    void fileConversion(const SelectedTrack& selected, const std::string& copyName,
                        const std::optional<ConversionTarget>& target, const ConvertedFile& converted);
    [[nodiscard]] bool earlierServes(Value sourceTrack, Value earlierTrack) const;
    void keepReplaced(const SelectedTrack& selected);
    void removeReplaced(const SelectedTrack& selected, std::string_view copyName);

    /// Returns the local file that a library's "Location" names; nullopt for anything that is
    /// not a local file (a stream, a remote file). Source and earlier export alike go through here.
    [[nodiscard]] std::optional<fs::path> localFileOf(std::string_view location) const
    {
        return pathFromFileUrl(location);
    }
    /// Returns the "Location" under which the exported library names the copy called copyName.
    [[nodiscard]] std::string copyLocation(std::string_view copyName) const
    {
        return m_exportFolderUrl + percentEncodePath(copyName);
    }

    TaskContext& m_context;
    const library::LibraryPtr m_source;
    const library::LibraryPtr m_target;
    library::DocumentBuilder m_builder;
    library::MutableDictionary* m_tracks = nullptr;
    library::MutableArray* m_playlists = nullptr;
    library::MutableArray* m_artists = nullptr;
    std::vector<std::string> m_problems;
    Selection m_selection;
    std::vector<const SelectedTrack*> m_tracksToCopy;
    std::optional<ExportFolder> m_folder;  // listed when first needed, by the first step of synchronizing
    std::string m_exportFolder;
    std::string m_exportFolderUrl;
    bool m_retainedTarget = false;
    ConversionSettings m_conversion;
    /// The earlier copies in the export folder that are not what the conversion setting asks for
    /// now, by persistent id: the copy's name and the earlier export's entry.
    std::unordered_map<std::string_view, std::pair<std::string, Value>> m_replacing;
};

ExtractReport Extraction::run()
{
    m_exportFolder = exportFolderPath(m_context.settings, m_context.environment);
    m_exportFolderUrl = fileUrlForDirectory(m_exportFolder);
    m_conversion = conversionSettings(m_context.settings);

    // The exported document refers to the source's track and playlist dictionaries, and to the
    // earlier export's tracks that it files unchanged (then that document is retained too).
    m_builder.retain(m_source);
    library::MutableDictionary& root = m_builder.root();
    root.append("Major Version", Value::integer(1));
    root.append("Minor Version", Value::integer(1));
    root.append("Application Version", Value::string("10.5"));
    if (isSynchronizeOn()) {
        root.append("Music Folder", Value::string(m_builder.keep(m_exportFolderUrl)));
    }
    m_tracks = &m_builder.newDictionary();
    m_playlists = &m_builder.newArray();
    m_artists = &m_builder.newArray();
    root.append("Tracks", m_tracks->value());
    root.append("Playlists", m_playlists->value());
    root.append("Artists", m_artists->value());

    progress(10);
    status("status.search_to_copy");
    if (m_source) {
        m_selection.reserve(m_source->root().find("Tracks").size());
    }
    selectPlaylists();
    selectArtists();

    progress(25);
    status("status.create_playlist");
    buildMasterPlaylist();

    const bool synchronizing = isSynchronizeOn();
    progress(30);
    if (!synchronizing) {
        status("status.create_library");
        fillTracksFromSource();
    } else {
        removeUnselectedCopies();
        decideWhatToCopy();
        copyFiles();
    }
    if (stopRequested()) {
        m_context.mainThread.invokeBlocking([this] { m_context.window.stopProgress(); });
    } else {
        save();
    }
    return ExtractReport{std::move(m_problems)};
}

void Extraction::selectPlaylists()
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
        for (const Value item : copy.find("Playlist Items").elements()) {
            // The item's own "Track ID" is what the exported playlists list; an item without one,
            // or naming no track, selects nothing.
            const std::optional<std::int64_t> trackId = library::getIdFromTrack(item);
            m_selection.add(trackId, library::getTrackWithId(trackId, m_source.get()));
        }
    }
}

void Extraction::selectArtists()
{
    // One pass over the tracks for all ticked artists together, matched by the names as read.
    std::unordered_set<std::string_view> names;
    for (const SelectionRow& row : m_context.state.lists.artists) {
        if (row.selected) {
            m_artists->append(Value::string(m_builder.keep(row.nameAsRead)));
            names.insert(row.nameAsRead);
        }
    }
    if (names.empty() || !m_source) {
        return;
    }
    for (const library::Entry entry : m_source->root().find("Tracks").entries()) {
        const std::optional<std::string_view> artist = entry.value.find("Artist").asString();
        if (artist && names.contains(*artist)) {
            m_selection.add(library::getIdFromTrack(entry.value), entry.value);
        }
    }
}

void Extraction::buildMasterPlaylist()
{
    library::MutableDictionary& master = m_builder.shallowCopy(library::getMasterPlaylistFromLibrary(m_source.get()));
    library::MutableArray& items = m_builder.newArray();
    for (const SelectedTrack& selected : m_selection.tracks()) {
        library::MutableDictionary& item = m_builder.newDictionary();
        item.append("Track ID", Value::integer(selected.trackId));
        items.append(item.value());
    }
    master.set("Playlist Items", items.value());
    m_playlists->append(master.value());
}

void Extraction::fileTrack(std::int64_t trackId, Value track)
{
    m_tracks->append(trackKey(trackId), track);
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
bool Extraction::earlierServes(Value sourceTrack, Value earlierTrack) const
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
    return earlierCopyServes(m_conversion, conversionFor(m_conversion, sourceTrack, sourceFile), sourceTrack,
                             sourceFile, earlierTrack, earlierFile);
}

void Extraction::fileConversion(const SelectedTrack& selected, const std::string& copyName,
                                const std::optional<ConversionTarget>& target, const ConvertedFile& converted)
{
    if (converted.status != ConvertedFile::Status::Converted) {
        if (converted.status == ConvertedFile::Status::Failed) {
            problem(target ? "message.cant_convert" : "message.cant_copy",
                    {trackArgument(selected.track), converted.reason});
        }
        keepReplaced(selected);
        return;
    }
    library::MutableDictionary& track = m_builder.shallowCopy(selected.track);
    track.set("Location", Value::string(m_builder.keep(copyLocation(copyName))));
    if (target) {
        track.set("Kind", Value::string(kindOf(target->format)));
        track.set("Size", Value::integer(static_cast<std::int64_t>(converted.size)));
        track.set("Bit Rate", Value::integer(target->bitRate));
        if (converted.sampleRate) {
            track.set("Sample Rate", Value::integer(*converted.sampleRate));
        } else {
            track.remove("Sample Rate");
        }
    }
    fileTrack(selected.trackId, track.value());
    removeReplaced(selected, copyName);
}

void Extraction::keepReplaced(const SelectedTrack& selected)
{
    // The earlier copy, when still there, serves until a new one is made.
    const auto replacing = m_replacing.find(selected.persistentId);
    if (replacing != m_replacing.end() &&
        isReachable(fileUrlForFile(fs::path(m_exportFolder) / replacing->second.first))) {
        // Its entry describes the file that is there, whatever the setting asks for now.
        fileConvertedCopy(selected, copyLocation(replacing->second.first), replacing->second.second);
    }
}

void Extraction::removeReplaced(const SelectedTrack& selected, std::string_view copyName)
{
    // The copy in the former format goes once the new one is in place; one of the same name has
    // been replaced already.
    const auto replacing = m_replacing.find(selected.persistentId);
    if (replacing == m_replacing.end() || replacing->second.first == copyName) {
        return;
    }
    const fs::path file = fs::path(m_exportFolder) / replacing->second.first;
    if (exportFolder().removeCopy(file, selected.persistentId) == RemoveResult::Failed) {
        problem("message.cant_remove", {fileUrlForFile(file)});
    }
}

void Extraction::fillTracksFromSource()
{
    for (const SelectedTrack& selected : m_selection.tracks()) {
        fileTrack(selected.trackId, selected.track);
    }
}

void Extraction::removeUnselectedCopies()
{
    status("status.remove_unused");
    if (!m_target) {
        return;
    }
    for (const library::Entry entry : m_target->root().find("Tracks").entries()) {
        const std::optional<std::string_view> persistentId = library::getPersistentIdFromTrack(entry.value);
        if (!persistentId || m_selection.containsPersistentId(*persistentId)) {
            continue;
        }
        const std::optional<std::string_view> location = entry.value.find("Location").asString();
        const std::optional<fs::path> file = location ? localFileOf(*location) : std::nullopt;
        // Only a copy of ours in the current export folder goes; a file the target names
        // elsewhere (the user's own library, a former export folder) stays.
        if (file && exportFolder().removeCopy(*file, *persistentId) == RemoveResult::Failed) {
            problem("message.cant_remove", {*location});
        }
    }
}

/// Runs work(begin, end) over the items 0 to count in parts, on a few threads when there are
/// many: on a large export each item waits for lookups and the filesystem, and the items do not
/// depend on each other.
void inParts(std::size_t count, const std::function<void(std::size_t, std::size_t)>& work)
{
    constexpr std::size_t kPerThread = 4096;  // fewer items are not worth a thread
    constexpr std::size_t kMaxThreads = 8;    // the filesystem answers no faster to more
    const std::size_t threads =
        std::min<std::size_t>({kMaxThreads, std::max(1U, std::thread::hardware_concurrency()), count / kPerThread});
    if (threads <= 1) {
        work(0, count);
        return;
    }
    std::vector<std::thread> helpers;
    const std::size_t chunk = (count + threads - 1) / threads;
    for (std::size_t begin = chunk; begin < count; begin += chunk) {
        const std::size_t end = std::min(count, begin + chunk);
        try {
            helpers.emplace_back(work, begin, end);
        } catch (const std::system_error&) {
            work(begin, end);  // no thread to be had: this thread does that part too
        }
    }
    work(0, std::min(count, chunk));
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

void Extraction::decideWhatToCopy()
{
    progress(40);
    status("status.prepare_copy");
    const std::vector<SelectedTrack>& tracks = m_selection.tracks();

    // What the earlier export left for each track, found on a few threads.
    struct Earlier {
        Value track;
        std::optional<std::string> copyName;  // its file is this track's copy in the current folder
        std::string location;                 // the copy's "Location" in this export
        bool unchanged = false;               // the earlier entry is the source track naming the copy
    };
    std::vector<Earlier> earlier(tracks.size());
    const library::detail::CompactStore* targetStore = m_target ? m_target->root().compactStore() : nullptr;
    const ExportFolder& folder = exportFolder();  // listed here, before the threads ask it
    inParts(tracks.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            // The earlier export's file serves again only when it is this track's copy in the
            // current export folder; files it named elsewhere stay where they are, unused.
            Earlier& found = earlier[i];
            found.track = library::getTrackWithPersistentId(tracks[i].persistentId, m_target.get());
            const std::optional<std::string_view> location = found.track.find("Location").asString();
            const std::optional<fs::path> file = location ? localFileOf(*location) : std::nullopt;
            found.copyName = file ? folder.copyOf(*file, tracks[i].persistentId) : std::nullopt;
            if (found.copyName) {
                found.location = copyLocation(*found.copyName);
                // An entry read from the target file that is just the source track naming the
                // copy (nothing changed in iTunes since) is filed as it is: the same entry, and
                // far quicker to index and write than a copy of the source's.
                found.unchanged = targetStore != nullptr && found.track.compactStore() == targetStore &&
                                  isSourceWithLocation(found.track, tracks[i].track, found.location);
            }
        }
    });

    m_tracksToCopy.reserve(tracks.size());
    exportFolder().reserveClaims(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const SelectedTrack& selected = tracks[i];
        Earlier& found = earlier[i];
        if (!found.copyName) {
            m_tracksToCopy.push_back(&selected);
            continue;
        }
        std::string claimedName;
        if (!exportFolder().claim(*found.copyName, &claimedName)) {
            // Two selected tracks never share one copy: the one reached second is left out.
            //% "Could not copy %1: the name of its copy, %2, differs only in letter case from %3 in the export folder"
            problem("message.copy_name_taken", {trackArgument(selected.track), *found.copyName, claimedName});
            continue;
        }
        if (!earlierServes(selected.track, found.track)) {
            // A copy in another format or at another bit rate than the conversion setting asks
            // for now: made again, and until then the earlier one stays.
            m_replacing.emplace(selected.persistentId, std::pair(std::move(*found.copyName), found.track));
            m_tracksToCopy.push_back(&selected);
        } else if (found.unchanged) {
            if (!m_retainedTarget) {
                m_builder.retain(m_target);
                m_retainedTarget = true;
            }
            fileTrack(selected.trackId, found.track);
        } else if (conversionFor(m_conversion, selected.track,
                                 selected.track.find("Location").asString().value_or(""))) {
            fileConvertedCopy(selected, found.location, found.track);
        } else {
            fileCopy(selected, found.location);
        }
    }
}

void Extraction::copyFiles()
{
    progress(55);
    status("status.copy_files");
    std::error_code ignored;
    fs::create_directories(m_exportFolder, ignored);

    // The copier names each copy once it is on disk, the converter each converted one; the
    // tracks are filed, in list order, at the end.
    struct Pending {
        const SelectedTrack* selected = nullptr;
        std::string copyName;
        std::string problemText;  // not empty: the track failed before its copy was made
        bool copying = false;     // handed to the copier, whose result decides
        bool converting = false;  // handed to the converter, whose result decides
        std::optional<ConversionTarget> target = std::nullopt;
    };
    std::vector<Pending> pending;
    FolderCopier copier(m_exportFolder);
    FolderConverter converter(m_exportFolder);
    const auto settle = [&] {
        const std::vector<CopyResult> results = copier.publish();
        const std::vector<ConvertedFile> conversions = converter.finish();
        auto result = results.begin();
        auto conversion = conversions.begin();
        for (Pending& copy : pending) {
            if (!copy.problemText.empty()) {
                m_problems.push_back(std::move(copy.problemText));
                keepReplaced(*copy.selected);
                continue;
            }
            if (copy.converting) {
                fileConversion(*copy.selected, copy.copyName, copy.target, *conversion++);
                continue;
            }
            if (copy.copying && *result++ == CopyResult::Failed) {
                problem("message.cant_copy", {trackArgument(copy.selected->track)});
                keepReplaced(*copy.selected);
                continue;
            }
            fileCopy(*copy.selected, copyLocation(copy.copyName));
            removeReplaced(*copy.selected, copy.copyName);
        }
        pending.clear();
    };

    const std::string count = std::to_string(m_tracksToCopy.size());
    const std::string format = m_context.texts.text("status.copy_file");
    const std::string convertFormat = m_context.texts.text("status.convert_file");
    std::size_t position = 0;
    for (const SelectedTrack* selected : m_tracksToCopy) {
        if (stopRequested()) {
            converter.cancel();
            break;  // what is copied so far is named and stays, as after any run
        }
        ++position;
        Pending& copy = pending.emplace_back();
        copy.selected = selected;
        const std::string_view argument = trackArgument(selected->track);
        const std::optional<std::string_view> location = selected->track.find("Location").asString();
        const std::optional<fs::path> sourceFile = location ? localFileOf(*location) : std::nullopt;
        copy.target = sourceFile ? conversionFor(m_conversion, selected->track, sourceFile->native()) : std::nullopt;
        m_context.mainThread.invokeQueued(
            [&window = m_context.window,
             text = formatText(copy.target ? convertFormat : format, {std::to_string(position), count})] {
                window.updateStatus(text);
            });
        std::optional<std::string> copyName;
        if (sourceFile) {
            copyName = copyNameFor(selected->persistentId,
                                   copy.target ? fs::path("copy").replace_extension(extensionOf(copy.target->format))
                                               : *sourceFile);
        }
        if (!copyName) {
            // No "Location", a stream, a remote file, or a persistent id that is no file name.
            copy.problemText = problemText("message.cant_copy", {argument});
            continue;
        }
        // An earlier copy that no longer serves is replaced under its own name, which stays claimed.
        const auto replacing = m_replacing.find(selected->persistentId);
        const bool replacesSameName = replacing != m_replacing.end() && replacing->second.first == *copyName;
        std::string otherName;
        if (!replacesSameName && !exportFolder().claim(*copyName, &otherName)) {
            copy.problemText = problemText("message.copy_name_taken", {argument, *copyName, otherName});
            continue;
        }
        switch (exportFolder().use(*copyName, &otherName)) {
        case ExportFolder::NameUse::Present:
            if (copy.target || replacesSameName) {
                copy.converting = true;  // a copy of ours that no longer serves: made again, in its place
            }
            break;  // otherwise a file already under the copy name is taken as it is, never compared or overwritten
        case ExportFolder::NameUse::Occupied:
            copy.problemText = problemText("message.cant_copy", {argument});
            continue;
        case ExportFolder::NameUse::OtherCase:
            if (isCopyNameOf(otherName, selected->persistentId)) {
                // This track's own copy, from a source file whose extension has changed case.
                copyName = std::move(otherName);
                copy.converting = copy.target.has_value() || replacesSameName;
                break;
            }
            copy.problemText = problemText("message.copy_name_taken", {argument, *copyName, otherName});
            continue;
        case ExportFolder::NameUse::Free:
            if (copy.target) {
                copy.converting = true;
            } else {
                copier.add(*sourceFile, *copyName);
                copy.copying = true;
            }
            break;
        }
        if (copy.converting) {
            converter.add(*sourceFile, *copyName, copy.target);
        }
        copy.copyName = std::move(*copyName);
    }
    settle();
}

void Extraction::save()
{
    progress(90);
    status("status.write_library");

    const fs::path targetPath = targetLibraryPath(m_context.settings, m_context.environment);
    const std::string folder = targetPath.parent_path().string();
    const std::string fileName = targetPath.filename().string();
    std::optional<std::string> chosen;
    m_context.mainThread.invokeBlocking(
        [this, &chosen, &folder, &fileName] { chosen = m_context.window.runSavePanel(folder, fileName); });
    if (!chosen) {
        m_context.mainThread.invokeBlocking([this] { m_context.window.stopProgress(); });
        return;
    }
    m_context.settings.setString(kSettingTargetLibrary, *chosen);

    const library::LibraryPtr document = m_builder.finish();
    if (library::writeLibrary(*document, *chosen)) {
        const std::string text = m_context.texts.text("message.write_library_failed");
        m_context.mainThread.invokeBlocking([this, &text] { m_context.window.stopSevere(text); });
        return;
    }
    m_context.state.setTargetLibrary(document);
    const std::string text =
        m_context.texts.text(m_problems.empty() ? "message.extract_success" : "message.extract_problem");
    m_context.mainThread.invokeBlocking([this, &text] { m_context.window.stopSuccess(text); });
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
