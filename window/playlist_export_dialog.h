// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File > Export Playlists…: the ticked playlists as M3U8 files for a media server, in a folder
// of their own. The dialog asks for the folder and how the entries name the files (as on this
// computer, relative to the folder, or under the server's root), shows the first entry as it
// will be written, and on Export writes the files as quarrow-cli playlists does, storing the
// choices for the next time and for the command line.

#include "core/playlists/server_playlists.h"
#include "core/settings/settings.h"
#include "core/texts/texts.h"
#include "library/library_document.h"

#include <QDialog>
#include <QString>

#include <string>
#include <vector>

class QButtonGroup;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quarrow::window {

/// What an export of the playlists came to, for the message the controller shows.
struct PlaylistExportOutcome {
    bool failed = false;
    std::string message;
    std::vector<std::string> details;  // the playlists that left tracks out, the files not written
};

class PlaylistExportDialog : public QDialog {
    Q_OBJECT
public:
    /// settings and texts must outlive the dialog; source is the library loaded, playlistIds
    /// the ticked playlists.
    PlaylistExportDialog(core::Settings& settings, const core::Texts& texts, core::Environment environment,
                         library::LibraryPtr source, std::vector<std::string> playlistIds, QWidget* parent = nullptr);
    ~PlaylistExportDialog() override;
    PlaylistExportDialog(const PlaylistExportDialog&) = delete;
    PlaylistExportDialog& operator=(const PlaylistExportDialog&) = delete;

    /// Checks the choices; stores them, writes the files and closes when they are sound, else
    /// names the fault in the dialog.
    void accept() override;

    /// What the export came to, once accepted.
    [[nodiscard]] const PlaylistExportOutcome& outcome() const { return m_outcome; }

    // The controls, for tests.
    [[nodiscard]] QLineEdit* folderField() const { return m_folder; }
    [[nodiscard]] QRadioButton* formButton(core::ServerPathForm form) const;
    [[nodiscard]] QLineEdit* baseField() const { return m_base; }
    [[nodiscard]] QLabel* exampleLabel() const { return m_example; }
    [[nodiscard]] QLabel* faultLabel() const { return m_fault; }

private:
    [[nodiscard]] QString text(const char* key, const QStringList& arguments = {}) const;
    [[nodiscard]] core::ServerPathForm form() const;
    [[nodiscard]] core::ServerPlaylistsRequest request() const;
    void chooseFolder();
    void updateExample();
    void showFault(const QString& fault);

    core::Settings& m_settings;
    const core::Texts& m_texts;
    core::Environment m_environment;
    library::LibraryPtr m_source;
    std::vector<std::string> m_playlistIds;
    core::SourceFilesHere m_files;
    PlaylistExportOutcome m_outcome;

    QLineEdit* m_folder = nullptr;
    QPushButton* m_choose = nullptr;
    QButtonGroup* m_forms = nullptr;
    QLineEdit* m_base = nullptr;
    QLabel* m_example = nullptr;
    QLabel* m_fault = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

}  // namespace quarrow::window
