// String grid model: cell storage, resizing and change notification.
#include <tesmora/StringGrid.h>

#include <algorithm>

#include <tesmora/Exception.h>

namespace Tesmora {

namespace {
[[noreturn]] void RangeError() { throw Exception("Grid index out of range"); }
const std::string EmptyCell;
}  // namespace

TStringGrid::TStringGrid(int AColCount, int ARowCount) {
    if (AColCount < 0 || ARowCount < 0) RangeError();
    FFixedCols = std::min(FFixedCols, std::max(AColCount - 1, 0));
    FFixedRows = std::min(FFixedRows, std::max(ARowCount - 1, 0));
    Relayout(AColCount, ARowCount);
}

void TStringGrid::Changed() {
    if (FUpdateCount > 0) {
        FChangedWhileUpdating = true;
        return;
    }
    if (OnChange) OnChange();
}

void TStringGrid::EndUpdate() {
    if (FUpdateCount == 0) return;
    if (--FUpdateCount == 0 && FChangedWhileUpdating) {
        FChangedWhileUpdating = false;
        if (OnChange) OnChange();
    }
}

void TStringGrid::Relayout(int AColCount, int ARowCount) {
    const auto NewCols = static_cast<std::size_t>(AColCount);
    const auto NewRows = static_cast<std::size_t>(ARowCount);
    if (AColCount == FColCount) {
        FCells.resize(NewCols * NewRows);
    } else {
        std::vector<std::string> Cells(NewCols * NewRows);
        const auto KeepCols = static_cast<std::size_t>(std::min(AColCount, FColCount));
        const auto KeepRows = static_cast<std::size_t>(std::min(ARowCount, FRowCount));
        const auto OldCols = static_cast<std::size_t>(FColCount);
        for (std::size_t r = 0; r < KeepRows; ++r)
            for (std::size_t c = 0; c < KeepCols; ++c) Cells[r * NewCols + c] = std::move(FCells[r * OldCols + c]);
        FCells = std::move(Cells);
    }
    FColCount = AColCount;
    FRowCount = ARowCount;
}

TStringGrid& TStringGrid::SetColCount(int Value) { return SetSize(Value, FRowCount); }
TStringGrid& TStringGrid::SetRowCount(int Value) { return SetSize(FColCount, Value); }

TStringGrid& TStringGrid::SetSize(int AColCount, int ARowCount) {
    if (AColCount < 0 || ARowCount < 0) RangeError();
    if (AColCount == FColCount && ARowCount == FRowCount) return *this;
    Relayout(AColCount, ARowCount);
    FFixedCols = std::min(FFixedCols, std::max(AColCount - 1, 0));
    FFixedRows = std::min(FFixedRows, std::max(ARowCount - 1, 0));
    Changed();
    return *this;
}

TStringGrid& TStringGrid::SetFixedCols(int Value) {
    if (Value < 0) RangeError();
    if (Value >= FColCount) throw Exception("Fixed column count must be less than column count");
    if (Value != FFixedCols) {
        FFixedCols = Value;
        Changed();
    }
    return *this;
}

TStringGrid& TStringGrid::SetFixedRows(int Value) {
    if (Value < 0) RangeError();
    if (Value >= FRowCount) throw Exception("Fixed row count must be less than row count");
    if (Value != FFixedRows) {
        FFixedRows = Value;
        Changed();
    }
    return *this;
}

TStringGrid& TStringGrid::SetDefaultColWidth(int Value) {
    if (Value < 0) RangeError();
    if (Value != FDefaultColWidth) {
        FDefaultColWidth = Value;
        Changed();
    }
    return *this;
}

TStringGrid& TStringGrid::SetDefaultRowHeight(int Value) {
    if (Value < 0) RangeError();
    if (Value != FDefaultRowHeight) {
        FDefaultRowHeight = Value;
        Changed();
    }
    return *this;
}

const std::string& TStringGrid::Cells(int ACol, int ARow) const noexcept {
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) return EmptyCell;
    return FCells[static_cast<std::size_t>(ARow) * static_cast<std::size_t>(FColCount) + static_cast<std::size_t>(ACol)];
}

std::string& TStringGrid::CellRef(int ACol, int ARow) {
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) RangeError();
    return FCells[static_cast<std::size_t>(ARow) * static_cast<std::size_t>(FColCount) + static_cast<std::size_t>(ACol)];
}

TStringGrid& TStringGrid::SetCell(int ACol, int ARow, const std::string& Value) {
    std::string& Cell = CellRef(ACol, ARow);
    if (Cell != Value) {
        Cell = Value;
        Changed();
    }
    return *this;
}

TStringGrid& TStringGrid::SetCell(int ACol, int ARow, std::string&& Value) {
    std::string& Cell = CellRef(ACol, ARow);
    if (Cell != Value) {
        Cell = std::move(Value);
        Changed();
    }
    return *this;
}

TStringGrid& TStringGrid::ClearCells() {
    bool Any = false;
    for (std::string& Cell : FCells)
        if (!Cell.empty()) {
            Cell.clear();
            Any = true;
        }
    if (Any) Changed();
    return *this;
}

}  // namespace Tesmora
