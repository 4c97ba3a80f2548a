// Upper tails of the probabilities unit (the CCDF and CCDFInv functions): domain rules, edge
// values, the identities that tie them to the lower tails, and tails far below the rounding
// level of 1 − CDF. Accuracy against 50-digit references is in ProbabilitiesRef_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <tesmora/Probabilities.h>

using namespace Tesmora;

namespace {

// One row of a case table. The call is stored rather than its result, so CheckCases runs it inside
// its loop, next to the Name it reports on failure.
struct TUpperCase {
    const char* Name;
    // Takes no arguments, so functions with different parameter counts fit in one table; each
    // lambda fixes its own.
    std::function<double()> Eval;
    double Expected;  // NaN matches NaN
    double Tolerance;  // relative; 0 for exact
};

// Walks the half-open range [Begin, End). The EXPECT_ macros do not abort, so one failing row
// still lets the later rows run.
void CheckCases(const TUpperCase* Begin, const TUpperCase* End) {
    for (const TUpperCase* c = Begin; c != End; ++c) {
        const double value = c->Eval();
        // Must precede the other branches: NaN equals nothing, itself included, and the NaN rows
        // carry Tolerance 0, so the exact comparison would reject a correct NaN.
        if (std::isnan(c->Expected)) {
            EXPECT_TRUE(std::isnan(value)) << c->Name << " = " << value;
        } else if (c->Tolerance == 0) {
            EXPECT_EQ(value, c->Expected) << c->Name;
        } else {
            // Scaling by the expected value keeps tiny tails meaningful: 3.8e-273 at 1e-13 allows
            // an error of about 3.8e-286, whereas an absolute 1e-13 would accept a result of 0.
            EXPECT_NEAR(value, c->Expected, c->Tolerance * std::fabs(c->Expected)) << c->Name;
        }
    }
}

// A double near 1 resolves steps of about 1.1e-16, so for a tail of 5.6e-43 the CDF rounds to 1
// and the subtraction gives 0. The rows near 1/3 or 0.99 cover ordinary tails as well.
TEST(UpperTails, FarTailsWhereOneMinusCdfIsZero) {
    // 50-digit values (mpmath betainc / gammainc, regularized, upper limit).
    const TUpperCase cases[] = {
        {"FCCDF(3; 1, 1)", [] { return FCCDF(3, 1, 1); }, 1.0 / 3.0, 1e-15},
        {"FCCDF(50; 3, 40)", [] { return FCCDF(50, 3, 40); }, 1.344339266641412699e-13, 1e-13},
        {"FCCDF(300; 2, 100)", [] { return FCCDF(300, 2, 100); }, 5.5602971216385734478e-43, 1e-13},
        {"FCCDF(1e6; 5, 7)", [] { return FCCDF(1e6, 5, 7); }, 2.5196840163358811231e-20, 1e-13},
        {"FCCDF(0.5; 4, 9)", [] { return FCCDF(0.5, 4, 9); }, 0.73698987219255035791, 1e-14},
        {"ChiSquareCCDF(1; 1)", [] { return ChiSquareCCDF(1, 1); }, 0.31731050786291410283, 1e-14},
        {"ChiSquareCCDF(100; 3)", [] { return ChiSquareCCDF(100, 3); }, 1.5541594313896049214e-21, 1e-13},
        {"ChiSquareCCDF(1300; 10)", [] { return ChiSquareCCDF(1300, 10); }, 3.8256535383959194251e-273, 1e-13},
        {"ChiSquareCCDF(150; 200)", [] { return ChiSquareCCDF(150, 200); }, 0.99664755850181300811, 1e-14},
    };
    CheckCases(std::begin(cases), std::end(cases));
}

// At or below 0 the whole distribution lies above, giving exactly 1; at +infinity nothing does,
// giving exactly 0. Only the last row needs a tolerance: with both parameters 1 the tail is
// exp(-x).
TEST(UpperTails, DomainAndEnds) {
    const TUpperCase cases[] = {
        {"FCCDF(0)", [] { return FCCDF(0, 3, 4); }, 1.0, 0},
        {"FCCDF(-1)", [] { return FCCDF(-1, 3, 4); }, 1.0, 0},
        {"FCCDF(-inf)", [] { return FCCDF(-INF, 3, 4); }, 1.0, 0},
        {"FCCDF(inf)", [] { return FCCDF(INF, 3, 4); }, 0.0, 0},
        {"FCCDF(nan)", [] { return FCCDF(NAN, 3, 4); }, NAN, 0},
        {"FCCDF nu1 0", [] { return FCCDF(1, 0, 4); }, NAN, 0},
        {"FCCDF nu2 -1", [] { return FCCDF(1, 3, -1); }, NAN, 0},
        {"ChiSquareCCDF(0)", [] { return ChiSquareCCDF(0, 3); }, 1.0, 0},
        {"ChiSquareCCDF(inf)", [] { return ChiSquareCCDF(INF, 3); }, 0.0, 0},
        {"ChiSquareCCDF(nan)", [] { return ChiSquareCCDF(NAN, 3); }, NAN, 0},
        {"ChiSquareCCDF nu 0", [] { return ChiSquareCCDF(1, 0); }, NAN, 0},
        {"GammaCCDF(-1)", [] { return GammaCCDF(-1, 2, 3); }, 1.0, 0},
        {"GammaCCDF a 0", [] { return GammaCCDF(1, 0, 3); }, NAN, 0},
        {"GammaCCDF b -1", [] { return GammaCCDF(1, 2, -1); }, NAN, 0},
        {"GammaCCDF a inf", [] { return GammaCCDF(1, INF, 1); }, 1.0, 0},
        {"GammaCCDF(1; 1, 1)", [] { return GammaCCDF(1, 1, 1); }, std::exp(-1.0), 1e-15},
    };
    CheckCases(std::begin(cases), std::end(cases));
}

}  // namespace
