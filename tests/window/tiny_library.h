// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A library of four tracks by two artists, with a master playlist and two ordinary ones, whose
// tracks point at small files of the test's own. (Kept out of the test's source, which the
// meta-object compiler reads and whose raw strings it cannot follow.)

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QUrl>

namespace quarrow::test {

// Builds a small library document as bytes in memory. The track table feeds a loop that writes one
// dictionary per track, between a literal head and a literal tail that holds the playlists. Of all
// the values only the Locations depend on the argument, so two calls with the same folder give
// equal bytes, and a test can compare a file on disk with a second call.
struct TinyTrack {
    int id;
    const char* name;
    const char* artist;
    const char* persistentId;
    const char* file;
};

// The playlists in the closing literal refer to these ids by number, so a change here must be made
// there too. The texts go into the XML unescaped: a name with an ampersand or a less-than sign
// would break the document.
constexpr TinyTrack kTracks[] = {
    {101, "Low Tide", "Harbour Lights", "A1B2C3D4E5F60101", "low tide.mp3"},
    {102, "Lanterns", "Harbour Lights", "A1B2C3D4E5F60102", "lanterns.m4a"},
    {103, "Fallow", "Quiet Fields", "A1B2C3D4E5F60103", "fallow.mp3"},
    {104, "Hedgerow", "Quiet Fields", "A1B2C3D4E5F60104", "hedgerow.mp3"},
};

// Every track's Location points at a small file in audioFolder.
inline QByteArray tinyLibrary(const QString& audioFolder)
{
    // The literal opens right at the XML declaration, because a declaration may stand only at the
    // very start of a document.
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Major Version</key><integer>1</integer>
	<key>Minor Version</key><integer>1</integer>
	<key>Application Version</key><string>12.9</string>
	<key>Music Folder</key><string>file://localhost/music/</string>
	<key>Library Persistent ID</key><string>0F0E0D0C0B0A0908</string>
	<key>Tracks</key>
	<dict>
)";
    for (const TinyTrack& track : kTracks) {
        // Full encoding turns the space in "low tide.mp3" into %20, so the Location is a valid
        // file URL.
        const QString location =
            QUrl::fromLocalFile(QDir(audioFolder).filePath(QString::fromUtf8(track.file))).toString(QUrl::FullyEncoded);
        // One arg call puts in all four strings in a single pass and does not rescan them, so the
        // %20 of a Location is not taken for a place marker. The id fills both uses of %1.
        xml += QStringLiteral("\t\t<key>%1</key>\n\t\t<dict>\n"
                              "\t\t\t<key>Track ID</key><integer>%1</integer>\n"
                              "\t\t\t<key>Name</key><string>%2</string>\n"
                              "\t\t\t<key>Artist</key><string>%3</string>\n"
                              "\t\t\t<key>Persistent ID</key><string>%4</string>\n"
                              "\t\t\t<key>Track Type</key><string>File</string>\n"
                              "\t\t\t<key>Location</key><string>%5</string>\n"
                              "\t\t</dict>\n")
                   .arg(track.id)
                   .arg(QString::fromUtf8(track.name), QString::fromUtf8(track.artist),
                        QString::fromUtf8(track.persistentId), location)
                   .toUtf8();
    }
    // "Morning" stands before "evening" both here and by character code, so a table that shows
    // "evening" first has sorted without regard to case.
    xml += R"(	</dict>
	<key>Playlists</key>
	<array>
		<dict>
			<key>Name</key><string>Library</string>
			<key>Master</key><true/>
			<key>Playlist ID</key><integer>1</integer>
			<key>Playlist Persistent ID</key><string>B000000000000001</string>
			<key>All Items</key><true/>
			<key>Playlist Items</key>
			<array>
				<dict><key>Track ID</key><integer>101</integer></dict>
				<dict><key>Track ID</key><integer>102</integer></dict>
				<dict><key>Track ID</key><integer>103</integer></dict>
				<dict><key>Track ID</key><integer>104</integer></dict>
			</array>
		</dict>
		<dict>
			<key>Name</key><string>Morning</string>
			<key>Playlist ID</key><integer>2</integer>
			<key>Playlist Persistent ID</key><string>B000000000000002</string>
			<key>All Items</key><true/>
			<key>Playlist Items</key>
			<array>
				<dict><key>Track ID</key><integer>102</integer></dict>
			</array>
		</dict>
		<dict>
			<key>Name</key><string>evening</string>
			<key>Playlist ID</key><integer>3</integer>
			<key>Playlist Persistent ID</key><string>B000000000000003</string>
			<key>All Items</key><true/>
			<key>Playlist Items</key>
			<array>
				<dict><key>Track ID</key><integer>101</integer></dict>
			</array>
		</dict>
	</array>
</dict>
</plist>
)";
    return xml;
}

}  // namespace quarrow::test
