// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/load/load_task.h"
#include "core/load/load_rows.h"
#include "core/load/read_failure.h"
#include "core/selection/row_weights.h"
#include "core/selection/selection_order.h"
#include "core/system/process_check.h"

#include "library/file_io.h"
#include "library/lookups.h"
#include "library/plist_reader.h"
#include "library/xml_text.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace quarrow::core {

namespace {

using library::Value;

// A file the reader may open: a regular file, or a link to one. A named pipe or a device would
// block the read or never end, so it counts as no library file.
bool isRegularFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// What a source path holds, as the check before reading sees it.
enum class SourceKind { Nothing, Folder, Other };

SourceKind examineSource(const std::string& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) {
        return SourceKind::Nothing;
    }
    return std::filesystem::is_directory(status) ? SourceKind::Folder : SourceKind::Other;
}

// Sends the severe outcome of a failed load with what went wrong and waits for it.
void failLoad(TaskReporter& report, std::string_view messageKey, const LoadFailure& failure)
{
    report.stopLoadFailed(report.text(messageKey, {failure.path}), failure);
}

}  // namespace

std::vector<SelectionRow> buildPlaylistRows(const library::LibraryDocument& source,
                                            const library::LibraryDocument* target)
{
    std::vector<SelectionRow> rows;
    const Value playlists = source.root().find("Playlists");
    rows.reserve(playlists.size());
    for (const Value playlist : playlists.elements()) {
        if (!playlistGetsRow(playlist)) {
            continue;
        }
        const std::optional<std::string_view> name = playlist.find("Name").asString();
        // Without an id the row could be neither pre-ticked nor exported, so it is left out.
        const std::optional<std::string_view> persistentId = library::getPersistentIdFromPlaylist(playlist);
        if (!persistentId) {
            continue;
        }
        SelectionRow& row = rows.emplace_back();
        row.name = library::unescapeEntities(*name);
        row.nameAsRead = std::string(*name);
        row.playlistPersistentId = std::string(*persistentId);
        row.selected = target != nullptr && library::isPlaylist(persistentId, target);
    }
    return rows;
}

std::vector<SelectionRow> buildArtistRows(const library::LibraryDocument& source,
                                          const library::LibraryDocument* target)
{
    // One pass over the tracks; the views point into the source document, which outlives them.
    const Value tracks = source.root().find("Tracks");
    std::unordered_set<std::string_view> seen;
    std::vector<std::string_view> names;
    bool someWithout = false;
    for (const library::Entry entry : tracks.entries()) {
        const Value artist = entry.value.find("Artist");
        if (const std::optional<std::string_view> name = artist.asString()) {
            if (seen.insert(*name).second) {
                names.push_back(*name);
            }
        } else if (!artist) {
            someWithout = true;  // an "Artist" that is no string is neither a name nor missing
        }
    }
    std::vector<SelectionRow> rows;
    rows.reserve(names.size());
    for (const std::string_view name : names) {
        SelectionRow& row = rows.emplace_back();
        row.name = library::unescapeEntities(name);
        row.nameAsRead = std::string(name);
        row.selected = target != nullptr && library::isArtist(name, target);
    }
    if (someWithout) {
        SelectionRow& row = rows.emplace_back();
        row.withoutArtist = true;
        row.selected = target != nullptr && target->root().find("TracksWithoutArtist").asBoolean().value_or(false);
    }
    return rows;
}

void threadLoad(TaskContext& context)
{
    AppState& state = context.state;
    TaskWindow& window = context.window;
    TaskReporter report(context);

    context.mainThread.invokeBlocking([&state, &window] {
        // Swapped out rather than cleared, so the rows' memory goes back at once.
        std::vector<SelectionRow>().swap(state.lists.playlists);
        std::vector<SelectionRow>().swap(state.lists.artists);
        window.reloadPlaylistTable();
        window.reloadArtistTable();
    });

    report.step(10, text::kStatusCheckITunes);
    if (context.isApplicationRunning && context.isApplicationRunning(kITunesBundleIdentifier)) {
        failLoad(report, text::kMessageITunesOpen, {LoadFailure::Kind::ITunesRunning, {}, {}});
        return;
    }

    report.step(15, text::kStatusCheckFolders);
    const std::string sourcePath = sourceLibraryPath(context.settings, context.environment);
    if (examineSource(sourcePath) != SourceKind::Other) {
        failLoad(report, text::kMessageSourceLibraryNotFound, {LoadFailure::Kind::SourceNotFound, sourcePath, {}});
        return;
    }

    report.step(20, text::kStatusReadSourceLibrary);
    // The earlier source goes before the new one is read, so a refresh of a large library
    // does not hold two of them at once.
    state.setSourceLibrary(nullptr);
    // The last export is read on a helper thread meanwhile: the two files do not depend on each
    // other, and a synchronizing run's export is nearly as large as its source.
    const std::string targetPath = targetLibraryPath(context.settings, context.environment);
    library::LibraryPtr target;
    const bool targetIsFile = isRegularFile(targetPath);
    const auto readTarget = [&target, &targetPath] { target = library::readLibrary(targetPath).document; };
    std::thread targetReader;
    if (targetIsFile) {
        (void)library::startThread(targetReader, readTarget);
    }
    library::LibraryPtr source;
    std::string readFault;
    if (isRegularFile(sourcePath)) {
        library::ReadResult read = library::readLibrary(sourcePath);
        source = std::move(read.document);
        readFault = describeReadFailure(read, context.texts);
    } else {
        readFault = report.text(text::kReasonNotAFile);
    }
    state.setSourceLibrary(source);
    if (!source) {
        if (targetReader.joinable()) {
            targetReader.join();
        }
        failLoad(report, text::kMessageReadSourceLibraryFailed,
                 {LoadFailure::Kind::SourceUnreadable, sourcePath, std::move(readFault)});
        return;
    }

    report.step(40, text::kStatusReadTargetLibrary);
    if (targetReader.joinable()) {
        targetReader.join();
    } else if (targetIsFile) {
        readTarget();  // no thread to be had: read here, after the source
    }
    state.setTargetLibrary(target);

    report.step(50, text::kStatusCollectInformation);
    std::vector<SelectionRow> playlists = buildPlaylistRows(*source, target.get());
    sortRows(playlists);
    std::vector<SelectionRow> artists = buildArtistRows(*source, target.get());
    sortRows(artists);
    weighRows(*source, playlists, artists);
    prepareFilterKeys(playlists);
    prepareFilterKeys(artists);

    context.mainThread.invokeBlocking([&state, &window, &playlists, &artists] {
        state.lists.playlists.swap(playlists);
        state.lists.artists.swap(artists);
        window.reloadPlaylistTable();
        window.reloadArtistTable();
    });

    report.queueStopProgress();
}

}  // namespace quarrow::core
