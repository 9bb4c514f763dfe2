// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs quarrow-cli's commands in this process, as a user runs the program: the arguments split
// as the shell splits them, HOME and the user's settings inside a test's own folder, and what
// the command writes kept.

#include "cli/commands.h"
#include "cli/output.h"
#include "support/cli_run.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quarrow::test {

/// Splits text into words as a POSIX shell does: blanks separate, '…' quotes everything up to
/// the next ', "…" quotes with \ escaping ", \ and $, and outside quotes \ escapes one character.
inline std::vector<std::string> shellWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
            continue;
        }
        inWord = true;
        if (c == '\'') {
            const std::size_t end = text.find('\'', i + 1);
            word += text.substr(i + 1, end - i - 1);
            i = end == std::string::npos ? text.size() : end;
        } else if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size() &&
                    std::string_view("\"\\$").find(text[i + 1]) != std::string_view::npos) {
                    ++i;
                }
                word += text[i];
            }
        } else if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
        } else {
            word += c;
        }
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

/// Runs the command line arguments (shell words, the command first) in this process with HOME
/// in folder/home; returns the exit status and what the command wrote.
inline CliRun runCliInProcess(const std::filesystem::path& folder, const std::string& arguments)
{
    const std::filesystem::path home = folder / "home";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    // The user's store is found through Qt's settings path, which Qt reads once per process.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString((home / ".config").string()));
    QStringList commandLine;
    for (const std::string& word : shellWords(arguments)) {
        commandLine.append(QString::fromStdString(word));
    }
    cli::CapturedOutput output;
    CliRun run;
    run.status = cli::runCommand(commandLine, output);
    run.out = std::move(output.outText);
    run.err = std::move(output.errText);
    return run;
}

}  // namespace quarrow::test
