// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/plan_line.h"

#include "core/export/export_request.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QTimer>

#include <filesystem>
#include <system_error>
#include <utility>

namespace quarrow::window {

namespace {

// Ticks closer together than this are one change: a quick series of clicks makes one plan.
constexpr int kCoalesceMilliseconds = 120;
// A plan for new ticks that takes longer than this says that it is working.
constexpr int kWorkShownMilliseconds = 400;
// How often the export folder is looked at while nothing else happens: one stat.
constexpr int kFolderCheckMilliseconds = 2000;

/// Returns whether a question or a file dialog of the window waits for the user: the choice it
/// asks for may change what an export does, so a plan made now could show a state that the
/// answer is about to end (the folder not chosen yet).
bool isQuestionOpen()
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal->windowModality() == Qt::ApplicationModal;
}

}  // namespace

PlanLine::PlanLine(QLabel* label, core::AppState& state, const core::Settings& settings, const core::Texts& texts,
                   core::Environment environment, std::function<bool()> isSynchronizeOn, QObject* parent)
    : QObject(parent)
    , m_label(label)
    , m_state(state)
    , m_settings(settings)
    , m_texts(texts)
    , m_environment(std::move(environment))
    , m_isSynchronizeOn(std::move(isSynchronizeOn))
    , m_timer(new QTimer(this))
    , m_workTimer(new QTimer(this))
    , m_folderTimer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(kCoalesceMilliseconds);
    connect(m_timer, &QTimer::timeout, this, [this] { start(); });
    m_workTimer->setSingleShot(true);
    m_workTimer->setInterval(kWorkShownMilliseconds);
    connect(m_workTimer, &QTimer::timeout, this, [this] { showWork(); });
    m_folderTimer->setInterval(kFolderCheckMilliseconds);
    connect(m_folderTimer, &QTimer::timeout, this, [this] { checkFolder(); });
    m_folderTimer->start();
}

PlanLine::~PlanLine()
{
    *m_alive = false;
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void PlanLine::schedule()
{
    if (inputsChanged()) {
        showWork();  // the figures shown are for another folder or mode: not one moment longer
    } else if (!m_showingWork && !m_workTimer->isActive()) {
        m_workTimer->start();
    }
    m_timer->start();
}

bool PlanLine::inputsChanged() const
{
    if (!m_shownPlan) {
        return false;
    }
    const bool synchronizing = m_isSynchronizeOn();
    return synchronizing != m_shownSynchronizing ||
           (synchronizing && core::exportFolderPath(m_settings, m_environment) != m_shownFolder);
}

void PlanLine::checkFolder()
{
    if (!m_shownPlan || !m_shownSynchronizing || isBusy() || !m_label || !m_label->isVisible()) {
        return;
    }
    std::error_code error;
    if (std::filesystem::is_directory(m_shownFolder, error) != m_shownFolderExists) {
        refresh();
    }
}

void PlanLine::refresh()
{
    m_forget = true;
    schedule();
}

bool PlanLine::isBusy() const
{
    return m_timer->isActive() || m_working.load() || m_again;
}

void PlanLine::start()
{
    if (isQuestionOpen()) {
        if (inputsChanged()) {
            showWork();
        }
        m_timer->start();  // again once the question is answered
        return;
    }
    if (m_working.load()) {
        m_again = true;  // taken up when the plan under way is shown
        return;
    }
    if (m_worker.joinable()) {
        m_worker.join();  // it has handed over its plan and is returning
    }
    library::LibraryPtr source = m_state.sourceLibrary();
    if (!source) {
        m_workTimer->stop();
        m_shownPlan = false;
        m_showingWork = false;
        if (m_label) {
            m_label->clear();
        }
        return;
    }
    // The request an export would take now: the plan line says what that export would do.
    auto request = std::make_shared<const core::ExportRequest>(
        core::exportRequestFor(m_state, m_settings, m_environment, m_isSynchronizeOn()));
    const std::shared_ptr<const core::SelectionLists> lists = request->rows;
    core::PlanInputs inputs = core::planInputsOf(*request, core::Measure::All);
    const bool forget = std::exchange(m_forget, false);
    m_working = true;
    m_worker = std::thread([this, inputs = std::move(inputs), lists, forget, cache = m_cache, alive = m_alive] {
        if (forget) {
            cache->forget();
        }
        auto plan = std::make_shared<core::PlanFigures>(core::SyncPlanner::figures(inputs, *cache));
        QMetaObject::invokeMethod(
            this,
            [this, plan, lists, alive] {
                if (!*alive) {
                    return;
                }
                m_working = false;
                show(*plan);
                if (std::exchange(m_again, false)) {
                    start();
                }
            },
            Qt::QueuedConnection);
    });
}

void PlanLine::show(const core::PlanFigures& plan)
{
    m_workTimer->stop();
    m_shownPlan = true;
    m_showingWork = false;
    m_shownSynchronizing = plan.synchronizing;
    m_shownFolder = plan.exportFolder;
    m_shownFolderExists = plan.folderExists;
    if (!m_label) {
        return;
    }
    m_label->setText(QString::fromStdString(core::describePlan(plan, m_texts)));
    m_label->setPalette(QPalette());
    // A run that cannot go as planned stands out.
    const bool warn = plan.synchronizing && (!plan.fits || !plan.folderExists);
    m_label->setStyleSheet(warn ? QStringLiteral("color: #b3261e;") : QString());
    Q_EMIT planShown();
}

void PlanLine::showWork()
{
    m_workTimer->stop();
    if (!m_label || m_state.sourceLibrary() == nullptr) {
        return;
    }
    m_showingWork = true;
    //% "Working out what an export will do…"
    m_label->setText(QString::fromStdString(m_texts.text("plan.computing")));
    m_label->setStyleSheet(QString());
    QPalette muted = m_label->palette();
    muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
    m_label->setPalette(muted);
}

}  // namespace quarrow::window
