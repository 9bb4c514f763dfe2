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
        <source>E&amp;xport</source>
        <translation>E&amp;xportieren</translation>
    </message>
    <message id="view.button.refresh">
        <source>&amp;Refresh</source>
        <translation>Akt&amp;ualisieren</translation>
    </message>
    <message id="view.button.synchronize">
        <source>&amp;Synchronize music folder</source>
        <translation>Musikordner &amp;synchronisieren</translation>
    </message>
    <message id="view.button.playlist_files">
        <source>&amp;Playlist files for players</source>
        <translation>&amp;Wiedergabelisten-Dateien für Player</translation>
    </message>
    <message id="view.tooltip.playlist_files">
        <source>When synchronizing, also write an M3U8 playlist file for each exported playlist into the music folder, for car stereos, phones and other players.</source>
        <translation>Beim Synchronisieren für jede exportierte Wiedergabeliste auch eine M3U8-Wiedergabelistendatei in den Musikordner schreiben, für Autoradios, Telefone und andere Player.</translation>
    </message>
    <message id="view.button.readable_names">
        <source>Readable file na&amp;mes</source>
        <translation>&amp;Lesbare Dateinamen</translation>
    </message>
    <message id="view.tooltip.readable_names">
        <source>When synchronizing, lay the copies out as Artist/Album/01 Title, for players that browse by folder and file name, instead of naming them after the tracks' ids; the next export moves the copies.</source>
        <translation>Beim Synchronisieren die Kopien als Interpret/Album/01 Titel ablegen, für Player, die nach Ordner- und Dateinamen blättern, statt sie nach den IDs der Titel zu benennen; der nächste Export verschiebt die Kopien.</translation>
    </message>
    <message id="view.button.choose_folder">
        <source>Choose Fol&amp;der…</source>
        <translation>&amp;Ordner wählen …</translation>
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
        <source>The iTunes library file “%1” could not be found. Check that it still exists, or choose another library file.</source>
        <translation>Die iTunes-Mediathek-Datei „%1“ wurde nicht gefunden. Prüfen Sie, ob sie noch vorhanden ist, oder wählen Sie eine andere Mediathek-Datei.</translation>
    </message>
    <message id="status.read_source_library">
        <source>Reading the iTunes library</source>
        <translation>Die iTunes-Mediathek wird gelesen</translation>
    </message>
    <message id="message.read_source_library_failed">
        <source>The iTunes library file “%1” could not be read. It may be damaged or not be an iTunes library at all.</source>
        <translation>Die iTunes-Mediathek-Datei „%1“ konnte nicht gelesen werden. Sie ist möglicherweise beschädigt oder gar keine iTunes-Mediathek.</translation>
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
    <message id="status.move_copies">
        <source>Moving copies to their new names</source>
        <translation>Kopien werden an ihre neuen Namen verschoben</translation>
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
    <message id="status.write_playlists">
        <source>Writing the playlist files</source>
        <translation>Die Wiedergabelistendateien werden geschrieben</translation>
    </message>
    <message id="message.cant_write_playlist">
        <source>Could not write the playlist file %1</source>
        <translation>Die Wiedergabelistendatei %1 konnte nicht geschrieben werden</translation>
    </message>
    <message id="status.convert_file">
        <source>Converting file %1 of %2</source>
        <translation>Datei %1 von %2 wird umgewandelt</translation>
    </message>
    <message id="message.cant_convert">
        <source>Could not convert %1: %2</source>
        <translation>%1 konnte nicht umgewandelt werden: %2</translation>
    </message>
    <message id="message.copy_not_ours">
        <source>Could not convert %1: the file %2 in the export folder has the name of its copy, but Quarrow did not make it; move it elsewhere and export again</source>
        <translation>%1 konnte nicht umgewandelt werden: Die Datei %2 im Exportordner trägt den Namen der Kopie, wurde aber nicht von Quarrow angelegt; verschieben Sie sie an einen anderen Ort und exportieren Sie erneut</translation>
    </message>
    <message id="message.cant_write_record">
        <source>Could not write the record of copies %1; the next export takes the copies missing from it for files Quarrow did not make</source>
        <translation>Die Liste der Kopien %1 konnte nicht geschrieben werden; der nächste Export hält die darin fehlenden Kopien für fremde Dateien</translation>
    </message>
    <message id="message.stopped_by_signal">
        <source>Stopped by %1: the running helpers were ended and their temporary files removed; the copies made so far stay in the export folder, listed in its record, and serve the next run; the exported library was not written</source>
        <translation>Durch %1 angehalten: Die laufenden Hilfsprogramme wurden beendet und ihre temporären Dateien entfernt; die bisher angelegten Kopien bleiben im Exportordner, in seiner Liste verzeichnet, und dienen dem nächsten Lauf; die exportierte Mediathek wurde nicht geschrieben</translation>
    </message>
    <message id="message.copy_of_other_export">
        <source>Could not convert %1: its copy %2 in the export folder was made for another export, in another format or at another bit rate, and is left to it; give each export a folder of its own</source>
        <translation>%1 konnte nicht umgewandelt werden: Die Kopie %2 im Exportordner wurde für einen anderen Export in einem anderen Format oder einer anderen Bitrate angelegt und bleibt ihm; geben Sie jedem Export einen eigenen Ordner</translation>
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
        <source>The library was exported, but some files of the music folder could not be copied, written or removed.</source>
        <translation>Die Mediathek wurde exportiert, aber einige Dateien des Musikordners konnten nicht kopiert, geschrieben oder entfernt werden.</translation>
    </message>
    <message id="message.write_library_failed">
        <source>The new library file could not be saved (%1); the file at that place is unchanged. The export folder may already hold the music of the new selection: export again once the cause is fixed, for instance once the disk has room.</source>
        <translation>Die neue Mediathek-Datei konnte nicht gespeichert werden (%1); die Datei an diesem Ort ist unverändert. Der Exportordner kann die Musik der neuen Auswahl bereits enthalten: Exportieren Sie erneut, sobald die Ursache behoben ist, etwa sobald auf dem Datenträger Platz ist.</translation>
    </message>
    <message id="message.write_library_failed_no_sync">
        <source>The new library file could not be saved (%1); the file at that place is unchanged. Export again once the cause is fixed, for instance once the disk has room.</source>
        <translation>Die neue Mediathek-Datei konnte nicht gespeichert werden (%1); die Datei an diesem Ort ist unverändert. Exportieren Sie erneut, sobald die Ursache behoben ist, etwa sobald auf dem Datenträger Platz ist.</translation>
    </message>
    <message id="message.cant_copy_changed">
        <source>Could not copy %1: the file changed while it was copied</source>
        <translation>%1 konnte nicht kopiert werden: Die Datei hat sich während des Kopierens verändert</translation>
    </message>
    <message id="message.output_is_source">
        <source>The exported library cannot be saved over the iTunes library it is made from. Nothing was changed; choose another file to save it to.</source>
        <translation>Die exportierte Mediathek kann nicht über die iTunes-Mediathek gespeichert werden, aus der sie entsteht. Es wurde nichts verändert; wählen Sie eine andere Datei zum Speichern.</translation>
    </message>
    <message id="message.cant_save_there">
        <source>The new library cannot be saved at that place. Nothing was changed; check that the folder exists and that you may write to it.</source>
        <translation>Die neue Mediathek kann an diesem Ort nicht gespeichert werden. Es wurde nichts verändert; prüfen Sie, ob der Ordner existiert und Sie darin schreiben dürfen.</translation>
    </message>
    <message id="status.wait_for_other_export">
        <source>Waiting for another export</source>
        <translation>Warte auf anderen Export</translation>
    </message>
    <message id="message.export_folder_changed">
        <source>The export folder changed after the question was answered. Nothing was changed; export again to see what the export will do now.</source>
        <translation>Der Exportordner hat sich nach der Antwort auf die Frage geändert. Es wurde nichts verändert; exportieren Sie erneut, um zu sehen, was der Export jetzt tut.</translation>
    </message>
    <message id="message.export_busy">
        <source>Another export is working with the same export folder or library file. Nothing was changed; export again once it has finished.</source>
        <translation>Ein anderer Export arbeitet mit demselben Exportordner oder derselben Mediathek-Datei. Es wurde nichts verändert; exportieren Sie erneut, sobald er beendet ist.</translation>
    </message>
    <message id="view.music.found">
        <source>Music of this library: %1, found at %2</source>
        <translation>Musik dieser Mediathek: %1, gefunden unter %2</translation>
    </message>
    <message id="view.music.not_found">
        <source>Music of this library: %1, not found on this computer</source>
        <translation>Musik dieser Mediathek: %1, auf diesem Computer nicht gefunden</translation>
    </message>
    <message id="view.music.count">
        <source>%1 of %2 found</source>
        <translation>%1 von %2 gefunden</translation>
    </message>
    <message id="view.music.counting">
        <source>looking for the files…</source>
        <translation>Dateien werden gesucht …</translation>
    </message>
    <message id="view.button.locate_music">
        <source>&amp;Locate…</source>
        <translation>Su&amp;chen …</translation>
    </message>
    <message id="view.panel.locate_music">
        <source>Where is %1 on this computer?</source>
        <translation>Wo liegt %1 auf diesem Computer?</translation>
    </message>
    <message id="message.location_base_invalid">
        <source>The location base “%1” is neither a file: URL nor an absolute path, so nothing was exported. Correct it in the preferences.</source>
        <translation>Die Basis der Speicherorte „%1“ ist weder eine file:-URL noch ein absoluter Pfad, daher wurde nichts exportiert. Korrigieren Sie sie in den Einstellungen.</translation>
    </message>
    <message id="message.setting_unusable">
        <source>The setting “%1” holds “%2”, which Quarrow cannot use, so nothing was exported. Correct it in the preferences or in the settings file.</source>
        <translation>Die Einstellung „%1“ enthält „%2“, womit Quarrow nichts anfangen kann, daher wurde nichts exportiert. Korrigieren Sie sie in den Einstellungen oder in der Einstellungsdatei.</translation>
    </message>
    <message id="view.convert.enable">
        <source>Con&amp;vert lossless files to</source>
        <translation>Verlustfreie Dateien &amp;umwandeln in</translation>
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
        <translation>Auch MP3- und AAC-Dateien ü&amp;ber dieser Bitrate umwandeln</translation>
    </message>
    <message id="view.convert.help">
        <source>While synchronizing, FLAC, Apple Lossless, WAV and AIFF files, and formats few players know, are converted with ffmpeg into copies that keep their tags and cover art. Other files are copied as they are.</source>
        <translation>Beim Synchronisieren werden FLAC-, Apple-Lossless-, WAV- und AIFF-Dateien sowie Formate, die nur wenige Player kennen, mit ffmpeg in Kopien umgewandelt, die ihre Tags und ihr Cover behalten. Andere Dateien werden unverändert kopiert.</translation>
    </message>
    <message id="view.convert.no_ffmpeg">
        <source>ffmpeg is not installed, so no file can be converted.</source>
        <translation>ffmpeg ist nicht installiert, daher kann keine Datei umgewandelt werden.</translation>
    </message>
    <message id="view.convert.above.help">
        <source>MP3 and AAC files (and Opus files, when converting to Opus) above the chosen bit rate are converted too; without this they are copied as they are.</source>
        <translation>MP3- und AAC-Dateien (und Opus-Dateien, wenn nach Opus umgewandelt wird) über der gewählten Bitrate werden ebenfalls umgewandelt; sonst werden sie unverändert kopiert.</translation>
    </message>
    <message id="view.button.select_all">
        <source>Select &amp;All</source>
        <translation>&amp;Alle auswählen</translation>
    </message>
    <message id="view.button.select_none">
        <source>Select &amp;None</source>
        <translation>&amp;Keine auswählen</translation>
    </message>
    <message id="view.button.stop">
        <source>S&amp;top</source>
        <translation>S&amp;toppen</translation>
    </message>
    <message id="view.tab.playlist_count">
        <source>Playlists (%1 of %2)</source>
        <translation>Wiedergabelisten (%1 von %2)</translation>
    </message>
    <message id="view.tab.artist_count">
        <source>Artists (%1 of %2)</source>
        <translation>Interpreten (%1 von %2)</translation>
    </message>
    <message id="view.filter.playlist">
        <source>Filter playlists</source>
        <translation>Wiedergabelisten filtern</translation>
    </message>
    <message id="view.filter.artist">
        <source>Filter artists</source>
        <translation>Interpreten filtern</translation>
    </message>
    <message id="view.filter.shown">
        <source>%1 shown</source>
        <translation>%1 angezeigt</translation>
    </message>
    <message id="view.table.weight">
        <source>Tracks · size</source>
        <translation>Titel · Größe</translation>
    </message>
    <message id="view.weight.one">
        <source>%1 track · %2</source>
        <translation>%1 Titel · %2</translation>
    </message>
    <message id="view.weight.many">
        <source>%1 tracks · %2</source>
        <translation>%1 Titel · %2</translation>
    </message>
    <message id="view.no_artist">
        <source>(no artist)</source>
        <translation>(ohne Interpret)</translation>
    </message>
    <message id="view.no_name">
        <source>(no name)</source>
        <translation>(ohne Namen)</translation>
    </message>
    <message id="menu.file">
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message id="menu.edit">
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message id="menu.help">
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message id="action.choose_library">
        <source>&amp;Choose Library…</source>
        <translation>Mediathek &amp;wählen …</translation>
    </message>
    <message id="action.extract">
        <source>&amp;Export</source>
        <translation>&amp;Exportieren</translation>
    </message>
    <message id="action.refresh">
        <source>&amp;Refresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message id="action.show_export_folder">
        <source>&amp;Show Export Folder</source>
        <translation>Export&amp;ordner zeigen</translation>
    </message>
    <message id="action.quit">
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message id="action.select_all">
        <source>Select &amp;All</source>
        <translation>&amp;Alle auswählen</translation>
    </message>
    <message id="action.select_none">
        <source>Select &amp;None</source>
        <translation>&amp;Keine auswählen</translation>
    </message>
    <message id="action.find">
        <source>&amp;Find</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message id="action.preferences">
        <source>&amp;Preferences…</source>
        <translation>&amp;Einstellungen …</translation>
    </message>
    <message id="action.about">
        <source>&amp;About Quarrow</source>
        <translation>&amp;Über Quarrow</translation>
    </message>
    <message id="tip.extract">
        <source>Write a new library file of the ticked playlists and artists (Ctrl+E or Return)</source>
        <translation>Eine neue Mediathek-Datei aus den angehakten Wiedergabelisten und Interpreten schreiben (Strg+E oder Eingabetaste)</translation>
    </message>
    <message id="tip.refresh">
        <source>Read the iTunes library and the last export again (F5)</source>
        <translation>Die iTunes-Mediathek und den letzten Export neu lesen (F5)</translation>
    </message>
    <message id="tip.synchronize">
        <source>Keep a folder of copies of the ticked music in step with every export</source>
        <translation>Bei jedem Export einen Ordner mit Kopien der angehakten Musik auf den gleichen Stand bringen</translation>
    </message>
    <message id="tip.choose_folder">
        <source>Choose the folder that holds the copies of the music</source>
        <translation>Den Ordner wählen, der die Kopien der Musik enthält</translation>
    </message>
    <message id="tip.stop">
        <source>Stop the export after the file being copied; nothing is saved (Escape)</source>
        <translation>Den Export nach der gerade kopierten Datei stoppen; nichts wird gespeichert (Esc)</translation>
    </message>
    <message id="tip.filter">
        <source>Show only the rows whose names contain this text (Ctrl+F)</source>
        <translation>Nur die Zeilen zeigen, deren Namen diesen Text enthalten (Strg+F)</translation>
    </message>
    <message id="tip.select_all">
        <source>Tick every row shown (Ctrl+A)</source>
        <translation>Alle angezeigten Zeilen anhaken (Strg+A)</translation>
    </message>
    <message id="tip.select_none">
        <source>Untick every row shown (Ctrl+Shift+A)</source>
        <translation>Bei allen angezeigten Zeilen den Haken entfernen (Strg+Umschalt+A)</translation>
    </message>
    <message id="tip.table.playlist">
        <source>Tick the playlists to export. Space ticks the current row.</source>
        <translation>Haken Sie die zu exportierenden Wiedergabelisten an. Die Leertaste hakt die aktuelle Zeile an.</translation>
    </message>
    <message id="tip.table.artist">
        <source>Tick the artists whose tracks to export. Space ticks the current row.</source>
        <translation>Haken Sie die Interpreten an, deren Titel exportiert werden. Die Leertaste hakt die aktuelle Zeile an.</translation>
    </message>
    <message id="tip.tabs">
        <source>Ticked rows of all rows</source>
        <translation>Angehakte Zeilen von allen Zeilen</translation>
    </message>
    <message id="tip.export_folder">
        <source>%1
Click to open this folder in the file manager.</source>
        <translation>%1
Klicken, um diesen Ordner im Dateimanager zu öffnen.</translation>
    </message>
    <message id="access.export_folder">
        <source>Export folder %1</source>
        <translation>Exportordner %1</translation>
    </message>
    <message id="access.progress">
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message id="access.status">
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message id="status.stopping">
        <source>Stopping after the file being copied</source>
        <translation>Wird nach der gerade kopierten Datei gestoppt</translation>
    </message>
    <message id="message.stop_export">
        <source>An export is running. Stop it?

Stopping saves nothing: the last export file stays as it was, and the copies made so far stay in the export folder.</source>
        <translation>Ein Export läuft. Soll er gestoppt werden?

Beim Stoppen wird nichts gespeichert: Die letzte Exportdatei bleibt, wie sie war, und die bisher erstellten Kopien bleiben im Exportordner.</translation>
    </message>
    <message id="button.stop_export">
        <source>Stop Export</source>
        <translation>Export stoppen</translation>
    </message>
    <message id="button.continue_export">
        <source>Continue Export</source>
        <translation>Weiter exportieren</translation>
    </message>
    <message id="message.refresh_discards">
        <source>You changed ticks since the last export. Reading the library again brings back the ticks of the last export and drops your changes.</source>
        <translation>Sie haben seit dem letzten Export Haken geändert. Beim erneuten Lesen der Mediathek kehren die Haken des letzten Exports zurück, und Ihre Änderungen gehen verloren.</translation>
    </message>
    <message id="button.reload">
        <source>Read Again</source>
        <translation>Neu lesen</translation>
    </message>
    <message id="button.open_preferences">
        <source>Open &amp;Preferences</source>
        <translation>&amp;Einstellungen öffnen</translation>
    </message>
    <message id="message.export_folder_missing">
        <source>Synchronizing is on, but the export folder “%1” is not there (is a drive missing?).

Choose the folder for the copies of your music, or turn synchronizing off.</source>
        <translation>Synchronisieren ist eingeschaltet, aber den Exportordner „%1“ gibt es nicht (fehlt ein Laufwerk?).

Wählen Sie den Ordner für die Kopien Ihrer Musik, oder schalten Sie das Synchronisieren aus.</translation>
    </message>
    <message id="button.turn_off_synchronize">
        <source>Turn Off Synchronizing</source>
        <translation>Synchronisieren ausschalten</translation>
    </message>
    <message id="message.title.about">
        <source>About Quarrow</source>
        <translation>Über Quarrow</translation>
    </message>
    <message id="message.about">
        <source>Quarrow %1

Takes a part of your iTunes library with you: the playlists and artists you tick, as a smaller library file and, if you like, a folder of copies of their music.

Free software under the GNU General Public License, version 3 or later.</source>
        <translation>Quarrow %1

Nimmt einen Teil Ihrer iTunes-Mediathek mit: die angehakten Wiedergabelisten und Interpreten, als kleinere Mediathek-Datei und auf Wunsch mit einem Ordner mit Kopien ihrer Musik.

Freie Software unter der GNU General Public License, Version 3 oder neuer.</translation>
    </message>
    <message id="message.reason">
        <source>%1.</source>
        <translation>%1.</translation>
    </message>
    <message id="message.reason_at_line">
        <source>%1, at line %2.</source>
        <translation>%1, in Zeile %2.</translation>
    </message>
    <message id="reason.file_not_found">
        <source>There is no such file</source>
        <translation>Die Datei gibt es nicht</translation>
    </message>
    <message id="reason.file_unreadable">
        <source>The file cannot be read (no permission, or a read error)</source>
        <translation>Die Datei kann nicht gelesen werden (keine Berechtigung oder ein Lesefehler)</translation>
    </message>
    <message id="reason.not_property_list">
        <source>The file is not an XML property list</source>
        <translation>Die Datei ist keine XML-Property-List</translation>
    </message>
    <message id="reason.truncated">
        <source>The file ends too early</source>
        <translation>Die Datei endet zu früh</translation>
    </message>
    <message id="reason.not_dictionary">
        <source>The file holds no library dictionary</source>
        <translation>Die Datei enthält kein Mediathek-Verzeichnis (dict)</translation>
    </message>
    <message id="reason.bad_entity">
        <source>The file holds an unknown entity reference</source>
        <translation>Die Datei enthält einen unbekannten Entity-Verweis</translation>
    </message>
    <message id="reason.bad_utf8">
        <source>The file holds text that is not valid UTF-8</source>
        <translation>Die Datei enthält Text, der kein gültiges UTF-8 ist</translation>
    </message>
    <message id="reason.too_deep">
        <source>The file nests its values too deeply</source>
        <translation>Die Datei schachtelt ihre Werte zu tief</translation>
    </message>
    <message id="reason.number_out_of_range">
        <source>The file holds a number that is too large</source>
        <translation>Die Datei enthält eine zu große Zahl</translation>
    </message>
    <message id="reason.bad_value">
        <source>The file holds a malformed number, date or data value</source>
        <translation>Die Datei enthält eine fehlerhafte Zahl, ein fehlerhaftes Datum oder fehlerhafte Daten</translation>
    </message>
    <message id="reason.too_large">
        <source>The file is too large</source>
        <translation>Die Datei ist zu groß</translation>
    </message>
    <message id="reason.not_a_file">
        <source>This is not a regular file</source>
        <translation>Dies ist keine gewöhnliche Datei</translation>
    </message>
    <message id="preferences.title">
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message id="preferences.location_base">
        <source>Export folder's &amp;address:</source>
        <translation>&amp;Adresse des Exportordners:</translation>
    </message>
    <message id="preferences.location_base.placeholder">
        <source>file://localhost/E:/Music/</source>
        <translation>file://localhost/E:/Music/</translation>
    </message>
    <message id="preferences.location_base.tip">
        <source>The file: URL under which the export folder is seen where the exported library is used</source>
        <translation>Die file:-URL, unter der der Exportordner dort erscheint, wo die exportierte Mediathek verwendet wird</translation>
    </message>
    <message id="preferences.location_base.hint">
        <source>Where the exported library is used, for example on another computer, the export folder may have another address. Leave it empty to use the folder's address on this computer.</source>
        <translation>Dort, wo die exportierte Mediathek verwendet wird, etwa auf einem anderen Rechner, kann der Exportordner eine andere Adresse haben. Leer lassen, um die Adresse des Ordners auf diesem Rechner zu verwenden.</translation>
    </message>
    <message id="preferences.location_base.problem">
        <source>Enter the file: URL of a folder, such as file://localhost/E:/Music/, or its path as that computer writes it, such as E:\Music, or leave the field empty.</source>
        <translation>Geben Sie die file:-URL eines Ordners ein, etwa file://localhost/E:/Music/, oder seinen Pfad, wie jener Computer ihn schreibt, etwa E:\Music, oder lassen Sie das Feld leer.</translation>
    </message>
    <message id="help.window.description">
        <source>Lists the playlists and artists of an iTunes library and exports the ticked ones into a smaller library, optionally with a folder of their music.</source>
        <translation>Zeigt die Wiedergabelisten und Interpreten einer iTunes-Mediathek und exportiert die angehakten in eine kleinere Mediathek, auf Wunsch mit einem Ordner ihrer Musik.</translation>
    </message>
    <message id="help.value.file">
        <source>file</source>
        <translation>Datei</translation>
    </message>
    <message id="help.window.choose_library">
        <source>Ask which library file to read before the window opens (as holding Alt at launch does).</source>
        <translation>Vor dem Öffnen des Fensters fragen, welche Mediathek-Datei gelesen wird (wie Alt gedrückt beim Start).</translation>
    </message>
    <message id="help.window.settings">
        <source>Keep the settings in &lt;file&gt; instead of the user's settings.</source>
        <translation>Die Einstellungen in &lt;Datei&gt; statt in denen des Benutzers halten.</translation>
    </message>
    <message id="help.window.source">
        <source>Read the library &lt;file&gt; in this run instead of the stored one.</source>
        <translation>In diesem Lauf die Mediathek &lt;Datei&gt; statt der gespeicherten lesen.</translation>
    </message>
    <message id="help.window.target">
        <source>Take &lt;file&gt; as the last export in this run instead of the stored one.</source>
        <translation>In diesem Lauf &lt;Datei&gt; statt der gespeicherten als letzten Export nehmen.</translation>
    </message>
    <message id="help.cli.info">
        <source>print the number of tracks, playlists and artists of a library file</source>
        <translation>die Anzahl der Titel, Wiedergabelisten und Interpreten einer Mediathek-Datei ausgeben</translation>
    </message>
    <message id="help.cli.rewrite">
        <source>read a library file and write the same tree to another file</source>
        <translation>eine Mediathek-Datei lesen und denselben Baum in eine andere Datei schreiben</translation>
    </message>
    <message id="help.cli.list">
        <source>load the libraries and print the playlists and artists with their ticks</source>
        <translation>die Mediatheken laden und die Wiedergabelisten und Interpreten mit ihren Haken ausgeben</translation>
    </message>
    <message id="help.cli.extract">
        <source>write an exported library of the chosen playlists and artists</source>
        <translation>eine exportierte Mediathek der gewählten Wiedergabelisten und Interpreten schreiben</translation>
    </message>
    <message id="help.cli.resync">
        <source>extract again what the last export holds, with the stored settings</source>
        <translation>erneut exportieren, was der letzte Export enthält, mit den gespeicherten Einstellungen</translation>
    </message>
    <message id="help.cli.description">
        <source>Exports a part of an iTunes library.</source>
        <translation>Exportiert einen Teil einer iTunes-Mediathek.</translation>
    </message>
    <message id="help.cli.commands">
        <source>Commands:</source>
        <translation>Befehle:</translation>
    </message>
    <message id="help.cli.more">
        <source>Run 'quarrow-cli COMMAND --help' for the options of a command.</source>
        <translation>„quarrow-cli BEFEHL --help“ zeigt die Optionen eines Befehls.</translation>
    </message>
    <message id="help.cli.command">
        <source>The command to run.</source>
        <translation>Der auszuführende Befehl.</translation>
    </message>
    <message id="help.cli.option.settings">
        <source>Read the settings from this file instead of the application's store.</source>
        <translation>Die Einstellungen aus dieser Datei statt aus dem Speicher der Anwendung lesen.</translation>
    </message>
    <message id="help.cli.option.quiet">
        <source>Do not print status lines.</source>
        <translation>Keine Statuszeilen ausgeben.</translation>
    </message>
    <message id="help.cli.extract.description">
        <source>Loads the libraries as 'list' does, ticks the given playlists and artists and writes an exported library of them. With --sync the export folder is brought in step: copies of tracks no longer selected are removed and the selected tracks' files copied. Exit status: 0 done, 3 done but some files could not be copied or removed (each is printed), 1 failed, 2 unknown playlist or artist (nothing written).</source>
        <translation>Lädt die Mediatheken wie „list“, hakt die angegebenen Wiedergabelisten und Interpreten an und schreibt daraus eine exportierte Mediathek. Mit --sync wird der Exportordner auf den gleichen Stand gebracht: Kopien nicht mehr ausgewählter Titel werden entfernt und die Dateien der ausgewählten Titel kopiert. Rückgabewert: 0 erledigt, 3 erledigt, aber einige Dateien konnten nicht kopiert oder entfernt werden (jede wird ausgegeben), 1 fehlgeschlagen, 2 unbekannte Wiedergabeliste oder unbekannter Interpret (nichts geschrieben).</translation>
    </message>
    <message id="help.cli.option.source">
        <source>The source library file.</source>
        <translation>Die Quell-Mediathek-Datei.</translation>
    </message>
    <message id="help.cli.option.target_extract">
        <source>The exported library of the last export; also where to write without --output.</source>
        <translation>Die exportierte Mediathek des letzten Exports; ohne --output auch das Ziel.</translation>
    </message>
    <message id="help.cli.option.output">
        <source>Write the exported library here.</source>
        <translation>Die exportierte Mediathek hierhin schreiben.</translation>
    </message>
    <message id="help.cli.option.playlist">
        <source>Tick the playlist with this persistent id (repeatable).</source>
        <translation>Die Wiedergabeliste mit dieser Persistent ID anhaken (wiederholbar).</translation>
    </message>
    <message id="help.cli.option.without_artist">
        <source>Tick the tracks without an artist, the row '(no artist)'.</source>
        <translation>Die Titel ohne Interpreten anhaken, die Zeile „(ohne Interpret)“.</translation>
    </message>
    <message id="help.cli.option.artist">
        <source>Tick the artist with this name (repeatable).</source>
        <translation>Den Interpreten mit diesem Namen anhaken (wiederholbar).</translation>
    </message>
    <message id="help.cli.option.keep_selection">
        <source>Keep the rows ticked from the last export ticked too.</source>
        <translation>Die vom letzten Export angehakten Zeilen ebenfalls angehakt lassen.</translation>
    </message>
    <message id="help.cli.option.sync">
        <source>Synchronize, with DIR as the export folder.</source>
        <translation>Synchronisieren, mit DIR als Exportordner.</translation>
    </message>
    <message id="help.cli.option.no_sync">
        <source>Do not synchronize.</source>
        <translation>Nicht synchronisieren.</translation>
    </message>
    <message id="help.cli.option.m3u8">
        <source>When synchronizing, also write an M3U8 playlist file for players into the export folder for each exported playlist.</source>
        <translation>Beim Synchronisieren für jede exportierte Wiedergabeliste auch eine M3U8-Wiedergabelistendatei für Player in den Exportordner schreiben.</translation>
    </message>
    <message id="help.cli.option.no_m3u8">
        <source>Write no playlist files; those written by earlier runs are removed when synchronizing.</source>
        <translation>Keine Wiedergabelistendateien schreiben; die früherer Läufe werden beim Synchronisieren entfernt.</translation>
    </message>
    <message id="help.cli.option.copy_names">
        <source>Name the copies in the export folder after the tracks' persistent ids (ids), or lay them out as Artist/Album/01 Title (readable); without it the setting says.</source>
        <translation>Die Kopien im Exportordner nach den persistenten IDs der Titel benennen (ids) oder als Interpret/Album/01 Titel ablegen (readable); ohne diese Option entscheidet die Einstellung.</translation>
    </message>
    <message id="help.cli.info.description">
        <source>Reads a library file and prints its number of tracks, playlists and distinct artists, its music folder as the library names it and where that is on this computer, the rule that finds it, and how many of the tracks' files are found here.</source>
        <translation>Liest eine Mediathek-Datei und gibt die Anzahl ihrer Titel, Wiedergabelisten und verschiedenen Interpreten aus, ihren Musikordner, wie die Mediathek ihn nennt, und wo er auf diesem Computer liegt, die Regel, die ihn findet, und wie viele Dateien der Titel hier gefunden werden.</translation>
    </message>
    <message id="help.cli.argument.library">
        <source>The library file to read.</source>
        <translation>Die zu lesende Mediathek-Datei.</translation>
    </message>
    <message id="help.cli.rewrite.description">
        <source>Reads a library file and writes the same tree to another file, atomically; on failure the file at OUT is left as it was.</source>
        <translation>Liest eine Mediathek-Datei und schreibt denselben Baum atomar in eine andere Datei; bei einem Fehler bleibt die Datei unter OUT, wie sie war.</translation>
    </message>
    <message id="help.cli.argument.output">
        <source>The file to write.</source>
        <translation>Die zu schreibende Datei.</translation>
    </message>
    <message id="help.cli.list.description">
        <source>Loads the source library and the last export, and prints the playlists and artists in list order with their ticks. Without --source or --target the stored settings name the files; the settings are only read, never written.</source>
        <translation>Lädt die Quell-Mediathek und den letzten Export und gibt die Wiedergabelisten und Interpreten in der Reihenfolge der Listen mit ihren Haken aus. Ohne --source oder --target nennen die gespeicherten Einstellungen die Dateien; die Einstellungen werden nur gelesen, nie geschrieben.</translation>
    </message>
    <message id="help.cli.option.target">
        <source>The exported library of the last export.</source>
        <translation>Die exportierte Mediathek des letzten Exports.</translation>
    </message>
    <message id="help.cli.option.json">
        <source>Print the lists as JSON.</source>
        <translation>Die Listen als JSON ausgeben.</translation>
    </message>
    <message id="message.export_stopped">
        <source>The export was stopped. Nothing was saved: the last export file is as it was, and the copies made so far stay in the export folder.</source>
        <translation>Der Export wurde gestoppt. Nichts wurde gespeichert: Die letzte Exportdatei ist, wie sie war, und die bisher erstellten Kopien bleiben im Exportordner.</translation>
    </message>
    <message id="help.cli.option.json_info">
        <source>Print the same as one JSON object.</source>
        <translation>Dasselbe als ein JSON-Objekt ausgeben.</translation>
    </message>
    <message id="help.cli.option.map">
        <source>Find the music that the library names under FROM (as the other computer writes it: C:\Users\anna\Music, /Users/anna/Music or a file: URL) in the folder TO here (repeatable; tried in order, before the stored rules).</source>
        <translation>Die Musik, die die Mediathek unter FROM nennt (so, wie der andere Computer es schreibt: C:\Users\anna\Music, /Users/anna/Music oder eine file:-URL), hier im Ordner TO suchen (wiederholbar; der Reihe nach versucht, vor den gespeicherten Regeln).</translation>
    </message>
    <message id="help.cli.option.location_base">
        <source>Name the export folder in the exported library by URL, as the computer that uses the export sees it (file://localhost/E:/Music/ for a stick on Windows, file:///Volumes/STICK/Music/ on macOS); the default is the folder's own URL.</source>
        <translation>Den Exportordner in der exportierten Mediathek mit URL benennen, so, wie ihn der Computer sieht, der den Export verwendet (file://localhost/E:/Music/ für einen USB-Stick unter Windows, file:///Volumes/STICK/Music/ unter macOS); ohne diese Angabe die eigene URL des Ordners.</translation>
    </message>
    <message id="tip.locate_music">
        <source>Choose the folder on this computer that holds this library's music; Quarrow keeps it for this library</source>
        <translation>Den Ordner auf diesem Computer wählen, der die Musik dieser Mediathek enthält; Quarrow merkt ihn sich für diese Mediathek</translation>
    </message>
    <message id="help.cli.option.convert">
        <source>While synchronizing, convert lossless and unusual formats into FORMAT (mp3, aac or opus) at BITRATE kbit/s (default 192, 256 and 160), keeping tags and cover art.</source>
        <translation>Beim Synchronisieren verlustfreie und ungewöhnliche Formate in FORMAT (mp3, aac oder opus) mit BITRATE kbit/s umwandeln (vorgegeben 192, 256 und 160), mit Tags und Cover.</translation>
    </message>
    <message id="help.cli.option.convert_above">
        <source>With --convert, also convert MP3, AAC and Opus files above the bit rate.</source>
        <translation>Mit --convert auch MP3-, AAC- und Opus-Dateien über der Bitrate umwandeln.</translation>
    </message>
    <message id="help.cli.option.no_convert">
        <source>Copy every file as it is, whatever the settings say.</source>
        <translation>Jede Datei unverändert kopieren, was auch immer die Einstellungen sagen.</translation>
    </message>
    <message id="preferences.convert">
        <source>Converting copies while synchronizing</source>
        <translation>Kopien beim Synchronisieren umwandeln</translation>
    </message>
    <message id="message.will_not_fit">
        <source>The music to copy needs %1, but the export folder's drive has only %2 free, even after removing the copies no longer selected. Nothing was changed.</source>
        <translation>Die zu kopierende Musik braucht %1, auf dem Laufwerk des Exportordners sind aber nur %2 frei, auch nach dem Entfernen der nicht mehr ausgewählten Kopien. Es wurde nichts verändert.</translation>
    </message>
    <message id="message.cant_remove_because">
        <source>Could not remove %1: %2</source>
        <translation>%1 konnte nicht entfernt werden: %2</translation>
    </message>
    <message id="message.cant_move_because">
        <source>Could not move %1 to %2: %3</source>
        <translation>%1 konnte nicht nach %2 verschoben werden: %3</translation>
    </message>
    <message id="message.record_damaged">
        <source>The record of the copies Quarrow made, %1, cannot be read, so no file in the export folder counts as Quarrow's: nothing was moved or removed, and what was missing was copied under free names.</source>
        <translation>Das Verzeichnis der Kopien, die Quarrow angelegt hat, %1, ist nicht lesbar, daher gilt keine Datei im Exportordner als von Quarrow angelegt: nichts wurde verschoben oder entfernt, und was fehlte, wurde unter freien Namen kopiert.</translation>
    </message>
    <message id="message.cant_copy_because">
        <source>Could not copy %1: %2</source>
        <translation>%1 konnte nicht kopiert werden: %2</translation>
    </message>
    <message id="message.no_file_of_its_own_one">
        <source>%1 track has no file to copy: a stream or a cloud track</source>
        <translation>%1 Titel hat keine Datei zum Kopieren: ein Stream oder ein Titel aus der Cloud</translation>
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
        <source>%1 bytes</source>
        <translation>%1 Byte</translation>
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
    <message id="plan.selected_one">
        <source>%1 track, %2</source>
        <translation>%1 Titel, %2</translation>
    </message>
    <message id="plan.selected">
        <source>%1 tracks, %2</source>
        <translation>%1 Titel, %2</translation>
    </message>
    <message id="plan.sync">
        <source>copy %1 (%2)%3, remove %4 (%5), keep %6</source>
        <translation>%1 kopieren (%2)%3, %4 entfernen (%5), %6 behalten</translation>
    </message>
    <message id="plan.update">
        <source>update %1 (%2)</source>
        <translation>%1 erneuern (%2)</translation>
    </message>
    <message id="plan.move">
        <source>move %1</source>
        <translation>%1 verschieben</translation>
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
    <message id="plan.folder_line">
        <source>Export folder: %1, %2 free now</source>
        <translation>Exportordner: %1, jetzt %2 frei</translation>
    </message>
    <message id="plan.folder_line_missing">
        <source>Export folder: %1 (not there yet), %2 free on its drive</source>
        <translation>Exportordner: %1 (noch nicht da), %2 frei auf seinem Laufwerk</translation>
    </message>
    <message id="help.cli.option.dry_run">
        <source>Print what the export would do, and change nothing.</source>
        <translation>Ausgeben, was der Export tun würde, und nichts verändern.</translation>
    </message>
    <message id="help.cli.option.json_plan">
        <source>With --dry-run, print the plan as JSON.</source>
        <translation>Mit --dry-run den Plan als JSON ausgeben.</translation>
    </message>
    <message id="help.cli.option.update_changed">
        <source>Copy a kept copy again when its track's file has changed in size or modification time.</source>
        <translation>Eine behaltene Kopie erneut kopieren, wenn sich die Datei ihres Titels in Größe oder Änderungszeit geändert hat.</translation>
    </message>
    <message id="message.export_folder_not_there">
        <source>The export folder %1 is not there. Is its drive connected? Nothing was exported.</source>
        <translation>Der Exportordner %1 ist nicht da. Ist sein Laufwerk angeschlossen? Es wurde nichts exportiert.</translation>
    </message>
    <message id="copy_reason.no_location">
        <source>it has no file in the library</source>
        <translation>sie hat in der Mediathek keine Datei</translation>
    </message>
    <message id="copy_reason.not_a_file">
        <source>it is not a file on this computer</source>
        <translation>sie ist keine Datei auf diesem Computer</translation>
    </message>
    <message id="copy_reason.not_found">
        <source>not found on this computer</source>
        <translation>auf diesem Computer nicht gefunden</translation>
    </message>
    <message id="copy_reason.unsafe_name">
        <source>its copy cannot have a safe name in the export folder</source>
        <translation>ihre Kopie kann im Exportordner keinen sicheren Namen bekommen</translation>
    </message>
    <message id="copy_reason.copy_failed">
        <source>the copy failed</source>
        <translation>das Kopieren ist fehlgeschlagen</translation>
    </message>
    <message id="preferences.update_changed">
        <source>Copy again &amp;when a track's file has changed</source>
        <translation>Erneut &amp;kopieren, wenn sich die Datei eines Titels geändert hat</translation>
    </message>
    <message id="preferences.update_changed.tip">
        <source>When synchronizing, a copy whose track's file has since changed in size or modification time is copied again. Off, Quarrow never compares files and a kept copy stays as it is.</source>
        <translation>Beim Synchronisieren wird eine Kopie erneut kopiert, wenn sich die Datei ihres Titels seitdem in Größe oder Änderungszeit geändert hat. Ist dies aus, vergleicht Quarrow keine Dateien und eine behaltene Kopie bleibt, wie sie ist.</translation>
    </message>
    <message id="plan.folder_is_no_folder">
        <source>the export folder is not a folder: a file has its name or the name of a folder above it</source>
        <translation>der Exportordner ist kein Ordner: eine Datei trägt seinen Namen oder den eines Ordners darüber</translation>
    </message>
    <message id="message.export_folder_is_no_folder">
        <source>The export folder %1 is not a folder: a file has its name, or the name of a folder above it. Nothing was changed; choose another export folder.</source>
        <translation>Der Exportordner %1 ist kein Ordner: Eine Datei trägt seinen Namen oder den eines Ordners darüber. Es wurde nichts geändert; wählen Sie einen anderen Exportordner.</translation>
    </message>
    <message id="view.music.none_found">
        <source>Music of this library: %1, not found: none of its %3 files is in %2</source>
        <translation>Musik dieser Mediathek: %1, nicht gefunden: keine ihrer %3 Dateien liegt in %2</translation>
    </message>
    <message id="message.locate_none_found">
        <source>None of the %1 files of this library's music is in %2.

Choose the folder that holds %3 on this computer.</source>
        <translation>Keine der %1 Dateien der Musik dieser Mediathek liegt in %2.

Wählen Sie den Ordner, der %3 auf diesem Computer enthält.</translation>
    </message>
    <message id="button.choose_another_folder">
        <source>Choose Another Folder…</source>
        <translation>Anderen Ordner wählen …</translation>
    </message>
    <message id="plan.convert">
        <source>convert %1 (about %2)</source>
        <translation>%1 umwandeln (etwa %2)</translation>
    </message>
    <message id="plan.no_file_of_its_own">
        <source>%1 streams or cloud tracks without a file</source>
        <translation>%1 Streams oder Cloud-Titel ohne Datei</translation>
    </message>
    <message id="message.extract_no_file_of_its_own">
        <source>The library was exported. %1.</source>
        <translation>Die Mediathek wurde exportiert. %1.</translation>
    </message>
    <message id="dialog.title.source_library">
        <source>Choose your iTunes library</source>
        <translation>Ihre iTunes-Mediathek wählen</translation>
    </message>
    <message id="dialog.title.save">
        <source>Export the library as</source>
        <translation>Mediathek exportieren als</translation>
    </message>
    <message id="dialog.title.export_folder">
        <source>Choose the export folder</source>
        <translation>Exportordner wählen</translation>
    </message>
    <message id="dialog.filter.library">
        <source>iTunes library (*.xml)</source>
        <translation>iTunes-Mediathek (*.xml)</translation>
    </message>
    <message id="dialog.filter.all">
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message id="message.replace_file">
        <source>“%1” already exists and is not the last export. Replace it?</source>
        <translation>„%1“ gibt es schon, und es ist nicht der letzte Export. Ersetzen?</translation>
    </message>
    <message id="button.replace">
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message id="message.title.welcome">
        <source>Welcome to Quarrow</source>
        <translation>Willkommen bei Quarrow</translation>
    </message>
    <message id="message.welcome">
        <source>Quarrow takes a part of your iTunes library with you: tick playlists and artists, and it writes a smaller library file of them and, if you like, keeps a folder of copies of their music in step, for a stick, a phone or another computer.</source>
        <translation>Quarrow nimmt einen Teil Ihrer iTunes-Mediathek mit: Haken Sie Wiedergabelisten und Interpreten an, und Quarrow schreibt daraus eine kleinere Mediathek-Datei und hält auf Wunsch einen Ordner mit Kopien ihrer Musik auf dem gleichen Stand, für einen USB-Stick, ein Telefon oder einen anderen Computer.</translation>
    </message>
    <message id="message.welcome.where">
        <source>To begin, choose the library file of iTunes, “iTunes Library.xml”. iTunes keeps it in the iTunes folder of your music folder (Music/iTunes) and writes it when “Share iTunes Library XML with other applications” is ticked in its Advanced preferences; a copy from another computer does as well.

Quarrow looked for it at %1.</source>
        <translation>Wählen Sie zu Beginn die Mediathek-Datei von iTunes, „iTunes Library.xml“. iTunes legt sie im iTunes-Ordner Ihres Musikordners ab (Musik/iTunes) und schreibt sie, wenn in seinen erweiterten Einstellungen „iTunes-Mediathek-XML mit anderen Programmen teilen“ angehakt ist; eine Kopie von einem anderen Computer geht ebenso.

Quarrow hat sie unter %1 gesucht.</translation>
    </message>
    <message id="button.not_now">
        <source>Not Now</source>
        <translation>Nicht jetzt</translation>
    </message>
    <message id="message.export_folder_holds_server_playlists">
        <source>The export folder %1 holds playlists for a media server (it has %2). Nothing was changed; choose another export folder.</source>
        <translation>Der Exportordner %1 enthält Wiedergabelisten für einen Medienserver (er hat %2). Es wurde nichts geändert; wählen Sie einen anderen Exportordner.</translation>
    </message>
    <message id="message.server_no_file_here">
        <source>%1 tracks of %2 have no file here</source>
        <translation>%1 Titel von %2 haben hier keine Datei</translation>
    </message>
    <message id="message.server_no_file_here_one">
        <source>%1 track of %2 has no file here</source>
        <translation>%1 Titel von %2 hat hier keine Datei</translation>
    </message>
    <message id="message.server_outside_music">
        <source>%1 tracks of %2 lie outside the music folder %3</source>
        <translation>%1 Titel von %2 liegen außerhalb des Musikordners %3</translation>
    </message>
    <message id="message.server_outside_music_one">
        <source>%1 track of %2 lies outside the music folder %3</source>
        <translation>%1 Titel von %2 liegt außerhalb des Musikordners %3</translation>
    </message>
    <message id="message.server_is_export_folder">
        <source>%1 is an export folder of copies (it holds %2): the playlists for a server go into a folder of their own</source>
        <translation>%1 ist ein Exportordner mit Kopien (er enthält %2): Die Wiedergabelisten für einen Server gehören in einen eigenen Ordner</translation>
    </message>
    <message id="message.server_done">
        <source>%1 playlist files in %2: %3 written, %4 removed</source>
        <translation>%1 Wiedergabelistendateien in %2: %3 geschrieben, %4 entfernt</translation>
    </message>
    <message id="message.server_busy">
        <source>Another run is writing playlists into %1. Nothing was changed; try again once it has finished.</source>
        <translation>Ein anderer Lauf schreibt Wiedergabelisten nach %1. Es wurde nichts geändert; versuchen Sie es erneut, sobald er beendet ist.</translation>
    </message>
    <message id="help.cli.playlists">
        <source>write the chosen playlists as M3U8 files for a media server, naming the music where it lies</source>
        <translation>die gewählten Wiedergabelisten als M3U8-Dateien für einen Medienserver schreiben, mit der Musik, wo sie liegt</translation>
    </message>
    <message id="help.cli.playlists.description">
        <source>Loads the source library as 'list' does and writes the chosen playlists as M3U8 files for a media server into a folder of their own, naming the music where it lies: on this computer, relative to the folder, or under the server's root with --base. Copies no music and writes no library. Exit status: 0 done, 3 done but some tracks were left out (no file here) or files could not be written, 1 failed, 2 usage or an unknown playlist (nothing written).</source>
        <translation>Lädt die Quell-Mediathek wie 'list' und schreibt die gewählten Wiedergabelisten als M3U8-Dateien für einen Medienserver in einen eigenen Ordner, mit der Musik, wo sie liegt: auf diesem Computer, relativ zum Ordner oder mit --base unter dem Stammordner des Servers. Kopiert keine Musik und schreibt keine Mediathek. Rückgabewert: 0 erledigt, 3 erledigt, aber Titel ausgelassen (hier keine Datei) oder Dateien nicht geschrieben, 1 fehlgeschlagen, 2 Aufruffehler oder unbekannte Wiedergabeliste (nichts geschrieben).</translation>
    </message>
    <message id="help.cli.option.playlist_write">
        <source>Write the playlist with this persistent id (repeatable).</source>
        <translation>Die Wiedergabeliste mit dieser Persistent ID schreiben (wiederholbar).</translation>
    </message>
    <message id="help.cli.option.all_playlists">
        <source>Write every playlist of the library.</source>
        <translation>Jede Wiedergabeliste der Mediathek schreiben.</translation>
    </message>
    <message id="help.cli.option.keep_selection_playlists">
        <source>Write the playlists that the last export holds too.</source>
        <translation>Auch die Wiedergabelisten schreiben, die der letzte Export enthält.</translation>
    </message>
    <message id="help.cli.option.to">
        <source>Write the playlist files into DIR (made when missing); the default is the stored PlaylistExportFolder.</source>
        <translation>Die Wiedergabelistendateien nach DIR schreiben (wird angelegt, wenn er fehlt); ohne die Option der gespeicherte PlaylistExportFolder.</translation>
    </message>
    <message id="help.cli.option.base">
        <source>Name each file below the library's music folder under PREFIX, the server's root of that folder: /music/, D:\Media\Music\ (written with backslashes) or smb://nas/music/ (percent-encoded).</source>
        <translation>Jede Datei unterhalb des Musikordners der Mediathek unter PREFIX nennen, dem Stammordner des Servers für diesen Ordner: /music/, D:\Media\Music\ (mit Backslashes geschrieben) oder smb://nas/music/ (prozentkodiert).</translation>
    </message>
    <message id="help.cli.option.relative">
        <source>Name each file relative to DIR.</source>
        <translation>Jede Datei relativ zu DIR nennen.</translation>
    </message>
    <message id="help.cli.option.here">
        <source>Name each file by its path on this computer.</source>
        <translation>Jede Datei mit ihrem Pfad auf diesem Computer nennen.</translation>
    </message>
    <message id="help.cli.option.nfc">
        <source>Write the names composed (NFC).</source>
        <translation>Die Namen zusammengesetzt schreiben (NFC).</translation>
    </message>
    <message id="help.cli.option.nfd">
        <source>Write the names decomposed (NFD).</source>
        <translation>Die Namen zerlegt schreiben (NFD).</translation>
    </message>
    <message id="help.cli.option.dry_run_playlists">
        <source>Print what would be written and removed, and change nothing.</source>
        <translation>Ausgeben, was geschrieben und entfernt würde, und nichts ändern.</translation>
    </message>
    <message id="help.cli.option.json_playlists">
        <source>Print the playlists, their files and the tracks left out as JSON.</source>
        <translation>Die Wiedergabelisten, ihre Dateien und die ausgelassenen Titel als JSON ausgeben.</translation>
    </message>
    <message id="action.export_playlists">
        <source>Export &amp;Playlists…</source>
        <translation>&amp;Wiedergabelisten exportieren …</translation>
    </message>
    <message id="playlists.title">
        <source>Export Playlists</source>
        <translation>Wiedergabelisten exportieren</translation>
    </message>
    <message id="playlists.intro">
        <source>Writes the %1 ticked playlists as M3U8 files for a media server (Navidrome, Jellyfin, Plex) into a folder of their own. No music is copied: each entry names the file where it lies.</source>
        <translation>Schreibt die %1 angekreuzten Wiedergabelisten als M3U8-Dateien für einen Medienserver (Navidrome, Jellyfin, Plex) in einen eigenen Ordner. Es wird keine Musik kopiert: Jeder Eintrag nennt die Datei dort, wo sie liegt.</translation>
    </message>
    <message id="playlists.choose">
        <source>C&amp;hoose…</source>
        <translation>Aus&amp;wählen …</translation>
    </message>
    <message id="playlists.choose_title">
        <source>Folder for the Playlists</source>
        <translation>Ordner für die Wiedergabelisten</translation>
    </message>
    <message id="playlists.form.here">
        <source>As on &amp;this computer</source>
        <translation>Wie auf &amp;diesem Computer</translation>
    </message>
    <message id="playlists.form.relative">
        <source>&amp;Relative to the folder</source>
        <translation>&amp;Relativ zum Ordner</translation>
    </message>
    <message id="playlists.form.base">
        <source>&amp;Under the server's root:</source>
        <translation>&amp;Unter dem Stammordner des Servers:</translation>
    </message>
    <message id="playlists.export">
        <source>&amp;Export</source>
        <translation>&amp;Exportieren</translation>
    </message>
    <message id="playlists.folder">
        <source>&amp;Folder:</source>
        <translation>&amp;Ordner:</translation>
    </message>
    <message id="playlists.form">
        <source>Name the files:</source>
        <translation>Dateien nennen:</translation>
    </message>
    <message id="playlists.example">
        <source>First entry:</source>
        <translation>Erster Eintrag:</translation>
    </message>
    <message id="playlists.example.no_base">
        <source>(type the folder under which the server sees the library's music folder: /music/, D:\Music\ or smb://nas/music/)</source>
        <translation>(geben Sie den Ordner ein, unter dem der Server den Musikordner der Mediathek sieht: /music/, D:\Music\ oder smb://nas/music/)</translation>
    </message>
    <message id="playlists.example.none">
        <source>(no ticked playlist has a track whose file is here)</source>
        <translation>(keine angekreuzte Wiedergabeliste hat einen Titel, dessen Datei hier ist)</translation>
    </message>
    <message id="playlists.fault.no_folder">
        <source>Choose the folder the playlists go into.</source>
        <translation>Wählen Sie den Ordner, in den die Wiedergabelisten kommen.</translation>
    </message>
    <message id="playlists.fault.base">
        <source>The server's root is to be a path (/music/, D:\Music\) or a URL (smb://nas/music/).</source>
        <translation>Der Stammordner des Servers muss ein Pfad (/music/, D:\Music\) oder eine URL (smb://nas/music/) sein.</translation>
    </message>
    <message id="playlists.fault.music_folder">
        <source>The library's music folder %1 is not found on this computer, so no file can be named under the server's root. Locate it first (Locate… under the lists).</source>
        <translation>Der Musikordner %1 der Mediathek ist auf diesem Computer nicht zu finden, daher kann keine Datei unter dem Stammordner des Servers genannt werden. Suchen Sie ihn zuerst (Suchen … unter den Listen).</translation>
    </message>
    <message id="playlists.fault.not_a_folder">
        <source>%1 is not a folder.</source>
        <translation>%1 ist kein Ordner.</translation>
    </message>
    <message id="playlists.fault.create">
        <source>Could not create %1: %2</source>
        <translation>%1 konnte nicht angelegt werden: %2</translation>
    </message>
</context>
</TS>
