// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers of the extraction tests: a temporary folder removed afterwards, small
// library texts, and an extraction host built on the recording fakes.

#include "core/extract_task.h"
#include "core/file_url.h"
#include "fakes.h"
#include "library/lookups.h"
#include "library/plist_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <algorithm>
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace quarrow::test {

namespace fs = std::filesystem;

/// A fresh folder under the system's temporary folder; everything a test touches lies inside it.
class Sandbox {
public:
    Sandbox()
    {
        std::string pattern = (fs::temp_directory_path() / "quarrow-extract-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_root = pattern;
        }
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;
    ~Sandbox()
    {
        if (!m_root.empty()) {
            std::error_code ignored;
            fs::remove_all(m_root, ignored);
        }
    }
    [[nodiscard]] const fs::path& root() const { return m_root; }
    [[nodiscard]] fs::path operator/(const fs::path& relative) const { return m_root / relative; }

private:
    fs::path m_root;
};

inline void writeFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A small stand-in for an audio file: some bytes that differ from file to file.
inline std::string audioBytes(const std::string& seed, std::size_t size = 3000)
{
    std::string bytes = "ID3";
    while (bytes.size() < size) {
        bytes += seed;
        bytes.push_back(static_cast<char>(bytes.size() % 251));
    }
    bytes.resize(size);
    return bytes;
}

inline std::uint64_t inodeOf(const fs::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

/// Lists the names in a folder, sorted, so a test sees any temporary file left behind.
inline std::vector<std::string> namesOfFolder(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// Lowers the largest file this process may write, so that writes past it fail as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

inline std::string escapeXml(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&#38;";
            break;
        case '<':
            escaped += "&#60;";
            break;
        case '>':
            escaped += "&#62;";
            break;
        default:
            escaped.push_back(c);
        }
    }
    return escaped;
}

struct TrackData {
    std::optional<std::int64_t> id = std::nullopt;
    std::optional<std::string> persistentId = std::nullopt;
    std::optional<std::string> artist = std::nullopt;
    std::optional<std::string> location = std::nullopt;
    std::string name = "Song";
    /// The key the track is filed under; the decimal text of id when empty.
    std::string key = {};
    std::optional<std::int64_t> totalTime = std::nullopt;
    /// More entries, as XML.
    std::string extra = {};
};

struct PlaylistData {
    std::string name = {};
    std::optional<std::string> persistentId = std::nullopt;
    std::vector<std::optional<std::int64_t>> items = {};  // nullopt: an item without "Track ID"
    std::optional<std::string> parent = std::nullopt;
    bool master = false;
    bool folder = false;
    /// More entries, as XML.
    std::string extra = {};
};

/// Returns the text of a library file holding these tracks and playlists.
inline std::string libraryText(const std::vector<TrackData>& tracks, const std::vector<PlaylistData>& playlists)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                      "<key>Major Version</key><integer>1</integer>\n"
                      "<key>Application Version</key><string>12.9</string>\n"
                      "<key>Library Persistent ID</key><string>0123456789ABCDEF</string>\n<key>Tracks</key>\n<dict>\n";
    for (const TrackData& track : tracks) {
        xml += "<key>" + (track.key.empty() ? std::to_string(track.id.value_or(0)) : track.key) + "</key>\n<dict>\n";
        if (track.id) {
            xml += "<key>Track ID</key><integer>" + std::to_string(*track.id) + "</integer>\n";
        }
        xml += "<key>Name</key><string>" + escapeXml(track.name) + "</string>\n";
        if (track.artist) {
            xml += "<key>Artist</key><string>" + escapeXml(*track.artist) + "</string>\n";
        }
        xml += "<key>Play Count</key><integer>3</integer>\n";
        if (track.totalTime) {
            xml += "<key>Total Time</key><integer>" + std::to_string(*track.totalTime) + "</integer>\n";
        }
        if (track.persistentId) {
            xml += "<key>Persistent ID</key><string>" + escapeXml(*track.persistentId) + "</string>\n";
        }
        if (track.location) {
            xml += "<key>Location</key><string>" + escapeXml(*track.location) + "</string>\n";
        }
        xml += track.extra + "</dict>\n";
    }
    xml += "</dict>\n<key>Playlists</key>\n<array>\n";
    for (const PlaylistData& playlist : playlists) {
        xml += "<dict>\n<key>Name</key><string>" + escapeXml(playlist.name) + "</string>\n";
        if (playlist.master) {
            xml += "<key>Master</key><true/>\n<key>Visible</key><false/>\n";
        }
        if (playlist.persistentId) {
            xml += "<key>Playlist Persistent ID</key><string>" + *playlist.persistentId + "</string>\n";
        }
        if (playlist.folder) {
            xml += "<key>Folder</key><true/>\n";
        }
        if (playlist.parent) {
            xml += "<key>Parent Persistent ID</key><string>" + *playlist.parent + "</string>\n";
        }
        xml += playlist.extra;
        xml += "<key>Playlist Items</key>\n<array>\n";
        for (const auto& item : playlist.items) {
            xml += item ? "<dict><key>Track ID</key><integer>" + std::to_string(*item) + "</integer></dict>\n"
                        : "<dict><key>Name</key><string>no id</string></dict>\n";
        }
        xml += "</array>\n</dict>\n";
    }
    xml += "</array>\n<key>Music Folder</key><string>file:///somewhere/</string>\n</dict>\n</plist>\n";
    return xml;
}

inline library::LibraryPtr parseLibrary(const std::string& text)
{
    library::ReadResult result = library::readLibraryFromText(text);
    EXPECT_TRUE(result.document) << result.message();
    return result.document;
}

inline core::SelectionRow playlistRow(const std::string& name, const std::string& persistentId, bool selected)
{
    core::SelectionRow row;
    row.name = name;
    row.nameAsRead = name;
    row.playlistPersistentId = persistentId;
    row.selected = selected;
    return row;
}

inline core::SelectionRow artistRow(const std::string& name, bool selected)
{
    core::SelectionRow row;
    row.name = name;
    row.nameAsRead = name;
    row.selected = selected;
    return row;
}

/// The fakes set up for an extraction whose save panel answers a path of the sandbox.
struct ExtractHost : FakeHost {
    explicit ExtractHost(const Sandbox& sandbox)
        : output(sandbox / "Exported Library.xml"), exportFolder(sandbox / "Exported Music")
    {
        environment = core::Environment{(sandbox / "home").string(), (sandbox / "home" / "Music").string()};
        settings.strings["ExportFolder"] = exportFolder.string();
        window.savePanelAnswer = output.string();
        texts.overrides["message.cant_copy"] = "cant_copy %1";
        texts.overrides["message.cant_remove"] = "cant_remove %1";
        texts.overrides["status.copy_file"] = "copy_file %1 %2";
        texts.overrides["message.cant_copy_because"] = "cant_copy %1: %2";
        texts.overrides["message.cant_remove_because"] = "cant_remove %1: %2";
        texts.overrides["status.copy_bytes"] = "%1";
        texts.overrides["message.no_file_of_its_own"] = "no_file %1";
    }

    void setSource(const std::string& text) { state.setSourceLibrary(parseLibrary(text)); }

    /// Runs one extraction and returns its problems.
    std::vector<std::string> extract()
    {
        window.calls.clear();
        core::TaskContext taskContext = context();
        return core::runExtraction(taskContext).problems;
    }

    /// Returns the calls of the last run that ended it.
    [[nodiscard]] std::vector<std::string> endings() const
    {
        std::vector<std::string> found;
        for (const std::string& call : window.calls) {
            if (call.starts_with("stop")) {
                found.push_back(call);
            }
        }
        return found;
    }

    fs::path output;
    fs::path exportFolder;
};

/// Returns how many tracks problems name: one each, and the count of a "no_file N" group line.
inline std::size_t tracksInProblems(const std::vector<std::string>& problems)
{
    std::size_t count = 0;
    for (const std::string& problem : problems) {
        count += problem.starts_with("no_file ") ? std::stoul(problem.substr(8)) : 1;
    }
    return count;
}

/// Returns the keys of a dictionary value in order.
inline std::vector<std::string> keysOf(library::Value dictionary)
{
    std::vector<std::string> keys;
    for (const library::Entry entry : dictionary.entries()) {
        keys.emplace_back(entry.key);
    }
    return keys;
}

/// Returns the "Track ID"s of a playlist's items in order.
inline std::vector<std::int64_t> itemIds(library::Value playlist)
{
    std::vector<std::int64_t> ids;
    for (const library::Value item : playlist.find("Playlist Items").elements()) {
        ids.push_back(library::getIdFromTrack(item).value_or(-1));
    }
    return ids;
}

inline std::string stringOf(library::Value value)
{
    return std::string(value.asString().value_or("<absent>"));
}

}  // namespace quarrow::test
