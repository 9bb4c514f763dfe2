// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/texts/texts.h"

#include <cmath>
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
        auto number = static_cast<std::size_t>(format[i + 1] - '0');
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

std::string Texts::number(std::uint64_t scaled, unsigned decimals) const
{
    std::string digits = std::to_string(scaled);
    if (digits.size() <= decimals) {
        digits.insert(0, decimals + 1 - digits.size(), '0');
    }
    const std::size_t whole = digits.size() - decimals;
    std::string fraction = digits.substr(whole);
    digits.resize(whole);
    //% ","
    const std::string separator = text(text::kNumberGroupSeparator);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, separator);
    }
    if (decimals > 0) {
        //% "."
        digits += text(text::kNumberDecimalPoint) + fraction;
    }
    return digits;
}

std::string formatCount(std::uint64_t count, const Texts& texts)
{
    return texts.number(count, 0);
}

std::string formatByteSize(std::uint64_t bytes, const Texts& texts)
{
    // Units of 1024 with one decimal, as the lists give each row's size, so the figures agree. The
    // space before each unit is a no-break space: a line never ends between a number and its unit.
    //% "%1 kB"
    //% "%1 MB"
    //% "%1 GB"
    //% "%1 TB"
    static constexpr std::string_view kUnits[] = {text::kSizeKb, text::kSizeMb, text::kSizeGb, text::kSizeTb};
    if (bytes < 1024) {
        //% "%1 bytes"
        return formatText(texts.text(text::kSizeBytes), {formatCount(bytes, texts)});
    }
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    while (value >= 1023.95 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    const std::string number = texts.number(static_cast<std::uint64_t>(std::llround(value * 10)), 1);
    return formatText(texts.text(kUnits[unit]), {number});
}

std::string formatTimeLeft(double seconds, const Texts& texts)
{
    if (seconds < 60) {
        //% "less than a minute left"
        return texts.text(text::kTimeLeftUnderMinute);
    }
    if (seconds < 90) {
        //% "about a minute left"
        return texts.text(text::kTimeLeftMinute);
    }
    if (seconds < 5400) {
        //% "about %1 minutes left"
        return formatText(texts.text(text::kTimeLeftMinutes),
                          {formatCount(static_cast<std::uint64_t>(std::llround(seconds / 60)), texts)});
    }
    //% "about %1 hours left"
    return formatText(texts.text(text::kTimeLeftHours),
                      {formatCount(static_cast<std::uint64_t>(std::llround(seconds / 3600)), texts)});
}

}  // namespace quarrow::core
