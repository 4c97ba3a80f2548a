// Distribution moments: the documented values, the validity rules (NaN parameters included),
// the complex forms, and the Weibull moments against R's gamma().
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

#include <tesmora/Statistics.h>
#include "StatRef.h"

namespace Tesmora {
namespace {

struct TMomentCase {
    const char* Name;
    std::function<void(double&, double&)> Call;
    double Mean, Variance;  // NaN expects NaN
};

void ExpectNearOrNan(double got, double expected, const std::string& what) {
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(got) && !std::signbit(got)) << what << ": " << got;
    else if (std::isinf(expected))
        EXPECT_EQ(got, expected) << what;
    else
        EXPECT_NEAR(got, expected, 4 * EPS * std::max(1.0, std::fabs(expected))) << what;
}

TEST(Moments, RealForms) {
    const TMomentCase cases[] = {
        {"Beta(2,3)", [](double& m, double& v) { MVBeta(2, 3, m, v); }, 0.4, 0.04},
        {"Beta(0,3)", [](double& m, double& v) { MVBeta(0, 3, m, v); }, NAN, NAN},
        {"Binom(10,0.3)", [](double& m, double& v) { MVBinom(10, 0.3, m, v); }, 3, 2.1},
        {"Binom p NaN", [](double& m, double& v) { MVBinom(10, NAN, m, v); }, NAN, NAN},
        {"Binom N -1", [](double& m, double& v) { MVBinom(-1, 0.5, m, v); }, NAN, NAN},
        {"Cauchy", [](double& m, double& v) { MVCauchy(0, 1, m, v); }, NAN, NAN},
        {"Gamma(2,3)", [](double& m, double& v) { MVGamma(2, 3, m, v); }, 6, 18},
        {"ChiSquare(4)", [](double& m, double& v) { MVChiSquare(4, m, v); }, 4, 8},
        {"ChiSquare(0)", [](double& m, double& v) { MVChiSquare(0, m, v); }, NAN, NAN},
        {"Exponent(2)", [](double& m, double& v) { MVExponent(2, m, v); }, 2, 4},
        {"F(5,4)", [](double& m, double& v) { MVF(5, 4, m, v); }, 2, NAN},
        {"F(5,10)", [](double& m, double& v) { MVF(5, 10, m, v); }, 1.25, 2 * 1.5625 * 13 / 30},
        {"F(5,2)", [](double& m, double& v) { MVF(5, 2, m, v); }, NAN, NAN},
        {"F(0,10)", [](double& m, double& v) { MVF(0, 10, m, v); }, NAN, NAN},
        {"F large dof, no integer overflow", [](double& m, double& v) { MVF(2000000000, 2000000000, m, v); },
         2e9 / (2e9 - 2), 2 * std::pow(2e9 / (2e9 - 2), 2) * (4e9 - 2) / (2e9 * (2e9 - 4))},
        {"Student(2)", [](double& m, double& v) { MVStudent(2, m, v); }, 0, NAN},
        {"Student(5)", [](double& m, double& v) { MVStudent(5, m, v); }, 0, 5.0 / 3},
        {"Student(1)", [](double& m, double& v) { MVStudent(1, m, v); }, NAN, NAN},
        {"Student(-3)", [](double& m, double& v) { MVStudent(-3, m, v); }, NAN, NAN},
        {"Uniform(3,3)", [](double& m, double& v) { MVUniform(3, 3, m, v); }, NAN, NAN},
        {"Uniform(1,4)", [](double& m, double& v) { MVUniform(1, 4, m, v); }, 2.5, 0.75},
        {"UniformD(6)", [](double& m, double& v) { MVUniformD(6, m, v); }, 3.5, 35.0 / 12},
        {"UniformD large N", [](double& m, double& v) { MVUniformD(2000000000, m, v); }, 1000000000.5,
         (4e18 - 1) / 12},
        {"HypGeometric(10,4,3)", [](double& m, double& v) { MVHypGeometric(10, 4, 3, m, v); }, 1.2, 0.56},
        {"HypGeometric N > M", [](double& m, double& v) { MVHypGeometric(10, 4, 11, m, v); }, NAN, NAN},
        {"Weibull(1,1)", [](double& m, double& v) { MVWeibull(1, 1, m, v); }, 1, 1},
        {"Geometric(1)", [](double& m, double& v) { MVGeometric(1, m, v); }, 0, 0},
        {"Geometric(0)", [](double& m, double& v) { MVGeometric(0, m, v); }, NAN, NAN},
        {"Geometric NaN", [](double& m, double& v) { MVGeometric(NAN, m, v); }, NAN, NAN},
        {"NegBinom(3,0.5)", [](double& m, double& v) { MVNegBinom(3, 0.5, m, v); }, 3, 6},
        {"NegBinom(0,0.5)", [](double& m, double& v) { MVNegBinom(0, 0.5, m, v); }, NAN, NAN},
        {"Rayleigh(1)", [](double& m, double& v) { MVRayleigh(1, m, v); }, 1.2533141373155003, 0.42920367320510344},
        {"Maxwell(1)", [](double& m, double& v) { MVMaxwell(1, m, v); }, 2 * std::sqrt(2 / PI), 3 - 8 / PI},
        {"Normal(1,2)", [](double& m, double& v) { MVNormal(1, 2, m, v); }, 1, 4},
        {"Normal sigma 0", [](double& m, double& v) { MVNormal(1, 0, m, v); }, NAN, NAN},
        {"Poisson(3)", [](double& m, double& v) { MVPoisson(3, m, v); }, 3, 3},
        {"Pareto(3,2)", [](double& m, double& v) { MVPareto(3, 2, m, v); }, 3, 3},
        {"Pareto(1,2) divides by zero", [](double& m, double& v) { MVPareto(1, 2, m, v); }, INF, -INF},
    };
    for (const auto& c : cases) {
        double m = 123, v = 456;
        c.Call(m, v);
        ExpectNearOrNan(m, c.Mean, std::string(c.Name) + " mean");
        ExpectNearOrNan(v, c.Variance, std::string(c.Name) + " variance");
    }
}

// Relative to the expected value (a subnormal one is good to a few of its spacings); NaN only as
// the library's positive NaN.
void ExpectRelative(double got, double expected, const std::string& what, double tolerance = 4 * EPS) {
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(got) && !std::signbit(got)) << what << ": " << got;
    else if (std::isinf(expected) || expected == 0)
        EXPECT_EQ(got, expected) << what;
    else
        EXPECT_NEAR(got, expected, tolerance * std::fabs(expected) + 4 * DBL_TRUE_MIN) << what;
}

TEST(Moments, ExtremeValidParameters) {
    // Intermediate sums and products that leave the double range must not decide a result that
    // is representable; references from mpmath at the stored doubles.
    const double tiny = DBL_TRUE_MIN;
    struct TCase {
        const char* Name;
        std::function<void(double&, double&)> Call;
        double Mean, Variance;  // NaN expects the positive NaN
        double Tolerance = 4 * EPS;
    };
    const TCase cases[] = {
        {"Beta(1e308, 1e308): A + B overflows", [](double& m, double& v) { MVBeta(1e308, 1e308, m, v); }, 0.5,
         1.2499999999999999863e-309},
        {"Beta(1e200, 1e200): A·B overflows", [](double& m, double& v) { MVBeta(1e200, 1e200, m, v); }, 0.5,
         1.2500000000000000378e-201},
        {"Beta of the smallest subnormals: A·B underflows", [&](double& m, double& v) { MVBeta(tiny, tiny, m, v); },
         0.5, 0.25},
        {"HypGeometric(1,1,1): certain", [](double& m, double& v) { MVHypGeometric(1, 1, 1, m, v); }, 1, 0},
        {"HypGeometric(1,0,0): nothing drawn", [](double& m, double& v) { MVHypGeometric(1, 0, 0, m, v); }, 0, 0},
        {"HypGeometric(0,0,0): empty population", [](double& m, double& v) { MVHypGeometric(0, 0, 0, m, v); }, 0, 0},
        {"Maxwell of the smallest subnormal: 1/a overflows", [&](double& m, double& v) { MVMaxwell(tiny, m, v); },
         7.1792277140981013432e+161, INF},
        {"Pareto(1e308, 1e308): a·b overflows", [](double& m, double& v) { MVPareto(1e308, 1e308, m, v); }, 1e308, 1},
        {"Pareto(1, 0): 0/0", [](double& m, double& v) { MVPareto(1, 0, m, v); }, NAN, NAN},
        {"Rayleigh(1e308)", [](double& m, double& v) { MVRayleigh(1e308, m, v); }, 1.253314137315500265e+308, INF},
        {"Rayleigh(1.5e154): b² overflows", [](double& m, double& v) { MVRayleigh(1.5e154, m, v); },
         1.8799712059732505396e+154, 9.6570826471148277393e+307},
        {"Uniform(1e308, 1.5e308): a + b overflows", [](double& m, double& v) { MVUniform(1e308, 1.5e308, m, v); },
         1.2500000000000000137e+308, INF},
        {"Uniform(0, 2e154): (b − a)² overflows", [](double& m, double& v) { MVUniform(0, 2e154, m, v); }, 1e154,
         3.3333333333333335797e+307},
        {"Uniform(-INF, INF)", [](double& m, double& v) { MVUniform(-INF, INF, m, v); }, NAN, INF},
        {"Weibull(1e10, 0.001): a^(-1/b) underflows, Γ overflows",
         [](double& m, double& v) { MVWeibull(1e10, 0.001, m, v); }, 0, 0},
        {"Weibull(2, 0.001): both moments overflow", [](double& m, double& v) { MVWeibull(2, 0.001, m, v); }, INF, INF},
        // Γ(201) overflows while 100^-200·Γ(201) does not; the logarithms (about 900 each) cost
        // digits: 1e-13 relative.
        {"Weibull(100, 0.005): Γ overflows, the moments do not",
         [](double& m, double& v) { MVWeibull(100, 0.005, m, v); }, 7.8865786736478821944e-26,
         6.4034522846623155432e+68, 1e-12},
    };
    for (const auto& c : cases) {
        double m = 123, v = 456;
        c.Call(m, v);
        ExpectRelative(m, c.Mean, std::string(c.Name) + " mean", c.Tolerance);
        ExpectRelative(v, c.Variance, std::string(c.Name) + " variance", c.Tolerance);
    }

    struct TComplexCase {
        const char* Name;
        std::function<void(TCplx&, TCplx&)> Call;
        TCplx Mean, Variance;  // NaN parts: any value, but never a NaN with the sign bit set
    };
    const TComplexCase complexCases[] = {
        {"Beta(1e308, 1e308)", [](TCplx& m, TCplx& v) { MVBeta(TCplx{1e308, 0}, TCplx{1e308, 0}, m, v); }, {0.5, 0},
         {1.2499999999999999863e-309, 0}},
        {"Uniform(1e308, 1.5e308)", [](TCplx& m, TCplx& v) { MVUniform(TCplx{1e308, 0}, TCplx{1.5e308, 0}, m, v); },
         {1.2500000000000000137e+308, 0}, {INF, 0}},
        {"Weibull(1e10, 0.001)", [](TCplx& m, TCplx& v) { MVWeibull(TCplx{1e10, 0}, TCplx{0.001, 0}, m, v); },
         {NAN, NAN}, {NAN, NAN}},
    };
    for (const auto& c : complexCases) {
        TCplx m{123, 4}, v{456, 7};
        c.Call(m, v);
        const std::pair<double, double> parts[] = {{m.Re, c.Mean.Re}, {m.Im, c.Mean.Im}, {v.Re, c.Variance.Re},
                                                   {v.Im, c.Variance.Im}};
        for (const auto& [got, expected] : parts) {
            if (std::isnan(expected))
                EXPECT_FALSE(std::isnan(got) && std::signbit(got)) << c.Name;
            else
                ExpectRelative(got, expected, c.Name);
        }
    }
}

TEST(Moments, WeibullAgainstR) {
    for (const auto& [a, b] : {std::pair{1.0, 1.0}, {2.0, 0.5}, {0.5, 3.0}, {3.0, 10.0}}) {
        double m = 0, v = 0;
        MVWeibull(a, b, m, v);
        const std::string key = "MVWeibull/" + Testing::Key(a) + "/" + Testing::Key(b);
        EXPECT_NEAR(m, Testing::Ref(key + "/mean"), 1e-14 * m) << key;
        // The variance cancels for large shapes: Γ(1.2) − Γ(1.1)² loses about two digits.
        EXPECT_NEAR(v, Testing::Ref(key + "/var"), 1e-12 * v) << key;
    }
}

TEST(Moments, ComplexForms) {
    TCplx m, v;
    MVExponent(TCplx{2, 1}, m, v);
    EXPECT_EQ(m.Re, 2);
    EXPECT_EQ(m.Im, 1);
    EXPECT_EQ(v.Re, 3);
    EXPECT_EQ(v.Im, 4);
    MVExponent(TCplx{-1, 5}, m, v);
    EXPECT_TRUE(std::isnan(m.Re) && std::isnan(m.Im) && std::isnan(v.Re) && std::isnan(v.Im));

    // With zero imaginary parts every complex form equals its real form.
    struct TCase {
        const char* Name;
        std::function<void(TCplx&, TCplx&)> Complex;
        std::function<void(double&, double&)> Real;
    };
    const TCase cases[] = {
        {"Beta", [](auto& cm, auto& cv) { MVBeta(TCplx{2, 0}, TCplx{3, 0}, cm, cv); },
         [](auto& rm, auto& rv) { MVBeta(2, 3, rm, rv); }},
        {"Gamma", [](auto& cm, auto& cv) { MVGamma(TCplx{2, 0}, TCplx{3, 0}, cm, cv); },
         [](auto& rm, auto& rv) { MVGamma(2, 3, rm, rv); }},
        {"Normal", [](auto& cm, auto& cv) { MVNormal(TCplx{1, 0}, TCplx{2, 0}, cm, cv); },
         [](auto& rm, auto& rv) { MVNormal(1, 2, rm, rv); }},
        {"Poisson", [](auto& cm, auto& cv) { MVPoisson(TCplx{3, 0}, cm, cv); },
         [](auto& rm, auto& rv) { MVPoisson(3, rm, rv); }},
        {"Uniform", [](auto& cm, auto& cv) { MVUniform(TCplx{1, 0}, TCplx{4, 0}, cm, cv); },
         [](auto& rm, auto& rv) { MVUniform(1, 4, rm, rv); }},
        {"Weibull", [](auto& cm, auto& cv) { MVWeibull(TCplx{2, 0}, TCplx{0.5, 0}, cm, cv); },
         [](auto& rm, auto& rv) { MVWeibull(2, 0.5, rm, rv); }},
    };
    for (const auto& c : cases) {
        double rm = 0, rv = 0;
        c.Complex(m, v);
        c.Real(rm, rv);
        EXPECT_NEAR(m.Re, rm, 1e-14 * std::fabs(rm)) << c.Name;
        EXPECT_EQ(m.Im, 0) << c.Name;
        EXPECT_NEAR(v.Re, rv, 1e-13 * std::fabs(rv)) << c.Name;
        EXPECT_NEAR(v.Im, 0, 1e-15) << c.Name;
    }
    // Validity looks at real parts only.
    MVUniform(TCplx{1, 9}, TCplx{1, -9}, m, v);
    EXPECT_TRUE(std::isnan(m.Re));
    MVBeta(TCplx{1, -2}, TCplx{1, 2}, m, v);  // (1 − 2i)/2
    EXPECT_EQ(m.Re, 0.5);
    EXPECT_EQ(m.Im, -1);
}

}  // namespace
}  // namespace Tesmora
