// SPDX-License-Identifier: GPL-3.0-or-later
// quarrow-cli playlists: loads as list does and writes the chosen playlists as M3U8 files for a
// media server into a folder of their own, naming the music where it lies. Copies nothing.

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/options.h"

#include "core/playlists/server_playlists.h"
#include "core/selection/selection.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace quarrow::cli {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCommand = "quarrow-cli playlists: ";

QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// Returns the ids of the playlists to write, or nullopt after a message for each id the
/// library lacks.
std::optional<std::vector<std::string>> chosenPlaylists(const core::SelectionLists& lists,
                                                        const std::vector<std::string>& ids, bool all,
                                                        bool keepSelection, Output& output)
{
    std::set<std::string> chosen;
    bool allFound = true;
    for (const std::string& id : ids) {
        bool found = false;
        for (const core::SelectionRow& row : lists.playlists) {
            found = found || row.playlistPersistentId == id;
        }
        if (!found) {
            output.err(std::string(kCommand) + "no playlist has the persistent id '" + id + "'\n");
            allFound = false;
        }
        chosen.insert(id);
    }
    if (!allFound) {
        return std::nullopt;
    }
    std::vector<std::string> result;
    for (const core::SelectionRow& row : lists.playlists) {
        if (row.playlistPersistentId &&
            (all || (keepSelection && row.selected) || chosen.contains(*row.playlistPersistentId))) {
            result.push_back(*row.playlistPersistentId);
        }
    }
    return result;
}

/// The result as one JSON object: each playlist with its file and the tracks it leaves out, and
/// the earlier files removed.
std::string resultJson(const fs::path& folder, const std::vector<core::ServerPlaylist>& playlists,
                       const core::PlaylistFilesReport& report, bool dryRun)
{
    const std::set<std::string> written(report.written.begin(), report.written.end());
    QJsonArray list;
    for (std::size_t i = 0; i < playlists.size(); ++i) {
        const core::ServerPlaylist& playlist = playlists[i];
        QJsonArray leftOut;
        for (const core::LeftOutTrack& track : playlist.leftOut) {
            leftOut.append(QJsonObject{{QStringLiteral("persistentId"), qs(track.persistentId)},
                                       {QStringLiteral("name"), qs(track.name)},
                                       {QStringLiteral("location"), qs(track.location)},
                                       {QStringLiteral("reason"), qs(core::leftOutReasonName(track.reason))}});
        }
        const std::string& name = i < report.names.size() ? report.names[i] : std::string();
        list.append(QJsonObject{
            {QStringLiteral("persistentId"), qs(playlist.file.persistentId)},
            {QStringLiteral("name"), qs(playlist.file.title)},
            {QStringLiteral("file"), name.empty() ? QJsonValue() : QJsonValue(qs(name))},
            {QStringLiteral("entries"), static_cast<qint64>(playlist.entryCount)},
            {QStringLiteral("written"), !name.empty() && written.contains(name)},
            {QStringLiteral("leftOut"), leftOut},
        });
    }
    QJsonArray removed;
    for (const std::string& name : report.removed) {
        removed.append(qs(name));
    }
    return JsonMembers()
               .add("folder", qs(folder.string()))
               .add("dryRun", dryRun)
               .add("playlists", list)
               .add("removed", removed)
               .text() +
           "\n";
}

/// What a dry run prints: each file with what would become of it.
std::string dryRunText(const std::vector<core::ServerPlaylist>& playlists, const core::PlaylistFilesReport& report)
{
    const std::set<std::string> written(report.written.begin(), report.written.end());
    std::string text;
    for (std::size_t i = 0; i < playlists.size(); ++i) {
        const std::string& name = report.names[i];
        const std::string count = std::to_string(playlists[i].entryCount);
        if (name.empty()) {
            text += "no file  " + playlists[i].file.title + "  (no track has an entry)\n";
        } else {
            text += written.contains(name) ? "write    " : "keep     ";
            text += name;
            text += "  (" + count;
            text += playlists[i].entryCount == 1 ? " track)\n" : " tracks)\n";
        }
    }
    for (const std::string& name : report.removed) {
        text += "remove   " + name + "\n";
    }
    return text;
}

}  // namespace

int runPlaylists(const QStringList& arguments, Output& output)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        //% "Loads the source library as 'list' does and writes the chosen playlists as M3U8 files for a media "
        //% "server into a folder of their own, naming the music where it lies: on this computer, relative to the "
        //% "folder, or under the server's root with --base. Copies no music and writes no library. Exit status: 0 "
        //% "done, 3 done but some tracks were left out (no file here) or files could not be written, 1 failed, 2 "
        //% "usage or an unknown playlist (nothing written)."
        qtTrId("help.cli.playlists.description"));
    const QCommandLineOption settings = option::settings();
    const QCommandLineOption quiet = option::quiet();
    const QCommandLineOption source = option::source();
    const QCommandLineOption target = option::target();
    const QCommandLineOption map = option::map();
    const QCommandLineOption playlist(QStringLiteral("playlist"),
                                      //% "Write the playlist with this persistent id (repeatable)."
                                      qtTrId("help.cli.option.playlist_write"), QStringLiteral("PERSISTENT_ID"));
    //% "Write every playlist of the library."
    const QCommandLineOption all(QStringLiteral("all"), qtTrId("help.cli.option.all_playlists"));
    const QCommandLineOption keep(QStringLiteral("keep-selection"),
                                  //% "Write the playlists that the last export holds too."
                                  qtTrId("help.cli.option.keep_selection_playlists"));
    const QCommandLineOption to(QStringLiteral("to"),
                                //% "Write the playlist files into DIR (made when missing); the default is the "
                                //% "stored PlaylistExportFolder."
                                qtTrId("help.cli.option.to"), QStringLiteral("DIR"));
    const QCommandLineOption base(QStringLiteral("base"),
                                  //% "Name each file below the library's music folder under PREFIX, the server's "
                                  //% "root of that folder: /music/, D:\\Media\\Music\\ (written with backslashes) or "
                                  //% "smb://nas/music/ (percent-encoded)."
                                  qtTrId("help.cli.option.base"), QStringLiteral("PREFIX"));
    //% "Name each file relative to DIR."
    const QCommandLineOption relative(QStringLiteral("relative"), qtTrId("help.cli.option.relative"));
    //% "Name each file by its path on this computer."
    const QCommandLineOption here(QStringLiteral("here"), qtTrId("help.cli.option.here"));
    //% "Write the names composed (NFC)."
    const QCommandLineOption nfc(QStringLiteral("nfc"), qtTrId("help.cli.option.nfc"));
    //% "Write the names decomposed (NFD)."
    const QCommandLineOption nfd(QStringLiteral("nfd"), qtTrId("help.cli.option.nfd"));
    //% "Print what would be written and removed, and change nothing."
    const QCommandLineOption dryRun(QStringLiteral("dry-run"), qtTrId("help.cli.option.dry_run_playlists"));
    //% "Print the playlists, their files and the tracks left out as JSON."
    const QCommandLineOption json(QStringLiteral("json"), qtTrId("help.cli.option.json_playlists"));
    parser.addOptions(
        {source, target, playlist, all, keep, to, base, relative, here, nfc, nfd, map, dryRun, json, settings, quiet});
    if (const std::optional<int> status = parseCommandLine(parser, arguments, "playlists", output)) {
        return *status;
    }
    if (static_cast<int>(parser.isSet(base)) + static_cast<int>(parser.isSet(relative)) +
            static_cast<int>(parser.isSet(here)) >
        1) {
        output.err(std::string(kCommand) + "--base, --relative and --here exclude each other\n");
        return 2;
    }
    if (parser.isSet(nfc) && parser.isSet(nfd)) {
        output.err(std::string(kCommand) + "--nfc and --nfd exclude each other\n");
        return 2;
    }
    if (!parser.isSet(playlist) && !parser.isSet(all) && !parser.isSet(keep)) {
        output.err(std::string(kCommand) + "name the playlists with --playlist ID, --all or --keep-selection\n");
        return 2;
    }

    std::unique_ptr<core::Settings> store = withRunPaths(
        openSettings(parser.value(settings)), {absolutePathOption(parser, source), absolutePathOption(parser, target)});
    const core::Environment environment = platform::userEnvironment();
    if (!addMapRules(*store, core::sourceLibraryPath(*store, environment), parser.values(map), "playlists", output)) {
        return 2;
    }

    core::ServerPlaylistsRequest request;
    // The path form: what the command line says, else the stored choice of the window.
    const std::optional<std::string> storedForm = core::storedSetting(*store, core::kSettingPlaylistExportPaths);
    request.form = core::parseServerPathForm(storedForm.value_or("")).value_or(core::ServerPathForm::Here);
    request.base = core::settingText(*store, core::kSettingPlaylistExportBase);
    if (parser.isSet(base)) {
        request.form = core::ServerPathForm::Base;
        request.base = platform::toStdString(parser.value(base));
    } else if (parser.isSet(relative)) {
        request.form = core::ServerPathForm::Relative;
    } else if (parser.isSet(here)) {
        request.form = core::ServerPathForm::Here;
    }
    if (request.form == core::ServerPathForm::Base && !core::serverBaseStyle(request.base)) {
        output.err(std::string(kCommand) + "--base '" + request.base +
                   "': expected the server's root of the music folder as a POSIX path (/music/), a Windows path "
                   "(D:\\Media\\Music\\, \\\\nas\\music\\) or a URL (smb://nas/music/)\n");
        return 2;
    }
    request.names = parser.isSet(nfc)   ? core::NameForm::Nfc
                    : parser.isSet(nfd) ? core::NameForm::Nfd
                                        : core::NameForm::AsFound;

    // The folder: the one named now is made when missing; a stored one that is missing may be a
    // share not mounted, and is reported.
    const std::optional<std::string> given = absolutePathOption(parser, to);
    const std::optional<std::string> stored = core::storedSetting(*store, core::kSettingPlaylistExportFolder);
    if (!given && (!stored || stored->empty())) {
        output.err(std::string(kCommand) +
                   "no folder to write into: give --to DIR, or choose one with File > Export Playlists... in the "
                   "window\n");
        return 2;
    }
    request.folder = fs::path(given.value_or(*stored)).lexically_normal();
    std::error_code error;
    const fs::file_status status = fs::status(request.folder, error);
    const bool exists = fs::exists(status);
    if (exists && !fs::is_directory(status)) {
        output.err(std::string(kCommand) + request.folder.string() + " is not a folder\n");
        return 1;
    }
    if (!exists && !given) {
        output.err(std::string(kCommand) + "the folder " + request.folder.string() +
                   " is not there (is its drive connected?); nothing was written\n");
        return 1;
    }

    CliHost host(output, std::move(store), parser.isSet(quiet) ? StatusLines::Hide : StatusLines::Show);
    // An export folder of copies keeps its own playlist files; these never go in among them.
    std::optional<std::string> mark = exists ? core::exportFolderMark(request.folder) : std::nullopt;
    std::error_code sameError;
    const fs::path exportFolder = core::exportFolderPath(*host.settings, host.environment);
    if (!mark && exists && fs::equivalent(request.folder, exportFolder, sameError)) {
        mark = "";
    }
    if (mark) {
        //% "%1 is an export folder of copies (it holds %2): the playlists for a server go into a folder of their own"
        output.err(std::string(kCommand) +
                   core::formatText(host.texts.text(core::text::kMessageServerIsExportFolder),
                                    {request.folder.string(), mark->empty() ? exportFolder.string() : *mark}) +
                   "\n");
        return 1;
    }

    core::TaskContext context = host.context();
    host.reporter.startProgress();
    core::threadLoad(context);
    if (host.reporter.exitStatus() != 0) {
        return 1;
    }
    const std::optional<std::vector<std::string>> ids = chosenPlaylists(
        host.state.lists,
        [&] {
            std::vector<std::string> values;
            for (const QString& value : parser.values(playlist)) {
                values.push_back(platform::toStdString(value));
            }
            return values;
        }(),
        parser.isSet(all), parser.isSet(keep), output);
    if (!ids) {
        return 2;
    }
    request.playlistIds = *ids;

    const library::LibraryPtr library = host.state.sourceLibrary();
    const core::SourceFilesHere files = core::sourceFilesHere(
        *library, core::sourceLibraryPath(*host.settings, host.environment), *host.settings, host.environment);
    if (request.form == core::ServerPathForm::Base && !files.files.musicFolder) {
        output.err(std::string(kCommand) + "the library's music folder " +
                   (files.musicFolderShown.empty() ? std::string("(it names none)") : files.musicFolderShown) +
                   " is not found on this computer, so no file can be named under --base; locate it with --map "
                   "FROM=TO\n");
        return 1;
    }
    host.reporter.startProgress();
    host.reporter.updateStatus(host.texts.text(core::text::kStatusWritePlaylists));
    const std::vector<core::ServerPlaylist> playlists = core::serverPlaylists(*library, files.files, request);

    const bool dry = parser.isSet(dryRun);
    if (!dry && !exists && !fs::create_directories(request.folder, error) && error) {
        output.err(std::string(kCommand) + "could not create " + request.folder.string() + ": " + error.message() +
                   "\n");
        return 1;
    }
    const core::PlaylistFilesReport report = core::writeServerPlaylists(request.folder, playlists, dry);
    if (report.busy) {
        //% "Another run is writing playlists into %1. Nothing was changed; try again once it has finished."
        output.err(std::string(kCommand) +
                   core::formatText(host.texts.text(core::text::kMessageServerBusy), {request.folder.string()}) + "\n");
        return 1;
    }

    host.reporter.stopProgress();
    bool problems = false;
    for (const core::ServerPlaylist& written : playlists) {
        for (const std::string& line : core::leftOutLines(written, files.musicFolderShown, host.texts)) {
            output.err("quarrow-cli: " + line + "\n");
            problems = true;
        }
    }
    for (const std::string& name : report.notWritten) {
        output.err("quarrow-cli: " +
                   core::formatText(host.texts.text(core::text::kMessageCantWritePlaylist),
                                    {(request.folder / name).string()}) +
                   "\n");
        problems = true;
    }
    for (const std::string& path : report.notRemoved) {
        output.err("quarrow-cli: " + core::formatText(host.texts.text(core::text::kMessageCantRemove), {path}) + "\n");
        problems = true;
    }
    if (parser.isSet(json)) {
        output.out(resultJson(request.folder, playlists, report, dry));
    } else if (dry) {
        output.out(dryRunText(playlists, report));
    } else if (!parser.isSet(quiet)) {
        //% "%1 playlist files in %2: %3 written, %4 removed"
        std::size_t fileCount = 0;
        for (const std::string& name : report.names) {
            fileCount += name.empty() ? 0 : 1;
        }
        output.err(core::formatText(host.texts.text(core::text::kMessageServerDone),
                                    {core::formatCount(fileCount, host.texts), request.folder.string(),
                                     core::formatCount(report.written.size(), host.texts),
                                     core::formatCount(report.removed.size(), host.texts)}) +
                   "\n");
    }
    return problems ? 3 : 0;
}

}  // namespace quarrow::cli
