// Descriptive statistics: the documented values, Percentile against R's quantile(type = 5),
// mean and standard deviation on the NIST univariate sets, messages and prefixes, and the
// pool balance after errors.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <tesmora/Statistics.h>
#include "StatRef.h"
#include "TestSupport.h"

namespace Tesmora {
namespace {

using Testing::RaisedMessage;

TVec Vec(std::initializer_list<double> v, bool Complex = false) {
    TVec x;
    x.SetIt(Complex, v);
    return x;
}

// 0, 1, …, n − 1.
TVec Ramp(int n) {
    TVec x;
    x.Size(n, false);
    for (int i = 0; i < n; ++i) x.Values()[i] = i;
    return x;
}

struct TValueCase {
    const char* Name;
    std::function<double()> Eval;
    double Expected;  // exact; NaN matches NaN
};

void CheckValues(std::span<const TValueCase> Cases) {
    for (const auto& c : Cases) {
        const double got = c.Eval();
        if (std::isnan(c.Expected))
            EXPECT_TRUE(std::isnan(got) && !std::signbit(got)) << c.Name << ": " << got;
        else
            EXPECT_EQ(got, c.Expected) << c.Name;
    }
}

TEST(Descriptive, DocumentedValues) {
    const TVec x312 = Vec({3, 1, 2});
    const TVec trim = Vec({1, 2, 3, 4, 100});
    const TValueCase cases[] = {
        {"Percentile 0", [&] { return Percentile(x312, 0); }, 1},
        {"Percentile 0.1", [&] { return Percentile(x312, 0.1); }, 1},
        {"Percentile 0.25", [&] { return Percentile(x312, 0.25); }, 1.25},
        {"Percentile 0.5", [&] { return Percentile(x312, 0.5); }, 2},
        {"Percentile 0.75", [&] { return Percentile(x312, 0.75); }, 2.75},
        {"Percentile 0.9", [&] { return Percentile(x312, 0.9); }, 3},
        {"Percentile 1", [&] { return Percentile(x312, 1); }, 3},
        {"InterQuartile", [&] { return InterQuartile(x312); }, 1.5},
        {"InterQuartile of a complex vector is 0", [] { return InterQuartile(Vec({1, 2, 3, 4}, true)); }, 0},
        {"MeanT 0.4 keeps 2, 3, 4", [&] { return MeanT(trim, 0.4); }, 3},
        {"MeanT 0 is the mean", [&] { return MeanT(trim, 0); }, 22},
        {"Moment order 2", [] { return Moment(Vec({1, 2, 3}), 2, 2); }, 2.0 / 3},
        {"Moment order 1", [] { return Moment(Vec({1, 2, 3}), 2, 1); }, 0},
        {"Moment order 0", [] { return Moment(Vec({1, 2, 3}), 2, 0); }, 0},
        {"Moment order 3", [] { return Moment(Vec({1, 2, 6}), 3, 3); }, 6},
        {"MeanG", [] { return MeanG(Vec({1, 2, 4})); }, 2},
        {"MeanH", [] { return MeanH(Vec({1, 2, 4})); }, 12.0 / 7},
        {"Range", [] { return Range(Vec({3, -1, 2})); }, 4},
    };
    CheckValues(cases);
}

TEST(Descriptive, EdgeValues) {
    const TVec empty;
    const TValueCase cases[] = {
        // A position that falls exactly on a value returns it, not a rounded interpolation.
        {"Percentile on a position", [] { return Percentile(Vec({0.1, 0.3}), 0.75); }, 0.3},
        {"Percentile next to -INF", [] { return Percentile(Vec({-INF, 1, 2}), 0.25); }, -INF},
        {"Percentile between huge values", [] { return Percentile(Vec({-1e308, 1e308}), 0.5); }, 0},
        {"Percentile NaN sorts last (P = 0)", [] { return Percentile(Vec({NAN, 1, 2, 3}), 0); }, 1},
        {"Percentile NaN sorts last (P = 0.5)", [] { return Percentile(Vec({NAN, 1, 2, 3}), 0.5); }, 2.5},
        {"Percentile NaN sorts last (P = 1)", [] { return Percentile(Vec({NAN, 1, 2, 3}), 1); }, NAN},
        {"Percentile of one value", [] { return Percentile(Vec({7}), 0.3); }, 7},
        {"Percentile of nothing", [&] { return Percentile(empty, 0.5); }, NAN},
        // Trimming removes infinite outliers instead of turning them into NaN (0 * INF).
        {"MeanT drops INF", [] { return MeanT(Vec({-INF, 1, 2, 3, 4, 5, 6, 7, 8, 9, INF}), 0.4); }, 5},
        {"MeanT of nothing", [&] { return MeanT(empty, 0.2); }, NAN},
        {"MeanG of nothing", [&] { return MeanG(empty); }, NAN},
        {"MeanH of nothing", [&] { return MeanH(empty); }, NAN},
        {"MeanG of a negative value", [] { return MeanG(Vec({-1, 4})); }, NAN},
        {"Moment of nothing", [&] { return Moment(empty, 0, 2); }, NAN},
        {"Range of nothing", [&] { return Range(empty); }, NAN},
        {"InterQuartile of nothing", [&] { return InterQuartile(empty); }, NAN},
        // 4000 of 5000 values kept: the kept values must survive the shorter length.
        {"MeanT of 0 … 4999 trimming 20 %", [] { return MeanT(Ramp(5000), 0.2); }, 2499.5},
        // NaN anywhere in the data, not only where the scan starts.
        {"Range with NaN last", [] { return Range(Vec({1, 5, NAN})); }, NAN},
        {"Range with NaN inside", [] { return Range(Vec({1, NAN, 5})); }, NAN},
        // Invalid operations on infinities give the library's positive NaN.
        {"Range of equal infinities", [] { return Range(Vec({INF, INF})); }, NAN},
        {"Moment of -INF and INF", [] { return Moment(Vec({-INF, INF}), 0, 3); }, NAN},
        {"Percentile between -INF and INF", [] { return Percentile(Vec({-INF, INF}), 0.5); }, NAN},
        {"InterQuartile of infinities", [] { return InterQuartile(Vec({INF, INF, INF, INF})); }, NAN},
        {"MeanT of -INF and INF", [] { return MeanT(Vec({-INF, INF}), 0); }, NAN},
    };
    CheckValues(cases);
}

TEST(Descriptive, PercentileMatchesRType5) {
    const double probs[] = {0, 0.01, 0.05, 0.1, 0.2, 0.25, 1.0 / 3, 0.5, 0.61, 0.75, 0.9, 0.95, 0.99, 1};
    for (const auto& set : Testing::RefSets()) {
        const TVec x = Testing::RefVec(set);
        const double scale = std::max(std::fabs(x.Max()), std::fabs(x.Min()));
        for (double p : probs) {
            const double expected = Testing::Ref(std::string("Percentile/") + set.Name + "/" + Testing::Key(p));
            EXPECT_NEAR(Percentile(x, p), expected, 4 * EPS * scale) << set.Name << " p = " << p;
        }
    }
}

TEST(Descriptive, PercentileBySelectionEqualsPercentileOfSortedCopy) {
    // The selection must find the same order statistics as a full sort, ties and NaN included.
    // The data: few distinct values with NaN, values all in one bucket of the radix histogram
    // (a narrow range far from 0), and a wide spread with zeros of both signs and infinities.
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int> small(0, 9);
    std::normal_distribution<double> gauss;
    const std::function<double()> kinds[] = {
        [&] { return small(rng) == 0 ? NAN : small(rng) * 0.5; },
        [&] { return 1e6 + 1e-3 * gauss(rng); },
        [&] {
            const double specials[] = {0.0, -0.0, INF, -INF, 1e-300, -1e300};
            return small(rng) == 0 ? specials[small(rng) % 6] : std::ldexp(gauss(rng), small(rng) * 20 - 100);
        },
    };
    for (const auto& draw : kinds) {
        for (int n : {2, 3, 10, 101, 5000}) {
            TVec x, sorted;
            x.Size(n, false);
            for (int i = 0; i < n; ++i) x.Values()[i] = draw();
            sorted.Copy(x).SortAscend();
            for (double p : {0.0, 0.001, 0.25, 0.5, 0.618, 0.75, 0.999, 1.0}) {
                const double bySelection = Percentile(x, p), fromSorted = Percentile(sorted, p);
                if (std::isnan(fromSorted)) {
                    EXPECT_TRUE(std::isnan(bySelection)) << n << " " << p;
                } else {
                    EXPECT_EQ(bySelection, fromSorted) << n << " " << p;
                }
            }
        }
    }
}

TEST(Descriptive, ComplexMeansAndRange) {
    TCplx m;
    MeanG(Vec({1, 0, 0, 1}, true), m);  // 1 and i: exp(iπ/4)
    EXPECT_NEAR(m.Re, INVSQRT2, 1e-15);
    EXPECT_NEAR(m.Im, INVSQRT2, 1e-15);
    MeanH(Vec({1, 0, 0, 1}, true), m);  // 1 / mean(1, −i) = 1 + i
    EXPECT_NEAR(m.Re, 1, 1e-15);
    EXPECT_NEAR(m.Im, 1, 1e-15);
    TCplx r;
    Range(Vec({1, 0, 3, 4, 0, 2}, true), r);  // largest magnitude 3+4i, smallest 1
    EXPECT_EQ(r.Re, 2);
    EXPECT_EQ(r.Im, 4);
    TVec empty;
    empty.SetComplex(true);
    MeanG(empty, m);
    EXPECT_TRUE(std::isnan(m.Re));
}

TEST(Descriptive, RangesOfRowsAndColumns) {
    TMtx a;
    a.SetIt(2, 3, false, {1, 5, 3, 4, -2, 0});
    TVec res;
    RangeRows(a, res);
    ASSERT_EQ(res.Length(), 2);
    EXPECT_EQ(res[0], 4);
    EXPECT_EQ(res[1], 6);
    RangeCols(a, res);
    ASSERT_EQ(res.Length(), 3);
    EXPECT_EQ(res[0], 3);
    EXPECT_EQ(res[1], 7);
    EXPECT_EQ(res[2], 3);

    TMtx c;  // rows (1, 3+4i) and (2i, 0)
    c.SetIt(2, 2, true, {1, 0, 3, 4, 0, 2, 0, 0});
    RangeRows(c, res);
    ASSERT_TRUE(res.Complex());
    EXPECT_EQ(res.CValues()[0].Re, 2);
    EXPECT_EQ(res.CValues()[0].Im, 4);
    EXPECT_EQ(res.CValues()[1].Re, 0);
    EXPECT_EQ(res.CValues()[1].Im, 2);
    RangeCols(c, res);
    EXPECT_EQ(res.CValues()[0].Re, -1);  // 2i − 1
    EXPECT_EQ(res.CValues()[0].Im, 2);

    TMtx noCols;
    noCols.Size(2, 0, false);
    RangeRows(noCols, res);
    ASSERT_EQ(res.Length(), 2);
    EXPECT_TRUE(std::isnan(res[0]));
}

// Expected NaN matches only the library's positive NaN.
void ExpectSameOrNan(const std::vector<double>& Got, const std::vector<double>& Expected, const std::string& What) {
    ASSERT_EQ(Got.size(), Expected.size()) << What;
    for (std::size_t i = 0; i < Got.size(); ++i) {
        if (std::isnan(Expected[i]))
            EXPECT_TRUE(std::isnan(Got[i]) && !std::signbit(Got[i])) << What << " [" << i << "]: " << Got[i];
        else
            EXPECT_EQ(Got[i], Expected[i]) << What << " [" << i << "]";
    }
}

std::vector<double> Values(const TVec& v) { return {v.Values(), v.Values() + v.DoubleCount()}; }

TEST(Descriptive, RangesOfLinesAreNaNWhereverTheNaNStands) {
    struct TCase {
        const char* Name;
        int Rows, Cols;
        std::initializer_list<double> Data;
        std::vector<double> RowRanges, ColRanges;
    };
    const TCase cases[] = {
        {"NaN last in a row", 1, 2, {1, NAN}, {NAN}, {0, NAN}},
        {"NaN last in a column", 2, 1, {1, NAN}, {0, NAN}, {NAN}},
        {"NaN inside a row", 2, 3, {1, NAN, 5, 2, 4, 3}, {NAN, 2}, {1, NAN, 2}},
        {"equal infinities", 1, 2, {INF, INF}, {NAN}, {NAN, NAN}},
    };
    for (const auto& c : cases) {
        TMtx a;
        a.SetIt(c.Rows, c.Cols, false, c.Data);
        TVec res;
        RangeRows(a, res);
        ExpectSameOrNan(Values(res), c.RowRanges, std::string(c.Name) + " RangeRows");
        RangeCols(a, res);
        ExpectSameOrNan(Values(res), c.ColRanges, std::string(c.Name) + " RangeCols");
    }
}

TEST(Descriptive, ComplexResultsWithNaNOrInfinities) {
    struct TCase {
        const char* Name;
        std::function<std::vector<double>()> Eval;  // real and imaginary parts
        std::vector<double> Expected;
    };
    auto parts = [](const TCplx& z) { return std::vector<double>{z.Re, z.Im}; };
    auto range = [&](const TVec& x) {
        TCplx r;
        Range(x, r);
        return parts(r);
    };
    auto rangeRows = [](std::initializer_list<double> v) {
        TMtx a;
        a.SetIt(1, static_cast<int>(v.size()) / 2, true, v);
        TVec res;
        RangeRows(a, res);
        return Values(res);
    };
    TVec empty;
    empty.SetComplex(true);
    const TCase cases[] = {
        {"Range with NaN last", [&] { return range(Vec({1, 0, 3, 4, NAN, 0}, true)); }, {NAN, NAN}},
        {"RangeRows with NaN last", [&] { return rangeRows({1, 0, 3, 4, 0, NAN}); }, {NAN, NAN}},
        {"Range of equal infinities", [&] { return range(Vec({INF, 0, INF, 0}, true)); }, {NAN, 0}},
        {"MeanH of nothing", [&] {
             TCplx m;
             MeanH(empty, m);
             return parts(m);
         }, {NAN, NAN}},
    };
    for (const auto& c : cases) ExpectSameOrNan(c.Eval(), c.Expected, c.Name);
}

TEST(Descriptive, RunningSumsThroughOppositeInfinitiesGiveThePositiveNaN) {
    struct TCase {
        const char* Name;
        std::function<std::vector<double>()> Eval;
    };
    const TCase cases[] = {
        {"vector in place", [] {
             TVec x = Vec({INF, -INF, 1});
             CumulativeSum(x);
             return Values(x);
         }},
        {"vector into a result", [] {
             TVec res;
             CumulativeSum(Vec({INF, -INF, 1}), res);
             return Values(res);
         }},
        {"matrix in place", [] {
             TMtx a;
             a.SetIt(3, 1, false, {INF, -INF, 1});
             CumulativeSum(a);
             return std::vector<double>(a.Values1D(), a.Values1D() + 3);
         }},
        {"matrix into a result", [] {
             TMtx a, res;
             a.SetIt(3, 1, false, {INF, -INF, 1});
             CumulativeSum(a, res);
             return std::vector<double>(res.Values1D(), res.Values1D() + 3);
         }},
    };
    for (const auto& c : cases) ExpectSameOrNan(c.Eval(), {INF, NAN, NAN}, c.Name);
}

// Reference: the core's Mean and StdDev of each column or row taken out on its own.
double CoreStd(const TVec& line) {
    if (line.Complex()) {
        TCplx m;
        line.Mean(m);
        return line.StdDev(m);
    }
    return line.StdDev(line.Mean());
}

TEST(Descriptive, StdColsAndStdRowsAgreeWithTheCoreOnEveryShape) {
    std::mt19937_64 rng(5);
    std::normal_distribution<double> gauss(3, 2);
    struct TShape {
        int Rows, Cols;
        bool Complex;
    };
    // 300 columns span two stripes; 200 rows span several blocks of the cascade.
    for (const TShape s : {TShape{1, 1, false}, TShape{2, 3, false}, TShape{200, 300, false}, TShape{65, 3, true},
                           TShape{130, 150, true}}) {
        TMtx a;
        a.Size(s.Rows, s.Cols, s.Complex);
        for (int i = 0; i < a.DoubleCount(); ++i) a.Values1D()[i] = 1e6 + gauss(rng);
        TVec cols, rows, line;
        StdCols(a, cols);
        StdRows(a, rows);
        ASSERT_EQ(cols.Length(), s.Cols);
        ASSERT_EQ(rows.Length(), s.Rows);
        ASSERT_FALSE(cols.Complex());
        for (int j = 0; j < s.Cols; ++j) {
            line.GetCol(a, j);
            const double expected = CoreStd(line);
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(cols[j]));
            else
                EXPECT_NEAR(cols[j], expected, 1e-13 * expected) << s.Rows << "x" << s.Cols << " col " << j;
        }
        for (int i = 0; i < s.Rows; ++i) {
            line.GetRow(a, i);
            const double expected = CoreStd(line);
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(rows[i]));
            else
                EXPECT_EQ(rows[i], expected);
        }
    }
    TMtx a;
    a.SetIt(3, 2, false, {1, 10, 2, 20, 3, 60});
    TVec res;
    StdCols(a, res);
    EXPECT_EQ(res[0], 1);
    EXPECT_NEAR(res[1], std::sqrt(700.0), 1e-13);
    TMtx noRows;
    noRows.Size(0, 2, false);
    StdCols(noRows, res);
    ASSERT_EQ(res.Length(), 2);
    EXPECT_TRUE(std::isnan(res[1]));
}

TEST(Descriptive, CumulativeSumsInEveryForm) {
    TVec x = Vec({1, 2, 3});
    TVec res;
    CumulativeSum(x, res);
    EXPECT_EQ(res.Length(), 3);
    EXPECT_EQ(res[2], 6);
    CumulativeSum(x);
    EXPECT_EQ(x[1], 3);
    EXPECT_EQ(x[2], 6);
    CumulativeSum(x, x);  // the result may be the source
    EXPECT_EQ(x[2], 10);

    TVec c = Vec({1, -1, 2, 5}, true);
    CumulativeSum(c, res);
    ASSERT_TRUE(res.Complex());
    EXPECT_EQ(res.CValues()[1].Re, 3);
    EXPECT_EQ(res.CValues()[1].Im, 4);

    TVec empty;
    res = Vec({9, 9});
    CumulativeSum(empty, res);
    EXPECT_EQ(res.Length(), 0);
    CumulativeSum(empty);

    TMtx a, r;
    a.SetIt(2, 2, false, {1, 2, 3, 4});
    CumulativeSum(a, r);
    EXPECT_EQ(r.Values(1)[0], 4);
    EXPECT_EQ(r.Values(1)[1], 6);
    EXPECT_EQ(r.Values(0)[1], 2);
    CumulativeSum(a);
    EXPECT_EQ(a.Values(1)[0], 4);
    EXPECT_EQ(a.Values(1)[1], 6);
    TMtx ac;
    ac.SetIt(2, 1, true, {1, 2, 3, 4});
    CumulativeSum(ac);
    EXPECT_EQ(ac.CValues(1)[0].Re, 4);
    EXPECT_EQ(ac.CValues(1)[0].Im, 6);
}

struct TErrorCase {
    const char* Name;
    std::function<void()> Call;
    const char* Message;
};

TEST(Descriptive, MessagesAndPoolBalance) {
    const TVec real = Vec({1, 2, 3});
    const TVec cplx = Vec({1, 2, 3, 4}, true);
    TCplx z;
    const TErrorCase cases[] = {
        {"MeanG real", [&] { MeanG(cplx); }, "MeanGData.Complex = true"},
        {"MeanG complex", [&] { MeanG(real, z); }, "MeanGData.Complex = false"},
        {"MeanH real", [&] { MeanH(cplx); }, "MeanHData.Complex = true"},
        {"MeanH complex", [&] { MeanH(real, z); }, "MeanHData.Complex = false"},
        {"MeanT complex", [&] { MeanT(cplx, 0.1); }, "MeanTData.Complex = true"},
        {"MeanT 1", [&] { MeanT(real, 1); }, "MeanT(Percent >= 100) or (Percent < 0)"},
        {"MeanT negative", [&] { MeanT(real, -0.1); }, "MeanT(Percent >= 100) or (Percent < 0)"},
        {"MeanT NaN", [&] { MeanT(real, NAN); }, "MeanT(Percent >= 100) or (Percent < 0)"},
        {"Moment complex", [&] { Moment(cplx, 0, 2); }, "Moment : X.Complex = true"},
        {"Percentile complex", [&] { Percentile(cplx, 0.5); }, "Percentile: X.Complex"},
        {"Percentile above 1", [&] { Percentile(real, 1.5); }, "Percentile:(p<0) or (p>1)"},
        {"Percentile below 0", [&] { Percentile(real, -0.5); }, "Percentile:(p<0) or (p>1)"},
        {"Percentile NaN", [&] { Percentile(real, NAN); }, "Percentile:(p<0) or (p>1)"},
        {"Range real", [&] { Range(cplx); }, "Range: X.Complex := true"},
        {"Range complex", [&] { Range(real, z); }, "Range: X.Complex := false"},
    };
    const TPoolStats before = PoolStats();
    for (const auto& c : cases) EXPECT_EQ(RaisedMessage(c.Call), c.Message) << c.Name;
    const TPoolStats after = PoolStats();
    EXPECT_EQ(after.VecInUse, before.VecInUse);
    EXPECT_EQ(after.MtxInUse, before.MtxInUse);
}

// ---------------------------------------------------------------- NIST StRD univariate sets

std::vector<double> ReadNistUniv(const std::string& Name) {
    std::ifstream in(std::string(TESMORA_NIST_DATA) + "/univ/" + Name + ".dat");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    int first = 0, last = 0;
    for (const auto& line : lines)
        if (std::sscanf(line.c_str(), " Data : lines %d to %d", &first, &last) == 2) break;
    std::vector<double> values;
    for (int i = first - 1; i < last && i < static_cast<int>(lines.size()); ++i) {
        std::istringstream row(lines[i]);
        for (std::string tok; row >> tok;) values.push_back(std::stod(tok));
    }
    return values;
}

TEST(Descriptive, NistUnivariateMeanAndStdDevEqualTheExactStatisticsOfTheStoredDoubles) {
    std::ifstream ref(TESMORA_TEST_DATA "/nist_univ_exact.csv");
    std::string line;
    std::getline(ref, line);
    int checked = 0;
    while (std::getline(ref, line)) {
        std::istringstream row(line);
        std::string name, n, mean, sd;
        std::getline(row, name, ',');
        std::getline(row, n, ',');
        std::getline(row, mean, ',');
        std::getline(row, sd, ',');
        const std::vector<double> values = ReadNistUniv(name);
        ASSERT_EQ(static_cast<int>(values.size()), std::stoi(n)) << name;
        TVec x;
        x.SetIt(false, values);
        const double exactMean = std::stod(mean), exactSd = std::stod(sd);
        EXPECT_NEAR(x.Mean(), exactMean, 1e-14 * std::fabs(exactMean)) << name;
        EXPECT_NEAR(x.StdDev(x.Mean()), exactSd, 1e-14 * exactSd) << name;
        // The same column through StdCols, and the same row through StdRows.
        TMtx column, row1;
        column.SetIt(static_cast<int>(values.size()), 1, false, values);
        row1.SetIt(1, static_cast<int>(values.size()), false, values);
        TVec res;
        StdCols(column, res);
        EXPECT_NEAR(res[0], exactSd, 1e-14 * exactSd) << name << " StdCols";
        StdRows(row1, res);
        EXPECT_NEAR(res[0], exactSd, 1e-14 * exactSd) << name << " StdRows";
        ++checked;
    }
    EXPECT_EQ(checked, 9);
}

}  // namespace
}  // namespace Tesmora
