// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Library files for tests: a property list around a fragment of its root dictionary, the
// fragments of tracks and playlists, and whole libraries of tracks and playlists described by
// their fields.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::test {

inline constexpr std::string_view kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                            "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

/// Returns a whole property list whose root dictionary holds the given entries.
inline std::string plistWithEntries(std::string_view entries)
{
    return std::string(kHeader) + "<plist version=\"1.0\">\n<dict>\n" + std::string(entries) + "</dict>\n</plist>\n";
}

/// Returns a whole property list whose root dictionary holds one entry "v" with the given value.
inline std::string plistWithValue(std::string_view value)
{
    return plistWithEntries("<key>v</key>" + std::string(value) + "\n");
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

/// Returns text with &, < and > as character references.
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

}  // namespace quarrow::test
