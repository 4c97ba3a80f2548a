// Hypothesis tests: sign test, Student's t test (one sample, paired, pooled two-sample), z test
// with known deviation, Wilcoxon signed-rank test.
//
// Method.
//   - Sign test: exact binomial(n′, ½) below 20 non-zero differences, summed as a count of
//     subsets Σ C(n′, i) over 2^n′, exact in doubles (the incomplete-beta BinomCDF would add a
//     few ulp). The right tail is P(X ≥ plus) (5 of 7 positive: 0.2265625, as binom.test). From 20 on the normal approximation
//     z = (2·plus − n′)/√n′ (one-sided) and the continuity-corrected |D| − 1 (two-sided).
//   - t and z tests: F is the distribution function at the statistic; the right tail and the
//     two-sided significance are read from the other side by symmetry, F(−t) and 2·F(−|t|),
//     instead of 1 − F, so small significances keep their digits.
//   - Signed-rank test: W⁺ and W⁻ are the rank sums of the positive and negative differences,
//     ties averaged. Below 15 differences the exact null distribution of T⁺ (the plain ranks
//     1 … n, as if untied) is counted by the recurrence over rank sums (detail/Ranking.h):
//     O(n³) additions instead of enumerating 2ⁿ subsets. One-sided significances use W⁺:
//     left P(T⁺ ≤ W⁺), right P(T⁺ ≥ W⁺); two-sided 2·P(T⁺ ≤ min(W⁺, W⁻)). From 15 on the normal
//     approximation without continuity correction, variance (n(n+1)(2n+1) − T)/24 with the tie
//     term T = Σ(t³ − t)/2 (wilcox.test(exact = FALSE, correct = FALSE)). With no non-zero
//     difference (no data, only NaN, a NaN median) there is nothing to rank: no decision, as the
//     sign test gives for n′ = 0.
//   - A hypothesis type outside the enumeration is refused before any output changes. Its
//     storage is read as the integer it holds: loading such a value as the enumeration type is
//     itself undefined.
//   - Significances and interval bounds that come out NaN (∞ − ∞ in the mean of data with
//     infinities of both signs) are the library's positive NAN.
//   References: W. J. Conover, Practical Nonparametric Statistics, 3rd ed. (1999), 3.4, 5.7;
//   R's binom.test, t.test, wilcox.test.
//
// Accuracy: significances and intervals agree with R (tests/data/stat_ref.csv) to a relative
// 1e-12 or better (t tests, through the Student CDF and quantile; z test 1e-13); the exact
// signed-rank and sign-test significances are exact rationals (k/2ⁿ) rounded once.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include <tesmora/Statistics.h>
#include "detail/Guard.h"
#include "detail/PositiveNaN.h"
#include "detail/Ranking.h"

namespace Tesmora {

namespace detail {

void RankWithTies(TVec& Values, TVec& Ranks, double& TieTerm) {
    const int n = Values.Length();
    if (n == 0) return;
    TVecTemp order;
    Values.SortAscend(*order);
    Ranks.Size(n, false);
    const double* v = Values.Values();
    const double* idx = order->Values();
    double* rank = Ranks.Values();
    double tie = 0;
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && v[j] == v[i]) ++j;
        const double t = j - i;
        const double average = (i + 1 + j) / 2.0;  // mean of the ranks i + 1 … j
        for (int k = i; k < j; ++k) rank[static_cast<int>(idx[k])] = average;
        if (t >= 2) tie += (t * t - 1) * t / 2;
        i = j;
    }
    TieTerm = tie;
}

TSignedRankNull::TSignedRankNull(int n) : FMaxSum(n * (n + 1) / 2), FTotal(std::ldexp(1.0, n)) {
    FCounts->Size(FMaxSum + 1, false);
    FCounts->SetZero();
    double* c = FCounts->Values();
    c[0] = 1;
    for (int k = 1; k <= n; ++k)
        for (int s = k * (k + 1) / 2; s >= k; --s) c[s] += c[s - k];
}

double TSignedRankNull::Lower(double w) const {
    if (std::isnan(w)) return NAN;
    if (w < 0) return 0;
    const int top = w >= FMaxSum ? FMaxSum : static_cast<int>(std::floor(w));
    double count = 0;
    for (int s = 0; s <= top; ++s) count += FCounts->Values()[s];
    return count / FTotal;
}

double TSignedRankNull::Upper(double w) const {
    if (std::isnan(w)) return NAN;
    if (w > FMaxSum) return 0;
    const int bottom = w <= 0 ? 0 : static_cast<int>(std::ceil(w));
    double count = 0;
    for (int s = bottom; s <= FMaxSum; ++s) count += FCounts->Values()[s];
    return count / FTotal;
}

}  // namespace detail

namespace {

// P(X ≤ k) for X ~ binomial(n, ½), n < 63: the exact count Σ_{i ≤ k} C(n, i) over 2^n (NaN
// for n ≤ 0, as BinomCDF).
double HalfBinomialLower(int k, int n) {
    if (n <= 0) return NAN;
    if (k < 0) return 0;
    double count = 0, term = 1;  // term = C(n, i)
    for (int i = 0; i <= std::min(k, n); ++i) {
        count += term;
        term = term * (n - i) / (i + 1);
    }
    return count / std::ldexp(1.0, n);
}

bool AlphaValid(double Alpha) { return Alpha > 0 && Alpha < 1; }

// Whether hType names a hypothesis type, read from its storage as an integer.
bool IsHypothesisType(const THypothesisType& hType) {
    std::underlying_type_t<THypothesisType> raw;
    std::memcpy(&raw, &hType, sizeof raw);
    return raw == htTwoTailed || raw == htRightTailed || raw == htLeftTailed;
}

void CheckHypothesisType(const THypothesisType& hType, const char* Message) {
    if (!IsHypothesisType(hType)) ERaise(Message);
}

THypothesisResult Decide(double& Significance, double Alpha, bool CapAtOne) {
    if (CapAtOne && Significance > 1) Significance = 1;
    if (std::isnan(Significance)) {
        Significance = NAN;
        return hrNan;
    }
    return Significance <= Alpha ? hrReject : hrNotReject;
}

void SetInterval(std::span<double, 2> ConfInt, double Lo, double Hi) {
    ConfInt[0] = detail::PositiveNaN(Lo);
    ConfInt[1] = detail::PositiveNaN(Hi);
}

void NoDecision(THypothesisResult& Result, double& Significance, std::span<double, 2>* ConfInt) {
    Result = hrNan;
    Significance = NAN;
    if (ConfInt) (*ConfInt)[0] = (*ConfInt)[1] = NAN;
}

// Significance from a statistic whose distribution is symmetric about 0: Cdf(x) = F(x).
template <class Cdf>
double SymmetricTail(double Statistic, THypothesisType hType, Cdf cdf) {
    switch (hType) {
        case htLeftTailed:
            return cdf(Statistic);
        case htRightTailed:
            return cdf(-Statistic);
        case htTwoTailed:
        default:
            return 2 * cdf(-std::fabs(Statistic));
    }
}

void Differences(const TVec& Data1, const TVec& Data2, TVec& Diff) {
    Diff.Copy(Data1);
    Diff.Sub(Data2);
}

}  // namespace

// ---------------------------------------------------------------- sign test

void SignTest(const TVec& Data, double Median, double& Significance, THypothesisResult& Result, THypothesisType hType,
              double Alpha) {
    if (Data.Complex()) ERaise("SignTest: Data.Complex := true");
    if (!AlphaValid(Alpha)) ERaise("SignTest :(alpha<=0) or (alpha>=1)");
    CheckHypothesisType(hType, "SignTest: hType out of range");
    detail::Guarded("SignTest : ", [&] {
        int n = 0, plus = 0;
        for (double x : Data.RealSpan()) {
            const double d = x - Median;
            if (d > 0) ++plus;
            if (d != 0 && !std::isnan(d)) ++n;
        }
        const int minus = n - plus;
        double s = NAN;
        if (n < 20) {
            switch (hType) {
                case htLeftTailed:
                    s = HalfBinomialLower(plus, n);
                    break;
                case htRightTailed:
                    s = HalfBinomialLower(n - plus, n);  // P(X ≥ plus) = P(X ≤ n − plus)
                    break;
                case htTwoTailed:
                default:
                    s = 2 * HalfBinomialLower(std::min(plus, minus), n);
            }
        } else {
            const double rootN = std::sqrt(static_cast<double>(n));
            if (hType == htTwoTailed) {
                const double D = plus - minus;
                s = 2 * NormalCDF(-std::fabs(D - Sgn(D)) / rootN, 0, 1);
            } else {
                const double z = (2.0 * plus - n) / rootN;
                s = hType == htLeftTailed ? NormalCDF(z, 0, 1) : NormalCDF(-z, 0, 1);
            }
        }
        Significance = s;
        Result = Decide(Significance, Alpha, true);
    });
}

void SignTest(const TVec& Data1, const TVec& Data2, double& Significance, THypothesisResult& Result,
              THypothesisType hType, double Alpha) {
    if (Data1.Length() != Data2.Length()) ERaise("SignTest: (Data1.Length <> Data2.Length)");
    if (Data1.Complex() || Data2.Complex()) ERaise("SignTest: vectors must be real");
    if (!AlphaValid(Alpha)) ERaise("SignTest :(alpha<=0) or (alpha>=1)");
    CheckHypothesisType(hType, "SignTest: hType out of range");
    detail::Guarded("SignTest : ", [&] {
        TVecTemp diff;
        Differences(Data1, Data2, *diff);
        SignTest(*diff, 0, Significance, Result, hType, Alpha);
    });
}

// ---------------------------------------------------------------- t test

void tTest(const TVec& Data, double Mean, THypothesisResult& Result, double& Significance,
           std::span<double, 2> ConfInt, THypothesisType hType, double Alpha) {
    CheckHypothesisType(hType, "tTest: hType out of range");
    if (!AlphaValid(Alpha)) return NoDecision(Result, Significance, &ConfInt);
    detail::Guarded("tTest : ", [&] {
        if (Data.Complex()) ERaise("tTest: Data.Complex = true");
        const int n = Data.Length();
        const double m = Data.Mean();
        const double se = Data.StdDev(m) / std::sqrt(static_cast<double>(n));
        const double t = (m - Mean) / se;
        const int nu = n - 1;
        Significance = SymmetricTail(t, hType, [&](double x) { return StudentCDF(x, nu); });
        const double h = StudentCDFInv(hType == htTwoTailed ? 1 - Alpha / 2 : 1 - Alpha, nu) * se;
        SetInterval(ConfInt, m - h, m + h);
        Result = Decide(Significance, Alpha, false);
    });
}

void tTest(const TVec& Data1, const TVec& Data2, THypothesisResult& Result, double& Significance,
           std::span<double, 2> ConfInt, bool Paired, THypothesisType hType, double Alpha) {
    CheckHypothesisType(hType, "tTest: hType out of range");
    if (!AlphaValid(Alpha)) return NoDecision(Result, Significance, &ConfInt);
    detail::Guarded("tTest : ", [&] {
        if (Data1.Complex() || Data2.Complex()) ERaise("tTest: vectors must be real");
        if (Paired) {
            if (Data1.Length() != Data2.Length()) ERaise("tTest: Data1.Length <> Data2.Length");
            TVecTemp diff;
            Differences(Data1, Data2, *diff);
            tTest(*diff, 0, Result, Significance, ConfInt, hType, Alpha);
            return;
        }
        const int n1 = Data1.Length(), n2 = Data2.Length();
        const double m1 = Data1.Mean(), m2 = Data2.Mean();
        // A sample of one adds no squared deviations (its StdDev alone would be 0/0).
        auto squares = [](const TVec& x, double m) {
            const double s = x.StdDev(m);
            return x.Length() > 1 ? (x.Length() - 1) * s * s : 0.0;
        };
        const double d = m1 - m2;
        const int df = n1 + n2 - 2;
        const double se = std::sqrt((squares(Data1, m1) + squares(Data2, m2)) * (1.0 / n1 + 1.0 / n2) / df);
        const double t = d / se;
        const double h = StudentCDFInv(1 - Alpha / 2, df) * se;
        SetInterval(ConfInt, d - h, d + h);
        Significance = SymmetricTail(t, hType, [&](double x) { return StudentCDF(x, df); });
        Result = Decide(Significance, Alpha, false);
    });
}

// ---------------------------------------------------------------- z test

void ZTest(const TVec& Data, double Mean, double Sigma, THypothesisResult& Result, double& Significance,
           std::span<double, 2> ConfInt, THypothesisType hType, double Alpha) {
    CheckHypothesisType(hType, "ZTest: hType out of range");
    // A deviation that is not positive would flip or void the statistic: no decision.
    if (!AlphaValid(Alpha) || !(Sigma > 0)) return NoDecision(Result, Significance, &ConfInt);
    detail::Guarded("ZTest : ", [&] {
        if (Data.Complex()) ERaise("ZTest: Data.Complex = true");
        const int n = Data.Length();
        const double m = Data.Mean();
        const double se = Sigma / std::sqrt(static_cast<double>(n));
        const double z = (m - Mean) / se;
        Significance = SymmetricTail(z, hType, [](double x) { return NormalCDF(x, 0, 1); });
        const double h = NormalCDFInv(1 - Alpha / 2, 0, 1) * se;
        SetInterval(ConfInt, m - h, m + h);
        Result = Decide(Significance, Alpha, false);
    });
}

// ---------------------------------------------------------------- signed-rank test

void WilcoxonSign(const TVec& Data, double Median, THypothesisResult& Result, double& Significance,
                  THypothesisType hType, double Alpha) {
    CheckHypothesisType(hType, "WilcoxonSign: hType out of range");
    if (!AlphaValid(Alpha)) return NoDecision(Result, Significance, nullptr);
    detail::Guarded("WilcoxonSign : ", [&] {
        if (Data.Complex()) ERaise("WilcoxonSign: Data.Complex = true");
        TVecTemp diff, magnitude, ranks;
        diff->Size(Data.Length(), false);
        int n = 0;
        for (double x : Data.RealSpan()) {
            const double d = x - Median;
            if (d != 0 && !std::isnan(d)) diff->Values()[n++] = d;
        }
        if (n == 0) return NoDecision(Result, Significance, nullptr);
        // Resize keeps the values; a shorter length may move the vector to a new block.
        diff->Resize(n);
        magnitude->Size(n, false);
        for (int i = 0; i < n; ++i) magnitude->Values()[i] = std::fabs(diff->Values()[i]);
        double tie = 0;
        detail::RankWithTies(*magnitude, *ranks, tie);
        double wPlus = 0, wMinus = 0;
        for (int i = 0; i < n; ++i) (diff->Values()[i] > 0 ? wPlus : wMinus) += ranks->Values()[i];
        const double w = std::min(wPlus, wMinus);

        double s = NAN;
        if (n < 15) {
            const detail::TSignedRankNull null(n);
            switch (hType) {
                case htLeftTailed:
                    s = null.Lower(wPlus);
                    break;
                case htRightTailed:
                    s = null.Upper(wPlus);
                    break;
                case htTwoTailed:
                default:
                    s = 2 * null.Lower(w);
            }
        } else {
            const double nr = n;
            const double centre = nr * (nr + 1) / 4;
            const double sigma = std::sqrt((nr * (nr + 1) * (2 * nr + 1) - tie) / 24);
            if (hType == htTwoTailed) {
                s = 2 * NormalCDF((w - centre) / sigma, 0, 1);
            } else {
                const double z = (wPlus - centre) / sigma;
                s = hType == htLeftTailed ? NormalCDF(z, 0, 1) : NormalCDF(-z, 0, 1);
            }
        }
        Significance = s;
        Result = Decide(Significance, Alpha, true);
    });
}

void WilcoxonSign(const TVec& Data1, const TVec& Data2, THypothesisResult& Result, double& Significance,
                  THypothesisType hType, double Alpha) {
    if (Data1.Length() != Data2.Length()) ERaise("WilcoxonSign: (Data1.Length <> Data2.Length)");
    if (Data1.Complex() || Data2.Complex()) ERaise("WilcoxonSign: vectors must be real");
    if (!AlphaValid(Alpha)) ERaise("WilcoxonSign :(alpha<=0) or (alpha>=1)");
    CheckHypothesisType(hType, "WilcoxonSign: hType out of range");
    detail::Guarded("WilcoxonSign : ", [&] {
        TVecTemp diff;
        Differences(Data1, Data2, *diff);
        WilcoxonSign(*diff, 0, Result, Significance, hType, Alpha);
    });
}

}  // namespace Tesmora
