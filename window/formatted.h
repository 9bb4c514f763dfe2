// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Texts with values filled in, for the window's controls.

#include "core/texts/texts.h"

#include <QString>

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

}  // namespace quarrow::window
