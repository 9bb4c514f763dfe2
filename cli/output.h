// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where a command writes: its results to the output, status lines and messages to the errors.
// The program writes to stdout and stderr; tests keep what a command wrote.

#include <string>
#include <string_view>

namespace quarrow::cli {

/// The two streams of a command, taking UTF-8 text unchanged.
class Output {
public:
    virtual ~Output() = default;
    /// Writes a command's result (stdout).
    virtual void out(std::string_view text) = 0;
    /// Writes a status line or a message (stderr).
    virtual void err(std::string_view text) = 0;
    /// Returns whether the errors go to a terminal, where status lines may replace each other.
    [[nodiscard]] virtual bool errIsTerminal() const { return false; }
};

/// Writes to stdout and stderr, each write flushed at once.
class StandardOutput final : public Output {
public:
    void out(std::string_view text) override;
    void err(std::string_view text) override;
    [[nodiscard]] bool errIsTerminal() const override;
};

/// Keeps what a command wrote.
class CapturedOutput final : public Output {
public:
    void out(std::string_view text) override { outText.append(text); }
    void err(std::string_view text) override { errText.append(text); }

    std::string outText;
    std::string errText;
};

}  // namespace quarrow::cli
