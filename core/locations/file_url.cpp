// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/locations/file_url.h"

#include "core/letter_case/letter_case.h"

#include <algorithm>

#include <system_error>

#include <sys/stat.h>

namespace quarrow::core {

namespace {

// Converts between file URLs and local paths, in both directions. Reading strips the scheme, host,
// query and fragment before decoding the escapes, and any part that doesn't fit ends in nullopt.
// Writing makes the path absolute first and then encodes it byte by byte, so the result can be
// read back. The reachability check goes through the same reading step, and no state is kept
// between calls.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool isUnreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string absoluteText(const std::filesystem::path& path)
{
    if (path.is_absolute()) {
        return path.string();
    }
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (!error) {
        return absolute.string();
    }
    std::string text = "/";
    text += path.string();
    return text;
}

}  // namespace

std::optional<std::filesystem::path> pathFromFileUrl(std::string_view url)
{
    if (!startsWithNoCase(url, "file:")) {
        return std::nullopt;
    }
    std::string_view rest = url.substr(5);
    // The host part is optional: "file:/a" skips this block and is accepted too.
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view host = rest.substr(0, slash);
        // The length check turns the prefix test into an exact match, so "localhost.example" is
        // refused.
        if (!host.empty() && !(host.size() == 9 && startsWithNoCase(host, "localhost"))) {
            return std::nullopt;  // a file on another machine is no local file
        }
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/')) {
        return std::nullopt;
    }
    // A query or a fragment is not part of the path; a "?" or "#" in a file name is encoded.
    // (A loop: find_first_of asks memchr once for each character.)
    rest = rest.substr(
        0, static_cast<std::size_t>(
               std::find_if(rest.begin(), rest.end(), [](char c) { return c == '?' || c == '#'; }) - rest.begin()));

    // Decoding comes after the cut, so "%3F" yields a "?" that stays in the file name.
    std::optional<std::string> decoded = percentDecode(rest);
    if (!decoded) {
        return std::nullopt;
    }
    return std::filesystem::path(std::move(*decoded));
}

std::optional<std::string> percentDecode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // be refused. Only raw characters are tested here; "%0A" still decodes to a line break.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return std::nullopt;
        }
        if (c != '%') {
            decoded.push_back(c);
            continue;
        }
        // Both digits must exist: "%4" has size 2, and 0 + 2 >= 2 refuses it.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        // A decoded NUL would cut the path short wherever it is used as a C string.
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return std::nullopt;
        }
        decoded.push_back(static_cast<char>(high * 16 + low));
        // Skips the two digits; the loop's own step passes the "%".
        i += 2;
    }
    return decoded;
}

std::string percentEncodePath(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() + text.size() / 4);
    for (const char c : text) {
        // Unsigned, so that the shift gives an index from 0 to 15: byte 0xC3 becomes "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte) || c == '/') {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[byte >> 4]);
            encoded.push_back(kHex[byte & 0x0f]);
        }
    }
    return encoded;
}

std::string fileUrlForFile(const std::filesystem::path& path)
{
    return "file://" + percentEncodePath(absoluteText(path));
}

std::string fileUrlForDirectory(const std::filesystem::path& path)
{
    std::string url = fileUrlForFile(path);
    if (!url.ends_with('/')) {
        url.push_back('/');
    }
    return url;
}

bool isReachable(std::string_view url)
{
    // stat follows symbolic links, so a link whose target is gone counts as unreachable, while a
    // folder counts as reachable.
    const std::optional<std::filesystem::path> path = pathFromFileUrl(url);
    struct stat status {};
    return path && ::stat(path->c_str(), &status) == 0;
}

}  // namespace quarrow::core
