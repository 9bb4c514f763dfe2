// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/plan_line.h"

#include "core/export/export_request.h"

#include <QLabel>
#include <QTimer>

#include <utility>

namespace quarrow::window {

namespace {

// Ticks closer together than this are one change: a quick series of clicks makes one plan.
constexpr int kCoalesceMilliseconds = 120;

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
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(kCoalesceMilliseconds);
    connect(m_timer, &QTimer::timeout, this, [this] { start(); });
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
    m_timer->start();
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
    if (m_working.load()) {
        m_again = true;  // taken up when the plan under way is shown
        return;
    }
    if (m_worker.joinable()) {
        m_worker.join();  // it has handed over its plan and is returning
    }
    library::LibraryPtr source = m_state.sourceLibrary();
    if (!source) {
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
    if (!m_label) {
        return;
    }
    m_label->setText(QString::fromStdString(core::describePlan(plan, m_texts)));
    // A run that cannot go as planned stands out.
    const bool warn = plan.synchronizing && (!plan.fits || !plan.folderExists);
    m_label->setStyleSheet(warn ? QStringLiteral("color: #b3261e;") : QString());
    Q_EMIT planShown();
}

}  // namespace quarrow::window
