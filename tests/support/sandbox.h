// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A test's own folder: everything a test touches lies inside it, and it goes with everything in it.

#include "support/files.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace quarrow::test {

/// A fresh folder under the system's temporary folder, removed with everything in it.
class Sandbox {
public:
    Sandbox()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarrow-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_root = pattern;
        }
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;
    ~Sandbox()
    {
        if (!m_root.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_root, ignored);
        }
    }
    [[nodiscard]] const std::filesystem::path& root() const { return m_root; }
    [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& relative) const
    {
        return m_root / relative;
    }

    /// Writes content to relative, making its folders, and returns its full path.
    std::string write(const std::filesystem::path& relative, const std::string& content) const
    {
        const std::filesystem::path path = m_root / relative;
        writeFile(path, content);
        return path.string();
    }

private:
    std::filesystem::path m_root;
};

}  // namespace quarrow::test
