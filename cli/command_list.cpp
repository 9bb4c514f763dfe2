// SPDX-License-Identifier: GPL-3.0-or-later
// quarrow-cli list: runs the loading task and prints both selection lists with their ticks.

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/options.h"

#include "core/locations/location_map.h"
#include "core/selection/selection.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>

namespace quarrow::cli {

namespace {

std::string listText(const core::SelectionLists& lists)
{
    std::string out;
    out += "Playlists (" + std::to_string(lists.playlists.size()) + "):\n";
    for (const core::SelectionRow& row : lists.playlists) {
        out += row.selected ? "  [x] " : "  [ ] ";
        out += row.name;
        out += "  (" + row.playlistPersistentId.value_or(std::string()) + ")\n";
    }
    out += "Artists (" + std::to_string(lists.artists.size()) + "):\n";
    for (const core::SelectionRow& row : lists.artists) {
        out += row.selected ? "  [x] " : "  [ ] ";
        // The row of the tracks without an artist says how to tick it, as playlists give their ids.
        out += row.withoutArtist ? std::string("(no artist)  (--without-artist)") : row.name;
        out += '\n';
    }
    return out;
}

QJsonArray rowsJson(const std::vector<core::SelectionRow>& rows, bool withPersistentId)
{
    QJsonArray array;
    for (const core::SelectionRow& row : rows) {
        QJsonObject object{{QStringLiteral("name"), row.withoutArtist ? QJsonValue(QJsonValue::Null)
                                                                      : QJsonValue(platform::toQString(row.name))},
                           {QStringLiteral("selected"), row.selected}};
        if (row.withoutArtist) {
            object.insert(QStringLiteral("withoutArtist"), true);
        }
        if (withPersistentId) {
            object.insert(QStringLiteral("persistentId"),
                          platform::toQString(row.playlistPersistentId.value_or(std::string())));
        }
        array.append(object);
    }
    return array;
}

// One line: {"playlists":[…],"artists":[…]}, the two lists in the order they have always had.
std::string listJson(const core::SelectionLists& lists)
{
    return JsonMembers()
               .add("playlists", rowsJson(lists.playlists, true))
               .add("artists", rowsJson(lists.artists, false))
               .text() +
           "\n";
}

/// The line the window shows about the library's music, for stderr.
std::string musicLine(const CliHost& host)
{
    const library::LibraryPtr source = host.state.sourceLibrary();
    const std::shared_ptr<const core::LocationMap> locations = core::sourceLocationMap(
        *source, core::sourceLibraryPath(*host.settings, host.environment), *host.settings, host.environment);
    const core::MusicFolderStatus music = core::musicFolderStatus(*source, *locations);
    if (!music.folder) {
        return {};
    }
    const core::FileCount files = core::countTrackFiles(*source, *locations);
    std::string line =
        music.foundAt
            ? core::formatText(host.texts.text("view.music.found"), {music.folder->shown(), music.foundAt->string()})
            : core::formatText(host.texts.text("view.music.not_found"), {music.folder->shown()});
    line += " (" +
            core::formatText(host.texts.text("view.music.count"),
                             {std::to_string(files.found), std::to_string(files.found + files.notFound)}) +
            ")\n";
    return line;
}

}  // namespace

int runList(const QStringList& arguments, Output& output)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        //% "Loads the source library and the last export, and prints the playlists and artists in list order with "
        //% "their ticks. Without --source or --target the stored settings name the files; the settings are only "
        //% "read, never written."
        qtTrId("help.cli.list.description"));
    const QCommandLineOption sourceOption = option::source();
    const QCommandLineOption targetOption = option::target();
    const QCommandLineOption jsonOption = option::json();
    const QCommandLineOption settingsOption = option::settings();
    const QCommandLineOption quietOption = option::quiet();
    const QCommandLineOption map = option::map();
    parser.addOptions({sourceOption, targetOption, jsonOption, map, settingsOption, quietOption});
    if (const std::optional<int> status = parseCommandLine(parser, arguments, "list", output)) {
        return *status;
    }

    // Given files stand in for the stored paths for this run only: the store is read-only.
    std::unique_ptr<core::Settings> settings =
        withRunPaths(openSettings(parser.value(settingsOption)),
                     {absolutePathOption(parser, sourceOption), absolutePathOption(parser, targetOption)});
    if (!addMapRules(*settings, core::sourceLibraryPath(*settings, platform::userEnvironment()), parser.values(map),
                     "list", output)) {
        return 2;
    }

    CliHost host(output, std::move(settings), parser.isSet(quietOption) ? StatusLines::Hide : StatusLines::Show);
    core::TaskContext context = host.context();
    host.reporter.startProgress();
    core::threadLoad(context);
    if (host.reporter.exitStatus() != 0) {
        return 1;
    }
    if (!parser.isSet(quietOption)) {
        output.err(musicLine(host));
    }
    output.out(parser.isSet(jsonOption) ? listJson(host.state.lists) : listText(host.state.lists));
    return 0;
}

}  // namespace quarrow::cli
