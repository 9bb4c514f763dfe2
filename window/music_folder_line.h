// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The line under the lists that says where the library's music is on this computer and how many
// of its files were found, with a button to locate the music folder when the guess is wrong.

#include "core/locations/location_map.h"
#include "core/settings/settings.h"
#include "core/texts/texts.h"
#include "library/library_document.h"

#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class QDialog;
class QLabel;
class QPushButton;

namespace quarrow::window {

class MusicFolderLine : public QWidget {
    Q_OBJECT
public:
    using DialogRunner = std::function<int(QDialog&)>;

    /// settings and texts must outlive the line.
    MusicFolderLine(core::Settings& settings, const core::Texts& texts, core::Environment environment,
                    QWidget* parent = nullptr);
    /// Stops a check under way and waits for it.
    ~MusicFolderLine() override;
    MusicFolderLine(const MusicFolderLine&) = delete;
    MusicFolderLine& operator=(const MusicFolderLine&) = delete;

    // The controls.
    [[nodiscard]] QLabel* labelMusic() const { return m_labelMusic; }
    [[nodiscard]] QPushButton* buttonLocateMusic() const { return m_buttonLocateMusic; }

    /// Replaces how the folder dialog is run (modally, by default).
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    /// Shows where source's music is and counts its files on a thread of its own; a null source
    /// hides the line.
    void showLibrary(library::LibraryPtr source);
    /// Asks for the folder that holds the library's music here and keeps it as the user's rule
    /// for this library, then looks again. A folder that holds none of the files the rule would
    /// cover is said to be so, and the user chooses again or keeps what was there.
    void actionLocateMusic();

    /// Returns whether a count is under way.
    [[nodiscard]] bool isChecking() const { return m_checking; }

Q_SIGNALS:
    /// The count of the library's files has been shown.
    void checked();
    /// The user has located the music folder; a rule for it is stored.
    void located();

private:
    struct Check;
    void startCheck();
    void stopCheck();
    void showStatus();
    void storeRule(const core::LocationRule& rule);
    [[nodiscard]] QString text(const char* key) const;

    core::Settings& m_settings;
    const core::Texts& m_texts;
    core::Environment m_environment;
    DialogRunner m_runDialog;
    QLabel* m_labelMusic = nullptr;
    QPushButton* m_buttonLocateMusic = nullptr;

    library::LibraryPtr m_source;
    std::string m_sourcePath;
    core::MusicFolderStatus m_status;
    std::optional<core::FileCount> m_count;
    bool m_checking = false;
    unsigned m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::thread m_thread;
};

}  // namespace quarrow::window
