// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An export request in, an outcome out. The request is taken when the user presses Export (or
// the command line has read its options) and holds everything a run needs: the ticked rows as a
// snapshot, the libraries, the file to save to, the export folder and the plan's inputs. The run
// works from it alone, reports through ExportProgress and ends with one ExportOutcome.

#include "core/convert/audio_conversion.h"
#include "core/locations/location_map.h"
#include "core/selection/selection.h"
#include "core/settings/setting_parsers.h"
#include "core/settings/settings.h"
#include "core/sync/copy_names.h"
#include "core/sync/sync_plan.h"
#include "core/tasks/app_state.h"
#include "library/library_document.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarrow::core {

/// How many of the export folder's copies a run removes, of how many.
struct RemovalCount {
    std::size_t count = 0;
    std::size_t copies = 0;
    friend bool operator==(const RemovalCount&, const RemovalCount&) = default;
};

/// The answers to the questions a run may need before it changes anything.
struct ExportAnswers {
    /// Make the export folder when it is missing.
    bool createMissingFolder = false;
    /// The removals the user agreed to; a run that would remove another number stops.
    std::optional<RemovalCount> removeMany;
    /// Remove any number without asking, only saying so (the command line: the user chose the selection).
    bool removeAnyNumber = false;
    /// The questions were asked: a run whose facts no longer match the answers stops with a message.
    bool asked = false;
};

/// The settings an export is made with: the stored ones, or what the command line gives instead.
struct ExportChoices {
    std::string sourcePath;  // the library read ("SourceLibrary"), which the export never replaces
    std::string outputPath;  // where to save: the last export's path until the user chooses
    std::string targetPath;  // the last export's path ("TargetLibrary")
    bool synchronizing = false;
    std::string exportFolder;
    std::optional<std::string> locationBase;  // as given; unusable ones stop a synchronizing run
    bool updateChanged = false;
    ConversionSettings conversion;
    CopyNames copyNames = CopyNames::Ids;  // "CopyNames": how the export folder's copies are named
    bool writePlaylistFiles = false;
};

/// Everything one export run needs, taken before it starts.
struct ExportRequest {
    library::LibraryPtr source;
    /// The last export, null when there is none.
    library::LibraryPtr target;
    /// The ticked rows alone, in list order; never the live lists.
    std::shared_ptr<const SelectionLists> rows;
    std::string sourcePath;
    std::string outputPath;
    /// The last export's file, as the record of copies names it.
    std::string exportFile;
    bool synchronizing = false;
    std::string exportFolder;
    std::optional<std::string> locationBase;
    /// Where the Locations are here and how the export names its folder; nullopt when
    /// synchronizing with a location base that is neither a file URL nor an absolute path.
    std::optional<ExportLocations> locations;
    bool updateChanged = false;
    ConversionSettings conversion;
    CopyNames copyNames = CopyNames::Ids;  // "CopyNames": how the export folder's copies are named
    bool writePlaylistFiles = false;
    ExportAnswers answers;
    /// A stored value a synchronizing run would use and cannot: the run stops before anything changes.
    std::optional<SettingProblem> unusableSetting;
};

/// Returns the export settings as settings store them, each absent one at its default.
[[nodiscard]] ExportChoices exportChoicesFrom(const Settings& settings, const Environment& environment);

/// Returns the ticked rows of lists alone: all a plan and a run need, and cheap to copy.
[[nodiscard]] SelectionLists tickedRows(const SelectionLists& lists);

/// Returns the request of an export of state's ticked rows with choices; the user's location
/// rules for the source come from settings.
[[nodiscard]] ExportRequest makeExportRequest(const AppState& state, const ExportChoices& choices,
                                              const Settings& settings, const Environment& environment);

/// Returns the request of an export as the settings say, synchronizing or not.
[[nodiscard]] ExportRequest exportRequestFor(const AppState& state, const Settings& settings,
                                             const Environment& environment, bool synchronizing);

/// Returns the inputs of the plan of request (every Location as written when its location base
/// is unusable).
[[nodiscard]] PlanInputs planInputsOf(const ExportRequest& request, Measure measure);

/// The questions a run needs answered before it changes anything.
struct ExportQuestions {
    /// The export folder is missing: its drive may not be connected.
    bool createFolder = false;
    /// The run removes most of the folder's copies.
    std::optional<RemovalCount> removeMany;
    [[nodiscard]] bool any() const { return createFolder || removeMany.has_value(); }
};

/// How a run ended.
struct ExportOutcome {
    enum class Kind {
        Saved,         // the export is saved (message: success, or success with problems)
        Stopped,       // stopped or cancelled: nothing saved, no message of its own
        NeedsAnswers,  // nothing changed: questions asks what the user must answer first
        Failed         // message says why; what it touched is named there
    };
    Kind kind = Kind::Stopped;
    /// The localized message of Saved and Failed.
    std::string message;
    /// The system's reason of a failure, when it has one ("No space left on device").
    std::string reason;
    /// One line per file that could not be copied, converted, written or removed, in order.
    std::vector<std::string> problems;
    ExportQuestions questions;
    /// The exported library and where it was saved, for Saved.
    library::LibraryPtr saved;
    std::string savedPath;
};

/// What a run tells while it runs, from its own thread.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    /// The run has reached percent (0 to 100).
    virtual void progress(double percent) = 0;
    /// The run is at the step line (localized); the line stands a moment.
    virtual void status(const std::string& line) = 0;
    /// The run has reached percent and is at line: for the many steps of a long copy, without a pause.
    virtual void progressText(double percent, std::string line) = 0;
    /// Something the user is told without being asked (most copies removed, on the command line).
    virtual void notice(const std::string& line) { (void)line; }
    /// Returns whether the run is to stop at its next chance.
    [[nodiscard]] virtual bool shouldStop() const { return false; }
};

/// Takes a saved export as the last export: the state's target library and "TargetLibrary".
void adoptExport(const ExportOutcome& outcome, AppState& state, Settings& settings);

}  // namespace quarrow::core
