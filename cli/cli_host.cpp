// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_host.h"

#include "core/location_map.h"
#include "core/platform.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <cstdio>

#include <unistd.h>

namespace quarrow::cli {

void writeOut(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void writeError(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
}

CliWindow::CliWindow(StatusLines statusLines) : m_statusLines(statusLines), m_terminal(::isatty(2) == 1) {}

void CliWindow::endStatusLine()
{
    if (m_lineOpen) {
        writeError("\n");
        m_lineOpen = false;
    }
}

bool CliWindow::askCreateExportFolder(const std::string& folder)
{
    if (createMissingFolder) {
        return true;
    }
    endStatusLine();
    folderMissing = true;
    const std::string format = texts != nullptr ? texts->text("message.export_folder_not_there") : "%1";
    writeError("quarrow-cli: " + core::formatText(format, {folder}) + "\n");
    return false;
}

bool CliWindow::askRemoveMany(std::size_t count, std::size_t copies)
{
    // Said, not asked: a command has nobody to answer, and the user chose the selection.
    endStatusLine();
    const std::string format = texts != nullptr ? texts->text("message.removing_many") : "%1 %2";
    const auto number = [this](std::size_t n) {
        return texts != nullptr ? core::formatCount(n, *texts) : std::to_string(n);
    };
    writeError("quarrow-cli: " + core::formatText(format, {number(count), number(copies)}) + "\n");
    return true;
}

void CliWindow::startProgress()
{
    m_outcome = Outcome::None;
    m_outcomeText.clear();
    m_percent = 0;
}

void CliWindow::updateProgress(double percent)
{
    m_percent = percent;
}

void CliWindow::updateStatus(const std::string& text)
{
    if (m_statusLines == StatusLines::Hide) {
        return;
    }
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "[%3d%%] ", static_cast<int>(std::lround(m_percent)));
    if (m_terminal) {
        // One line that each status replaces: a long copy shows where it is without scrolling.
        writeError(std::string("\r\033[K") + prefix + text + "...");
        m_lineOpen = true;
        std::fflush(stderr);
        return;
    }
    writeError(prefix + text + "...\n");
}

void CliWindow::stopProgress()
{
    finish(Outcome::Progress, {});
}

void CliWindow::stopSuccess(const std::string& text)
{
    finish(Outcome::Success, text);
    writeError(text + "\n");
}

void CliWindow::stopError(const std::string& text)
{
    finish(Outcome::Error, text);
    writeError("quarrow-cli: " + text + "\n");
}

void CliWindow::stopSevere(const std::string& text)
{
    finish(Outcome::Severe, text);
    writeError("quarrow-cli: " + text + "\n");
}

void CliWindow::stopLoadFailed(const std::string& text, const core::LoadFailure& failure)
{
    stopSevere(text);
    if (!failure.details.empty()) {
        writeError("quarrow-cli: " + failure.details + "\n");
    }
}

std::optional<std::string> CliWindow::runSavePanel(const std::string& folder, const std::string& fileName)
{
    savePanelRequests.emplace_back(folder, fileName);
    return savePanelAnswer;
}

int CliWindow::exitStatus() const
{
    return (m_outcome == Outcome::Progress || m_outcome == Outcome::Success) ? 0 : 1;
}

void CliWindow::finish(Outcome outcome, const std::string& text)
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
    return std::make_unique<platform::QtSettings>(QFileInfo(settingsFile).absoluteFilePath(),
                                                  platform::SettingsAccess::ReadOnly);
}

CliHost::CliHost(std::unique_ptr<core::Settings> store, StatusLines statusLines)
    : window(statusLines), settings(std::move(store)), environment(platform::userEnvironment())
{
    window.texts = &texts;
    static bool translatorsInstalled = false;
    if (!translatorsInstalled && QCoreApplication::instance() != nullptr) {
        platform::installTranslators(*QCoreApplication::instance());
        translatorsInstalled = true;
    }
}

core::TaskContext CliHost::context()
{
    return core::TaskContext{
        .state = state,
        .mainThread = mainThread,
        .window = window,
        .settings = *settings,
        .texts = texts,
        .environment = environment,
        .pause = [] {},
        .isApplicationRunning =
            [](std::string_view bundleIdentifier) { return core::isApplicationRunning(bundleIdentifier); },
    };
}

QCommandLineOption mapOption()
{
    return QCommandLineOption(QStringLiteral("map"),
                              //% "Find the music that the library names under FROM (as the other computer writes "
                              //% "it: C:\Users\anna\Music, /Users/anna/Music or a file: URL) in the folder TO "
                              //% "here (repeatable; tried in order, before the stored rules)."
                              qtTrId("help.cli.option.map"), QStringLiteral("FROM=TO"));
}

bool addMapRules(core::Settings& settings, const std::string& sourceLibrary, const QStringList& rules,
                 std::string_view command)
{
    if (rules.isEmpty()) {
        return true;
    }
    std::vector<core::LocationRule> all;
    for (const QString& text : rules) {
        std::optional<core::LocationRule> rule = core::parseLocationRule(platform::toStdString(text));
        if (!rule) {
            writeError("quarrow-cli " + std::string(command) + ": --map " + platform::toStdString(text) +
                       ": expected FROM=TO with FROM a path as the library writes it (C:\\Music, /Users/anna, "
                       "file:///Volumes/Disk/) and TO a folder here\n");
            return false;
        }
        all.push_back(std::move(*rule));
    }
    for (core::LocationRule& stored : core::userLocationRules(settings, sourceLibrary)) {
        all.push_back(std::move(stored));
    }
    core::setUserLocationRules(settings, sourceLibrary, all);
    return true;
}

std::string jsonString(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

}  // namespace quarrow::cli
