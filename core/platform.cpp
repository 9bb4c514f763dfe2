#include "core/platform.h"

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
    for (const char c : name) {
        if (c < '0' || c > '9') {
            return false;
        }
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
        for (const std::string_view name : names) {
            if (!name.empty() && candidate == name) {
                return true;
            }
        }
        return false;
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

// Appends the UTF-8 encoding of a valid code point.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes the reference starting at text[0] == '&'. Returns the number of bytes it spans and
// appends its text, or returns 0 when it is not a reference this decoder knows.
std::size_t decodeReference(std::string_view text, std::string& out)
{
    const std::size_t semicolon = text.find(';', 1);
    // No entity or character reference of interest is longer than "&#x10FFFF;" with leading zeros
    // kept in reason; a far-away semicolon belongs to other text.
    if (semicolon == std::string_view::npos || semicolon > 32) {
        return 0;
    }
    const std::string_view body = text.substr(1, semicolon - 1);
    struct Named {
        std::string_view name;
        char character;
    };
    static constexpr std::array<Named, 5> kNamed = {
        {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}}};
    for (const Named& named : kNamed) {
        if (body == named.name) {
            out += named.character;
            return semicolon + 1;
        }
    }
    if (body.size() < 2 || body[0] != '#') {
        return 0;
    }
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) {
        return 0;
    }
    char32_t value = 0;
    for (const char c : digits) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return 0;
        }
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x10FFFF) {
            return 0;
        }
    }
    // Only characters XML allows: no NUL or other C0 controls but tab and line ends, no surrogates.
    const bool allowed = value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF) ||
                         (value >= 0xE000 && value <= 0xFFFD) || value >= 0x10000;
    if (!allowed) {
        return 0;
    }
    appendUtf8(out, value);
    return semicolon + 1;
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

std::string unescapeEntities(std::string_view text)
{
    std::size_t ampersand = text.find('&');
    if (ampersand == std::string_view::npos) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    while (ampersand != std::string_view::npos) {
        out.append(text.substr(done, ampersand - done));
        const std::size_t length = decodeReference(text.substr(ampersand), out);
        if (length == 0) {
            out += '&';
            done = ampersand + 1;
        } else {
            done = ampersand + length;
        }
        ampersand = text.find('&', done);
    }
    out.append(text.substr(done));
    return out;
}

}  // namespace quarrow::core
