// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/texts.h"

#include <vector>

namespace quarrow::core {

std::string formatText(std::string_view format, std::initializer_list<std::string_view> arguments)
{
    const std::vector<std::string_view> values(arguments);
    std::string result;
    result.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || i + 1 >= format.size() || format[i + 1] < '1' || format[i + 1] > '9') {
            result += c;
            continue;
        }
        // As in Qt Linguist texts, a marker is % and one or two digits: %1 to %99.
        std::size_t number = static_cast<std::size_t>(format[i + 1] - '0');
        std::size_t length = 2;
        if (i + 2 < format.size() && format[i + 2] >= '0' && format[i + 2] <= '9') {
            const std::size_t twoDigits = number * 10 + static_cast<std::size_t>(format[i + 2] - '0');
            if (twoDigits <= values.size()) {
                number = twoDigits;
                length = 3;
            }
        }
        if (number > values.size()) {
            // A marker without an argument stays visible rather than vanishing.
            result.append(format.substr(i, length));
        } else {
            result.append(values[number - 1]);
        }
        i += length - 1;
    }
    return result;
}

}  // namespace quarrow::core
