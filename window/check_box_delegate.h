// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Draws each row of a selection table as a check box titled with the row's name, and lets a
// click anywhere on the row, or the space key, toggle it. A row whose title stands in for a
// missing name has its title muted and its check box drawn as on any other row.

#include <QStyledItemDelegate>

namespace quarrow::window {

class CheckBoxDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

}  // namespace quarrow::window
