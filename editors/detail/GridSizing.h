// How the component editors size their grids before writing values into them.
#pragma once

#include <algorithm>
#include <string>

#include <tesmora/Math387.h>
#include <tesmora/Pellaro.h>
#include <tesmora/StringGrid.h>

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

// Rows x Cols of Src's kind holding Src's values where both have them, at the same row and
// column, and 0 in every new cell (a resize never re-flows values nor shows stale memory).
inline void ZeroPaddedCopy(const TMtx& Src, int Rows, int Cols, TMtx& Dst) {
    Dst.Size(Rows, Cols, Src.Complex());
    Dst.SetZero();
    const int r = std::min(Rows, Src.Rows());
    const int c = std::min(Cols, Src.Cols());
    if (r > 0 && c > 0) Dst.Copy(Src, 0, 0, 0, 0, r, c);
}

// Length values of Src's kind: Src's first values, then zeros.
inline void ZeroPaddedCopy(const TVec& Src, int Length, TVec& Dst) {
    Dst.Size(Length, Src.Complex());
    Dst.SetZero();
    const int n = std::min(Length, Src.Length());
    if (n > 0) Dst.Copy(Src, 0, 0, n);
}

}  // namespace Tesmora::detail
