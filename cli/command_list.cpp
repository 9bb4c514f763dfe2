// quarrow-cli list: runs the loading task and prints both selection lists with their ticks.

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/options.h"

#include "core/selection.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>
#include <vector>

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
        out += row.name;
        out += '\n';
    }
    return out;
}

QJsonArray rowsJson(const std::vector<core::SelectionRow>& rows, bool withPersistentId)
{
    QJsonArray array;
    for (const core::SelectionRow& row : rows) {
        QJsonObject object{{QStringLiteral("name"), platform::toQString(row.name)},
                           {QStringLiteral("selected"), row.selected}};
        if (withPersistentId) {
            object.insert(QStringLiteral("persistentId"),
                          platform::toQString(row.playlistPersistentId.value_or(std::string())));
        }
        array.append(object);
    }
    return array;
}

std::string compactJson(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

// One line: {"playlists":[…],"artists":[…]}. The two lists keep the order they have always had
// (a JSON object of Qt's would sort its keys).
std::string listJson(const core::SelectionLists& lists)
{
    return "{\"playlists\":" + compactJson(rowsJson(lists.playlists, true)) +
           ",\"artists\":" + compactJson(rowsJson(lists.artists, false)) + "}\n";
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
    parser.addOptions({sourceOption, targetOption, jsonOption, settingsOption, quietOption});
    if (const std::optional<int> status = parseCommandLine(parser, arguments, "list", output)) {
        return *status;
    }

    CliHost host(output,
                 withRunPaths(openSettings(parser.value(settingsOption)),
                              {absolutePathOption(parser, sourceOption), absolutePathOption(parser, targetOption), {}}),
                 parser.isSet(quietOption) ? StatusLines::Hide : StatusLines::Show);
    core::TaskContext context = host.context();
    host.window.startProgress();
    core::threadLoad(context);
    if (host.window.exitStatus() != 0) {
        return 1;
    }
    output.out(parser.isSet(jsonOption) ? listJson(host.state.lists) : listText(host.state.lists));
    return 0;
}

}  // namespace quarrow::cli
