// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The synchronize switch's look: the switch, the export folder it fills and the choose-folder
// button read as one row. Turning the switch on fades the button in beside the folder; turning
// it off fades it out and hides it. The button keeps its room while hidden, so the row never
// moves.

#include <QObject>
#include <QPointer>

class QAbstractAnimation;
class QCheckBox;
class QGraphicsOpacityEffect;
class QPushButton;

namespace quarrow::window {

class SynchronizeSwitch : public QObject {
public:
    /// Takes over the look of chooseFolder, which belongs to toggle's row; both must outlive it.
    /// The switch starts off, the button hidden.
    SynchronizeSwitch(QCheckBox& toggle, QPushButton& chooseFolder, QObject* parent = nullptr);

    /// Fades the button in (on) or out; a newer fade replaces one still running.
    void animate(bool on);

private:
    QCheckBox& m_toggle;
    QPushButton& m_chooseFolder;
    QGraphicsOpacityEffect* m_chooseFolderOpacity = nullptr;
    QPointer<QAbstractAnimation> m_animation;
};

}  // namespace quarrow::window
