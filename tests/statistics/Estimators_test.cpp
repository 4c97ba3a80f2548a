// Closed-form estimators: the documented values, intervals against R (t.test, binom.test and
// R's quantile functions), the complex forms, messages and which of them carry a prefix.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <tesmora/Statistics.h>
#include "StatRef.h"
#include "TestSupport.h"

namespace Tesmora {
namespace {

using Testing::RaisedMessage;
using Testing::Ref;

TVec Vec(std::vector<double> v, bool Complex = false) {
    TVec x;
    x.SetIt(Complex, v);
    return x;
}

const std::vector<double> CountsG = {0, 1, 2, 1, 3, 0, 5, 2, 1, 0};
const std::vector<double> CountsH = {22, 25, 19, 21, 24};

TEST(Estimators, DocumentedValues) {
    TVec phat;
    BinomFit(Vec({3, 5}), 10, phat);
    EXPECT_EQ(phat[0], 0.3);
    EXPECT_EQ(phat[1], 0.5);
    BinomFit(Vec({3, 5}), Vec({10, 20}), phat);
    EXPECT_EQ(phat[1], 0.25);

    double p = 0;
    GeometricFit(Vec({0, 1, 2, 1}), p);
    EXPECT_EQ(p, 0.5);

    double b = 0;
    std::array<double, 2> bci{};
    RayleighFit(Vec({1, 1, 1, 1}), b, bci, 0.05);
    EXPECT_DOUBLE_EQ(b, std::sqrt(0.5));
    EXPECT_LT(bci[0], b);
    EXPECT_GT(bci[1], b);

    double a = 0;
    std::array<double, 2> aci{}, uci{};
    UniformFit(Vec({2, 5, 3}), a, b, aci, uci, 0.5);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(aci, (std::array<double, 2>{-1, 2}));
    EXPECT_EQ(uci, (std::array<double, 2>{5, 8}));

    // Poisson: a total of 100 takes the normal approximation, 99.5 the Poisson quantiles.
    double lambda = 0;
    std::array<double, 2> lci{};
    PoissonFit(Vec({50, 50}), lambda, lci, 0.05);
    EXPECT_NEAR(lci[0], NormalCDFInv(0.025, 100, 10) / 2, 1e-13);
    EXPECT_NEAR(lci[1], NormalCDFInv(0.975, 100, 10) / 2, 1e-13);
    PoissonFit(Vec({49.5, 50}), lambda, lci, 0.05);
    EXPECT_EQ(lci[0], PoissonCDFInv(0.025, 99.5) / 2);
    EXPECT_EQ(lci[1], PoissonCDFInv(0.975, 99.5) / 2);

    // Two observations: Student and chi-square quantiles with one degree of freedom.
    double mu = 0, sigma = 0;
    std::array<double, 2> mci{}, sci{};
    NormalFit(Vec({1, 3}), mu, sigma, mci, sci, 0.05);
    EXPECT_EQ(mu, 2);
    EXPECT_NEAR(mci[1], 2 + sigma * StudentCDFInv(0.975, 1) / std::sqrt(2.0), 1e-13);
    EXPECT_NEAR(sci[0], sigma * std::sqrt(1 / ChiSquareCDFInv(0.975, 1)), 1e-13);
    // One observation: NaN deviation and intervals, no error.
    NormalFit(Vec({4}), mu, sigma, mci, sci, 0.05);
    EXPECT_TRUE(std::isnan(sigma) && std::isnan(mci[0]) && std::isnan(sci[1]));
}

TEST(Estimators, IntervalsAgreeWithR) {
    for (const double alpha : {0.05, 0.1}) {
        const std::string tag = alpha == 0.05 ? "/0.05" : "/0.1";
        auto near = [](double got, const std::string& key) { EXPECT_NEAR(got, Ref(key), 1e-12 * std::fabs(Ref(key)) + 1e-15) << key; };
        for (const auto& set : Testing::RefSets()) {
            double mu = 0, sigma = 0;
            std::array<double, 2> mci{}, sci{};
            NormalFit(Testing::RefVec(set), mu, sigma, mci, sci, alpha);
            const std::string key = std::string("NormalFit/") + set.Name + tag;
            near(mci[0], key + "/mulo");
            near(mci[1], key + "/muhi");
            near(sci[0], key + "/sdlo");
            near(sci[1], key + "/sdhi");
        }
        TVec phat, lo, hi;
        BinomFit(Vec({0, 3, 7, 10}), 10, phat, lo, hi, alpha);
        const int counts[] = {0, 3, 7, 10};
        for (int i = 0; i < 4; ++i) {
            const std::string key = "BinomFit/" + std::to_string(counts[i]) + "/10" + tag;
            near(lo[i], key + "/lo");
            near(hi[i], key + "/hi");
        }
        const TVec setB = Testing::RefVec(Testing::RefSet("B"));
        double mu = 0, b = 0, p = 0, lambda = 0;
        std::array<double, 2> ci{};
        ExponentFit(setB, mu, ci, alpha);
        near(ci[0], "ExponentFit/B" + tag + "/lo");
        near(ci[1], "ExponentFit/B" + tag + "/hi");
        RayleighFit(setB, b, ci, alpha);
        near(ci[0], "RayleighFit/B" + tag + "/lo");
        near(ci[1], "RayleighFit/B" + tag + "/hi");
        GeometricFit(Vec(CountsG), p, ci, alpha);
        near(ci[0], "GeometricFit/G" + tag + "/lo");
        near(ci[1], "GeometricFit/G" + tag + "/hi");
        PoissonFit(Vec(CountsG), lambda, ci, alpha);
        near(ci[0], "PoissonFit/G" + tag + "/lo");
        near(ci[1], "PoissonFit/G" + tag + "/hi");
        PoissonFit(Vec(CountsH), lambda, ci, alpha);
        near(ci[0], "PoissonFit/H" + tag + "/lo");
        near(ci[1], "PoissonFit/H" + tag + "/hi");
    }
}

TEST(Estimators, BinomialIntervalsStayInsideZeroOne) {
    // No successes and all successes: the bounds R reports (0 and 1), not NaN from an F quantile
    // with zero degrees of freedom. The counts may also be the output vectors.
    TVec x = Vec({0, 4, 4}), phat, hi;
    BinomFit(x, 4, phat, x, hi, 0.05);
    EXPECT_EQ(x[0], 0);
    EXPECT_GT(x[1], 0);
    EXPECT_EQ(hi[1], 1);
    EXPECT_EQ(phat[2], 1);
}

TEST(Estimators, InfinitiesOfBothSignsGiveThePositiveNaN) {
    // The mean of −∞ and ∞ is ∞ − ∞, and so is an interval bound reached from both ends:
    // the library's NaN, never one with the sign bit set.
    const TVec x = Vec({-INF, INF});
    const TVec z = Vec({INF, 0, -INF, 0}, true);
    struct TCase {
        const char* Name;
        std::function<std::vector<double>()> Eval;
        std::vector<double> Expected;
    };
    const TCase cases[] = {
        {"ExponentFit", [&] {
             double mu = 0;
             ExponentFit(x, mu);
             return std::vector<double>{mu};
         }, {NAN}},
        {"ExponentFit complex", [&] {
             TCplx mu;
             ExponentFit(z, mu);
             return std::vector<double>{mu.Re, mu.Im};
         }, {NAN, 0}},
        {"PoissonFit", [&] {
             double lambda = 0;
             PoissonFit(x, lambda);
             return std::vector<double>{lambda};
         }, {NAN}},
        {"GeometricFit", [&] {
             double p = 0;
             GeometricFit(x, p);
             return std::vector<double>{p};
         }, {NAN}},
        {"NormalFit with intervals", [&] {
             double mu = 0, sigma = 0;
             std::array<double, 2> mci{}, sci{};
             NormalFit(x, mu, sigma, mci, sci, 0.05);
             return std::vector<double>{mu, sigma, mci[0], mci[1], sci[0], sci[1]};
         }, {NAN, NAN, NAN, NAN, NAN, NAN}},
        {"UniformFit with intervals", [&] {
             double a = 0, b = 0;
             std::array<double, 2> aci{}, bci{};
             UniformFit(x, a, b, aci, bci, 0.05);
             return std::vector<double>{a, b, aci[0], aci[1], bci[0], bci[1]};
         }, {-INF, INF, NAN, -INF, INF, NAN}},
        // Alpha 0: the quantile at probability 1 is infinite, and the bound is its limit, 1.
        {"BinomFit with Alpha 0", [&] {
             TVec phat, lo, hi;
             BinomFit(Vec({0, 2, 4}), 4, phat, lo, hi, 0);
             return std::vector<double>{lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};
         }, {0, 0, 0, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        const std::vector<double> got = c.Eval();
        ASSERT_EQ(got.size(), c.Expected.size()) << c.Name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (std::isnan(c.Expected[i]))
                EXPECT_TRUE(std::isnan(got[i]) && !std::signbit(got[i])) << c.Name << " [" << i << "]: " << got[i];
            else
                EXPECT_EQ(got[i], c.Expected[i]) << c.Name << " [" << i << "]";
        }
    }
}

TEST(Estimators, ComplexFormsFollowTheRealOnesOnRealData) {
    const std::vector<double> re = {1.5, 2.5, 0.5, 4.0, 3.0};
    std::vector<double> interleaved;
    for (double v : re) interleaved.insert(interleaved.end(), {v, 0});
    const TVec x = Vec(re), z = Vec(interleaved, true);
    const double alpha = 0.1;
    {
        double mu = 0;
        TCplx cmu;
        std::array<double, 2> ci{};
        std::array<TCplx, 2> cci{};
        ExponentFit(x, mu, ci, alpha);
        ExponentFit(z, cmu, cci, alpha);
        EXPECT_NEAR(cmu.Re, mu, 1e-15);
        EXPECT_NEAR(cci[0].Re, ci[0], 1e-13);
        EXPECT_NEAR(cci[1].Re, ci[1], 1e-13);
    }
    {
        double mu = 0, sigma = 0, csigma = 0;
        TCplx cmu;
        std::array<double, 2> mci{}, sci{}, csci{};
        std::array<TCplx, 2> cmci{};
        NormalFit(x, mu, sigma, mci, sci, alpha);
        NormalFit(z, cmu, csigma, cmci, csci, alpha);
        EXPECT_NEAR(csigma, sigma, 1e-15);
        EXPECT_NEAR(cmci[0].Re, mci[0], 1e-14);
        EXPECT_EQ(cmci[0].Im, 0);
        EXPECT_NEAR(csci[1], sci[1], 1e-14);
    }
    {
        double lambda = 0;
        TCplx clambda;
        std::array<double, 2> ci{};
        std::array<TCplx, 2> cci{};
        PoissonFit(x, lambda, ci, alpha);
        PoissonFit(z, clambda, cci, alpha);
        EXPECT_EQ(cci[0].Re, ci[0]);
        EXPECT_EQ(cci[1].Re, ci[1]);
    }
    {
        double a = 0, b = 0;
        TCplx ca, cb;
        std::array<double, 2> aci{}, bci{};
        std::array<TCplx, 2> caci{}, cbci{};
        UniformFit(x, a, b, aci, bci, alpha);
        UniformFit(z, ca, cb, caci, cbci, alpha);
        EXPECT_EQ(ca.Re, a);
        EXPECT_EQ(cb.Re, b);
        EXPECT_NEAR(caci[0].Re, aci[0], 1e-13);
        EXPECT_NEAR(cbci[1].Re, bci[1], 1e-13);
    }
    // A complex sample: the complex mean and the core's complex deviation.
    TCplx mu;
    double sigma = 0;
    NormalFit(Vec({1, 1, 3, -1}, true), mu, sigma);
    EXPECT_EQ(mu.Re, 2);
    EXPECT_EQ(mu.Im, 0);
    EXPECT_DOUBLE_EQ(sigma, 2);  // √((1 + 1)/1 + (1 + 1)/1)
    // Poisson with a complex total of real part 100 or more: the complex normal quantile.
    TCplx lambda;
    std::array<TCplx, 2> lci{};
    PoissonFit(Vec({60, 10, 40, -10}, true), lambda, lci, 0.05);
    const TCplx expected = NormalCDFInv(0.025, TCplx{100, 0}, CSqrt(TCplx{100, 0})) / TCplx{2, 0};
    EXPECT_NEAR(lci[0].Re, expected.Re, 1e-13);
}

struct TErrorCase {
    const char* Name;
    std::function<void()> Call;
    const char* Message;
};

TEST(Estimators, MessagesPrefixesAndPoolBalance) {
    const TVec real = Vec({1, 2, 3});
    const TVec cplx = Vec({1, 2, 3, 4}, true);
    const TVec empty;
    TVec out, lo, hi;
    double d = 0, e = 0;
    TCplx c, c2;
    std::array<double, 2> ci{}, ci2{};
    std::array<TCplx, 2> cci{}, cci2{};
    const TErrorCase cases[] = {
        {"BinomFit n 0", [&] { BinomFit(real, 0, out); }, "BinomFit: n cannot be zero!"},
        {"BinomFit n NaN", [&] { BinomFit(real, NAN, out); }, "BinomFit: n cannot be zero!"},
        {"BinomFit complex", [&] { BinomFit(cplx, 5, out); }, "BinomFit: X.Complex=True"},
        {"BinomFit N length", [&] { BinomFit(real, Vec({1, 2}), out); }, "BinomFit: X and n must match in size!"},
        {"BinomFit N complex", [&] { BinomFit(Vec({1, 2}), cplx, out); }, "BinomFit: X and n must match in size!"},
        {"BinomFit interval complex: inside the guard", [&] { BinomFit(cplx, 5, out, lo, hi, 0.05); },
         "BinomFit : BinomFit: X.Complex=True"},
        {"BinomFit interval n 0", [&] { BinomFit(real, 0, out, lo, hi, 0.05); }, "BinomFit : BinomFit: n cannot be zero!"},
        {"ExponentFit complex", [&] { ExponentFit(cplx, d); }, "ExponentFit: X.Complex=True"},
        {"ExponentFit interval complex", [&] { ExponentFit(cplx, d, ci, 0.05); }, "ExponentFit: A.Complex=True"},
        {"ExponentFit complex form, real X", [&] { ExponentFit(real, c); }, "ExponentFit: X.Complex=false"},
        {"ExponentFit complex interval, real X", [&] { ExponentFit(real, c, cci, 0.05); }, "ExponentFit: X.Complex=false"},
        {"GeometricFit complex", [&] { GeometricFit(cplx, d); }, "GeometricFit: X.Complex=True"},
        {"GeometricFit interval complex", [&] { GeometricFit(cplx, d, ci, 0.05); }, "GeometricFit: X.Complex=True"},
        {"NormalFit complex", [&] { NormalFit(cplx, d, e); }, "NormalFit: X.Complex=True"},
        {"NormalFit interval complex", [&] { NormalFit(cplx, d, e, ci, ci2, 0.05); }, "NormalFit: X.Complex=True"},
        {"NormalFit complex form, real X", [&] { NormalFit(real, c, e); }, "NormalFit: X.Complex=False"},
        {"NormalFit complex interval, real X", [&] { NormalFit(real, c, e, cci, ci, 0.05); }, "NormalFit: X.Complex=false"},
        {"PoissonFit complex", [&] { PoissonFit(cplx, d); }, "PoissonFit: X.Complex=True"},
        {"PoissonFit interval complex", [&] { PoissonFit(cplx, d, ci, 0.05); }, "PoissonFit: X.Complex=True"},
        {"PoissonFit complex form, real X", [&] { PoissonFit(real, c); }, "PoissonFit: X.Complex=False"},
        {"PoissonFit complex interval, real X", [&] { PoissonFit(real, c, cci, 0.05); }, "PoissonFit: X.Complex=false"},
        {"RayleighFit complex", [&] { RayleighFit(cplx, d); }, "RayleighFit: X.Complex=True"},
        {"RayleighFit interval complex", [&] { RayleighFit(cplx, d, ci, 0.05); }, "RayleighFit: X.Complex=True"},
        {"UniformFit complex", [&] { UniformFit(cplx, d, e); }, "UniformFit: X.Complex=True"},
        {"UniformFit interval complex", [&] { UniformFit(cplx, d, e, ci, ci2, 0.05); }, "UniformFit: X.Complex=True"},
        {"UniformFit complex form, real X", [&] { UniformFit(real, c, c2); }, "UniformFit: X.Complex=False"},
        {"UniformFit complex interval, real X", [&] { UniformFit(real, c, c2, cci, cci2, 0.05); },
         "UniformFit: X.Complex=false"},
        // Core errors: unprefixed from unguarded point estimators and from point estimators called
        // before the guard; prefixed where the point estimate runs inside it.
        {"NormalFit empty", [&] { NormalFit(empty, d, e); }, "Length = 0"},
        {"NormalFit interval empty: point estimate before the guard", [&] { NormalFit(empty, d, e, ci, ci2, 0.05); },
         "Length = 0"},
        {"GeometricFit empty: guarded", [&] { GeometricFit(empty, d); }, "GeometricFit : Length = 0"},
        {"GeometricFit interval empty: both guards", [&] { GeometricFit(empty, d, ci, 0.05); },
         "GeometricFit : GeometricFit : Length = 0"},
        {"RayleighFit empty", [&] { RayleighFit(empty, d); }, "Length = 0"},
        {"RayleighFit interval empty: point estimate inside the guard", [&] { RayleighFit(empty, d, ci, 0.05); },
         "RayleighFit : Length = 0"},
    };
    const TPoolStats before = PoolStats();
    for (const auto& t : cases) EXPECT_EQ(RaisedMessage(t.Call), t.Message) << t.Name;
    const TPoolStats after = PoolStats();
    EXPECT_EQ(after.VecInUse, before.VecInUse);
    EXPECT_EQ(after.MtxInUse, before.MtxInUse);
}

}  // namespace
}  // namespace Tesmora
