#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <tesmora/Optimization.h>
#include <tesmora/Statistics.h>
#include "TestSupport.h"

namespace Tesmora {
namespace {

using Testing::RaisedMessage;

// tests/data/mle_ref.csv (scripts/refdata/mle_ref.R): what -> values.
std::map<std::string, std::vector<double>> LoadMleRef() {
    std::map<std::string, std::vector<double>> ref;
    std::ifstream in(std::string(TESMORA_TEST_DATA) + "/mle_ref.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::stringstream ss(line);
        std::string what, i, v;
        std::getline(ss, what, ',');
        std::getline(ss, i, ',');
        std::getline(ss, v, ',');
        ref[what].push_back(std::stod(v));
    }
    return ref;
}

TVec Vec(const std::vector<double>& v) {
    TVec x;
    x.SetIt(false, std::span<const double>(v));
    return x;
}

using TPointFit = std::function<void(const TVec&, double&, double&, int, double)>;
using TIntervalFit =
    std::function<void(const TVec&, double&, double&, std::span<double, 2>, std::span<double, 2>, int, double, double)>;

struct TFitCase {
    const char* dist;
    TPointFit point;
    TIntervalFit interval;
};

const TFitCase FitCases[] = {
    {"beta", [](const TVec& x, double& a, double& b, int m, double t) { BetaFit(x, a, b, m, t); },
     [](const TVec& x, double& a, double& b, std::span<double, 2> ca, std::span<double, 2> cb, int m, double t,
        double al) { BetaFit(x, a, b, ca, cb, m, t, al); }},
    {"gamma", [](const TVec& x, double& a, double& b, int m, double t) { GammaFit(x, a, b, m, t); },
     [](const TVec& x, double& a, double& b, std::span<double, 2> ca, std::span<double, 2> cb, int m, double t,
        double al) { GammaFit(x, a, b, ca, cb, m, t, al); }},
    {"weibull", [](const TVec& x, double& a, double& b, int m, double t) { WeibullFit(x, a, b, m, t); },
     [](const TVec& x, double& a, double& b, std::span<double, 2> ca, std::span<double, 2> cb, int m, double t,
        double al) { WeibullFit(x, a, b, ca, cb, m, t, al); }},
};

// The estimates agree with the roots of the likelihood equations (solved in R) to the tolerance
// passed (within three times Tol, the simplex's stopping size), down to about 1e-7 relative: below that the log-likelihood of these 200 observations
// changes less than its own rounding error, so no minimiser of it can tell the points apart. The
// intervals are symmetric, a normal quantile times the standard error on either side, and the
// standard errors match R's outer-product ones (central differences there, forward here).
TEST(MLEstimators, AgreeWithR) {
    const auto ref = LoadMleRef();
    for (const auto& c : FitCases) {
        const std::string d = c.dist;
        const TVec x = Vec(ref.at(d + "_x"));
        const auto& fit = ref.at(d + "_fit");
        const auto& se = ref.at(d + "_se");
        for (double tol : {1e-3, 1e-5, 1e-7, 1e-10}) {
            double a = 0, b = 0;
            c.point(x, a, b, 100000, tol);
            const double bound = std::max(3 * tol, 1e-7);
            EXPECT_NEAR(a, fit[0], bound * std::max(1.0, fit[0])) << d << " tol " << tol;
            EXPECT_NEAR(b, fit[1], bound * std::max(1.0, fit[1])) << d << " tol " << tol;
            std::printf("%s Tol %g: errors %.1e %.1e\n", c.dist, tol, std::fabs(a - fit[0]) / fit[0],
                        std::fabs(b - fit[1]) / fit[1]);
        }
        double a = 0, b = 0;
        std::array<double, 2> ca{}, cb{};
        c.interval(x, a, b, ca, cb, 100000, 1e-10, 0.05);
        const double z = NormalCDFInv(0.975, 0, 1);
        EXPECT_NEAR(a - ca[0], ca[1] - a, 1e-12) << d;
        EXPECT_NEAR(b - cb[0], cb[1] - b, 1e-12) << d;
        EXPECT_NEAR((ca[1] - ca[0]) / (2 * z), se[0], 1e-4 * se[0]) << d;
        EXPECT_NEAR((cb[1] - cb[0]) / (2 * z), se[1], 1e-4 * se[1]) << d;
    }
}

double GammaObjective(std::span<const double> p, std::span<const double>, TObjConstArray o) {
    TVec f;
    GammaPDF(*static_cast<const TVec*>(o[0]), p[0], p[1], f);
    f.Ln();
    return -f.Sum();
}

double WeibullObjective(std::span<const double> p, std::span<const double>, TObjConstArray o) {
    TVec f;
    WeibullPDF(*static_cast<const TVec*>(o[0]), p[0], p[1], f);
    f.Offset(2.220446049250313e-16);
    f.Ln();
    return -f.Sum();
}

// MaxIter 0 still makes the simplex's one pass from the start values; the fits return exactly
// what that pass leaves.
TEST(MLEstimators, StartValuesAndOnePass) {
    const TVec x = Vec({1, 2, 3, 4, 5});
    double a = 0, b = 0;
    GammaFit(x, a, b, 0, 1e-8);
    double p[2] = {3.6, 2.5 / 3};  // m = 3, s² = 2.5: B0 = s²/m, A0 = m/B0
    const void* obj[1] = {&x};
    double fmin = 0;
    Simplex(GammaObjective, p, {}, obj, fmin, 0, 1e-8);
    EXPECT_DOUBLE_EQ(a, p[0]);
    EXPECT_DOUBLE_EQ(b, p[1]);

    // Weibull start on (1, 2, 3): positions 1/6, 1/2, 5/6, the line through (ln x, ln(-ln(1 - P))).
    const TVec w = Vec({1, 2, 3});
    double zs[3], ys[3];
    const double pos[3] = {1.0 / 6, 0.5, 5.0 / 6};
    for (int i = 0; i < 3; ++i) {
        zs[i] = std::log(i + 1.0);
        ys[i] = std::log(-std::log(1 - pos[i]));
    }
    const double zm = (zs[0] + zs[1] + zs[2]) / 3, ym = (ys[0] + ys[1] + ys[2]) / 3;
    double sxy = 0, sxx = 0;
    for (int i = 0; i < 3; ++i) {
        sxy += (zs[i] - zm) * (ys[i] - ym);
        sxx += (zs[i] - zm) * (zs[i] - zm);
    }
    const double slope = sxy / sxx;
    double q[2] = {std::exp(ym - slope * zm), slope};
    const void* wobj[1] = {&w};
    Simplex(WeibullObjective, q, {}, wobj, fmin, 0, 1e-8);
    WeibullFit(w, a, b, 0, 1e-8);
    EXPECT_NEAR(a, q[0], 1e-12);
    EXPECT_NEAR(b, q[1], 1e-12);
}

// The probability-plot line gives ln a as its intercept. Scaling a sample by c maps the estimates
// (a, b) to (a·c^-b, b); a scale of 1000 puts a near 1e-6, which a start value off by orders of
// magnitude would leave far from the optimum.
TEST(MLEstimators, WeibullOfALargeScale) {
    const auto ref = LoadMleRef();
    TVec x = Vec(ref.at("weibull_x"));
    x.Scale(1000);
    const auto& fit = ref.at("weibull_fit");
    double a = 0, b = 0;
    WeibullFit(x, a, b, 400, 1e-16);
    EXPECT_NEAR(b, fit[1], 1e-6 * fit[1]);
    EXPECT_NEAR(a, fit[0] * std::pow(1000.0, -fit[1]), 1e-5 * fit[0] * std::pow(1000.0, -fit[1]));
}

// A sample without a maximum-likelihood estimate gives NaN estimates and NaN intervals, never
// the point where the simplex happened to stop: too few distinct values (the likelihood grows
// without bound with the shape), a value on or outside the edge of the open support, NaN or an
// infinity.
TEST(MLEstimators, SamplesWithoutAnEstimateGiveNaN) {
    struct TCase {
        const char* name;
        std::vector<double> x;
        std::vector<const char*> dists;  // the fits for which the sample has no estimate
    };
    const TCase cases[] = {
        {"empty", {}, {"beta", "gamma", "weibull"}},
        {"one value", {0.3}, {"beta", "gamma", "weibull"}},
        {"constant", {0.4, 0.4, 0.4}, {"beta", "gamma", "weibull"}},
        {"a zero", {0.2, 0.5, 0, 0.3}, {"beta", "gamma", "weibull"}},
        {"a negative value", {1, 2, -3, 4, 2.5}, {"beta", "gamma", "weibull"}},
        {"a one", {0.2, 0.5, 1, 0.3}, {"beta"}},
        {"above one", {0.2, 0.5, 1.5, 0.3}, {"beta"}},
        {"NaN", {0.2, NAN, 0.5, 0.3}, {"beta", "gamma", "weibull"}},
        {"+INF", {1, 2, INF, 4, 2.5}, {"beta", "gamma", "weibull"}},
    };
    for (const auto& c : cases)
        for (const TFitCase& f : FitCases) {
            const bool none = std::find_if(c.dists.begin(), c.dists.end(), [&](const char* d) {
                                  return std::string(d) == f.dist;
                              }) != c.dists.end();
            SCOPED_TRACE(std::string(f.dist) + ", " + c.name);
            const TVec x = Vec(c.x);
            double a = -7, b = -7;
            std::array<double, 2> ca{-7, -7}, cb{-7, -7};
            f.point(x, a, b, 200, 1e-8);
            EXPECT_EQ(std::isnan(a) && std::isnan(b), none) << a << ", " << b;
            a = b = -7;
            f.interval(x, a, b, ca, cb, 200, 1e-8, 0.05);
            EXPECT_EQ(std::isnan(a) && std::isnan(b), none) << a << ", " << b;
            if (none)
                for (double v : {ca[0], ca[1], cb[0], cb[1]}) EXPECT_TRUE(std::isnan(v));
            else
                EXPECT_TRUE(std::isfinite(a) && std::isfinite(b) && a > 0 && b > 0) << a << ", " << b;
        }
}

TEST(MLEstimators, BadDataNeverHangAndMessages) {
    TVec c;
    c.SetIt(true, {0.5, 0, 0.2, 0});
    const TVec nan = Vec({0.2, NAN, 0.4, 0.7});
    const TVec inf = Vec({0.2, INF, 0.4, 0.7});
    const TVec outside = Vec({-1, 2, 3});
    std::array<double, 2> ca{}, cb{};
    double a = 0, b = 0;
    struct TCase {
        const char* name;
        std::function<void()> call;
        std::string message;  // "" when nothing is raised
    };
    const TCase cases[] = {
        {"beta, complex", [&] { BetaFit(c, a, b, 100, 1e-6); }, "BetaFit: X.Complex=True"},
        {"beta intervals, complex", [&] { BetaFit(c, a, b, ca, cb, 100, 1e-6, 0.05); }, "BetaFit: X.Complex=True"},
        {"gamma, complex", [&] { GammaFit(c, a, b, 100, 1e-6); }, "GammaFit: X.Complex=True"},
        {"gamma intervals, complex", [&] { GammaFit(c, a, b, ca, cb, 100, 1e-6, 0.05); }, "GammaFit: X.Complex=True"},
        {"weibull intervals, complex", [&] { WeibullFit(c, a, b, ca, cb, 100, 1e-6, 0.05); },
         "WeibullFit: X.Complex=True"},
        {"beta, MaxIter < 0", [&] { BetaFit(nan, a, b, -1, 1e-6); }, "BetaFit: MaxIter < 0"},
        {"gamma, Tol NaN", [&] { GammaFit(nan, a, b, 100, NAN); }, "GammaFit: (Tol < 0) or (Tol not finite)"},
        {"gamma intervals, Tol < 0", [&] { GammaFit(nan, a, b, ca, cb, 100, -1, 0.05); },
         "GammaFit: (Tol < 0) or (Tol not finite)"},
        {"weibull, Tol +INF", [&] { WeibullFit(nan, a, b, 100, INF); }, "WeibullFit: (Tol < 0) or (Tol not finite)"},
        {"beta with NaN", [&] { BetaFit(nan, a, b, 300, 1e-6); }, ""},
        {"gamma with +INF", [&] { GammaFit(inf, a, b, ca, cb, 300, 1e-6, 0.05); }, ""},
        {"weibull with NaN", [&] { WeibullFit(nan, a, b, ca, cb, 300, 1e-6, 0.05); }, ""},
        {"gamma outside the support", [&] { GammaFit(outside, a, b, 300, 1e-6); }, ""},
    };
    const TPoolStats before = PoolStats();
    for (const auto& k : cases) EXPECT_EQ(RaisedMessage(k.call), k.message) << k.name;
    // The point Weibull fit has no check of its own: a complex sample fails inside its guard.
    const std::string m = RaisedMessage([&] { WeibullFit(c, a, b, 100, 1e-6); });
    EXPECT_EQ(m.rfind("WeibullFit : ", 0), 0u) << m;
    EXPECT_NE(m, "WeibullFit : WeibullFit: X.Complex=True");
    const TPoolStats after = PoolStats();
    EXPECT_EQ(after.VecInUse, before.VecInUse);
    EXPECT_EQ(after.MtxInUse, before.MtxInUse);
}

}  // namespace
}  // namespace Tesmora
