// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/synchronize_switch.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>

#include <algorithm>

namespace quarrow::window {

namespace {

constexpr int kSwitchMove = 27;
// The dependent option's box sits below the switch, indented as an option that depends on it.
constexpr int kDependentIndent = 20;
constexpr int kAnimationMilliseconds = 250;

}  // namespace

SynchronizeSwitch::SynchronizeSwitch(QCheckBox& toggle, QPushButton& chooseFolder, QWidget& dependent, QWidget& box,
                                     QObject* parent)
    : QObject(parent), m_toggle(toggle), m_chooseFolder(chooseFolder), m_dependent(dependent), m_box(box)
{
    // The choose-folder button is shown only while the switch is on, and fades in and out.
    m_chooseFolderOpacity = new QGraphicsOpacityEffect(&m_chooseFolder);
    m_chooseFolderOpacity->setOpacity(0.0);
    m_chooseFolder.setGraphicsEffect(m_chooseFolderOpacity);
    m_chooseFolder.hide();
    m_toggle.setChecked(false);
    m_offFrame = m_toggle.geometry();
}

void SynchronizeSwitch::fit()
{
    const int width = std::max({m_box.minimumWidth(), m_toggle.sizeHint().width(), m_chooseFolder.sizeHint().width(),
                                kDependentIndent + m_dependent.sizeHint().width()});
    m_box.setFixedWidth(width);
    QRect dependentFrame = m_dependent.geometry();
    dependentFrame.setWidth(width - kDependentIndent);
    m_dependent.setGeometry(dependentFrame);
    QRect chooseFrame = m_chooseFolder.geometry();
    chooseFrame.setWidth(width);
    m_chooseFolder.setGeometry(chooseFrame);
    m_offFrame.setWidth(width);
    m_toggle.setGeometry(m_toggle.isChecked() ? m_offFrame.adjusted(0, kSwitchMove, 0, 0) : m_offFrame);
}

void SynchronizeSwitch::animate(bool on)
{
    // A newer move replaces one still running; both are measured from the switch's off frame, so
    // the switch always comes to rest in one of its two frames.
    if (m_animation) {
        m_animation->stop();
    }
    if (on) {
        if (m_chooseFolder.isHidden()) {
            m_chooseFolderOpacity->setOpacity(0.0);
        }
        m_chooseFolder.show();
    }

    auto* group = new QParallelAnimationGroup(this);
    auto* fade = new QPropertyAnimation(m_chooseFolderOpacity, "opacity", group);
    fade->setDuration(kAnimationMilliseconds);
    fade->setEasingCurve(QEasingCurve::InQuad);
    fade->setStartValue(m_chooseFolderOpacity->opacity());
    fade->setEndValue(on ? 1.0 : 0.0);
    if (!on) {
        connect(fade, &QAbstractAnimation::finished, &m_chooseFolder, &QWidget::hide);
    }

    auto* move = new QPropertyAnimation(&m_toggle, "geometry", group);
    move->setDuration(kAnimationMilliseconds);
    move->setEasingCurve(QEasingCurve::InQuad);
    move->setStartValue(m_toggle.geometry());
    move->setEndValue(on ? m_offFrame.adjusted(0, kSwitchMove, 0, 0) : m_offFrame);

    m_animation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace quarrow::window
