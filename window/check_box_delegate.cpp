// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/check_box_delegate.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace quarrow::window {

bool CheckBoxDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(option.state & QStyle::State_Enabled) || !(flags & Qt::ItemIsEnabled)) {
        return false;
    }

    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The clicked row becomes the keyboard's current row, so Space and the arrows go on from it.
        if (auto* view = qobject_cast<QAbstractItemView*>(parent())) {
            view->setCurrentIndex(index);
        }
        // Taken here so that the release below toggles once, as a check box's title does.
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    case QEvent::MouseButtonDblClick:
        // The second press of a double click arrives as this event; its release toggles as any click does.
        return true;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint())) {
            return false;
        }
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select) {
            return false;
        }
        break;
    }
    default:
        return false;
    }

    const auto state = static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
    const Qt::CheckState next = state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    return model->setData(index, next, Qt::CheckStateRole);
}

}  // namespace quarrow::window
