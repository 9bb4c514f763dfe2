#pragma once

// The subcommands of quarrow-cli. Each parses its own options from arguments
// (the program name followed by the command's arguments) and returns the exit status.

#include <QStringList>

namespace quarrow::cli {

int runInfo(const QStringList& arguments);
int runRewrite(const QStringList& arguments);
int runList(const QStringList& arguments);
int runExtract(const QStringList& arguments);
int runResync(const QStringList& arguments);

}  // namespace quarrow::cli
