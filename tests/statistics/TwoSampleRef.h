// The cases of tests/data/twosample_ref.csv (written by scripts/refdata/twosample_ref.R) and the
// generator that rebuilds their data bit for bit, with the exact significances of
// tests/data/twosample_exact.csv (scripts/refdata/twosample_exact.py) where R's own are formed
// as 1 − CDF and lose their digits.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <tesmora/Pellaro.h>
#include <tesmora/Statistics.h>

namespace Tesmora::Testing {

// One row of the reference table. X and Y hold sample descriptions for SampleValues, not the
// numbers themselves.
struct TTestCase {
    std::string Name, Test, Alt;
    double Opt = 0, Mix = 0;
    std::string X, Y;
    double Stat = NAN, P = NAN, Lo = NAN, Hi = NAN;
    bool ExactRef = false;  // P is the exact value rather than R's
};

// The Park–Miller values of a "gen:n:seed:levels:scale:shift" description, or the "lit:a;b" values.
inline std::vector<double> SampleValues(const std::string& Desc) {
    // Fields are split at colons, and the first selects the form. An empty description gives an
    // empty sample; one with too few fields throws from at().
    std::vector<std::string> f;
    std::stringstream in(Desc);
    for (std::string part; std::getline(in, part, ':');) f.push_back(part);
    std::vector<double> v;
    if (f.empty()) return v;
    if (f[0] == "lit") {
        std::stringstream items(f.at(1));
        for (std::string item; std::getline(items, item, ';');) v.push_back(std::stod(item));
        return v;
    }
    const int n = std::stoi(f.at(1));
    double s = std::stod(f.at(2));
    const double levels = std::stod(f.at(3)), scale = std::stod(f.at(4)), shift = std::stod(f.at(5));
    v.resize(n);
    for (int i = 0; i < n; ++i) {
        // The state stays below 2^31, so the product is at most about 1.04e14, well under 2^53.
        // Both it and the remainder are therefore exact in a double. Seed 1 gives 48271 first,
        // then 48271 * 48271 mod 2147483647 = 182605794.
        s = std::fmod(48271 * s, 2147483647.0);
        const double u = s / 2147483647;
        // A positive levels rounds down to the integers 0 to levels - 1, which creates ties: with
        // 5 levels, u = 0.5 becomes 2. Zero keeps u continuous.
        const double w = levels > 0 ? std::floor(u * levels) : u;
        // Written as two statements so no compiler fuses them into one rounding.
        const double scaled = w * scale;
        v[i] = scaled + shift;
    }
    return v;
}

inline TVec SampleVec(const std::string& Desc) {
    TVec x;
    const std::vector<double> v = SampleValues(Desc);
    x.SetIt(false, v);
    return x;
}

inline double ParseValue(const std::string& s) {
    if (s == "nan" || s == "NaN" || s == "NA") return NAN;
    if (s == "Inf") return INFINITY;
    if (s == "-Inf") return -INFINITY;
    return std::strtod(s.c_str(), nullptr);  // std::stod refuses the subnormal tails
}

// Any text other than the two one-sided names selects the two-tailed test.
inline THypothesisType TypeOf(const std::string& Alt) {
    return Alt == "greater" ? htRightTailed : Alt == "less" ? htLeftTailed : htTwoTailed;
}

// Both files are read once, on the first call. The exact significances load first so that each row
// can look up its own by name while it is built.
inline const std::vector<TTestCase>& TestCases() {
    static const std::vector<TTestCase> cases = [] {
        std::map<std::string, double> exact;
        {
            std::ifstream in(TESMORA_TEST_DATA "/twosample_exact.csv");
            std::string line;
            std::getline(in, line);
            while (std::getline(in, line)) {
                const auto comma = line.find(',');
                exact[line.substr(0, comma)] = ParseValue(line.substr(comma + 1));
            }
        }
        std::vector<TTestCase> all;
        std::ifstream in(TESMORA_TEST_DATA "/twosample_ref.csv");
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::stringstream row(line);
            for (std::string part; std::getline(row, part, ',');) f.push_back(part);
            // getline yields no part after a final comma, so a row whose last field is empty comes
            // out short. Padding keeps the indexing up to f[10] valid.
            if (f.size() < 11) f.resize(11);
            TTestCase c;
            c.Name = f[0];
            c.Test = f[1];
            c.Alt = f[2];
            c.Opt = ParseValue(f[3]);
            c.Mix = ParseValue(f[4]);
            c.X = f[5];
            c.Y = f[6];
            c.Stat = ParseValue(f[7]);
            c.P = ParseValue(f[8]);
            c.Lo = ParseValue(f[9]);
            c.Hi = ParseValue(f[10]);
            // Only the significance is replaced; the statistic and the interval limits stay as the
            // table gives them.
            if (const auto it = exact.find(c.Name); it != exact.end()) {
                c.P = it->second;
                c.ExactRef = true;
            }
            all.push_back(c);
        }
        return all;
    }();
    return cases;
}

inline std::vector<TTestCase> CasesOf(const std::string& Test) {
    std::vector<TTestCase> r;
    for (const auto& c : TestCases())
        if (c.Test == Test) r.push_back(c);
    // Without this failure, a misspelt test name or an unreadable file would leave the caller's
    // loop empty and the test passing.
    if (r.empty()) ADD_FAILURE() << "no reference cases for " << Test;
    return r;
}

// |a − b| ≤ Tol·|b|, both NaN, or equal infinities.
inline ::testing::AssertionResult RelNear(double Computed, double Reference, double Tol) {
    if (std::isnan(Reference) && std::isnan(Computed)) return ::testing::AssertionSuccess();
    // Must come before the division: equal infinities or two zeros would make the quotient NaN and
    // fail. A zero reference thus accepts only an exact zero, as any other value gives an infinite
    // error.
    if (Computed == Reference) return ::testing::AssertionSuccess();
    const double err = std::fabs(Computed - Reference) / std::fabs(Reference);
    // If just one side is NaN, err is NaN too, the comparison is false and the check fails.
    if (err <= Tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Computed << " vs " << Reference << " (relative " << err << ")";
}

}  // namespace Tesmora::Testing
