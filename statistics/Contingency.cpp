// Contingency tables: Pearson's chi-square test (independence in r × c, goodness of fit of a
// vector of counts) and Fisher's exact test of a 2 × 2 table.
//
// Method.
//   - Chi-square: E = (row total)(column total)/n, or n·p; Σ(O − E)²/E, Yates's correction
//     min(½, |O − E|) in a 2 × 2 table; Signif = P(χ²(DegF) > ChiSq), the upper tail itself.
//   - Fisher: conditional on the margins the top-left count X is hypergeometric. Its
//     probabilities are formed by the ratio d(x + 1)/d(x) = (r₁ − x)(c₁ − x)/((x + 1)(r₂ − c₁ + x + 1))
//     outward from the mode (long double, relative to the mode's 1, until they underflow), so no
//     factorial or lgamma difference costs digits, and normalised by their sum. One-sided significances sum the
//     tail; two-sided sums the tables with d ≤ d(observed)·(1 + 1e-7), the relative tolerance that
//     keeps tables of equal probability together when their ratios round differently.
//   References: Agresti, Categorical Data Analysis (2002) 3.5; R's chisq.test and fisher.test
//   (tests/data/twosample_ref.csv).
#include <algorithm>
#include <cmath>
#include <vector>

#include <tesmora/Statistics.h>
#include "detail/Guard.h"
#include "detail/TestTails.h"

namespace Tesmora {

void ChiSquareTest(const TMtx& Counts, double& ChiSq, int& DegF, double& Signif, bool Yates) {
    if (Counts.Complex()) ERaise("ChiSquareTest: Counts.Complex = true");
    const int r = Counts.Rows(), c = Counts.Cols();
    if (r < 2 || c < 2) ERaise("ChiSquareTest: Counts must have at least 2 rows and 2 columns");
    const double* o = Counts.Values1D();
    for (int i = 0; i < r * c; ++i)
        if (o[i] < 0) ERaise("ChiSquareTest: negative count");
    detail::Guarded("ChiSquareTest : ", [&] {
        std::vector<double> row(r, 0.0), col(c, 0.0);
        double n = 0;
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < c; ++j) {
                row[i] += o[i * c + j];
                col[j] += o[i * c + j];
            }
        for (double v : row) n += v;
        const bool yates = Yates && r == 2 && c == 2;
        double x2 = 0;
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < c; ++j) {
                const double e = row[i] * col[j] / n;
                double d = std::fabs(o[i * c + j] - e);
                if (yates) d -= std::min(0.5, d);
                x2 += d * d / e;  // a zero margin: 0/0
            }
        const int df = (r - 1) * (c - 1);
        DegF = df;
        ChiSq = std::isnan(x2) ? NAN : x2;
        Signif = std::isnan(x2) ? NAN : ChiSquareCCDF(x2, df);
    });
}

void ChiSquareTest(const TVec& Counts, const TVec& P, double& ChiSq, int& DegF, double& Signif) {
    if (Counts.Complex() || P.Complex()) ERaise("ChiSquareTest: Counts.Complex = true");
    if (Counts.Length() != P.Length()) ERaise("ChiSquareTest: Counts.Length <> P.Length");
    const int k = Counts.Length();
    if (k < 2) ERaise("ChiSquareTest: Counts must have at least 2 elements");
    double total = 0;
    for (int i = 0; i < k; ++i) {
        if (Counts.Values()[i] < 0) ERaise("ChiSquareTest: negative count");
        if (P.Values()[i] < 0) ERaise("ChiSquareTest: P must sum to 1");
        total += P.Values()[i];
    }
    if (!(std::fabs(total - 1) <= 1.4901161193847656e-8)) ERaise("ChiSquareTest: P must sum to 1");
    detail::Guarded("ChiSquareTest : ", [&] {
        double n = 0;
        for (double v : Counts.RealSpan()) n += v;
        double x2 = 0;
        for (int i = 0; i < k; ++i) {
            const double e = n * P.Values()[i];
            const double d = Counts.Values()[i] - e;
            x2 += d * d / e;
        }
        DegF = k - 1;
        ChiSq = std::isnan(x2) ? NAN : x2;
        Signif = std::isnan(x2) ? NAN : ChiSquareCCDF(x2, k - 1);
    });
}

void FisherExact(const TMtx& Counts2x2, double& Signif, THypothesisType hType) {
    if (Counts2x2.Complex() || Counts2x2.Rows() != 2 || Counts2x2.Cols() != 2) ERaise("FisherExact: Counts must be 2 x 2");
    if (!detail::ValidHypothesisType(hType)) ERaise("FisherExact: hType out of range");
    const double* v = Counts2x2.Values1D();
    for (int i = 0; i < 4; ++i)
        if (!(v[i] >= 0 && v[i] == std::floor(v[i]) && v[i] < 1e15))
            ERaise("FisherExact: counts must be whole numbers >= 0");
    detail::Guarded("FisherExact : ", [&] {
        const double a = v[0], b = v[1], c = v[2], d = v[3];
        const double r1 = a + b, r2 = c + d, c1 = a + c;
        const double lo = std::max(0.0, c1 - r2), hi = std::min(r1, c1);
        const double mode = std::clamp(std::floor((c1 + 1) * (r1 + 1) / (r1 + r2 + 2)), lo, hi);
        // Visits the probabilities relative to the mode's 1, outward on each side, and stops below
        // 1e-400 (the distribution is unimodal, so nothing further out is larger; at most 1e15
        // such terms add less than 1e-385, far below any double significance): the work is
        // bounded by the spread, not by the counts, and nothing is stored. Stopping at 0 instead
        // would not do: at the smallest subnormal a ratio above ½ rounds the term back to itself.
        constexpr long double Negligible = 1e-400L;
        auto visit = [&](auto&& f) {
            long double q = 1;
            f(mode, q);
            for (double x = mode; x < hi && q > Negligible; ++x) {
                q *= static_cast<long double>(r1 - x) * (c1 - x) / ((x + 1) * (r2 - c1 + x + 1));
                f(x + 1, q);
            }
            q = 1;
            for (double x = mode; x > lo && q > Negligible; --x) {
                q *= static_cast<long double>(x) * (r2 - c1 + x) / ((r1 - x + 1) * (c1 - x + 1));
                f(x - 1, q);
            }
        };
        long double total = 0, observed = 0;
        visit([&](double x, long double q) {
            total += q;
            if (x == a) observed = q;
        });
        const long double limit = observed * (1 + 1e-7L);
        long double s = 0;
        visit([&](double x, long double q) {
            switch (hType) {
                case htRightTailed:
                    if (x >= a) s += q;
                    break;
                case htLeftTailed:
                    if (x <= a) s += q;
                    break;
                case htTwoTailed:
                default:
                    if (q <= limit) s += q;
            }
        });
        Signif = std::min(1.0, static_cast<double>(s / total));
    });
}

}  // namespace Tesmora
