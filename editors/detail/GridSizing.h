// How the component editors size their grids before writing values into them.
#pragma once

#include "StringGrid.h"

namespace Tesmora::detail {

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

}  // namespace Tesmora::detail
