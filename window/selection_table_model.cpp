#include "window/selection_table_model.h"

#include <string>

namespace quarrow::window {

SelectionTableModel::SelectionTableModel(core::AppState& state, core::Table table, QObject* parent)
    : QAbstractTableModel(parent)
    , m_state(state)
    , m_table(table)
    , m_rowCount(core::numberOfRowsInTableView(state, table))
{}

void SelectionTableModel::setHeaderTitle(const QString& title)
{
    m_headerTitle = title;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void SelectionTableModel::reloadData()
{
    beginResetModel();
    m_rowCount = core::numberOfRowsInTableView(m_state, m_table);
    endResetModel();
}

void SelectionTableModel::redisplayRow(core::Table table, int row)
{
    if (table != m_table || row < 0 || row >= m_rowCount) {
        return;
    }
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole, Qt::DisplayRole});
}

int SelectionTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int SelectionTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

bool SelectionTableModel::isRow(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.column() != 0 || index.row() >= m_rowCount) {
        return false;
    }
    // The lists change only on the main thread, together with a reload; this guards against a
    // list that was changed without one.
    const auto& rows = m_table == core::Table::Playlist ? m_state.lists.playlists : m_state.lists.artists;
    return static_cast<std::size_t>(index.row()) < rows.size();
}

QVariant SelectionTableModel::data(const QModelIndex& index, int role) const
{
    if (!isRow(index)) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: {
        std::string title;
        (void)core::tableView(m_state, m_table, 0, index.row(), &title);
        return QString::fromStdString(title);
    }
    case Qt::CheckStateRole: {
        std::string title;
        const std::optional<bool> selected = core::tableView(m_state, m_table, 0, index.row(), &title);
        if (!selected) {
            return {};
        }
        return *selected ? Qt::Checked : Qt::Unchecked;
    }
    default:
        return {};
    }
}

bool SelectionTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !isRow(index)) {
        return false;
    }
    // Any non-zero state counts as ticked, as with the check box's own states.
    core::tableView(m_state, m_table, value.toInt(), 0, index.row(), *this);
    return true;
}

Qt::ItemFlags SelectionTableModel::flags(const QModelIndex& index) const
{
    if (!isRow(index)) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

QVariant SelectionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole) {
        return m_headerTitle;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace quarrow::window
