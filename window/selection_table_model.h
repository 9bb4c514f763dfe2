// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The model behind one of the two selection tables: a check box per row with the row's name,
// and what the row weighs (its tracks and their size). A filter shows only the rows whose
// names hold its text; the ticks live in the core's lists, changed through its operations.

#include "core/selection/selection.h"
#include "core/tasks/app_state.h"

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quarrow::window {

class SelectionTableModel : public QAbstractTableModel, public core::TableRedisplay {
    Q_OBJECT
public:
    /// The two columns.
    enum Column { NameColumn = 0, WeightColumn = 1, ColumnCount = 2 };
    /// true for a row whose title stands in for a name the library does not give ("(no name)"):
    /// its title is drawn muted, its check box as any other.
    static constexpr int kPlaceholderRole = Qt::UserRole + 1;

    SelectionTableModel(core::AppState& state, core::Table table, QObject* parent = nullptr);

    /// Returns which of the two lists this model shows.
    [[nodiscard]] core::Table table() const { return m_table; }

    /// Sets the titles of the two columns' headers.
    void setHeaderTitles(const QString& name, const QString& weight);
    /// Sets the title of the name column's header.
    void setHeaderTitle(const QString& title);
    /// Sets how a row without a name is shown, and the weight's formats: %1 tracks, %2 size.
    void setTexts(const QString& noName, const QString& oneTrack, const QString& manyTracks);
    /// Sets how a size is written (as the plan line and the messages write it).
    void setSizeFormat(std::function<QString(std::uint64_t)> format);
    /// Sets how the row of the tracks without an artist is shown.
    void setNoArtistText(const QString& noArtist);

    /// Rereads the rows and has every attached view redraw all of them; the filter stays.
    void reloadData();

    /// Shows only the rows whose names hold text, ignoring case and accents; empty shows all.
    void setFilterText(const QString& text);
    [[nodiscard]] const QString& filterText() const { return m_filterText; }

    /// Ticks (or unticks) every row shown now; rows hidden by the filter keep their ticks.
    void setShownRowsSelected(bool selected);

    /// Returns the list's row that the view's row shows, -1 when there is none.
    [[nodiscard]] int listRow(int viewRow) const;
    /// Returns the number of rows in the list, the number shown and the number ticked.
    [[nodiscard]] int totalCount() const { return m_rowCount; }
    [[nodiscard]] int shownCount() const { return rowCount(); }
    [[nodiscard]] int selectedCount() const { return m_selectedCount; }

    /// Takes the ticks as they are now as the saved ones (a reload does so too).
    void markTicksSaved();
    /// Marks ticks, taken by ticks() when an export began, as the saved ones.
    void markTicksSaved(std::vector<bool> ticks) { m_savedTicks = std::move(ticks); }
    /// Returns the rows' ticks now, by list row.
    [[nodiscard]] std::vector<bool> ticks() const;
    /// Returns whether any tick differs from the saved ones.
    [[nodiscard]] bool ticksDifferFromSaved() const;

    // Redisplays one row after its tick changed; calls for the other table are ignored.
    void redisplayRow(core::Table table, int row) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    /// The number of rows, shown rows or ticked rows has changed.
    void countsChanged();

private:
    [[nodiscard]] const std::vector<core::SelectionRow>* rows() const;
    [[nodiscard]] const core::SelectionRow* rowAt(const QModelIndex& index) const;
    [[nodiscard]] int viewRow(int listRow) const;
    [[nodiscard]] QString weightText(const core::SelectionRow& row) const;
    void applyFilter();
    void narrowFilter();

    core::AppState& m_state;
    core::Table m_table;
    // The count given to the views at the last reset: a view must never be told more rows than it
    // was last reset with, even when the source library is exchanged on a task thread meanwhile.
    int m_rowCount = 0;
    int m_selectedCount = 0;
    QString m_nameTitle;
    QString m_weightTitle;
    QString m_noName;
    QString m_noArtist = QStringLiteral("(no artist)");
    std::string m_noArtistKey = "(no artist)";  // nameFilterKey of m_noArtist, which the filter matches
    QString m_oneTrack = QStringLiteral("%1 · %2");
    QString m_manyTracks = QStringLiteral("%1 · %2");
    std::function<QString(std::uint64_t)> m_sizeFormat;

    // The ticks at the last reload or markTicksSaved, by list row.
    std::vector<bool> m_savedTicks;

    QString m_filterText;
    std::string m_filterKey;
    // While a filter is set: the list rows shown, ascending.
    bool m_filtered = false;
    std::vector<int> m_shown;
};

}  // namespace quarrow::window
