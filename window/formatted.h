// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Texts with values filled in, and paths as the window shows them, for the window's controls.

#include "core/texts/texts.h"

#include <QDir>
#include <QString>

#include <filesystem>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::window {

/// Returns format with %1, %2, ... replaced by arguments, as the core's texts are filled in;
/// unlike QString::arg, a format without a marker is no fault (the tests' key texts have none).
[[nodiscard]] inline QString formatted(const QString& format, std::initializer_list<QString> arguments)
{
    std::vector<std::string> values;
    values.reserve(arguments.size());
    for (const QString& argument : arguments) {
        values.push_back(argument.toStdString());
    }
    const std::string text = format.toStdString();
    std::string result;
    switch (values.size()) {
    case 0:
        return format;
    case 1:
        result = core::formatText(text, {values[0]});
        break;
    case 2:
        result = core::formatText(text, {values[0], values[1]});
        break;
    default:
        result = core::formatText(text, {values[0], values[1], values[2]});
        break;
    }
    return QString::fromStdString(result);
}

/// Returns path as the window shows it: a path in homeFolder as "~/Music/Stick", as shells and
/// file managers write it, any other as it is.
[[nodiscard]] inline QString shownPath(const std::string& path, const std::string& homeFolder)
{
    std::filesystem::path home = std::filesystem::path(homeFolder).lexically_normal();
    if (!home.has_filename()) {
        home = home.parent_path();  // "/home/anna/" as "/home/anna"
    }
    const std::filesystem::path full = std::filesystem::path(path).lexically_normal();
    std::string shown = full.string();
    if (home.is_absolute() && home.has_relative_path() && full.is_absolute()) {
        const std::filesystem::path relative = full.lexically_relative(home);
        if (!relative.empty() && *relative.begin() != "..") {
            shown = relative == "." ? std::string("~") : "~/" + relative.string();
        }
    }
    return QDir::toNativeSeparators(QString::fromStdString(shown));
}

}  // namespace quarrow::window
