// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small, strict reader of the M3U8 files Quarrow writes, as a player would read
// them, plus the checks that every player and every FAT stick can take them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace quarrow::test {

/// One track as a player sees it in a playlist file.
struct M3u8Track {
    std::string info;  // what follows "#EXTINF:", such as "215,Artist - Name"
    std::string path;  // as written: relative, with forward slashes
};

inline bool isValidUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

/// Reads a playlist file, failing the test (and returning nullopt) on anything a strict player
/// would stumble over: a byte order mark, no "#EXTM3U" first, text that is no UTF-8, a line not
/// ended by CR LF, an "#EXTINF" without its path, an absolute path or a backslash.
inline std::optional<std::vector<M3u8Track>> readM3u8(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.eof() && !in) {
        ADD_FAILURE() << file << " cannot be read";
        return std::nullopt;
    }
    if (text.starts_with("\xEF\xBB\xBF") || !isValidUtf8(text)) {
        ADD_FAILURE() << file << " is not UTF-8 without a byte order mark";
        return std::nullopt;
    }
    std::vector<std::string> lines;
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t end = text.find("\r\n", begin);
        if (end == std::string::npos || text.substr(begin, end - begin).find('\n') != std::string::npos) {
            ADD_FAILURE() << file << ": a line not ended by CR LF";
            return std::nullopt;
        }
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 2;
    }
    if (lines.empty() || lines[0] != "#EXTM3U") {
        ADD_FAILURE() << file << " does not start with #EXTM3U";
        return std::nullopt;
    }
    std::vector<M3u8Track> tracks;
    for (std::size_t i = 1; i < lines.size(); i += 2) {
        if (!lines[i].starts_with("#EXTINF:") || i + 1 >= lines.size() || lines[i + 1].empty() ||
            lines[i + 1].starts_with('#')) {
            ADD_FAILURE() << file << ": line " << i + 1 << " is no #EXTINF followed by a path";
            return std::nullopt;
        }
        const std::string& path = lines[i + 1];
        if (path.starts_with('/') || path.find('\\') != std::string::npos || path.find("://") != std::string::npos) {
            ADD_FAILURE() << file << ": " << path << " is no relative path with forward slashes";
            return std::nullopt;
        }
        tracks.push_back(M3u8Track{lines[i].substr(8), path});
    }
    return tracks;
}

/// Returns the UTF-16 length of UTF-8 text.
inline std::size_t utf16Length(const std::string& text)
{
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte >> 6) == 2 ? 0 : (byte >> 3) == 30 ? 2 : 1;
    }
    return units;
}

/// Checks that name is a file name FAT, exFAT and NTFS accept.
inline void expectFatSafe(const std::string& name)
{
    SCOPED_TRACE(name);
    EXPECT_TRUE(isValidUtf8(name));
    EXPECT_LE(name.size(), 255u);
    EXPECT_LE(utf16Length(name), 255u);
    EXPECT_EQ(name.find_first_of("<>:\"/\\|?*"), std::string::npos);
    for (const char c : name) {
        EXPECT_GE(static_cast<unsigned char>(c), 0x20);
    }
    ASSERT_FALSE(name.empty());
    EXPECT_NE(name.back(), '.');
    EXPECT_NE(name.back(), ' ');
    const std::string stem = name.substr(0, name.rfind('.'));
    EXPECT_FALSE(stem.empty());
    EXPECT_FALSE(stem.ends_with('.') || stem.ends_with(' '));
}

}  // namespace quarrow::test
