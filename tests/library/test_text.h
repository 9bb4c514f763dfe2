// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small helpers for the library tests: property-list texts around a fragment.

#include <string>
#include <string_view>

namespace quarrow::library::test {

inline constexpr std::string_view kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                            "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

/// Returns a whole property list whose root dictionary holds the given entries.
inline std::string plistWithEntries(std::string_view entries)
{
    return std::string(kHeader) + "<plist version=\"1.0\">\n<dict>\n" + std::string(entries) + "</dict>\n</plist>\n";
}

/// Returns a whole property list whose root dictionary holds one entry "v" with the given value.
inline std::string plistWithValue(std::string_view value)
{
    return plistWithEntries("<key>v</key>" + std::string(value) + "\n");
}

}  // namespace quarrow::library::test
