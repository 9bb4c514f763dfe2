// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The controller of Quarrow's main window: it owns the libraries and the selection lists, runs
// the commands (Export, Refresh, Choose Library…, the switch), the start-up and the tasks, and
// asks the questions and shows the messages. The window itself is MainWindow, the view.

#include "core/export/extract_task.h"
#include "core/load/load_task.h"
#include "core/settings/setting_parsers.h"
#include "core/tasks/app_state.h"
#include "window/main_window.h"
#include "window/task_runner.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QFileDialog;
class QMessageBox;
class QUrl;
class QWidget;

namespace quarrow::window {

/// Reads the keyboard's modifier keys at launch.
class ModifierKeys {
public:
    virtual ~ModifierKeys() = default;
    /// Returns whether an Alt key is down now.
    [[nodiscard]] virtual bool isAltDown() const = 0;
};

/// The modifier keys as the window system reports them.
class SystemModifierKeys final : public ModifierKeys {
public:
    [[nodiscard]] bool isAltDown() const override;
};

/// What tells one file from another on this computer (see fileIdentity).
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// Who runs the synchronize command: the user through the switch, or the program itself.
enum class Sender { User, Program };

/// Which task runs.
enum class TaskKind { None, Load, Extract };

class MainController : public QObject, public core::TaskWindow {
    Q_OBJECT
public:
    /// Runs a dialog modally and returns its result; tests put in one that answers the dialog.
    using DialogRunner = std::function<int(QDialog&)>;
    /// Opens a folder in the file manager; tests put in one that records it.
    using UrlOpener = std::function<bool(const QUrl&)>;

    /// settings and texts must outlive the controller.
    MainController(core::Settings& settings, const core::Texts& texts, core::Environment environment,
                   QObject* parent = nullptr);
    /// Waits for a running task, which skips all window work from the moment the window is gone.
    ~MainController() override;
    MainController(const MainController&) = delete;
    MainController& operator=(const MainController&) = delete;

    /// The main window, owned by the controller.
    [[nodiscard]] MainWindow* window() const { return m_window.get(); }

    /// The libraries and the two lists.
    [[nodiscard]] core::AppState& state() { return m_state; }

    /// Replaces how the modifier keys are read at launch; keys must outlive the controller.
    void setModifierKeys(const ModifierKeys& keys) { m_modifierKeys = &keys; }
    /// Asks for the source library at launch whatever the modifier keys say.
    void setChooseLibraryAtLaunch(bool ask) { m_chooseLibraryAtLaunch = ask; }
    /// Replaces how dialogs are run (modally, by default).
    void setDialogRunner(DialogRunner runner);
    /// Replaces how a folder is opened in the file manager.
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    /// Replaces the pause after each status line (0.6 seconds, cut short when the window goes).
    void setPause(std::function<void()> pause) { m_pause = std::move(pause); }
    /// Replaces the check for a running process (by default the system's process list).
    void setApplicationCheck(std::function<bool(std::string_view)> check) { m_isApplicationRunning = std::move(check); }

    /// The start-up before the window shows: the source-library question and the texts. Returns
    /// false when the user declined the question or cancelled the file choice, and the
    /// application is to end.
    [[nodiscard]] bool prepareLaunch();
    /// The start-up after the window shows: the restored switch, the first tab and the first load.
    void completeLaunch();
    /// Both start-up steps with the window shown between them; false as prepareLaunch.
    [[nodiscard]] bool launch();

    /// Returns whether a task thread is running.
    [[nodiscard]] bool isTaskRunning() const { return m_tasks.isRunning(); }
    /// Returns which task runs now, None between tasks.
    [[nodiscard]] TaskKind runningTask() const { return m_tasks.isRunning() ? m_taskKind : TaskKind::None; }

    // The progress interface; main thread only.
    void startProgress() override;
    void updateProgress(double percent) override;
    void updateStatus(const std::string& text) override;
    void stopProgress() override;
    void stopSuccess(const std::string& text) override;
    void stopError(const std::string& text) override;
    void stopSevere(const std::string& text) override;

    // The rest of the tasks' window work; main thread only.
    void reloadPlaylistTable() override;
    void reloadArtistTable() override;
    void stopLoadFailed(const std::string& message, const core::LoadFailure& failure) override;

    /// Locks the controls and loads the libraries on a thread of its own.
    void refresh();
    /// The refresh the user asks for: first asks whether to drop ticks not yet exported.
    void refreshAsked();
    /// Asks for another source library, stores it as "SourceLibrary" and loads it.
    void chooseLibrary();
    /// Stops a running export between two copies; it then saves nothing.
    void stopExport();
    /// Opens the export folder in the file manager.
    void showExportFolder();
    /// Ticks or unticks every row the current tab shows.
    void selectShown(bool selected);
    /// Moves the keyboard to the current tab's filter field.
    void find();
    /// Shows the Preferences dialog.
    void showPreferences();
    /// Shows the Export Playlists dialog, which writes the ticked playlists for a media server.
    void exportPlaylists();
    /// Shows the version and what Quarrow does.
    void showAbout();
    /// Asks where to save, then exports the ticked rows as they are now on a thread of its own;
    /// the questions the export needs are asked before it changes anything.
    void exportSelection();
    /// Says which stored setting stops the export, offering Preferences at its field.
    void offerPreferencesFor(const core::SettingProblem& problem);
    /// Follows the switch's new state: animates, saves the mode and makes sure that an export
    /// folder exists while it is on, else turns it off again. Only the user is asked to confirm.
    void synchronizeChanged(Sender sender);
    /// Lets the user pick the export folder and saves it.
    void chooseExportFolder();

Q_SIGNALS:
    /// The window was closed: the application is to end.
    void quitRequested();
    /// A task thread has ended (emitted on the main thread).
    void taskEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// How a question was answered: its default button, its other answer, or dismissed (Escape,
    /// closing it, or its dismissing button).
    enum class Answer { Default, Other, Dismissed };

    [[nodiscard]] QString text(const char* key) const;
    [[nodiscard]] QString text(const char* key, std::initializer_list<QString> arguments) const;
    void connectCommands();
    void applyTexts();
    void showExportFolderLabel();
    void updateActions();
    void setLocked(bool locked, std::size_t count);
    [[nodiscard]] bool ticksDifferFromExport() const;
    [[nodiscard]] bool askToDiscardTicks();
    void handleReturn();
    [[nodiscard]] bool closeRequested();
    QMessageBox* showMessage(bool critical, const char* titleKey, const std::string& message);
    [[nodiscard]] bool askQuestion(QWidget* parent, const char* messageKey, const char* defaultKey,
                                   const char* otherKey);
    /// Asks message with the buttons of defaultKey (the default), otherKey and, when given,
    /// dismissKey. Without dismissKey, Escape and closing answer as otherKey's button does
    /// (Dismissed); with it they answer as that button, and otherKey's gives Other.
    [[nodiscard]] Answer askQuestion(QWidget* parent, const QString& message, const char* defaultKey,
                                     const char* otherKey, const char* dismissKey = nullptr);
    /// Closes the close question when the export it asks about has ended.
    void endCloseQuestion();
    /// Shows the first start's welcome, with Choose Library… as its default button.
    void showWelcome(const std::string& lookedAt);
    /// Asks where to save the export; any existing file but the last export is asked about.
    [[nodiscard]] std::optional<std::string> chooseExportFile(const QString& folder, const QString& fileName);
    void setLibraryFilters(QFileDialog& dialog) const;
    /// Which button of a question Return presses: the one that goes on, or the one that does not.
    enum class DefaultButton { GoOn, Cancel };
    /// Asks message with the buttons goOnKey and otherKey, either of them the default; returns
    /// whether goOnKey was pressed. Escape and closing the question press otherKey.
    [[nodiscard]] bool askGoOn(QWidget* parent, const QString& message, const char* goOnKey, const char* otherKey,
                               DefaultButton defaultButton = DefaultButton::GoOn);
    [[nodiscard]] std::optional<QString> chooseSourceLibrary(QWidget* parent);
    [[nodiscard]] bool hasUsableExportFolder() const;
    void startTask(TaskKind kind, void (*body)(core::TaskContext&));
    [[nodiscard]] std::optional<std::string> runSaveDialog(const std::string& proposed);
    void startExport(std::shared_ptr<const core::ExportRequest> request);
    void showExportOutcome(const core::ExportOutcome& outcome);
    /// Keeps lines, one per file that could not be copied, written or removed, for the next message.
    void setOutcomeDetails(const std::vector<std::string>& lines);
    void answerExportQuestions(std::shared_ptr<const core::ExportRequest> request,
                               const core::ExportQuestions& questions);
    void windowClosed();

    core::Settings& m_settings;
    const core::Texts& m_texts;
    core::Environment m_environment;
    core::AppState m_state;

    std::unique_ptr<MainWindow> m_window;
    // The files that could not be copied or removed, shown with the next outcome message.
    QString m_outcomeDetails;
    // The ticks when the running export was asked for: the saved ones once it is saved.
    std::vector<bool> m_exportPlaylistTicks;
    std::vector<bool> m_exportArtistTicks;

    SystemModifierKeys m_systemModifierKeys;
    const ModifierKeys* m_modifierKeys = &m_systemModifierKeys;
    bool m_chooseLibraryAtLaunch = false;
    DialogRunner m_runDialog;
    UrlOpener m_openUrl;

    TaskRunner m_tasks;
    std::function<void()> m_pause;
    std::function<bool(std::string_view)> m_isApplicationRunning;
    TaskKind m_taskKind = TaskKind::None;
    class EscapeStopsExport;
    EscapeStopsExport* m_escapeStopsExport = nullptr;
    // The question open now, and whether it is the close question.
    QPointer<QMessageBox> m_openQuestion;
    bool m_askingToClose = false;
    // The device and inode of the last export: loaded as the target library, or written.
    std::optional<FileIdentity> m_lastExport;
};

}  // namespace quarrow::window
