// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading and writing the files of a test, and what a test looks at in a folder.

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace quarrow::test {

/// Writes content to path, making its folders.
inline void writeFile(const std::filesystem::path& path, const std::string& content)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

/// Returns the bytes of path; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A small stand-in for an audio file: some bytes that differ from file to file.
inline std::string audioBytes(const std::string& seed, std::size_t size = 3000)
{
    std::string bytes = "ID3";
    while (bytes.size() < size) {
        bytes += seed;
        bytes.push_back(static_cast<char>(bytes.size() % 251));
    }
    bytes.resize(size);
    return bytes;
}

/// Returns the inode of path, 0 when it has none.
inline std::uint64_t inodeOf(const std::filesystem::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

/// Lists the names in a folder, sorted, so a test sees any temporary file left behind.
/// The record of copies an export keeps in its folder is left out of namesOfFolder: the tests
/// that look at it name it.
inline constexpr const char* kCopyRecordFileName = ".quarrow-copies";

inline std::vector<std::string> namesOfFolder(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename() != kCopyRecordFileName) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// Lowers the largest file this process may write, so that writes past it fail as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

}  // namespace quarrow::test
