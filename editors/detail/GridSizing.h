// How the component editors size their grids before writing values into them.
#pragma once

#include <exception>
#include <type_traits>

#include "Math387.h"
#include "Pellaro.h"
#include "StringGrid.h"

namespace Tesmora::detail {

// The most cells a size typed into an editor may give its grid: every cell holds its own text,
// so a mistyped size (10000 x 10000) would otherwise exhaust the memory before anything shows.
inline constexpr long long MaxTypedGridCells = 1LL << 24;

// Raises "Size too large for the editor: <Rows> x <Cols>" when a Rows x Cols object, shown with
// CellsPerValue cells per value plus a header row and column, would exceed MaxTypedGridCells.
inline void CheckTypedSize(long long Rows, long long Cols, int CellsPerValue = 1) {
    if (Rows < 0 || Cols < 0) return;  // left to the object's own check
    if ((Rows + 1) * (Cols * CellsPerValue + 1) > MaxTypedGridCells)
        ERaise("Size too large for the editor: " + std::to_string(Rows) + " x " + std::to_string(Cols));
}

// Clears Grid and sizes it to ColCount x RowCount; the fixed column and row (one each at most)
// are kept only where the grid has at least two columns or rows.
inline void SizeGrid(TStringGrid& Grid, int ColCount, int RowCount, bool FixedCol, bool FixedRow) {
    Grid.SetFixedCols(0).SetFixedRows(0);
    Grid.ClearCells();
    Grid.SetSize(ColCount, RowCount);
    Grid.SetFixedCols(FixedCol && ColCount >= 2 ? 1 : 0).SetFixedRows(FixedRow && RowCount >= 2 ? 1 : 0);
}
// A vector of length N: N + 1 rows and 2 columns, one fixed column, a fixed row when there are
// at least two rows.
inline void SizeGridForVector(TStringGrid& Grid, int N) { SizeGrid(Grid, 2, N + 1, true, true); }
// A matrix: Rows + 1 rows and Cols + 1 columns, fixed row and column under the same rule.
inline void SizeGridForMatrix(TStringGrid& Grid, int Rows, int Cols) { SizeGrid(Grid, Cols + 1, Rows + 1, true, true); }

// Reads Grid's values back into a copy of Current (keeping its kind and shape) and hands the copy
// to Set; a grid that no longer fits Current leaves the object as it was (the editors ignore such
// an edit, as they ignore every text that does not parse).
template <class TObject, class TSetter>
void ReadGridBack(const TStringGrid& Grid, const TObject& Current, TSetter Set) {
    try {
        TObject Values;
        Values.Copy(Current);
        if constexpr (std::is_same_v<TObject, TVec>)
            Values.GridToValues(Grid, 0, 0, true, true);
        else
            Values.GridToValues(Grid, 0, 0, true);
        Set(Values);
    } catch (const std::exception&) {
    }
}

}  // namespace Tesmora::detail
