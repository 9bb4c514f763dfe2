// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The commands of quarrow-cli. Each parses its own options from arguments (the program name
// followed by the command's arguments), writes through output and returns the exit status.

#include "cli/output.h"

#include <QString>
#include <QStringList>

#include <span>

namespace quarrow::cli {

int runInfo(const QStringList& arguments, Output& output);
int runRewrite(const QStringList& arguments, Output& output);
int runList(const QStringList& arguments, Output& output);
int runExtract(const QStringList& arguments, Output& output);
int runPlaylists(const QStringList& arguments, Output& output);
int runResync(const QStringList& arguments, Output& output);

/// One command of the program.
struct Command {
    const char* name;
    const char* summaryId;  // the summary's text key
    int (*run)(const QStringList& arguments, Output& output);
};

/// Every command, in the order the help lists them.
[[nodiscard]] std::span<const Command> commands();

/// Returns the program's description for its --help: what it does and its commands.
[[nodiscard]] QString programDescription();

/// Runs the command that commandLine starts with, with the rest as its arguments; an unknown
/// command is a usage error (2).
int runCommand(const QStringList& commandLine, Output& output);

}  // namespace quarrow::cli
