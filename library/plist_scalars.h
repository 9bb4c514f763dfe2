// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of the property list's scalars both ways: integers, reals, dates and base64 data.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarrow::library {

/// Why a scalar's text gives no value.
enum class ScalarFault : std::uint8_t { None, Malformed, OutOfRange };

/// An integer as its text gives it: a sign and a magnitude.
struct IntegerText {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

/// Reads an integer: decimal with an optional sign, or "0x" hexadecimal, with white space
/// around it; gives Malformed or OutOfRange (a magnitude beyond 64 bits) in fault.
[[nodiscard]] IntegerText parseInteger(std::string_view text, ScalarFault& fault);

/// Reads the common form of an integer in place: an optional '-' and at most 19 digits, which
/// always fit. Returns the byte after the digits, or nullptr when there is no digit.
inline const char* scanShortInteger(const char* p, IntegerText& integer)
{
    integer.negative = *p == '-';
    p += integer.negative ? 1 : 0;
    const char* digits = p;
    integer.magnitude = 0;
    while (p - digits < 19 && *p >= '0' && *p <= '9') {
        integer.magnitude = integer.magnitude * 10 + static_cast<unsigned>(*p - '0');
        ++p;
    }
    return p == digits ? nullptr : p;
}

/// Reads a real as strtod reads it (also "nan", "inf", "+infinity"), with white space around it.
[[nodiscard]] double parseReal(std::string_view text, ScalarFault& fault);

/// The longest text formatReal writes.
inline constexpr std::size_t kRealTextSize = 40;

/// Writes the shortest text that reads back as number ("nan", "+infinity", "-infinity" for the
/// others) to out; returns its length.
std::size_t formatReal(double number, char (&out)[kRealTextSize]);

/// Returns the days from 1970-01-01 to the given civil date (proleptic Gregorian calendar).
[[nodiscard]] std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day);

/// Returns the number of days of month in year.
[[nodiscard]] unsigned daysInMonth(std::int64_t year, unsigned month);

/// Reads a date of the form YYYY[-MM[-DD[THH[:MM[:SS]]]]]Z, the later fields defaulting to the
/// start of their period; gives seconds since 1970-01-01T00:00:00Z, nullopt when malformed.
[[nodiscard]] std::optional<std::int64_t> parseDate(std::string_view text);

/// Reads the 20 bytes at text as a date in exactly the form YYYY-MM-DDTHH:MM:SSZ; false for
/// anything else.
[[nodiscard]] bool parseFullDate(const char* text, std::int64_t& seconds);

/// The longest text formatDate writes.
inline constexpr std::size_t kDateTextSize = 48;

/// Writes seconds since the epoch as YYYY-MM-DDTHH:MM:SSZ to out; returns its length.
std::size_t formatDate(std::int64_t seconds, char (&out)[kDateTextSize]);

/// Decodes base64 text in place, passing over XML white space; gives the length of the bytes,
/// or nullopt when the text is not base64 (a bad symbol, data after padding, a cut group).
[[nodiscard]] std::optional<std::size_t> decodeBase64InPlace(char* text, std::size_t length);

/// The bytes of data on one line of base64 text, as iTunes lays it out (60 characters).
inline constexpr std::size_t kBase64LineBytes = 45;

/// Writes the base64 text of at most kBase64LineBytes bytes to out; returns its length.
std::size_t encodeBase64Line(std::string_view bytes, char (&out)[64]);

/// Returns the base64 text of bytes on one line, padded with "=".
[[nodiscard]] std::string encodeBase64(std::string_view bytes);

}  // namespace quarrow::library
