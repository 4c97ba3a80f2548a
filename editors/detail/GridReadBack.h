// How the editors read typed values back from their grids.
//
// A grid shows values rounded to a format; reading every cell back would round the values the
// user never touched. So only the cells whose text changed are read, at full precision, and a
// value whose cell was left alone keeps every digit it had. Everything is read before the object
// changes: a cell that does not read raises, naming the cell, and the object keeps its values.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <tesmora/Math387.h>
#include <tesmora/Pellaro.h>
#include <tesmora/StringGrid.h>

namespace Tesmora::detail {

// Whether the user changed the text of the cell (Col, Row) since the values were shown.
using TCellEdited = std::function<bool(int Col, int Row)>;

// The value of an edited cell; Where names it in the error of a text that does not read.
inline double EditedCellValue(const TStringGrid& Grid, int Col, int Row, const std::string& Where) {
    try {
        return StrToVal(Grid.Cells(Col, Row));
    } catch (const std::exception& E) {
        ERaise(Where + ": " + E.what());
    }
}

// The value cells of a Rows x Cols (complex: two cells per value) layout with a header row and
// column at (0, 0), as ValuesToGrid writes them. Visit(Cell col, cell row, element, part, where).
template <class TVisit>
void ForEachValueCell(int Rows, int Cols, bool Complex, bool IsVector, TVisit&& Visit) {
    const int k = Complex ? 2 : 1;
    for (int i = 0; i < Rows; ++i)
        for (int j = 0; j < Cols; ++j)
            for (int p = 0; p < k; ++p) {
                const long long Element = static_cast<long long>(i) * Cols + j;
                Visit(1 + j * k + p, 1 + i, Element * k + p, [=] {
                    std::string W = IsVector ? "Value " + std::to_string(i) : "Row " + std::to_string(i) + ", column " + std::to_string(j);
                    if (Complex) W += p == 0 ? " (Re)" : " (Im)";
                    return W;
                });
            }
}

// Reads the edited cells into Values (Count doubles, real and imaginary parts interleaved).
inline void ReadEditedValues(const TStringGrid& Grid, const TCellEdited& Edited, double* Values, int Rows, int Cols,
                             bool Complex, bool IsVector) {
    std::vector<std::pair<long long, double>> Read;
    ForEachValueCell(Rows, Cols, Complex, IsVector, [&](int Col, int Row, long long Index, auto Where) {
        if (Edited(Col, Row)) Read.emplace_back(Index, EditedCellValue(Grid, Col, Row, Where()));
    });
    for (const auto& [Index, Value] : Read) Values[Index] = Value;
}

// Reads the cells of Mtx's grid (ValuesToGrid at (0, 0) with headers) that Edited names into
// Mtx at full precision; every other value stays. A cell that does not read raises
// "Row <i>, column <j>: '<text>' is not a valid floating point value" (" (Re)"/" (Im)" after the
// column of a complex matrix) and Mtx keeps its values.
inline void ReadEditedCells(const TStringGrid& Grid, const TCellEdited& Edited, TMtx& Mtx) {
    ReadEditedValues(Grid, Edited, Mtx.Values1D(), Mtx.Rows(), Mtx.Cols(), Mtx.Complex(), false);
}

// The same for a vector shown vertically (ValuesToGrid at (0, 0) with headers); the error names
// "Value <i>".
inline void ReadEditedCells(const TStringGrid& Grid, const TCellEdited& Edited, TVec& Vec) {
    ReadEditedValues(Grid, Edited, Vec.Values(), Vec.Length(), 1, Vec.Complex(), true);
}

// Reads the edited cells of Grid into Out, a copy of Current; false when no cell was edited (an
// untouched grid then never writes the object, so nothing recalculates for it).
template <class TObject>
bool ReadEdited(const TStringGrid& Grid, const TCellEdited& Edited, const TObject& Current, TObject& Out) {
    bool Any = false;
    const TCellEdited Counted = [&](int Col, int Row) {
        const bool Changed = Edited(Col, Row);
        Any = Any || Changed;
        return Changed;
    };
    TObject Values;
    Values.Copy(Current);
    ReadEditedCells(Grid, Counted, Values);
    if (Any) Out.Copy(Values);
    return Any;
}

}  // namespace Tesmora::detail
