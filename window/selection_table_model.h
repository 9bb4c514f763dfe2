#pragma once

// The model behind one of the two selection tables: one column, one check box per row,
// answered by the core's data-source operations over the delegate's state.

#include "core/app_state.h"
#include "core/selection.h"

#include <QAbstractTableModel>
#include <QString>

namespace quarrow::window {

class SelectionTableModel : public QAbstractTableModel, public core::TableRedisplay {
    Q_OBJECT
public:
    SelectionTableModel(core::AppState& state, core::Table table, QObject* parent = nullptr);

    /// Returns which of the two lists this model shows.
    [[nodiscard]] core::Table table() const { return m_table; }

    /// Sets the title of the column's header.
    void setHeaderTitle(const QString& title);

    /// Rereads the row count and has every attached view redraw all rows.
    void reloadData();

    // Redisplays one row after its tick changed; calls for the other table are ignored.
    void redisplayRow(core::Table table, int row) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    [[nodiscard]] bool isRow(const QModelIndex& index) const;

    core::AppState& m_state;
    core::Table m_table;
    // The count given to the views at the last reset: a view must never be told more rows than it
    // was last reset with, even when the source library is exchanged on a task thread meanwhile.
    int m_rowCount = 0;
    QString m_headerTitle;
};

}  // namespace quarrow::window
