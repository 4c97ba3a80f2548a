// Full factorial designs: every combination of factor levels, one row each.
//
// Method. Two-level: row r holds the binary digits of r, column 0 the most significant, so
// element (r, c) is bit n − 1 − c of r (times MulVec[n − 1 − c] when scale values are given);
// written row by row. Mixed-level: column p cycles through 1 … L_p with a period of
// L_0·…·L_(p−1) rows per level step, column 0 changing fastest.
//
// Sizes are checked before anything is allocated: the design must fit a matrix (rows and
// rows·columns within the integer range), every level count must be at least 1, and the
// mixed-level row count is the product of the truncated level counts (the product of the
// untruncated values would leave rows that no combination fills).
//
// Accuracy: exact (small integers, or the scale values themselves).
#include <climits>
#include <cmath>
#include <cstdint>

#include <tesmora/Statistics.h>
#include "detail/Guard.h"

namespace Tesmora {

void FullFactDesign(int n, TMtx& Design, const TVec* MulVec) {
    detail::Guarded("FullFactDesign : ", [&] {
        // 2^n rows of n columns must fit a matrix: n ≤ 26.
        if (n < 0 || n > 26) ERaise("n must lie in 0 .. 26");
        const int rows = 1 << n;
        Design.Size(rows, n, false);
        Design.SetZero();
        if (MulVec && MulVec->Length() != n) ERaise("FullFactDesign : MulVec.Length <> n");
        double scale[32];
        for (int c = 0; c < n; ++c) scale[c] = MulVec ? MulVec->Values()[MulVec->Complex() ? 2 * (n - 1 - c) : n - 1 - c] : 1.0;
        for (int r = 0; r < rows; ++r) {
            double* row = Design.Values(r);
            for (int c = 0; c < n; ++c) row[c] = ((r >> (n - 1 - c)) & 1) ? scale[c] : 0.0;
        }
    });
}

void FullFactDesign(const TVec& Levels, TMtx& Design) {
    detail::Guarded("FullFactDesign : ", [&] {
        const int m = Levels.Length();
        const int step = Levels.Complex() ? 2 : 1;  // a complex Levels counts by its real parts
        std::int64_t rows = 1;
        for (int p = 0; p < m; ++p) {
            const double level = Levels.Values()[p * step];
            if (!(level >= 1)) ERaise("Levels must be at least 1");
            if (level > INT_MAX) ERaise("the design exceeds the matrix size");
            rows *= Trunc(level);
            if (rows * std::max(m, 1) > INT_MAX) ERaise("the design exceeds the matrix size");
        }
        Design.Size(static_cast<int>(rows), m, false);
        Design.SetZero();
        std::int64_t period = 1;  // rows per level step of column p
        for (int p = 0; p < m; ++p) {
            const std::int64_t L = Trunc(Levels.Values()[p * step]);
            for (std::int64_t r = 0; r < rows; ++r)
                Design.Values(static_cast<int>(r))[p] = static_cast<double>((r / period) % L + 1);
            period *= L;
        }
    });
}

}  // namespace Tesmora
