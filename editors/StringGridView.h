// A Qt table view of the string-grid model.
//
// The model stays Qt-free; this adapter shows its cells through a model/view binding (no widget
// per cell, so a grid of a million cells opens at once) and follows its OnChange notification:
// cells, dimensions and the default column width and row height. Fixed rows and columns are
// drawn in the button colour, as headers inside the grid. An editable view lets the user type
// into the other cells; what is typed goes straight into the grid model.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <tesmora/StringGrid.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// A TStringGrid as a Qt table model.
class TStringGridModel : public QAbstractTableModel {
public:
    /// AChanged runs after the view was reset to a changed grid.
    ///@{
    explicit TStringGridModel(TStringGrid& AGrid, QObject* AParent = nullptr, std::function<void()> AChanged = {});
    ~TStringGridModel() override;
    ///@}

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

    bool Editable = false;

private:
    TStringGrid& FGrid;
    std::function<void()> FChanged;
    bool FWriting = false;  ///< a cell typed by the user: one cell changed, no reset
};

/// A table window over a TStringGrid.
class TStringGridView : public QTableView {
public:
    explicit TStringGridView(QWidget* AParent = nullptr);
    ~TStringGridView() override;

    /// The grid shown; owned by the view.
    ///@{
    TStringGrid& Grid() noexcept { return FGrid; }
    const TStringGrid& Grid() const noexcept { return FGrid; }
    ///@}
    /// The text the view shows in a cell.
    QString CellText(int ACol, int ARow) const;
    /// Cells outside the fixed rows and columns take typing (off at creation).
    ///@{
    void SetEditable(bool Value);
    bool Editable() const noexcept { return FModel.Editable; }
    ///@}
    /// A column wider or narrower than the grid's default; kept across changes of the grid
    /// (a negative width returns the column to the default).
    ///@{
    void SetColWidth(int ACol, int AWidth);
    int ColWidth(int ACol) const;
    ///@}

    /// Widens each column to its widest text in the view's font, so no value is cut.
    ///
    /// A column never gets narrower than its own width (SetColWidth) or the grid's default; the
    /// widths hold until the next call. Long grids are measured on their first rows.
    void FitColumnsToContents();
    /// The width the view needs to show its first ACols columns without scrolling sideways:
    /// frame, columns and the room of a vertical scroll bar.
    int WidthFor(int ACols) const;

    /// Remembers the grid's texts as the ones the program showed.
    ///
    /// Call it after filling the grid; CellEdited then tells the cells whose text changed since,
    /// so an editor reads back only what the user typed or pasted and keeps every other value
    /// at the precision it has, not the precision it was shown with.
    void MarkShown();
    /// Whether the cell's text differs from the one MarkShown saw (a cell outside the grid then,
    /// or before any MarkShown, counts as edited when it holds text).
    /// ACol: column, from 0. ARow: row, from 0.
    bool CellEdited(int ACol, int ARow) const;
    /// CellEdited as a function of (column, row), for readers that know no view.
    std::function<bool(int ACol, int ARow)> EditedCells() const {
        return [this](int ACol, int ARow) { return CellEdited(ACol, ARow); };
    }
    /// Whether any cell differs from what MarkShown saw.
    bool AnyCellEdited() const;

private:
    void FollowSizes();
    TStringGrid FGrid;
    TStringGridModel FModel;
    std::map<int, int> FColWidths;
    std::vector<int> FFitWidths;  ///< by column, from FitColumnsToContents
    std::vector<std::string> FShown;  ///< row-major texts at MarkShown
    int FShownCols = 0;
    int FShownRows = 0;
};

}  // namespace Tesmora

TESMORA_EXPORT_END
