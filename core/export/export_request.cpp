// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/export/export_request.h"

#include <filesystem>
#include <utility>

namespace quarrow::core {

// Carries an export from stored settings to a saved result. The settings become ExportChoices,
// these and the application state become an ExportRequest, and planInputsOf picks from a request
// what the plan reads. The choices are a plain value between the first two steps, so a caller can
// change one before the request is built, as exportRequestFor does with synchronizing. After the
// run, adoptExport puts its result back into the state and settings.
ExportChoices exportChoicesFrom(const Settings& settings, const Environment& environment)
{
    ExportChoices choices;
    choices.sourcePath = sourceLibraryPath(settings, environment);
    choices.outputPath = targetLibraryPath(settings, environment);
    // Both paths start out equal. A later change to outputPath leaves targetPath alone, and
    // exportFile is derived from the latter.
    choices.targetPath = choices.outputPath;
    choices.synchronizing = settingFlag(settings, kSettingSynchronize);
    choices.exportFolder = exportFolderPath(settings, environment);
    choices.locationBase = storedSetting(settings, kSettingLocationBase);
    choices.updateChanged = settingFlag(settings, kSettingUpdateChangedFiles);
    choices.conversion = conversionSettings(settings);
    choices.copyNames = copyNamesSetting(settings).value_or(CopyNames::Ids);
    choices.writePlaylistFiles = settingFlag(settings, kSettingWritePlaylistFiles);
    return choices;
}

// Keeps the list order: of rows A, B and C with B unticked, A and C remain.
SelectionLists tickedRows(const SelectionLists& lists)
{
    SelectionLists ticked;
    for (const SelectionRow& row : lists.playlists) {
        if (row.selected) {
            ticked.playlists.push_back(row);
        }
    }
    for (const SelectionRow& row : lists.artists) {
        if (row.selected) {
            ticked.artists.push_back(row);
        }
    }
    return ticked;
}

// The answers stay at their defaults, so whoever asks the questions fills them in afterwards.
ExportRequest makeExportRequest(const AppState& state, const ExportChoices& choices, const Settings& settings,
                                const Environment& environment)
{
    ExportRequest request;
    request.source = state.sourceLibrary();
    request.target = state.targetLibrary();
    // A copy, so ticks changed later in the state don't reach this request.
    request.rows = std::make_shared<const SelectionLists>(tickedRows(state.lists));
    request.sourcePath = choices.sourcePath;
    request.outputPath = choices.outputPath;
    // Normalized as text, without looking at the disk: "/music/./old/../list.xml" becomes
    // "/music/list.xml", and symbolic links are not resolved.
    request.exportFile = std::filesystem::path(choices.targetPath).lexically_normal().string();
    request.synchronizing = choices.synchronizing;
    request.exportFolder = choices.exportFolder;
    request.locationBase = choices.locationBase;
    request.updateChanged = choices.updateChanged;
    request.conversion = choices.conversion;
    request.copyNames = choices.copyNames;
    request.writePlaylistFiles = choices.writePlaylistFiles;
    // Otherwise locations stays nullopt too, so nullopt means an unusable location base only when
    // synchronizing is set.
    if (request.synchronizing) {
        request.unusableSetting = unusableRunSetting(settings);
        // The guesses are worked out once per document read: the plan line builds a request at every tick.
        std::shared_ptr<const LocationMap> sourceMap =
            request.source ? sourceLocationMap(request.source, request.sourcePath, settings, environment) : nullptr;
        request.locations = exportLocations(request.source, request.target.get(), request.exportFolder,
                                            request.locationBase, std::move(sourceMap));
    }
    return request;
}

ExportRequest exportRequestFor(const AppState& state, const Settings& settings, const Environment& environment,
                               bool synchronizing)
{
    ExportChoices choices = exportChoicesFrom(settings, environment);
    choices.synchronizing = synchronizing;
    return makeExportRequest(state, choices, settings, environment);
}

PlanInputs planInputsOf(const ExportRequest& request, Measure measure)
{
    PlanInputs inputs;
    // A bare pointer into the request's snapshot: the request, or another owner of rows, must
    // outlive these inputs.
    inputs.lists = request.rows.get();
    inputs.source = request.source;
    inputs.target = request.target;
    inputs.synchronizing = request.synchronizing;
    inputs.exportFolder = request.exportFolder;
    inputs.updateChanged = request.updateChanged;
    inputs.conversion = request.conversion;
    inputs.copyNames = request.copyNames;
    inputs.measure = measure;
    inputs.exportFile = request.exportFile;
    if (request.synchronizing) {
        // With an unusable location base the plan gets default locations instead of failing here.
        inputs.locations = request.locations.value_or(ExportLocations{});
    }
    return inputs;
}

// Any outcome but Saved leaves both the setting and the state as they were.
void adoptExport(const ExportOutcome& outcome, AppState& state, Settings& settings)
{
    if (outcome.kind != ExportOutcome::Kind::Saved) {
        return;
    }
    // Stored only now, so the next load never reads back a file that this run did not write.
    settings.setString(kSettingTargetLibrary, outcome.savedPath);
    state.setTargetLibrary(outcome.saved);
}

}  // namespace quarrow::core
