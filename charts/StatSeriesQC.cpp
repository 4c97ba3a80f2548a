// Control limits of the Shewhart charts and process capability.
//
// Spread: σ is estimated as s̄/c4, with s̄ the mean of the samples' standard deviations
// (divisor n − 1) and c4 = √(2/(n−1))·Γ(n/2)/Γ((n−1)/2), taken through GammaLn so subgroups of
// hundreds of observations do not overflow Γ. The half-widths are z times the standard error of
// the plotted statistic:
//   X̄:  σ/√n                   (A3 = 3/(c4·√n) at z = 3)
//   S:   σ·√(1 − c4²)           (B3, B4 = 1 ∓ 3·√(1 − c4²)/c4)
//   R:   d3·σ                   (D3, D4 = 1 ∓ 3·d3/d2 when σ is estimated as R̄/d2)
// The tests check all three against the published factor tables for n = 2 … 10.
//
// d2 and d3, the mean and standard deviation of the range W of n standard normal observations,
// come from the distribution of the range (Hartley 1942; Tippett 1925):
//   P(W ≤ w) = n ∫ φ(x) (Φ(x + w) − Φ(x))^(n−1) dx,
//   d2 = ∫₀^∞ P(W > w) dw,   E[W²] = ∫₀^∞ 2w·P(W > w) dw,   d3 = √(E[W²] − d2²).
// The inner integral is a trapezoid sum on a grid of step 0.04 over [−9, 9] (exponentially
// accurate for this Gaussian-weighted smooth integrand), the outer one Simpson's rule on the
// same step, so Φ(x + w) is read off the grid. Against the closed forms for n = 2 (d2 = 2/√π,
// d3 = √(2 − 4/π)) the error is below 1e-8; the cost is about 10^5 powers per call.
#include <cmath>
#include <string>
#include <vector>

#include <tesmora/Math387.h>
#include <tesmora/Probabilities.h>
#include <tesmora/StatSeries.h>
#include <tesmora/Statistics.h>
#include "detail/Guard.h"
#include "detail/RangeFactors.h"

namespace Tesmora {

namespace detail {

double C4(int n) {
    if (n < 2) return NAN;
    const double m = n;
    return std::sqrt(2 / (m - 1)) * std::exp(GammaLn(m / 2) - GammaLn((m - 1) / 2));
}

void RangeMoments(int n, double& d2, double& d3) {
    d2 = d3 = NAN;
    if (n < 2) return;
    constexpr double h = 0.04, L = 9.0;
    const int N = static_cast<int>(std::lround(2 * L / h)) + 1;
    std::vector<double> cdf(static_cast<std::size_t>(N)), pdf(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i) {
        const double x = -L + i * h;
        cdf[static_cast<std::size_t>(i)] = NormalCDF(x, 0, 1);
        pdf[static_cast<std::size_t>(i)] = INVSQRT2PI * std::exp(-0.5 * x * x);
    }
    // P(W > w) at w = k·h. Beyond k = N the shifted Φ is 1 on the whole grid and the rest is
    // rounding noise, so the walk stops there at the latest.
    std::vector<double> tail;
    tail.reserve(static_cast<std::size_t>(N) + 2);
    for (int k = 0; k <= N; ++k) {
        double s = 0;
        for (int i = 0; i < N; ++i) {
            const double shifted = i + k < N ? cdf[static_cast<std::size_t>(i + k)] : 1.0;
            s += pdf[static_cast<std::size_t>(i)] * std::pow(shifted - cdf[static_cast<std::size_t>(i)], n - 1);
        }
        const double t = 1 - static_cast<double>(n) * s * h;
        tail.push_back(t);
        if (k > 0 && t < 1e-17) break;
    }
    if (tail.size() % 2 == 0) tail.push_back(0);
    double sum1 = 0, sum2 = 0;
    const std::size_t m = tail.size();
    for (std::size_t k = 0; k < m; ++k) {
        const double weight = (k == 0 || k + 1 == m) ? 1 : (k % 2 == 1 ? 4 : 2);
        sum1 += weight * tail[k];
        sum2 += weight * 2 * (static_cast<double>(k) * h) * tail[k];
    }
    d2 = h / 3 * sum1;
    const double second = h / 3 * sum2;
    d3 = std::sqrt(Max(second - d2 * d2, 0.0));
}

}  // namespace detail

namespace {

void SetLimits(double CL, double HalfWidth, double& UCL, double& LCL) {
    UCL = CL + HalfWidth;
    LCL = CL - HalfWidth;
}

// s̄ of the rows of Data, with n and c4.
double MeanRowStdDev(const TMtx& Data, TVec& RowStd) {
    StdRows(Data, RowStd);
    return RowStd.Mean();
}

void CopyDivided(const TVec& Data, int SampleSize, TVec& Values) {
    Values.Copy(Data);
    double* v = Values.Values();
    const double k = SampleSize;
    for (int i = 0; i < Values.Length(); ++i) v[i] /= k;
}

// The preconditions, each raised as "<Routine>: <what>" before any output changes. Confidence is
// a one-sided probability: 0 and 1 put the limits at infinity, and no probability has no limits.
void CheckConfidence(const char* Routine, double Confidence) {
    if (!(Confidence > 0 && Confidence < 1)) ERaise(std::string(Routine) + ": (Confidence <= 0) or (Confidence >= 1)");
}

void CheckSampleSize(const char* Routine, int SampleSize) {
    if (SampleSize <= 0) ERaise(std::string(Routine) + ": SampleSize <= 0");
}

// Counts of a real Data: never negative and, where they count items of the sample (defectives),
// never more than SampleSize. A NaN count is degenerate data and passes, giving NaN limits.
// Complex Data is left to the computation, which raises for it.
void CheckCounts(const char* Routine, const TVec& Data, int SampleSize, bool CountsItems) {
    if (Data.Complex()) return;
    const double* d = Data.Values();
    const double most = CountsItems ? static_cast<double>(SampleSize) : INF;
    for (int i = 0; i < Data.Length(); ++i) {
        if (d[i] < 0) ERaise(std::string(Routine) + ": Data < 0");
        if (d[i] > most) ERaise(std::string(Routine) + ": Data > SampleSize");
    }
}

}  // namespace

void QCXChart(const TMtx& Data, TVec& Values, double& CL, double& UCL, double& LCL, double Confidence) {
    CheckConfidence("QCXChart", Confidence);
    detail::Guarded("QCXChart : ", [&] {
        const double z = NormalCDFInv(Confidence, 0, 1);
        const int n = Data.Cols();
        TVecTemp rowStd;
        const double sbar = MeanRowStdDev(Data, *rowStd);
        const double h = z * sbar / (detail::C4(n) * std::sqrt(static_cast<double>(n)));
        Data.MeanRows(Values);
        CL = Values.Mean();
        SetLimits(CL, h, UCL, LCL);
    });
}

void QCSChart(const TMtx& Data, TVec& Values, double& CL, double& UCL, double& LCL, double Confidence) {
    CheckConfidence("QCSChart", Confidence);
    detail::Guarded("QCSChart : ", [&] {
        const double z = NormalCDFInv(Confidence, 0, 1);
        const double c4 = detail::C4(Data.Cols());
        StdRows(Data, Values);
        CL = Values.Mean();
        SetLimits(CL, z * CL * std::sqrt(1 - c4 * c4) / c4, UCL, LCL);
        if (LCL < 0) LCL = 0;
    });
}

void QCRChart(const TMtx& Data, TVec& Values, double& CL, double& UCL, double& LCL, double Confidence) {
    CheckConfidence("QCRChart", Confidence);
    detail::Guarded("QCRChart : ", [&] {
        const double z = NormalCDFInv(Confidence, 0, 1);
        const int n = Data.Cols();
        TVecTemp rowStd;
        const double sbar = MeanRowStdDev(Data, *rowStd);
        double d2, d3;
        detail::RangeMoments(n, d2, d3);
        RangeRows(Data, Values);
        CL = Values.Mean();
        SetLimits(CL, z * d3 * sbar / detail::C4(n), UCL, LCL);
        if (LCL < 0) LCL = 0;
    });
}

void QCPChart(const TVec& Data, int SampleSize, TVec& Values, double& CL, double& UCL, double& LCL, double Confidence) {
    CheckSampleSize("QCPChart", SampleSize);
    CheckCounts("QCPChart", Data, SampleSize, true);
    CheckConfidence("QCPChart", Confidence);
    detail::Guarded("QCPChart : ", [&] {
        const double z = NormalCDFInv(Confidence, 0, 1);
        CopyDivided(Data, SampleSize, Values);
        CL = Values.Mean();
        SetLimits(CL, z * std::sqrt(CL * (1 - CL) / SampleSize), UCL, LCL);
    });
}

void QCNPChart(const TVec& Data, int SampleSize, TVec& Values, double& CL, double& UCL, double& LCL, double Confidence) {
    CheckSampleSize("QCNPChart", SampleSize);
    CheckCounts("QCNPChart", Data, SampleSize, true);
    CheckConfidence("QCNPChart", Confidence);
    detail::Guarded("QCNPChart : ", [&] {
        const double z = NormalCDFInv(Confidence, 0, 1);
        Values.Copy(Data);
        CL = Values.Mean();
        const double k = SampleSize;
        const double p = CL / k;
        SetLimits(CL, z * std::sqrt(k * p * (1 - p)), UCL, LCL);
    });
}

void QCUChart(const TVec& Data, int SampleSize, TVec& Values, double& CL, double& UCL, double& LCL, double Confidence) {
    CheckSampleSize("QCUChart", SampleSize);
    CheckCounts("QCUChart", Data, SampleSize, false);  // a unit may have several defects
    CheckConfidence("QCUChart", Confidence);
    detail::Guarded("QCUChart : ", [&] {
        const double z = NormalCDFInv(Confidence, 0, 1);
        CopyDivided(Data, SampleSize, Values);
        CL = Values.Mean();
        SetLimits(CL, z * std::sqrt(CL / SampleSize), UCL, LCL);
    });
}

void QCCChart(const TVec& Data, TVec& Values, double& CL, double& UCL, double& LCL, double Confidence) {
    CheckCounts("QCCChart", Data, 0, false);
    CheckConfidence("QCCChart", Confidence);
    detail::Guarded("QCCChart : ", [&] {
        const double z = NormalCDFInv(Confidence, 0, 1);
        Values.Copy(Data);
        CL = Values.Mean();
        SetLimits(CL, z * std::sqrt(CL), UCL, LCL);
    });
}

void QCCapability(const TVec& Data, double LSL, double USL, double& p, double& Cp, double& Cpk,
                  std::array<double, 2>& CpCI, std::array<double, 2>& CpkCI, double Alpha) {
    if (LSL > USL) ERaise("QCCapability: LSL > USL");
    detail::Guarded("QCCapability : ", [&] {
        const int n = Data.Length();
        const double m = Data.Mean();
        const double s = Data.StdDev(m);
        Cp = NAN;
        Cpk = NAN;
        // With one limit at infinity there is no width to compare the spread with: the indices and
        // their intervals do not exist.
        CpCI = {NAN, NAN};
        CpkCI = {NAN, NAN};
        if (IsInf(LSL)) {
            p = NormalCCDF(USL, m, s);
            return;
        }
        if (IsInf(USL)) {
            p = NormalCDF(LSL, m, s);
            return;
        }
        p = NormalCCDF(USL, m, s) + NormalCDF(LSL, m, s);  // the upper tail as such: 1e-9 keeps its digits
        Cpk = Min(m - LSL, USL - m) / (3 * s);
        Cp = (USL - LSL) / (6 * s);
        const double dn = n;
        CpCI[0] = Cp * std::sqrt(ChiSquareCDFInv(Alpha / 2, n - 1) / (dn - 1));
        CpCI[1] = Cp * std::sqrt(ChiSquareCDFInv(1 - Alpha / 2, n - 1) / (dn - 1));
        const double zc = NormalCDFInv(1 - Alpha / 2, 0, 1);
        const double hk = zc * std::sqrt(Cpk * Cpk / (2 * dn - 6) * (1 + 6 / (dn - 1)) + (dn - 1) / (9 * dn * dn - 1));
        CpkCI[0] = Cpk - hk;
        CpkCI[1] = Cpk + hk;
    });
}

}  // namespace Tesmora
