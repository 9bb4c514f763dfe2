#include "core/extract_task.h"

#include "core/export_folder.h"
#include "core/file_url.h"
#include "core/playlist_files.h"
#include "library/lookups.h"
#include "library/plist_writer.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quarrow::core {

namespace fs = std::filesystem;
using library::Value;

namespace {

/// A set that remembers the order of insertion, so every walk over it, and so the exported
/// file, comes out the same from run to run.
template <typename T>
class OrderedSet {
public:
    void reserve(std::size_t count)
    {
        m_members.reserve(count);
        m_order.reserve(count);
    }
    void insert(const T& member)
    {
        if (m_members.insert(member).second) {
            m_order.push_back(member);
        }
    }
    [[nodiscard]] bool contains(const T& member) const { return m_members.contains(member); }
    [[nodiscard]] std::size_t size() const { return m_order.size(); }
    [[nodiscard]] auto begin() const { return m_order.begin(); }
    [[nodiscard]] auto end() const { return m_order.end(); }

private:
    std::unordered_set<T> m_members;
    std::vector<T> m_order;
};

/// The selected tracks, as pairs of "Track ID" and "Persistent ID" put into two sets.
struct Selection {
    OrderedSet<std::int64_t> trackIds;
    OrderedSet<std::string_view> persistentIds;

    // A track lacking either identifier is passed over whole, so the two sets name the same tracks.
    void add(Value track)
    {
        const std::optional<std::int64_t> trackId = library::getIdFromTrack(track);
        const std::optional<std::string_view> persistentId = library::getPersistentIdFromTrack(track);
        if (trackId && persistentId) {
            trackIds.insert(*trackId);
            persistentIds.insert(*persistentId);
        }
    }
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
    void problem(std::string_view key, std::string_view argument)
    {
        m_problems.push_back(formatText(m_context.texts.text(key), {argument}));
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
    void writePlaylistFiles();
    void save();
    void fileTrack(std::int64_t trackId, Value track);

    TaskContext& m_context;
    const library::LibraryPtr m_source;
    const library::LibraryPtr m_target;
    library::DocumentBuilder m_builder;
    library::MutableDictionary* m_tracks = nullptr;
    library::MutableArray* m_playlists = nullptr;
    library::MutableArray* m_artists = nullptr;
    std::vector<std::string> m_problems;
    Selection m_selection;
    std::unordered_set<std::int64_t> m_filed;
    std::vector<std::pair<std::int64_t, Value>> m_tracksToCopy;
    std::string m_exportFolder;
    std::string m_exportFolderUrl;
    bool m_retainedTarget = false;
};

ExtractReport Extraction::run()
{
    m_exportFolder = exportFolderPath(m_context.settings, m_context.environment);
    m_exportFolderUrl = fileUrlForDirectory(m_exportFolder);

    // The exported document refers to the source's track and playlist dictionaries, and to the
    // earlier export's tracks that it takes over (then that document is retained too).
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
        const std::size_t trackCount = m_source->root().find("Tracks").size();
        m_selection.trackIds.reserve(trackCount);
        m_selection.persistentIds.reserve(trackCount);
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
        if (!stopRequested()) {
            writePlaylistFiles();
        }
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
            // An item without a "Track ID", or naming no track, selects nothing.
            m_selection.add(library::getTrackWithId(library::getIdFromTrack(item), m_source.get()));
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
            m_selection.add(entry.value);
        }
    }
}

void Extraction::buildMasterPlaylist()
{
    library::MutableDictionary& master = m_builder.shallowCopy(library::getMasterPlaylistFromLibrary(m_source.get()));
    library::MutableArray& items = m_builder.newArray();
    for (const std::int64_t trackId : m_selection.trackIds) {
        library::MutableDictionary& item = m_builder.newDictionary();
        item.append("Track ID", Value::integer(trackId));
        items.append(item.value());
    }
    master.set("Playlist Items", items.value());
    m_playlists->append(master.value());
}

void Extraction::fileTrack(std::int64_t trackId, Value track)
{
    // Two selected tracks claiming one "Track ID" (only in a damaged library) get one entry.
    if (m_filed.insert(trackId).second) {
        m_tracks->append(trackKey(trackId), track);
    }
}

void Extraction::fillTracksFromSource()
{
    for (const std::int64_t trackId : m_selection.trackIds) {
        if (const Value track = library::getTrackWithId(trackId, m_source.get())) {
            fileTrack(trackId, track);
        }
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
        if (persistentId && m_selection.persistentIds.contains(*persistentId)) {
            continue;
        }
        const std::optional<std::string_view> location = entry.value.find("Location").asString();
        if (!persistentId || !location || !isReachable(*location)) {
            continue;
        }
        // Only a copy of ours in the current export folder goes; a file the target names
        // elsewhere (the user's own library, a former export folder) stays.
        const std::optional<fs::path> file = pathFromFileUrl(*location);
        if (removeCopy(*file, m_exportFolder, *persistentId) == RemoveResult::Failed) {
            problem("message.cant_remove", *location);
        }
    }
}

/// Answers isReachable for each location, spread over a few threads when there are many: on a
/// large export each answer waits for the filesystem, and they do not depend on each other.
std::vector<char> reachable(const std::vector<std::optional<std::string_view>>& locations)
{
    std::vector<char> answers(locations.size(), 0);
    const auto check = [&locations, &answers](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            answers[i] = locations[i] && isReachable(*locations[i]) ? 1 : 0;
        }
    };
    constexpr std::size_t kPerThread = 4096;
    const std::size_t threads =
        std::min<std::size_t>({8, std::max(1U, std::thread::hardware_concurrency()), locations.size() / kPerThread});
    if (threads <= 1) {
        check(0, locations.size());
        return answers;
    }
    std::vector<std::thread> helpers;
    const std::size_t chunk = (locations.size() + threads - 1) / threads;
    for (std::size_t begin = chunk; begin < locations.size(); begin += chunk) {
        const std::size_t end = std::min(locations.size(), begin + chunk);
        try {
            helpers.emplace_back(check, begin, end);
        } catch (const std::system_error&) {
            check(begin, end);  // no thread to be had: this thread does that part too
        }
    }
    check(0, std::min(locations.size(), chunk));
    for (std::thread& helper : helpers) {
        helper.join();
    }
    return answers;
}

void Extraction::decideWhatToCopy()
{
    progress(40);
    status("status.prepare_copy");
    struct Candidate {
        std::int64_t trackId;
        Value sourceTrack;
        Value earlierTrack;
    };
    std::vector<Candidate> candidates;
    std::vector<std::optional<std::string_view>> earlierLocations;
    candidates.reserve(m_selection.persistentIds.size());
    earlierLocations.reserve(m_selection.persistentIds.size());
    for (const std::string_view persistentId : m_selection.persistentIds) {
        const Value sourceTrack = library::getTrackWithPersistentId(persistentId, m_source.get());
        const std::optional<std::int64_t> trackId = library::getIdFromTrack(sourceTrack);
        if (!trackId) {
            continue;
        }
        const Value earlierTrack = library::getTrackWithPersistentId(persistentId, m_target.get());
        candidates.push_back(Candidate{*trackId, sourceTrack, earlierTrack});
        earlierLocations.push_back(earlierTrack.find("Location").asString());
    }

    const std::vector<char> earlierReachable = reachable(earlierLocations);
    m_tracksToCopy.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& candidate = candidates[i];
        if (earlierReachable[i] != 0) {
            // The earlier export's file serves again: its entry is taken over whole.
            if (!m_retainedTarget) {
                m_builder.retain(m_target);
                m_retainedTarget = true;
            }
            fileTrack(candidate.trackId, candidate.earlierTrack);
        } else {
            m_tracksToCopy.emplace_back(candidate.trackId, candidate.sourceTrack);
        }
    }
}

void Extraction::copyFiles()
{
    progress(55);
    status("status.copy_files");
    std::error_code ignored;
    fs::create_directories(m_exportFolder, ignored);

    // The copier names each copy once it is on disk; the tracks are filed, in list order, at the end.
    struct Pending {
        std::int64_t trackId;
        Value sourceTrack;
        std::string copyName;  // empty: failed before copying, with problemArgument
        std::string problemArgument;
    };
    std::vector<Pending> pending;
    FolderCopier copier(m_exportFolder);
    const auto settle = [&] {
        const std::vector<CopyResult> results = copier.publish();
        auto result = results.begin();
        for (const Pending& copy : pending) {
            if (copy.copyName.empty()) {
                problem("message.cant_copy", copy.problemArgument);
                continue;
            }
            if (*result++ == CopyResult::Failed) {
                problem("message.cant_copy", copy.problemArgument);
                continue;
            }
            library::MutableDictionary& track = m_builder.shallowCopy(copy.sourceTrack);
            track.set("Location", Value::string(m_builder.keep(m_exportFolderUrl + percentEncodePath(copy.copyName))));
            fileTrack(copy.trackId, track.value());
        }
        pending.clear();
    };

    const std::string count = std::to_string(m_tracksToCopy.size());
    const std::string format = m_context.texts.text("status.copy_file");
    std::size_t position = 0;
    for (const auto& [trackId, sourceTrack] : m_tracksToCopy) {
        if (stopRequested()) {
            break;  // what is copied so far is named and stays, as after any run
        }
        ++position;
        m_context.mainThread.invokeQueued(
            [&window = m_context.window, text = formatText(format, {std::to_string(position), count})] {
                window.updateStatus(text);
            });

        Pending& copy = pending.emplace_back(Pending{trackId, sourceTrack, {}, {}});
        const std::optional<std::string_view> location = sourceTrack.find("Location").asString();
        const std::optional<std::string_view> persistentId = library::getPersistentIdFromTrack(sourceTrack);
        if (!location) {
            // Nothing to copy from; the track's name tells the user which one.
            const std::optional<std::string_view> name = sourceTrack.find("Name").asString();
            copy.problemArgument = name ? *name : persistentId.value_or("");
            continue;
        }
        copy.problemArgument = *location;
        const std::optional<fs::path> sourceFile = pathFromFileUrl(*location);
        std::optional<std::string> copyName =
            sourceFile ? copyNameFor(persistentId.value_or(""), *sourceFile) : std::nullopt;
        if (!copyName) {
            continue;  // a stream, a remote file, or a persistent id that is no file name
        }
        copy.copyName = std::move(*copyName);
        copier.add(*sourceFile, copy.copyName);
    }
    settle();
}

void Extraction::writePlaylistFiles()
{
    // Off, the files of earlier runs still go; with none there, nothing is touched.
    std::vector<PlaylistFile> files;
    if (m_context.settings.boolValue(kSettingWritePlaylistFiles).value_or(false)) {
        progress(85);
        //% "Writing the playlist files"
        status("status.write_playlists");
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
        problem("message.cant_write_playlist", (fs::path(m_exportFolder) / name).string());
    }
    for (const std::string& path : report.notRemoved) {
        problem("message.cant_remove", path);
    }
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
