// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/launch_options.h"

#include <QCommandLineParser>

namespace quarrow::window {

namespace {

const QString kChooseLibrary = QStringLiteral("choose-library");
const QString kSettings = QStringLiteral("settings");
const QString kSource = QStringLiteral("source");
const QString kTarget = QStringLiteral("target");

std::optional<QString> optionalValue(const QCommandLineParser& parser, const QString& name)
{
    if (!parser.isSet(name)) {
        return std::nullopt;
    }
    return parser.value(name);
}

std::optional<std::string> optionalPath(const QCommandLineParser& parser, const QString& name)
{
    if (!parser.isSet(name)) {
        return std::nullopt;
    }
    return parser.value(name).toStdString();
}

}  // namespace

void addLaunchOptions(QCommandLineParser& parser)
{
    // In the user's language: the translations are installed before the options are read.
    //% "Lists the playlists and artists of an iTunes library and exports the ticked ones into a smaller library,
    // optionally with a folder of their music."
    parser.setApplicationDescription(qtTrId("help.window.description"));
    parser.addHelpOption();
    parser.addVersionOption();
    //% "file"
    const QString file = qtTrId("help.value.file");
    parser.addOptions({
        //% "Ask which library file to read before the window opens (as holding Alt at launch does)."
        {kChooseLibrary, qtTrId("help.window.choose_library")},
        //% "Keep the settings in <file> instead of the user's settings."
        {kSettings, qtTrId("help.window.settings"), file},
        //% "Read the library <file> in this run instead of the stored one."
        {kSource, qtTrId("help.window.source"), file},
        //% "Take <file> as the last export in this run instead of the stored one."
        {kTarget, qtTrId("help.window.target"), file},
    });
}

LaunchOptions launchOptionsFrom(const QCommandLineParser& parser)
{
    LaunchOptions options;
    options.chooseLibrary = parser.isSet(kChooseLibrary);
    options.settingsFile = optionalValue(parser, kSettings);
    options.sourceLibrary = optionalPath(parser, kSource);
    options.targetLibrary = optionalPath(parser, kTarget);
    return options;
}

}  // namespace quarrow::window
