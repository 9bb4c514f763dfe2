// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/synchronize_switch.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QPushButton>

namespace quarrow::window {

namespace {

// Two things decide what the user sees of the button: an opacity effect that is animated, and the
// widget's own hidden flag. The constructor sets both to off, and each later change goes through
// animate().
constexpr int kAnimationMilliseconds = 250;

}  // namespace

SynchronizeSwitch::SynchronizeSwitch(QCheckBox& toggle, QPushButton& chooseFolder, QObject* parent)
    : QObject(parent), m_toggle(toggle), m_chooseFolder(chooseFolder)
{
    // sizePolicy() returns a copy, so the changed policy has to be set back.
    QSizePolicy policy = m_chooseFolder.sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_chooseFolder.setSizePolicy(policy);
    m_chooseFolderOpacity = new QGraphicsOpacityEffect(&m_chooseFolder);
    m_chooseFolderOpacity->setOpacity(0.0);
    m_chooseFolder.setGraphicsEffect(m_chooseFolderOpacity);
    m_chooseFolder.hide();
    m_toggle.setChecked(false);
}

void SynchronizeSwitch::animate(bool on)
{
    // Stopping a fade-out before its end emits no finished(), so its hide() cannot strike a button
    // now fading in.
    if (m_animation) {
        m_animation->stop();
    }
    if (on) {
        if (m_chooseFolder.isHidden()) {
            m_chooseFolderOpacity->setOpacity(0.0);
        }
        m_chooseFolder.show();
    }
    auto* fade = new QPropertyAnimation(m_chooseFolderOpacity, "opacity", this);
    fade->setDuration(kAnimationMilliseconds);
    fade->setEasingCurve(QEasingCurve::InQuad);
    // Starting from the current opacity avoids a jump: a fade-in cut off at 0.4 fades out from
    // 0.4.
    fade->setStartValue(m_chooseFolderOpacity->opacity());
    fade->setEndValue(on ? 1.0 : 0.0);
    // A fully transparent button would still take clicks, so it is hidden once the fade ends.
    if (!on) {
        connect(fade, &QAbstractAnimation::finished, &m_chooseFolder, &QWidget::hide);
    }
    m_animation = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace quarrow::window
