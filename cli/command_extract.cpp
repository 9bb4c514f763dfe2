// SPDX-License-Identifier: GPL-3.0-or-later
// quarrow-cli extract and resync: load as the window does, tick rows, extract.

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/options.h"

#include "core/convert/audio_conversion.h"
#include "core/export/extract_task.h"
#include "core/locations/location_map.h"
#include "core/playlists/server_playlists.h"
#include "core/selection/selection.h"
#include "core/settings/setting_parsers.h"
#include "core/sync/copy_names.h"
#include "core/sync/sync_plan.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <string>
#include <vector>

namespace quarrow::cli {

namespace {

/// What one run of extract or resync is told.
/// What the options of extract or resync ask for.
struct ExtractOptions {
    std::string command;  // "extract" or "resync", for messages
    QString settingsFile;
    StatusLines statusLines = StatusLines::Show;
    std::optional<std::string> source;
    std::optional<std::string> target;
    std::optional<std::string> output;
    std::vector<std::string> playlists;
    std::vector<std::string> artists;
    bool withoutArtist = false;  // tick the row of the tracks without an artist
    bool keepSelection = false;
    std::optional<bool> synchronize;  // nullopt: the stored "Synchronize"
    std::optional<std::string> exportFolder;
    QStringList maps;                          // --map FROM=TO, in order
    std::optional<std::string> locationBase;   // --location-base URL
    std::optional<bool> playlistFiles;         // nullopt: the stored "WritePlaylistFiles"
    std::optional<core::CopyNames> copyNames;  // nullopt: the stored "CopyNames"
    bool updateChanged = false;
    bool dryRun = false;
    bool json = false;
    /// nullopt: the stored conversion settings; a settings value without a target: no conversion.
    std::optional<core::ConversionSettings> conversion;
};

/// Returns the plan as the one JSON object of a dry run.
QByteArray planJson(const core::SyncPlan& plan, bool withUpdates)
{
    const auto countAndBytes = [](std::size_t count, std::uint64_t bytes) {
        return QJsonObject{{QStringLiteral("count"), static_cast<qint64>(count)},
                           {QStringLiteral("bytes"), static_cast<qint64>(bytes)}};
    };
    QJsonObject root;
    root.insert(QStringLiteral("selected"),
                QJsonObject{{QStringLiteral("tracks"), static_cast<qint64>(plan.selection.tracks().size())},
                            {QStringLiteral("bytes"), static_cast<qint64>(plan.selectedBytes)}});
    if (plan.synchronizing) {
        root.insert(QStringLiteral("copy"), countAndBytes(plan.copyCount, plan.copyBytes));
        root.insert(QStringLiteral("keep"), countAndBytes(plan.keepCount, plan.keepBytes));
        root.insert(QStringLiteral("move"), countAndBytes(plan.moveCount, plan.moveBytes));
        if (withUpdates) {
            root.insert(QStringLiteral("update"), countAndBytes(plan.updateCount, plan.updateBytes));
        }
        root.insert(QStringLiteral("remove"), countAndBytes(plan.removals.size(), plan.removeBytes));
        QJsonArray cannot;
        const std::vector<core::SelectedTrack>& tracks = plan.selection.tracks();
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const core::TrackAction& action = plan.actions[i];
            if (action.kind != core::TrackAction::Kind::CannotCopy) {
                continue;
            }
            const std::string_view location = tracks[i].track.find("Location").asString().value_or("");
            const std::string_view reason = core::cannotCopyName(action.reason);
            cannot.append(QJsonObject{
                {QStringLiteral("persistentId"),
                 QString::fromUtf8(tracks[i].persistentId.data(),
                                   static_cast<qsizetype>(tracks[i].persistentId.size()))},
                {QStringLiteral("location"),
                 QString::fromUtf8(location.data(), static_cast<qsizetype>(location.size()))},
                {QStringLiteral("reason"), QString::fromLatin1(reason.data(), static_cast<qsizetype>(reason.size()))},
            });
        }
        root.insert(QStringLiteral("cannotCopy"), cannot);
        root.insert(QStringLiteral("exportFolder"),
                    QJsonObject{{QStringLiteral("path"), QString::fromStdString(plan.exportFolder)},
                                {QStringLiteral("exists"), plan.folderExists},
                                {QStringLiteral("freeBytes"), static_cast<qint64>(plan.freeBytes)},
                                {QStringLiteral("freeBytesAfter"), static_cast<qint64>(plan.freeBytesAfter)}});
        root.insert(QStringLiteral("fits"), plan.fits);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n';
}

/// Returns the plan in a few lines a person reads.
std::string planText(const core::SyncPlan& plan, const core::Texts& texts)
{
    std::string text = core::describePlan(plan, texts) + "\n";
    if (!plan.synchronizing) {
        return text;
    }
    // The lines the run would report, worded as it words them.
    const std::vector<core::SelectedTrack>& tracks = plan.selection.tracks();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const core::TrackAction& action = plan.actions[i];
        if (action.kind != core::TrackAction::Kind::CannotCopy) {
            continue;
        }
        if (const std::string line = core::cannotCopyProblem(tracks[i], action, texts); !line.empty()) {
            text += "  " + line + "\n";
        }
    }
    if (plan.noFileOfItsOwnCount > 0) {
        text += "  " + core::noFileOfItsOwnProblem(plan.noFileOfItsOwnCount, texts) + "\n";
    }
    //% "Export folder: %1, %2 free now"
    //% "Export folder: %1 (not there yet), %2 free on its drive"
    text += core::formatText(texts.text(plan.folderExists ? "plan.folder_line" : "plan.folder_line_missing"),
                             {plan.exportFolder, core::formatByteSize(plan.freeBytes, texts)}) +
            "\n";
    return text;
}

/// Ticks the rows the request names; returns false, with a message for each, when a name or
/// an id matches no row.
// The signal that asked a run to stop (SIGINT, SIGTERM), or 0.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void askToStop(int signal)
{
    stopSignal = signal;
}

/// While it lives, SIGINT and SIGTERM ask the run to stop at the next point it can (within a
/// second or so: helpers are ended, temporaries removed, locks released) instead of ending the
/// process at once; a second one ends it at once.
class StopOnSignals {
public:
    StopOnSignals()
    {
        struct sigaction action {};
        action.sa_handler = askToStop;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &m_previousInt);
        ::sigaction(SIGTERM, &action, &m_previousTerm);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;
    ~StopOnSignals()
    {
        ::sigaction(SIGINT, &m_previousInt, nullptr);
        ::sigaction(SIGTERM, &m_previousTerm, nullptr);
    }

    [[nodiscard]] static int signal() { return stopSignal; }

private:
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
};

/// The stored settings with the values the command line gives in their place hidden: what a run
/// checks of the stored ones.
class WithoutGiven final : public core::Settings {
public:
    WithoutGiven(const core::Settings& stored, std::vector<std::string_view> given)
        : m_stored(stored), m_given(std::move(given))
    {}
    [[nodiscard]] std::optional<std::string> stringValue(std::string_view key) const override
    {
        return isGiven(key) ? std::nullopt : m_stored.stringValue(key);
    }
    [[nodiscard]] std::optional<bool> boolValue(std::string_view key) const override
    {
        return isGiven(key) ? std::nullopt : m_stored.boolValue(key);
    }
    void setString(std::string_view /*key*/, const std::string& /*value*/) override {}
    void setBool(std::string_view /*key*/, bool /*value*/) override {}
    void remove(std::string_view /*key*/) override {}

private:
    [[nodiscard]] bool isGiven(std::string_view key) const
    {
        return std::find(m_given.begin(), m_given.end(), key) != m_given.end();
    }
    const core::Settings& m_stored;
    std::vector<std::string_view> m_given;
};

bool tickRows(const ExtractOptions& request, core::SelectionLists& lists, Output& output)
{
    if (!request.keepSelection) {
        for (core::SelectionRow& row : lists.playlists) {
            row.selected = false;
        }
        for (core::SelectionRow& row : lists.artists) {
            row.selected = false;
        }
    }
    bool allFound = true;
    for (const std::string& persistentId : request.playlists) {
        bool found = false;
        for (core::SelectionRow& row : lists.playlists) {
            if (row.playlistPersistentId == persistentId) {
                row.selected = found = true;
            }
        }
        if (!found) {
            output.err("quarrow-cli " + request.command + ": no playlist has the persistent id '" + persistentId +
                       "'\n");
            allFound = false;
        }
    }
    for (const std::string& name : request.artists) {
        // The name as `list` shows it, or as the library file holds it.
        bool found = false;
        for (core::SelectionRow& row : lists.artists) {
            if (!row.withoutArtist && (row.name == name || row.nameAsRead == name)) {
                row.selected = found = true;
            }
        }
        if (!found) {
            output.err("quarrow-cli " + request.command + ": no artist is named '" + name + "'\n");
            allFound = false;
        }
    }
    if (request.withoutArtist) {
        bool found = false;
        for (core::SelectionRow& row : lists.artists) {
            if (row.withoutArtist) {
                row.selected = found = true;
            }
        }
        if (!found) {
            output.err("quarrow-cli " + request.command + ": every track of the library has an artist\n");
            allFound = false;
        }
    }
    return allFound;
}

/// Returns the export request the options ask for, over the loaded state and the stored settings.
core::ExportRequest exportRequestOf(const ExtractOptions& options, const CliHost& host)
{
    core::ExportChoices choices = core::exportChoicesFrom(*host.settings, host.environment);
    choices.synchronizing = options.synchronize.value_or(choices.synchronizing);
    if (options.exportFolder) {
        choices.exportFolder = *options.exportFolder;
    }
    if (options.output) {
        choices.outputPath = *options.output;
    }
    if (options.locationBase) {
        choices.locationBase = options.locationBase;
    }
    if (options.playlistFiles) {
        choices.writePlaylistFiles = *options.playlistFiles;
    }
    if (options.updateChanged) {
        choices.updateChanged = true;
    }
    if (options.conversion) {
        choices.conversion = *options.conversion;
    }
    if (options.copyNames) {
        choices.copyNames = *options.copyNames;
    }
    core::ExportRequest request = core::makeExportRequest(host.state, choices, *host.settings, host.environment);
    request.unusableSetting.reset();  // checked before the load, with what the command line gives
    // A folder the user just named is made; a stored one that is missing may be a drive not
    // plugged in, and a scheduled run must not fill the computer's own disk instead.
    request.answers.createMissingFolder = options.exportFolder.has_value();
    // Said, not asked: a command has nobody to answer, and the user chose the selection.
    request.answers.removeAnyNumber = true;
    return request;
}

int runRequest(const ExtractOptions& options, Output& output)
{
    if (options.locationBase && !core::locationBaseUrl(*options.locationBase)) {
        output.err("quarrow-cli " + options.command + ": --location-base " + *options.locationBase +
                   ": expected a file: URL (file://localhost/E:/Music/, file:///Volumes/STICK/Music/) or an "
                   "absolute path as the other computer writes it (E:\\Music)\n");
        return 2;
    }
    // The store is read-only: the libraries and the location rules the command line names stand
    // in for the stored ones in this process, as the load reads them.
    std::unique_ptr<core::Settings> settings =
        withRunPaths(openSettings(options.settingsFile), {options.source, options.target});
    if (!addMapRules(*settings, core::sourceLibraryPath(*settings, platform::userEnvironment()), options.maps,
                     options.command, output)) {
        return 2;
    }

    // A stored value that a synchronizing run would use and cannot stops it before it reads or
    // changes anything; what the command line gives stands in for the stored value.
    if (options.synchronize.value_or(core::settingFlag(*settings, core::kSettingSynchronize))) {
        std::vector<std::string_view> given;
        if (options.conversion) {
            given.insert(given.end(), {core::kSettingConvertFormat, core::kSettingConvertAboveBitRate});
        }
        if (options.locationBase) {
            given.push_back(core::kSettingLocationBase);
        }
        if (options.playlistFiles) {
            given.push_back(core::kSettingWritePlaylistFiles);
        }
        if (options.updateChanged) {
            given.push_back(core::kSettingUpdateChangedFiles);
        }
        if (options.copyNames) {
            given.push_back(core::kSettingCopyNames);
        }
        if (const std::optional<core::SettingProblem> problem =
                core::unusableRunSetting(WithoutGiven(*settings, std::move(given)))) {
            output.err("quarrow-cli: " + core::settingProblemText(*problem, platform::QtTexts()) + "\n");
            return 1;
        }
    }

    CliHost host(output, std::move(settings), options.statusLines);
    core::TaskContext context = host.context();
    host.reporter.startProgress();
    core::threadLoad(context);
    if (host.reporter.exitStatus() != 0) {
        return 1;
    }
    if (!tickRows(options, host.state.lists, output)) {
        return 2;
    }

    const core::ExportRequest request = exportRequestOf(options, host);
    if (options.dryRun) {
        if (const std::optional<std::string> refusal =
                request.synchronizing ? core::serverPlaylistsFolderRefusal(request.exportFolder, host.texts)
                                      : std::nullopt) {
            output.err("quarrow-cli extract: " + *refusal + "\n");
            return 1;
        }
        const core::PlanInputs inputs = core::planInputsOf(request, core::Measure::All);
        const core::SyncPlan plan = core::SyncPlanner::plan(inputs);
        if (options.json) {
            const QByteArray json = planJson(plan, inputs.updateChanged);
            output.out(std::string_view(json.constData(), static_cast<std::size_t>(json.size())));
        } else {
            output.out(planText(plan, host.texts));
        }
        return 0;
    }
    host.reporter.startProgress();
    const StopOnSignals stopOnSignals;
    host.reporter.stopWhen = [] { return StopOnSignals::signal() != 0; };
    const core::ExportOutcome outcome = core::runExport(request, host.texts, host.reporter);
    if (const int signal = StopOnSignals::signal(); signal != 0 && outcome.kind != core::ExportOutcome::Kind::Saved) {
        //% "Stopped by %1: the running helpers were ended and their temporary files removed; the copies made so far "
        //% "stay in the export folder, listed in its record, and serve the next run; the exported library was not "
        //% "written"
        output.err("quarrow-cli: " +
                   core::formatText(host.texts.text(core::text::kMessageStoppedBySignal),
                                    {signal == SIGINT ? "SIGINT" : "SIGTERM"}) +
                   "\n");
        return 128 + signal;
    }
    switch (outcome.kind) {
    case core::ExportOutcome::Kind::Saved:
        host.reporter.stopSuccess(outcome.message);
        break;
    case core::ExportOutcome::Kind::Failed:
        host.reporter.stopError(outcome.message);
        return 1;
    case core::ExportOutcome::Kind::NeedsAnswers:
        if (outcome.questions.createFolder) {
            host.reporter.stopError(
                core::formatText(host.texts.text(core::text::kMessageExportFolderNotThere), {request.exportFolder}));
        }
        return 1;
    case core::ExportOutcome::Kind::Stopped:
        return 1;
    }
    for (const std::string& problem : outcome.problems) {
        output.err("quarrow-cli: " + problem + "\n");
    }
    return outcome.problems.empty() ? 0 : 3;
}

}  // namespace

int runExtract(const QStringList& arguments, Output& output)
{
    QCommandLineParser parser;
    //% "Loads the libraries as 'list' does, ticks the given playlists and artists and writes an exported library of "
    //% "them. With --sync the export folder is brought in step: copies of tracks no longer selected are removed and "
    //% "the selected tracks' files copied. Exit status: 0 done, 3 done but some files could not be copied or "
    //% "removed (each is printed), 1 failed, 2 unknown playlist or artist (nothing written)."
    parser.setApplicationDescription(qtTrId("help.cli.extract.description"));
    const QCommandLineOption settings = option::settings();
    const QCommandLineOption quiet = option::quiet();
    const QCommandLineOption source = option::source();
    const QCommandLineOption target = option::targetToWrite();
    //% "Write the exported library here."
    const QCommandLineOption outputFile(QStringLiteral("output"), qtTrId("help.cli.option.output"),
                                        QStringLiteral("FILE"));
    const QCommandLineOption playlist(QStringLiteral("playlist"),
                                      //% "Tick the playlist with this persistent id (repeatable)."
                                      qtTrId("help.cli.option.playlist"), QStringLiteral("PERSISTENT_ID"));
    const QCommandLineOption artist(QStringLiteral("artist"),
                                    //% "Tick the artist with this name (repeatable)."
                                    qtTrId("help.cli.option.artist"), QStringLiteral("NAME"));
    const QCommandLineOption withoutArtist(QStringLiteral("without-artist"),
                                           //% "Tick the tracks without an artist, the row '(no artist)'."
                                           qtTrId("help.cli.option.without_artist"));
    const QCommandLineOption keep(QStringLiteral("keep-selection"),
                                  //% "Keep the rows ticked from the last export ticked too."
                                  qtTrId("help.cli.option.keep_selection"));
    //% "Synchronize, with DIR as the export folder."
    const QCommandLineOption sync(QStringLiteral("sync"), qtTrId("help.cli.option.sync"), QStringLiteral("DIR"));
    //% "Do not synchronize."
    const QCommandLineOption noSync(QStringLiteral("no-sync"), qtTrId("help.cli.option.no_sync"));
    //% "Print what the export would do, and change nothing."
    const QCommandLineOption dryRun(QStringLiteral("dry-run"), qtTrId("help.cli.option.dry_run"));
    //% "With --dry-run, print the plan as JSON."
    const QCommandLineOption json(QStringLiteral("json"), qtTrId("help.cli.option.json_plan"));
    const QCommandLineOption updateChanged(QStringLiteral("update-changed"),
                                           //% "Copy a kept copy again when its track's file has changed in size or "
                                           //% "modification time."
                                           qtTrId("help.cli.option.update_changed"));
    const QCommandLineOption convert(QStringLiteral("convert"),
                                     //% "While synchronizing, convert lossless and unusual formats into FORMAT (mp3, "
                                     //% "aac or opus) at BITRATE kbit/s (default 192, 256 and 160), keeping tags and "
                                     //% "cover art."
                                     qtTrId("help.cli.option.convert"), QStringLiteral("FORMAT[:BITRATE]"));
    const QCommandLineOption convertAbove(QStringLiteral("convert-above"),
                                          //% "With --convert, also convert MP3, AAC and Opus files above the bit rate."
                                          qtTrId("help.cli.option.convert_above"));
    const QCommandLineOption noConvert(QStringLiteral("no-convert"),
                                       //% "Copy every file as it is, whatever the settings say."
                                       qtTrId("help.cli.option.no_convert"));
    //% "When synchronizing, also write an M3U8 playlist file for players into the export folder for each "
    //% "exported playlist."
    const QCommandLineOption m3u8(QStringLiteral("m3u8"), qtTrId("help.cli.option.m3u8"));
    //% "Write no playlist files; those written by earlier runs are removed when synchronizing."
    const QCommandLineOption noM3u8(QStringLiteral("no-m3u8"), qtTrId("help.cli.option.no_m3u8"));
    const QCommandLineOption copyNames(
        QStringLiteral("copy-names"),
        //% "Name the copies in the export folder after the tracks' persistent ids (ids), or lay them out as "
        //% "Artist/Album/01 Title (readable); without it the setting says."
        qtTrId("help.cli.option.copy_names"), QStringLiteral("ids|readable"));
    const QCommandLineOption map = option::map();
    const QCommandLineOption locationBase(
        QStringLiteral("location-base"),
        //% "Name the export folder in the exported library by URL, as the computer that uses the export sees it "
        //% "(file://localhost/E:/Music/ for a stick on Windows, file:///Volumes/STICK/Music/ on macOS); the "
        //% "default is the folder's own URL."
        qtTrId("help.cli.option.location_base"), QStringLiteral("URL"));
    parser.addOptions({source,       target,  outputFile,   playlist,      artist,   withoutArtist, keep,      sync,
                       noSync,       convert, convertAbove, noConvert,     m3u8,     noM3u8,        copyNames, map,
                       locationBase, dryRun,  json,         updateChanged, settings, quiet});
    if (const std::optional<int> status = parseCommandLine(parser, arguments, "extract", output)) {
        return *status;
    }
    if (parser.isSet(sync) && parser.isSet(noSync)) {
        output.err("quarrow-cli extract: --sync and --no-sync exclude each other\n");
        return 2;
    }
    if (parser.isSet(m3u8) && parser.isSet(noM3u8)) {
        output.err("quarrow-cli extract: --m3u8 and --no-m3u8 exclude each other\n");
        return 2;
    }
    if (parser.isSet(convert) && parser.isSet(noConvert)) {
        output.err("quarrow-cli extract: --convert and --no-convert exclude each other\n");
        return 2;
    }
    if (parser.isSet(convertAbove) && !parser.isSet(convert)) {
        output.err("quarrow-cli extract: --convert-above needs --convert\n");
        return 2;
    }
    std::optional<core::ConversionSettings> conversion;
    if (parser.isSet(convert)) {
        const std::string text = platform::toStdString(parser.value(convert));
        conversion = core::ConversionSettings{core::parseConversionTarget(text),
                                              parser.isSet(convertAbove) ? core::ConvertSources::AboveBitRate
                                                                         : core::ConvertSources::Lossless};
        if (!conversion->target) {
            output.err("quarrow-cli extract: --convert takes mp3, aac or opus, optionally with a bit rate in kbit/s "
                       "(mp3:192, aac:256, opus:128), not '" +
                       text + "'\n");
            return 2;
        }
    } else if (parser.isSet(noConvert)) {
        conversion = core::ConversionSettings{};
    }

    std::optional<core::CopyNames> layout;
    if (parser.isSet(copyNames)) {
        const std::string text = platform::toStdString(parser.value(copyNames));
        layout = core::parseCopyNames(text);
        if (!layout) {
            output.err("quarrow-cli extract: --copy-names takes ids or readable, not '" + text + "'\n");
            return 2;
        }
    }

    if (parser.isSet(json) && !parser.isSet(dryRun)) {
        output.err("quarrow-cli extract: --json needs --dry-run\n");
        return 2;
    }

    ExtractOptions request;
    request.command = "extract";
    request.dryRun = parser.isSet(dryRun);
    request.json = parser.isSet(json);
    request.updateChanged = parser.isSet(updateChanged);
    request.settingsFile = parser.value(settings);
    request.statusLines = parser.isSet(quiet) ? StatusLines::Hide : StatusLines::Show;
    request.source = absolutePathOption(parser, source);
    request.target = absolutePathOption(parser, target);
    request.output = absolutePathOption(parser, outputFile);
    for (const QString& value : parser.values(playlist)) {
        request.playlists.push_back(platform::toStdString(value));
    }
    request.withoutArtist = parser.isSet(withoutArtist);
    for (const QString& value : parser.values(artist)) {
        request.artists.push_back(platform::toStdString(value));
    }
    request.keepSelection = parser.isSet(keep);
    request.maps = parser.values(map);
    if (parser.isSet(locationBase)) {
        request.locationBase = platform::toStdString(parser.value(locationBase));
    }
    request.conversion = conversion;
    request.copyNames = layout;
    if (parser.isSet(sync)) {
        request.synchronize = true;
        request.exportFolder = absolutePathOption(parser, sync);
    } else if (parser.isSet(noSync)) {
        request.synchronize = false;
    }
    if (parser.isSet(m3u8) || parser.isSet(noM3u8)) {
        request.playlistFiles = parser.isSet(m3u8);
    }
    return runRequest(request, output);
}

int runResync(const QStringList& arguments, Output& output)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Extracts again what the last export holds, with the stored settings, and saves over the stored "
        "exported library: what the window does when extract is pressed right after a load. Exit status as "
        "for 'extract'."));
    const QCommandLineOption settings = option::settings();
    const QCommandLineOption quiet = option::quiet();
    parser.addOptions({settings, quiet});
    if (const std::optional<int> status = parseCommandLine(parser, arguments, "resync", output)) {
        return *status;
    }
    ExtractOptions request;
    request.command = "resync";
    request.settingsFile = parser.value(settings);
    request.statusLines = parser.isSet(quiet) ? StatusLines::Hide : StatusLines::Show;
    request.keepSelection = true;
    return runRequest(request, output);
}

}  // namespace quarrow::cli
