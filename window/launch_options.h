// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's command line, and the settings store that lets it name the libraries of one run.

#include "core/interfaces.h"

#include <QString>

#include <map>
#include <mutex>
#include <optional>
#include <string>

class QCommandLineParser;

namespace quarrow::window {

struct LaunchOptions {
    /// Ask which source library to read before the window opens, as holding Alt does.
    bool chooseLibrary = false;
    /// A settings file of its own in place of the user's settings.
    std::optional<QString> settingsFile;
    /// The source and target library files of this run, in place of the stored paths.
    std::optional<QString> sourceLibrary;
    std::optional<QString> targetLibrary;
};

/// Adds the window's options (and --help, --version) to parser.
void addLaunchOptions(QCommandLineParser& parser);
/// Returns the options parser has read.
[[nodiscard]] LaunchOptions launchOptionsFrom(const QCommandLineParser& parser);

/// A settings store that answers some keys with values of this run and passes everything else
/// through. Writing a key passes the write through and ends its override, so a choice the user
/// makes (a new source library, a saved target) is both stored and used from then on.
class OverrideSettings : public core::Settings {
public:
    explicit OverrideSettings(core::Settings& inner) : m_inner(inner) {}

    /// Answers key with value until key is written or removed.
    void setOverride(std::string_view key, std::string value);
    /// Overrides the source and target library paths that options give for this run.
    void overrideLibraries(const LaunchOptions& options);

    [[nodiscard]] std::optional<std::string> stringValue(std::string_view key) const override;
    [[nodiscard]] std::optional<bool> boolValue(std::string_view key) const override;
    void setString(std::string_view key, const std::string& value) override;
    void setBool(std::string_view key, bool value) override;
    void remove(std::string_view key) override;

private:
    void endOverride(std::string_view key);

    core::Settings& m_inner;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string, std::less<>> m_overrides;
};

}  // namespace quarrow::window
