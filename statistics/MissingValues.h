// Missing values (NAN) in the data a user brings: the rows to keep, and a column's summary that
// says how many were left out.
//
// The library's rule for a NaN in the input of a routine is written down in
// docs/MISSING_VALUES.md; the two routines here are the ones that ignore it on purpose.
#pragma once

#include <tesmora/Pellaro.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// Keeps the rows of X that hold no NaN (complete cases), in their order.
/// X: real matrix, rows are observations.
/// Kept: receives the complete rows (Kept.Cols() = X.Cols()); may not be X.
/// KeptRows: when given, receives the index (from 0) in X of each kept row.
/// Raises "CompleteCases: X.Complex" for complex X and "CompleteCases: Kept = X" when they are
/// the same object; Kept and KeptRows are unchanged then. Infinities are values, not missing.
/// A NaN is ignored: the rows holding one are left out, KeptRows says which stayed.
void CompleteCases(const TMtx& X, TMtx& Kept, TVec* KeptRows = nullptr);

/// What a column of data holds once its missing values are set aside.
struct TColumnSummary {
    int Count = 0;    ///< values that are not NaN
    int Missing = 0;  ///< NaN values
    double Mean = NAN;
    double StdDev = NAN;  ///< divisor Count - 1; NaN for fewer than two values
    double Min = NAN;
    double Q1 = NAN;  ///< Percentile(., 0.25) of the values (positions (k + 0.5)/n)
    double Median = NAN;
    double Q3 = NAN;
    double Max = NAN;
};

/// Summary of X's values with NaN left out (counted in Missing); the statistics are NaN when
/// no value is left. Raises "Describe: X.Complex" for a complex X.
/// A NaN is ignored and counted in Missing.
void Describe(const TVec& X, TColumnSummary& Summary);

}  // namespace Tesmora

TESMORA_EXPORT_END
