// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Quarrow's main window, the view: built from the form, it lays out the two lists, the switch,
// the plan line and the music folder line, sets every text and the keyboard's way through the
// controls, and shows a task's progress. What the controls do is the controller's business.

#include "core/settings/settings.h"
#include "core/tasks/app_state.h"
#include "core/texts/texts.h"

#include <QMainWindow>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace Ui {  // NOLINT(readability-identifier-naming): the namespace uic gives the forms
class MainWindow;
}  // namespace Ui

namespace quarrow::window {

class CheckBoxDelegate;
class ElidingButton;
class MusicFolderLine;
class PlanLine;
class SelectionTableModel;
class SynchronizeSwitch;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    /// The state, settings and texts must outlive the window.
    MainWindow(core::AppState& state, core::Settings& settings, const core::Texts& texts,
               const core::Environment& environment, QWidget* parent = nullptr);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The controls, by the form's object names.
    [[nodiscard]] QLabel* labelDescription() const;
    [[nodiscard]] QPushButton* buttonRefresh() const;
    [[nodiscard]] QPushButton* buttonExtract() const;
    [[nodiscard]] QCheckBox* buttonSynchronize() const;
    [[nodiscard]] QPushButton* buttonChooseFolder() const;
    [[nodiscard]] QCheckBox* buttonPlaylistFiles() const;
    [[nodiscard]] QCheckBox* buttonReadableNames() const;
    [[nodiscard]] QTabWidget* tabType() const;
    [[nodiscard]] QTableView* tablePlaylist() const;
    [[nodiscard]] CheckBoxDelegate* tablePlaylistRow() const { return m_tablePlaylistRow; }
    [[nodiscard]] QTableView* tableArtist() const;
    [[nodiscard]] CheckBoxDelegate* tableArtistRow() const { return m_tableArtistRow; }
    [[nodiscard]] QProgressBar* progress() const;
    [[nodiscard]] QLabel* status() const;
    /// The line under the lists that says what an export will do.
    [[nodiscard]] QLabel* labelPlan() const { return m_labelPlan; }
    [[nodiscard]] PlanLine* planLine() const { return m_planLine; }
    [[nodiscard]] QPushButton* buttonStop() const;
    [[nodiscard]] ElidingButton* buttonExportFolder() const;
    [[nodiscard]] QLineEdit* filterPlaylist() const;
    [[nodiscard]] QLineEdit* filterArtist() const;
    [[nodiscard]] SelectionTableModel* playlistModel() const { return m_playlistModel; }
    [[nodiscard]] SelectionTableModel* artistModel() const { return m_artistModel; }
    /// Returns the menu bar's action of this object name ("actionExtract"), null when there is none.
    [[nodiscard]] QAction* action(const char* name) const;
    /// The line that says where the library's music is, with its locate button.
    [[nodiscard]] MusicFolderLine* musicFolderLine() const { return m_musicFolderLine; }
    /// The switch's look and animation.
    [[nodiscard]] SynchronizeSwitch* synchronizeSwitch() const { return m_synchronizeSwitch; }
    /// The form's controls, for the controller's connections.
    [[nodiscard]] Ui::MainWindow& form() const { return *m_ui; }

    /// Returns whether the synchronize switch is on.
    [[nodiscard]] bool isSynchronizeOn() const;
    /// Returns whether the playlist tab is the current one.
    [[nodiscard]] bool isPlaylistTabCurrent() const;

    /// Sets every text of the window in the user's language, and the widths that follow from them.
    void applyTexts();
    /// Shows the ticked and shown counts of both lists in the tab labels and beside the filters.
    void showCounts();
    /// Shows the export folder beside the switch while it is on; hides it for a null folder.
    void showExportFolder(const std::optional<std::string>& folder);
    /// Enables the menu bar's commands and Select All and None as their buttons and lists are.
    void updateActions(bool taskRunning, bool exportFolderUsable);
    /// Locks or unlocks the first count of the controls a task locks (all of them: lockCount()).
    void setLocked(bool locked, std::size_t count);
    /// The number of controls a task locks.
    [[nodiscard]] std::size_t lockCount() const { return m_lockOrder.size(); }
    /// Enables the playlist-files box while the switch is on and usable.
    void updatePlaylistFilesBox();

    /// A task begins: an indeterminate bar and the waiting text.
    void showBusy();
    /// The bar at percent (0 to 100).
    void showProgress(double percent);
    /// The status line's text.
    void showStatus(const QString& text);
    /// A task has ended: the bar, the status line and the stop button go.
    void showIdle();

    /// Moves the keyboard into table, onto its first row when none is current.
    void enterList(QTableView* table);

    /// Restores the stored size and place, or fits the layout's size on the screen.
    void restoreStoredGeometry(const std::optional<std::string>& stored);
    /// Returns the size and place to store.
    [[nodiscard]] std::string geometryToStore() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] QString text(const char* key) const;
    [[nodiscard]] QString text(const char* key, std::initializer_list<QString> arguments) const;

    const core::Texts& m_texts;
    std::string m_homeFolder;
    std::unique_ptr<Ui::MainWindow> m_ui;
    SelectionTableModel* m_playlistModel = nullptr;
    SelectionTableModel* m_artistModel = nullptr;
    CheckBoxDelegate* m_tablePlaylistRow = nullptr;
    CheckBoxDelegate* m_tableArtistRow = nullptr;
    SynchronizeSwitch* m_synchronizeSwitch = nullptr;
    MusicFolderLine* m_musicFolderLine = nullptr;
    QLabel* m_labelPlan = nullptr;
    PlanLine* m_planLine = nullptr;
    // The six controls a task locks, in the order they are locked and unlocked.
    std::vector<QWidget*> m_lockOrder;
};

}  // namespace quarrow::window
