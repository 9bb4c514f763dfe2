// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/selection_table_model.h"

#include "core/selection/selection_order.h"
#include "window/formatted.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QPalette>

#include <algorithm>
#include <string>
#include <utility>

namespace quarrow::window {

// Keeps a reference to state, which must outlive the model. Only the row count is read here; the
// ticked count and the saved ticks stay at zero and empty until reloadData() or markTicksSaved()
// fills them.
SelectionTableModel::SelectionTableModel(core::AppState& state, core::Table table, QObject* parent)
    : QAbstractTableModel(parent)
    , m_state(state)
    , m_table(table)
    , m_rowCount(core::numberOfRowsInTableView(state, table))
{}

void SelectionTableModel::setHeaderTitles(const QString& name, const QString& weight)
{
    m_nameTitle = name;
    m_weightTitle = weight;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void SelectionTableModel::setHeaderTitle(const QString& title)
{
    // Passing the stored weight title back in leaves that header as it was.
    setHeaderTitles(title, m_weightTitle);
}

void SelectionTableModel::setTexts(const QString& noName, const QString& oneTrack, const QString& manyTracks)
{
    m_noName = noName;
    m_oneTrack = oneTrack;
    m_manyTracks = manyTracks;
    // With no rows there is no last cell to name, so the signal is sent only when the range has
    // both corners.
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::DisplayRole});
    }
}

void SelectionTableModel::setSizeFormat(std::function<QString(std::uint64_t)> format)
{
    m_sizeFormat = std::move(format);
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, WeightColumn), index(rowCount() - 1, WeightColumn), {Qt::DisplayRole});
    }
}

void SelectionTableModel::setNoArtistText(const QString& noArtist)
{
    m_noArtist = noArtist;
    // The key must change together with the label, because applyFilter() and narrowFilter() match
    // against the key and not the label.
    m_noArtistKey = core::nameFilterKey(noArtist.toStdString());
    if (m_filtered) {
        // The row is filtered by the label it shows, which has just changed.
        beginResetModel();
        applyFilter();
        endResetModel();
        Q_EMIT countsChanged();
        return;
    }
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, NameColumn), index(rowCount() - 1, NameColumn), {Qt::DisplayRole});
    }
}

// Picks the list afresh at each call, so no pointer to it is kept between calls. Table::Other has
// no list and gives null, which callers have to check.
const std::vector<core::SelectionRow>* SelectionTableModel::rows() const
{
    switch (m_table) {
    case core::Table::Playlist:
        return &m_state.lists.playlists;
    case core::Table::Artist:
        return &m_state.lists.artists;
    case core::Table::Other:
        break;
    }
    return nullptr;
}

void SelectionTableModel::reloadData()
{
    beginResetModel();
    // The count comes first: markTicksSaved() and applyFilter() both use it as their upper bound.
    // It changes only inside this reset, so views learn of the new number of rows at once.
    m_rowCount = core::numberOfRowsInTableView(m_state, m_table);
    markTicksSaved();
    applyFilter();
    endResetModel();
    Q_EMIT countsChanged();
}

void SelectionTableModel::markTicksSaved()
{
    // One walk over the rows, which are many and large, for both the count and the saved ticks.
    m_selectedCount = 0;
    // Cleared before the early return, so that a table without a list ends with no saved ticks and
    // a count of zero.
    m_savedTicks.clear();
    const auto* list = rows();
    if (list == nullptr) {
        return;
    }
    // The smaller of the two sizes is used, with a negative count taken as 0: for a count of 10
    // and a list of 8, eight ticks are saved.
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(m_rowCount, 0)), list->size());
    m_savedTicks.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const bool selected = (*list)[i].selected;
        m_savedTicks[i] = selected;
        m_selectedCount += selected ? 1 : 0;
    }
}

std::vector<bool> SelectionTableModel::ticks() const
{
    std::vector<bool> ticks;
    if (const auto* list = rows()) {
        ticks.reserve(list->size());
        for (const core::SelectionRow& row : *list) {
            ticks.push_back(row.selected);
        }
    }
    return ticks;
}

bool SelectionTableModel::ticksDifferFromSaved() const
{
    const auto* list = rows();
    // When the sizes differ, the ticks can't be paired by row. A list with rows then counts as
    // changed, an empty or absent one does not: 3 saved ticks against 4 rows give true, against 0
    // rows false.
    if (list == nullptr || list->size() != m_savedTicks.size()) {
        return list != nullptr && !list->empty();
    }
    for (std::size_t i = 0; i < m_savedTicks.size(); ++i) {
        if ((*list)[i].selected != m_savedTicks[i]) {
            return true;
        }
    }
    return false;
}

void SelectionTableModel::setFilterText(const QString& text)
{
    // Compares the text as typed, before trimming, so an added space still goes through the steps
    // below.
    if (text == m_filterText) {
        return;
    }
    beginResetModel();
    m_filterText = text;
    std::string key = core::nameFilterKey(text.trimmed().toStdString());
    // Typing on narrows the rows shown: only they can match the longer text.
    const bool narrows = m_filtered && !m_filterKey.empty() && key.size() > m_filterKey.size() &&
                         key.compare(0, m_filterKey.size(), m_filterKey) == 0;
    // Replaced only after narrows is worked out, since that test needs the previous key. Going
    // from key "be" to "bea" narrows; going from "be" to "abe" does not, as the old key is no
    // prefix of the new one, and the whole list is searched again.
    m_filterKey = std::move(key);
    if (narrows) {
        narrowFilter();
    } else {
        applyFilter();
    }
    endResetModel();
    Q_EMIT countsChanged();
}

// Rebuilds m_shown from the whole list. It sends no signals, so callers wrap it in a model reset.
// With an empty key m_shown stays empty and m_filtered is false, which makes view rows and list
// rows the same.
void SelectionTableModel::applyFilter()
{
    m_shown.clear();
    m_filtered = !m_filterKey.empty();
    if (!m_filtered) {
        return;
    }
    const auto* list = rows();
    if (list == nullptr) {
        return;
    }
    const int count = std::min(m_rowCount, static_cast<int>(list->size()));
    for (int i = 0; i < count; ++i) {
        if (core::rowMatchesFilter((*list)[static_cast<std::size_t>(i)], m_filterKey, m_noArtistKey)) {
            // Rows are added in ascending order, which the binary search in viewRow() depends on.
            m_shown.push_back(i);
        }
    }
}

void SelectionTableModel::narrowFilter()
{
    const auto* list = rows();
    if (list == nullptr) {
        m_shown.clear();
        return;
    }
    // remove_if keeps the order of the remaining rows, so m_shown stays ascending. Row numbers
    // past the end of the list are dropped before the list is indexed with them.
    const auto unmatched = std::remove_if(m_shown.begin(), m_shown.end(), [this, list](int row) {
        return static_cast<std::size_t>(row) >= list->size() ||
               !core::rowMatchesFilter((*list)[static_cast<std::size_t>(row)], m_filterKey, m_noArtistKey);
    });
    m_shown.erase(unmatched, m_shown.end());
}

// Writes the ticks straight into the list and leaves m_savedTicks alone, so ticksDifferFromSaved()
// sees the change.
void SelectionTableModel::setShownRowsSelected(bool selected)
{
    std::vector<core::SelectionRow>* list = nullptr;
    if (m_table == core::Table::Playlist) {
        list = &m_state.lists.playlists;
    } else if (m_table == core::Table::Artist) {
        list = &m_state.lists.artists;
    }
    const int shown = rowCount();
    if (list == nullptr || shown == 0) {
        return;
    }
    for (int viewRow = 0; viewRow < shown; ++viewRow) {
        const int row = listRow(viewRow);
        if (row < 0) {
            continue;
        }
        core::SelectionRow& entry = (*list)[static_cast<std::size_t>(row)];
        // Only rows that really change move the count: ticking 3 shown rows of which 1 is already
        // ticked adds 2.
        if (entry.selected != selected) {
            entry.selected = selected;
            m_selectedCount += selected ? 1 : -1;
        }
    }
    // One signal covers the whole range of shown rows, instead of one for each row.
    Q_EMIT dataChanged(index(0, NameColumn), index(shown - 1, NameColumn), {Qt::CheckStateRole});
    Q_EMIT countsChanged();
}

// Maps a view row to a list row. With m_shown holding 2, 5 and 9, view row 1 gives list row 5, and
// view row 3 gives -1.
int SelectionTableModel::listRow(int viewRow) const
{
    if (viewRow < 0 || viewRow >= rowCount()) {
        return -1;
    }
    return m_filtered ? m_shown[static_cast<std::size_t>(viewRow)] : viewRow;
}

// The reverse of listRow(), by binary search. With m_shown holding 2, 5 and 9, list row 5 gives
// view row 1, and list row 6, which is hidden, gives -1. Negative rows are not caught when no
// filter is set; redisplayRow() turns them away first.
int SelectionTableModel::viewRow(int listRow) const
{
    if (!m_filtered) {
        return listRow < m_rowCount ? listRow : -1;
    }
    const auto found = std::lower_bound(m_shown.begin(), m_shown.end(), listRow);
    return found != m_shown.end() && *found == listRow ? static_cast<int>(found - m_shown.begin()) : -1;
}

// The row is a list row, so it is mapped to the view before the signal. A row hidden by the filter
// has nothing to redraw.
void SelectionTableModel::redisplayRow(core::Table table, int row)
{
    if (table != m_table || row < 0 || row >= m_rowCount) {
        return;
    }
    const int shown = viewRow(row);
    if (shown < 0) {
        return;
    }
    const QModelIndex cell = index(shown, NameColumn);
    Q_EMIT dataChanged(cell, cell, {Qt::CheckStateRole, Qt::DisplayRole});
}

int SelectionTableModel::rowCount(const QModelIndex& parent) const
{
    // The rows of a table have no children, so a valid parent has to report zero.
    if (parent.isValid()) {
        return 0;
    }
    return m_filtered ? static_cast<int>(m_shown.size()) : m_rowCount;
}

int SelectionTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The common check behind data(), setData() and flags(): null for an index that is invalid, of
// another model or out of range. The pointer leads into the list itself, so it must not be kept
// across a change of the list.
const core::SelectionRow* SelectionTableModel::rowAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.column() >= ColumnCount) {
        return nullptr;
    }
    const int row = listRow(index.row());
    // The lists change only on the main thread, together with a reload; this guards against a
    // list that was changed without one.
    const auto* list = rows();
    if (row < 0 || list == nullptr || static_cast<std::size_t>(row) >= list->size()) {
        return nullptr;
    }
    return &(*list)[static_cast<std::size_t>(row)];
}

QString SelectionTableModel::weightText(const core::SelectionRow& row) const
{
    const QLocale locale;
    const QString tracks = locale.toString(static_cast<qlonglong>(row.trackCount));
    // Without a size format set, the locale writes the size in steps of 1024 with one decimal:
    // 1536 bytes become "1.5 kB" in an English locale.
    const QString size = m_sizeFormat ? m_sizeFormat(row.totalSize)
                                      : locale.formattedDataSize(row.totalSize, 1, QLocale::DataSizeTraditionalFormat);
    // Only a count of exactly 1 takes the singular text; 0 uses the plural one.
    return formatted(row.trackCount == 1 ? m_oneTrack : m_manyTracks, {tracks, size});
}

QVariant SelectionTableModel::data(const QModelIndex& index, int role) const
{
    const core::SelectionRow* row = rowAt(index);
    if (row == nullptr) {
        return {};
    }
    // A row without a name, and the row of the tracks without an artist, are shown muted.
    const bool noName = row->name.empty() || row->withoutArtist;
    if (index.column() == WeightColumn) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            return weightText(*row);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            return QApplication::palette().brush(QPalette::PlaceholderText);
        default:
            return {};
        }
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        // withoutArtist is tested first, because noName is true for that row as well and would
        // give it the wrong label.
        return row->withoutArtist ? m_noArtist : noName ? m_noName : QString::fromStdString(row->name);
    case Qt::CheckStateRole:
        return row->selected ? Qt::Checked : Qt::Unchecked;
    case kPlaceholderRole:
        return noName;
    case Qt::FontRole:
        if (noName) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

bool SelectionTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const core::SelectionRow* row = rowAt(index);
    if (role != Qt::CheckStateRole || row == nullptr || index.column() != NameColumn) {
        return false;
    }
    // Any non-zero state counts as ticked, as with the check box's own states.
    const bool was = row->selected;
    // The model passes itself as the TableRedisplay, through which redisplayRow() can be called
    // back. The row pointer must stay valid across this call, as the tick is read through it again
    // below.
    core::storeRowTick(m_state, m_table, value.toInt(), 0, listRow(index.row()), *this);
    // The count follows the tick found in the list, not the value asked for. Storing the same tick
    // again changes no count but still returns true.
    if (row->selected != was) {
        m_selectedCount += row->selected ? 1 : -1;
        Q_EMIT countsChanged();
    }
    return true;
}

Qt::ItemFlags SelectionTableModel::flags(const QModelIndex& index) const
{
    if (rowAt(index) == nullptr) {
        return Qt::NoItemFlags;
    }
    // Only the name column carries the check box, matching setData(), which refuses other columns.
    if (index.column() == WeightColumn) {
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

QVariant SelectionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == NameColumn) {
            return m_nameTitle;
        }
        if (section == WeightColumn) {
            return m_weightTitle;
        }
    }
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole && section == WeightColumn) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Everything else is left to the base class, such as the row numbers of a vertical header.
    return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace quarrow::window
