// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"

#include <QCoreApplication>

namespace quarrow::cli {

namespace {

// The summaries' English texts stand beside their keys for the translators.
constexpr Command kCommands[] = {
    //% "print the number of tracks, playlists and artists of a library file"
    {"info", QT_TRID_NOOP("help.cli.info"), runInfo},
    //% "read a library file and write the same tree to another file"
    {"rewrite", QT_TRID_NOOP("help.cli.rewrite"), runRewrite},
    //% "load the libraries and print the playlists and artists with their ticks"
    {"list", QT_TRID_NOOP("help.cli.list"), runList},
    //% "write an exported library of the chosen playlists and artists"
    {"extract", QT_TRID_NOOP("help.cli.extract"), runExtract},
    //% "write the chosen playlists as M3U8 files for a media server, naming the music where it lies"
    {"playlists", QT_TRID_NOOP("help.cli.playlists"), runPlaylists},
    //% "extract again what the last export holds, with the stored settings"
    {"resync", QT_TRID_NOOP("help.cli.resync"), runResync},
};

}  // namespace

std::span<const Command> commands()
{
    return kCommands;
}

QString programDescription()
{
    //% "Exports a part of an iTunes library."
    QString description = qtTrId("help.cli.description") + QStringLiteral("\n\n");
    //% "Commands:"
    description += qtTrId("help.cli.commands") + QStringLiteral("\n");
    for (const Command& command : kCommands) {
        description +=
            QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(command.name), -9).arg(qtTrId(command.summaryId));
    }
    //% "Run 'quarrow-cli COMMAND --help' for the options of a command."
    description += QStringLiteral("\n") + qtTrId("help.cli.more");
    return description;
}

int runCommand(const QStringList& commandLine, Output& output)
{
    const QString name = commandLine.value(0);
    for (const Command& command : kCommands) {
        if (name == QLatin1String(command.name)) {
            QStringList arguments = commandLine;
            arguments[0] = QCoreApplication::applicationFilePath() + QLatin1Char(' ') + name;
            return command.run(arguments, output);
        }
    }
    output.err("quarrow-cli: unknown command '" + name.toStdString() + "'; see 'quarrow-cli --help'\n");
    return 2;
}

}  // namespace quarrow::cli
