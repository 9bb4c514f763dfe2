// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The localized texts as the tasks see them: the string table, the keys the tasks look up, and
// the filling of a text's numbered markers.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quarrow::core {

/// The localized string table, looked up by key at the moment of use, from any thread.
class Texts {
public:
    virtual ~Texts() = default;
    /// Returns the text of key; a key the table lacks gives the key itself.
    [[nodiscard]] virtual std::string text(std::string_view key) const = 0;
    /// Returns the number scaled / 10^decimals with decimals digits after the point (scaled 81,
    /// decimals 1: "8.1"), grouped in thousands. Every number in a text becomes text here. By
    /// default with the table's "number.group_separator" and "number.decimal_point"; the
    /// application's texts write numbers as the user's locale does, as the lists show them.
    [[nodiscard]] virtual std::string number(std::uint64_t scaled, unsigned decimals) const;
};

/// Replaces %1, %2, ... in format with the arguments, as Qt Linguist texts expect.
[[nodiscard]] std::string formatText(std::string_view format, std::initializer_list<std::string_view> arguments);

/// Returns bytes as a person reads them ("950 MB", "8.1 GB"), with the texts' decimal point.
[[nodiscard]] std::string formatByteSize(std::uint64_t bytes, const Texts& texts);
/// Returns count with the texts' thousands separator ("1,234").
[[nodiscard]] std::string formatCount(std::uint64_t count, const Texts& texts);
/// Returns how long seconds are as "about 2 minutes left" and the like.
[[nodiscard]] std::string formatTimeLeft(double seconds, const Texts& texts);

/// The keys the tasks look up in Texts. The translations hold them with their English texts.
namespace text {

// The status lines of the tasks' steps.
inline constexpr std::string_view kStatusCheckFolders = "status.check_folders";
inline constexpr std::string_view kStatusCheckITunes = "status.check_itunes";
inline constexpr std::string_view kStatusCollectInformation = "status.collect_information";
inline constexpr std::string_view kStatusCopyFile = "status.copy_file";
inline constexpr std::string_view kStatusCopyFiles = "status.copy_files";
inline constexpr std::string_view kStatusCreateLibrary = "status.create_library";
inline constexpr std::string_view kStatusCreatePlaylist = "status.create_playlist";
inline constexpr std::string_view kStatusPrepareCopy = "status.prepare_copy";
inline constexpr std::string_view kStatusReadSourceLibrary = "status.read_source_library";
inline constexpr std::string_view kStatusReadTargetLibrary = "status.read_target_library";
inline constexpr std::string_view kStatusRemoveUnused = "status.remove_unused";
inline constexpr std::string_view kStatusMoveCopies = "status.move_copies";
inline constexpr std::string_view kStatusSearchToCopy = "status.search_to_copy";
inline constexpr std::string_view kStatusWriteLibrary = "status.write_library";
inline constexpr std::string_view kStatusConvertFile = "status.convert_file";
inline constexpr std::string_view kStatusCopyBytes = "status.copy_bytes";
inline constexpr std::string_view kStatusCopyTimeLeft = "status.copy_time_left";
inline constexpr std::string_view kStatusWaitForOtherExport = "status.wait_for_other_export";
inline constexpr std::string_view kStatusWritePlaylists = "status.write_playlists";

// The outcome and problem messages; formatText fills their %1, %2, ...
inline constexpr std::string_view kMessageCantCopy = "message.cant_copy";
inline constexpr std::string_view kMessageCantRemove = "message.cant_remove";
inline constexpr std::string_view kMessageCopyNameTaken = "message.copy_name_taken";
inline constexpr std::string_view kMessageExtractProblem = "message.extract_problem";
inline constexpr std::string_view kMessageExtractNoFileOfItsOwn = "message.extract_no_file_of_its_own";
inline constexpr std::string_view kMessageExtractSuccess = "message.extract_success";
inline constexpr std::string_view kMessageITunesOpen = "message.itunes_open";
inline constexpr std::string_view kMessageReadSourceLibraryFailed = "message.read_source_library_failed";
inline constexpr std::string_view kMessageReason = "message.reason";
inline constexpr std::string_view kMessageReasonAtLine = "message.reason_at_line";
inline constexpr std::string_view kMessageSourceLibraryNotFound = "message.source_library_not_found";
inline constexpr std::string_view kMessageWriteLibraryFailed = "message.write_library_failed";
inline constexpr std::string_view kMessageWriteLibraryFailedNoSync = "message.write_library_failed_no_sync";
inline constexpr std::string_view kMessageCantConvert = "message.cant_convert";
inline constexpr std::string_view kMessageCopyOfOtherExport = "message.copy_of_other_export";
inline constexpr std::string_view kMessageStoppedBySignal = "message.stopped_by_signal";
inline constexpr std::string_view kMessageCantWriteRecord = "message.cant_write_record";
inline constexpr std::string_view kMessageCopyNotOurs = "message.copy_not_ours";
inline constexpr std::string_view kMessageCantCopyBecause = "message.cant_copy_because";
inline constexpr std::string_view kMessageCantRemoveBecause = "message.cant_remove_because";
inline constexpr std::string_view kMessageNoFileOfItsOwn = "message.no_file_of_its_own";
inline constexpr std::string_view kMessageNoFileOfItsOwnOne = "message.no_file_of_its_own_one";
inline constexpr std::string_view kMessageWillNotFit = "message.will_not_fit";
inline constexpr std::string_view kMessageCantCopyChanged = "message.cant_copy_changed";
inline constexpr std::string_view kMessageCantSaveThere = "message.cant_save_there";
inline constexpr std::string_view kMessageExportBusy = "message.export_busy";
inline constexpr std::string_view kMessageOutputIsSource = "message.output_is_source";
inline constexpr std::string_view kMessageLocationBaseInvalid = "message.location_base_invalid";
inline constexpr std::string_view kMessageCantMoveBecause = "message.cant_move_because";
inline constexpr std::string_view kMessageRecordDamaged = "message.record_damaged";
inline constexpr std::string_view kMessageSettingUnusable = "message.setting_unusable";
inline constexpr std::string_view kMessageCantWritePlaylist = "message.cant_write_playlist";
inline constexpr std::string_view kMessageExportFolderIsNoFolder = "message.export_folder_is_no_folder";
inline constexpr std::string_view kMessageExportFolderNotThere = "message.export_folder_not_there";
inline constexpr std::string_view kMessageExportFolderChanged = "message.export_folder_changed";
inline constexpr std::string_view kMessageRemovingMany = "message.removing_many";
inline constexpr std::string_view kMessageExportFolderHoldsServerPlaylists =
    "message.export_folder_holds_server_playlists";
// Playlists for a media server.
inline constexpr std::string_view kMessageServerNoFileHere = "message.server_no_file_here";
inline constexpr std::string_view kMessageServerNoFileHereOne = "message.server_no_file_here_one";
inline constexpr std::string_view kMessageServerOutsideMusic = "message.server_outside_music";
inline constexpr std::string_view kMessageServerOutsideMusicOne = "message.server_outside_music_one";
inline constexpr std::string_view kMessageServerIsExportFolder = "message.server_is_export_folder";
inline constexpr std::string_view kMessageServerDone = "message.server_done";
inline constexpr std::string_view kMessageServerBusy = "message.server_busy";
// How the lists call a playlist without a name.
inline constexpr std::string_view kViewNoName = "view.no_name";

// The reasons a library file could not be read.
inline constexpr std::string_view kReasonBadEntity = "reason.bad_entity";
inline constexpr std::string_view kReasonBadUtf8 = "reason.bad_utf8";
inline constexpr std::string_view kReasonBadValue = "reason.bad_value";
inline constexpr std::string_view kReasonFileNotFound = "reason.file_not_found";
inline constexpr std::string_view kReasonFileUnreadable = "reason.file_unreadable";
inline constexpr std::string_view kReasonNotAFile = "reason.not_a_file";
inline constexpr std::string_view kReasonNotDictionary = "reason.not_dictionary";
inline constexpr std::string_view kReasonNotPropertyList = "reason.not_property_list";
inline constexpr std::string_view kReasonNumberOutOfRange = "reason.number_out_of_range";
inline constexpr std::string_view kReasonTooDeep = "reason.too_deep";
inline constexpr std::string_view kReasonTooLarge = "reason.too_large";
inline constexpr std::string_view kReasonTruncated = "reason.truncated";

// Why a track could not be copied.
inline constexpr std::string_view kCopyReasonCopyFailed = "copy_reason.copy_failed";
inline constexpr std::string_view kCopyReasonNoLocation = "copy_reason.no_location";
inline constexpr std::string_view kCopyReasonNotAFile = "copy_reason.not_a_file";
inline constexpr std::string_view kCopyReasonNotFound = "copy_reason.not_found";
inline constexpr std::string_view kCopyReasonUnsafeName = "copy_reason.unsafe_name";

// How numbers are written.
inline constexpr std::string_view kNumberDecimalPoint = "number.decimal_point";
inline constexpr std::string_view kNumberGroupSeparator = "number.group_separator";

// The lines of a sync plan.
inline constexpr std::string_view kPlanCannotCopy = "plan.cannot_copy";
inline constexpr std::string_view kPlanConvert = "plan.convert";
inline constexpr std::string_view kPlanNoFileOfItsOwn = "plan.no_file_of_its_own";
inline constexpr std::string_view kPlanFolderMissing = "plan.folder_missing";
inline constexpr std::string_view kPlanFreeAfter = "plan.free_after";
inline constexpr std::string_view kPlanListSeparator = "plan.list_separator";
inline constexpr std::string_view kPlanSelected = "plan.selected";
inline constexpr std::string_view kPlanSelectedOne = "plan.selected_one";
inline constexpr std::string_view kPlanSeparator = "plan.separator";
inline constexpr std::string_view kPlanSync = "plan.sync";
inline constexpr std::string_view kPlanUpdate = "plan.update";
inline constexpr std::string_view kPlanMove = "plan.move";
inline constexpr std::string_view kPlanWillNotFit = "plan.will_not_fit";
inline constexpr std::string_view kPlanFolderIsNoFolder = "plan.folder_is_no_folder";

// Byte sizes, with their units.
inline constexpr std::string_view kSizeBytes = "size.bytes";
inline constexpr std::string_view kSizeGb = "size.gb";
inline constexpr std::string_view kSizeKb = "size.kb";
inline constexpr std::string_view kSizeMb = "size.mb";
inline constexpr std::string_view kSizeTb = "size.tb";

// How long a copy has left.
inline constexpr std::string_view kTimeLeftHours = "time.left_hours";
inline constexpr std::string_view kTimeLeftMinute = "time.left_minute";
inline constexpr std::string_view kTimeLeftMinutes = "time.left_minutes";
inline constexpr std::string_view kTimeLeftUnderMinute = "time.left_under_minute";

}  // namespace text

}  // namespace quarrow::core
