// SPDX-License-Identifier: GPL-3.0-or-later
// quarrow-cli info and rewrite: read a library file and report on it or write it back.

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/options.h"

#include "core/locations/location_map.h"
#include "library/plist_reader.h"
#include "library/plist_writer.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <string>
#include <unordered_set>

namespace quarrow::cli {

namespace {

// Goes through QFile::encodeName, so the path holds the bytes Qt itself uses for file names in the
// current locale. Use this for opening files and shown() for messages, because the two encodings
// can differ.
std::filesystem::path toPath(const QString& argument)
{
    return {QFile::encodeName(argument).toStdString()};
}

// UTF-8 text of an argument for error messages, as QString::toStdString gives it; not meant for
// opening the file.
std::string shown(const QString& argument)
{
    return argument.toStdString();
}

// Wording for the plain text report; originKey() gives the JSON counterpart, so a new origin needs
// an entry in both. The switch has no default, which lets a compiler warn about an enumerator left
// out, and a value outside the cases yields an empty string.
const char* originText(core::RuleOrigin origin)
{
    switch (origin) {
    case core::RuleOrigin::User:
        return "set by the user";
    case core::RuleOrigin::LibraryPlace:
        return "guessed from where the library file lies";
    case core::RuleOrigin::Wine:
        return "a drive of the Wine prefix";
    case core::RuleOrigin::Drive:
        return "the drive of that name mounted here";
    case core::RuleOrigin::OtherDisk:
        return "another disk mounted here";
    case core::RuleOrigin::Home:
        return "the home folder here";
    case core::RuleOrigin::CopiedFolder:
        return "a copied folder in the Music folder here";
    case core::RuleOrigin::ExportBase:
        return "the location base of the exports";
    case core::RuleOrigin::EarlierExport:
        return "the earlier export's music folder";
    }
    return "";
}

// These keys are part of the JSON output, so changing one changes what readers of that output must
// match. They mostly follow the enumerator names, but ExportBase is written as "location-base".
const char* originKey(core::RuleOrigin origin)
{
    switch (origin) {
    case core::RuleOrigin::User:
        return "user";
    case core::RuleOrigin::LibraryPlace:
        return "library-place";
    case core::RuleOrigin::Wine:
        return "wine";
    case core::RuleOrigin::Drive:
        return "drive";
    case core::RuleOrigin::OtherDisk:
        return "other-disk";
    case core::RuleOrigin::Home:
        return "home";
    case core::RuleOrigin::CopiedFolder:
        return "copied-folder";
    case core::RuleOrigin::ExportBase:
        return "location-base";
    case core::RuleOrigin::EarlierExport:
        return "earlier-export";
    }
    return "";
}

}  // namespace

// Collects all figures first and then formats them as text or JSON. Returns 0 on success, 1 when
// the library cannot be read, 2 when addMapRules() refuses the map options, or whatever status
// parseCommandLine() asks for.
int runInfo(const QStringList& arguments, Output& output)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        //% "Reads a library file and prints its number of tracks, playlists and distinct artists, its music folder "
        //% "as the library names it and where that is on this computer, the rule that finds it, and how many of "
        //% "the tracks' files are found here."
        qtTrId("help.cli.info.description"));
    //% "The library file to read."
    parser.addPositionalArgument(QStringLiteral("FILE"), qtTrId("help.cli.argument.library"));
    //% "Print the same as one JSON object."
    const QCommandLineOption json(QStringLiteral("json"), qtTrId("help.cli.option.json_info"));
    const QCommandLineOption map = option::map();
    const QCommandLineOption settingsOption = option::settings();
    parser.addOptions({json, map, settingsOption});
    // A status here ends the command at once. The at(0) below has no check of its own and relies
    // on one positional argument being present after this call.
    if (auto status = parseCommandLine(parser, arguments, "info", output, 1)) {
        return *status;
    }
    const QString file = parser.positionalArguments().at(0);
    const library::ReadResult result = library::readLibrary(toPath(file));
    if (!result.document) {
        output.err("quarrow-cli: " + shown(file) + ": " + result.message() + "\n");
        return 1;
    }
    // One absolute path serves both addMapRules() and sourceLocationMap(), so both see the library
    // under the same name whatever way it was typed. absoluteFilePath() does not resolve symbolic
    // links.
    const std::string libraryPath = platform::toStdString(QFileInfo(file).absoluteFilePath());
    const std::unique_ptr<platform::QtSettings> settings = openSettings(parser.value(settingsOption));
    // Has to run before sourceLocationMap(), which is handed the same settings object and would
    // otherwise be built without the rules from the command line.
    if (!addMapRules(*settings, libraryPath, parser.values(map), "info", output)) {
        return 2;
    }

    const library::Value root = result.document->root();
    const library::Value tracks = root.find("Tracks");
    const library::Value playlists = root.find("Playlists");
    // Holds views rather than copies, so the text behind them must outlive the set; result keeps
    // the document until the function returns. Names are compared exactly, so "Abba" and "ABBA"
    // count as two artists.
    std::unordered_set<std::string_view> artists;
    for (const library::Entry& entry : tracks.entries()) {
        // Tracks without an Artist string are skipped and do not count as an unnamed artist.
        if (auto artist = entry.value.find("Artist").asString()) {
            artists.insert(*artist);
        }
    }
    // A missing entry, or one of the wrong kind, counts as 0 instead of stopping the report.
    const std::size_t trackCount = tracks.isDictionary() ? tracks.size() : 0;
    const std::size_t playlistCount = playlists.isArray() ? playlists.size() : 0;
    const std::shared_ptr<const core::LocationMap> locations =
        core::sourceLocationMap(*result.document, libraryPath, *settings, platform::userEnvironment());
    const core::MusicFolderStatus music = core::musicFolderStatus(*result.document, *locations);
    // Counted against the same map that is walked below, because counted.rules is matched to
    // locations->rules() by index.
    const core::FileCountByRule counted = core::countTrackFilesByRule(*result.document, *locations);
    const core::FileCount& files = counted.total;
    // The rules used: those that cover a track, or the music folder, in the order they are tried.
    struct UsedRule {
        // Borrowed from the location map, so locations must stay alive as long as the list of used
        // rules.
        const core::LocationRule* rule;
        core::FileCount files;
    };
    std::vector<UsedRule> used;
    // Stays null when the document names no music folder; then the file counts alone decide which
    // rules are listed.
    const core::LocationRule* musicRule = nullptr;
    if (const std::optional<std::string> musicUrl = core::musicFolderUrl(*result.document)) {
        musicRule = locations->ruleFor(*musicUrl);
    }
    for (std::size_t i = 0; i < locations->rules().size(); ++i) {
        const core::FileCount& count = counted.rules[i];
        const core::LocationRule& rule = locations->rules()[i];
        // A rule with 0 found and 3 not found is kept, since it still covers 3 tracks; one with 0
        // and 0 is kept just for the music folder. That test compares addresses, not contents, so
        // ruleFor() and rules() must refer to the same stored objects, and copying a rule in this
        // loop would break it.
        if (count.found + count.notFound > 0 || &rule == musicRule) {
            used.push_back(UsedRule{&rule, count});
        }
    }
    // Returns the members still open, so the "rules" list can append its counts before calling
    // text(), while the single "rule" closes them directly.
    const auto ruleJson = [](const core::LocationRule& rule, JsonMembers members) {
        return members.addJson("from", jsonString(rule.from.shown()))
            .addJson("to", jsonString(rule.to.string()))
            .addJson("origin", jsonString(originKey(rule.origin)));
    };

    std::string out;
    if (parser.isSet(json)) {
        // Writes an absent value as JSON null, which keeps it distinct from an empty string.
        const auto orNull = [](const std::optional<std::string>& text) {
            return text ? jsonString(*text) : std::string("null");
        };
        JsonMembers object;
        object.add("tracks", static_cast<qint64>(trackCount))
            .add("playlists", static_cast<qint64>(playlistCount))
            .add("artists", static_cast<qint64>(artists.size()))
            .addJson("musicFolder", orNull(music.folder ? std::optional(music.folder->shown()) : std::nullopt))
            .addJson("foundAt", orNull(music.foundAt ? std::optional(music.foundAt->string()) : std::nullopt));
        // The first used rule in the order they are tried, not the one that finds the most files:
        // with 0 of 2 files for the first and 50 of 50 for the second, the first is reported here.
        object.addJson("rule", used.empty() ? std::string("null") : ruleJson(*used.front().rule, JsonMembers()).text());
        object.addJson("files", JsonMembers()
                                    .add("found", static_cast<qint64>(files.found))
                                    .add("notFound", static_cast<qint64>(files.notFound))
                                    .text());
        // The opening bracket makes the size 1, so a size above 1 means an entry is already there
        // and a comma is due. Two entries grow it from "[" to "[{…}" to "[{…},{…}"; with none, the
        // result is "[]".
        std::string rules = "[";
        for (const UsedRule& entry : used) {
            rules += (rules.size() > 1 ? "," : "") + ruleJson(*entry.rule, JsonMembers())
                                                         .add("found", static_cast<qint64>(entry.files.found))
                                                         .add("notFound", static_cast<qint64>(entry.files.notFound))
                                                         .text();
        }
        object.addJson("rules", rules + "]");
        out = object.text() + "\n";
    } else {
        out = "tracks: " + std::to_string(trackCount) + "\n" + "playlists: " + std::to_string(playlistCount) + "\n" +
              "artists: " + std::to_string(artists.size()) + "\n";
        out += "music folder: " + (music.folder ? music.folder->shown() : std::string("none")) + "\n";
        // Without a music folder the "found at" line is left out; with one that cannot be located,
        // the line says so.
        if (music.folder) {
            out +=
                "found at: " + (music.foundAt ? music.foundAt->string() : std::string("not found on this computer")) +
                "\n";
        }
        // The second number is the sum of both counts: 40 found and 2 not found print as "40 of 42
        // files found".
        for (const UsedRule& entry : used) {
            out += "rule: " + entry.rule->from.shown() + " = " + entry.rule->to.string() + " (" +
                   originText(entry.rule->origin) + ", " + std::to_string(entry.files.found) + " of " +
                   std::to_string(entry.files.found + entry.files.notFound) + " files found)\n";
        }
        if (used.empty()) {
            out += "rule: none\n";
        }
        out += "files: " + std::to_string(files.found) + " found, " + std::to_string(files.notFound) + " not found\n";
    }
    // The report goes out in one piece, after every step that can return an error status.
    output.out(out);
    return 0;
}

// Needs no settings or location rules, since the tree is passed from reader to writer without
// being changed here. Returns 0 on success and 1 when either reading or writing fails.
int runRewrite(const QStringList& arguments, Output& output)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        //% "Reads a library file and writes the same tree to another file, atomically; on failure the file at OUT "
        //% "is left as it was."
        qtTrId("help.cli.rewrite.description"));
    //% "The library file to read."
    parser.addPositionalArgument(QStringLiteral("IN"), qtTrId("help.cli.argument.library"));
    //% "The file to write."
    parser.addPositionalArgument(QStringLiteral("OUT"), qtTrId("help.cli.argument.output"));
    // Both at() calls below depend on this check for two positional arguments.
    if (auto status = parseCommandLine(parser, arguments, "rewrite", output, 2)) {
        return *status;
    }
    const QString in = parser.positionalArguments().at(0);
    const QString out = parser.positionalArguments().at(1);
    const library::ReadResult result = library::readLibrary(toPath(in));
    // Leaves before writeLibrary() is called, so an unreadable input does not touch OUT.
    if (!result.document) {
        output.err("quarrow-cli: " + shown(in) + ": " + result.message() + "\n");
        return 1;
    }
    // An error_code tests true when it holds an error, so this branch is the failure case. The
    // message names OUT, while a read failure names IN.
    if (const std::error_code error = library::writeLibrary(*result.document, toPath(out))) {
        output.err("quarrow-cli: " + shown(out) + ": cannot write: " + error.message() + "\n");
        return 1;
    }
    return 0;
}

}  // namespace quarrow::cli
