// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The synchronize switch's look: the switch, the choose-folder button and the box of an option
// that depends on the switch share a box without a layout, so that nothing but the animation moves
// them. Turning the switch on moves it down and fades the button in beneath it; turning it off
// does the reverse and hides the button.

#include <QObject>
#include <QPointer>
#include <QRect>

class QAbstractAnimation;
class QCheckBox;
class QGraphicsOpacityEffect;
class QPushButton;
class QWidget;

namespace quarrow::window {

class SynchronizeSwitch : public QObject {
public:
    /// Takes over the look of toggle, chooseFolder and dependent (indented below the switch) in box,
    /// all of which must outlive it; the switch starts off, the button hidden.
    SynchronizeSwitch(QCheckBox& toggle, QPushButton& chooseFolder, QWidget& dependent, QWidget& box,
                      QObject* parent = nullptr);

    /// Fits the box's width to the two titles of the current language and puts the switch where
    /// its state has it.
    void fit();
    /// Moves the switch to on or off and fades the button in or out; a newer move replaces one
    /// still running.
    void animate(bool on);

private:
    QCheckBox& m_toggle;
    QPushButton& m_chooseFolder;
    QWidget& m_dependent;
    QWidget& m_box;
    QGraphicsOpacityEffect* m_chooseFolderOpacity = nullptr;
    QPointer<QAbstractAnimation> m_animation;
    // The switch's frame in the off state; both moves are measured from it.
    QRect m_offFrame;
};

}  // namespace quarrow::window
