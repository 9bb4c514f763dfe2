// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's command line.

#include <QString>

#include <optional>
#include <string>

class QCommandLineParser;

namespace quarrow::window {

struct LaunchOptions {
    /// Ask which source library to read before the window opens, as holding Alt does.
    bool chooseLibrary = false;
    /// A settings file of its own in place of the user's settings.
    std::optional<QString> settingsFile;
    /// The source and target library files of this run (UTF-8), in place of the stored paths.
    std::optional<std::string> sourceLibrary;
    std::optional<std::string> targetLibrary;
};

/// Adds the window's options (and --help, --version) to parser.
void addLaunchOptions(QCommandLineParser& parser);
/// Returns the options parser has read.
[[nodiscard]] LaunchOptions launchOptionsFrom(const QCommandLineParser& parser);

}  // namespace quarrow::window
