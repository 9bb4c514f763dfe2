// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/check_box_delegate.h"

#include "window/selection_table_model.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quarrow::window {

void CheckBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.data(SelectionTableModel::kPlaceholderRole).toBool()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row and its check box as any row's, then the title in the muted colour on top.
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    const QString title = row.text;
    row.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &row, painter, widget);
    row.text = title;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &row, widget);
    constexpr int kTextMargin = 3;  // the room the style leaves at the text's sides
    const QString shown = row.fontMetrics.elidedText(title, row.textElideMode, textRect.width() - 2 * kTextMargin);
    painter->save();
    painter->setFont(row.font);
    painter->setPen(row.palette.color(QPalette::PlaceholderText));
    painter->drawText(textRect.adjusted(kTextMargin, 0, -kTextMargin, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter->restore();
}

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
