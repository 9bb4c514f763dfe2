// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers of the extraction tests: an extraction host built on the recording fakes, and what
// the tests read from an exported library.

#include "core/export/extract_task.h"
#include "core/locations/file_url.h"
#include "library/lookups.h"
#include "library/plist_reader.h"
#include "support/fakes.h"
#include "support/files.h"
#include "support/library_xml.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quarrow::test {

namespace fs = std::filesystem;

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

/// A large library's tracks for tests that need many copies: tracks first to last of the artist
/// "Many", persistent ids "M" and the number, each with its own file of fileSize bytes
/// (audioBytes) at music/Many/<number>.mp3, which this writes.
inline std::vector<TrackData> manyTracks(const fs::path& music, int first, int last, std::size_t fileSize)
{
    std::vector<TrackData> tracks;
    for (int id = first; id <= last; ++id) {
        const fs::path file = music / "Many" / (std::to_string(id) + ".mp3");
        writeFile(file, audioBytes(std::to_string(id), fileSize));
        tracks.push_back({.id = id,
                          .persistentId = "M" + std::to_string(id),
                          .artist = "Many",
                          .location = core::fileUrlForFile(file)});
    }
    return tracks;
}

/// The fakes set up for an extraction whose save panel answers a path of the sandbox.
struct ExtractHost : FakeHost {
    explicit ExtractHost(const Sandbox& sandbox)
        : output(sandbox / "Exported Library.xml"), exportFolder(sandbox / "Exported Music")
    {
        environment = core::Environment{(sandbox / "home").string(), (sandbox / "home" / "Music").string()};
        settings.strings["ExportFolder"] = exportFolder.string();
        window.saveDialogAnswer = output.string();
        texts.overrides["message.cant_copy"] = "cant_copy %1";
        texts.overrides["message.cant_remove"] = "cant_remove %1";
        texts.overrides["status.copy_file"] = "copy_file %1 %2";
        texts.overrides["message.cant_copy_because"] = "cant_copy %1: %2";
        texts.overrides["message.cant_remove_because"] = "cant_remove %1: %2";
        texts.overrides["status.copy_bytes"] = "%1";
        texts.overrides["message.no_file_of_its_own"] = "no_file %1";
        texts.overrides["message.no_file_of_its_own_one"] = "no_file %1";
    }

    void setSource(const std::string& text) { state.setSourceLibrary(parseLibrary(text)); }

    /// Runs one extraction and returns its problems.
    std::vector<std::string> extract()
    {
        window.calls.clear();
        return exportAsWindow().problems;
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
