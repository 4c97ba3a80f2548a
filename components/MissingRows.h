// What an analysis component does with missing values (NaN) in its data: let them through to
// the results (mvPropagate, NaN results, the library's rule) or leave the incomplete rows out
// first (mvOmitRows). The count of rows left out is a result of the last recomputation, and
// MissingRowsNote says it the way the reports do.
#pragma once

#include <span>
#include <string>

#include <tesmora/Pellaro.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// How a component treats rows with missing values (published as MissingValues).
enum TMissingValues {
    mvPropagate,  ///< the data go in as they are: a NaN gives NaN results
    mvOmitRows    ///< rows with a NaN are left out first (complete cases)
};
/// The streamed names of the enumeration's values, in ordinal order.
std::span<const char* const> EnumNames(TMissingValues);

/// "3 rows with missing values left out" ("1 row ..."); "" for none.
std::string MissingRowsNote(int RowsLeftOut);

namespace detail {
/// Rows r where X's row, Y[r] and W[r] (those given; Y and W as long as X has rows) hold no NaN:
/// copies them to XKept, YKept and WKept (those given) and returns how many rows were left out.
int KeepCompleteRows(const TMtx& X, const TVec* Y, const TVec* W, TMtx& XKept, TVec* YKept, TVec* WKept);
/// The elements of X that are not NaN into Kept; returns how many were left out.
int KeepValues(const TVec& X, TVec& Kept);
/// Pairs (X[i], Y[i]) with neither NaN into XKept, YKept (X and Y of one length); returns how
/// many pairs were left out.
int KeepCompletePairs(const TVec& X, const TVec& Y, TVec& XKept, TVec& YKept);
}  // namespace detail

}  // namespace Tesmora

TESMORA_EXPORT_END
