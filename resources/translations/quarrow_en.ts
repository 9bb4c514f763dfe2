<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="view.description">
        <source>Choose the playlists and artists to take along, then press Export. Quarrow writes a new, smaller library file of them, and with Synchronize on it also keeps a folder of copies of their music in step.</source>
        <translation>Choose the playlists and artists to take along, then press Export. Quarrow writes a new, smaller library file of them, and with Synchronize on it also keeps a folder of copies of their music in step.</translation>
    </message>
    <message id="view.tab.playlist">
        <source>Playlists</source>
        <translation>Playlists</translation>
    </message>
    <message id="view.tab.artist">
        <source>Artists</source>
        <translation>Artists</translation>
    </message>
    <message id="view.table.playlist">
        <source>Playlist</source>
        <translation>Playlist</translation>
    </message>
    <message id="view.table.artist">
        <source>Artist</source>
        <translation>Artist</translation>
    </message>
    <message id="view.button.extract">
        <source>E&amp;xport</source>
        <translation>E&amp;xport</translation>
    </message>
    <message id="view.button.refresh">
        <source>&amp;Refresh</source>
        <translation>&amp;Refresh</translation>
    </message>
    <message id="view.button.synchronize">
        <source>&amp;Synchronize music folder</source>
        <translation>&amp;Synchronize music folder</translation>
    </message>
    <message id="view.button.playlist_files">
        <source>&amp;Playlist files for players</source>
        <translation>&amp;Playlist files for players</translation>
    </message>
    <message id="view.tooltip.playlist_files">
        <source>When synchronizing, also write an M3U8 playlist file for each exported playlist into the music folder, for car stereos, phones and other players.</source>
        <translation>When synchronizing, also write an M3U8 playlist file for each exported playlist into the music folder, for car stereos, phones and other players.</translation>
    </message>
    <message id="view.button.readable_names">
        <source>Readable file na&amp;mes</source>
        <translation>Readable file na&amp;mes</translation>
    </message>
    <message id="view.tooltip.readable_names">
        <source>When synchronizing, lay the copies out as Artist/Album/01 Title, for players that browse by folder and file name, instead of naming them after the tracks' ids; the next export moves the copies.</source>
        <translation>When synchronizing, lay the copies out as Artist/Album/01 Title, for players that browse by folder and file name, instead of naming them after the tracks' ids; the next export moves the copies.</translation>
    </message>
    <message id="view.button.choose_folder">
        <source>Choose Fol&amp;der…</source>
        <translation>Choose Fol&amp;der…</translation>
    </message>
    <message id="message.title.question">
        <source>Quarrow</source>
        <translation>Quarrow</translation>
    </message>
    <message id="message.choose_library">
        <source>Which iTunes library should Quarrow read? Choose the library file (usually “iTunes Library.xml” or “iTunes Music Library.xml”).</source>
        <translation>Which iTunes library should Quarrow read? Choose the library file (usually “iTunes Library.xml” or “iTunes Music Library.xml”).</translation>
    </message>
    <message id="choose_library">
        <source>Choose Library…</source>
        <translation>Choose Library…</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message id="message.synchronize_folder">
        <source>With Synchronize on, every export also updates a folder with copies of the selected music: copies of music you no longer select are deleted from it, and new copies are added. Use a folder that holds nothing else.</source>
        <translation>With Synchronize on, every export also updates a folder with copies of the selected music: copies of music you no longer select are deleted from it, and new copies are added. Use a folder that holds nothing else.</translation>
    </message>
    <message id="ok">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="status.wait">
        <source>Please wait…</source>
        <translation>Please wait…</translation>
    </message>
    <message id="message.title.success">
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message id="message.title.error">
        <source>Something went wrong</source>
        <translation>Something went wrong</translation>
    </message>
    <message id="status.check_itunes">
        <source>Checking whether iTunes is running</source>
        <translation>Checking whether iTunes is running</translation>
    </message>
    <message id="message.itunes_open">
        <source>iTunes is running. Quit iTunes so that its library file is complete, then press Refresh.</source>
        <translation>iTunes is running. Quit iTunes so that its library file is complete, then press Refresh.</translation>
    </message>
    <message id="status.check_folders">
        <source>Looking for the iTunes library</source>
        <translation>Looking for the iTunes library</translation>
    </message>
    <message id="message.source_library_not_found">
        <source>The iTunes library file “%1” could not be found. Check that it still exists, or choose another library file.</source>
        <translation>The iTunes library file “%1” could not be found. Check that it still exists, or choose another library file.</translation>
    </message>
    <message id="status.read_source_library">
        <source>Reading the iTunes library</source>
        <translation>Reading the iTunes library</translation>
    </message>
    <message id="message.read_source_library_failed">
        <source>The iTunes library file “%1” could not be read. It may be damaged or not be an iTunes library at all.</source>
        <translation>The iTunes library file “%1” could not be read. It may be damaged or not be an iTunes library at all.</translation>
    </message>
    <message id="status.read_target_library">
        <source>Reading the last export</source>
        <translation>Reading the last export</translation>
    </message>
    <message id="status.collect_information">
        <source>Collecting playlists and artists</source>
        <translation>Collecting playlists and artists</translation>
    </message>
    <message id="status.search_to_copy">
        <source>Collecting the selected tracks</source>
        <translation>Collecting the selected tracks</translation>
    </message>
    <message id="status.create_playlist">
        <source>Creating the playlist of all exported tracks</source>
        <translation>Creating the playlist of all exported tracks</translation>
    </message>
    <message id="status.create_library">
        <source>Creating the new library</source>
        <translation>Creating the new library</translation>
    </message>
    <message id="status.remove_unused">
        <source>Removing music that is no longer selected</source>
        <translation>Removing music that is no longer selected</translation>
    </message>
    <message id="status.move_copies">
        <source>Moving copies to their new names</source>
        <translation>Moving copies to their new names</translation>
    </message>
    <message id="message.cant_remove">
        <source>Could not remove %1</source>
        <translation>Could not remove %1</translation>
    </message>
    <message id="status.prepare_copy">
        <source>Finding the music to copy</source>
        <translation>Finding the music to copy</translation>
    </message>
    <message id="status.copy_files">
        <source>Copying music</source>
        <translation>Copying music</translation>
    </message>
    <message id="status.copy_file">
        <source>Copying file %1 of %2</source>
        <translation>Copying file %1 of %2</translation>
    </message>
    <message id="message.cant_copy">
        <source>Could not copy %1</source>
        <translation>Could not copy %1</translation>
    </message>
    <message id="status.write_playlists">
        <source>Writing the playlist files</source>
        <translation>Writing the playlist files</translation>
    </message>
    <message id="message.cant_write_playlist">
        <source>Could not write the playlist file %1</source>
        <translation>Could not write the playlist file %1</translation>
    </message>
    <message id="status.convert_file">
        <source>Converting file %1 of %2</source>
        <translation>Converting file %1 of %2</translation>
    </message>
    <message id="message.cant_convert">
        <source>Could not convert %1: %2</source>
        <translation>Could not convert %1: %2</translation>
    </message>
    <message id="message.copy_not_ours">
        <source>Could not convert %1: the file %2 in the export folder has the name of its copy, but Quarrow did not make it; move it elsewhere and export again</source>
        <translation>Could not convert %1: the file %2 in the export folder has the name of its copy, but Quarrow did not make it; move it elsewhere and export again</translation>
    </message>
    <message id="message.cant_write_record">
        <source>Could not write the record of copies %1; the next export takes the copies missing from it for files Quarrow did not make</source>
        <translation>Could not write the record of copies %1; the next export takes the copies missing from it for files Quarrow did not make</translation>
    </message>
    <message id="message.stopped_by_signal">
        <source>Stopped by %1: the running helpers were ended and their temporary files removed; the copies made so far stay in the export folder, listed in its record, and serve the next run; the exported library was not written</source>
        <translation>Stopped by %1: the running helpers were ended and their temporary files removed; the copies made so far stay in the export folder, listed in its record, and serve the next run; the exported library was not written</translation>
    </message>
    <message id="message.copy_of_other_export">
        <source>Could not convert %1: its copy %2 in the export folder was made for another export, in another format or at another bit rate, and is left to it; give each export a folder of its own</source>
        <translation>Could not convert %1: its copy %2 in the export folder was made for another export, in another format or at another bit rate, and is left to it; give each export a folder of its own</translation>
    </message>
    <message id="message.copy_name_taken">
        <source>Could not copy %1: the name of its copy, %2, differs only in letter case from %3 in the export folder</source>
        <translation>Could not copy %1: the name of its copy, %2, differs only in letter case from %3 in the export folder</translation>
    </message>
    <message id="status.write_library">
        <source>Saving the new library</source>
        <translation>Saving the new library</translation>
    </message>
    <message id="message.extract_success">
        <source>The library was exported.</source>
        <translation>The library was exported.</translation>
    </message>
    <message id="message.extract_problem">
        <source>The library was exported, but some files of the music folder could not be copied, written or removed.</source>
        <translation>The library was exported, but some files of the music folder could not be copied, written or removed.</translation>
    </message>
    <message id="message.write_library_failed">
        <source>The new library file could not be saved (%1); the file at that place is unchanged. The export folder may already hold the music of the new selection: export again once the cause is fixed, for instance once the disk has room.</source>
        <translation>The new library file could not be saved (%1); the file at that place is unchanged. The export folder may already hold the music of the new selection: export again once the cause is fixed, for instance once the disk has room.</translation>
    </message>
    <message id="message.write_library_failed_no_sync">
        <source>The new library file could not be saved (%1); the file at that place is unchanged. Export again once the cause is fixed, for instance once the disk has room.</source>
        <translation>The new library file could not be saved (%1); the file at that place is unchanged. Export again once the cause is fixed, for instance once the disk has room.</translation>
    </message>
    <message id="message.cant_copy_changed">
        <source>Could not copy %1: the file changed while it was copied</source>
        <translation>Could not copy %1: the file changed while it was copied</translation>
    </message>
    <message id="message.output_is_source">
        <source>The exported library cannot be saved over the iTunes library it is made from. Nothing was changed; choose another file to save it to.</source>
        <translation>The exported library cannot be saved over the iTunes library it is made from. Nothing was changed; choose another file to save it to.</translation>
    </message>
    <message id="message.cant_save_there">
        <source>The new library cannot be saved at that place. Nothing was changed; check that the folder exists and that you may write to it.</source>
        <translation>The new library cannot be saved at that place. Nothing was changed; check that the folder exists and that you may write to it.</translation>
    </message>
    <message id="status.wait_for_other_export">
        <source>Waiting for another export</source>
        <translation>Waiting for another export</translation>
    </message>
    <message id="message.export_folder_changed">
        <source>The export folder changed after the question was answered. Nothing was changed; export again to see what the export will do now.</source>
        <translation>The export folder changed after the question was answered. Nothing was changed; export again to see what the export will do now.</translation>
    </message>
    <message id="message.export_busy">
        <source>Another export is working with the same export folder or library file. Nothing was changed; export again once it has finished.</source>
        <translation>Another export is working with the same export folder or library file. Nothing was changed; export again once it has finished.</translation>
    </message>
    <message id="view.music.found">
        <source>Music of this library: %1, found at %2</source>
        <translation>Music of this library: %1, found at %2</translation>
    </message>
    <message id="view.music.not_found">
        <source>Music of this library: %1, not found on this computer</source>
        <translation>Music of this library: %1, not found on this computer</translation>
    </message>
    <message id="view.music.count">
        <source>%1 of %2 found</source>
        <translation>%1 of %2 found</translation>
    </message>
    <message id="view.music.counting">
        <source>looking for the files…</source>
        <translation>looking for the files…</translation>
    </message>
    <message id="view.button.locate_music">
        <source>&amp;Locate…</source>
        <translation>&amp;Locate…</translation>
    </message>
    <message id="view.panel.locate_music">
        <source>Where is %1 on this computer?</source>
        <translation>Where is %1 on this computer?</translation>
    </message>
    <message id="message.location_base_invalid">
        <source>The location base “%1” is neither a file: URL nor an absolute path, so nothing was exported. Correct it in the preferences.</source>
        <translation>The location base “%1” is neither a file: URL nor an absolute path, so nothing was exported. Correct it in the preferences.</translation>
    </message>
    <message id="message.setting_unusable">
        <source>The setting “%1” holds “%2”, which Quarrow cannot use, so nothing was exported. Correct it in the preferences or in the settings file.</source>
        <translation>The setting “%1” holds “%2”, which Quarrow cannot use, so nothing was exported. Correct it in the preferences or in the settings file.</translation>
    </message>
    <message id="view.convert.enable">
        <source>Con&amp;vert lossless files to</source>
        <translation>Con&amp;vert lossless files to</translation>
    </message>
    <message id="view.convert.format.mp3">
        <source>MP3</source>
        <translation>MP3</translation>
    </message>
    <message id="view.convert.format.aac">
        <source>AAC (.m4a)</source>
        <translation>AAC (.m4a)</translation>
    </message>
    <message id="view.convert.format.opus">
        <source>Opus</source>
        <translation>Opus</translation>
    </message>
    <message id="view.convert.bit_rate">
        <source>%1 kbit/s</source>
        <translation>%1 kbit/s</translation>
    </message>
    <message id="view.convert.above">
        <source>Also convert MP3 and AAC files a&amp;bove this bit rate</source>
        <translation>Also convert MP3 and AAC files a&amp;bove this bit rate</translation>
    </message>
    <message id="view.convert.help">
        <source>While synchronizing, FLAC, Apple Lossless, WAV and AIFF files, and formats few players know, are converted with ffmpeg into copies that keep their tags and cover art. Other files are copied as they are.</source>
        <translation>While synchronizing, FLAC, Apple Lossless, WAV and AIFF files, and formats few players know, are converted with ffmpeg into copies that keep their tags and cover art. Other files are copied as they are.</translation>
    </message>
    <message id="view.convert.no_ffmpeg">
        <source>ffmpeg is not installed, so no file can be converted.</source>
        <translation>ffmpeg is not installed, so no file can be converted.</translation>
    </message>
    <message id="view.convert.above.help">
        <source>MP3 and AAC files (and Opus files, when converting to Opus) above the chosen bit rate are converted too; without this they are copied as they are.</source>
        <translation>MP3 and AAC files (and Opus files, when converting to Opus) above the chosen bit rate are converted too; without this they are copied as they are.</translation>
    </message>
    <message id="view.button.select_all">
        <source>Select &amp;All</source>
        <translation>Select &amp;All</translation>
    </message>
    <message id="view.button.select_none">
        <source>Select &amp;None</source>
        <translation>Select &amp;None</translation>
    </message>
    <message id="view.button.stop">
        <source>S&amp;top</source>
        <translation>S&amp;top</translation>
    </message>
    <message id="view.tab.playlist_count">
        <source>Playlists (%1 of %2)</source>
        <translation>Playlists (%1 of %2)</translation>
    </message>
    <message id="view.tab.artist_count">
        <source>Artists (%1 of %2)</source>
        <translation>Artists (%1 of %2)</translation>
    </message>
    <message id="view.filter.playlist">
        <source>Filter playlists</source>
        <translation>Filter playlists</translation>
    </message>
    <message id="view.filter.artist">
        <source>Filter artists</source>
        <translation>Filter artists</translation>
    </message>
    <message id="view.filter.shown">
        <source>%1 shown</source>
        <translation>%1 shown</translation>
    </message>
    <message id="view.table.weight">
        <source>Tracks · size</source>
        <translation>Tracks · size</translation>
    </message>
    <message id="view.weight.one">
        <source>%1 track · %2</source>
        <translation>%1 track · %2</translation>
    </message>
    <message id="view.weight.many">
        <source>%1 tracks · %2</source>
        <translation>%1 tracks · %2</translation>
    </message>
    <message id="view.no_artist">
        <source>(no artist)</source>
        <translation>(no artist)</translation>
    </message>
    <message id="view.no_name">
        <source>(no name)</source>
        <translation>(no name)</translation>
    </message>
    <message id="menu.file">
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message id="menu.edit">
        <source>&amp;Edit</source>
        <translation>&amp;Edit</translation>
    </message>
    <message id="menu.help">
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message id="action.choose_library">
        <source>&amp;Choose Library…</source>
        <translation>&amp;Choose Library…</translation>
    </message>
    <message id="action.extract">
        <source>&amp;Export</source>
        <translation>&amp;Export</translation>
    </message>
    <message id="action.refresh">
        <source>&amp;Refresh</source>
        <translation>&amp;Refresh</translation>
    </message>
    <message id="action.show_export_folder">
        <source>&amp;Show Export Folder</source>
        <translation>&amp;Show Export Folder</translation>
    </message>
    <message id="action.quit">
        <source>&amp;Quit</source>
        <translation>&amp;Quit</translation>
    </message>
    <message id="action.select_all">
        <source>Select &amp;All</source>
        <translation>Select &amp;All</translation>
    </message>
    <message id="action.select_none">
        <source>Select &amp;None</source>
        <translation>Select &amp;None</translation>
    </message>
    <message id="action.find">
        <source>&amp;Find</source>
        <translation>&amp;Find</translation>
    </message>
    <message id="action.preferences">
        <source>&amp;Preferences…</source>
        <translation>&amp;Preferences…</translation>
    </message>
    <message id="action.about">
        <source>&amp;About Quarrow</source>
        <translation>&amp;About Quarrow</translation>
    </message>
    <message id="tip.extract">
        <source>Write a new library file of the ticked playlists and artists (Ctrl+E or Return)</source>
        <translation>Write a new library file of the ticked playlists and artists (Ctrl+E or Return)</translation>
    </message>
    <message id="tip.refresh">
        <source>Read the iTunes library and the last export again (F5)</source>
        <translation>Read the iTunes library and the last export again (F5)</translation>
    </message>
    <message id="tip.synchronize">
        <source>Keep a folder of copies of the ticked music in step with every export</source>
        <translation>Keep a folder of copies of the ticked music in step with every export</translation>
    </message>
    <message id="tip.choose_folder">
        <source>Choose the folder that holds the copies of the music</source>
        <translation>Choose the folder that holds the copies of the music</translation>
    </message>
    <message id="tip.stop">
        <source>Stop the export after the file being copied; nothing is saved (Escape)</source>
        <translation>Stop the export after the file being copied; nothing is saved (Escape)</translation>
    </message>
    <message id="tip.filter">
        <source>Show only the rows whose names contain this text (Ctrl+F)</source>
        <translation>Show only the rows whose names contain this text (Ctrl+F)</translation>
    </message>
    <message id="tip.select_all">
        <source>Tick every row shown (Ctrl+A)</source>
        <translation>Tick every row shown (Ctrl+A)</translation>
    </message>
    <message id="tip.select_none">
        <source>Untick every row shown (Ctrl+Shift+A)</source>
        <translation>Untick every row shown (Ctrl+Shift+A)</translation>
    </message>
    <message id="tip.table.playlist">
        <source>Tick the playlists to export. Space ticks the current row.</source>
        <translation>Tick the playlists to export. Space ticks the current row.</translation>
    </message>
    <message id="tip.table.artist">
        <source>Tick the artists whose tracks to export. Space ticks the current row.</source>
        <translation>Tick the artists whose tracks to export. Space ticks the current row.</translation>
    </message>
    <message id="tip.tabs">
        <source>Ticked rows of all rows</source>
        <translation>Ticked rows of all rows</translation>
    </message>
    <message id="tip.export_folder">
        <source>%1
Click to open this folder in the file manager.</source>
        <translation>%1
Click to open this folder in the file manager.</translation>
    </message>
    <message id="access.export_folder">
        <source>Export folder %1</source>
        <translation>Export folder %1</translation>
    </message>
    <message id="access.progress">
        <source>Progress</source>
        <translation>Progress</translation>
    </message>
    <message id="access.status">
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message id="status.stopping">
        <source>Stopping after the file being copied</source>
        <translation>Stopping after the file being copied</translation>
    </message>
    <message id="message.stop_export">
        <source>An export is running. Stop it?

Stopping saves nothing: the last export file stays as it was, and the copies made so far stay in the export folder.</source>
        <translation>An export is running. Stop it?

Stopping saves nothing: the last export file stays as it was, and the copies made so far stay in the export folder.</translation>
    </message>
    <message id="button.stop_export">
        <source>Stop Export</source>
        <translation>Stop Export</translation>
    </message>
    <message id="button.continue_export">
        <source>Continue Export</source>
        <translation>Continue Export</translation>
    </message>
    <message id="message.refresh_discards">
        <source>You changed ticks since the last export. Reading the library again brings back the ticks of the last export and drops your changes.</source>
        <translation>You changed ticks since the last export. Reading the library again brings back the ticks of the last export and drops your changes.</translation>
    </message>
    <message id="button.reload">
        <source>Read Again</source>
        <translation>Read Again</translation>
    </message>
    <message id="button.open_preferences">
        <source>Open &amp;Preferences</source>
        <translation>Open &amp;Preferences</translation>
    </message>
    <message id="message.export_folder_missing">
        <source>Synchronizing is on, but the export folder “%1” is not there (is a drive missing?).

Choose the folder for the copies of your music, or turn synchronizing off.</source>
        <translation>Synchronizing is on, but the export folder “%1” is not there (is a drive missing?).

Choose the folder for the copies of your music, or turn synchronizing off.</translation>
    </message>
    <message id="button.turn_off_synchronize">
        <source>Turn Off Synchronizing</source>
        <translation>Turn Off Synchronizing</translation>
    </message>
    <message id="message.title.about">
        <source>About Quarrow</source>
        <translation>About Quarrow</translation>
    </message>
    <message id="message.about">
        <source>Quarrow %1

Takes a part of your iTunes library with you: the playlists and artists you tick, as a smaller library file and, if you like, a folder of copies of their music.

Free software under the GNU General Public License, version 3 or later.</source>
        <translation>Quarrow %1

Takes a part of your iTunes library with you: the playlists and artists you tick, as a smaller library file and, if you like, a folder of copies of their music.

Free software under the GNU General Public License, version 3 or later.</translation>
    </message>
    <message id="message.reason">
        <source>%1.</source>
        <translation>%1.</translation>
    </message>
    <message id="message.reason_at_line">
        <source>%1, at line %2.</source>
        <translation>%1, at line %2.</translation>
    </message>
    <message id="reason.file_not_found">
        <source>There is no such file</source>
        <translation>There is no such file</translation>
    </message>
    <message id="reason.file_unreadable">
        <source>The file cannot be read (no permission, or a read error)</source>
        <translation>The file cannot be read (no permission, or a read error)</translation>
    </message>
    <message id="reason.not_property_list">
        <source>The file is not an XML property list</source>
        <translation>The file is not an XML property list</translation>
    </message>
    <message id="reason.truncated">
        <source>The file ends too early</source>
        <translation>The file ends too early</translation>
    </message>
    <message id="reason.not_dictionary">
        <source>The file holds no library dictionary</source>
        <translation>The file holds no library dictionary</translation>
    </message>
    <message id="reason.bad_entity">
        <source>The file holds an unknown entity reference</source>
        <translation>The file holds an unknown entity reference</translation>
    </message>
    <message id="reason.bad_utf8">
        <source>The file holds text that is not valid UTF-8</source>
        <translation>The file holds text that is not valid UTF-8</translation>
    </message>
    <message id="reason.too_deep">
        <source>The file nests its values too deeply</source>
        <translation>The file nests its values too deeply</translation>
    </message>
    <message id="reason.number_out_of_range">
        <source>The file holds a number that is too large</source>
        <translation>The file holds a number that is too large</translation>
    </message>
    <message id="reason.bad_value">
        <source>The file holds a malformed number, date or data value</source>
        <translation>The file holds a malformed number, date or data value</translation>
    </message>
    <message id="reason.too_large">
        <source>The file is too large</source>
        <translation>The file is too large</translation>
    </message>
    <message id="reason.not_a_file">
        <source>This is not a regular file</source>
        <translation>This is not a regular file</translation>
    </message>
    <message id="preferences.title">
        <source>Preferences</source>
        <translation>Preferences</translation>
    </message>
    <message id="preferences.location_base">
        <source>Export folder's &amp;address:</source>
        <translation>Export folder's &amp;address:</translation>
    </message>
    <message id="preferences.location_base.placeholder">
        <source>file://localhost/E:/Music/</source>
        <translation>file://localhost/E:/Music/</translation>
    </message>
    <message id="preferences.location_base.tip">
        <source>The file: URL under which the export folder is seen where the exported library is used</source>
        <translation>The file: URL under which the export folder is seen where the exported library is used</translation>
    </message>
    <message id="preferences.location_base.hint">
        <source>Where the exported library is used, for example on another computer, the export folder may have another address. Leave it empty to use the folder's address on this computer.</source>
        <translation>Where the exported library is used, for example on another computer, the export folder may have another address. Leave it empty to use the folder's address on this computer.</translation>
    </message>
    <message id="preferences.location_base.problem">
        <source>Enter the file: URL of a folder, such as file://localhost/E:/Music/, or its path as that computer writes it, such as E:\Music, or leave the field empty.</source>
        <translation>Enter the file: URL of a folder, such as file://localhost/E:/Music/, or its path as that computer writes it, such as E:\Music, or leave the field empty.</translation>
    </message>
    <message id="help.window.description">
        <source>Lists the playlists and artists of an iTunes library and exports the ticked ones into a smaller library, optionally with a folder of their music.</source>
        <translation>Lists the playlists and artists of an iTunes library and exports the ticked ones into a smaller library, optionally with a folder of their music.</translation>
    </message>
    <message id="help.value.file">
        <source>file</source>
        <translation>file</translation>
    </message>
    <message id="help.window.choose_library">
        <source>Ask which library file to read before the window opens (as holding Alt at launch does).</source>
        <translation>Ask which library file to read before the window opens (as holding Alt at launch does).</translation>
    </message>
    <message id="help.window.settings">
        <source>Keep the settings in &lt;file&gt; instead of the user's settings.</source>
        <translation>Keep the settings in &lt;file&gt; instead of the user's settings.</translation>
    </message>
    <message id="help.window.source">
        <source>Read the library &lt;file&gt; in this run instead of the stored one.</source>
        <translation>Read the library &lt;file&gt; in this run instead of the stored one.</translation>
    </message>
    <message id="help.window.target">
        <source>Take &lt;file&gt; as the last export in this run instead of the stored one.</source>
        <translation>Take &lt;file&gt; as the last export in this run instead of the stored one.</translation>
    </message>
    <message id="help.cli.info">
        <source>print the number of tracks, playlists and artists of a library file</source>
        <translation>print the number of tracks, playlists and artists of a library file</translation>
    </message>
    <message id="help.cli.rewrite">
        <source>read a library file and write the same tree to another file</source>
        <translation>read a library file and write the same tree to another file</translation>
    </message>
    <message id="help.cli.list">
        <source>load the libraries and print the playlists and artists with their ticks</source>
        <translation>load the libraries and print the playlists and artists with their ticks</translation>
    </message>
    <message id="help.cli.extract">
        <source>write an exported library of the chosen playlists and artists</source>
        <translation>write an exported library of the chosen playlists and artists</translation>
    </message>
    <message id="help.cli.resync">
        <source>extract again what the last export holds, with the stored settings</source>
        <translation>extract again what the last export holds, with the stored settings</translation>
    </message>
    <message id="help.cli.description">
        <source>Exports a part of an iTunes library.</source>
        <translation>Exports a part of an iTunes library.</translation>
    </message>
    <message id="help.cli.commands">
        <source>Commands:</source>
        <translation>Commands:</translation>
    </message>
    <message id="help.cli.more">
        <source>Run 'quarrow-cli COMMAND --help' for the options of a command.</source>
        <translation>Run 'quarrow-cli COMMAND --help' for the options of a command.</translation>
    </message>
    <message id="help.cli.command">
        <source>The command to run.</source>
        <translation>The command to run.</translation>
    </message>
    <message id="help.cli.option.settings">
        <source>Read the settings from this file instead of the application's store.</source>
        <translation>Read the settings from this file instead of the application's store.</translation>
    </message>
    <message id="help.cli.option.quiet">
        <source>Do not print status lines.</source>
        <translation>Do not print status lines.</translation>
    </message>
    <message id="help.cli.extract.description">
        <source>Loads the libraries as 'list' does, ticks the given playlists and artists and writes an exported library of them. With --sync the export folder is brought in step: copies of tracks no longer selected are removed and the selected tracks' files copied. Exit status: 0 done, 3 done but some files could not be copied or removed (each is printed), 1 failed, 2 unknown playlist or artist (nothing written).</source>
        <translation>Loads the libraries as 'list' does, ticks the given playlists and artists and writes an exported library of them. With --sync the export folder is brought in step: copies of tracks no longer selected are removed and the selected tracks' files copied. Exit status: 0 done, 3 done but some files could not be copied or removed (each is printed), 1 failed, 2 unknown playlist or artist (nothing written).</translation>
    </message>
    <message id="help.cli.option.source">
        <source>The source library file.</source>
        <translation>The source library file.</translation>
    </message>
    <message id="help.cli.option.target_extract">
        <source>The exported library of the last export; also where to write without --output.</source>
        <translation>The exported library of the last export; also where to write without --output.</translation>
    </message>
    <message id="help.cli.option.output">
        <source>Write the exported library here.</source>
        <translation>Write the exported library here.</translation>
    </message>
    <message id="help.cli.option.playlist">
        <source>Tick the playlist with this persistent id (repeatable).</source>
        <translation>Tick the playlist with this persistent id (repeatable).</translation>
    </message>
    <message id="help.cli.option.without_artist">
        <source>Tick the tracks without an artist, the row '(no artist)'.</source>
        <translation>Tick the tracks without an artist, the row '(no artist)'.</translation>
    </message>
    <message id="help.cli.option.artist">
        <source>Tick the artist with this name (repeatable).</source>
        <translation>Tick the artist with this name (repeatable).</translation>
    </message>
    <message id="help.cli.option.keep_selection">
        <source>Keep the rows ticked from the last export ticked too.</source>
        <translation>Keep the rows ticked from the last export ticked too.</translation>
    </message>
    <message id="help.cli.option.sync">
        <source>Synchronize, with DIR as the export folder.</source>
        <translation>Synchronize, with DIR as the export folder.</translation>
    </message>
    <message id="help.cli.option.no_sync">
        <source>Do not synchronize.</source>
        <translation>Do not synchronize.</translation>
    </message>
    <message id="help.cli.option.m3u8">
        <source>When synchronizing, also write an M3U8 playlist file for players into the export folder for each exported playlist.</source>
        <translation>When synchronizing, also write an M3U8 playlist file for players into the export folder for each exported playlist.</translation>
    </message>
    <message id="help.cli.option.no_m3u8">
        <source>Write no playlist files; those written by earlier runs are removed when synchronizing.</source>
        <translation>Write no playlist files; those written by earlier runs are removed when synchronizing.</translation>
    </message>
    <message id="help.cli.option.copy_names">
        <source>Name the copies in the export folder after the tracks' persistent ids (ids), or lay them out as Artist/Album/01 Title (readable); without it the setting says.</source>
        <translation>Name the copies in the export folder after the tracks' persistent ids (ids), or lay them out as Artist/Album/01 Title (readable); without it the setting says.</translation>
    </message>
    <message id="help.cli.info.description">
        <source>Reads a library file and prints its number of tracks, playlists and distinct artists, its music folder as the library names it and where that is on this computer, the rule that finds it, and how many of the tracks' files are found here.</source>
        <translation>Reads a library file and prints its number of tracks, playlists and distinct artists, its music folder as the library names it and where that is on this computer, the rule that finds it, and how many of the tracks' files are found here.</translation>
    </message>
    <message id="help.cli.argument.library">
        <source>The library file to read.</source>
        <translation>The library file to read.</translation>
    </message>
    <message id="help.cli.rewrite.description">
        <source>Reads a library file and writes the same tree to another file, atomically; on failure the file at OUT is left as it was.</source>
        <translation>Reads a library file and writes the same tree to another file, atomically; on failure the file at OUT is left as it was.</translation>
    </message>
    <message id="help.cli.argument.output">
        <source>The file to write.</source>
        <translation>The file to write.</translation>
    </message>
    <message id="help.cli.list.description">
        <source>Loads the source library and the last export, and prints the playlists and artists in list order with their ticks. Without --source or --target the stored settings name the files; the settings are only read, never written.</source>
        <translation>Loads the source library and the last export, and prints the playlists and artists in list order with their ticks. Without --source or --target the stored settings name the files; the settings are only read, never written.</translation>
    </message>
    <message id="help.cli.option.target">
        <source>The exported library of the last export.</source>
        <translation>The exported library of the last export.</translation>
    </message>
    <message id="help.cli.option.json">
        <source>Print the lists as JSON.</source>
        <translation>Print the lists as JSON.</translation>
    </message>
    <message id="message.export_stopped">
        <source>The export was stopped. Nothing was saved: the last export file is as it was, and the copies made so far stay in the export folder.</source>
        <translation>The export was stopped. Nothing was saved: the last export file is as it was, and the copies made so far stay in the export folder.</translation>
    </message>
    <message id="help.cli.option.json_info">
        <source>Print the same as one JSON object.</source>
        <translation>Print the same as one JSON object.</translation>
    </message>
    <message id="help.cli.option.map">
        <source>Find the music that the library names under FROM (as the other computer writes it: C:\Users\anna\Music, /Users/anna/Music or a file: URL) in the folder TO here (repeatable; tried in order, before the stored rules).</source>
        <translation>Find the music that the library names under FROM (as the other computer writes it: C:\Users\anna\Music, /Users/anna/Music or a file: URL) in the folder TO here (repeatable; tried in order, before the stored rules).</translation>
    </message>
    <message id="help.cli.option.location_base">
        <source>Name the export folder in the exported library by URL, as the computer that uses the export sees it (file://localhost/E:/Music/ for a stick on Windows, file:///Volumes/STICK/Music/ on macOS); the default is the folder's own URL.</source>
        <translation>Name the export folder in the exported library by URL, as the computer that uses the export sees it (file://localhost/E:/Music/ for a stick on Windows, file:///Volumes/STICK/Music/ on macOS); the default is the folder's own URL.</translation>
    </message>
    <message id="tip.locate_music">
        <source>Choose the folder on this computer that holds this library's music; Quarrow keeps it for this library</source>
        <translation>Choose the folder on this computer that holds this library's music; Quarrow keeps it for this library</translation>
    </message>
    <message id="help.cli.option.convert">
        <source>While synchronizing, convert lossless and unusual formats into FORMAT (mp3, aac or opus) at BITRATE kbit/s (default 192, 256 and 160), keeping tags and cover art.</source>
        <translation>While synchronizing, convert lossless and unusual formats into FORMAT (mp3, aac or opus) at BITRATE kbit/s (default 192, 256 and 160), keeping tags and cover art.</translation>
    </message>
    <message id="help.cli.option.convert_above">
        <source>With --convert, also convert MP3, AAC and Opus files above the bit rate.</source>
        <translation>With --convert, also convert MP3, AAC and Opus files above the bit rate.</translation>
    </message>
    <message id="help.cli.option.no_convert">
        <source>Copy every file as it is, whatever the settings say.</source>
        <translation>Copy every file as it is, whatever the settings say.</translation>
    </message>
    <message id="preferences.convert">
        <source>Converting copies while synchronizing</source>
        <translation>Converting copies while synchronizing</translation>
    </message>
    <message id="message.will_not_fit">
        <source>The music to copy needs %1, but the export folder's drive has only %2 free, even after removing the copies no longer selected. Nothing was changed.</source>
        <translation>The music to copy needs %1, but the export folder's drive has only %2 free, even after removing the copies no longer selected. Nothing was changed.</translation>
    </message>
    <message id="message.cant_remove_because">
        <source>Could not remove %1: %2</source>
        <translation>Could not remove %1: %2</translation>
    </message>
    <message id="message.cant_move_because">
        <source>Could not move %1 to %2: %3</source>
        <translation>Could not move %1 to %2: %3</translation>
    </message>
    <message id="message.record_damaged">
        <source>The record of the copies Quarrow made, %1, cannot be read, so no file in the export folder counts as Quarrow's: nothing was moved or removed, and what was missing was copied under free names.</source>
        <translation>The record of the copies Quarrow made, %1, cannot be read, so no file in the export folder counts as Quarrow's: nothing was moved or removed, and what was missing was copied under free names.</translation>
    </message>
    <message id="message.cant_copy_because">
        <source>Could not copy %1: %2</source>
        <translation>Could not copy %1: %2</translation>
    </message>
    <message id="message.no_file_of_its_own_one">
        <source>%1 track has no file to copy: a stream or a cloud track</source>
        <translation>%1 track has no file to copy: a stream or a cloud track</translation>
    </message>
    <message id="message.no_file_of_its_own">
        <source>%1 tracks have no file to copy: streams or cloud tracks</source>
        <translation>%1 tracks have no file to copy: streams or cloud tracks</translation>
    </message>
    <message id="status.copy_bytes">
        <source>%1 · %2 of %3</source>
        <translation>%1 · %2 of %3</translation>
    </message>
    <message id="status.copy_time_left">
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message id="number.group_separator">
        <source>,</source>
        <translation>,</translation>
    </message>
    <message id="number.decimal_point">
        <source>.</source>
        <translation>.</translation>
    </message>
    <message id="size.bytes">
        <source>%1 bytes</source>
        <translation>%1 bytes</translation>
    </message>
    <message id="size.kb">
        <source>%1 kB</source>
        <translation>%1 kB</translation>
    </message>
    <message id="size.mb">
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message id="size.gb">
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message id="size.tb">
        <source>%1 TB</source>
        <translation>%1 TB</translation>
    </message>
    <message id="time.left_under_minute">
        <source>less than a minute left</source>
        <translation>less than a minute left</translation>
    </message>
    <message id="time.left_minute">
        <source>about a minute left</source>
        <translation>about a minute left</translation>
    </message>
    <message id="time.left_minutes">
        <source>about %1 minutes left</source>
        <translation>about %1 minutes left</translation>
    </message>
    <message id="time.left_hours">
        <source>about %1 hours left</source>
        <translation>about %1 hours left</translation>
    </message>
    <message id="plan.selected_one">
        <source>%1 track, %2</source>
        <translation>%1 track, %2</translation>
    </message>
    <message id="plan.selected">
        <source>%1 tracks, %2</source>
        <translation>%1 tracks, %2</translation>
    </message>
    <message id="plan.sync">
        <source>copy %1 (%2)%3, remove %4 (%5), keep %6</source>
        <translation>copy %1 (%2)%3, remove %4 (%5), keep %6</translation>
    </message>
    <message id="plan.update">
        <source>update %1 (%2)</source>
        <translation>update %1 (%2)</translation>
    </message>
    <message id="plan.move">
        <source>move %1</source>
        <translation>move %1</translation>
    </message>
    <message id="plan.cannot_copy">
        <source>%1 cannot be copied</source>
        <translation>%1 cannot be copied</translation>
    </message>
    <message id="plan.free_after">
        <source>%1 free after</source>
        <translation>%1 free after</translation>
    </message>
    <message id="plan.will_not_fit">
        <source>will not fit: needs %1, only %2 free</source>
        <translation>will not fit: needs %1, only %2 free</translation>
    </message>
    <message id="plan.folder_missing">
        <source>the export folder is not there; is its drive connected?</source>
        <translation>the export folder is not there; is its drive connected?</translation>
    </message>
    <message id="plan.separator">
        <source> · </source>
        <translation> · </translation>
    </message>
    <message id="plan.list_separator">
        <source>, </source>
        <translation>, </translation>
    </message>
    <message id="plan.computing">
        <source>Working out what an export will do…</source>
        <translation>Working out what an export will do…</translation>
    </message>
    <message id="message.create_export_folder">
        <source>The export folder %1 is not there. Is its drive connected?

Create the folder and copy the music into it anyway?</source>
        <translation>The export folder %1 is not there. Is its drive connected?

Create the folder and copy the music into it anyway?</translation>
    </message>
    <message id="message.button.create_folder">
        <source>Create Folder</source>
        <translation>Create Folder</translation>
    </message>
    <message id="message.remove_many">
        <source>This export removes %1 of the %2 copies in the export folder. Go on?</source>
        <translation>This export removes %1 of the %2 copies in the export folder. Go on?</translation>
    </message>
    <message id="message.button.remove">
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message id="message.removing_many">
        <source>This export removes %1 of the %2 copies in the export folder.</source>
        <translation>This export removes %1 of the %2 copies in the export folder.</translation>
    </message>
    <message id="plan.folder_line">
        <source>Export folder: %1, %2 free now</source>
        <translation>Export folder: %1, %2 free now</translation>
    </message>
    <message id="plan.folder_line_missing">
        <source>Export folder: %1 (not there yet), %2 free on its drive</source>
        <translation>Export folder: %1 (not there yet), %2 free on its drive</translation>
    </message>
    <message id="help.cli.option.dry_run">
        <source>Print what the export would do, and change nothing.</source>
        <translation>Print what the export would do, and change nothing.</translation>
    </message>
    <message id="help.cli.option.json_plan">
        <source>With --dry-run, print the plan as JSON.</source>
        <translation>With --dry-run, print the plan as JSON.</translation>
    </message>
    <message id="help.cli.option.update_changed">
        <source>Copy a kept copy again when its track's file has changed in size or modification time.</source>
        <translation>Copy a kept copy again when its track's file has changed in size or modification time.</translation>
    </message>
    <message id="message.export_folder_not_there">
        <source>The export folder %1 is not there. Is its drive connected? Nothing was exported.</source>
        <translation>The export folder %1 is not there. Is its drive connected? Nothing was exported.</translation>
    </message>
    <message id="copy_reason.no_location">
        <source>it has no file in the library</source>
        <translation>it has no file in the library</translation>
    </message>
    <message id="copy_reason.not_a_file">
        <source>it is not a file on this computer</source>
        <translation>it is not a file on this computer</translation>
    </message>
    <message id="copy_reason.not_found">
        <source>not found on this computer</source>
        <translation>not found on this computer</translation>
    </message>
    <message id="copy_reason.unsafe_name">
        <source>its copy cannot have a safe name in the export folder</source>
        <translation>its copy cannot have a safe name in the export folder</translation>
    </message>
    <message id="copy_reason.copy_failed">
        <source>the copy failed</source>
        <translation>the copy failed</translation>
    </message>
    <message id="preferences.update_changed">
        <source>Copy again &amp;when a track's file has changed</source>
        <translation>Copy again &amp;when a track's file has changed</translation>
    </message>
    <message id="preferences.update_changed.tip">
        <source>When synchronizing, a copy whose track's file has since changed in size or modification time is copied again. Off, Quarrow never compares files and a kept copy stays as it is.</source>
        <translation>When synchronizing, a copy whose track's file has since changed in size or modification time is copied again. Off, Quarrow never compares files and a kept copy stays as it is.</translation>
    </message>
    <message id="plan.folder_is_no_folder">
        <source>the export folder is not a folder: a file has its name or the name of a folder above it</source>
        <translation>the export folder is not a folder: a file has its name or the name of a folder above it</translation>
    </message>
    <message id="message.export_folder_is_no_folder">
        <source>The export folder %1 is not a folder: a file has its name, or the name of a folder above it. Nothing was changed; choose another export folder.</source>
        <translation>The export folder %1 is not a folder: a file has its name, or the name of a folder above it. Nothing was changed; choose another export folder.</translation>
    </message>
    <message id="view.music.none_found">
        <source>Music of this library: %1, not found: none of its %3 files is in %2</source>
        <translation>Music of this library: %1, not found: none of its %3 files is in %2</translation>
    </message>
    <message id="message.locate_none_found">
        <source>None of the %1 files of this library's music is in %2.

Choose the folder that holds %3 on this computer.</source>
        <translation>None of the %1 files of this library's music is in %2.

Choose the folder that holds %3 on this computer.</translation>
    </message>
    <message id="button.choose_another_folder">
        <source>Choose Another Folder…</source>
        <translation>Choose Another Folder…</translation>
    </message>
    <message id="plan.convert">
        <source>convert %1 (about %2)</source>
        <translation>convert %1 (about %2)</translation>
    </message>
    <message id="plan.no_file_of_its_own">
        <source>%1 streams or cloud tracks without a file</source>
        <translation>%1 streams or cloud tracks without a file</translation>
    </message>
    <message id="message.extract_no_file_of_its_own">
        <source>The library was exported. %1.</source>
        <translation>The library was exported. %1.</translation>
    </message>
    <message id="dialog.title.source_library">
        <source>Choose your iTunes library</source>
        <translation>Choose your iTunes library</translation>
    </message>
    <message id="dialog.title.save">
        <source>Export the library as</source>
        <translation>Export the library as</translation>
    </message>
    <message id="dialog.title.export_folder">
        <source>Choose the export folder</source>
        <translation>Choose the export folder</translation>
    </message>
    <message id="dialog.filter.library">
        <source>iTunes library (*.xml)</source>
        <translation>iTunes library (*.xml)</translation>
    </message>
    <message id="dialog.filter.all">
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message id="message.replace_file">
        <source>“%1” already exists and is not the last export. Replace it?</source>
        <translation>“%1” already exists and is not the last export. Replace it?</translation>
    </message>
    <message id="button.replace">
        <source>Replace</source>
        <translation>Replace</translation>
    </message>
    <message id="message.title.welcome">
        <source>Welcome to Quarrow</source>
        <translation>Welcome to Quarrow</translation>
    </message>
    <message id="message.welcome">
        <source>Quarrow takes a part of your iTunes library with you: tick playlists and artists, and it writes a smaller library file of them and, if you like, keeps a folder of copies of their music in step, for a stick, a phone or another computer.</source>
        <translation>Quarrow takes a part of your iTunes library with you: tick playlists and artists, and it writes a smaller library file of them and, if you like, keeps a folder of copies of their music in step, for a stick, a phone or another computer.</translation>
    </message>
    <message id="message.welcome.where">
        <source>To begin, choose the library file of iTunes, “iTunes Library.xml”. iTunes keeps it in the iTunes folder of your music folder (Music/iTunes) and writes it when “Share iTunes Library XML with other applications” is ticked in its Advanced preferences; a copy from another computer does as well.

Quarrow looked for it at %1.</source>
        <translation>To begin, choose the library file of iTunes, “iTunes Library.xml”. iTunes keeps it in the iTunes folder of your music folder (Music/iTunes) and writes it when “Share iTunes Library XML with other applications” is ticked in its Advanced preferences; a copy from another computer does as well.

Quarrow looked for it at %1.</translation>
    </message>
    <message id="button.not_now">
        <source>Not Now</source>
        <translation>Not Now</translation>
    </message>
    <message id="message.export_folder_holds_server_playlists">
        <source>The export folder %1 holds playlists for a media server (it has %2). Nothing was changed; choose another export folder.</source>
        <translation>The export folder %1 holds playlists for a media server (it has %2). Nothing was changed; choose another export folder.</translation>
    </message>
    <message id="message.server_no_file_here">
        <source>%1 tracks of %2 have no file here</source>
        <translation>%1 tracks of %2 have no file here</translation>
    </message>
    <message id="message.server_no_file_here_one">
        <source>%1 track of %2 has no file here</source>
        <translation>%1 track of %2 has no file here</translation>
    </message>
    <message id="message.server_outside_music">
        <source>%1 tracks of %2 lie outside the music folder %3</source>
        <translation>%1 tracks of %2 lie outside the music folder %3</translation>
    </message>
    <message id="message.server_outside_music_one">
        <source>%1 track of %2 lies outside the music folder %3</source>
        <translation>%1 track of %2 lies outside the music folder %3</translation>
    </message>
    <message id="message.server_is_export_folder">
        <source>%1 is an export folder of copies (it holds %2): the playlists for a server go into a folder of their own</source>
        <translation>%1 is an export folder of copies (it holds %2): the playlists for a server go into a folder of their own</translation>
    </message>
    <message id="message.server_done">
        <source>%1 playlist files in %2: %3 written, %4 removed</source>
        <translation>%1 playlist files in %2: %3 written, %4 removed</translation>
    </message>
    <message id="message.server_busy">
        <source>Another run is writing playlists into %1. Nothing was changed; try again once it has finished.</source>
        <translation>Another run is writing playlists into %1. Nothing was changed; try again once it has finished.</translation>
    </message>
    <message id="help.cli.playlists">
        <source>write the chosen playlists as M3U8 files for a media server, naming the music where it lies</source>
        <translation>write the chosen playlists as M3U8 files for a media server, naming the music where it lies</translation>
    </message>
    <message id="help.cli.playlists.description">
        <source>Loads the source library as 'list' does and writes the chosen playlists as M3U8 files for a media server into a folder of their own, naming the music where it lies: on this computer, relative to the folder, or under the server's root with --base. Copies no music and writes no library. Exit status: 0 done, 3 done but some tracks were left out (no file here) or files could not be written, 1 failed, 2 usage or an unknown playlist (nothing written).</source>
        <translation>Loads the source library as 'list' does and writes the chosen playlists as M3U8 files for a media server into a folder of their own, naming the music where it lies: on this computer, relative to the folder, or under the server's root with --base. Copies no music and writes no library. Exit status: 0 done, 3 done but some tracks were left out (no file here) or files could not be written, 1 failed, 2 usage or an unknown playlist (nothing written).</translation>
    </message>
    <message id="help.cli.option.playlist_write">
        <source>Write the playlist with this persistent id (repeatable).</source>
        <translation>Write the playlist with this persistent id (repeatable).</translation>
    </message>
    <message id="help.cli.option.all_playlists">
        <source>Write every playlist of the library.</source>
        <translation>Write every playlist of the library.</translation>
    </message>
    <message id="help.cli.option.keep_selection_playlists">
        <source>Write the playlists that the last export holds too.</source>
        <translation>Write the playlists that the last export holds too.</translation>
    </message>
    <message id="help.cli.option.to">
        <source>Write the playlist files into DIR (made when missing); the default is the stored PlaylistExportFolder.</source>
        <translation>Write the playlist files into DIR (made when missing); the default is the stored PlaylistExportFolder.</translation>
    </message>
    <message id="help.cli.option.base">
        <source>Name each file below the library's music folder under PREFIX, the server's root of that folder: /music/, D:\Media\Music\ (written with backslashes) or smb://nas/music/ (percent-encoded).</source>
        <translation>Name each file below the library's music folder under PREFIX, the server's root of that folder: /music/, D:\Media\Music\ (written with backslashes) or smb://nas/music/ (percent-encoded).</translation>
    </message>
    <message id="help.cli.option.relative">
        <source>Name each file relative to DIR.</source>
        <translation>Name each file relative to DIR.</translation>
    </message>
    <message id="help.cli.option.here">
        <source>Name each file by its path on this computer.</source>
        <translation>Name each file by its path on this computer.</translation>
    </message>
    <message id="help.cli.option.nfc">
        <source>Write the names composed (NFC).</source>
        <translation>Write the names composed (NFC).</translation>
    </message>
    <message id="help.cli.option.nfd">
        <source>Write the names decomposed (NFD).</source>
        <translation>Write the names decomposed (NFD).</translation>
    </message>
    <message id="help.cli.option.dry_run_playlists">
        <source>Print what would be written and removed, and change nothing.</source>
        <translation>Print what would be written and removed, and change nothing.</translation>
    </message>
    <message id="help.cli.option.json_playlists">
        <source>Print the playlists, their files and the tracks left out as JSON.</source>
        <translation>Print the playlists, their files and the tracks left out as JSON.</translation>
    </message>
    <message id="action.export_playlists">
        <source>Export &amp;Playlists…</source>
        <translation>Export &amp;Playlists…</translation>
    </message>
    <message id="playlists.title">
        <source>Export Playlists</source>
        <translation>Export Playlists</translation>
    </message>
    <message id="playlists.intro">
        <source>Writes the %1 ticked playlists as M3U8 files for a media server (Navidrome, Jellyfin, Plex) into a folder of their own. No music is copied: each entry names the file where it lies.</source>
        <translation>Writes the %1 ticked playlists as M3U8 files for a media server (Navidrome, Jellyfin, Plex) into a folder of their own. No music is copied: each entry names the file where it lies.</translation>
    </message>
    <message id="playlists.choose">
        <source>C&amp;hoose…</source>
        <translation>C&amp;hoose…</translation>
    </message>
    <message id="playlists.choose_title">
        <source>Folder for the Playlists</source>
        <translation>Folder for the Playlists</translation>
    </message>
    <message id="playlists.form.here">
        <source>As on &amp;this computer</source>
        <translation>As on &amp;this computer</translation>
    </message>
    <message id="playlists.form.relative">
        <source>&amp;Relative to the folder</source>
        <translation>&amp;Relative to the folder</translation>
    </message>
    <message id="playlists.form.base">
        <source>&amp;Under the server's root:</source>
        <translation>&amp;Under the server's root:</translation>
    </message>
    <message id="playlists.export">
        <source>&amp;Export</source>
        <translation>&amp;Export</translation>
    </message>
    <message id="playlists.folder">
        <source>&amp;Folder:</source>
        <translation>&amp;Folder:</translation>
    </message>
    <message id="playlists.form">
        <source>Name the files:</source>
        <translation>Name the files:</translation>
    </message>
    <message id="playlists.example">
        <source>First entry:</source>
        <translation>First entry:</translation>
    </message>
    <message id="playlists.example.no_base">
        <source>(type the folder under which the server sees the library's music folder: /music/, D:\Music\ or smb://nas/music/)</source>
        <translation>(type the folder under which the server sees the library's music folder: /music/, D:\Music\ or smb://nas/music/)</translation>
    </message>
    <message id="playlists.example.none">
        <source>(no ticked playlist has a track whose file is here)</source>
        <translation>(no ticked playlist has a track whose file is here)</translation>
    </message>
    <message id="playlists.fault.no_folder">
        <source>Choose the folder the playlists go into.</source>
        <translation>Choose the folder the playlists go into.</translation>
    </message>
    <message id="playlists.fault.base">
        <source>The server's root is to be a path (/music/, D:\Music\) or a URL (smb://nas/music/).</source>
        <translation>The server's root is to be a path (/music/, D:\Music\) or a URL (smb://nas/music/).</translation>
    </message>
    <message id="playlists.fault.music_folder">
        <source>The library's music folder %1 is not found on this computer, so no file can be named under the server's root. Locate it first (Locate… under the lists).</source>
        <translation>The library's music folder %1 is not found on this computer, so no file can be named under the server's root. Locate it first (Locate… under the lists).</translation>
    </message>
    <message id="playlists.fault.not_a_folder">
        <source>%1 is not a folder.</source>
        <translation>%1 is not a folder.</translation>
    </message>
    <message id="playlists.fault.create">
        <source>Could not create %1: %2</source>
        <translation>Could not create %1: %2</translation>
    </message>
</context>
</TS>
