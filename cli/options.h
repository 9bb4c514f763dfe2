// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line's options: those that more than one command takes, each defined here once,
// and the parsing every command does before its work.

#include "cli/output.h"

#include <QCommandLineOption>
#include <QStringList>

#include <optional>
#include <string>

class QCommandLineParser;

namespace quarrow::cli::option {

/// --settings FILE: the settings file in place of the application's store.
[[nodiscard]] QCommandLineOption settings();
/// --quiet: no status lines.
[[nodiscard]] QCommandLineOption quiet();
/// --source FILE: the source library of this run.
[[nodiscard]] QCommandLineOption source();
/// --target FILE: the last export of this run.
[[nodiscard]] QCommandLineOption target();
/// --target FILE as extract reads it: the last export, and where to write without --output.
[[nodiscard]] QCommandLineOption targetToWrite();
/// --map FROM=TO: where this computer has the music the library names under FROM (repeatable).
[[nodiscard]] QCommandLineOption map();
/// --json: the result as JSON.
[[nodiscard]] QCommandLineOption json();

}  // namespace quarrow::cli::option

namespace quarrow::cli {

/// Adds --help and parses a command's arguments (the program name followed by the command's
/// arguments), which take exactly positionalCount positional arguments. Returns the exit status
/// when the command ends here: 0 after printing the help, 2 after a usage error; nullopt when
/// the command goes on.
[[nodiscard]] std::optional<int> parseCommandLine(QCommandLineParser& parser, const QStringList& arguments,
                                                  const char* command, Output& output, qsizetype positionalCount = 0);

/// Returns the option's value as an absolute path in UTF-8; nullopt when it is not given.
[[nodiscard]] std::optional<std::string> absolutePathOption(const QCommandLineParser& parser,
                                                            const QCommandLineOption& option);

}  // namespace quarrow::cli
