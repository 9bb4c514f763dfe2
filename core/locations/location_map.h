// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where a library's "Location" values are on this computer.
//
// A library written on macOS names its files "file:///Users/anna/Music/...", one written by
// iTunes for Windows "file://localhost/C:/Users/anna/Music/...". A location map is an ordered
// list of rules "prefix as the library writes it -> folder on this computer"; the first rule
// that covers a location maps it, and a location no rule covers stays as written. When a mapped
// path does not exist, each of its names is looked up in its folder without regard to Unicode
// normalization (and, for Windows paths, letter case), one cached listing per folder.

#include "core/settings/settings.h"
#include "library/library_document.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::core {

/// The kind of path the computer that wrote a library uses.
enum class PathKind {
    Posix,         // "/Users/anna/Music"
    WindowsDrive,  // "C:/Users/anna/Music"; compared without regard to letter case
    WindowsShare   // "//server/share/Music"; compared without regard to letter case
};

/// A path as a library names it: percent-decoded, split into its segments, "." and ".." resolved.
struct LibraryPath {
    PathKind kind = PathKind::Posix;
    /// The segments: for a drive path the first is the drive ("C:"), for a share the server.
    std::vector<std::string> segments;

    /// Returns whether names compare without regard to letter case, as on Windows.
    [[nodiscard]] bool ignoresCase() const { return kind != PathKind::Posix; }
    /// Returns the path as its computer shows it: "C:\Users\anna", "\\server\share", "/Users/anna".
    [[nodiscard]] std::string shown() const;
    /// Returns whether the first segments of other are this path's segments (compared as the kind says).
    [[nodiscard]] bool covers(const LibraryPath& other) const;
};

/// Returns the library path a file URL names ("file://localhost/C:/...", "file:///Users/...",
/// "file://localhost//server/share/...", "file://server/share/..."); nullopt for any other URL.
[[nodiscard]] std::optional<LibraryPath> libraryPathFromUrl(std::string_view url);

/// Returns the library path text names as a user writes it: "C:\Users\anna\Music", "C:/Users",
/// "\\server\share\Music", "/Users/anna/Music" or a file URL; nullopt for anything else.
[[nodiscard]] std::optional<LibraryPath> libraryPathFromText(std::string_view text);

/// Where a rule comes from.
enum class RuleOrigin {
    User,          // set by the user (stored, or given on the command line)
    LibraryPlace,  // guessed from where the library file lies
    Wine,          // a drive link of the Wine prefix
    Drive,         // a drive mounted here under the name the other computer gave it
    OtherDisk,     // another mounted disk, or a sibling of a guessed drive's folder, for a drive letter
    Home,          // the other computer's home folder stands for this one's
    CopiedFolder,  // an iTunes or Music folder copied into this computer's Music folder
    ExportBase,    // the location base of the exports, which names the export folder
    EarlierExport  // the earlier export's own "Music Folder", which names the export folder
};

/// One rule: locations under from are found under the folder to.
struct LocationRule {
    LibraryPath from;
    std::filesystem::path to;
    RuleOrigin origin = RuleOrigin::User;
};

/// Counts of the tracks whose "Location" is a file URL.
struct FileCount {
    std::size_t found = 0;
    std::size_t notFound = 0;
};

/// An ordered list of rules with the folder listings it has made. Thread-safe.
class LocationMap {
public:
    explicit LocationMap(std::vector<LocationRule> rules = {});
    ~LocationMap();
    LocationMap(const LocationMap&) = delete;
    LocationMap& operator=(const LocationMap&) = delete;

    /// Returns the rules, in the order they are tried.
    [[nodiscard]] const std::vector<LocationRule>& rules() const { return m_rules; }
    /// Returns the first rule that covers url, nullptr when none does (or url is no file URL).
    [[nodiscard]] const LocationRule* ruleFor(std::string_view url) const;
    /// Returns the local path url names through the rules, whether or not it exists; a location no
    /// rule covers gives its path as written. nullopt when url is no local file URL.
    [[nodiscard]] std::optional<std::filesystem::path> mappedPath(std::string_view url) const;
    /// Returns the existing file or folder url names: the mapped path, or the same path with its
    /// names found in their folders in another normalization (or letter case, for Windows paths).
    /// nullopt when there is none.
    [[nodiscard]] std::optional<std::filesystem::path> localFile(std::string_view url) const;
    /// Returns whether localFile finds something for url.
    [[nodiscard]] bool isReachable(std::string_view url) const { return localFile(url).has_value(); }
    /// Answers isReachable for each location (absent ones are not reachable), on a few threads
    /// when there are many. Once *stop is true the rest count as not reachable.
    [[nodiscard]] std::vector<char> reachable(const std::vector<std::optional<std::string_view>>& urls,
                                              const std::atomic<bool>* stop = nullptr) const;
    /// Returns the number of folders listed so far.
    [[nodiscard]] std::size_t listingCount() const;

private:
    struct Mapped {
        std::filesystem::path path;
        bool ignoreCase = false;  // a Windows path, whose names are found in any letter case
        bool normal = false;      // built from resolved segments, so without "." or ".."
    };
    [[nodiscard]] std::optional<Mapped> map(std::string_view url) const;

    std::vector<LocationRule> m_rules;
    struct Listings;
    std::unique_ptr<Listings> m_listings;
    // The URL texts that start every location the first rule covers as iTunes and Quarrow write
    // them ("file://localhost/E:/Music/", "file:///E:/Music/"): such a location is mapped without
    // being parsed into its segments.
    std::vector<std::string> m_firstRulePrefixes;
};

/// What the guesses look at besides the library. Tests give their own places.
struct LocationContext {
    std::filesystem::path libraryFile;  // where the library file lies on this computer
    std::filesystem::path winePrefix;   // the Wine prefix whose dosdevices name the drives
    std::filesystem::path homeFolder;   // this computer's home, which stands for the other computer's
    std::filesystem::path musicFolder;  // this user's Music folder, where a copied iTunes folder may lie
    /// The folders whose entries are drives under their names, in the order they are tried
    /// ("/media/anna", "/run/media/anna", "/media", "/mnt").
    std::vector<std::filesystem::path> driveFolders;
    /// The mount points of the file systems mounted here (the mount table's).
    std::vector<std::filesystem::path> mountPoints;
};

/// Returns the context for a library file: the Wine prefix is $WINEPREFIX, else ~/.wine; the home
/// and Music folders are the environment's; the drives are looked for where Linux mounts them for
/// the user ($USER) and in the mount table (/proc/self/mountinfo).
[[nodiscard]] LocationContext locationContextFor(const std::filesystem::path& libraryFile,
                                                 const Environment& environment);

/// Returns the mount points a mount table in the format of /proc/self/mountinfo names, with its
/// escapes ("\040" for a space) undone; those of the kernel's own file systems (/proc, /sys, /dev)
/// are left out.
[[nodiscard]] std::vector<std::filesystem::path> mountPointsOf(std::string_view mountInfo);

/// Returns the folder a library's music lies in as the library names it: its "Music Folder", else
/// the folder of its first track with a file "Location"; nullopt when it names neither.
[[nodiscard]] std::optional<std::string> musicFolderUrl(const library::LibraryDocument& library);

/// Returns the rules for a library: userRules first, then guesses. The library's Locations fall
/// into places by their drive (a macOS "/Volumes/NAME", a Windows drive letter, a share, the rest
/// of a macOS disk); a place that no rule covers and whose files (its first tracks and the music
/// folder, when it lies there) are not found as written gets the first guess that finds some of
/// them: from where the library file lies, the Wine prefix's link of that drive letter, a drive
/// mounted under that name, another mounted disk or a sibling of a drive guessed already, the
/// other computer's home as this home, an iTunes folder copied into the Music folder. Each guess
/// looks at a few files only; none walks a folder.
[[nodiscard]] std::vector<LocationRule> locationRulesFor(const library::LibraryDocument& library,
                                                         const LocationContext& context,
                                                         std::vector<LocationRule> userRules);

/// Returns the map of a source library read from sourceLibrary: the user's rules stored for it in
/// "LocationRules", then the guesses.
[[nodiscard]] std::shared_ptr<const LocationMap> sourceLocationMap(const library::LibraryDocument& source,
                                                                   const std::string& sourceLibrary,
                                                                   const Settings& settings,
                                                                   const Environment& environment);

/// Returns the same map as the above for a source held by the caller, with the guesses worked out
/// once for each document read and reused while the library file, the user's rules and the
/// environment stay the same: a plan is made at every tick, and the guesses look at every track.
[[nodiscard]] std::shared_ptr<const LocationMap> sourceLocationMap(const library::LibraryPtr& source,
                                                                   const std::string& sourceLibrary,
                                                                   const Settings& settings,
                                                                   const Environment& environment);

/// Where an export's Locations are on this computer, and how the export names its folder.
struct ExportLocations {
    /// The source's files; null: every Location as written.
    std::shared_ptr<const LocationMap> source;
    /// The earlier export's copies: its location base (the current one, or, when its "Music
    /// Folder" is nowhere here, the one it was written with) stands for the export folder.
    std::shared_ptr<const LocationMap> earlier;
    /// How the export names its folder: the location base, or the folder's own URL; empty: its own.
    std::string folderUrl;
};

/// Returns the locations of an export into exportFolder of source, whose files sourceMap finds
/// (null: every Location as written), with target as the earlier export and locationBase as the
/// name of the export folder elsewhere; nullopt when locationBase is neither a file URL nor an
/// absolute path.
[[nodiscard]] std::optional<ExportLocations> exportLocations(const library::LibraryPtr& source,
                                                             const library::LibraryDocument* target,
                                                             const std::string& exportFolder,
                                                             const std::optional<std::string>& locationBase,
                                                             std::shared_ptr<const LocationMap> sourceMap);

/// Where a library's music folder is on this computer.
struct MusicFolderStatus {
    /// The folder as the library names it (musicFolderUrl); nullopt when it names none.
    std::optional<LibraryPath> folder;
    /// Where it was found here; nullopt when it was not.
    std::optional<std::filesystem::path> foundAt;
    /// The rule that maps it; nullopt when none does.
    std::optional<LocationRule> rule;
};

/// Returns where library's music folder is through map.
[[nodiscard]] MusicFolderStatus musicFolderStatus(const library::LibraryDocument& library, const LocationMap& map);

/// Returns the file Locations of library's tracks ("file:" URLs), in the order of "Tracks"; they
/// view library's text.
[[nodiscard]] std::vector<std::optional<std::string_view>> fileLocationsOf(const library::LibraryDocument& library);

/// Counts the tracks of library whose "Location" is a file URL, found and not found through map;
/// once *stop is true the rest count as not found.
[[nodiscard]] FileCount countTrackFiles(const library::LibraryDocument& library, const LocationMap& map,
                                        const std::atomic<bool>* stop = nullptr);

/// The tracks with a file "Location" that each rule of a map covers, found and not found, by the
/// rule's place in the map's rules; with those no rule covers, and all of them.
struct FileCountByRule {
    std::vector<FileCount> rules;
    FileCount uncovered;
    FileCount total;
};

/// Counts as countTrackFiles does, and tells which rule covers each track's Location.
[[nodiscard]] FileCountByRule countTrackFilesByRule(const library::LibraryDocument& library, const LocationMap& map,
                                                    const std::atomic<bool>* stop = nullptr);

/// Returns the names of a path split at "/", without empty and "." names, ".." taking back the one before.
[[nodiscard]] std::vector<std::string> pathSegments(std::string_view path);
/// Returns whether segment names a drive ("C:").
[[nodiscard]] bool isDriveName(std::string_view segment);

/// Returns the user's rules for the source library sourceLibrary from the setting "LocationRules".
[[nodiscard]] std::vector<LocationRule> userLocationRules(const Settings& settings, std::string_view sourceLibrary);
/// Returns whether line (without its line end) of "LocationRules" is one Quarrow can use: an empty
/// line, or a rule of a library file whose first folder is a path or URL and whose second is absolute.
[[nodiscard]] bool isUsableStoredRuleLine(std::string_view line);
/// Replaces the user's rules for sourceLibrary in "LocationRules", keeping those of other libraries.
void setUserLocationRules(Settings& settings, std::string_view sourceLibrary, const std::vector<LocationRule>& rules);

/// Returns the rule from=to as the user writes it on the command line, to made absolute against
/// the working folder; nullopt when from is no path or URL or to is empty.
[[nodiscard]] std::optional<LocationRule> parseLocationRule(std::string_view text);

/// Returns the location base as a file URL ending in "/": a file URL as given, or the URL of a
/// drive path ("E:\Music"), a share ("\\server\share") or an absolute path ("/Volumes/STICK");
/// nullopt for anything else.
[[nodiscard]] std::optional<std::string> locationBaseUrl(std::string_view text);

}  // namespace quarrow::core
