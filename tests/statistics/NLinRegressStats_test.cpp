// Statistics of nonlinear fits: standard errors, t values, significances and Wald intervals
// against R's summary(nls) and confint.default on NIST problems at their certified values and on
// three fitted problems (tests/data/nlin_ref.csv), the vector model and central differences
// against the exact derivatives, coefficient tests, Durbin–Watson, errors and degenerate fits.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <tesmora/Regress.h>
#include <tesmora/StRD.h>
#include "TestSupport.h"
#include "TwoSampleRef.h"

namespace Tesmora {
namespace {

using Testing::RaisedMessage;
using Testing::RelNear;
using B_t = std::span<const double>;

// F returns the model value at one x. D writes the derivative by each coefficient into g, in the
// order of B, and receives the model value as its third argument so that it need not compute it
// again. D does not size g: the caller must supply one entry per coefficient.
struct TModel {
    TRegressFunction F;
    TDeriveProcedure D;
};

// The models with their exact derivatives.
const std::map<std::string, TModel>& Models() {
    // Built once and kept for the whole run, so the references that the tests take from the
    // returned map stay valid.
    static const std::map<std::string, TModel> m = {
        {"Misra1a",
         {[](B_t b, double x) { return b[0] * (1 - std::exp(-b[1] * x)); },
          [](const TRegressFunction&, double x, double, B_t b, TVec& g) {
              const double e = std::exp(-b[1] * x);
              g.Values()[0] = 1 - e;
              g.Values()[1] = b[0] * x * e;
          }}},
        {"Chwirut2",
         {[](B_t b, double x) { return std::exp(-b[0] * x) / (b[1] + b[2] * x); },
          [](const TRegressFunction&, double x, double f, B_t b, TVec& g) {
              // Both derivatives of the denominator and that of the exponent are multiples of the
              // model value, so this procedure relies on f being F at the same b and x; another
              // value there would spoil all three entries.
              const double q = b[1] + b[2] * x;
              g.Values()[0] = -x * f;
              g.Values()[1] = -f / q;
              g.Values()[2] = -x * f / q;
          }}},
        {"DanWood",
         {[](B_t b, double x) { return b[0] * std::pow(x, b[1]); },
          [](const TRegressFunction&, double x, double, B_t b, TVec& g) {
              g.Values()[0] = std::pow(x, b[1]);
              // The derivative of x^b1 by the exponent brings in log(x), so this model needs
              // positive x.
              g.Values()[1] = b[0] * std::pow(x, b[1]) * std::log(x);
          }}},
        {"MGH09",
         {[](B_t b, double x) { return b[0] * (x * x + x * b[1]) / (x * x + x * b[2] + b[3]); },
          [](const TRegressFunction&, double x, double, B_t b, TVec& g) {
              // Quotient rule: b0 and b1 enter through the numerator and divide by den once, while
              // b2 and b3 sit in the denominator and bring −num/den², with an extra factor x for
              // b2.
              const double num = x * x + x * b[1], den = x * x + x * b[2] + b[3];
              g.Values()[0] = num / den;
              g.Values()[1] = b[0] * x / den;
              g.Values()[2] = -b[0] * num * x / (den * den);
              g.Values()[3] = -b[0] * num / (den * den);
          }}},
        {"Rat43",
         {[](B_t b, double x) { return b[0] / std::pow(1 + std::exp(b[1] - b[2] * x), 1 / b[3]); },
          [](const TRegressFunction&, double x, double, B_t b, TVec& g) {
              const double e = std::exp(b[1] - b[2] * x), u = 1 + e;
              // p is u to the power −1/b3, so p / u in the next two entries is the power one lower
              // that the chain rule asks for. The last entry comes from writing p as
              // exp(−log(u)/b3), whose derivative by b3 is p·log(u)/b3².
              const double p = std::pow(u, -1 / b[3]);
              g.Values()[0] = p;
              g.Values()[1] = -b[0] / b[3] * p / u * e;
              g.Values()[2] = b[0] / b[3] * p / u * e * x;
              g.Values()[3] = b[0] * p * std::log(u) / (b[3] * b[3]);
          }}},
        {"Eckerle4",
         {[](B_t b, double x) { return b[0] / b[1] * std::exp(-0.5 * ((x - b[2]) / b[1]) * ((x - b[2]) / b[1])); },
          [](const TRegressFunction&, double x, double, B_t b, TVec& g) {
              const double z = (x - b[2]) / b[1], e = std::exp(-0.5 * z * z);
              g.Values()[0] = e / b[1];
              // b1 acts twice: the first term differentiates the factor 1/b1, the second the
              // exponent, where the derivative of z by b1 is −z/b1 and −0.5·z² therefore yields
              // z²/b1.
              g.Values()[1] = -b[0] * e / (b[1] * b[1]) + b[0] / b[1] * e * z * z / b[1];
              g.Values()[2] = b[0] / b[1] * e * z / b[1];
          }}},
        {"Logistic",
         {[](B_t b, double x) { return b[0] / (1 + std::exp(-(x - b[1]) / b[2])); },
          [](const TRegressFunction&, double x, double, B_t b, TVec& g) {
              // The model is b0/q, so both remaining entries are −b0/q² times the derivative of e,
              // which is e/b2 by the midpoint b1 and e·(x − b1)/b2² by the scale b2.
              const double e = std::exp(-(x - b[1]) / b[2]), q = 1 + e;
              g.Values()[0] = 1 / q;
              g.Values()[1] = -b[0] * e / (q * q * b[2]);
              g.Values()[2] = -b[0] * e * (x - b[1]) / (q * q * b[2] * b[2]);
          }}},
        {"MichaelisMenten",
         {[](B_t b, double x) { return b[0] * x / (b[1] + x); },
          [](const TRegressFunction&, double x, double, B_t b, TVec& g) {
              g.Values()[0] = x / (b[1] + x);
              g.Values()[1] = -b[0] * x / ((b[1] + x) * (b[1] + x));
          }}},
        {"TwoExp",
         {[](B_t b, double x) { return b[0] * std::exp(-b[1] * x) + b[2] * std::exp(-b[3] * x); },
          [](const TRegressFunction&, double x, double, B_t b, TVec& g) {
              g.Values()[0] = std::exp(-b[1] * x);
              g.Values()[1] = -b[0] * x * std::exp(-b[1] * x);
              g.Values()[2] = std::exp(-b[3] * x);
              g.Values()[3] = -b[2] * x * std::exp(-b[3] * x);
          }}},
    };
    return m;
}

using TRefFields = std::map<std::string, std::vector<double>>;

const std::map<std::string, TRefFields>& NLinRefs() {
    // The file is read on the first call only, and later calls return the same map. If it cannot
    // be opened the map stays empty, and the at() lookups in Problem and ExpectMatches throw.
    static const std::map<std::string, TRefFields> refs = [] {
        std::map<std::string, TRefFields> r;
        std::ifstream in(TESMORA_TEST_DATA "/nlin_ref.csv");
        std::string line;
        // Drops the header line, whose index column would make std::stoul throw.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::stringstream row(line);
            std::string problem, field, index, value;
            std::getline(row, problem, ',');
            std::getline(row, field, ',');
            std::getline(row, index, ',');
            std::getline(row, value, ',');
            auto& v = r[problem][field];
            // Rows of one field must come in ascending index order: resizing to index + 1 also
            // shrinks, so an index 0 after an index 2 would discard the later entries. A skipped
            // index stays 0.
            v.resize(std::stoul(index) + 1);
            v[std::stoul(index)] = Testing::ParseValue(value);
        }
        return r;
    }();
    return refs;
}

// W is filled only when Weighted is set, so callers must test the flag and pass a null pointer
// otherwise, not the empty vector.
struct TProblem {
    TVec X, Y, B, W;
    bool Weighted = false;
};

// The coefficients come from the reference file for every problem. Whether that file also lists y
// decides the data source: with y the x values are generated here, without it both columns are
// read from the NIST file of that name.
TProblem Problem(const std::string& Name) {
    TProblem p;
    const TRefFields& f = NLinRefs().at(Name);
    p.B.SetIt(false, f.at("b"));
    if (f.count("y")) {
        const auto& y = f.at("y");
        std::vector<double> x(y.size());
        // The x grid is not stored in the reference file and must equal the one used for the fit
        // there: 0.25, 0.5, 0.75 and so on.
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = (i + 1) / 4.0;
        p.X.SetIt(false, x);
        p.Y.SetIt(false, y);
        if (f.count("w")) {
            p.W.SetIt(false, f.at("w"));
            p.Weighted = true;
        }
    } else {
        const TStRD d = ReadStRD(std::string(TESMORA_NIST_DATA) + "/nonlin/" + Name + ".dat");
        // The NIST column order is response first, predictor second.
        p.Y.SetIt(false, d.Column(0));
        p.X.SetIt(false, d.Column(1));
    }
    return p;
}

// Tol bounds the relative error of the standard errors, t values and bounds; PTol that of the
// significances, whose relative error is that of t times about t².
void ExpectMatches(const std::string& Name, const TNLinRegStats& s, double Tol, double PTol) {
    const TRefFields& f = NLinRefs().at(Name);
    const int p = static_cast<int>(f.at("b").size());
    EXPECT_EQ(s.DegF, f.at("df")[0]) << Name;
    // RSS and the residual deviation depend on the model values at B and not on derivatives, so
    // their tolerance is fixed, even when Tol is widened for central differences.
    EXPECT_TRUE(RelNear(s.RSS, f.at("rss")[0], 1e-12)) << Name;
    EXPECT_TRUE(RelNear(s.ResidualSD, f.at("sigma")[0], 1e-12)) << Name;
    for (int j = 0; j < p; ++j) {
        EXPECT_TRUE(RelNear(s.BStdDev[j], f.at("se")[j], Tol)) << Name << " se " << j;
        EXPECT_TRUE(RelNear(s.T[j], f.at("t")[j], Tol)) << Name << " t " << j;
        EXPECT_TRUE(RelNear(s.Signif[j], f.at("p")[j], PTol)) << Name << " p " << j;
        // The interval matrix is read in storage order, with the lower and upper bound of
        // coefficient j side by side at 2j and 2j + 1.
        EXPECT_TRUE(RelNear(s.ConfInt.Values1D()[2 * j], f.at("lo")[j], Tol)) << Name << " lo " << j;
        EXPECT_TRUE(RelNear(s.ConfInt.Values1D()[2 * j + 1], f.at("hi")[j], Tol)) << Name << " hi " << j;
    }
}

// A name added here needs an entry in Models(), in the reference file and in the tolerance table
// of the central difference test, since all three are looked up with at(), which throws on a
// missing key.
const char* const Problems[] = {"Misra1a", "Chwirut2", "DanWood", "MGH09", "Rat43", "Eckerle4",
                                "Logistic", "MichaelisMenten", "TwoExp"};

TEST(NLinRegressStatsTest, AgreesWithRWithExactDerivatives) {
    for (const char* name : Problems) {
        const TProblem p = Problem(name);
        const TModel& m = Models().at(name);
        TNLinRegStats s;
        NLinRegressStats(p.X, p.Y, m.F, m.D, p.B, s, 0.05, p.Weighted ? &p.W : nullptr);
        ExpectMatches(name, s, 1e-14, 2e-13);
    }
}

TEST(NLinRegressStatsTest, CentralDifferencesAndTheVectorModel) {
    for (const char* name : Problems) {
        const TProblem p = Problem(name);
        const TModel& m = Models().at(name);
        const TVec* w = p.Weighted ? &p.W : nullptr;
        TNLinRegStats exact, numeric, vec;
        NLinRegressStats(p.X, p.Y, m.F, m.D, p.B, exact, 0.05, w);
        // An empty derivative procedure asks for central differences; the rest of the call is the
        // same as the exact one.
        NLinRegressStats(p.X, p.Y, m.F, TDeriveProcedure(), p.B, numeric, 0.05, w);
        // Central differences err by about (step/scale)² with the step relative to |B[j]|: worst
        // where a coefficient is large against the model's scale in it (Eckerle4's centre 451.5
        // with width 1.5).
        static const std::map<std::string, double> centralTol = {
            {"Misra1a", 3e-10}, {"Chwirut2", 8e-9}, {"DanWood", 4e-10}, {"MGH09", 2e-9}, {"Rat43", 2e-8},
            {"Eckerle4", 7e-6}, {"Logistic", 6e-9}, {"MichaelisMenten", 6e-10}, {"TwoExp", 4e-9}};
        // The infinite PTol leaves the significances without a bound, because the difference error
        // in t is magnified by about t² there and would need a tolerance for each coefficient.
        ExpectMatches(name, numeric, centralTol.at(name), INFINITY);
        // The vector model computing the same numbers gives the same statistics.
        const TVecRegressFunction vf = [&](B_t b, const TVec& x, TVec& y) {
            // y must arrive sized like x, since only its elements are written here.
            for (int i = 0; i < x.Length(); ++i) y.Values()[i] = m.F(b, x[i]);
        };
        const TVecDeriveProcedure vd = [&](B_t b, const TVec& x, const TVec& y, TMtx& jac) {
            TVec g;
            // The scalar derivative procedures write through g.Values() without sizing it, so g
            // gets its length before the loop.
            g.Size(static_cast<int>(b.size()), false);
            for (int i = 0; i < x.Length(); ++i) {
                // y[i] is handed on as the model value f, which Chwirut2 builds its derivatives
                // from. So y must hold the model values at b, not the observations.
                m.D(m.F, x[i], y[i], b, g);
                // The Jacobian is addressed with the coefficient first and the observation second,
                // the transpose of the order in which this loop produces it.
                for (int j = 0; j < g.Length(); ++j) jac.Values(j)[i] = g[j];
            }
        };
        NLinRegressStats(p.X, p.Y, vf, vd, p.B, vec, 0.05, w);
        // Exact equality is intended: the wrappers call the same scalar functions with the same
        // arguments, so a difference in the last bit means the vector path computes in another
        // way.
        for (int j = 0; j < p.B.Length(); ++j) EXPECT_EQ(vec.BStdDev[j], exact.BStdDev[j]) << name;
        NLinRegressStats(p.X, p.Y, vf, TVecDeriveProcedure(), p.B, vec, 0.05, w);
        for (int j = 0; j < p.B.Length(); ++j) EXPECT_EQ(vec.BStdDev[j], numeric.BStdDev[j]) << name;
    }
}

TEST(NLinRegressStatsTest, ZeroWeightsLeaveObservationsOut) {
    // A zero weight drops its point from the sums and from the degrees of freedom.
    const TProblem p = Problem("MichaelisMenten");
    const TModel& m = Models().at("MichaelisMenten");
    std::vector<double> w(p.X.Length(), 1.0), xs, ys;
    for (int i = 0; i < p.X.Length(); ++i)
        if (i % 4 == 0) {
            // Points 0, 4, 8 and so on get weight zero, and the others are copied to xs and ys, so
            // the second fit sees just the points that the first one counts.
            w[i] = 0;
        } else {
            xs.push_back(p.X[i]);
            ys.push_back(p.Y[i]);
        }
    TVec wv, xv, yv;
    wv.SetIt(false, w);
    xv.SetIt(false, xs);
    yv.SetIt(false, ys);
    TNLinRegStats a, b;
    NLinRegressStats(p.X, p.Y, m.F, m.D, p.B, a, 0.05, &wv);
    NLinRegressStats(xv, yv, m.F, m.D, p.B, b);
    // If zero weights still counted as observations, a.DegF would be larger by the number of
    // dropped points, and the standard errors would shrink with it.
    EXPECT_EQ(a.DegF, b.DegF);
    EXPECT_NEAR(a.BStdDev[0], b.BStdDev[0], 1e-15 * b.BStdDev[0]);
    EXPECT_NEAR(a.BStdDev[1], b.BStdDev[1], 1e-15 * b.BStdDev[1]);
}

TEST(NLinRegressStatsTest, DegenerateFitsAndErrors) {
    const TModel& m = Models().at("MichaelisMenten");
    const TVec x = Testing::Vec({1, 2}), y = Testing::Vec({1.1, 1.9}), b = Testing::Vec({3, 1.5});
    // Two points, two coefficients: no residual degrees of freedom.
    TNLinRegStats s;
    // With DegF = 2 − 2 = 0 the residual variance has no divisor. The call must return with NaN in
    // everything built on it instead of raising an error.
    NLinRegressStats(x, y, m.F, m.D, b, s);
    EXPECT_EQ(s.DegF, 0);
    EXPECT_TRUE(std::isnan(s.ResidualSD) && std::isnan(s.BStdDev[0]) && std::isnan(s.T[1]) && std::isnan(s.Signif[0]));
    EXPECT_TRUE(std::isnan(s.ConfInt.Values1D()[0]));
    // Data that are not finite (or a model that is not, at B): NaN statistics, not an error.
    for (const double bad : {static_cast<double>(NAN), static_cast<double>(INFINITY)}) {
        NLinRegressStats(Testing::Vec({1, 2, 3}), Testing::Vec({1.1, bad, 2.1}), m.F, m.D, b, s);
        EXPECT_TRUE(std::isnan(s.RSS) && std::isnan(s.BStdDev[0]) && std::isnan(s.Signif[1])) << bad;
        // The degrees of freedom come from the counts, 3 − 2 = 1, and stay valid although the sums
        // are NaN.
        EXPECT_EQ(s.DegF, 1);
    }
    // y = b0·b1·x: the two columns of J are proportional.
    const TRegressFunction product = [](B_t c, double v) { return c[0] * c[1] * v; };
    const TVec x3 = Testing::Vec({1, 2, 3, 4}), y3 = Testing::Vec({2, 4.1, 5.9, 8});
    // With b = (3, 1.5) the columns of J are 1.5·x and 3·x, so the second is twice the first and
    // only the product of the coefficients can be determined. Unlike missing degrees of freedom,
    // this raises an error.
    EXPECT_EQ(RaisedMessage([&] { NLinRegressStats(x3, y3, product, nullptr, b, s); }),
              "NLinRegressStats : the Jacobian is singular");
    TVec z;
    // The four numbers are two complex values, 1 + 0i and 2 + 0i. The length therefore matches y,
    // and even zero imaginary parts do not make the vector acceptable.
    z.SetIt(true, {1, 0, 2, 0});
    const TVec neg = Testing::Vec({1, -1});
    const TVec empty;
    struct TCase {
        std::function<void()> Call;
        const char* Message;
    };
    // The messages have two forms. Argument checks read "NLinRegressStats: ...", while an error
    // raised during the computation, also by the model itself, arrives with a space before the
    // colon. A weight vector of the wrong length, 4 against 2, is reported with the same text as
    // unequal X and Y.
    const TCase cases[] = {
        {[&] { NLinRegressStats(x, x3, m.F, m.D, b, s); }, "NLinRegressStats: X.Length <> Y.Length"},
        {[&] { NLinRegressStats(x, y, m.F, m.D, b, s, 0.05, &x3); }, "NLinRegressStats: X.Length <> Y.Length"},
        {[&] { NLinRegressStats(z, y, m.F, m.D, b, s); }, "NLinRegressStats: vectors must be real"},
        {[&] { NLinRegressStats(x, y, m.F, m.D, empty, s); }, "NLinRegressStats: B is empty"},
        {[&] { NLinRegressStats(x, y, m.F, m.D, b, s, 1); }, "NLinRegressStats: (Alpha <= 0) or (Alpha >= 1)"},
        {[&] { NLinRegressStats(x, y, m.F, m.D, b, s, 0.05, &neg); }, "NLinRegressStats: negative weight"},
        {[&] { NLinRegressStats(x, y, [](B_t, double) -> double { ERaise("model failed"); }, nullptr, b, s); },
         "NLinRegressStats : model failed"},
    };
    for (const auto& c : cases) EXPECT_EQ(RaisedMessage(c.Call), c.Message);
}

TEST(CoefficientTestsTest, ValuesAndEdges) {
    TVec t, p;
    // summary(lm(dist ~ speed, cars)) to 17 digits.
    CoefficientTests(Testing::Vec({-17.5790948905109339, 3.9324087591240868}),
                     Testing::Vec({6.75844016937923175, 0.41551277665712216}), 48, t, p);
    // t is the coefficient over its standard error: −17.579/6.758 = −2.601. The significance gets
    // a wider tolerance because it magnifies a relative error in t.
    EXPECT_TRUE(RelNear(t[0], -2.6010580030222550, 1e-15));
    EXPECT_TRUE(RelNear(t[1], 9.4639899902983711, 1e-15));
    EXPECT_TRUE(RelNear(p[0], 1.2318816153808828e-02, 1e-12));
    EXPECT_TRUE(RelNear(p[1], 1.4898364962950876e-12, 1e-12));
    CoefficientTests(Testing::Vec({1, 0, NAN}), Testing::Vec({0, 0, 1}), 5, t, p);
    // A nonzero coefficient with standard error 0 counts as infinitely significant, t = INF and p
    // = 0, while 0/0 below stays undefined.
    EXPECT_EQ(t[0], INFINITY);
    EXPECT_EQ(p[0], 0);
    EXPECT_TRUE(std::isnan(t[1]) && std::isnan(p[1]));  // 0/0
    EXPECT_TRUE(std::isnan(t[2]) && std::isnan(p[2]));
    CoefficientTests(Testing::Vec({1}), Testing::Vec({0.5}), 0, t, p);
    // Without degrees of freedom t is NaN as well, although 1/0.5 = 2 could be computed.
    EXPECT_TRUE(std::isnan(t[0]) && std::isnan(p[0]));
    EXPECT_EQ(RaisedMessage([&] { CoefficientTests(Testing::Vec({1}), Testing::Vec({1, 2}), 3, t, p); }),
              "CoefficientTests: B.Length <> BStdDev.Length");
}

TEST(DurbinWatsonTest, TheRatioOfSquaredDifferences) {
    // (1 − 2)² + (2 − (−1))² + (−1 − 0.5)² = 1 + 9 + 2.25 over 1 + 4 + 1 + 0.25.
    EXPECT_DOUBLE_EQ(DurbinWatson(Testing::Vec({1, 2, -1, 0.5})), 12.25 / 6.25);
    // One residual has no successive difference; the result is NaN and not 0/1 = 0.
    EXPECT_TRUE(std::isnan(DurbinWatson(Testing::Vec({1}))));
    // All residuals zero make the ratio 0/0, which is also NaN.
    EXPECT_TRUE(std::isnan(DurbinWatson(Testing::Vec({0, 0, 0}))));
}

}  // namespace
}  // namespace Tesmora
