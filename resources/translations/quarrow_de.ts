<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name></name>
    <message id="view.description">
        <source>Choose the playlists and artists to take along, then press Export. Quarrow writes a new, smaller library file of them, and with Synchronize on it also keeps a folder of copies of their music in step.</source>
        <translation>Wählen Sie die Wiedergabelisten und Interpreten aus, die Sie mitnehmen möchten, und klicken Sie dann auf „Exportieren“. Quarrow schreibt daraus eine neue, kleinere Mediathek-Datei; ist „Synchronisieren“ eingeschaltet, hält es außerdem einen Ordner mit Kopien der Musik auf dem gleichen Stand.</translation>
    </message>
    <message id="view.tab.playlist">
        <source>Playlists</source>
        <translation>Wiedergabelisten</translation>
    </message>
    <message id="view.tab.artist">
        <source>Artists</source>
        <translation>Interpreten</translation>
    </message>
    <message id="view.table.playlist">
        <source>Playlist</source>
        <translation>Wiedergabeliste</translation>
    </message>
    <message id="view.table.artist">
        <source>Artist</source>
        <translation>Interpret</translation>
    </message>
    <message id="view.button.extract">
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message id="view.button.refresh">
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message id="view.button.synchronize">
        <source>Synchronize music folder</source>
        <translation>Musikordner synchronisieren</translation>
    </message>
    <message id="view.button.choose_folder">
        <source>Choose Folder…</source>
        <translation>Ordner wählen …</translation>
    </message>
    <message id="message.title.question">
        <source>Quarrow</source>
        <translation>Quarrow</translation>
    </message>
    <message id="message.choose_library">
        <source>Which iTunes library should Quarrow read? Choose the library file (usually “iTunes Library.xml” or “iTunes Music Library.xml”).</source>
        <translation>Welche iTunes-Mediathek soll Quarrow lesen? Wählen Sie die Mediathek-Datei aus (meist „iTunes Library.xml“ oder „iTunes Music Library.xml“).</translation>
    </message>
    <message id="choose_library">
        <source>Choose Library…</source>
        <translation>Mediathek wählen …</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message id="message.synchronize_folder">
        <source>With Synchronize on, every export also updates a folder with copies of the selected music: copies of music you no longer select are deleted from it, and new copies are added. Use a folder that holds nothing else.</source>
        <translation>Bei eingeschaltetem Synchronisieren aktualisiert jeder Export auch einen Ordner mit Kopien der ausgewählten Musik: Kopien nicht mehr ausgewählter Musik werden daraus gelöscht, neue Kopien hinzugefügt. Verwenden Sie einen Ordner, der sonst nichts enthält.</translation>
    </message>
    <message id="ok">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="cancel">
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message id="status.wait">
        <source>Please wait…</source>
        <translation>Bitte warten …</translation>
    </message>
    <message id="message.title.success">
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message id="message.title.error">
        <source>Something went wrong</source>
        <translation>Es ist ein Fehler aufgetreten</translation>
    </message>
    <message id="status.check_itunes">
        <source>Checking whether iTunes is running</source>
        <translation>Es wird geprüft, ob iTunes läuft</translation>
    </message>
    <message id="message.itunes_open">
        <source>iTunes is running. Quit iTunes so that its library file is complete, then press Refresh.</source>
        <translation>iTunes läuft. Beenden Sie iTunes, damit die Mediathek-Datei vollständig ist, und klicken Sie dann auf „Aktualisieren“.</translation>
    </message>
    <message id="status.check_folders">
        <source>Looking for the iTunes library</source>
        <translation>Die iTunes-Mediathek wird gesucht</translation>
    </message>
    <message id="message.source_library_not_found">
        <source>The iTunes library file could not be found. Check that the file still exists, or start Quarrow with the Alt key held down to choose another library file.</source>
        <translation>Die iTunes-Mediathek-Datei wurde nicht gefunden. Prüfen Sie, ob die Datei noch vorhanden ist, oder starten Sie Quarrow mit gedrückter Alt-Taste, um eine andere Mediathek-Datei zu wählen.</translation>
    </message>
    <message id="status.read_source_library">
        <source>Reading the iTunes library</source>
        <translation>Die iTunes-Mediathek wird gelesen</translation>
    </message>
    <message id="message.read_source_library_failed">
        <source>The iTunes library file could not be read. It may be damaged or not be an iTunes library at all.</source>
        <translation>Die iTunes-Mediathek-Datei konnte nicht gelesen werden. Sie ist möglicherweise beschädigt oder gar keine iTunes-Mediathek.</translation>
    </message>
    <message id="status.read_target_library">
        <source>Reading the last export</source>
        <translation>Der letzte Export wird gelesen</translation>
    </message>
    <message id="status.collect_information">
        <source>Collecting playlists and artists</source>
        <translation>Wiedergabelisten und Interpreten werden gesammelt</translation>
    </message>
    <message id="status.search_to_copy">
        <source>Collecting the selected tracks</source>
        <translation>Die ausgewählten Titel werden gesammelt</translation>
    </message>
    <message id="status.create_playlist">
        <source>Creating the playlist of all exported tracks</source>
        <translation>Die Wiedergabeliste aller exportierten Titel wird erstellt</translation>
    </message>
    <message id="status.create_library">
        <source>Creating the new library</source>
        <translation>Die neue Mediathek wird erstellt</translation>
    </message>
    <message id="status.remove_unused">
        <source>Removing music that is no longer selected</source>
        <translation>Nicht mehr ausgewählte Musik wird entfernt</translation>
    </message>
    <message id="message.cant_remove">
        <source>Could not remove %1</source>
        <translation>%1 konnte nicht entfernt werden</translation>
    </message>
    <message id="status.prepare_copy">
        <source>Finding the music to copy</source>
        <translation>Die zu kopierende Musik wird ermittelt</translation>
    </message>
    <message id="status.copy_files">
        <source>Copying music</source>
        <translation>Musik wird kopiert</translation>
    </message>
    <message id="status.copy_file">
        <source>Copying file %1 of %2</source>
        <translation>Datei %1 von %2 wird kopiert</translation>
    </message>
    <message id="message.cant_copy">
        <source>Could not copy %1</source>
        <translation>%1 konnte nicht kopiert werden</translation>
    </message>
    <message id="message.copy_name_taken">
        <source>Could not copy %1: the name of its copy, %2, differs only in letter case from %3 in the export folder</source>
        <translation>%1 konnte nicht kopiert werden: Der Name der Kopie, %2, unterscheidet sich von %3 im Exportordner nur in der Groß- und Kleinschreibung</translation>
    </message>
    <message id="status.write_library">
        <source>Saving the new library</source>
        <translation>Die neue Mediathek wird gespeichert</translation>
    </message>
    <message id="message.extract_success">
        <source>The library was exported.</source>
        <translation>Die Mediathek wurde exportiert.</translation>
    </message>
    <message id="message.extract_problem">
        <source>The library was exported, but some music files could not be removed or copied.</source>
        <translation>Die Mediathek wurde exportiert, aber einige Musikdateien konnten nicht entfernt oder kopiert werden.</translation>
    </message>
    <message id="message.write_library_failed">
        <source>The new library file could not be saved. Nothing was changed; check that the folder exists and that you may write to it.</source>
        <translation>Die neue Mediathek-Datei konnte nicht gespeichert werden. Es wurde nichts verändert; prüfen Sie, ob der Ordner existiert und Sie darin schreiben dürfen.</translation>
    </message>
    <message id="message.will_not_fit">
        <source>The music to copy needs %1, but the export folder's drive has only %2 free, even after removing the copies no longer selected. Nothing was changed.</source>
        <translation>Die zu kopierende Musik braucht %1, auf dem Laufwerk des Exportordners sind aber nur %2 frei, auch nach dem Entfernen der nicht mehr ausgewählten Kopien. Es wurde nichts verändert.</translation>
    </message>
    <message id="message.cant_remove_because">
        <source>Could not remove %1: %2</source>
        <translation>%1 konnte nicht entfernt werden: %2</translation>
    </message>
    <message id="message.cant_copy_because">
        <source>Could not copy %1: %2</source>
        <translation>%1 konnte nicht kopiert werden: %2</translation>
    </message>
    <message id="reason.no_location">
        <source>it has no file in the library</source>
        <translation>sie hat in der Mediathek keine Datei</translation>
    </message>
    <message id="reason.not_a_file">
        <source>it is not a file on this computer</source>
        <translation>sie ist keine Datei auf diesem Computer</translation>
    </message>
    <message id="reason.not_found">
        <source>not found on this computer</source>
        <translation>auf diesem Computer nicht gefunden</translation>
    </message>
    <message id="reason.unsafe_name">
        <source>its copy cannot have a safe name in the export folder</source>
        <translation>ihre Kopie kann im Exportordner keinen sicheren Namen bekommen</translation>
    </message>
    <message id="reason.copy_failed">
        <source>the copy failed</source>
        <translation>das Kopieren ist fehlgeschlagen</translation>
    </message>
    <message id="message.no_file_of_its_own">
        <source>%1 tracks have no file to copy: streams or cloud tracks</source>
        <translation>%1 Titel haben keine Datei zum Kopieren: Streams oder Titel aus der Cloud</translation>
    </message>
    <message id="status.copy_bytes">
        <source>%1 · %2 of %3</source>
        <translation>%1 · %2 von %3</translation>
    </message>
    <message id="status.copy_time_left">
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message id="number.group_separator">
        <source>,</source>
        <translation>.</translation>
    </message>
    <message id="number.decimal_point">
        <source>.</source>
        <translation>,</translation>
    </message>
    <message id="size.bytes">
        <source>%1 bytes</source>
        <translation>%1 Byte</translation>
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
        <translation>weniger als eine Minute übrig</translation>
    </message>
    <message id="time.left_minute">
        <source>about a minute left</source>
        <translation>noch etwa eine Minute</translation>
    </message>
    <message id="time.left_minutes">
        <source>about %1 minutes left</source>
        <translation>noch etwa %1 Minuten</translation>
    </message>
    <message id="time.left_hours">
        <source>about %1 hours left</source>
        <translation>noch etwa %1 Stunden</translation>
    </message>
    <message id="plan.selected">
        <source>%1 tracks, %2</source>
        <translation>%1 Titel, %2</translation>
    </message>
    <message id="plan.sync">
        <source>copy %1 (%2), remove %3 (%4), keep %5</source>
        <translation>%1 kopieren (%2), %3 entfernen (%4), %5 behalten</translation>
    </message>
    <message id="plan.update">
        <source>update %1 (%2)</source>
        <translation>%1 erneuern (%2)</translation>
    </message>
    <message id="plan.cannot_copy">
        <source>%1 cannot be copied</source>
        <translation>%1 nicht kopierbar</translation>
    </message>
    <message id="plan.free_after">
        <source>%1 free after</source>
        <translation>danach %1 frei</translation>
    </message>
    <message id="plan.will_not_fit">
        <source>will not fit: needs %1, only %2 free</source>
        <translation>passt nicht: braucht %1, nur %2 frei</translation>
    </message>
    <message id="plan.folder_missing">
        <source>the export folder is not there; is its drive connected?</source>
        <translation>der Exportordner fehlt; ist sein Laufwerk angeschlossen?</translation>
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
        <translation>Es wird ermittelt, was ein Export tun wird …</translation>
    </message>
    <message id="message.export_folder_missing">
        <source>The export folder %1 is not there. Is its drive connected? Nothing was exported.</source>
        <translation>Der Exportordner %1 ist nicht da. Ist sein Laufwerk angeschlossen? Es wurde nichts exportiert.</translation>
    </message>
    <message id="message.create_export_folder">
        <source>The export folder %1 is not there. Is its drive connected?

Create the folder and copy the music into it anyway?</source>
        <translation>Der Exportordner %1 ist nicht da. Ist sein Laufwerk angeschlossen?

Den Ordner trotzdem anlegen und die Musik hineinkopieren?</translation>
    </message>
    <message id="message.button.create_folder">
        <source>Create Folder</source>
        <translation>Ordner anlegen</translation>
    </message>
    <message id="message.remove_many">
        <source>This export removes %1 of the %2 copies in the export folder. Go on?</source>
        <translation>Dieser Export entfernt %1 der %2 Kopien im Exportordner. Fortfahren?</translation>
    </message>
    <message id="message.button.remove">
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message id="message.removing_many">
        <source>This export removes %1 of the %2 copies in the export folder.</source>
        <translation>Dieser Export entfernt %1 der %2 Kopien im Exportordner.</translation>
    </message>
    <message id="view.preferences.update_changed">
        <source>Copy again when a track's file has changed</source>
        <translation>Erneut kopieren, wenn sich die Datei eines Titels geändert hat</translation>
    </message>
    <message id="plan.folder_line">
        <source>Export folder: %1, %2 free now</source>
        <translation>Exportordner: %1, jetzt %2 frei</translation>
    </message>
    <message id="plan.folder_line_missing">
        <source>Export folder: %1 (not there yet), %2 free on its drive</source>
        <translation>Exportordner: %1 (noch nicht da), %2 frei auf seinem Laufwerk</translation>
    </message>
</context>
</TS>
