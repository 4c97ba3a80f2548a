// String grid model: a table of text cells, addressed (column, row) from 0.
//
// This is the data side of a grid control; a view shows it and follows its changes through
// OnChange. The first FixedCols columns and FixedRows rows are the headers a view draws as fixed.
// Resizing keeps the cells that stay inside the new dimensions. Reading a cell outside the grid
// gives an empty text (as an unset cell); writing one raises "Grid index out of range".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// A grid of strings (cells by column and row, with fixed rows and columns), apart from any window.
class TStringGrid {
public:
    explicit TStringGrid(int AColCount = 5, int ARowCount = 5);
    TStringGrid(const TStringGrid&) = delete;
    TStringGrid& operator=(const TStringGrid&) = delete;

    // ---------------------------------------------------------------- dimensions
    int ColCount() const noexcept { return FColCount; }
    int RowCount() const noexcept { return FRowCount; }
    /// A negative count raises "Grid index out of range". The fixed counts shrink with the grid so
    /// that at least one column and one row stay scrollable.
    ///@{
    TStringGrid& SetColCount(int Value);
    TStringGrid& SetRowCount(int Value);
    TStringGrid& SetSize(int AColCount, int ARowCount);
    ///@}

    int FixedCols() const noexcept { return FFixedCols; }
    int FixedRows() const noexcept { return FFixedRows; }
    /// Raise "Fixed column count must be less than column count" and "Fixed row count must be less
    /// than row count" (and "Grid index out of range" when negative).
    ///@{
    TStringGrid& SetFixedCols(int Value);
    TStringGrid& SetFixedRows(int Value);
    ///@}

    /// Sizes a view uses for columns and rows it has no other size for, in pixels.
    ///@{
    int DefaultColWidth() const noexcept { return FDefaultColWidth; }
    int DefaultRowHeight() const noexcept { return FDefaultRowHeight; }
    TStringGrid& SetDefaultColWidth(int Value);
    TStringGrid& SetDefaultRowHeight(int Value);
    ///@}
    /// Size of the whole grid a view should give it, in pixels; 0 leaves it to the view.
    ///@{
    int Width() const noexcept { return FWidth; }
    int Height() const noexcept { return FHeight; }
    TStringGrid& SetWidth(int Value) {
        FWidth = Value > 0 ? Value : 0;
        Changed();
        return *this;
    }
    TStringGrid& SetHeight(int Value) {
        FHeight = Value > 0 ? Value : 0;
        Changed();
        return *this;
    }
    ///@}

    // ---------------------------------------------------------------- cells
    const std::string& Cells(int ACol, int ARow) const noexcept;
    TStringGrid& SetCell(int ACol, int ARow, const std::string& Value);
    TStringGrid& SetCell(int ACol, int ARow, std::string&& Value);
    /// Empties every cell; the dimensions stay.
    TStringGrid& ClearCells();

    // ---------------------------------------------------------------- change notification
    /// OnChange runs after every change of cells, dimensions or sizes, or once at the outermost
    /// EndUpdate when something changed between BeginUpdate and EndUpdate.
    ///@{
    std::function<void()> OnChange;
    void BeginUpdate() noexcept { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const noexcept { return FUpdateCount; }
    ///@}

private:
    void Changed();
    void Relayout(int AColCount, int ARowCount);
    std::string& CellRef(int ACol, int ARow);

    std::vector<std::string> FCells;  ///< row-major, FColCount per row
    int FColCount = 0;
    int FRowCount = 0;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    int FWidth = 0;
    int FHeight = 0;
    int FUpdateCount = 0;
    bool FChangedWhileUpdating = false;
};

}  // namespace Tesmora

TESMORA_EXPORT_END
