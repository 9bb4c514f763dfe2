// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/playlists/playlist_files.h"

#include "core/letter_case/letter_case.h"
#include "core/locations/file_url.h"
#include "core/playlists/playlist_names.h"
#include "core/sync/export_folder.h"
#include "library/lookups.h"
#include "library/xml_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <utf8proc.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow::core {

namespace fs = std::filesystem;
using library::Value;

namespace {

constexpr std::string_view kManifestHeader = "# Playlist files that Quarrow wrote; it replaces and removes only these.";
// Far beyond any manifest or playlist file Quarrow writes (a name or a track is one line).
constexpr off_t kMaxReadSize = off_t{64} << 20;
// Folders inside folders deeper than this are taken as a loop of a damaged library.
constexpr int kMaxFolderDepth = 64;

/// Returns the content of the regular file at path (never through a link), nullopt when it is
/// absent, no regular file, too large or cannot be read.
std::optional<std::string> readSmallFile(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> content;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kMaxReadSize) {
        std::string text(static_cast<std::size_t>(status.st_size), '\0');
        std::size_t filled = 0;
        for (;;) {
            if (filled == text.size()) {
                text.resize(text.size() + 4096);  // the file grew meanwhile
            }
            const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                break;
            }
            if (got == 0) {
                text.resize(filled);
                content = std::move(text);
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    return content;
}

/// Returns whether name could be one of the playlist files Quarrow writes, so that a damaged
/// manifest can never name anything else.
bool isPlaylistFileName(std::string_view name)
{
    return isSafeFileName(name) && name.size() > kPlaylistFileExtension.size() &&
           name.ends_with(kPlaylistFileExtension) &&
           std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::string manifestText(const std::set<std::string>& names)
{
    std::string text(kManifestHeader);
    text += '\n';
    for (const std::string& name : names) {
        text += name;
        text += '\n';
    }
    return text;
}

/// Returns the names the manifest text lists; none when it is not a manifest.
std::set<std::string> parseManifest(std::string_view text)
{
    std::set<std::string> names;
    if (!text.starts_with(kManifestHeader) || text.substr(kManifestHeader.size(), 1) != "\n") {
        return names;
    }
    text.remove_prefix(kManifestHeader.size() + 1);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (isPlaylistFileName(line)) {
            names.emplace(line);
        }
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return names;
}

/// Returns the file name a "Location" ends in, percent-decoded; nullopt when it ends in none.
std::optional<std::string> fileNameOfLocation(std::string_view location)
{
    const std::size_t slash = location.rfind('/');
    if (slash == std::string_view::npos || slash + 1 == location.size()) {
        return std::nullopt;
    }
    // The last part of any URL decodes as that of a file URL does.
    const std::optional<fs::path> path = pathFromFileUrl("file:///" + std::string(location.substr(slash + 1)));
    if (!path) {
        return std::nullopt;
    }
    std::string name = path->filename().string();
    if (!isSafeFileName(name)) {
        return std::nullopt;
    }
    return name;
}

}  // namespace

std::string playlistFileTitle(Value playlist, const library::LibraryDocument& source)
{
    std::string title = library::unescapeEntities(playlist.find("Name").asString().value_or(""));
    Value current = playlist;
    for (int depth = 0; depth < kMaxFolderDepth; ++depth) {
        const std::optional<std::string_view> parentId = current.find("Parent Persistent ID").asString();
        if (!parentId) {
            break;
        }
        current = library::getPlaylistWithPersistentId(*parentId, &source);
        if (!current) {
            break;
        }
        std::string parentTitle = library::unescapeEntities(current.find("Name").asString().value_or(""));
        parentTitle += " - ";
        parentTitle += title;
        title = std::move(parentTitle);
    }
    return title;
}

namespace {

void appendWithoutLineBreaks(std::string& text, std::string_view part)
{
    for (const char c : part) {
        text.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
    }
}

constexpr std::string_view kM3u8Header = "#EXTM3U\r\n";

/// Appends name in form to path; false when it is no UTF-8.
bool appendInForm(std::string& path, std::string_view name, NameForm form)
{
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        path += name;  // ASCII is the same in every form
        return true;
    }
    int options = UTF8PROC_STABLE | UTF8PROC_REJECTNA;
    if (form == NameForm::Nfc) {
        options |= UTF8PROC_COMPOSE;
    } else if (form == NameForm::Nfd) {
        options |= UTF8PROC_DECOMPOSE;
    }
    if (form == NameForm::AsFound) {
        // Checked only: the bytes stay as the file system holds them.
        const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(name.data());
        auto left = static_cast<utf8proc_ssize_t>(name.size());
        while (left > 0) {
            utf8proc_int32_t codePoint = 0;
            const utf8proc_ssize_t length = utf8proc_iterate(bytes, left, &codePoint);
            if (length <= 0) {
                return false;
            }
            bytes += length;
            left -= length;
        }
        path += name;
        return true;
    }
    utf8proc_uint8_t* mapped = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(name.data()), static_cast<utf8proc_ssize_t>(name.size()),
                     &mapped, static_cast<utf8proc_option_t>(options));
    if (length < 0) {
        return false;
    }
    path.append(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
    std::free(mapped);  // NOLINT(cppcoreguidelines-no-malloc): utf8proc allocates with malloc
    return true;
}

}  // namespace

std::optional<std::string> playlistEntryPath(const std::vector<std::string_view>& names, const EntryPathStyle& style)
{
    std::string path = style.prefix;
    std::string formed;
    bool first = true;
    for (const std::string_view name : names) {
        if (!isSafeFileName(name) ||
            std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }) ||
            (style.separator == '\\' && name.find('\\') != std::string_view::npos)) {
            return std::nullopt;
        }
        if (!first) {
            path += style.separator;
        }
        first = false;
        if (!style.urlEncoded) {
            if (!appendInForm(path, name, style.form)) {
                return std::nullopt;
            }
            continue;
        }
        formed.clear();
        if (!appendInForm(formed, name, style.form)) {
            return std::nullopt;
        }
        path += percentEncodePath(formed);
    }
    return path;
}

std::string_view m3u8Header()
{
    return kM3u8Header;
}

void appendM3u8Entry(std::string& text, const PlaylistFileEntry& entry)
{
    if (entry.path.empty() || std::any_of(entry.path.begin(), entry.path.end(),
                                          [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        return;
    }
    text += "#EXTINF:";
    // Whole seconds, rounded; -1 is what players take for a length that is not known.
    text += entry.milliseconds && *entry.milliseconds >= 0 ? std::to_string((*entry.milliseconds + 500) / 1000)
                                                           : std::string("-1");
    text += ',';
    if (entry.artist) {
        appendWithoutLineBreaks(text, *entry.artist);
    }
    if (entry.artist && entry.name) {
        text += " - ";
    }
    if (entry.name) {
        appendWithoutLineBreaks(text, *entry.name);
    }
    text += "\r\n";
    // A line starting with "#" would be read as a comment.
    if (entry.path.starts_with('#')) {
        text += "./";
    }
    text += entry.path;
    text += "\r\n";
}

std::string m3u8Text(const std::vector<PlaylistFileEntry>& entries)
{
    std::string text(kM3u8Header);
    for (const PlaylistFileEntry& entry : entries) {
        appendM3u8Entry(text, entry);
    }
    return text;
}

/// Returns the path below the folder named by folderUrl that a "Location" names, percent-decoded;
/// nullopt when it names none.
std::optional<std::string> pathBelowFolderOfLocation(std::string_view location, std::string_view folderUrl)
{
    if (!location.starts_with(folderUrl) || folderUrl.empty() || folderUrl.back() != '/') {
        return std::nullopt;
    }
    const std::optional<fs::path> path = pathFromFileUrl("file:///" + std::string(location.substr(folderUrl.size())));
    if (!path) {
        return std::nullopt;
    }
    std::string name = path->relative_path().string();
    if (!isSafeRelativeName(name)) {
        return std::nullopt;
    }
    return name;
}

std::vector<PlaylistFile> playlistFilesFor(const library::LibraryDocument& source,
                                           const std::vector<std::string>& playlistIds, Value exportedTracks,
                                           const fs::path& exportFolder, std::string_view folderUrl)
{
    std::unordered_map<std::int64_t, Value> tracks;
    tracks.reserve(exportedTracks.size());
    for (const library::Entry entry : exportedTracks.entries()) {
        // The items' "Track ID"s name the tracks by their keys in "Tracks".
        std::int64_t trackId = 0;
        const auto [end, parseError] = std::from_chars(entry.key.data(), entry.key.data() + entry.key.size(), trackId);
        if (parseError == std::errc() && end == entry.key.data() + entry.key.size()) {
            tracks.emplace(trackId, entry.value);
        }
    }
    // Each track's two lines, made once however many playlists hold it; empty for a track
    // without a copy in the export folder.
    std::optional<ExportFolder> folder;  // listed once, after the copies, when first asked
    std::unordered_map<std::int64_t, std::string> lines;
    const auto linesOf = [&](std::int64_t trackId, Value track) -> const std::string& {
        const auto [found, added] = lines.try_emplace(trackId);
        if (!added) {
            return found->second;
        }
        if (!folder) {
            folder.emplace(exportFolder);
        }
        const std::string_view location = track.find("Location").asString().value_or("");
        const std::optional<std::string> name =
            folderUrl.empty() ? fileNameOfLocation(location) : pathBelowFolderOfLocation(location, folderUrl);
        // The copy's path below the playlist file, its folders included; written as every playlist entry is.
        std::optional<std::string> path;
        if (name && folder->use(*name) == ExportFolder::NameUse::Present) {
            std::vector<std::string_view> parts;
            for (std::string_view rest = *name;;) {
                const std::size_t slash = rest.find('/');
                parts.push_back(rest.substr(0, slash));
                if (slash == std::string_view::npos) {
                    break;
                }
                rest.remove_prefix(slash + 1);
            }
            path = playlistEntryPath(parts, {});
        }
        if (path) {
            const auto text = [track](std::string_view key) -> std::optional<std::string> {
                if (const std::optional<std::string_view> value = track.find(key).asString()) {
                    return library::unescapeEntities(*value);
                }
                return std::nullopt;
            };
            appendM3u8Entry(found->second, PlaylistFileEntry{std::move(*path), track.find("Total Time").asInteger(),
                                                             text("Artist"), text("Name")});
        }
        return found->second;
    };

    std::vector<PlaylistFile> files;
    for (const std::string& playlistId : playlistIds) {
        const Value playlist = library::getPlaylistWithPersistentId(playlistId, &source);
        if (!playlist || playlist.find("Folder").asBoolean().value_or(false)) {
            continue;
        }
        std::string text(kM3u8Header);
        for (const Value item : playlist.find("Playlist Items").elements()) {
            const std::optional<std::int64_t> trackId = library::getIdFromTrack(item);
            const auto track = trackId ? tracks.find(*trackId) : tracks.end();
            if (track != tracks.end()) {
                text += linesOf(*trackId, track->second);
            }
        }
        if (text.size() > kM3u8Header.size()) {
            files.push_back(PlaylistFile{playlistFileTitle(playlist, source), playlistId, std::move(text)});
        }
    }
    return files;
}

PlaylistFilesReport updatePlaylistFiles(const fs::path& exportFolder, const std::vector<PlaylistFile>& playlists,
                                        const PlaylistFilesOptions& options)
{
    PlaylistFilesReport report;
    const std::string manifestName(options.manifestName);
    const fs::path manifestPath = exportFolder / manifestName;
    const std::optional<std::string> manifestContent = readSmallFile(manifestPath);
    const std::set<std::string> listed = parseManifest(manifestContent.value_or(""));
    struct stat manifestStatus {};
    const bool manifestPresent = ::lstat(manifestPath.c_str(), &manifestStatus) == 0;
    if (playlists.empty() && !manifestPresent) {
        return report;  // nothing of ours here, and nothing to write
    }

    // Ours are the files the manifest lists, as the folder lists them (a file differing in
    // letter case is somebody else's). Every other playlist file's name is taken.
    std::set<std::string> ours;
    std::unordered_set<std::string> taken;
    std::error_code error;
    for (fs::directory_iterator it(exportFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!endsWithNoCase(name, kPlaylistFileExtension)) {
            continue;
        }
        std::error_code statusError;
        if (listed.contains(name) && it->is_regular_file(statusError) && !it->is_symlink(statusError)) {
            ours.insert(name);
        } else {
            taken.insert(fileNameCaseKey(name));
        }
    }
    if (error == std::errc::no_such_file_or_directory && options.dryRun) {
        error.clear();  // a folder still to be made holds nothing
    }
    if (error) {
        // Without knowing what the folder holds, nothing is written or removed.
        for (const PlaylistFile& playlist : playlists) {
            report.notWritten.push_back(portableFileName(playlist.title, kPlaylistFileExtension));
        }
        return report;
    }

    std::vector<WantedFileName> wanted;
    wanted.reserve(playlists.size());
    for (const PlaylistFile& playlist : playlists) {
        wanted.push_back(WantedFileName{playlist.title, playlist.persistentId});
    }
    const std::vector<std::string> names = assignPortableFileNames(wanted, kPlaylistFileExtension, taken);
    const std::set<std::string> written(names.begin(), names.end());
    report.names = names;
    if (options.dryRun) {
        for (const std::string& name : ours) {
            if (!written.contains(name)) {
                report.removed.push_back(name);
            }
        }
        for (std::size_t i = 0; i < playlists.size(); ++i) {
            if (!ours.contains(names[i]) || readSmallFile(exportFolder / names[i]) != playlists[i].text) {
                report.written.push_back(names[i]);
            }
        }
        return report;
    }

    // New names go into the manifest before their files are written, so that a run cut short
    // leaves no file of ours that the next run takes for somebody else's.
    std::set<std::string> present = ours;
    present.insert(written.begin(), written.end());
    bool mayAddNames = true;
    if (!std::includes(ours.begin(), ours.end(), written.begin(), written.end())) {
        const std::string text = manifestText(present);
        mayAddNames = text == manifestContent ||
                      writeFilesIntoFolder(exportFolder, {FileToWrite{manifestName, text, true}}).front();
    }

    // Earlier files no longer written go first: on a folder that ignores letter case, "mix.m3u8"
    // removed after "Mix.m3u8" was written would take the new file with it.
    for (const std::string& name : ours) {
        if (written.contains(name)) {
            continue;
        }
        if (::unlink((exportFolder / name).c_str()) == 0 || errno == ENOENT) {
            present.erase(name);
            report.removed.push_back(name);
        } else {
            report.notRemoved.push_back((exportFolder / name).string());
        }
    }

    std::vector<FileToWrite> changed;
    for (std::size_t i = 0; i < playlists.size(); ++i) {
        const bool isOurs = ours.contains(names[i]);
        if (isOurs && readSmallFile(exportFolder / names[i]) == playlists[i].text) {
            continue;  // the same file again: left alone, so nothing that watches the folder sees a change
        }
        if (!isOurs && !mayAddNames) {
            report.notWritten.push_back(names[i]);
            present.erase(names[i]);
            continue;
        }
        changed.push_back(FileToWrite{names[i], playlists[i].text, isOurs});
    }
    const std::vector<bool> results = writeFilesIntoFolder(exportFolder, changed);
    for (std::size_t i = 0; i < changed.size(); ++i) {
        if (results[i]) {
            report.written.push_back(changed[i].name);
        } else {
            report.notWritten.push_back(changed[i].name);
            if (!changed[i].replace) {
                present.erase(changed[i].name);
            }
        }
    }

    if (present.empty()) {
        // A manifest that cannot be read is left as it is, like anything else not known to be ours.
        if (manifestContent && ::unlink(manifestPath.c_str()) != 0 && errno != ENOENT) {
            report.notRemoved.push_back(manifestPath.string());
        }
        return report;
    }
    const std::string text = manifestText(present);
    if (text != readSmallFile(manifestPath) &&
        !writeFilesIntoFolder(exportFolder, {FileToWrite{manifestName, text, true}}).front()) {
        // The manifest of the run's start (or the one written above) still lists every file of ours.
        report.notWritten.push_back(manifestName);
    }
    return report;
}

}  // namespace quarrow::core
