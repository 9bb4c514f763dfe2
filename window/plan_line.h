// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The line under the lists that says what an export will do, kept current as rows are ticked.
// Plans are made on a thread of their own; ticks that come while one is made are taken together
// into the next, so ticking stays instant on a large library. The line shows only what a plan has
// worked out: while a plan for changed settings (the switch, the folder) is being made, or while
// a question of the window is open, it says that it is working, and it looks at the export
// folder now and then, so that a drive taken out (or put in) shows without a tick.

#include "core/settings/settings.h"
#include "core/sync/sync_plan.h"
#include "core/tasks/app_state.h"
#include "core/texts/texts.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class QLabel;
class QTimer;

namespace quarrow::window {

class PlanLine : public QObject {
    Q_OBJECT
public:
    /// label shows the line; the state, settings and texts must outlive this object.
    PlanLine(QLabel* label, core::AppState& state, const core::Settings& settings, const core::Texts& texts,
             core::Environment environment, std::function<bool()> isSynchronizeOn, QObject* parent = nullptr);
    /// Waits for a plan under way.
    ~PlanLine() override;
    PlanLine(const PlanLine&) = delete;
    PlanLine& operator=(const PlanLine&) = delete;

    /// Makes a new plan soon; calls in quick succession make one plan.
    void schedule();
    /// Forgets what earlier plans found on disk (after an export or a load), then makes a new plan.
    void refresh();
    /// Returns whether a plan is being made or waits to be.
    [[nodiscard]] bool isBusy() const;
    /// Returns whether the line says that it is working rather than showing a plan.
    [[nodiscard]] bool isShowingWork() const { return m_showingWork; }

Q_SIGNALS:
    /// The line shows a new plan.
    void planShown();

private:
    void start();
    void show(const core::PlanFigures& plan);
    void showWork();
    /// Returns whether what the line shows no longer answers the switch and the stored folder.
    [[nodiscard]] bool inputsChanged() const;
    void checkFolder();

    QPointer<QLabel> m_label;
    core::AppState& m_state;
    const core::Settings& m_settings;
    const core::Texts& m_texts;
    core::Environment m_environment;
    std::function<bool()> m_isSynchronizeOn;
    QTimer* m_timer = nullptr;
    QTimer* m_workTimer = nullptr;    // a plan that takes a while says so
    QTimer* m_folderTimer = nullptr;  // looks at the export folder while the window is idle
    // What the shown plan was made for.
    bool m_shownPlan = false;
    bool m_shownSynchronizing = false;
    bool m_shownFolderExists = false;
    std::string m_shownFolder;
    bool m_showingWork = false;
    std::shared_ptr<core::PlanCache> m_cache = std::make_shared<core::PlanCache>();
    std::thread m_worker;
    std::atomic<bool> m_working{false};
    bool m_again = false;  // the ticks changed while a plan was made
    bool m_forget = false;
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace quarrow::window
