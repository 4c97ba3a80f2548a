// Probabilities: vector overloads. Each applies its scalar function element by element.
//
// Order of work, which callers can observe: the complex flag of the input is checked first (the
// message is raised before Res is touched), then Res takes the input's complex flag and length,
// then Res is filled index by index. Element i of the input is read before element i of Res is
// written, so Res may be the input vector itself.
#include <cmath>
#include <limits>
#include <span>

#include <tesmora/Probabilities.h>
#include "detail/Inversion.h"
#include "detail/LogSpace.h"
#include "detail/NormalQuantile.h"

namespace Tesmora {

namespace {

template <class TFunc>
void ApplyReal(const TVec& X, TVec& Res, const char* ComplexMessage, TFunc Func) {
    if (X.Complex()) ERaise(ComplexMessage);
    Res.Size(X);
    const int n = X.Length();
    const double* in = X.Values();
    double* out = Res.Values();
    for (int i = 0; i < n; ++i) out[i] = Func(in[i]);
}

}  // namespace

void BetaPDF(const TVec& X, double a, double b, TVec& Res) {
    if (X.Complex()) {
        Res.Size(X);
        const int n = X.Length();
        const TCplx* in = X.CValues();
        TCplx* out = Res.CValues();
        for (int i = 0; i < n; ++i) out[i] = BetaPDF(in[i], a, b);
        return;
    }
    if (a > 1 && b > 1 && a < std::numeric_limits<double>::max() && b < std::numeric_limits<double>::max()) {
        // Inside (0, 1) the density is (a+b−1)·C(a+b−2, a−1)·x^(a−1)·y^(b−1): the part that
        // depends on the shapes alone (three Stirling remainders, four logarithms) once per call.
        const double a1 = a - 1.0, b1 = b - 1.0;
        const double constant = detail::BinomialTermABConstant(a1, b1);
        const double factor = a + b - 1.0;
        ApplyReal(X, Res, " X.Complex = true ", [=](double x) {
            if (x > 0 && x < 1) return factor * detail::BinomialTermABCore(a1, b1, constant, x, 1.0 - x);
            return BetaPDF(x, a, b);
        });
        return;
    }
    ApplyReal(X, Res, " X.Complex = true ", [a, b](double x) { return BetaPDF(x, a, b); });
}

void GammaPDF(const TVec& X, double a, double b, TVec& Res) {
    if (a > 0 && a != 1 && b > 0 && a < INF && b < INF) {
        // The scalar function's interior branch, PoissonTerm(k, x/b) with k = a − 1 (a > 1) or
        // k = a (a < 1), with the shape's Stirling remainder (through lnΓ for small shapes, the
        // bulk of a point's cost) and √(2π)·√k made once per call; the same operations in the same
        // order, so each value is the scalar one bit for bit. An infinite x/b fails k > z·tiny.
        const double k = a > 1 ? a - 1.0 : a;
        const double stirling = detail::StirlingError(k);
        const double root = SQRT2PI * std::sqrt(k);
        constexpr double tiny = std::numeric_limits<double>::min();
        ApplyReal(X, Res, " X.Complex = true ", [=](double x) {
            const double z = x / b;
            if (x > 0 && z > 0 && k > z * tiny && z >= k * tiny) {
                const double term = std::exp(-stirling - detail::Bd0(k, z)) / root;
                return a > 1 ? term / b : term * a / x;
            }
            return GammaPDF(x, a, b);
        });
        return;
    }
    ApplyReal(X, Res, " X.Complex = true ", [a, b](double x) { return GammaPDF(x, a, b); });
}

void WeibullPDF(const TVec& X, double a, double b, TVec& Res) {
    if (a > 0 && b > 0 && std::isfinite(a) && std::isfinite(b)) {
        // The scalar function's interior branch with the parameter tests made once.
        const double ab = a * b, b1 = b - 1.0;
        ApplyReal(X, Res, " X.Complex = true ", [=](double x) {
            if (x > 0 && x < INF) {
                const double t = std::pow(x, b1);
                if (std::isfinite(t)) return ab * t * std::exp(-a * (t * x));
            }
            return WeibullPDF(x, a, b);
        });
        return;
    }
    ApplyReal(X, Res, " X.Complex = true ", [a, b](double x) { return WeibullPDF(x, a, b); });
}

void WeibullCDFInv(const TVec& P, double a, double b, TVec& Res) {
    if (a > 0 && b > 0 && std::isfinite(a) && std::isfinite(b)) {
        const double invB = 1.0 / b;
        ApplyReal(P, Res, " P.Complex = true ", [=](double p) {
            if (p > 0 && p < 1) return std::pow(-std::log1p(-p) / a, invB);
            return WeibullCDFInv(p, a, b);
        });
        return;
    }
    ApplyReal(P, Res, " P.Complex = true ", [a, b](double p) { return WeibullCDFInv(p, a, b); });
}

void HypGeometricCDFInv(const TVec& P, int M, int K, int N, TVec& Res) {
    ApplyReal(P, Res, " P.Complex = true ", [M, K, N](double p) { return HypGeometricCDFInv(p, M, K, N); });
}

void NormalCDFInv(const TVec& Y, double Mu, double Sigma, TVec& Res) {
    ApplyReal(Y, Res, " Y.Complex = true ", [Mu, Sigma](double p) {
        if (p > 0 && p < 1 && Sigma > 0 && Mu == Mu) return Mu + Sigma * detail::NormalQuantileInterior(p);
        return NormalCDFInv(p, Mu, Sigma);
    });
}

void FCDFInv(double p, const TVec& Nu1, const TVec& Nu2, TVec& Res) {
    if (Nu1.Complex()) ERaise(" Nu1.Complex = true ");
    if (Nu2.Complex()) ERaise(" Nu2.Complex = true ");
    if (Nu1.Length() != Nu2.Length()) ERaise("Nu1.Length <> Nu2.Length");
    const int n = Nu1.Length();
    Res.Size(n, false);
    const double* nu1 = Nu1.Values();
    const double* nu2 = Nu2.Values();
    double* out = Res.Values();
    for (int i = 0; i < n; ++i) out[i] = detail::FQuantileReal(p, nu1[i], nu2[i]);
}

}  // namespace Tesmora
