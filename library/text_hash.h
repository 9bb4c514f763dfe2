// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The hash the library's tables share: 8 bytes at a time with a multiply-xorshift mix,
// fast for the short keys and ids of a library.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quarrow::library::detail {

/// Returns a well-mixed 64-bit hash of text.
inline std::uint64_t hashText(std::string_view text)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
    const char* p = text.data();
    std::size_t n = text.size();
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < n; ++i) {
        w |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    }
    h = (h ^ w) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

}  // namespace quarrow::library::detail
