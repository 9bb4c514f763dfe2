// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_host.h"

#include "core/locations/location_map.h"
#include "core/system/process_check.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <cstdio>

#include <unistd.h>

namespace quarrow::cli {

void StandardOutput::out(std::string_view text)
{
    // Written by length because a string_view need not end in a zero byte. The flush after it
    // keeps the order right when stdout and stderr go to the same place, and lets a reader on a
    // pipe see the text at once.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void StandardOutput::err(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

bool StandardOutput::errIsTerminal() const
{
    // Descriptor 2 is stderr, so redirecting stdout alone does not change how status lines are
    // drawn.
    return ::isatty(2) == 1;
}

CliReporter::CliReporter(Output& output, StatusLines statusLines)
    : m_output(output), m_statusLines(statusLines), m_terminal(output.errIsTerminal())
{}

void CliReporter::endStatusLine()
{
    // Nothing is written unless a line is open, so calling this twice adds no blank line. When
    // stderr is no terminal the flag stays false and this does nothing.
    if (m_lineOpen) {
        m_output.err("\n");
        m_lineOpen = false;
    }
}

void CliReporter::notice(const std::string& line)
{
    endStatusLine();
    m_output.err("quarrow-cli: " + line + "\n");
}

void CliReporter::startProgress()
{
    // Clears what an earlier task left, so that one reporter can serve a load and then an export.
    // Until the next outcome call exitStatus() gives 1.
    m_outcome = Outcome::None;
    m_outcomeText.clear();
    m_percent = 0;
}

void CliReporter::updateProgress(double percent)
{
    // Only remembered; the number appears with the next status line.
    m_percent = percent;
}

void CliReporter::updateStatus(const std::string& text)
{
    // Hides status lines only: notices and outcome messages are still written.
    if (m_statusLines == StatusLines::Hide) {
        return;
    }
    // Room for "[100%] ", seven characters and the closing zero, with some to spare. 41.6 is
    // rounded and padded to "[ 42%] ", so the texts after it line up.
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "[%3d%%] ", static_cast<int>(std::lround(m_percent)));
    // The carriage return goes back to the start of the line and the escape sequence erases to its
    // end, so a short status leaves no remains of a longer one.
    if (m_terminal) {
        // One line that each status replaces: a long copy shows where it is without scrolling.
        m_output.err(std::string("\r\033[K") + prefix + text + "...");
        m_lineOpen = true;
        return;
    }
    m_output.err(prefix + text + "...\n");
}

void CliReporter::stopProgress()
{
    finish(Outcome::Progress, {});
}

void CliReporter::stopSuccess(const std::string& text)
{
    // Called before the message is written, because it closes an open status line; otherwise the
    // message would be appended to it.
    finish(Outcome::Success, text);
    m_output.err(text + "\n");
}

void CliReporter::stopError(const std::string& text)
{
    finish(Outcome::Error, text);
    m_output.err("quarrow-cli: " + text + "\n");
}

void CliReporter::stopSevere(const std::string& text)
{
    finish(Outcome::Severe, text);
    m_output.err("quarrow-cli: " + text + "\n");
}

void CliReporter::stopLoadFailed(const std::string& text, const core::LoadFailure& failure)
{
    // The recorded outcome text is the message alone; the details are printed but not kept.
    stopSevere(text);
    if (!failure.details.empty()) {
        m_output.err("quarrow-cli: " + failure.details + "\n");
    }
}

int CliReporter::exitStatus() const
{
    // A task that made no outcome call counts as failed, so one that ends silently is not taken
    // for a success.
    return (m_outcome == Outcome::Progress || m_outcome == Outcome::Success) ? 0 : 1;
}

void CliReporter::finish(Outcome outcome, const std::string& text)
{
    endStatusLine();
    m_outcome = outcome;
    m_outcomeText = text;
}

std::unique_ptr<platform::QtSettings> openSettings(const QString& settingsFile)
{
    if (settingsFile.isEmpty()) {
        return std::make_unique<platform::QtSettings>(platform::SettingsAccess::ReadOnly);
    }
    // Made absolute against the current folder, so a relative name means the file the user sees
    // from there.
    return std::make_unique<platform::QtSettings>(QFileInfo(settingsFile).absoluteFilePath(),
                                                  platform::SettingsAccess::ReadOnly);
}

std::unique_ptr<core::Settings> withRunPaths(std::unique_ptr<core::Settings> store, const RunPaths& paths)
{
    // Kept as the concrete type until the paths are set, since the returned core::Settings pointer
    // hides overrideLibraries. The wrapper takes over the store.
    auto settings = std::make_unique<core::OverrideSettings>(std::move(store));
    settings->overrideLibraries(paths.source, paths.target);
    return settings;
}

CliHost::CliHost(Output& output, std::unique_ptr<core::Settings> store, StatusLines statusLines)
    : reporter(output, statusLines), settings(std::move(store)), environment(platform::userEnvironment())
{
    static bool translatorsInstalled = false;
    // Without an application object the flag stays false, so a host made later, once there is one,
    // still installs the translators.
    if (!translatorsInstalled && QCoreApplication::instance() != nullptr) {
        platform::installTranslators(*QCoreApplication::instance());
        translatorsInstalled = true;
    }
}

core::TaskContext CliHost::context()
{
    // The context refers to this host's own members, so the host must outlive it. What a load puts
    // into the state is read from the host afterwards.
    return core::TaskContext{
        .state = state,
        .mainThread = mainThread,
        .window = reporter,
        .settings = *settings,
        .texts = texts,
        .environment = environment,
        .pause = [] {},
        .isApplicationRunning =
            [](std::string_view bundleIdentifier) { return core::isApplicationRunning(bundleIdentifier); },
    };
}

bool addMapRules(core::Settings& settings, const std::string& sourceLibrary, const QStringList& rules,
                 std::string_view command, Output& output)
{
    if (rules.isEmpty()) {
        return true;
    }
    // Collected first and stored only after every rule has been read: one bad rule leaves the
    // settings as they were.
    std::vector<core::LocationRule> all;
    for (const QString& text : rules) {
        std::optional<core::LocationRule> rule = core::parseLocationRule(platform::toStdString(text));
        if (!rule) {
            output.err("quarrow-cli " + std::string(command) + ": --map " + platform::toStdString(text) +
                       ": expected FROM=TO with FROM a path as the library writes it (C:\\Music, /Users/anna, "
                       "file:///Volumes/Disk/) and TO a folder here\n");
            return false;
        }
        all.push_back(std::move(*rule));
    }
    // Stored rules follow the given ones. Two --map options and three stored rules make a list of
    // five, with the two in front in the order they were typed.
    for (core::LocationRule& stored : core::userLocationRules(settings, sourceLibrary)) {
        all.push_back(std::move(stored));
    }
    core::setUserLocationRules(settings, sourceLibrary, all);
    return true;
}

}  // namespace quarrow::cli
