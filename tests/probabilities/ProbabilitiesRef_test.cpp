// Accuracy of the probabilities unit against R (tests/data/prob_ref.csv, made by
// scripts/refdata/prob_ref.R). Every row is one function value; the grids reach probabilities
// of about 1e-300 in both tails, so a tail computed with cancellation shows up here.
// The hard region (tests/data/prob_hard_ref.csv, 60-digit values from
// scripts/refdata/prob_hard_ref.py): shapes and degrees of freedom up to 1e7, far apart or both
// large, probabilities down to 1e-300. The upper tails of every family
// (tests/data/prob_upper_ref.csv, 60-digit values from scripts/refdata/prob_upper_ref.py): P(X > x)
// and its inverse from the body down to 1e-300, where 1 − CDF has rounded to 0. Extreme
// parameters (tests/data/prob_extreme_ref.csv, scripts/refdata/prob_extreme_ref.py): shapes to
// 1e300, overflowing products, discrete quantiles beyond 2^53. The log probabilities against R's
// log.p = TRUE (tests/data/logp_ref.csv, scripts/refdata/logp_ref.R).
// Each function is held to about four times the largest error measured on its table, so that a
// loss of a few digits anywhere shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <tesmora/Probabilities.h>

using namespace Tesmora;

namespace {

struct TRefRow {
    std::string Func;
    double X, P1, P2, P3, Expected;
    int Line;
};

std::vector<TRefRow> LoadReference(const char* File = "prob_ref.csv", int Parameters = 3) {
    std::vector<TRefRow> rows;
    std::ifstream in(std::string(TESMORA_TEST_DATA) + "/" + File);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#' || line.rfind("func,", 0) == 0) continue;
        std::stringstream ss(line);
        TRefRow row{};
        std::string field;
        std::getline(ss, row.Func, ',');
        double* targets[] = {&row.X, &row.P1, &row.P2, &row.P3, &row.Expected};
        for (double* target : targets) {
            if (target == &row.P3 && Parameters < 3) continue;
            std::getline(ss, field, ',');
            *target = std::strtod(field.c_str(), nullptr);  // strtod: subnormal values must not throw
        }
        row.Line = number;
        rows.push_back(row);
    }
    return rows;
}

// Per function: how to evaluate a row, and whether the result must be exact (discrete quantiles).
struct TFuncSpec {
    std::function<double(const TRefRow&)> Eval;
    bool Exact = false;
};

const std::map<std::string, TFuncSpec>& Functions() {
    static const std::map<std::string, TFuncSpec> table = {
        {"NormalCDF", {[](const TRefRow& r) { return NormalCDF(r.X, r.P1, r.P2); }}},
        {"NormalCDFInv", {[](const TRefRow& r) { return NormalCDFInv(r.X, r.P1, r.P2); }}},
        {"StudentCDF", {[](const TRefRow& r) { return StudentCDF(r.X, static_cast<int>(r.P1)); }}},
        {"StudentCDFInv", {[](const TRefRow& r) { return StudentCDFInv(r.X, static_cast<int>(r.P1)); }}},
        {"ChiSquareCDF", {[](const TRefRow& r) { return ChiSquareCDF(r.X, static_cast<int>(r.P1)); }}},
        {"ChiSquareCDFInv", {[](const TRefRow& r) { return ChiSquareCDFInv(r.X, static_cast<int>(r.P1)); }}},
        {"FCDF", {[](const TRefRow& r) { return FCDF(r.X, static_cast<int>(r.P1), static_cast<int>(r.P2)); }}},
        {"FCDFInv", {[](const TRefRow& r) { return FCDFInv(r.X, static_cast<int>(r.P1), static_cast<int>(r.P2)); }}},
        {"GammaPDF", {[](const TRefRow& r) { return GammaPDF(r.X, r.P1, r.P2); }}},
        {"GammaCDF", {[](const TRefRow& r) { return GammaCDF(r.X, r.P1, r.P2); }}},
        {"GammaCDFInv", {[](const TRefRow& r) { return GammaCDFInv(r.X, r.P1, r.P2); }}},
        {"BetaPDF", {[](const TRefRow& r) { return BetaPDF(r.X, r.P1, r.P2); }}},
        {"BetaCDF", {[](const TRefRow& r) { return BetaCDF(r.X, r.P1, r.P2); }}},
        {"BetaCDFInv", {[](const TRefRow& r) { return BetaCDFInv(r.X, r.P1, r.P2); }}},
        {"WeibullPDF", {[](const TRefRow& r) { return WeibullPDF(r.X, r.P1, r.P2); }}},
        {"WeibullCDFInv", {[](const TRefRow& r) { return WeibullCDFInv(r.X, r.P1, r.P2); }}},
        {"BinomCDF", {[](const TRefRow& r) { return BinomCDF(r.X, static_cast<int>(r.P1), r.P2); }}},
        {"HypGeometricPDF",
         {[](const TRefRow& r) {
             return HypGeometricPDF(r.X, static_cast<int>(r.P1), static_cast<int>(r.P2), static_cast<int>(r.P3));
         }}},
        {"HypGeometricCDFInv",
         {[](const TRefRow& r) {
              return HypGeometricCDFInv(r.X, static_cast<int>(r.P1), static_cast<int>(r.P2), static_cast<int>(r.P3));
          },
          true}},
        {"PoissonCDFInv", {[](const TRefRow& r) { return PoissonCDFInv(r.X, r.P1); }, true}},
        {"NegBinomCDFInv", {[](const TRefRow& r) { return NegBinomCDFInv(r.X, static_cast<int>(r.P1), r.P2); }, true}},
        {"NormalCCDF", {[](const TRefRow& r) { return NormalCCDF(r.X, r.P1, r.P2); }}},
        {"NormalCCDFInv", {[](const TRefRow& r) { return NormalCCDFInv(r.X, r.P1, r.P2); }}},
        {"StudentCCDF", {[](const TRefRow& r) { return StudentCCDF(r.X, static_cast<int>(r.P1)); }}},
        {"StudentCCDFInv", {[](const TRefRow& r) { return StudentCCDFInv(r.X, static_cast<int>(r.P1)); }}},
        {"ChiSquareCCDF", {[](const TRefRow& r) { return ChiSquareCCDF(r.X, static_cast<int>(r.P1)); }}},
        {"ChiSquareCCDFInv", {[](const TRefRow& r) { return ChiSquareCCDFInv(r.X, static_cast<int>(r.P1)); }}},
        {"FCCDF", {[](const TRefRow& r) { return FCCDF(r.X, static_cast<int>(r.P1), static_cast<int>(r.P2)); }}},
        {"FCCDFInv", {[](const TRefRow& r) { return FCCDFInv(r.X, static_cast<int>(r.P1), static_cast<int>(r.P2)); }}},
        {"GammaCCDF", {[](const TRefRow& r) { return GammaCCDF(r.X, r.P1, r.P2); }}},
        {"GammaCCDFInv", {[](const TRefRow& r) { return GammaCCDFInv(r.X, r.P1, r.P2); }}},
        {"BetaCCDF", {[](const TRefRow& r) { return BetaCCDF(r.X, r.P1, r.P2); }}},
        {"BetaCCDFInv", {[](const TRefRow& r) { return BetaCCDFInv(r.X, r.P1, r.P2); }}},
        {"WeibullCCDF", {[](const TRefRow& r) { return WeibullCCDF(r.X, r.P1, r.P2); }}},
        {"WeibullCCDFInv", {[](const TRefRow& r) { return WeibullCCDFInv(r.X, r.P1, r.P2); }}},
        {"BinomCCDF", {[](const TRefRow& r) { return BinomCCDF(r.X, static_cast<int>(r.P1), r.P2); }}},
        {"BinomCCDFInv", {[](const TRefRow& r) { return BinomCCDFInv(r.X, static_cast<int>(r.P1), r.P2); }, true}},
        {"HypGeometricCCDF",
         {[](const TRefRow& r) {
             return HypGeometricCCDF(r.X, static_cast<int>(r.P1), static_cast<int>(r.P2), static_cast<int>(r.P3));
         }}},
        {"HypGeometricCCDFInv",
         {[](const TRefRow& r) {
              return HypGeometricCCDFInv(r.X, static_cast<int>(r.P1), static_cast<int>(r.P2), static_cast<int>(r.P3));
          },
          true}},
        {"PoissonCCDF", {[](const TRefRow& r) { return PoissonCCDF(r.X, r.P1); }}},
        {"PoissonCCDFInv", {[](const TRefRow& r) { return PoissonCCDFInv(r.X, r.P1); }, true}},
        {"NegBinomCCDF", {[](const TRefRow& r) { return NegBinomCCDF(r.X, static_cast<int>(r.P1), r.P2); }}},
        {"NegBinomCCDFInv", {[](const TRefRow& r) { return NegBinomCCDFInv(r.X, static_cast<int>(r.P1), r.P2); }, true}},
        {"NormalLogCDF", {[](const TRefRow& r) { return NormalLogCDF(r.X, r.P1, r.P2); }}},
        {"NormalLogCCDF", {[](const TRefRow& r) { return NormalLogCCDF(r.X, r.P1, r.P2); }}},
        {"StudentLogCDF", {[](const TRefRow& r) { return StudentLogCDF(r.X, static_cast<int>(r.P1)); }}},
        {"StudentLogCCDF", {[](const TRefRow& r) { return StudentLogCCDF(r.X, static_cast<int>(r.P1)); }}},
        {"ChiSquareLogCDF", {[](const TRefRow& r) { return ChiSquareLogCDF(r.X, static_cast<int>(r.P1)); }}},
        {"ChiSquareLogCCDF", {[](const TRefRow& r) { return ChiSquareLogCCDF(r.X, static_cast<int>(r.P1)); }}},
        {"FLogCDF", {[](const TRefRow& r) { return FLogCDF(r.X, static_cast<int>(r.P1), static_cast<int>(r.P2)); }}},
        {"FLogCCDF", {[](const TRefRow& r) { return FLogCCDF(r.X, static_cast<int>(r.P1), static_cast<int>(r.P2)); }}},
        {"GammaLogCDF", {[](const TRefRow& r) { return GammaLogCDF(r.X, r.P1, r.P2); }}},
        {"GammaLogCCDF", {[](const TRefRow& r) { return GammaLogCCDF(r.X, r.P1, r.P2); }}},
        {"BetaLogCDF", {[](const TRefRow& r) { return BetaLogCDF(r.X, r.P1, r.P2); }}},
        {"BetaLogCCDF", {[](const TRefRow& r) { return BetaLogCCDF(r.X, r.P1, r.P2); }}},
    };
    return table;
}

// Relative error, with exact agreement required for zeros and infinities.
double RelativeError(double value, double expected) {
    if (value == expected) return 0.0;
    if (expected == 0 || std::isinf(expected) || std::isnan(value)) return INF;
    return std::fabs(value - expected) / std::fabs(expected);
}

// Every row of a table within Tolerance, or the function's own entry of PerFunction where it has
// one (exact for the discrete quantiles); prints the largest error of each function.
void CheckTable(const std::vector<TRefRow>& rows, double Tolerance,
                const std::map<std::string, double>& PerFunction = {}) {
    std::map<std::string, double> worst;
    std::map<std::string, int> counted;
    int failures = 0;
    for (const TRefRow& row : rows) {
        const auto it = Functions().find(row.Func);
        ASSERT_NE(it, Functions().end()) << "unknown function " << row.Func << " on line " << row.Line;
        double value = NAN;
        try {
            value = it->second.Eval(row);
        } catch (const std::exception& e) {
            ADD_FAILURE() << std::setprecision(17) << row.Func << "(" << row.X << "; " << row.P1 << ", " << row.P2
                          << ", " << row.P3 << ") raised \"" << e.what() << "\" (line " << row.Line << ")";
            ++failures;
            continue;
        }
        const double error = RelativeError(value, row.Expected);
        worst[row.Func] = std::max(worst[row.Func], error);
        ++counted[row.Func];
        const auto own = PerFunction.find(row.Func);
        const double tolerance = own == PerFunction.end() ? Tolerance : own->second;
        // Beyond 2^53 not every count is a double: a discrete quantile there is held to its
        // tolerance like a continuous one.
        const bool exact = it->second.Exact && std::fabs(row.Expected) <= 9007199254740992.0;
        const bool ok = exact ? value == row.Expected : error <= tolerance;
        if (!ok && ++failures <= 40) {
            ADD_FAILURE() << std::setprecision(17) << row.Func << "(" << row.X << "; " << row.P1 << ", " << row.P2
                          << ", " << row.P3 << ") = " << value << ", expected " << row.Expected
                          << " (relative error " << error << ", line " << row.Line << ")";
        }
    }
    EXPECT_EQ(failures, 0);
    for (const auto& [func, error] : worst)
        std::cout << "  " << func << ": " << counted[func] << " points, max relative error " << error << "\n";
}

TEST(ProbabilitiesReference, EveryFunctionMatchesRWithin1e12) {
    const std::vector<TRefRow> rows = LoadReference();
    ASSERT_GT(rows.size(), 5000u) << "reference table missing or truncated";
    // Each function within about four times its largest error measured on this table, never
    // above the 1e-12 bar of the whole unit (GammaCDF, BetaCDF and HypGeometricPDF reach 4e-13
    // to 8e-13 deep in their tails).
    const std::map<std::string, double> tolerances = {
        {"BetaCDF", 1e-12},         {"BetaCDFInv", 5.5e-13},     {"BetaPDF", 7e-13},        {"BinomCDF", 4.9e-13},
        {"ChiSquareCDF", 9.6e-13},  {"ChiSquareCDFInv", 1.4e-13}, {"FCDF", 9.8e-13},         {"FCDFInv", 4.5e-14},
        {"GammaCDF", 1e-12},        {"GammaCDFInv", 1.7e-13},    {"GammaPDF", 7.2e-13},     {"HypGeometricPDF", 1e-12},
        {"NormalCDF", 2.1e-15},     {"NormalCDFInv", 4.4e-16},   {"StudentCDF", 5.7e-13},   {"StudentCDFInv", 6.1e-14},
        {"WeibullCDFInv", 8.5e-16}, {"WeibullPDF", 4.4e-16}};
    CheckTable(rows, 1e-12, tolerances);
}

TEST(ProbabilitiesReference, HugeShapesAndDegreesOfFreedomWithin5e12) {
    const std::vector<TRefRow> rows = LoadReference("prob_hard_ref.csv", 2);
    ASSERT_GT(rows.size(), 1000u) << "reference table missing or truncated";
    // About four times the largest error measured per function, never above 5e-12.
    const std::map<std::string, double> tolerances = {
        {"BetaCDF", 1.2e-12}, {"BetaCDFInv", 3.6e-13},  {"BetaPDF", 1.3e-12}, {"BinomCDF", 1.1e-12},
        {"FCDF", 2.1e-12},    {"FCDFInv", 8.7e-15},     {"GammaCDF", 8.4e-13}, {"GammaCDFInv", 1.9e-13},
        {"GammaPDF", 9.4e-13}, {"StudentCDF", 1.2e-12}, {"StudentCDFInv", 9e-14}};
    CheckTable(rows, 5e-12, tolerances);
}

TEST(ProbabilitiesReference, UpperTailsDownTo1e300) {
    const std::vector<TRefRow> rows = LoadReference("prob_upper_ref.csv", 3);
    ASSERT_GT(rows.size(), 1500u) << "reference table missing or truncated";
    // The bar of the lower tails (1e-12 relative) holds for the upper ones too; per function about
    // four times the largest error measured. The worst are about 5e-13, deep in the F and gamma
    // tails, where a tail of 1e-250 moves by hundreds of ulps per ulp of x; the normal tail is held
    // to a few ulps.
    const std::map<std::string, double> tolerances = {
        {"BetaCCDF", 4.7e-13},      {"BetaCCDFInv", 6.2e-13},     {"BinomCCDF", 5.5e-13},   {"ChiSquareCCDF", 4.5e-13},
        {"ChiSquareCCDFInv", 6e-15}, {"FCCDF", 1e-12},             {"FCCDFInv", 5.5e-13},    {"GammaCCDF", 9.4e-13},
        {"GammaCCDFInv", 5.5e-13},  {"HypGeometricCCDF", 2.3e-13}, {"NegBinomCCDF", 6.9e-13}, {"NormalCCDF", 1.8e-15},
        {"NormalCCDFInv", 3.6e-15}, {"PoissonCCDF", 5e-13},       {"StudentCCDF", 2.8e-13}, {"StudentCCDFInv", 5.1e-14},
        {"WeibullCCDF", 2.2e-13},   {"WeibullCCDFInv", 1.1e-14}};
    CheckTable(rows, 1e-12, tolerances);
}

TEST(ProbabilitiesReference, LogProbabilitiesMatchR) {
    // ln P(X ≤ x) and ln P(X > x) of six families against R's log.p = TRUE
    // (tests/data/logp_ref.csv, made by scripts/refdata/logp_ref.R), body and tails far below the
    // underflow of the probabilities themselves.
    const std::vector<TRefRow> rows = LoadReference("logp_ref.csv", 3);
    ASSERT_GT(rows.size(), 1000u) << "reference table missing or truncated";
    // ln(1 − q) ≈ −q on the side that holds the mode is exactly as accurate as the small tail q
    // itself (1e-13 deep in the tails, R's own value off by up to 9e-14 there against 50-digit
    // values); elsewhere the logarithm has far fewer digits to lose.
    std::vector<TRefRow> nearZero, rest;
    for (const TRefRow& row : rows) (std::fabs(row.Expected) < 1e-3 ? nearZero : rest).push_back(row);
    // Per function about four times the largest difference measured.
    const std::map<std::string, double> nearZeroTolerances = {
        {"BetaLogCCDF", 2.3e-13}, {"BetaLogCDF", 3.5e-13},  {"ChiSquareLogCCDF", 2.3e-13}, {"ChiSquareLogCDF", 2.3e-13},
        {"FLogCCDF", 3.7e-13},    {"FLogCDF", 4.6e-13},     {"GammaLogCCDF", 5.8e-14},     {"GammaLogCDF", 1.2e-13},
        {"NormalLogCCDF", 2.1e-13}, {"NormalLogCDF", 5.2e-14}, {"StudentLogCCDF", 6.8e-13}, {"StudentLogCDF", 2.2e-13}};
    const std::map<std::string, double> restTolerances = {
        {"BetaLogCCDF", 1.9e-14}, {"BetaLogCDF", 5.3e-14},  {"ChiSquareLogCCDF", 5.8e-15}, {"ChiSquareLogCDF", 1.1e-14},
        {"FLogCCDF", 1.3e-14},    {"FLogCDF", 1.5e-14},     {"GammaLogCCDF", 5.2e-15},     {"GammaLogCDF", 1e-13},
        {"NormalLogCCDF", 2.5e-15}, {"NormalLogCDF", 2.5e-15}, {"StudentLogCCDF", 1.2e-14}, {"StudentLogCDF", 4e-14}};
    std::cout << "ln(1 - q) with q < 1e-3:\n";
    CheckTable(nearZero, 1e-12, nearZeroTolerances);
    std::cout << "the other points:\n";
    CheckTable(rest, 1e-13, restTolerances);
}

TEST(ProbabilitiesReference, ExtremeParameters) {
    // Shapes and means from 1e9 to 1e300 near the centre (beta with both shapes from 1e9 to 1e15
    // included), F tails where ν1·x overflows, discrete
    // quantiles beyond 2^53 or below ε, and parameters whose products overflow on the way
    // (tests/data/prob_extreme_ref.csv, 60-digit values from scripts/refdata/prob_extreme_ref.py).
    const std::vector<TRefRow> rows = LoadReference("prob_extreme_ref.csv", 3);
    ASSERT_GT(rows.size(), 300u) << "reference table missing or truncated";
    // About four times the largest error measured per function (counts beyond 2^53 included).
    const std::map<std::string, double> tolerances = {
        {"BetaCCDF", 5e-13},           {"BetaCCDFInv", 4.4e-16},    {"BetaCDF", 6.1e-13},       {"BetaLogCCDF", 6e-13},
        {"BetaLogCDF", 3.7e-13},       {"FCCDF", 1e-12},            {"FCCDFInv", 1.8e-13},
        {"GammaCCDF", 4.9e-13},        {"GammaCCDFInv", 7.9e-16},   {"GammaCDF", 3e-13},        {"GammaCDFInv", 7.9e-16},
        {"NegBinomCCDF", 4.4e-16},     {"NegBinomCCDFInv", 7.9e-16}, {"NegBinomCDFInv", 1.7e-15}, {"PoissonCCDF", 7e-14},
        {"WeibullCCDFInv", 1.5e-14},   {"WeibullCDFInv", 1.5e-14}};
    CheckTable(rows, 1e-12, tolerances);
}

}  // namespace
