// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/copy_names.h"

#include "core/playlists/playlist_names.h"
#include "core/system/parallel.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace quarrow::core {

namespace {

// These two words are both what parseCopyNames accepts and what copyNamesText writes. Changing one
// would make settings stored earlier unreadable.
constexpr std::string_view kIds = "ids";
constexpr std::string_view kReadable = "readable";

/// Returns the text under key, nullopt where it is missing or empty (iTunes writes no empty names,
/// other tools do).
std::optional<std::string_view> nameOf(library::Value track, std::string_view key)
{
    std::optional<std::string_view> text = track.find(key).asString();
    // A text of nothing but spaces and tabs counts as missing as well, so it cannot become a
    // folder or title that looks blank. Other texts are returned with their outer spaces kept.
    if (text && text->find_first_not_of(" \t") == std::string_view::npos) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::int64_t> positiveOf(library::Value track, std::string_view key)
{
    const std::optional<std::int64_t> number = track.find(key).asInteger();
    // Zero and negative numbers count as missing, so they never reach a file name.
    return number && *number > 0 ? number : std::nullopt;
}

}  // namespace

std::optional<CopyNames> parseCopyNames(std::string_view text)
{
    if (text == kIds) {
        return CopyNames::Ids;
    }
    if (text == kReadable) {
        return CopyNames::Readable;
    }
    return std::nullopt;
}

std::string_view copyNamesText(CopyNames layout)
{
    return layout == CopyNames::Readable ? kReadable : kIds;
}

std::optional<CopyNames> copyNamesSetting(const Settings& settings)
{
    const std::optional<std::string> stored = settings.stringValue(kSettingCopyNames);
    return stored ? parseCopyNames(*stored) : std::optional(CopyNames::Ids);
}

ReadablePlace readablePlaceOf(library::Value track, std::string_view fallbackTitle)
{
    ReadablePlace place;
    // The compilation flag goes before the artist names, so that an album by many artists stays in
    // one folder instead of being spread over one folder per artist.
    if (track.find("Compilation").asBoolean().value_or(false)) {
        place.artist = "Compilations";
    } else if (const std::optional<std::string_view> albumArtist = nameOf(track, "Album Artist")) {
        place.artist = *albumArtist;
    } else if (const std::optional<std::string_view> artist = nameOf(track, "Artist")) {
        place.artist = *artist;
    } else {
        place.artist = "Unknown Artist";
    }
    place.album = nameOf(track, "Album").value_or("Unknown Album");

    const std::string_view title = nameOf(track, "Name").value_or(fallbackTitle);
    if (const std::optional<std::int64_t> number = positiveOf(track, "Track Number")) {
        // Two numbers of up to 19 digits, the dash, the space and the final zero take 41
        // characters, so the prefix always fits.
        char prefix[48];
        const std::optional<std::int64_t> disc = positiveOf(track, "Disc Number");
        // The disc is named only when the track says there is more than one; a missing count is
        // taken as one. Track 5 on disc 2 of 3 gives "2-05 ", the same track without a disc count
        // gives "05 ", and track 120 gives "120 ", since the width is only a minimum.
        if (disc && positiveOf(track, "Disc Count").value_or(1) > 1) {
            std::snprintf(prefix, sizeof prefix, "%lld-%02lld ", static_cast<long long>(*disc),
                          static_cast<long long>(*number));
        } else {
            std::snprintf(prefix, sizeof prefix, "%02lld ", static_cast<long long>(*number));
        }
        place.stem = prefix;
    }
    place.stem += title;
    return place;
}

std::string copyExtensionOf(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    // No dot, a leading dot (".mp3") and a final dot ("song.") all mean that there is no
    // extension.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == fileName.size()) {
        return {};
    }
    const std::string_view letters = fileName.substr(dot + 1);
    // What follows a dot within a title is not taken for an extension: "St. John" has a space
    // after its dot and gives the empty text. The ranges are plain ASCII, so the locale has no
    // say, and the letter case is kept.
    if (letters.size() > 16 || !std::all_of(letters.begin(), letters.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        })) {
        return {};
    }
    return "." + std::string(letters);
}

namespace {

/// One wanted copy's folders, made portable, with the keys under which they meet.
struct Folders {
    std::string artist;
    std::string album;
    // The keys are the names with letter case folded: folders with equal keys are one folder,
    // however each is spelled.
    std::string artistKey;
    std::string albumKey;  // of the artist's key and the album's
};

Folders portableFolders(const ReadablePlace& place)
{
    Folders folders;
    folders.artist = portableFileName(place.artist, {});
    folders.album = portableFileName(place.album, {});
    folders.artistKey = fileNameCaseKey(folders.artist);
    // The artist's key is part of the album's, so "Greatest Hits" by two artists stays two
    // folders.
    folders.albumKey = folders.artistKey + '/' + fileNameCaseKey(folders.album);
    return folders;
}

}  // namespace

std::string readableNameAlone(const WantedCopy& wanted)
{
    // The parts are put together just as in assignReadableNames, and the two must stay alike, or
    // this name would differ from the one a copy without clashes is given.
    const Folders folders = portableFolders(wanted.place);
    return folders.artist + '/' + folders.album + '/' + portableFileName(wanted.place.stem, wanted.extension);
}

std::vector<std::string> assignReadableNames(const std::vector<WantedCopy>& wanted)
{
    // Made once per artist and album: an album's tracks share them.
    std::vector<Folders> folders;
    folders.reserve(wanted.size());
    std::unordered_map<std::string, std::size_t> known;
    for (const WantedCopy& copy : wanted) {
        std::string key = copy.place.artist;
        // The zero character keeps the two names apart in the key: without it, "AB" with "C" and
        // "A" with "BC" would share an entry and so a folder.
        key += '\0';
        key += copy.place.album;
        // The value is the position of the first copy with this artist and album, which is the
        // entry about to be appended. Later copies take their folders from there, so folders keeps
        // one entry per wanted copy, at the same index.
        const auto [found, added] = known.try_emplace(std::move(key), folders.size());
        folders.push_back(added ? portableFolders(copy.place) : folders[found->second]);
    }
    // A folder that differs only in letter case is the same folder on FAT: one spelling for all,
    // the one that sorts first, whoever asks first.
    std::unordered_map<std::string, std::string> artistSpelling;
    std::unordered_map<std::string, std::string> albumSpelling;
    for (const Folders& folder : folders) {
        const auto pick = [](std::unordered_map<std::string, std::string>& spellings, const std::string& key,
                             const std::string& spelling) {
            const auto [found, inserted] = spellings.try_emplace(key, spelling);
            // The smallest spelling in byte order wins, so the result does not depend on the order
            // of the copies: of "Abba" and "ABBA", "ABBA" is taken in either order.
            if (!inserted && spelling < found->second) {
                found->second = spelling;
            }
        };
        pick(artistSpelling, folder.artistKey, folder.artist);
        pick(albumSpelling, folder.albumKey, folder.album);
    }

    // The files of one folder are numbered by extension; names of another extension clash only
    // where the extensions differ in letter case alone ("mp3", "MP3"), taken in the order of the extensions.
    std::unordered_map<std::string, std::map<std::string, std::vector<std::size_t>>> groups;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // The inner map is ordered, which makes "MP3" come before "mp3" in every run. The groups
        // hold positions in wanted, so the results can be put back in the order asked.
        groups[folders[i].albumKey][wanted[i].extension].push_back(i);
    }
    std::vector<const std::map<std::string, std::vector<std::size_t>>*> byFolder;
    byFolder.reserve(groups.size());
    for (const auto& [folderKey, byExtension] : groups) {
        // The pointers stay valid because groups is not changed from here on. Its own order is
        // arbitrary, which does no harm, as each name is stored by its copy's position.
        byFolder.push_back(&byExtension);
    }
    // The folders are named apart from each other, on a few threads: each writes its own names.
    std::vector<std::string> names(wanted.size());
    inParts(byFolder.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t f = begin; f < end; ++f) {
            const std::map<std::string, std::vector<std::size_t>>& byExtension = *byFolder[f];
            // Names clash only within one folder, so each folder starts with an empty set, and the
            // threads share nothing that they write but their own elements of names.
            std::unordered_set<std::string> taken;
            for (const auto& [extension, members] : byExtension) {
                std::vector<WantedFileName> files;
                files.reserve(members.size());
                for (const std::size_t i : members) {
                    files.push_back(WantedFileName{wanted[i].place.stem, std::string(wanted[i].persistentId)});
                }
                const std::vector<std::string> fileNames = assignPortableFileNames(files, extension, taken);
                // Any member would do, since all of them share the folder's keys. The list is
                // never empty, because it came into being with its first member.
                const std::size_t first = members.front();
                const std::string folder =
                    artistSpelling.at(folders[first].artistKey) + '/' + albumSpelling.at(folders[first].albumKey) + '/';
                for (std::size_t k = 0; k < members.size(); ++k) {
                    // The set matters only to the extensions still to come in this folder. With a
                    // single extension nothing would read it, so the folding of each name is
                    // spared.
                    if (byExtension.size() > 1) {
                        taken.insert(fileNameCaseKey(fileNames[k]));
                    }
                    names[members[k]] = folder + fileNames[k];
                }
            }
        }
    });
    return names;
}

std::vector<std::string_view> parentFoldersOf(std::string_view path)
{
    std::vector<std::string_view> parents;
    // The views point into path and last only as long as its characters do. A path without a slash
    // has no parents and gives an empty list.
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
        parents.push_back(path.substr(0, slash));
    }
    return parents;
}

}  // namespace quarrow::core
