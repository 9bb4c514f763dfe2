// SPDX-License-Identifier: GPL-3.0-or-later
// quarrow-cli: Quarrow's jobs without the window.

#include "cli/commands.h"
#include "cli/output.h"
#include "platform/qt_platform.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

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
    parser.setApplicationDescription(quarrow::cli::programDescription());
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
    quarrow::cli::StandardOutput output;
    return quarrow::cli::runCommand(positional, output);
}
