// SPDX-License-Identifier: GPL-3.0-or-later
// The guessed rules: where the music of a library written on another computer lies here when no
// rule of the user's says so. Each guess is tried on a few of the library's files and kept only
// when it finds some; the per-track file check is the location map's.

#include "core/letter_case/letter_case.h"
#include "core/locations/location_map.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow::core {

namespace fs = std::filesystem;

namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isFolder(const fs::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string joined(const std::vector<std::string>& segments, std::size_t end)
{
    std::string text;
    for (std::size_t i = 0; i < end; ++i) {
        text += '/';
        text += segments[i];
    }
    return text.empty() ? std::string("/") : text;
}

/// Returns the text of a file URL's path that names its place: "/Volumes/NAME", a drive ("/C:"),
/// a share ("//server/share"), or "/" for the rest of a macOS or Linux disk; empty for anything
/// else. The text is the URL's own, not decoded: it only sorts Locations into places.
std::string_view placeOf(std::string_view url)
{
    if (!startsWithNoCase(url, "file:")) {
        return {};
    }
    std::string_view rest = url.substr(5);
    if (rest.starts_with("//")) {
        const std::size_t slash = rest.find('/', 2);
        const std::string_view host = rest.substr(2, slash == std::string_view::npos ? rest.size() : slash - 2);
        if (!host.empty() && !(host.size() == 9 && startsWithNoCase(host, "localhost"))) {
            // "file://server/share/...": the server and the share.
            const std::size_t end = slash == std::string_view::npos ? slash : rest.find('/', slash + 1);
            return rest.substr(0, end);
        }
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    if (rest.starts_with("//")) {
        const std::size_t server = rest.find('/', 2);
        return rest.substr(0, server == std::string_view::npos ? server : rest.find('/', server + 1));
    }
    if (rest.size() >= 3 && rest[0] == '/' && isLetter(rest[1]) && rest[2] == ':' &&
        (rest.size() == 3 || rest[3] == '/')) {
        return rest.substr(0, 3);
    }
    if (rest.starts_with("/Volumes/")) {
        return rest.substr(0, rest.find('/', 9));
    }
    return rest.substr(0, 1);
}

/// A few of a place's Locations, spread over all of them: every stride-th is kept, and when
/// twice the number wanted are kept, every other one goes and the stride doubles.
class Samples {
public:
    static constexpr std::size_t kWanted = 12;

    void add(std::string_view url)
    {
        if (m_seen++ % m_stride != 0) {
            return;
        }
        m_kept.push_back(url);
        if (m_kept.size() == 2 * kWanted) {
            for (std::size_t i = 0; i < kWanted; ++i) {
                m_kept[i] = m_kept[2 * i];
            }
            m_kept.resize(kWanted);
            m_stride *= 2;
        }
    }

    [[nodiscard]] std::vector<std::string_view> picked() const
    {
        if (m_kept.size() <= kWanted) {
            return m_kept;
        }
        std::vector<std::string_view> picked;
        for (std::size_t i = 0; i < kWanted; ++i) {
            picked.push_back(m_kept[i * m_kept.size() / kWanted]);
        }
        return picked;
    }

private:
    std::vector<std::string_view> m_kept;
    std::size_t m_seen = 0;
    std::size_t m_stride = 1;
};

struct Place {
    std::string_view key;
    Samples samples;
    bool holdsMusicFolder = false;
};

/// The library's places, the music folder's first, then in the order their first tracks come.
std::vector<Place> placesOf(const library::LibraryDocument& library, std::string_view musicUrl)
{
    std::vector<Place> places;
    std::unordered_map<std::string_view, std::size_t> index;
    const auto placeFor = [&](std::string_view key) -> Place& {
        const auto [found, inserted] = index.try_emplace(key, places.size());
        if (inserted) {
            places.push_back(Place{key, {}, false});
        }
        return places[found->second];
    };
    if (const std::string_view key = placeOf(musicUrl); !key.empty()) {
        placeFor(key).holdsMusicFolder = true;
    }
    // Tracks of one place mostly come together: the place found last is tried first.
    std::string_view lastKey;
    std::size_t last = 0;
    for (const library::Entry entry : library.root().find("Tracks").entries()) {
        const std::optional<std::string_view> location = entry.value.find("Location").asString();
        if (!location) {
            continue;
        }
        const std::string_view key = placeOf(*location);
        if (key.empty()) {
            continue;
        }
        if (places.empty() || key != lastKey) {
            placeFor(key);
            last = index.find(key)->second;
            lastKey = key;
        }
        places[last].samples.add(*location);
    }
    return places;
}

LocationRule ruleOf(PathKind kind, std::vector<std::string> segments, fs::path to, RuleOrigin origin)
{
    LocationRule rule;
    rule.from.kind = kind;
    rule.from.segments = std::move(segments);
    rule.to = std::move(to);
    rule.origin = origin;
    return rule;
}

/// The rules that where the library file lies suggests for a folder of the library (the longest
/// run of folder names that the library file's folder ends with and the folder holds, first).
std::vector<LocationRule> libraryPlaceGuesses(const LibraryPath& folder, const fs::path& libraryFile)
{
    std::vector<LocationRule> guesses;
    const std::vector<std::string> place = pathSegments(libraryFile.parent_path().lexically_normal().native());
    const std::size_t n = place.size();
    const std::size_t m = folder.segments.size();
    // A share's server and share name it; a drive path's drive, and a macOS path's first name.
    const std::size_t first = folder.kind == PathKind::WindowsShare ? 2 : 1;
    for (std::size_t run = std::min(n, m); run >= 1; --run) {
        for (std::size_t start = m - run + 1; start-- > first;) {
            bool same = true;
            for (std::size_t i = 0; i < run && same; ++i) {
                same = folderNameKey(folder.segments[start + i], folder.ignoresCase()) ==
                       folderNameKey(place[n - run + i], folder.ignoresCase());
            }
            if (same) {
                guesses.push_back(ruleOf(folder.kind,
                                         {folder.segments.begin(), folder.segments.begin() + static_cast<long>(start)},
                                         joined(place, n - run), RuleOrigin::LibraryPlace));
            }
        }
    }
    return guesses;
}

/// The Wine prefix's drive links ("dosdevices/c:" -> "../drive_c"), by drive.
std::vector<LocationRule> wineDriveRules(const fs::path& winePrefix)
{
    std::vector<LocationRule> rules;
    const fs::path devices = winePrefix / "dosdevices";
    std::error_code error;
    for (fs::directory_iterator entry(devices, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().native();
        if (!isDriveName(name)) {
            continue;  // "c::" and the like are raw devices, not folders
        }
        std::error_code linkError;
        fs::path target = fs::read_symlink(entry->path(), linkError);
        if (linkError) {
            continue;
        }
        if (target.is_relative()) {
            target = devices / target;
        }
        rules.push_back(
            ruleOf(PathKind::WindowsDrive,
                   {std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])))) + ":"},
                   target.lexically_normal(), RuleOrigin::Wine));
    }
    return rules;
}

/// The folders a folder holds, sorted; none when it cannot be listed.
std::vector<fs::path> subfolders(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code typeError;
        if (entry->is_directory(typeError)) {
            found.push_back(entry->path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

/// Works out the guesses of one library.
class Guesser {
public:
    Guesser(const LocationContext& context, std::vector<LocationRule>& rules) : m_context(context), m_rules(rules) {}

    /// Adds the first guess that finds some of probes' files, unless a rule covers them already
    /// or they are found as written.
    void guess(const std::vector<std::string_view>& probes, const std::optional<LibraryPath>& musicFolder)
    {
        std::optional<LibraryPath> first;
        for (const std::string_view probe : probes) {
            if ((first = libraryPathFromUrl(probe))) {
                break;
            }
        }
        if (!first) {
            return;
        }
        const bool covered = std::any_of(m_rules.begin(), m_rules.end(),
                                         [&](const LocationRule& rule) { return rule.from.covers(*first); });
        const LocationMap asWritten;
        if (covered || std::any_of(probes.begin(), probes.end(),
                                   [&](std::string_view probe) { return asWritten.isReachable(probe); })) {
            return;
        }
        // Another disk is taken for a drive letter only when it holds a track's file: an existing
        // folder of the music folder's name proves little on a disk that is no library's.
        const std::vector<std::string_view> tracks(probes.begin() + (musicFolder ? 1 : 0), probes.end());
        for (LocationRule& candidate : candidates(*first, musicFolder)) {
            if (findsFiles(candidate, candidate.origin == RuleOrigin::OtherDisk ? tracks : probes)) {
                m_rules.push_back(std::move(candidate));
                return;
            }
        }
    }

private:
    static bool findsFiles(const LocationRule& rule, const std::vector<std::string_view>& probes)
    {
        const LocationMap map({rule});
        return std::any_of(probes.begin(), probes.end(), [&map](std::string_view probe) {
            return map.ruleFor(probe) != nullptr && map.isReachable(probe);
        });
    }

    /// The guesses for a place whose first Location (or music folder) is path, in the order tried.
    std::vector<LocationRule> candidates(const LibraryPath& path, const std::optional<LibraryPath>& musicFolder)
    {
        std::vector<LocationRule> found;
        const auto add = [&found](std::vector<LocationRule> more) {
            found.insert(found.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        };
        // The folder the place's files are named from: the music folder's, or the first track's.
        LibraryPath folder = musicFolder.value_or(path);
        if (!musicFolder && folder.segments.size() > 1) {
            folder.segments.pop_back();
        }
        add(libraryPlaceGuesses(folder, m_context.libraryFile));
        const std::vector<std::string>& segments = path.segments;
        if (path.kind == PathKind::WindowsDrive) {
            for (const LocationRule& wine : wineRules()) {
                if (wine.from.covers(path)) {
                    found.push_back(wine);
                }
            }
            // Another drive letter of a library on a mounted disk, once a drive was found: a
            // mounted file system, or a folder beside the one that drive was found in.
            const std::vector<fs::path> siblings = siblingsOfDrives();
            if (!siblings.empty() || guessedADrive()) {
                for (const fs::path& mount : m_context.mountPoints) {
                    found.push_back(ruleOf(PathKind::WindowsDrive, {segments.front()}, mount, RuleOrigin::OtherDisk));
                }
            }
            for (const fs::path& sibling : siblings) {
                found.push_back(ruleOf(PathKind::WindowsDrive, {segments.front()}, sibling, RuleOrigin::OtherDisk));
            }
        }
        if (path.kind == PathKind::Posix && segments.size() >= 2 && segments[0] == "Volumes") {
            const std::string name = folderNameKey(segments[1], false);
            for (const fs::path& drives : m_context.driveFolders) {
                // The drive as its folder here names it, which may be another form of the name.
                fs::path drive = drives / segments[1];
                if (!isFolder(drive)) {
                    for (fs::path& entry : subfolders(drives)) {
                        if (folderNameKey(entry.filename().native(), false) == name) {
                            drive = std::move(entry);
                            break;
                        }
                    }
                }
                found.push_back(ruleOf(PathKind::Posix, {segments[0], segments[1]}, drive, RuleOrigin::Drive));
            }
            for (const fs::path& mount : m_context.mountPoints) {
                if (folderNameKey(mount.filename().native(), false) == name) {
                    found.push_back(ruleOf(PathKind::Posix, {segments[0], segments[1]}, mount, RuleOrigin::Drive));
                }
            }
        }
        if (!m_context.homeFolder.empty()) {
            add(homeGuesses(folder));
            add(homeGuesses(path));
        }
        if (musicFolder && !m_context.musicFolder.empty()) {
            add(copiedFolderGuesses(*musicFolder));
        }
        return found;
    }

    /// "/Users/NAME", "C:\Users\NAME" and "C:\Documents and Settings\NAME" as this home.
    [[nodiscard]] std::vector<LocationRule> homeGuesses(const LibraryPath& path) const
    {
        const std::vector<std::string>& segments = path.segments;
        if (path.kind == PathKind::Posix && segments.size() >= 2 && segments[0] == "Users") {
            return {ruleOf(PathKind::Posix, {segments[0], segments[1]}, m_context.homeFolder, RuleOrigin::Home)};
        }
        if (path.kind == PathKind::WindowsDrive && segments.size() >= 3 &&
            (folderNameKey(segments[1], true) == "users" ||
             folderNameKey(segments[1], true) == "documents and settings")) {
            return {ruleOf(PathKind::WindowsDrive, {segments[0], segments[1], segments[2]}, m_context.homeFolder,
                           RuleOrigin::Home)};
        }
        return {};
    }

    /// The media folder that holds the music folder (its last folder named as iTunes or the Music
    /// app names one, else the music folder itself) as a media folder of the same name, or of
    /// another of those names, in the Music folder here or in one of its folders, whatever its name.
    [[nodiscard]] std::vector<LocationRule> copiedFolderGuesses(LibraryPath media) const
    {
        static constexpr std::array<std::string_view, 4> kMediaNames = {"iTunes Media", "iTunes Music", "Media",
                                                                        "Media.localized"};
        const auto isMediaName = [](std::string_view name) {
            return std::any_of(kMediaNames.begin(), kMediaNames.end(), [name](std::string_view known) {
                return folderNameKey(name, true) == folderNameKey(known, true);
            });
        };
        const auto last = std::find_if(media.segments.rbegin(), media.segments.rend(), isMediaName);
        if (last != media.segments.rend()) {
            media.segments.erase(last.base(), media.segments.end());
        }
        if (media.segments.empty()) {
            return {};
        }
        std::vector<std::string> names = {media.segments.back()};
        for (const std::string_view name : kMediaNames) {
            if (folderNameKey(name, true) != folderNameKey(names.front(), true)) {
                names.emplace_back(name);
            }
        }
        std::vector<fs::path> holders = {m_context.musicFolder};
        const std::vector<fs::path> inside = subfolders(m_context.musicFolder);
        holders.insert(holders.end(), inside.begin(), inside.end());
        std::vector<LocationRule> guesses;
        for (const fs::path& holder : holders) {
            for (const std::string& name : names) {
                if (fs::path folder = holder / name; isFolder(folder)) {
                    guesses.push_back(ruleOf(media.kind, media.segments, std::move(folder), RuleOrigin::CopiedFolder));
                }
            }
        }
        return guesses;
    }

    const std::vector<LocationRule>& wineRules()
    {
        if (!m_wine) {
            m_wine = wineDriveRules(m_context.winePrefix);
        }
        return *m_wine;
    }

    /// Returns whether a drive letter's folder was guessed already.
    [[nodiscard]] bool guessedADrive() const
    {
        return std::any_of(m_rules.begin(), m_rules.end(), [](const LocationRule& rule) {
            return rule.origin != RuleOrigin::User && rule.from.kind == PathKind::WindowsDrive &&
                   rule.from.segments.size() == 1;
        });
    }

    /// The folders beside those a drive letter was found in.
    [[nodiscard]] std::vector<fs::path> siblingsOfDrives() const
    {
        std::vector<fs::path> siblings;
        for (const LocationRule& rule : m_rules) {
            if (rule.origin == RuleOrigin::User || rule.from.kind != PathKind::WindowsDrive ||
                rule.from.segments.size() != 1 || !rule.to.has_relative_path()) {
                continue;
            }
            for (fs::path& sibling : subfolders(rule.to.parent_path())) {
                if (sibling != rule.to && std::find(siblings.begin(), siblings.end(), sibling) == siblings.end()) {
                    siblings.push_back(std::move(sibling));
                }
            }
        }
        return siblings;
    }

    const LocationContext& m_context;
    std::vector<LocationRule>& m_rules;
    std::optional<std::vector<LocationRule>> m_wine;
};

std::string unescapeMountField(std::string_view field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + static_cast<long>(i) + 1, field.begin() + static_cast<long>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

}  // namespace

std::vector<fs::path> mountPointsOf(std::string_view mountInfo)
{
    std::vector<fs::path> points;
    while (!mountInfo.empty()) {
        const std::size_t end = std::min(mountInfo.find('\n'), mountInfo.size());
        const std::string_view line = mountInfo.substr(0, end);
        mountInfo.remove_prefix(std::min(end + 1, mountInfo.size()));
        // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw": the fifth field.
        std::size_t start = 0;
        for (int field = 0; field < 4 && start != std::string_view::npos; ++field) {
            start = line.find(' ', start);
            start = start == std::string_view::npos ? start : start + 1;
        }
        if (start == std::string_view::npos) {
            continue;
        }
        const std::string point = unescapeMountField(line.substr(start, line.find(' ', start) - start));
        constexpr std::array<std::string_view, 3> kKernel = {"/proc", "/sys", "/dev"};
        const bool kernel = std::any_of(kKernel.begin(), kKernel.end(), [&point](std::string_view own) {
            return point == own || (point.starts_with(own) && point[own.size()] == '/');
        });
        if (point.starts_with('/') && !kernel) {
            points.emplace_back(point);
        }
    }
    return points;
}

LocationContext locationContextFor(const fs::path& libraryFile, const Environment& environment)
{
    LocationContext context;
    std::error_code error;
    context.libraryFile = fs::absolute(libraryFile, error);
    if (error) {
        context.libraryFile = libraryFile;
    }
    // Read once per load, before any thread of the load runs; nothing here sets the environment.
    const char* prefix = std::getenv("WINEPREFIX");  // NOLINT(concurrency-mt-unsafe)
    context.winePrefix =
        (prefix != nullptr && *prefix != '\0') ? fs::path(prefix) : fs::path(environment.homeFolder) / ".wine";
    context.homeFolder = environment.homeFolder;
    context.musicFolder = environment.musicFolder;

    std::string user;
    if (const char* name = std::getenv("USER"); name != nullptr) {  // NOLINT(concurrency-mt-unsafe)
        user = name;
    }
    if (user.empty()) {
        passwd entry{};
        passwd* found = nullptr;
        std::array<char, 4096> buffer{};
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
            user = found->pw_name;
        }
    }
    if (!user.empty() && user.find('/') == std::string::npos) {
        context.driveFolders = {fs::path("/media") / user, fs::path("/run/media") / user};
    }
    context.driveFolders.emplace_back("/media");
    context.driveFolders.emplace_back("/mnt");
    std::ifstream table("/proc/self/mountinfo");
    std::ostringstream text;
    text << table.rdbuf();
    context.mountPoints = mountPointsOf(text.str());
    return context;
}

std::optional<std::string> musicFolderUrl(const library::LibraryDocument& library)
{
    const library::Value root = library.root();
    if (const std::optional<std::string_view> folder = root.find("Music Folder").asString()) {
        return std::string(*folder);
    }
    for (const library::Entry entry : root.find("Tracks").entries()) {
        const std::optional<std::string_view> location = entry.value.find("Location").asString();
        if (location && startsWithNoCase(*location, "file:")) {
            const std::size_t slash = location->rfind('/');
            return std::string(location->substr(0, slash + 1));
        }
    }
    return std::nullopt;
}

std::vector<LocationRule> locationRulesFor(const library::LibraryDocument& library, const LocationContext& context,
                                           std::vector<LocationRule> userRules)
{
    std::vector<LocationRule> rules = std::move(userRules);
    const std::optional<std::string> musicUrl = musicFolderUrl(library);
    const std::optional<LibraryPath> music = musicUrl ? libraryPathFromUrl(*musicUrl) : std::nullopt;
    Guesser guesser(context, rules);
    for (const Place& place : placesOf(library, music ? std::string_view(*musicUrl) : std::string_view())) {
        std::vector<std::string_view> probes;
        if (place.holdsMusicFolder) {
            probes.emplace_back(*musicUrl);
        }
        const std::vector<std::string_view> picked = place.samples.picked();
        probes.insert(probes.end(), picked.begin(), picked.end());
        guesser.guess(probes, place.holdsMusicFolder ? music : std::nullopt);
    }
    return rules;
}

std::shared_ptr<const LocationMap> sourceLocationMap(const library::LibraryPtr& source,
                                                     const std::string& sourceLibrary, const Settings& settings,
                                                     const Environment& environment)
{
    struct Remembered {
        std::weak_ptr<const library::LibraryDocument> source;
        std::string library;
        Environment environment;
        std::vector<LocationRule> userRules;
        std::vector<LocationRule> rules;
    };
    static std::mutex mutex;
    static Remembered last;
    const auto same = [](const std::vector<LocationRule>& left, const std::vector<LocationRule>& right) {
        return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                          [](const LocationRule& one, const LocationRule& other) {
                              return one.from.kind == other.from.kind && one.from.segments == other.from.segments &&
                                     one.to == other.to && one.origin == other.origin;
                          });
    };
    std::vector<LocationRule> userRules = userLocationRules(settings, sourceLibrary);
    {
        const std::lock_guard lock(mutex);
        const library::LibraryPtr remembered = last.source.lock();
        if (remembered && remembered == source && last.library == sourceLibrary &&
            last.environment.homeFolder == environment.homeFolder &&
            last.environment.musicFolder == environment.musicFolder && same(last.userRules, userRules)) {
            return std::make_shared<const LocationMap>(last.rules);
        }
    }
    std::vector<LocationRule> rules =
        locationRulesFor(*source, locationContextFor(sourceLibrary, environment), userRules);
    const std::lock_guard lock(mutex);
    last = Remembered{source, sourceLibrary, environment, std::move(userRules), rules};
    return std::make_shared<const LocationMap>(std::move(rules));
}

FileCountByRule countTrackFilesByRule(const library::LibraryDocument& library, const LocationMap& map,
                                      const std::atomic<bool>* stop)
{
    const std::vector<std::optional<std::string_view>> locations = fileLocationsOf(library);
    const std::vector<char> answers = map.reachable(locations, stop);
    FileCountByRule count;
    count.rules.resize(map.rules().size());
    // A rule covers whole folders: the tracks of one folder, which mostly come together, share it.
    std::string_view lastFolder;
    const LocationRule* lastRule = nullptr;
    bool first = true;
    for (std::size_t i = 0; i < locations.size(); ++i) {
        const std::string_view url = *locations[i];
        const std::string_view folder = url.substr(0, url.rfind('/') + 1);
        if (first || folder != lastFolder) {
            lastRule = map.ruleFor(folder);
            lastFolder = folder;
            first = false;
        }
        FileCount& into = lastRule != nullptr ? count.rules[static_cast<std::size_t>(lastRule - map.rules().data())]
                                              : count.uncovered;
        (answers[i] != 0 ? into.found : into.notFound) += 1;
        (answers[i] != 0 ? count.total.found : count.total.notFound) += 1;
    }
    return count;
}

}  // namespace quarrow::core
