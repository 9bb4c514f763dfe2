// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The subcommands of quarrow-cli. Each parses its own options from arguments
// (the program name followed by the command's arguments) and returns the exit status.

#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace quarrow::cli {

int runInfo(const QStringList& arguments);
int runRewrite(const QStringList& arguments);
int runList(const QStringList& arguments);
int runExtract(const QStringList& arguments);
int runResync(const QStringList& arguments);

/// Adds --help and parses a command's arguments, which take exactly positionalCount positional
/// arguments. Returns the exit status when the command ends here: 0 after printing the help,
/// 2 after a usage error on stderr; nullopt when the command goes on.
[[nodiscard]] std::optional<int> parseCommandLine(QCommandLineParser& parser, const QStringList& arguments,
                                                  const char* command, qsizetype positionalCount = 0);

}  // namespace quarrow::cli
