// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/playlists/server_playlists.h"

#include "core/letter_case/letter_case.h"
#include "core/sync/export_folder.h"
#include "core/system/folder_lock.h"
#include "core/system/parallel.h"
#include "library/lookups.h"
#include "library/xml_text.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace quarrow::core {

namespace fs = std::filesystem;
using library::Value;

namespace {

/// How long a second run waits for another one writing into the same folder.
constexpr std::chrono::milliseconds kLockWait{5000};

bool hasNoFileOfItsOwn(Value track, std::optional<std::string_view> location)
{
    const std::optional<std::string_view> type = track.find("Track Type").asString();
    return type == "URL" || type == "Remote" || !location || !startsWithNoCase(*location, "file:");
}

/// Returns the names of an absolute path below its root, "." and ".." resolved; they point into
/// path.
std::vector<std::string_view> namesOf(const std::string& path)
{
    std::vector<std::string_view> names;
    std::string_view rest(path);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        if (name.empty() || name == ".") {
            continue;
        }
        if (name == "..") {
            if (!names.empty()) {
                names.pop_back();
            }
            continue;
        }
        names.push_back(name);
    }
    return names;
}

/// Returns folder with every link resolved (the part not there yet as it is named); folder itself
/// when it cannot be resolved.
std::string realFolder(const fs::path& folder)
{
    std::error_code error;
    fs::path real = fs::weakly_canonical(folder, error);
    return error ? folder.native() : std::move(real).native();
}

/// What one track gives a playlist: its two lines, or why it has none.
struct TrackEntry {
    std::string path;
    std::string lines;
    LeftOutReason reason = LeftOutReason::NotFound;
};

/// Forms the entries of tracks for one request; shared by the threads.
class EntryMaker {
public:
    EntryMaker(const SourceFiles& files, const ServerPlaylistsRequest& request)
        : m_files(files), m_request(request), m_folder(request.folder.native()), m_folderNames(namesOf(m_folder))
    {
        if (request.form == ServerPathForm::Base) {
            m_baseStyle = serverBaseStyle(request.base);
        }
        if (request.form != ServerPathForm::Here && files.musicFolder) {
            m_music = files.musicFolder->native();
            m_musicNames = namesOf(*m_music);
        }
        if (request.form == ServerPathForm::Relative) {
            // A relative entry is resolved from the folder the file really lies in, and ".." there
            // does not walk back through a link: both ends are named without links. The music
            // folder's files are named below its real place, so that a tree reached through a
            // link keeps short entries that still hold when the tree moves to the server.
            m_folder = realFolder(request.folder);
            m_folderNames = namesOf(m_folder);
            if (m_music) {
                m_realMusic = realFolder(*files.musicFolder);
                m_realMusicNames = namesOf(m_realMusic);
            }
        }
        if (m_baseStyle) {
            m_baseStyle->form = request.names;
        }
    }

    [[nodiscard]] TrackEntry entryOf(Value track) const
    {
        TrackEntry entry;
        const std::optional<std::string_view> location = track.find("Location").asString();
        if (hasNoFileOfItsOwn(track, location)) {
            entry.reason = LeftOutReason::NoFileOfItsOwn;
            return entry;
        }
        const std::optional<fs::path> file = m_files.map != nullptr ? m_files.map->localFile(*location) : std::nullopt;
        if (!file) {
            entry.reason = LeftOutReason::NotFound;
            return entry;
        }
        std::optional<std::string> path = pathOf(namesOf(file->native()), entry.reason);
        if (!path) {
            return entry;
        }
        const auto text = [track](std::string_view key) -> std::optional<std::string> {
            if (const std::optional<std::string_view> value = track.find(key).asString()) {
                return library::unescapeEntities(*value);
            }
            return std::nullopt;
        };
        appendM3u8Entry(entry.lines,
                        PlaylistFileEntry{*path, track.find("Total Time").asInteger(), text("Artist"), text("Name")});
        if (entry.lines.empty()) {
            entry.reason = LeftOutReason::UnsafeName;
        } else {
            entry.path = std::move(*path);
        }
        return entry;
    }

private:
    std::optional<std::string> pathOf(const std::vector<std::string_view>& names, LeftOutReason& reason) const
    {
        reason = LeftOutReason::UnsafeName;
        switch (m_request.form) {
        case ServerPathForm::Here:
            return playlistEntryPath(names, EntryPathStyle{"/", '/', false, m_request.names});
        case ServerPathForm::Relative: {
            if (m_musicNames && isBelow(names, *m_musicNames)) {
                std::vector<std::string_view> real = m_realMusicNames;
                real.insert(real.end(), names.begin() + static_cast<std::ptrdiff_t>(m_musicNames->size()), names.end());
                return relativePath(real);
            }
            return relativePath(names);
        }
        case ServerPathForm::Base:
            if (!m_baseStyle || !m_musicNames || !isBelow(names, *m_musicNames)) {
                reason = LeftOutReason::OutsideMusicFolder;
                return std::nullopt;
            }
            return playlistEntryPath(
                std::vector<std::string_view>(names.begin() + static_cast<std::ptrdiff_t>(m_musicNames->size()),
                                              names.end()),
                *m_baseStyle);
        }
        return std::nullopt;
    }

    /// Returns whether the file of names lies below the folder of folderNames.
    static bool isBelow(const std::vector<std::string_view>& names, const std::vector<std::string_view>& folderNames)
    {
        return names.size() > folderNames.size() && std::equal(folderNames.begin(), folderNames.end(), names.begin());
    }

    /// Returns the path of the file of names relative to the playlists' folder.
    [[nodiscard]] std::optional<std::string> relativePath(const std::vector<std::string_view>& names) const
    {
        std::size_t common = 0;
        while (common < names.size() && common < m_folderNames.size() && names[common] == m_folderNames[common]) {
            ++common;
        }
        EntryPathStyle style{{}, '/', false, m_request.names};
        for (std::size_t i = common; i < m_folderNames.size(); ++i) {
            style.prefix += "../";
        }
        return playlistEntryPath(
            std::vector<std::string_view>(names.begin() + static_cast<std::ptrdiff_t>(common), names.end()), style);
    }

    const SourceFiles& m_files;
    const ServerPlaylistsRequest& m_request;
    std::string m_folder;
    std::vector<std::string_view> m_folderNames;
    std::optional<std::string> m_music;
    std::optional<std::vector<std::string_view>> m_musicNames;
    std::string m_realMusic;  // with Relative: the music folder without links
    std::vector<std::string_view> m_realMusicNames;
    std::optional<EntryPathStyle> m_baseStyle;
};

/// The playlists of the request that get a file: those the source holds that are no folders.
std::vector<Value> requestedPlaylists(const library::LibraryDocument& source, const ServerPlaylistsRequest& request)
{
    std::vector<Value> playlists;
    for (const std::string& id : request.playlistIds) {
        const Value playlist = library::getPlaylistWithPersistentId(id, &source);
        if (playlist && !playlist.find("Folder").asBoolean().value_or(false)) {
            playlists.push_back(playlist);
        }
    }
    return playlists;
}

}  // namespace

std::optional<ServerPathForm> parseServerPathForm(std::string_view text)
{
    for (const ServerPathForm form : {ServerPathForm::Here, ServerPathForm::Relative, ServerPathForm::Base}) {
        if (text == serverPathFormName(form)) {
            return form;
        }
    }
    return std::nullopt;
}

std::string_view serverPathFormName(ServerPathForm form)
{
    switch (form) {
    case ServerPathForm::Here:
        return "here";
    case ServerPathForm::Relative:
        return "relative";
    case ServerPathForm::Base:
        return "base";
    }
    return "here";
}

std::optional<EntryPathStyle> serverBaseStyle(std::string_view base)
{
    EntryPathStyle style;
    style.prefix = std::string(base);
    // A URL: a scheme, "://" and something after it.
    const std::size_t scheme = base.find("://");
    const bool isUrl = scheme != std::string_view::npos && scheme > 0 && base.size() > scheme + 3 &&
                       std::isalpha(static_cast<unsigned char>(base[0])) != 0 &&
                       std::all_of(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(scheme), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
                       });
    const bool isDrive = base.size() >= 3 && std::isalpha(static_cast<unsigned char>(base[0])) != 0 && base[1] == ':' &&
                         (base[2] == '\\' || base[2] == '/');
    const bool isShare = base.starts_with("\\\\") && base.size() > 2;
    if (isUrl) {
        style.urlEncoded = true;
    } else if (isDrive || isShare) {
        style.separator = '\\';
        std::replace(style.prefix.begin(), style.prefix.end(), '/', '\\');
    } else if (!base.starts_with('/')) {
        return std::nullopt;
    }
    if (!style.prefix.ends_with(style.separator)) {
        style.prefix += style.separator;
    }
    return style;
}

std::string_view leftOutReasonName(LeftOutReason reason)
{
    switch (reason) {
    case LeftOutReason::NoFileOfItsOwn:
        return "no-file";
    case LeftOutReason::NotFound:
        return "not-found";
    case LeftOutReason::OutsideMusicFolder:
        return "outside-music-folder";
    case LeftOutReason::UnsafeName:
        return "unsafe-name";
    }
    return "not-found";
}

SourceFilesHere sourceFilesHere(const library::LibraryDocument& source, const std::string& sourceLibrary,
                                const Settings& settings, const Environment& environment)
{
    SourceFilesHere here;
    here.map = sourceLocationMap(source, sourceLibrary, settings, environment);
    const MusicFolderStatus music = musicFolderStatus(source, *here.map);
    here.files = SourceFiles{here.map.get(), music.foundAt};
    if (music.folder) {
        here.musicFolderShown = music.folder->shown();
    }
    return here;
}

std::vector<std::string> leftOutLines(const ServerPlaylist& playlist, const std::string& musicFolder,
                                      const Texts& texts)
{
    std::size_t outside = 0;
    for (const LeftOutTrack& track : playlist.leftOut) {
        outside += track.reason == LeftOutReason::OutsideMusicFolder ? 1 : 0;
    }
    const std::size_t noFile = playlist.leftOut.size() - outside;
    // A playlist without a name is called as the lists show it.
    //% "(no name)"
    const std::string title = playlist.file.title.empty() ? texts.text(text::kViewNoName) : playlist.file.title;
    std::vector<std::string> lines;
    if (noFile > 0) {
        //% "%1 track of %2 has no file here"
        //% "%1 tracks of %2 have no file here"
        lines.push_back(
            formatText(texts.text(noFile == 1 ? text::kMessageServerNoFileHereOne : text::kMessageServerNoFileHere),
                       {formatCount(noFile, texts), title}));
    }
    if (outside > 0) {
        //% "%1 track of %2 lies outside the music folder %3"
        //% "%1 tracks of %2 lie outside the music folder %3"
        lines.push_back(formatText(
            texts.text(outside == 1 ? text::kMessageServerOutsideMusicOne : text::kMessageServerOutsideMusic),
            {formatCount(outside, texts), title, musicFolder}));
    }
    return lines;
}

std::vector<ServerPlaylist> serverPlaylists(const library::LibraryDocument& source, const SourceFiles& files,
                                            const ServerPlaylistsRequest& request)
{
    const std::vector<Value> playlists = requestedPlaylists(source, request);

    // Each track's entry is made once, however many playlists hold it, and the tracks' files
    // are looked up on a few threads.
    constexpr std::uint32_t kNoTrack = UINT32_MAX;
    std::unordered_map<std::int64_t, std::uint32_t> indexOf;
    std::vector<Value> tracks;
    std::vector<std::vector<std::uint32_t>> itemsOf(playlists.size());  // each item's track, by index
    for (std::size_t p = 0; p < playlists.size(); ++p) {
        const Value items = playlists[p].find("Playlist Items");
        itemsOf[p].reserve(items.size());
        for (const Value item : items.elements()) {
            const std::optional<std::int64_t> trackId = library::getIdFromTrack(item);
            if (!trackId) {
                continue;
            }
            const auto [found, added] = indexOf.try_emplace(*trackId, kNoTrack);
            if (added) {
                if (const Value track = library::getTrackWithId(trackId, &source)) {
                    found->second = static_cast<std::uint32_t>(tracks.size());
                    tracks.push_back(track);
                }
            }
            // An item naming no track of the library is nothing to count.
            if (found->second != kNoTrack) {
                itemsOf[p].push_back(found->second);
            }
        }
    }
    const EntryMaker maker(files, request);
    std::vector<TrackEntry> entries(tracks.size());
    inParts(tracks.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            entries[i] = maker.entryOf(tracks[i]);
        }
    });

    std::vector<ServerPlaylist> results;
    results.reserve(playlists.size());
    for (std::size_t p = 0; p < playlists.size(); ++p) {
        ServerPlaylist result;
        result.file.title = playlistFileTitle(playlists[p], source);
        result.file.persistentId = std::string(library::getPersistentIdFromPlaylist(playlists[p]).value_or(""));
        std::size_t size = m3u8Header().size();
        for (const std::uint32_t index : itemsOf[p]) {
            size += entries[index].lines.size();
        }
        std::string text;
        text.reserve(size);
        text += m3u8Header();
        for (const std::uint32_t index : itemsOf[p]) {
            const TrackEntry& entry = entries[index];
            if (!entry.lines.empty()) {
                text += entry.lines;
                ++result.entryCount;
                continue;
            }
            const Value track = tracks[index];
            result.leftOut.push_back(LeftOutTrack{std::string(library::getPersistentIdFromTrack(track).value_or("")),
                                                  library::unescapeEntities(track.find("Name").asString().value_or("")),
                                                  std::string(track.find("Location").asString().value_or("")),
                                                  entry.reason});
        }
        if (result.entryCount > 0) {
            result.file.text = std::move(text);
        }
        results.push_back(std::move(result));
    }
    return results;
}

std::optional<std::string> firstServerEntry(const library::LibraryDocument& source, const SourceFiles& files,
                                            const ServerPlaylistsRequest& request)
{
    const EntryMaker maker(files, request);
    for (const Value playlist : requestedPlaylists(source, request)) {
        for (const Value item : playlist.find("Playlist Items").elements()) {
            const Value track = library::getTrackWithId(library::getIdFromTrack(item), &source);
            if (!track) {
                continue;
            }
            TrackEntry entry = maker.entryOf(track);
            if (!entry.lines.empty()) {
                return std::move(entry.path);
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> exportFolderMark(const fs::path& folder)
{
    // Quarrow's own files in an export folder are hidden and start with ".quarrow": the
    // playlists' manifest, the record of the copies and copies waiting for their names. Such a
    // waiting copy may also be one of this folder's own playlist files, left by a run cut short.
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(".quarrow") && name != kServerPlaylistManifestName && !isCopyTemporaryName(name)) {
            return name;
        }
    }
    return std::nullopt;
}

std::optional<std::string> serverPlaylistsFolderRefusal(const fs::path& folder, const Texts& texts)
{
    std::error_code error;
    if (!fs::exists(fs::symlink_status(folder / kServerPlaylistManifestName, error))) {
        return std::nullopt;
    }
    //% "The export folder %1 holds playlists for a media server (it has %2). Nothing was changed; choose "
    //% "another export folder."
    return formatText(texts.text(text::kMessageExportFolderHoldsServerPlaylists),
                      {folder.string(), kServerPlaylistManifestName});
}

PlaylistFilesReport writeServerPlaylists(const fs::path& folder, const std::vector<ServerPlaylist>& playlists,
                                         bool dryRun)
{
    std::vector<PlaylistFile> files;
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < playlists.size(); ++i) {
        if (!playlists[i].file.text.empty()) {
            files.push_back(playlists[i].file);
            positions.push_back(i);
        }
    }
    FolderLocks locks;
    if (!dryRun) {
        if (locks.lock(folder, kLockWait) != FolderLocks::Result::Locked) {
            PlaylistFilesReport busy;
            busy.busy = true;
            return busy;
        }
        // What a run cut short left waiting for its name; no other run works here now.
        (void)removeStaleCopyTemporaries(folder);
    }
    PlaylistFilesReport report =
        updatePlaylistFiles(folder, files, PlaylistFilesOptions{kServerPlaylistManifestName, dryRun});
    std::vector<std::string> names(playlists.size());
    for (std::size_t i = 0; i < positions.size() && i < report.names.size(); ++i) {
        names[positions[i]] = std::move(report.names[i]);
    }
    report.names = std::move(names);
    return report;
}

}  // namespace quarrow::core
