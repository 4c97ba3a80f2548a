// One- and two-way analysis of variance.
//
// Method: the classical decomposition of the total sum of squares (Scheffé, "The Analysis of
// Variance", 1959, ch. 1 and 4). Every sum of squares is accumulated directly from its own
// deviations (about the grand, group, row, column or cell means) in double-double, every mean
// kept to twice the working precision (detail/AccurateSum.h); the two-way row, column and grand
// means are those of the data, summed from the cells' double-double sums. Each equals its textbook form (the total
// minus the other terms, or the raw sum of squares minus the correction m²·N) exactly in exact
// arithmetic, but the subtractions would cancel on data with many constant leading digits: on
// NIST's SmLs07–09 (values 1e12 + a few tenths) Σx² is about 1e27 while the sums of squares are
// about 1 to 20, far below its rounding. The direct form reaches the ceiling the input rounding
// leaves on every NIST set (SmLs07–09: about 4 digits; README, certification table).
//
// Tests: F = (SSx/dfx)/(SSe/dfe), probability FCCDF(F, dfx, dfe), the upper tail computed as
// such (1 − FCDF would keep only the digits of FCDF's distance from 1: none below about 1e-16),
// critical value FCDFInv(1 − Alpha, dfx, dfe); a zero error sum gives F = INF (or 0 when the
// effect is zero too), and the one-way test reports F = 0, P = 1 whenever the between-group sum
// is zero. Every NaN in a table is the library's positive NAN.
//
// Group numbers (the vector form) are renumbered to the groups that occur before anything is
// summed, so a number that no observation carries is no group and costs nothing.
#include <algorithm>
#include <cmath>
#include <vector>

#include <tesmora/Probabilities.h>
#include <tesmora/Regress.h>
#include "detail/AccurateSum.h"
#include "detail/Guard.h"
#include "detail/PositiveNaN.h"
#include "detail/Simd.h"

namespace Tesmora {

namespace {

// Complex data are handled as pairs; real data have a zero imaginary part.
struct TPoint {
    double Re = 0;
    double Im = 0;
};

using detail::DDMean;
using detail::Deviation;
using detail::TDDValue;

bool operator==(TDDValue A, TDDValue B) { return A.Hi == B.Hi && A.Lo == B.Lo; }

double Difference(TDDValue A, TDDValue B) { return (A.Hi - B.Hi) + (A.Lo - B.Lo); }

struct TDDPointMean {
    TDDValue Re, Im;
    bool operator==(const TDDPointMean& O) const { return Re == O.Re && Im == O.Im; }
};

struct TDDPoint {
    detail::TDDAccumulator Re, Im;
    void Add(TPoint P) {
        Re.Add(P.Re);
        Im.Add(P.Im);
    }
    void Add(const TDDPointMean& M) {
        Re.Add(M.Re.Hi);
        Re.Add(M.Re.Lo);
        Im.Add(M.Im.Hi);
        Im.Add(M.Im.Lo);
    }
    TDDPointMean Mean(double N) const { return {DDMean(Re, N), DDMean(Im, N)}; }
};

// Adds |A − M|² to S in double-double.
void AddSquaredDeviation(detail::TDDAccumulator& S, TPoint A, const TDDPointMean& M) {
    const double dr = Deviation(A.Re, M.Re);
    const double di = Deviation(A.Im, M.Im);
    S.AddProduct(dr, dr);
    if (di != 0) S.AddProduct(di, di);
}

// |A − B|² of two means.
double SquaredDifference(const TDDPointMean& A, const TDDPointMean& B) {
    const double dr = Difference(A.Re, B.Re);
    const double di = Difference(A.Im, B.Im);
    return dr * dr + di * di;
}

TPoint MtxPoint(const TMtx& M, int Row, int Col) {
    if (M.Complex()) return {M.CValues(Row)[Col].Re, M.CValues(Row)[Col].Im};
    return {M.Values(Row)[Col], 0.0};
}

TPoint VecPoint(const TVec& V, int I) {
    if (V.Complex()) return {V.CValues()[I].Re, V.CValues()[I].Im};
    return {V.Values()[I], 0.0};
}

// The general decision rule: F and its probability for an effect against the error term.
void FTest(double SSx, int DFx, double SSe, int DFe, double& F, double& P) {
    if (DFx <= 0 || DFe <= 0) {
        // No degrees of freedom on one side: the ratio has no distribution.
        F = P = NAN;
    } else if (SSe != 0) {
        F = (SSx / DFx) / (SSe / DFe);
        P = FCCDF(F, DFx, DFe);
    } else if (SSx != 0) {
        F = INF;
        P = 0;
    } else {
        F = 0;
        P = 1;
    }
}

void PositiveNaNs(TAnova1Table& T) {
    for (double* f : {&T.SSBetween, &T.SSWithin, &T.SSTotal, &T.DFBetween, &T.DFWithin, &T.DFTotal, &T.MSBetween,
                      &T.MSWithin, &T.F, &T.FCrit})
        *f = detail::PositiveNaN(*f);
}

void PositiveNaNs(TAnova2Table& T) {
    for (double* f : {&T.SSRows, &T.SSCols, &T.SSInter, &T.SSError, &T.SSTotal, &T.DFRows, &T.DFCols, &T.DFInter,
                      &T.DFError, &T.DFTotal, &T.MSRows, &T.MSCols, &T.MSInter, &T.MSError, &T.FRows, &T.FCols,
                      &T.FInter, &T.FCritRows, &T.FCritCols, &T.FCritInter})
        *f = detail::PositiveNaN(*f);
}

// The one-way table from its sums of squares and degrees of freedom.
TAnova1Table OneWayTable(double SSBetween, double SSWithin, double SSTotal, int DFBetween, int DFWithin, double Alpha,
                         double& P) {
    TAnova1Table t;
    t.SSBetween = SSBetween;
    t.SSWithin = SSWithin;
    t.SSTotal = SSTotal;
    t.DFBetween = DFBetween;
    t.DFWithin = DFWithin;
    t.DFTotal = static_cast<double>(DFBetween) + DFWithin;
    t.MSBetween = SSBetween / DFBetween;
    t.MSWithin = SSWithin / DFWithin;
    if (SSBetween == 0) {
        t.F = 0;
        P = 1;
    } else {
        FTest(SSBetween, DFBetween, SSWithin, DFWithin, t.F, P);
    }
    t.FCrit = FCDFInv(1 - Alpha, DFBetween, DFWithin);
    PositiveNaNs(t);
    P = detail::PositiveNaN(P);
    return t;
}

// Real groups as columns: per-column sums side by side in vector lanes (detail::AddColumnSums),
// compiled for the wider vectors of the processors that have them.
TESMORA_VARIANT_BODY
void AddColumnSumsBody(const TMtx& Data, double* Hi, double* Lo) {
    detail::AddColumnSums(Data.Values1D(), static_cast<std::size_t>(Data.Rows()), static_cast<std::size_t>(Data.Cols()),
                          Hi, Lo);
}
TESMORA_LEVEL_VARIANTS(void, AddColumnSums, (const TMtx& Data, double* Hi, double* Lo), (Data, Hi, Lo))

// Per column, the squared deviations from the column's mean (MHi + MLo) into (WHi, WLo) and from
// the grand mean (GHi + GLo) into (THi, TLo), in double-double.
TESMORA_VARIANT_BODY
void AddColumnSquaresBody(const TMtx& Data, const double* MHi, const double* MLo, double GHi, double GLo, double* WHi,
                          double* WLo, double* THi, double* TLo) {
    const int cols = Data.Cols();
    for (int i = 0; i < Data.Rows(); ++i) {
        const double* r = Data.Values(i);
#pragma omp simd
        for (int j = 0; j < cols; ++j) {
            const double dw = (r[j] - MHi[j]) - MLo[j];
            const double dt = (r[j] - GHi) - GLo;
            double p, ep, s, es;
            detail::TwoProd(dw, dw, p, ep);
            detail::TwoSum(WHi[j], p, s, es);
            WHi[j] = s;
            WLo[j] += es + ep;
            detail::TwoProd(dt, dt, p, ep);
            detail::TwoSum(THi[j], p, s, es);
            THi[j] = s;
            TLo[j] += es + ep;
        }
    }
}
TESMORA_LEVEL_VARIANTS(void, AddColumnSquares, (const TMtx& Data, const double* MHi, const double* MLo, double GHi,
                       double GLo, double* WHi, double* WLo, double* THi, double* TLo), (Data, MHi, MLo, GHi, GLo,
                       WHi, WLo, THi, TLo))

// The sum of the per-column partial sums (Hi[j] + Lo[j]).
double MergeColumns(const double* Hi, const double* Lo, int Cols) {
    detail::TDDAccumulator s;
    for (int j = 0; j < Cols; ++j) s.Add(Hi[j]);
    for (int j = 0; j < Cols; ++j) s.Add(Lo[j]);
    return s.Value();
}

// Numbers the groups: Index[i] := the rank of trunc(Group[i]) among the distinct truncated group
// numbers that occur (0, 1, …, in increasing order), and returns how many there are. Numbers
// that occur nowhere are no group, and the work and memory follow the data, not the size of the
// numbers: up to about twice the number of observations they index a table directly, beyond
// that they are sorted. Every Group[i] is finite and >= 0.
int NumberGroups(const double* Group, int N, int* Index) {
    double largest = 0;
    for (int i = 0; i < N; ++i) largest = std::max(largest, std::trunc(Group[i]));
    if (largest < 2.0 * N + 16) {
        std::vector<int> rank(static_cast<std::size_t>(largest) + 1, 0);
        for (int i = 0; i < N; ++i) rank[static_cast<std::size_t>(Group[i])] = 1;
        int g = 0;
        for (int& r : rank) r = r != 0 ? g++ : -1;
        for (int i = 0; i < N; ++i) Index[i] = rank[static_cast<std::size_t>(Group[i])];
        return g;
    }
    std::vector<double> numbers(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i) numbers[static_cast<std::size_t>(i)] = std::trunc(Group[i]);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (int i = 0; i < N; ++i)
        Index[i] = static_cast<int>(std::lower_bound(numbers.begin(), numbers.end(), std::trunc(Group[i])) - numbers.begin());
    return static_cast<int>(numbers.size());
}

}  // namespace

// ================================================================== ANOVA1, groups as columns

TAnova1Table ANOVA1(const TMtx& Data, double& P, double Alpha) {
    return detail::Guarded("ANOVA1 : ", [&] {
        const int rows = Data.Rows();
        const int cols = Data.Cols();
        const auto nc = static_cast<std::size_t>(cols);
        std::vector<TDDPointMean> colMean(nc);
        TDDPoint grand;
        // Real data: per-column sums in lanes (a row of work vectors: sums, then the squares).
        std::vector<double> work(Data.Complex() ? 0 : 6 * nc);
        if (Data.Complex()) {
            for (int j = 0; j < cols; ++j) {
                TDDPoint s;
                for (int i = 0; i < rows; ++i) s.Add(MtxPoint(Data, i, j));
                colMean[static_cast<std::size_t>(j)] = s.Mean(rows);
            }
        } else {
            AddColumnSums(Data, work.data(), work.data() + nc);
            for (std::size_t j = 0; j < nc; ++j)
                colMean[j] = {DDMean(detail::TDDAccumulator{work[j], work[nc + j]}, rows), {}};
        }
        for (const TDDPointMean& cm : colMean) grand.Add(cm);
        const TDDPointMean m = grand.Mean(cols);
        // Equal group means give exactly no between-group variation (the grand mean's last bits
        // could otherwise leave a trace of rounding).
        const bool allEqual = std::all_of(colMean.begin(), colMean.end(), [&](const TDDPointMean& c) { return c == colMean.front(); });
        detail::TDDAccumulator between, within, total;
        if (!allEqual)
            for (int j = 0; j < cols; ++j) between.Add(SquaredDifference(colMean[static_cast<std::size_t>(j)], m));
        double ssWithin, ssTotal;
        if (Data.Complex()) {
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < cols; ++j) {
                    const TPoint x = MtxPoint(Data, i, j);
                    AddSquaredDeviation(within, x, colMean[static_cast<std::size_t>(j)]);
                    AddSquaredDeviation(total, x, m);
                }
            ssWithin = within.Value();
            ssTotal = total.Value();
        } else {
            double* mHi = work.data();
            double* mLo = mHi + nc;
            for (std::size_t j = 0; j < nc; ++j) {
                mHi[j] = colMean[j].Re.Hi;
                mLo[j] = colMean[j].Re.Lo;
            }
            double* sq = work.data() + 2 * nc;
            AddColumnSquares(Data, mHi, mLo, m.Re.Hi, m.Re.Lo, sq, sq + nc, sq + 2 * nc, sq + 3 * nc);
            ssWithin = MergeColumns(sq, sq + nc, cols);
            ssTotal = MergeColumns(sq + 2 * nc, sq + 3 * nc, cols);
        }
        const double ssBetween = rows * between.Value();
        return OneWayTable(ssBetween, ssWithin, ssTotal, cols - 1, (rows - 1) * cols, Alpha, P);
    });
}

// ================================================================== ANOVA1, group numbers

TAnova1Table ANOVA1(const TVec& Data, const TVec& Group, double& P, double Alpha) {
    if (Data.Length() != Group.Length()) ERaise("ANOVA1: Data.Length <> Group.Length");
    if (Group.Complex()) ERaise("ANOVA1: GroupIndex.Complex = true");
    // Group numbers are whole numbers 0, 1, … (fractions truncated): a negative, NaN or infinite
    // one names no group.
    const int n = Data.Length();
    for (int i = 0; i < n; ++i) {
        const double g = Group.Values()[i];
        if (!(g >= 0 && g < INF)) ERaise("ANOVA1: Group number out of range");
    }
    return detail::Guarded("ANOVA1 : ", [&] {
        std::vector<int> index(static_cast<std::size_t>(n));
        const int g = NumberGroups(Group.Values(), n, index.data());
        if (g == 0) {
            // No observations: no group, no table.
            TAnova1Table t;
            t.SSBetween = t.SSWithin = t.SSTotal = t.MSBetween = t.MSWithin = t.F = t.FCrit = NAN;
            t.DFBetween = t.DFWithin = t.DFTotal = 0;
            P = NAN;
            return t;
        }
        const auto groups = static_cast<std::size_t>(g);
        std::vector<TDDPoint> sums(groups);
        std::vector<double> counts(groups, 0.0);
        TDDPoint all;
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(index[static_cast<std::size_t>(i)]);
            const TPoint x = VecPoint(Data, i);
            sums[k].Add(x);
            counts[k] += 1;
            all.Add(x);
        }
        // Every group has an observation: the numbering left out the numbers that occur nowhere.
        std::vector<TDDPointMean> means(groups);
        for (std::size_t k = 0; k < groups; ++k) means[k] = sums[k].Mean(counts[k]);
        const TDDPointMean m = all.Mean(n);
        const bool allEqual =
            std::all_of(means.begin(), means.end(), [&](const TDDPointMean& c) { return c == means.front(); });
        detail::TDDAccumulator between, within, total;
        if (!allEqual)
            for (std::size_t k = 0; k < groups; ++k) between.AddProduct(counts[k], SquaredDifference(means[k], m));
        for (int i = 0; i < n; ++i) {
            const TPoint x = VecPoint(Data, i);
            AddSquaredDeviation(within, x, means[static_cast<std::size_t>(index[static_cast<std::size_t>(i)])]);
            AddSquaredDeviation(total, x, m);
        }
        return OneWayTable(between.Value(), within.Value(), total.Value(), g - 1, n - g, Alpha, P);
    });
}

// ================================================================== ANOVA2

TAnova2Table ANOVA2(const TMtx& Data, double& P1, double& P2, double& P3, int Replications, double Alpha) {
    const int r = Replications;
    if (r <= 0) ERaise("ANOVA2: Replications <= 0");
    if (Data.Rows() % r != 0) ERaise("ANOVA2: (Data.Rows mod Replications) <> 0");
    if (Data.Complex()) ERaise("ANOVA2: Data.Complex = true");
    return detail::Guarded("ANOVA2 : ", [&] {
        const int rows = Data.Rows();
        const int c = Data.Cols();
        const int a = rows / r;
        const auto A = static_cast<std::size_t>(a), C = static_cast<std::size_t>(c);
        // Cell sums (a x c) in double-double; the row, column and grand sums add up the cells'
        // Hi and Lo parts, so every mean below is that of the data themselves, kept to twice the
        // working precision, not a mean of rounded means.
        std::vector<detail::TDDAccumulator> cellSum(A * C), rowSum(A), colSum(C);
        detail::TDDAccumulator grandSum;
        for (int i = 0; i < rows; ++i) {
            const double* x = Data.Values(i);
            detail::TDDAccumulator* s = &cellSum[static_cast<std::size_t>(i / r) * C];
            for (std::size_t j = 0; j < C; ++j) s[j].Add(x[j]);
        }
        for (std::size_t i = 0; i < A; ++i)
            for (std::size_t j = 0; j < C; ++j)
                for (detail::TDDAccumulator* t : {&rowSum[i], &colSum[j], &grandSum}) {
                    t->Add(cellSum[i * C + j].Hi);
                    t->Add(cellSum[i * C + j].Lo);
                }
        std::vector<TDDValue> cell(A * C), rowMean(A), colMean(C);
        for (std::size_t k = 0; k < A * C; ++k) cell[k] = DDMean(cellSum[k], r);
        for (std::size_t i = 0; i < A; ++i) rowMean[i] = DDMean(rowSum[i], static_cast<double>(r) * c);
        for (std::size_t j = 0; j < C; ++j) colMean[j] = DDMean(colSum[j], static_cast<double>(r) * a);
        const TDDValue m = DDMean(grandSum, static_cast<double>(rows) * c);

        detail::TDDAccumulator ssCols, ssRows, ssCellInter, ssTotal, ssWithin;
        for (const TDDValue& mj : colMean) {
            const double d = Difference(mj, m);
            ssCols.AddProduct(d, d);
        }
        for (const TDDValue& mi : rowMean) {
            const double d = Difference(mi, m);
            ssRows.AddProduct(d, d);
        }
        // Interaction (or, without replications, error) deviations of the cells: m_ij − r_i − c_j + m.
        for (std::size_t i = 0; i < A; ++i)
            for (std::size_t j = 0; j < C; ++j) {
                detail::TDDAccumulator d;
                d.Add(cell[i * C + j].Hi);
                d.Add(cell[i * C + j].Lo);
                d.Add(-rowMean[i].Hi);
                d.Add(-rowMean[i].Lo);
                d.Add(-colMean[j].Hi);
                d.Add(-colMean[j].Lo);
                d.Add(m.Hi);
                d.Add(m.Lo);
                const double dev = d.Value();
                ssCellInter.AddProduct(dev, dev);
            }
        for (int i = 0; i < rows; ++i) {
            const double* x = Data.Values(i);
            const TDDValue* cellRow = &cell[static_cast<std::size_t>(i / r) * C];
            for (std::size_t j = 0; j < C; ++j) {
                const double dt = Deviation(x[j], m);
                const double dw = Deviation(x[j], cellRow[j]);
                ssTotal.AddProduct(dt, dt);
                ssWithin.AddProduct(dw, dw);
            }
        }

        TAnova2Table t;
        t.SSCols = static_cast<double>(a) * r * ssCols.Value();
        t.SSRows = static_cast<double>(c) * r * ssRows.Value();
        t.SSTotal = ssTotal.Value();
        t.DFRows = a - 1;
        t.DFCols = c - 1;
        t.DFTotal = static_cast<double>(rows) * c - 1;
        const int dfInter = (c - 1) * (a - 1);
        int dfError;
        if (r == 1) {
            t.SSError = ssCellInter.Value();
            dfError = dfInter;
            t.SSInter = t.DFInter = t.MSInter = t.FInter = t.FCritInter = NAN;
        } else {
            t.SSInter = r * ssCellInter.Value();
            t.SSError = ssWithin.Value();
            t.DFInter = dfInter;
            dfError = (r - 1) * a * c;
        }
        t.DFError = dfError;
        t.MSRows = t.SSRows / t.DFRows;
        t.MSCols = t.SSCols / t.DFCols;
        t.MSError = t.SSError / dfError;
        FTest(t.SSCols, c - 1, t.SSError, dfError, t.FCols, P2);
        FTest(t.SSRows, a - 1, t.SSError, dfError, t.FRows, P1);
        t.FCritCols = FCDFInv(1 - Alpha, c - 1, dfError);
        t.FCritRows = FCDFInv(1 - Alpha, a - 1, dfError);
        if (r > 1) {
            t.MSInter = t.SSInter / dfInter;
            FTest(t.SSInter, dfInter, t.SSError, dfError, t.FInter, P3);
            t.FCritInter = FCDFInv(1 - Alpha, dfInter, dfError);
            P3 = detail::PositiveNaN(P3);
        }
        PositiveNaNs(t);
        P1 = detail::PositiveNaN(P1);
        P2 = detail::PositiveNaN(P2);
        return t;
    });
}

}  // namespace Tesmora
