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
</context>
</TS>
