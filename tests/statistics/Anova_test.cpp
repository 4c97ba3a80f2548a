#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Math387.h"
#include "Pellaro.h"
#include "Probabilities.h"
#include "Regress.h"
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
    EXPECT_DOUBLE_EQ(pm, 1 - FCDF(24.5, 2, 3));
    EXPECT_DOUBLE_EQ(pv, pm);
    // Fractional group numbers are truncated; an empty group (1) adds nothing but a degree of freedom.
    double pe = 0;
    const TAnova1Table te = ANOVA1(Vec({1, 2, 8, 9}), Vec({0.7, 0.2, 2.9, 2}), pe);
    EXPECT_DOUBLE_EQ(te.SSBetween, 49);
    EXPECT_EQ(te.DFBetween, 2);
    EXPECT_EQ(te.DFWithin, 1);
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
    for (double bad : {-1.0, NAN, 1e300})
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
