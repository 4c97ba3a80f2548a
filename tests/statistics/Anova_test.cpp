#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <tesmora/Math387.h>
#include <tesmora/Pellaro.h>
#include <tesmora/Probabilities.h>
#include <tesmora/Regress.h>
#include "TestSupport.h"

namespace Tesmora {
namespace {

using Testing::RaisedMessage;
using Testing::Vec;
using Testing::Mtx;

TEST(ANOVA1, DecisionRuleCases) {
    struct TCase {
        const char* Name;
        TMtx Data;
        double F;
        double P;
    };
    const TCase cases[] = {
        {"identical columns", Mtx(3, 3, {1, 1, 1, 4, 4, 4, 2, 2, 2}), 0, 1},
        {"constant columns, different", Mtx(2, 3, {1, 2, 3, 1, 2, 3}), INF, 0},
        {"all equal", Mtx(2, 2, {5, 5, 5, 5}), 0, 1},
    };
    for (const TCase& c : cases) {
        double p = -1;
        const TAnova1Table t = ANOVA1(c.Data, p);
        EXPECT_EQ(t.F, c.F) << c.Name;
        EXPECT_EQ(p, c.P) << c.Name;
    }
}

TEST(ANOVA1, VectorFormMatchesMatrixFormAndTextbookValues) {
    // Groups as columns: {1, 2}, {4, 6}, {8, 9}.
    const TMtx m = Mtx(2, 3, {1, 4, 8, 2, 6, 9});
    double pm = 0, pv = 0;
    const TAnova1Table tm = ANOVA1(m, pm, 0.05);
    const TAnova1Table tv = ANOVA1(Vec({1, 2, 4, 6, 8, 9}), Vec({0, 0, 1, 1, 2, 2}), pv, 0.05);
    // Means 1.5, 5, 8.5, grand 5: SSB = 2·(12.25 + 0 + 12.25) = 49; SSW = 0.5 + 2 + 0.5 = 3.
    for (const TAnova1Table& t : {tm, tv}) {
        EXPECT_DOUBLE_EQ(t.SSBetween, 49);
        EXPECT_DOUBLE_EQ(t.SSWithin, 3);
        EXPECT_DOUBLE_EQ(t.SSTotal, 52);
        EXPECT_EQ(t.DFBetween, 2);
        EXPECT_EQ(t.DFWithin, 3);
        EXPECT_EQ(t.DFTotal, 5);
        EXPECT_DOUBLE_EQ(t.F, 24.5);
        EXPECT_DOUBLE_EQ(t.FCrit, FCDFInv(0.95, 2, 3));
    }
    EXPECT_NEAR(pm, 0.013857244079286395, 1e-15 * pm);  // R (scripts/refdata/ftest_ref.R)
    EXPECT_DOUBLE_EQ(pv, pm);
    // Fractional group numbers are truncated; a number between them that no observation carries
    // (1) is no group.
    double pe = 0;
    const TAnova1Table te = ANOVA1(Vec({1, 2, 8, 9}), Vec({0.7, 0.2, 2.9, 2}), pe);
    EXPECT_DOUBLE_EQ(te.SSBetween, 49);
    EXPECT_EQ(te.DFBetween, 1);
    EXPECT_EQ(te.DFWithin, 2);
}

// The groups are the group numbers that occur, whatever their size: every row's numbers make the
// same partition as the compact numbers beside it, so the tables are the same. Memory and time
// follow the data (numbers of 1e9 and 1e300 once needed a table that large, or failed to get
// one), and a number nobody carries adds no degree of freedom (0, 0, 5, 5 once gave DFBetween 5
// and a negative F).
TEST(ANOVA1, GroupNumbersNameTheGroupsThatOccur) {
    struct TCase {
        const char* Name;
        std::vector<double> Data, Group, Compact;
    };
    std::vector<double> many, sparse, spread, compact;
    for (int i = 0; i < 1000; ++i) {
        many.push_back(std::sin(0.37 * i) + 0.1 * (i % 7));
        compact.push_back(i % 7);
        sparse.push_back(3.0 * (i % 7));     // gaps, within a direct table's reach
        spread.push_back(1e12 * (i % 7) + 0.5);  // sorted
    }
    const TCase cases[] = {
        {"a gap", {1, 2, 3, 4}, {0, 0, 5, 5}, {0, 0, 1, 1}},
        {"1e7", {1, 2, 3, 4}, {0, 0, 1e7, 1e7}, {0, 0, 1, 1}},
        {"1e9", {1, 2, 3, 4}, {0, 0, 1e9, 1e9}, {0, 0, 1, 1}},
        {"1e300 before 3", {1, 2, 3, 4}, {1e300, 1e300, 3.7, 3.2}, {1, 1, 0, 0}},
        {"2^53 and fractions", {1, 2, 3, 4, 7}, {5.9, 5.1, 0x1p53, 0x1p53, 5}, {0, 0, 1, 1, 0}},
        {"1000 observations, gaps", many, sparse, compact},
        {"1000 observations, spread", many, spread, compact},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TVec data, group, reference;
        data.CopyFromArray(c.Data);
        group.CopyFromArray(c.Group);
        reference.CopyFromArray(c.Compact);
        double p = -1, q = -1;
        const TAnova1Table t = ANOVA1(data, group, p);
        const TAnova1Table r = ANOVA1(data, reference, q);
        EXPECT_EQ(t.DFBetween, r.DFBetween);
        EXPECT_EQ(t.DFWithin, r.DFWithin);
        EXPECT_DOUBLE_EQ(t.SSBetween, r.SSBetween);
        EXPECT_DOUBLE_EQ(t.SSWithin, r.SSWithin);
        EXPECT_DOUBLE_EQ(t.F, r.F);
        EXPECT_DOUBLE_EQ(p, q);
        EXPECT_GT(t.F, 0);
    }
    // The first row by hand: groups {1, 2} and {3, 4}, SSB = 4, SSW = 1 on 1 and 2 degrees.
    double p = 0;
    const TAnova1Table t = ANOVA1(Vec({1, 2, 3, 4}), Vec({0, 0, 5, 5}), p);
    EXPECT_EQ(t.DFBetween, 1);
    EXPECT_EQ(t.DFWithin, 2);
    EXPECT_DOUBLE_EQ(t.SSBetween, 4);
    EXPECT_DOUBLE_EQ(t.F, 8);
}

// Degenerate layouts give NaN where a quantity is undefined, and it is the library's positive
// NaN (0/0 on the processor is a NaN with the sign bit set): no observations at all, one group,
// one column.
TEST(ANOVA, DegenerateLayoutsGivePositiveNaN) {
    const auto positiveNaN = [](double X) { return std::isnan(X) && !std::signbit(X); };
    double p = 0;
    const TAnova1Table empty = ANOVA1(TVec(), TVec(), p);
    EXPECT_TRUE(positiveNaN(p));
    for (double f : {empty.SSBetween, empty.SSWithin, empty.SSTotal, empty.MSBetween, empty.MSWithin, empty.F,
                     empty.FCrit})
        EXPECT_TRUE(positiveNaN(f));
    const TAnova1Table oneGroup = ANOVA1(Vec({1, 2, 4}), Vec({3, 3, 3}), p);
    EXPECT_EQ(oneGroup.DFBetween, 0);
    EXPECT_TRUE(positiveNaN(oneGroup.MSBetween));
    EXPECT_TRUE(positiveNaN(oneGroup.FCrit));
    const TAnova1Table oneColumn = ANOVA1(Mtx(3, 1, {1, 2, 4}), p);
    EXPECT_TRUE(positiveNaN(oneColumn.MSBetween));
    double p1 = 0, p2 = 0, p3 = 0;
    const TAnova2Table t = ANOVA2(Mtx(2, 1, {1, 2}), p1, p2, p3, 1);
    EXPECT_TRUE(positiveNaN(t.MSCols));
    EXPECT_TRUE(positiveNaN(t.MSError));
    EXPECT_TRUE(positiveNaN(p2));
}

// F-test p-values against R (scripts/refdata/ftest_ref.R) down to 1e-288. ANOVA1: column j of an
// R x C matrix (R odd) is Base[j] + S·t_i, t_i = i − (R + 1)/2, so group means and deviations are
// exact; the vector form gets the same data with group numbers far apart. ANOVA2: three row
// levels, four column levels, R replications; cell (i, j), replication k holds
// 10 + A·u_i + B·v_j + G·w_i·x_j + S·d_k with the contrasts u, v, w, x, d below.
TEST(ANOVA, SignificanceAgreesWithRDownTo1e288) {
    struct TOneWay {
        std::vector<double> Base;
        int R;
        double S, F, P;
    };
    const TOneWay oneWay[] = {
        {{0, 1, 3}, 5, 2, 1.1666666666666667, 0.34435331733467733},
        {{0, 1, 3}, 5, 0.0009765625, 4893354.666666667, 3.3983189856264174e-36},
        {{0, 1, 3, 4, 7}, 9, 0.000244140625, 150994944, 5.5331263127354536e-143},
        {{0, 1, 3, 4, 7}, 31, 0.00390625, 184320, 1.0197899352287822e-275},
        {{0, 1, 3, 4, 7, 9, 12}, 41, 0.03125, 5600.6530612244896, 2.4907951902075686e-288},
    };
    for (const TOneWay& c : oneWay) {
        SCOPED_TRACE("ANOVA1, p = " + std::to_string(c.P));
        const int cols = static_cast<int>(c.Base.size());
        TMtx m;
        m.Size(c.R, cols, false);
        TVec data, group;
        data.Size(c.R * cols, false);
        group.Size(c.R * cols, false);
        for (int i = 0; i < c.R; ++i)
            for (int j = 0; j < cols; ++j) {
                const double x = c.Base[static_cast<std::size_t>(j)] + c.S * (i - (c.R + 1) / 2);
                m.Values(i)[j] = x;
                data.Values()[i * cols + j] = x;
                group.Values()[i * cols + j] = 1e9 * j + 0.5;
            }
        double pm = -1, pv = -1;
        const TAnova1Table tm = ANOVA1(m, pm);
        const TAnova1Table tv = ANOVA1(data, group, pv);
        EXPECT_NEAR(tm.F, c.F, 4 * EPS * c.F);
        EXPECT_NEAR(tv.F, c.F, 4 * EPS * c.F);
        EXPECT_NEAR(pm, c.P, 1e-12 * c.P);
        EXPECT_NEAR(pv, c.P, 1e-12 * c.P);
    }

    struct TTwoWay {
        double A, B, G;
        int R;
        double S, P1, P2, P3;
    };
    const TTwoWay twoWay[] = {
        {1, 1, 1, 3, 2, 0.068719476735999985, 1.0409736541687517e-05, 0.024811228520010085},
        {1, 1, 1, 3, 0.000244140625, 2.0107632451755531e-87, 2.557866651551654e-97, 3.4430827853090978e-91},
        {2, 1, 3, 5, 3.814697265625e-06, 8.157443371201611e-264, 1.2846276755724096e-269, 3.3124313075456689e-281},
        {4, 1, 9.5367431640625e-07, 1, 0, 4.9591167925289903e-39, 1.0532429383354765e-37, NAN},
        {1, 0.00390625, 5.9604644775390625e-08, 1, 0, 1.2107218731765808e-42, 1.767048427139649e-30, NAN},
    };
    const double u[3] = {-1, 0, 1}, v[4] = {-3, -1, 1, 3}, w[3] = {1, -2, 1}, x[4] = {1, -1, -1, 1};
    for (const TTwoWay& c : twoWay) {
        SCOPED_TRACE("ANOVA2, p = " + std::to_string(c.P1));
        TMtx m;
        m.Size(3 * c.R, 4, false);
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < c.R; ++k)
                for (int j = 0; j < 4; ++j)
                    m.Values(i * c.R + k)[j] =
                        10 + c.A * u[i] + c.B * v[j] + c.G * w[i] * x[j] + c.S * (k - (c.R - 1) / 2);
        double p1 = -1, p2 = -1, p3 = -1;
        ANOVA2(m, p1, p2, p3, c.R);
        EXPECT_NEAR(p1, c.P1, 1e-12 * c.P1);
        EXPECT_NEAR(p2, c.P2, 1e-12 * c.P2);
        if (c.R > 1) {
            EXPECT_NEAR(p3, c.P3, 1e-12 * c.P3);
        }
    }
}

TEST(ANOVA1, ComplexDataUseModuli) {
    TMtx c;
    c.SetIt(2, 2, true, {0, 1, 0, 3, 0, 1, 0, 3});  // columns i, 3i: constant within
    double p = 0;
    const TAnova1Table t = ANOVA1(c, p);
    EXPECT_DOUBLE_EQ(t.SSBetween, 4);
    EXPECT_EQ(t.SSWithin, 0);
    EXPECT_EQ(t.F, INF);
}

TEST(ANOVA1, MessagesAndBadGroupNumbers) {
    double p = 0;
    EXPECT_EQ(RaisedMessage([&] { ANOVA1(Vec({1, 2}), Vec({0}), p); }), "ANOVA1: Data.Length <> Group.Length");
    TVec g;
    g.SetIt(true, {0, 0});
    EXPECT_EQ(RaisedMessage([&] { ANOVA1(Vec({1}), g, p); }), "ANOVA1: GroupIndex.Complex = true");
    for (double bad : {-1.0, double(NAN), INF, -INF})
        EXPECT_EQ(RaisedMessage([&] { ANOVA1(Vec({1, 2}), Vec({0, bad}), p); }), "ANOVA1: Group number out of range");
    // NaN data: NaN results, no error.
    const TAnova1Table t = ANOVA1(Vec({1, NAN, 3, 4}), Vec({0, 0, 1, 1}), p);
    EXPECT_TRUE(std::isnan(t.F));
    EXPECT_TRUE(std::isnan(p));
}

TEST(ANOVA2, WithAndWithoutReplications) {
    // 2 row levels x 3 column levels, 2 replications (rows 0-1 level 0, rows 2-3 level 1).
    const TMtx d = Mtx(4, 3, {4, 6, 9, 5, 7, 8, 2, 5, 6, 3, 4, 9});
    double p1 = 0, p2 = 0, p3 = -7;
    const TAnova2Table t = ANOVA2(d, p1, p2, p3, 2);
    // Reference in exact rational arithmetic: 25/3, 122/3, 2/3, 7.
    EXPECT_DOUBLE_EQ(t.SSRows, 25.0 / 3);
    EXPECT_DOUBLE_EQ(t.SSCols, 122.0 / 3);
    EXPECT_DOUBLE_EQ(t.SSInter, 2.0 / 3);
    EXPECT_DOUBLE_EQ(t.SSError, 7);
    EXPECT_DOUBLE_EQ(t.SSTotal, t.SSRows + t.SSCols + t.SSInter + t.SSError);
    EXPECT_EQ(t.DFRows, 1);
    EXPECT_EQ(t.DFCols, 2);
    EXPECT_EQ(t.DFInter, 2);
    EXPECT_EQ(t.DFError, 6);
    EXPECT_EQ(t.DFTotal, 11);
    EXPECT_DOUBLE_EQ(t.FRows, t.MSRows / t.MSError);
    EXPECT_DOUBLE_EQ(t.FCols, t.MSCols / t.MSError);
    EXPECT_DOUBLE_EQ(t.FInter, t.MSInter / t.MSError);
    EXPECT_DOUBLE_EQ(p1, 1 - FCDF(t.FRows, 1, 6));
    EXPECT_DOUBLE_EQ(p3, 1 - FCDF(t.FInter, 2, 6));
    EXPECT_DOUBLE_EQ(t.FCritCols, FCDFInv(0.95, 2, 6));

    double q3 = -7;
    const TAnova2Table u = ANOVA2(Mtx(2, 3, {4, 6, 9, 2, 5, 6}), p1, p2, q3, 1);
    EXPECT_EQ(q3, -7);  // not written without replications
    EXPECT_TRUE(std::isnan(u.SSInter) && std::isnan(u.DFInter) && std::isnan(u.MSInter) && std::isnan(u.FInter) &&
                std::isnan(u.FCritInter));
    EXPECT_EQ(u.DFError, 2);
    EXPECT_NEAR(u.SSRows + u.SSCols + u.SSError, u.SSTotal, 1e-13);
}

// Small integer effects on a common offset of 1e8: the data are exact doubles, but their means
// (1e8 + 31/9, cell means in thirds) are not, so a mean rounded to double moves every deviation
// by up to half an ulp of 1e8 (7.5e-9), about 8 digits of the effect sums of squares. The sums
// of squares do not depend on the offset; their exact values (rational arithmetic on the small
// integers) are in the table, and each is reached to a few ulps.
TEST(ANOVA2, LargeCommonOffsetKeepsTheSumsOfSquares) {
    struct TCase {
        const char* Name;
        int Rows, Cols, Replications;
        std::vector<double> Effects;  // row-major, added to the offset
        double SSRows, SSCols, SSInter, SSError, SSTotal;
    };
    const TCase cases[] = {
        {"2 x 3 cells, 3 replications", 6, 3, 3,
         {1, 3, 0, 2, 5, 2, 4, 6, 3, 2, 7, 1, 2, 8, 1, 5, 6, 4},
         50.0 / 9, 481.0 / 9, 31.0 / 9, 28, 814.0 / 9},
        {"3 x 3 cells, no replications", 3, 3, 1, {4, 1, 2, 0, 5, 3, 2, 2, 6}, 14.0 / 9, 38.0 / 9, NAN, 214.0 / 9, 266.0 / 9},
    };
    const double offset = 1e8;
    for (const TCase& c : cases) {
        TMtx data;
        data.Size(c.Rows, c.Cols, false);
        for (int i = 0; i < c.Rows; ++i)
            for (int j = 0; j < c.Cols; ++j) data.Values(i)[j] = offset + c.Effects[static_cast<std::size_t>(i * c.Cols + j)];
        double p1, p2, p3;
        const TAnova2Table t = ANOVA2(data, p1, p2, p3, c.Replications);
        const struct {
            const char* Name;
            double Got, Exact;
        } sums[] = {{"SSRows", t.SSRows, c.SSRows},
                    {"SSCols", t.SSCols, c.SSCols},
                    {"SSInter", t.SSInter, c.SSInter},
                    {"SSError", t.SSError, c.SSError},
                    {"SSTotal", t.SSTotal, c.SSTotal}};
        for (const auto& s : sums)
            if (std::isnan(s.Exact)) {
                EXPECT_TRUE(std::isnan(s.Got)) << c.Name << " " << s.Name;
            } else {
                EXPECT_NEAR(s.Got, s.Exact, 4e-15 * s.Exact) << c.Name << " " << s.Name;
            }
    }
}

TEST(ANOVA2, Messages) {
    double p1, p2, p3;
    TMtx d;
    d.Size(7, 2, false).SetVal(1.0);
    EXPECT_EQ(RaisedMessage([&] { ANOVA2(d, p1, p2, p3, 2); }), "ANOVA2: (Data.Rows mod Replications) <> 0");
    EXPECT_EQ(RaisedMessage([&] { ANOVA2(d, p1, p2, p3, 0); }), "ANOVA2: Replications <= 0");
    TMtx c;
    c.SetIt(1, 1, true, {1, 1});
    EXPECT_EQ(RaisedMessage([&] { ANOVA2(c, p1, p2, p3, 1); }), "ANOVA2: Data.Complex = true");
}

}  // namespace
}  // namespace Tesmora
