// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/system/process_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <system_error>

namespace quarrow::core {

namespace {

struct KnownApplication {
    std::string_view bundleIdentifier;
    std::array<std::string_view, 2> executableNames;
};

// Linux has no bundle identifiers: an application is known by the names its program runs under.
// Under Wine the Windows build of iTunes shows up as iTunes.exe.
constexpr std::array kKnownApplications = {
    KnownApplication{kITunesBundleIdentifier, {"iTunes", "iTunes.exe"}},
};

// Reads a small /proc file whole; nullopt when it cannot be read (the process ended, or is not ours).
std::optional<std::string> readSmallFile(const std::filesystem::path& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::string content;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0 && content.size() < 65536) {
        content.append(buffer.data(), got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return std::nullopt;
    }
    return content;
}

// Returns the last component of a Unix or Windows path.
std::string_view baseName(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool isNumeric(std::string_view name)
{
    if (name.empty()) {
        return false;
    }
    if (!std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    return true;
}

// Returns whether the process in folder is a zombie: ended, only waiting for its parent.
bool isZombie(const std::filesystem::path& folder)
{
    const std::optional<std::string> stat = readSmallFile(folder / "stat");
    if (!stat) {
        return true;  // gone meanwhile
    }
    // The state letter follows the command name, which is in parentheses and may hold anything.
    const std::size_t close = stat->rfind(')');
    if (close == std::string::npos || close + 2 >= stat->size()) {
        return false;
    }
    return (*stat)[close + 2] == 'Z';
}

// Returns whether the process in folder runs under one of names: its command name, its
// program's file name, or the file name in its first argument (what Wine shows) matches exactly.
bool runsUnderName(const std::filesystem::path& folder, std::span<const std::string_view> names)
{
    auto matches = [&names](std::string_view candidate) {
        return std::ranges::any_of(names,
                                   [candidate](std::string_view name) { return !name.empty() && candidate == name; });
    };
    if (std::optional<std::string> comm = readSmallFile(folder / "comm")) {
        if (!comm->empty() && comm->back() == '\n') {
            comm->pop_back();
        }
        if (matches(*comm)) {
            return true;
        }
    }
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink(folder / "exe", error);
    if (!error && matches(baseName(program.native()))) {
        return true;
    }
    if (const std::optional<std::string> cmdline = readSmallFile(folder / "cmdline")) {
        const std::string_view first(cmdline->c_str());  // up to the first NUL
        if (matches(baseName(first))) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool isApplicationRunning(std::string_view bundleIdentifier, const std::filesystem::path& procRoot)
{
    const KnownApplication* application = nullptr;
    for (const KnownApplication& known : kKnownApplications) {
        if (known.bundleIdentifier == bundleIdentifier) {
            application = &known;
        }
    }
    return application != nullptr && isProgramRunning(application->executableNames, procRoot);
}

bool isProgramRunning(std::span<const std::string_view> names, const std::filesystem::path& procRoot)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(procRoot, error);
    if (error) {
        return false;
    }
    for (const std::filesystem::directory_iterator end; entries != end; entries.increment(error)) {
        if (error) {
            return false;
        }
        const std::filesystem::path& folder = entries->path();
        if (!isNumeric(folder.filename().native())) {
            continue;
        }
        if (runsUnderName(folder, names) && !isZombie(folder)) {
            return true;
        }
    }
    return false;
}

}  // namespace quarrow::core
