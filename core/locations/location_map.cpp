// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/locations/location_map.h"

#include "core/letter_case/letter_case.h"
#include "core/locations/file_url.h"
#include "core/system/parallel.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace quarrow::core {

namespace fs = std::filesystem;

namespace {

/// Returns whether text holds a "?" or a "#" (a loop: find_first_of asks memchr once for each character).
bool hasQueryOrFragment(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c == '?' || c == '#'; });
}

bool isDriveSegment(std::string_view segment)
{
    return segment.size() == 2 && segment[1] == ':' &&
           ((segment[0] >= 'A' && segment[0] <= 'Z') || (segment[0] >= 'a' && segment[0] <= 'z'));
}

/// Splits a decoded path at "/", leaving out empty and "." segments and letting ".." take back
/// the segment before it, never above the first keep segments (the drive, or server and share).
std::vector<std::string> splitSegments(std::string_view path, std::size_t keep = 0)
{
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view segment = path.substr(start, end - start);
        if (segment == "..") {
            if (segments.size() > keep) {
                segments.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            segments.emplace_back(segment);
        }
        start = end + 1;
    }
    return segments;
}

/// Classifies a decoded absolute path ("/C:/Users", "//server/share", "/Users") as a library path.
std::optional<LibraryPath> classify(std::string_view decoded)
{
    if (!decoded.starts_with('/')) {
        return std::nullopt;
    }
    LibraryPath path;
    if (decoded.starts_with("//") && !decoded.starts_with("///")) {
        path.kind = PathKind::WindowsShare;
        path.segments = splitSegments(decoded.substr(2), 2);
        if (path.segments.size() < 2) {
            return std::nullopt;  // a share needs its server and its name
        }
        return path;
    }
    const std::string_view first = decoded.substr(1, decoded.find('/', 1) - 1);
    if (isDriveSegment(first)) {
        path.kind = PathKind::WindowsDrive;
        path.segments = splitSegments(decoded, 1);
        path.segments.front()[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(first[0])));
        return path;
    }
    path.segments = splitSegments(decoded);
    return path;
}

std::string joined(const std::vector<std::string>& segments, std::size_t begin, std::size_t end, char separator)
{
    std::string text;
    for (std::size_t i = begin; i < end; ++i) {
        if (i > begin) {
            text += separator;
        }
        text += segments[i];
    }
    return text;
}

bool pathExists(const fs::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

bool isFolder(const fs::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// ---- the stored rules ----

std::string escapeField(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::vector<std::string> splitFields(std::string_view line)
{
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

struct StoredRule {
    std::string library;
    std::string from;
    std::string to;
};

std::vector<StoredRule> readStoredRules(const Settings& settings)
{
    std::vector<StoredRule> rules;
    const std::optional<std::string> stored = storedSetting(settings, kSettingLocationRules);
    if (!stored) {
        return rules;
    }
    std::string_view text = *stored;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::vector<std::string> fields = splitFields(text.substr(0, end));
        if (fields.size() == 3 && !fields[0].empty()) {
            rules.push_back(StoredRule{fields[0], fields[1], fields[2]});
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return rules;
}

}  // namespace

// ---- library paths ----

std::string LibraryPath::shown() const
{
    switch (kind) {
    case PathKind::Posix:
        return "/" + joined(segments, 0, segments.size(), '/');
    case PathKind::WindowsDrive:
        return segments.size() == 1 ? segments.front() + "\\" : joined(segments, 0, segments.size(), '\\');
    case PathKind::WindowsShare:
        return "\\\\" + joined(segments, 0, segments.size(), '\\');
    }
    return {};
}

bool LibraryPath::covers(const LibraryPath& other) const
{
    if (kind != other.kind || segments.size() > other.segments.size()) {
        return false;
    }
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i] != other.segments[i] &&
            folderNameKey(segments[i], ignoresCase()) != folderNameKey(other.segments[i], ignoresCase())) {
            return false;
        }
    }
    return true;
}

std::optional<LibraryPath> libraryPathFromUrl(std::string_view url)
{
    if (!startsWithNoCase(url, "file:")) {
        return std::nullopt;
    }
    std::string_view rest = url.substr(5);
    if (rest.starts_with("//")) {
        const std::size_t slash = rest.find('/', 2);
        const std::string_view host = rest.substr(2, slash == std::string_view::npos ? rest.size() : slash - 2);
        if (!host.empty() && !(host.size() == 9 && startsWithNoCase(host, "localhost"))) {
            // "file://server/share/..." names a Windows share as its server writes it.
            const std::optional<fs::path> decoded =
                pathFromFileUrl("file://" + std::string(rest.substr(std::min(rest.size(), slash))));
            if (!decoded && slash != std::string_view::npos) {
                return std::nullopt;
            }
            return classify("//" + std::string(host) + (decoded ? decoded->string() : std::string()));
        }
    }
    const std::optional<fs::path> decoded = pathFromFileUrl(url);
    if (!decoded) {
        return std::nullopt;
    }
    return classify(decoded->native());
}

std::optional<LibraryPath> libraryPathFromText(std::string_view text)
{
    if (startsWithNoCase(text, "file:")) {
        return libraryPathFromUrl(text);
    }
    std::string path(text);
    const bool windows = path.starts_with("\\\\") || (path.size() >= 2 && isDriveSegment(path.substr(0, 2)));
    if (windows) {
        std::replace(path.begin(), path.end(), '\\', '/');
        if (!path.starts_with("//")) {
            if (path.size() > 2 && path[2] != '/') {
                return std::nullopt;  // "C:Music" is relative to the drive's working folder
            }
            path.insert(path.begin(), '/');
        }
    }
    return classify(path);
}

// ---- the map ----

struct LocationMap::Listings {
    struct Listing {
        // The names, one after another, each ended by a '\0'; exact views them.
        std::string block;
        // The names as they are, which come first, in byte order.
        std::vector<std::string_view> exact;

        [[nodiscard]] bool contains(std::string_view name) const
        {
            return std::binary_search(exact.begin(), exact.end(), name);
        }
        // The names under their key: composed, and case-folded where case does not count. A folder
        // may hold two names with one key (they differ only in normalization or case). Made when
        // first asked for: most names are found as they are.
        struct Keyed {
            std::once_flag made;
            std::unordered_map<std::string, std::vector<std::string>> names;
        };
        std::unique_ptr<Keyed> keyed = std::make_unique<Keyed>();

        const std::unordered_map<std::string, std::vector<std::string>>& keyedNames(bool ignoreCase) const
        {
            std::call_once(keyed->made, [this, ignoreCase] {
                for (const std::string_view name : exact) {
                    keyed->names[folderNameKey(name, ignoreCase)].emplace_back(name);
                }
            });
            return keyed->names;
        }
    };
    // The folders that a folder path may stand for: as written first, then the others whose
    // names differ from it only in their form. A track's file is looked for in each in turn.
    using Folders = std::vector<fs::path>;

    // No lock is held while the filesystem is asked: lookups share the lock, and only putting a
    // new listing or folder in takes it alone. Two threads that need the same new folder at once
    // may both list it; one listing is kept. What is in never changes, and the maps' nodes stay
    // where they are, so it is read unlocked.
    std::shared_mutex mutex;
    std::unordered_map<std::string, Listing> listings;  // under the folder and whether case counts
    std::unordered_map<std::string, Folders> folders;   // each folder looked for, likewise

    static std::string keyOf(const fs::path& path, bool ignoreCase)
    {
        std::string key = path.native();
        key += ignoreCase ? '\1' : '\0';
        return key;
    }

    static fs::path join(const fs::path& folder, const std::string& name)
    {
        std::string path = folder.native();
        if (!path.ends_with('/')) {
            path += '/';
        }
        return {path + name};
    }

    const Listing& listingOf(const fs::path& folder, bool ignoreCase)
    {
        std::string key = keyOf(folder, ignoreCase);
        {
            const std::shared_lock lock(mutex);
            if (const auto found = listings.find(key); found != listings.end()) {
                return found->second;
            }
        }
        Listing listing;
        // Past the room a string has inside itself, so that moving the listing keeps the block
        // where the views point.
        listing.block.reserve(256);
        std::size_t count = 0;
        if (DIR* directory = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(directory)) {  // NOLINT(concurrency-mt-unsafe): one per thread
                const std::string_view name = entry->d_name;
                if (name != "." && name != "..") {
                    listing.block.append(name);
                    listing.block.push_back('\0');
                    ++count;
                }
            }
            ::closedir(directory);
        }
        listing.exact.reserve(count);
        for (std::size_t start = 0; start < listing.block.size();) {
            const std::size_t end = listing.block.find('\0', start);
            listing.exact.push_back(std::string_view(listing.block).substr(start, end - start));
            start = end + 1;
        }
        std::sort(listing.exact.begin(), listing.exact.end());
        const std::unique_lock lock(mutex);
        return listings.try_emplace(std::move(key), std::move(listing)).first->second;
    }

    /// Returns the names of listing that name may stand for, the exact one first.
    static std::vector<std::string> namesFor(const Listing& listing, const std::string& name, bool ignoreCase)
    {
        std::vector<std::string> names;
        if (listing.contains(name)) {
            names.push_back(name);
        }
        const auto& keyed = listing.keyedNames(ignoreCase);
        if (const auto found = keyed.find(folderNameKey(name, ignoreCase)); found != keyed.end()) {
            for (const std::string& entry : found->second) {
                if (entry != name) {
                    names.push_back(entry);
                }
            }
        }
        return names;
    }

    // Recurses once per folder level, up to the first folder already listed.
    const Folders& folderOf(const fs::path& path, bool ignoreCase)  // NOLINT(misc-no-recursion)
    {
        std::string key = keyOf(path, ignoreCase);
        {
            const std::shared_lock lock(mutex);
            if (const auto cached = folders.find(key); cached != folders.end()) {
                return cached->second;
            }
        }
        Folders found;
        const bool exists = isFolder(path);
        if (exists) {
            found.push_back(path);
        }
        const std::string name = path.filename().native();
        if (path.has_relative_path() && !name.empty()) {
            const Folders& parents = folderOf(path.parent_path(), ignoreCase);
            // An ASCII name has no other form, nor, where case counts, another case: an existing
            // folder of such a name stands for no other unless its parent does.
            const bool alone = exists && !ignoreCase && isAscii(name) && parents.size() <= 1;
            for (std::size_t i = 0; !alone && i < parents.size(); ++i) {
                for (const std::string& entry : namesFor(listingOf(parents[i], ignoreCase), name, ignoreCase)) {
                    fs::path candidate = join(parents[i], entry);
                    if (candidate != path && isFolder(candidate)) {
                        found.push_back(std::move(candidate));
                    }
                }
            }
        }
        const std::unique_lock lock(mutex);
        return folders.try_emplace(std::move(key), std::move(found)).first->second;
    }

    /// Returns where the entry name of the folder parent is: the first of parent's folders that
    /// holds it under one name. Two names it may stand for in one folder find nothing there, rather
    /// than perhaps the wrong file.
    std::optional<fs::path> fileOf(const fs::path& parent, const std::string& name, bool ignoreCase)
    {
        for (const fs::path& folder : folderOf(parent, ignoreCase)) {
            const Listing& listing = listingOf(folder, ignoreCase);
            const std::vector<std::string> names = namesFor(listing, name, ignoreCase);
            if (!names.empty() && (names.size() == 1 || listing.contains(name))) {
                return join(folder, names.front());
            }
        }
        return std::nullopt;
    }
};

LocationMap::LocationMap(std::vector<LocationRule> rules)
    : m_rules(std::move(rules)), m_listings(std::make_unique<Listings>())
{
    if (m_rules.empty() || m_rules.front().from.segments.empty()) {
        return;
    }
    const LibraryPath& from = m_rules.front().from;
    switch (from.kind) {
    case PathKind::Posix: {
        const std::string path = percentEncodePath("/" + joined(from.segments, 0, from.segments.size(), '/') + "/");
        m_firstRulePrefixes = {"file://" + path, "file://localhost" + path};
        break;
    }
    case PathKind::WindowsDrive: {
        // The drive keeps its colon, as iTunes for Windows writes it.
        const std::string rest = from.segments.size() > 1
                                     ? percentEncodePath(joined(from.segments, 1, from.segments.size(), '/') + "/")
                                     : std::string();
        m_firstRulePrefixes = {"file://localhost/" + from.segments.front() + "/" + rest,
                               "file:///" + from.segments.front() + "/" + rest};
        break;
    }
    case PathKind::WindowsShare:
        break;  // rare enough to take the long way
    }
}

LocationMap::~LocationMap() = default;

const LocationRule* LocationMap::ruleFor(std::string_view url) const
{
    if (m_rules.empty()) {
        return nullptr;
    }
    const std::optional<LibraryPath> path = libraryPathFromUrl(url);
    if (!path) {
        return nullptr;
    }
    for (const LocationRule& rule : m_rules) {
        if (rule.from.covers(*path)) {
            return &rule;
        }
    }
    return nullptr;
}

std::optional<LocationMap::Mapped> LocationMap::map(std::string_view url) const
{
    for (const std::string& prefix : m_firstRulePrefixes) {
        if (!url.starts_with(prefix)) {
            continue;
        }
        const std::optional<std::string> rest = percentDecode(url.substr(prefix.size()));
        // Anything but plain names (dots, empty segments, a query) takes the long way below.
        if (rest && !rest->empty() && !rest->starts_with('.') && rest->find("/.") == std::string::npos &&
            rest->find("//") == std::string::npos && !hasQueryOrFragment(*rest) && !hasQueryOrFragment(url)) {
            const LocationRule& rule = m_rules.front();
            std::string mapped = rule.to.native();
            if (!mapped.ends_with('/')) {
                mapped += '/';
            }
            mapped += *rest;
            while (mapped.size() > 1 && mapped.ends_with('/')) {
                mapped.pop_back();
            }
            return Mapped{fs::path(std::move(mapped)), rule.from.ignoresCase(), true};
        }
        break;
    }
    std::optional<LibraryPath> path;
    if (!m_rules.empty() && (path = libraryPathFromUrl(url))) {
        for (const LocationRule& rule : m_rules) {
            if (rule.from.covers(*path)) {
                // Joined as text: a path splits itself anew at every append.
                std::string mapped = rule.to.native();
                for (std::size_t i = rule.from.segments.size(); i < path->segments.size(); ++i) {
                    if (!mapped.ends_with('/')) {
                        mapped += '/';
                    }
                    mapped += path->segments[i];
                }
                return Mapped{fs::path(std::move(mapped)), path->ignoresCase(), true};
            }
        }
    }
    std::optional<fs::path> asWritten = pathFromFileUrl(url);
    if (!asWritten) {
        return std::nullopt;
    }
    const std::string& text = asWritten->native();
    const bool windows = path ? path->ignoresCase()
                              : (text.starts_with("//") && !text.starts_with("///")) ||
                                    (text.size() >= 3 && isDriveSegment(std::string_view(text).substr(1, 2)) &&
                                     (text.size() == 3 || text[3] == '/'));
    return Mapped{std::move(*asWritten), windows, false};
}

std::optional<fs::path> LocationMap::mappedPath(std::string_view url) const
{
    std::optional<Mapped> mapped = map(url);
    if (!mapped) {
        return std::nullopt;
    }
    return std::move(mapped->path);
}

std::optional<fs::path> LocationMap::localFile(std::string_view url) const
{
    std::optional<Mapped> mapped = map(url);
    if (!mapped || pathExists(mapped->path)) {
        return mapped ? std::optional<fs::path>(std::move(mapped->path)) : std::nullopt;
    }
    std::string normal = mapped->normal ? mapped->path.native() : mapped->path.lexically_normal().native();
    while (normal.size() > 1 && normal.ends_with('/')) {
        normal.pop_back();  // a folder's URL ends in "/"
    }
    const std::size_t slash = normal.rfind('/');
    if (slash == std::string::npos || slash + 1 == normal.size()) {
        return std::nullopt;
    }
    return m_listings->fileOf(normal.substr(0, slash == 0 ? 1 : slash), normal.substr(slash + 1), mapped->ignoreCase);
}

std::size_t LocationMap::listingCount() const
{
    const std::shared_lock lock(m_listings->mutex);
    return m_listings->listings.size();
}

std::vector<char> LocationMap::reachable(const std::vector<std::optional<std::string_view>>& urls,
                                         const std::atomic<bool>* stop) const
{
    // A walk of the folders rather than a question per file: the files are grouped by the folder
    // they would be in, and each folder is asked for once; one that is not there (nor in another
    // form) answers for all of its files at once. In one that is there each file is asked for as
    // written, and the folder is listed, once, only for a file that is not.
    std::vector<char> answers(urls.size(), 0);
    const auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
    struct Place {
        std::uint32_t block = 0;  // the mapped path, without a trailing "/", in blocks[block]
        std::size_t start = 0;
        std::size_t size = 0;
        std::size_t slash = 0;  // where its folder ends, from start
        bool ignoreCase = false;
        bool walked = false;  // answered through its folder; else asked on its own
    };
    std::vector<Place> places(urls.size());
    // The paths of each part, one after another in one block, rather than a string each.
    std::vector<std::string> blocks;
    std::mutex blocksMutex;
    inParts(urls.size(), [&](std::size_t begin, std::size_t end) {
        std::string block;
        for (std::size_t i = begin; i < end && !stopped(); ++i) {
            if (!urls[i]) {
                continue;
            }
            std::optional<Mapped> mapped = map(*urls[i]);
            if (!mapped) {
                continue;
            }
            std::string_view path = mapped->path.native();
            while (path.size() > 1 && path.ends_with('/')) {
                path.remove_suffix(1);  // a folder's URL ends in "/"
            }
            // A path with "." or ".." or an empty name is resolved by the system, not here.
            const bool plain = mapped->normal || (path.starts_with('/') && path.find("//") == std::string_view::npos &&
                                                  path.find("/./") == std::string_view::npos &&
                                                  path.find("/../") == std::string_view::npos &&
                                                  !path.ends_with("/.") && !path.ends_with("/.."));
            Place& place = places[i];
            place.slash = path.rfind('/');
            place.walked = plain && place.slash != std::string_view::npos && place.slash + 1 < path.size();
            if (!place.walked) {
                answers[i] = localFile(*urls[i]).has_value() ? 1 : 0;
                continue;
            }
            place.ignoreCase = mapped->ignoreCase;
            place.start = block.size();
            place.size = path.size();
            block.append(path);
        }
        const std::lock_guard lock(blocksMutex);
        for (std::size_t i = begin; i < end; ++i) {
            places[i].block = static_cast<std::uint32_t>(blocks.size());
        }
        blocks.push_back(std::move(block));
    });
    const auto pathOf = [&blocks](const Place& place) {
        return std::string_view(blocks[place.block]).substr(place.start, place.size);
    };
    // The folders, each with its files, in the order first met.
    struct Folder {
        std::string_view path;
        bool ignoreCase = false;
        std::vector<std::uint32_t> files;
    };
    std::vector<Folder> folders;
    {
        std::unordered_map<std::string_view, std::size_t> indexes[2];  // by whether case counts
        for (std::size_t i = 0; i < places.size(); ++i) {
            const Place& place = places[i];
            if (!place.walked) {
                continue;
            }
            const std::string_view folder = pathOf(place).substr(0, place.slash == 0 ? 1 : place.slash);
            const auto [found, added] = indexes[place.ignoreCase ? 1 : 0].try_emplace(folder, folders.size());
            if (added) {
                folders.push_back(Folder{folder, place.ignoreCase, {}});
            }
            folders[found->second].files.push_back(static_cast<std::uint32_t>(i));
        }
    }
    // Each folder waits for the filesystem, and they do not depend on each other: they are shared
    // out by their files, each part taking the folders whose first file falls in it.
    std::vector<std::size_t> firstFiles(folders.size());
    std::size_t files = 0;
    for (std::size_t f = 0; f < folders.size(); ++f) {
        firstFiles[f] = files;
        files += folders[f].files.size();
    }
    // Which folders there are is found first, one folder after another: the folders share their
    // parents, which are asked for once. A folder not there answers for its files here.
    std::vector<const Listings::Folders*> formsOf(folders.size());
    for (std::size_t f = 0; f < folders.size() && !stopped(); ++f) {
        formsOf[f] = &m_listings->folderOf(fs::path(folders[f].path), folders[f].ignoreCase);
    }
    inParts(files, [&](std::size_t begin, std::size_t end) {
        const auto first = std::lower_bound(firstFiles.begin(), firstFiles.end(), begin);
        for (auto f = static_cast<std::size_t>(first - firstFiles.begin());
             f < folders.size() && firstFiles[f] < end && !stopped(); ++f) {
            const Folder& folder = folders[f];
            if (formsOf[f] == nullptr || formsOf[f]->empty()) {
                continue;  // not there, nor in another form: none of its files is
            }
            const fs::path folderPath(folder.path);
            const Listings::Folders& forms = *formsOf[f];
            const bool asWritten = forms.front() == folderPath;
            // Listed only when a file is not there as written: a folder whose names are in the
            // system's cache answers a stat sooner than it is listed.
            std::vector<const Listings::Listing*> listings;
            for (const std::uint32_t i : folder.files) {
                const std::string_view path = pathOf(places[i]);
                if (asWritten && pathExists(fs::path(path))) {
                    answers[i] = 1;
                    continue;
                }
                if (listings.empty()) {
                    for (const fs::path& form : forms) {
                        listings.push_back(&m_listings->listingOf(form, folder.ignoreCase));
                    }
                }
                const std::string name(path.substr(places[i].slash + 1));
                for (const Listings::Listing* listing : listings) {
                    // As fileOf finds it: the name, or one in another form when only one stands for it.
                    if (listing->contains(name) || Listings::namesFor(*listing, name, folder.ignoreCase).size() == 1) {
                        answers[i] = 1;
                        break;
                    }
                }
            }
        }
    });
    return answers;  // once stopped, what is not answered yet counts as not reachable
}

std::shared_ptr<const LocationMap> sourceLocationMap(const library::LibraryDocument& source,
                                                     const std::string& sourceLibrary, const Settings& settings,
                                                     const Environment& environment)
{
    return std::make_shared<const LocationMap>(locationRulesFor(source, locationContextFor(sourceLibrary, environment),
                                                                userLocationRules(settings, sourceLibrary)));
}

std::optional<ExportLocations> exportLocations(const library::LibraryPtr& source,
                                               const library::LibraryDocument* target, const std::string& exportFolder,
                                               const std::optional<std::string>& locationBase,
                                               std::shared_ptr<const LocationMap> sourceMap)
{
    ExportLocations locations;
    const std::string ownUrl = fileUrlForDirectory(exportFolder);
    std::optional<std::string> base;
    if (locationBase) {
        base = locationBaseUrl(*locationBase);
        if (!base) {
            return std::nullopt;
        }
    }
    locations.folderUrl = base.value_or(ownUrl);
    locations.source = source != nullptr && sourceMap ? std::move(sourceMap) : std::make_shared<const LocationMap>();
    std::vector<LocationRule> rules;
    const auto namesExportFolder = [&](std::string_view url, RuleOrigin origin) {
        if (std::optional<LibraryPath> from = libraryPathFromUrl(url)) {
            rules.push_back(LocationRule{std::move(*from), exportFolder, origin});
        }
    };
    if (base) {
        namesExportFolder(*base, RuleOrigin::ExportBase);
    }
    const std::optional<std::string_view> earlierFolder =
        target != nullptr ? target->root().find("Music Folder").asString() : std::nullopt;
    if (earlierFolder && *earlierFolder != ownUrl && LocationMap(rules).ruleFor(*earlierFolder) == nullptr &&
        !isReachable(*earlierFolder)) {
        namesExportFolder(*earlierFolder, RuleOrigin::EarlierExport);
    }
    locations.earlier = std::make_shared<const LocationMap>(std::move(rules));
    return locations;
}

MusicFolderStatus musicFolderStatus(const library::LibraryDocument& library, const LocationMap& map)
{
    MusicFolderStatus status;
    const std::optional<std::string> url = musicFolderUrl(library);
    if (!url) {
        return status;
    }
    status.folder = libraryPathFromUrl(*url);
    if (!status.folder) {
        return status;  // a folder that is no file URL is nowhere here
    }
    status.foundAt = map.localFile(*url);
    if (status.foundAt && status.foundAt->has_relative_path() && status.foundAt->filename().empty()) {
        status.foundAt = status.foundAt->parent_path();
    }
    if (const LocationRule* rule = map.ruleFor(*url)) {
        status.rule = *rule;
    }
    return status;
}

std::vector<std::optional<std::string_view>> fileLocationsOf(const library::LibraryDocument& library)
{
    std::vector<std::optional<std::string_view>> locations;
    const library::Value tracks = library.root().find("Tracks");
    locations.reserve(tracks.size());
    for (const library::Entry entry : tracks.entries()) {
        const std::optional<std::string_view> location = entry.value.find("Location").asString();
        if (location && startsWithNoCase(*location, "file:")) {
            locations.push_back(location);
        }
    }
    return locations;
}

FileCount countTrackFiles(const library::LibraryDocument& library, const LocationMap& map,
                          const std::atomic<bool>* stop)
{
    const std::vector<std::optional<std::string_view>> locations = fileLocationsOf(library);
    const std::vector<char> answers = map.reachable(locations, stop);
    FileCount count;
    count.found = static_cast<std::size_t>(std::count(answers.begin(), answers.end(), 1));
    count.notFound = answers.size() - count.found;
    return count;
}

// ---- the user's rules ----

std::vector<LocationRule> userLocationRules(const Settings& settings, std::string_view sourceLibrary)
{
    std::vector<LocationRule> rules;
    for (const StoredRule& stored : readStoredRules(settings)) {
        if (stored.library != sourceLibrary || !fs::path(stored.to).is_absolute()) {
            continue;
        }
        if (std::optional<LibraryPath> from = libraryPathFromText(stored.from)) {
            rules.push_back(LocationRule{std::move(*from), stored.to, RuleOrigin::User});
        }
    }
    return rules;
}

bool isUsableStoredRuleLine(std::string_view line)
{
    if (line.empty()) {
        return true;  // an empty line holds no rule
    }
    const std::vector<std::string> fields = splitFields(line);
    return fields.size() == 3 && !fields[0].empty() && fs::path(fields[2]).is_absolute() &&
           libraryPathFromText(fields[1]).has_value();
}

void setUserLocationRules(Settings& settings, std::string_view sourceLibrary, const std::vector<LocationRule>& rules)
{
    std::string text;
    for (const StoredRule& stored : readStoredRules(settings)) {
        if (stored.library != sourceLibrary) {
            text +=
                escapeField(stored.library) + "\t" + escapeField(stored.from) + "\t" + escapeField(stored.to) + "\n";
        }
    }
    for (const LocationRule& rule : rules) {
        text += escapeField(sourceLibrary) + "\t" + escapeField(rule.from.shown()) + "\t" +
                escapeField(rule.to.native()) + "\n";
    }
    if (text.empty()) {
        settings.remove(kSettingLocationRules);
    } else {
        settings.setString(kSettingLocationRules, text);
    }
}

std::optional<LocationRule> parseLocationRule(std::string_view text)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals + 1 >= text.size()) {
        return std::nullopt;
    }
    std::optional<LibraryPath> from = libraryPathFromText(text.substr(0, equals));
    if (!from) {
        return std::nullopt;
    }
    std::error_code error;
    fs::path to = fs::absolute(fs::path(std::string(text.substr(equals + 1))), error);
    if (error) {
        return std::nullopt;
    }
    to = to.lexically_normal();
    if (to.has_relative_path() && to.filename().empty()) {
        to = to.parent_path();  // "/media/disk/" and "/media/disk" are one folder
    }
    return LocationRule{std::move(*from), std::move(to), RuleOrigin::User};
}

std::optional<std::string> locationBaseUrl(std::string_view text)
{
    const bool isUrl = startsWithNoCase(text, "file:");
    if (isUrl) {
        if (!libraryPathFromUrl(text)) {
            return std::nullopt;
        }
        // A URL as given stays so; one with a byte that a URL must encode (a space typed as it
        // is, an accented letter) is written again, encoded.
        const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte <= 0x20 || byte >= 0x7f || std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos;
        });
        if (plain) {
            std::string url(text);
            if (!url.ends_with('/')) {
                url += '/';
            }
            return url;
        }
    }
    const std::optional<LibraryPath> path = isUrl ? libraryPathFromUrl(text) : libraryPathFromText(text);
    if (!path) {
        return std::nullopt;
    }
    const std::string rest = joined(path->segments, 0, path->segments.size(), '/');
    switch (path->kind) {
    case PathKind::Posix:
        return "file://" + percentEncodePath("/" + rest + (rest.empty() ? "" : "/"));
    case PathKind::WindowsDrive:
        // The drive keeps its colon, as iTunes for Windows writes it.
        return "file://localhost/" + path->segments.front() + "/" +
               percentEncodePath(joined(path->segments, 1, path->segments.size(), '/') +
                                 (path->segments.size() > 1 ? "/" : ""));
    case PathKind::WindowsShare:
        return "file://localhost//" + percentEncodePath(rest + "/");
    }
    return std::nullopt;
}

// ---- for the guesses ----

std::vector<std::string> pathSegments(std::string_view path)
{
    return splitSegments(path);
}

bool isDriveName(std::string_view segment)
{
    return isDriveSegment(segment);
}

}  // namespace quarrow::core
