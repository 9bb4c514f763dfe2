// quarrow-cli: Quarrow's jobs without the window.

#include "cli/commands.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

struct Command {
    const char* name;
    const char* summary;
    int (*run)(const QStringList&);
};

constexpr Command kCommands[] = {
    {"info", "print the number of tracks, playlists and artists of a library file", quarrow::cli::runInfo},
    {"rewrite", "read a library file and write the same tree to another file", quarrow::cli::runRewrite},
    {"list", "load the libraries and print the playlists and artists with their ticks", quarrow::cli::runList},
    {"extract", "write an exported library of the chosen playlists and artists", quarrow::cli::runExtract},
    {"resync", "extract again what the last export holds, with the stored settings", quarrow::cli::runResync},
};

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quarrow"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quarrow"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUARROW_VERSION));

    QCommandLineParser parser;
    QString description = QStringLiteral("Exports a part of an iTunes library.\n\nCommands:\n");
    for (const auto& command : kCommands) {
        description += QStringLiteral("  %1  %2\n")
                           .arg(QString::fromLatin1(command.name), -8)
                           .arg(QString::fromLatin1(command.summary));
    }
    description += QStringLiteral("\nRun 'quarrow-cli COMMAND --help' for the options of a command.");
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The command to run."),
                                 QStringLiteral("COMMAND [OPTIONS]"));
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    const QString name = positional.first();
    for (const auto& command : kCommands) {
        if (name == QLatin1String(command.name)) {
            QStringList arguments = positional;
            arguments[0] = QCoreApplication::applicationFilePath() + QLatin1Char(' ') + name;
            return command.run(arguments);
        }
    }
    QTextStream(stderr) << "quarrow-cli: unknown command '" << name << "'; see 'quarrow-cli --help'\n";
    return 2;
}
