// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers of the loading tests: a temporary folder removed afterwards and small library texts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace quarrow::test {

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarrow-load-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_root = pattern;
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    [[nodiscard]] const std::filesystem::path& root() const { return m_root; }
    [[nodiscard]] std::string operator/(const std::string& relative) const { return (m_root / relative).string(); }

    /// Writes content to relative and returns its full path.
    std::string write(const std::string& relative, const std::string& content) const
    {
        const std::filesystem::path path = m_root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

private:
    std::filesystem::path m_root;
};

/// Wraps the entries of the root dictionary into a property-list text.
inline std::string libraryText(const std::string& rootEntries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           rootEntries + "</dict>\n</plist>\n";
}

/// A "Tracks" entry; the artist is written into the file as given (already XML-escaped).
inline std::string trackEntry(int id, const std::optional<std::string>& artistXml)
{
    std::string text = "<key>" + std::to_string(id) + "</key><dict><key>Track ID</key><integer>" + std::to_string(id) +
                       "</integer><key>Name</key><string>Song " + std::to_string(id) + "</string>";
    if (artistXml) {
        text += "<key>Artist</key><string>" + *artistXml + "</string>";
    }
    text += "<key>Persistent ID</key><string>T" + std::to_string(id) + "</string></dict>\n";
    return text;
}

/// A "Playlists" element; name and id are written into the file as given.
inline std::string playlistEntry(const std::optional<std::string>& nameXml, const std::optional<std::string>& id,
                                 const std::string& extra = {})
{
    std::string text = "<dict>";
    if (nameXml) {
        text += "<key>Name</key><string>" + *nameXml + "</string>";
    }
    if (id) {
        text += "<key>Playlist Persistent ID</key><string>" + *id + "</string>";
    }
    return text + extra + "</dict>\n";
}

}  // namespace quarrow::test
