// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include "platform/qt_platform.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace quarrow::cli::option {

QCommandLineOption settings()
{
    return {QStringLiteral("settings"),
            //% "Read the settings from this file instead of the application's store."
            qtTrId("help.cli.option.settings"), QStringLiteral("FILE")};
}

QCommandLineOption quiet()
{
    //% "Do not print status lines."
    return {QStringLiteral("quiet"), qtTrId("help.cli.option.quiet")};
}

QCommandLineOption source()
{
    //% "The source library file."
    return {QStringLiteral("source"), qtTrId("help.cli.option.source"), QStringLiteral("FILE")};
}

QCommandLineOption target()
{
    //% "The exported library of the last export."
    return {QStringLiteral("target"), qtTrId("help.cli.option.target"), QStringLiteral("FILE")};
}

QCommandLineOption targetToWrite()
{
    return {QStringLiteral("target"),
            //% "The exported library of the last export; also where to write without --output."
            qtTrId("help.cli.option.target_extract"), QStringLiteral("FILE")};
}

QCommandLineOption map()
{
    return {QStringLiteral("map"),
            //% "Find the music that the library names under FROM (as the other computer writes "
            //% "it: C:\\Users\\anna\\Music, /Users/anna/Music or a file: URL) in the folder TO "
            //% "here (repeatable; tried in order, before the stored rules)."
            qtTrId("help.cli.option.map"), QStringLiteral("FROM=TO")};
}

QCommandLineOption json()
{
    //% "Print the lists as JSON."
    return {QStringLiteral("json"), qtTrId("help.cli.option.json")};
}

}  // namespace quarrow::cli::option

namespace quarrow::cli {

std::optional<int> parseCommandLine(QCommandLineParser& parser, const QStringList& arguments, const char* command,
                                    Output& output, qsizetype positionalCount)
{
    const std::string name = std::string("quarrow-cli ") + command;
    parser.addHelpOption();
    if (!parser.parse(arguments)) {
        output.err(name + ": " + parser.errorText().toStdString() + "\n");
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
            help.replace(start, options - start, QString::fromStdString(name));
        }
        output.out(help.toStdString());
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positionalCount == 0 && !positional.isEmpty()) {
        output.err(name + ": unexpected argument '" + positional.first().toStdString() + "'\n");
        return 2;
    }
    if (positional.size() != positionalCount) {
        output.err(name + ": expected " + std::to_string(positionalCount) +
                   (positionalCount == 1 ? " file" : " files") + "; see '" + name + " --help'\n");
        return 2;
    }
    return std::nullopt;
}

std::optional<std::string> absolutePathOption(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    if (!parser.isSet(option)) {
        return std::nullopt;
    }
    return platform::toStdString(QFileInfo(parser.value(option)).absoluteFilePath());
}

}  // namespace quarrow::cli
