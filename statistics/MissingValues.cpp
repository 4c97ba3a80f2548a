// Complete cases and a column summary with its missing values counted.
//
// CompleteCases copies the rows without NaN into storage of its own, which replaces Kept's only
// when it is complete, so a failure (out of memory) leaves Kept as it was. Describe takes the
// values that are not NaN into a pooled temporary and hands it to Mean, StdDev and Percentile:
// the sums are the core's pairwise ones, the quartiles Percentile's (the sorted values sit at
// (k + 0.5)/n, joined by straight lines), so the summary agrees with those routines to the bit.
#include <tesmora/MissingValues.h>

#include <algorithm>

#include <tesmora/Statistics.h>
#include "detail/Guard.h"

namespace Tesmora {

void CompleteCases(const TMtx& X, TMtx& Kept, TVec* KeptRows) {
    if (X.Complex()) ERaise("CompleteCases: X.Complex");
    if (&X == &Kept) ERaise("CompleteCases: Kept = X");
    detail::Guarded("CompleteCases : ", [&] {
        const int Rows = X.Rows(), Cols = X.Cols();
        std::vector<int> Complete;
        Complete.reserve(static_cast<std::size_t>(Rows));
        for (int r = 0; r < Rows; ++r) {
            const double* Row = X.Values(r);
            if (std::none_of(Row, Row + Cols, [](double v) { return v != v; })) Complete.push_back(r);
        }
        TMtx Result;
        Result.Size(static_cast<int>(Complete.size()), Cols, false);
        for (std::size_t k = 0; k < Complete.size(); ++k)
            std::copy_n(X.Values(Complete[k]), Cols, Result.Values(static_cast<int>(k)));
        TVec Index;
        if (KeptRows != nullptr) {
            Index.Size(static_cast<int>(Complete.size()), false);
            for (std::size_t k = 0; k < Complete.size(); ++k) Index.Values()[k] = Complete[k];
        }
        Kept.SwapStorage(Result);
        if (KeptRows != nullptr) KeptRows->Copy(Index);
    });
}

void Describe(const TVec& X, TColumnSummary& Summary) {
    if (X.Complex()) ERaise("Describe: X.Complex");
    detail::Guarded("Describe : ", [&] {
        TColumnSummary S;
        TVecTemp Values;
        Values->Size(X.Length(), false);
        int n = 0;
        for (int i = 0; i < X.Length(); ++i)
            if (X.Values()[i] == X.Values()[i]) Values->Values()[n++] = X.Values()[i];
        Values->Resize(n);
        S.Count = n;
        S.Missing = X.Length() - n;
        if (n > 0) {
            S.Mean = Values->Mean();
            S.StdDev = n > 1 ? Values->StdDev(S.Mean) : NAN;
            S.Min = Percentile(*Values, 0);
            S.Q1 = Percentile(*Values, 0.25);
            S.Median = Percentile(*Values, 0.5);
            S.Q3 = Percentile(*Values, 0.75);
            S.Max = Percentile(*Values, 1);
        }
        Summary = S;
    });
}

}  // namespace Tesmora
