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
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message id="view.button.refresh">
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message id="view.button.synchronize">
        <source>Synchronize music folder</source>
        <translation>Synchronize music folder</translation>
    </message>
    <message id="view.button.choose_folder">
        <source>Choose Folder…</source>
        <translation>Choose Folder…</translation>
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
        <source>The iTunes library file could not be found. Check that the file still exists, or start Quarrow with the Alt key held down to choose another library file.</source>
        <translation>The iTunes library file could not be found. Check that the file still exists, or start Quarrow with the Alt key held down to choose another library file.</translation>
    </message>
    <message id="status.read_source_library">
        <source>Reading the iTunes library</source>
        <translation>Reading the iTunes library</translation>
    </message>
    <message id="message.read_source_library_failed">
        <source>The iTunes library file could not be read. It may be damaged or not be an iTunes library at all.</source>
        <translation>The iTunes library file could not be read. It may be damaged or not be an iTunes library at all.</translation>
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
        <source>The library was exported, but some music files could not be removed or copied.</source>
        <translation>The library was exported, but some music files could not be removed or copied.</translation>
    </message>
    <message id="message.write_library_failed">
        <source>The new library file could not be saved. Nothing was changed; check that the folder exists and that you may write to it.</source>
        <translation>The new library file could not be saved. Nothing was changed; check that the folder exists and that you may write to it.</translation>
    </message>
    <message id="message.will_not_fit">
        <source>The music to copy needs %1, but the export folder's drive has only %2 free, even after removing the copies no longer selected. Nothing was changed.</source>
        <translation>The music to copy needs %1, but the export folder's drive has only %2 free, even after removing the copies no longer selected. Nothing was changed.</translation>
    </message>
    <message id="message.cant_remove_because">
        <source>Could not remove %1: %2</source>
        <translation>Could not remove %1: %2</translation>
    </message>
    <message id="message.cant_copy_because">
        <source>Could not copy %1: %2</source>
        <translation>Could not copy %1: %2</translation>
    </message>
    <message id="reason.no_location">
        <source>it has no file in the library</source>
        <translation>it has no file in the library</translation>
    </message>
    <message id="reason.not_a_file">
        <source>it is not a file on this computer</source>
        <translation>it is not a file on this computer</translation>
    </message>
    <message id="reason.not_found">
        <source>not found on this computer</source>
        <translation>not found on this computer</translation>
    </message>
    <message id="reason.unsafe_name">
        <source>its copy cannot have a safe name in the export folder</source>
        <translation>its copy cannot have a safe name in the export folder</translation>
    </message>
    <message id="reason.copy_failed">
        <source>the copy failed</source>
        <translation>the copy failed</translation>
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
        <source>%1 bytes</source>
        <translation>%1 bytes</translation>
    </message>
    <message id="size.kb">
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message id="size.mb">
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message id="size.gb">
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message id="size.tb">
        <source>%1 TB</source>
        <translation>%1 TB</translation>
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
    <message id="plan.selected">
        <source>%1 tracks, %2</source>
        <translation>%1 tracks, %2</translation>
    </message>
    <message id="plan.sync">
        <source>copy %1 (%2), remove %3 (%4), keep %5</source>
        <translation>copy %1 (%2), remove %3 (%4), keep %5</translation>
    </message>
    <message id="plan.update">
        <source>update %1 (%2)</source>
        <translation>update %1 (%2)</translation>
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
    <message id="message.export_folder_missing">
        <source>The export folder %1 is not there. Is its drive connected? Nothing was exported.</source>
        <translation>The export folder %1 is not there. Is its drive connected? Nothing was exported.</translation>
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
    <message id="view.preferences.update_changed">
        <source>Copy again when a track's file has changed</source>
        <translation>Copy again when a track's file has changed</translation>
    </message>
    <message id="plan.folder_line">
        <source>Export folder: %1, %2 free now</source>
        <translation>Export folder: %1, %2 free now</translation>
    </message>
    <message id="plan.folder_line_missing">
        <source>Export folder: %1 (not there yet), %2 free on its drive</source>
        <translation>Export folder: %1 (not there yet), %2 free on its drive</translation>
    </message>
</context>
</TS>
