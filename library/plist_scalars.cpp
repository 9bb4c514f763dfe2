// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plist_scalars.h"

#include "library/xml_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace quarrow::library {

namespace {

/// Returns the civil date of a day count since 1970-01-01.
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    // Shifting the origin to 0000-03-01 makes a year start in March, so a leap day falls at its
    // end and the month lengths follow one formula. Day 0 becomes 719468, which is era 4, day
    // 135080 of that era, year 369 and day 306 of the year, and comes out as 1970-01-01.
    z += 719468;
    // An era is 400 years or 146097 days. Division truncates toward zero, so negative counts are
    // biased first to round down: -1 gives era -1 and leaves doe at 146096, never negative.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days before dividing by 365. Without them the last day of
    // an era, 146096, would give year 400; with them it is 145999 / 365 = 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // From March on, each run of five months has 153 days, so this maps the day of the year to a
    // month counted from March = 0.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year but belong to the next civil one.
    y += m <= 2;
}

/// Returns the seconds of a date whose fields are in range, nullopt when one is not.
std::optional<std::int64_t> secondsOf(int year, int month, int day, int hour, int minute, int second)
{
    // The month is tested before daysInMonth uses it as a table index. Hours, minutes and seconds
    // need only an upper bound because both callers build them from digits. Year 0000 and second
    // 60 are refused.
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        static_cast<unsigned>(day) > daysInMonth(year, static_cast<unsigned>(month)) || hour > 23 || minute > 59 ||
        second > 59) {
        return std::nullopt;
    }
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
           std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
}

}  // namespace

IntegerText parseInteger(std::string_view text, ScalarFault& fault)
{
    fault = ScalarFault::None;
    text = trimXmlSpace(text);
    IntegerText integer;
    unsigned base = 10;
    // The length test leaves a bare "0x" to the decimal path, where the 'x' is malformed. A sign
    // and the prefix exclude each other, so "-0x1F" is malformed too, while "0x1F" gives 1 * 16 +
    // 15 = 31.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        // The sign stays apart from the magnitude, which may use all 64 bits with either sign; a
        // caller that needs a signed number must check the range itself.
        integer.negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        fault = ScalarFault::Malformed;
        return {};
    }
    bool overflow = false;
    for (const char ch : text) {
        unsigned digit;
        if (ch >= '0' && ch <= '9') {
            digit = static_cast<unsigned>(ch - '0');
        } else if (base == 16 && ch >= 'a' && ch <= 'f') {
            digit = static_cast<unsigned>(ch - 'a' + 10);
        } else if (base == 16 && ch >= 'A' && ch <= 'F') {
            digit = static_cast<unsigned>(ch - 'A' + 10);
        } else {
            fault = ScalarFault::Malformed;
            return {};
        }
        // Overflow is only noted and the scan goes on, so a bad character later in the text still
        // reports Malformed. 18446744073709551615 passes; with a final 6 the multiplication still
        // fits and the addition overflows.
        if (__builtin_mul_overflow(integer.magnitude, base, &integer.magnitude) ||
            __builtin_add_overflow(integer.magnitude, digit, &integer.magnitude)) {
            overflow = true;
        }
    }
    if (overflow) {
        fault = ScalarFault::OutOfRange;
        return {};
    }
    return integer;
}

double parseReal(std::string_view text, ScalarFault& fault)
{
    fault = ScalarFault::None;
    text = trimXmlSpace(text);
    // from_chars takes no leading '+', so it is dropped here. The test of the next character keeps
    // "+-1" from being read as -1, and a lone "+" stays to fail below.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    double number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Range is tested before the end position, so "1e999x" reports OutOfRange. Otherwise the whole
    // text must be used: "1.5x" is Malformed although number already holds 1.5, so callers must
    // look at fault before the result.
    if (ec == std::errc::result_out_of_range) {
        fault = ScalarFault::OutOfRange;
    } else if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        fault = ScalarFault::Malformed;
    }
    return number;
}

std::size_t formatReal(double number, char (&out)[kRealTextSize])
{
    auto copy = [&out](std::string_view text) {
        std::memcpy(out, text.data(), text.size());
        return text.size();
    };
    // NaN and the infinities are written by hand because to_chars would spell infinity "inf". The
    // sign of a NaN is lost. No terminator is written; the length alone marks the end.
    if (std::isnan(number)) {
        return copy("nan");
    }
    if (std::isinf(number)) {
        return copy(number > 0 ? "+infinity" : "-infinity");
    }
    // The shortest form of a double takes at most 24 characters, such as
    // "-2.2250738585072014e-308", so the buffer is large enough and the error code needs no test.
    return static_cast<std::size_t>(std::to_chars(out, out + kRealTextSize, number).ptr - out);  // shortest exact
}

std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    std::int64_t y = year;
    const unsigned m = month;
    const unsigned d = day;
    // The inverse of civilFromDays, using the same March-based year: January and February count as
    // months of the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // March becomes month 0 and February month 11. For 2000-03-01 era is 5 and both doy and doe
    // are 0, giving 5 * 146097 - 719468 = 11017.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

unsigned daysInMonth(std::int64_t year, unsigned month)
{
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must be 1 to 12, as it indexes the table unchecked. By the century rule 1900 has a
    // 28-day February and 2000 a 29-day one.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::optional<std::int64_t> parseDate(std::string_view text)
{
    std::size_t i = 0;
    // Reads exactly the given number of digits at i and moves i past them only on success. Since i
    // never passes the end, the subtraction cannot wrap.
    auto number = [&](std::size_t digits, int& out) {
        if (text.size() - i < digits) {
            return false;
        }
        out = 0;
        for (std::size_t k = 0; k < digits; ++k) {
            const char ch = text[i + k];
            if (ch < '0' || ch > '9') {
                return false;
            }
            out = out * 10 + (ch - '0');
        }
        i += digits;
        return true;
    };
    // Month and day default to 1 and the time to midnight, so "2024Z" means 2024-01-01T00:00:00Z.
    int fields[6] = {0, 1, 1, 0, 0, 0};
    static constexpr char kSeparators[] = {'-', '-', 'T', ':', ':'};
    if (!number(4, fields[0])) {
        return std::nullopt;
    }
    // Stops at the first character that is not the separator due next. In "2024-05T10Z" the 'T'
    // comes where '-' is due, so the loop ends there and the check for a final 'Z' refuses the
    // text.
    for (int f = 1; f < 6 && i < text.size() && text[i] == kSeparators[f - 1]; ++f) {
        ++i;
        if (!number(2, fields[f])) {
            return std::nullopt;
        }
    }
    // The length test comes first, so text[i] is not read when the text has run out.
    if (i + 1 != text.size() || text[i] != 'Z') {
        return std::nullopt;
    }
    return secondsOf(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
}

bool parseFullDate(const char* t, std::int64_t& seconds)
{
    auto two = [&](int at, int& out) {
        if (t[at] < '0' || t[at] > '9' || t[at + 1] < '0' || t[at + 1] > '9') {
            return false;
        }
        out = (t[at] - '0') * 10 + (t[at + 1] - '0');
        return true;
    };
    int century = 0;
    int yy = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // All 20 bytes must be readable, since no length is passed. Fixed positions allow each field
    // to be checked directly, and seconds is written only when the whole date is valid.
    if (t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != 'Z' ||
        !two(0, century) || !two(2, yy) || !two(5, month) || !two(8, day) || !two(11, hour) || !two(14, minute) ||
        !two(17, second)) {
        return false;
    }
    const std::optional<std::int64_t> result = secondsOf(century * 100 + yy, month, day, hour, minute, second);
    if (!result) {
        return false;
    }
    seconds = *result;
    return true;
}

std::size_t formatDate(std::int64_t seconds, char (&out)[kDateTextSize])
{
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division truncates toward zero, so times before 1970 leave a negative rest. For -1, days 0
    // and rest -1 become day -1 and 86399, which is 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(days, year, month, day);
    // Years that do not fit four digits need a sign or more digits, so they take the slower
    // snprintf path; even the extremes of a 64-bit count fit the buffer.
    if (year < 0 || year > 9999) {
        const int n =
            std::snprintf(out, sizeof out, "%04lld-%02u-%02uT%02d:%02d:%02dZ", static_cast<long long>(year), month, day,
                          static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
        return static_cast<std::size_t>(n);
    }
    // The form supplies the separators and each letter pair is overwritten with digits. This path
    // adds no terminator, so callers must use the returned length.
    static constexpr char kForm[] = "YYYY-MM-DDTHH:MM:SSZ";
    std::memcpy(out, kForm, sizeof kForm - 1);
    auto two = [&](int at, unsigned value) {
        out[at] = static_cast<char>('0' + value / 10);
        out[at + 1] = static_cast<char>('0' + value % 10);
    };
    two(0, static_cast<unsigned>(year / 100));
    two(2, static_cast<unsigned>(year % 100));
    two(5, month);
    two(8, day);
    two(11, static_cast<unsigned>(rest / 3600));
    two(14, static_cast<unsigned>(rest / 60 % 60));
    two(17, static_cast<unsigned>(rest % 60));
    return sizeof kForm - 1;
}

std::optional<std::size_t> decodeBase64InPlace(char* text, std::size_t length)
{
    std::size_t out = 0;
    std::size_t symbols = 0;
    std::size_t padding = 0;
    std::uint32_t bits = 0;
    int pending = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isXmlSpace(c)) {
            continue;
        }
        // Padding counts as a symbol, so the group check at the end sees full groups of four.
        if (c == '=') {
            ++padding;
            ++symbols;
            continue;
        }
        int v;
        if (c >= 'A' && c <= 'Z') {
            v = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            v = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            v = c - '0' + 52;
        } else if (c == '+') {
            v = 62;
        } else if (c == '/') {
            v = 63;
        } else {
            return std::nullopt;
        }
        if (padding != 0) {
            return std::nullopt;  // data after the padding
        }
        ++symbols;
        // Old bits are left to shift out at the top; pending says how many low bits are not yet
        // written. For "TW", 19 and 22 make 1238, and 1238 >> 4 is 77, the byte 'M'.
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            text[out++] = static_cast<char>((bits >> pending) & 0xFF);  // never ahead of the text read
        }
    }
    // Rejects a cut group such as "TWE" and more than two '='. Empty text passes with length 0. On
    // failure the buffer may already be partly overwritten.
    if (symbols % 4 != 0 || padding > 2 || (padding != 0 && (symbols - padding) % 4 != 4 - padding)) {
        return std::nullopt;
    }
    return out;
}

std::size_t encodeBase64Line(std::string_view bytes, char (&out)[64])
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Longer input is cut to one line without an error; encodeBase64 relies on this when it passes
    // all the remaining bytes. 45 bytes give 60 characters, within the 64 of out.
    const std::size_t count = bytes.size() < kBase64LineBytes ? bytes.size() : kBase64LineBytes;
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; i += 3) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        // Missing bytes of the last group count as zero bits, and '=' takes the place of symbols
        // that hold none of the data: "M" becomes "TQ==".
        const auto b1 = i + 1 < count ? static_cast<unsigned char>(bytes[i + 1]) : 0u;
        const auto b2 = i + 2 < count ? static_cast<unsigned char>(bytes[i + 2]) : 0u;
        out[n++] = kAlphabet[b0 >> 2];
        out[n++] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out[n++] = i + 1 < count ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
        out[n++] = i + 2 < count ? kAlphabet[b2 & 63] : '=';
    }
    return n;
}

std::string encodeBase64(std::string_view bytes)
{
    // A whole line holds a multiple of three bytes, so lines end to end are one text.
    std::string text;
    // Rounds up to whole groups of three: 46 bytes need 48 / 3 * 4 = 64 characters, a line of 60
    // and a group of 4.
    text.reserve((bytes.size() + 2) / 3 * 4);
    char line[64];
    for (std::size_t start = 0; start < bytes.size(); start += kBase64LineBytes) {
        text.append(line, encodeBase64Line(bytes.substr(start), line));
    }
    return text;
}

}  // namespace quarrow::library
