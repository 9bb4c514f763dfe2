// SPDX-License-Identifier: GPL-3.0-or-later
// quarrow-cli list: runs the loading task and prints both selection lists with their ticks.

#include "cli/cli_host.h"
#include "cli/commands.h"

#include "core/location_map.h"
#include "core/selection.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace quarrow::cli {

namespace {

void printText(const core::SelectionLists& lists)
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
        out += row.name;
        out += '\n';
    }
    writeOut(out);
}

void printJson(const core::SelectionLists& lists)
{
    std::string out = "{\"playlists\":[";
    bool first = true;
    for (const core::SelectionRow& row : lists.playlists) {
        out += first ? "" : ",";
        first = false;
        out += "{\"name\":" + jsonString(row.name) +
               ",\"persistentId\":" + jsonString(row.playlistPersistentId.value_or(std::string())) +
               ",\"selected\":" + (row.selected ? "true" : "false") + "}";
    }
    out += "],\"artists\":[";
    first = true;
    for (const core::SelectionRow& row : lists.artists) {
        out += first ? "" : ",";
        first = false;
        out += "{\"name\":" + jsonString(row.name) + ",\"selected\":" + (row.selected ? "true" : "false") + "}";
    }
    out += "]}\n";
    writeOut(out);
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

int runList(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        //% "Loads the source library and the last export, and prints the playlists and artists in list order with "
        //% "their ticks. Without --source or --target the stored settings name the files; the settings are only "
        //% "read, never written."
        qtTrId("help.cli.list.description"));
    //% "The source library file."
    const QCommandLineOption sourceOption(QStringLiteral("source"), qtTrId("help.cli.option.source"),
                                          QStringLiteral("FILE"));
    const QCommandLineOption targetOption(
        //% "The exported library of the last export."
        QStringLiteral("target"), qtTrId("help.cli.option.target"), QStringLiteral("FILE"));
    //% "Print the lists as JSON."
    const QCommandLineOption jsonOption(QStringLiteral("json"), qtTrId("help.cli.option.json"));
    const QCommandLineOption settingsOption(QStringLiteral("settings"),
                                            //% "Read the settings from this file instead of the application's "
                                            //% "store."
                                            qtTrId("help.cli.option.settings"), QStringLiteral("FILE"));
    //% "Do not print status lines."
    const QCommandLineOption quietOption(QStringLiteral("quiet"), qtTrId("help.cli.option.quiet"));
    const QCommandLineOption map = mapOption();
    parser.addOptions({sourceOption, targetOption, jsonOption, map, settingsOption, quietOption});
    if (const std::optional<int> status = parseCommandLine(parser, arguments, "list")) {
        return *status;
    }

    std::unique_ptr<platform::QtSettings> settings = openSettings(parser.value(settingsOption));
    // Given files stand in for the stored paths for this run only: the store is read-only.
    if (parser.isSet(sourceOption)) {
        settings->setString(core::kSettingSourceLibrary,
                            platform::toStdString(QFileInfo(parser.value(sourceOption)).absoluteFilePath()));
    }
    if (parser.isSet(targetOption)) {
        settings->setString(core::kSettingTargetLibrary,
                            platform::toStdString(QFileInfo(parser.value(targetOption)).absoluteFilePath()));
    }

    if (!addMapRules(*settings, core::sourceLibraryPath(*settings, platform::userEnvironment()), parser.values(map),
                     "list")) {
        return 2;
    }

    CliHost host(std::move(settings), parser.isSet(quietOption) ? StatusLines::Hide : StatusLines::Show);
    core::TaskContext context = host.context();
    host.window.startProgress();
    core::threadLoad(context);
    if (host.window.exitStatus() != 0) {
        return 1;
    }
    if (!parser.isSet(quietOption)) {
        writeError(musicLine(host));
    }
    if (parser.isSet(jsonOption)) {
        printJson(host.state.lists);
    } else {
        printText(host.state.lists);
    }
    return 0;
}

}  // namespace quarrow::cli
