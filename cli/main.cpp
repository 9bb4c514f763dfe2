// SPDX-License-Identifier: GPL-3.0-or-later
// quarrow-cli: Quarrow's jobs without the window.

#include "cli/commands.h"
#include "platform/qt_platform.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>

namespace {

struct Command {
    const char* name;
    const char* summaryId;  // the summary's text key
    int (*run)(const QStringList&);
};

// The summaries' English texts stand beside their keys for the translators.
constexpr Command kCommands[] = {
    //% "print the number of tracks, playlists and artists of a library file"
    {"info", QT_TRID_NOOP("help.cli.info"), quarrow::cli::runInfo},
    //% "read a library file and write the same tree to another file"
    {"rewrite", QT_TRID_NOOP("help.cli.rewrite"), quarrow::cli::runRewrite},
    //% "load the libraries and print the playlists and artists with their ticks"
    {"list", QT_TRID_NOOP("help.cli.list"), quarrow::cli::runList},
    //% "write an exported library of the chosen playlists and artists"
    {"extract", QT_TRID_NOOP("help.cli.extract"), quarrow::cli::runExtract},
    //% "extract again what the last export holds, with the stored settings"
    {"resync", QT_TRID_NOOP("help.cli.resync"), quarrow::cli::runResync},
};

}  // namespace

namespace quarrow::cli {

std::optional<int> parseCommandLine(QCommandLineParser& parser, const QStringList& arguments, const char* command,
                                    qsizetype positionalCount)
{
    const QString name = QStringLiteral("quarrow-cli ") + QLatin1String(command);
    parser.addHelpOption();
    if (!parser.parse(arguments)) {
        QTextStream(stderr) << name << ": " << parser.errorText() << "\n";
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        // The usage line ("Usage: PROGRAM [options]", in the user's language) names the program as
        // it was started; name the command too.
        QString help = parser.helpText();
        const qsizetype start = help.indexOf(QLatin1String(": ")) + 2;
        const qsizetype options = help.indexOf(QLatin1String(" ["), start);
        const qsizetype lineEnd = help.indexOf(QLatin1Char('\n'));
        if (start >= 2 && options > start && (lineEnd < 0 || options < lineEnd)) {
            help.replace(start, options - start, name);
        }
        QTextStream(stdout) << help;
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positionalCount == 0 && !positional.isEmpty()) {
        QTextStream(stderr) << name << ": unexpected argument '" << positional.first() << "'\n";
        return 2;
    }
    if (positional.size() != positionalCount) {
        QTextStream(stderr) << name << ": expected " << positionalCount << (positionalCount == 1 ? " file" : " files")
                            << "; see '" << name << " --help'\n";
        return 2;
    }
    return std::nullopt;
}

}  // namespace quarrow::cli

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quarrow"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quarrow"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUARROW_VERSION));

    // The translations come first, so that --help is in the user's language; Qt's own part of it
    // (the usage line, --help and --version) comes from Qt's translations where the system has them.
    quarrow::platform::installTranslators(app);
    auto* qtTexts = new QTranslator(&app);
    if (qtTexts->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qtTexts);
    }

    QCommandLineParser parser;
    //% "Exports a part of an iTunes library."
    QString description = qtTrId("help.cli.description") + QStringLiteral("\n\n");
    //% "Commands:"
    description += qtTrId("help.cli.commands") + QStringLiteral("\n");
    for (const auto& command : kCommands) {
        description +=
            QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(command.name), -8).arg(qtTrId(command.summaryId));
    }
    //% "Run 'quarrow-cli COMMAND --help' for the options of a command."
    description += QStringLiteral("\n") + qtTrId("help.cli.more");
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
    //% "The command to run."
    parser.addPositionalArgument(QStringLiteral("command"), qtTrId("help.cli.command"),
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
