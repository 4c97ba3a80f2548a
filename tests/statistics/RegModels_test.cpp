#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <tesmora/Math387.h>
#include <tesmora/Pellaro.h>
#include <tesmora/RegModels.h>
#include "TestSupport.h"

namespace Tesmora {
namespace {

using Testing::RaisedMessage;
using Testing::Vec;

TEST(RegModels, EvaluatorsAndDerivatives) {
    const std::vector<double> b{3, 2};
    EXPECT_EQ(LineEval(b, 4), 11);
    EXPECT_DOUBLE_EQ(PowerEval(b, 4), 48);
    EXPECT_DOUBLE_EQ(ExpEval(b, 0.5), 3 * std::exp(1.0));
    const TVec x = Vec({1, 2, 4});
    TVec y;
    LineEval(b, x, y);
    EXPECT_EQ(y[2], 11);
    PowerEval(b, x, y);
    EXPECT_NEAR(y[2], 48, 1e-12);
    ExpEval(b, x, y);
    EXPECT_NEAR(y[1], 3 * std::exp(4.0), 1e-10);
    TVec g;
    g.Size(2, false);
    LineDeriv(nullptr, 7, 0, b, g);
    EXPECT_EQ(g[0], 1);
    EXPECT_EQ(g[1], 7);
    PowerDeriv(nullptr, 1, 6, b, g);
    EXPECT_EQ(g[0], 2);
    EXPECT_EQ(g[1], 0);
    ExpDeriv(nullptr, 2, 6, b, g);
    EXPECT_EQ(g[0], 2);
    EXPECT_EQ(g[1], 12);
    EXPECT_EQ(RaisedMessage([] { LineEval(std::vector<double>{1}, 2.0); }), "Length(B) < 2");
}

TEST(RegModels, PowerAndExponentialFits) {
    TVec b = Vec({9, 9});
    PowerFit(b, Vec({1, 2, 3, 4, 5}), Vec({3, 12, 27, 48, 75}));
    EXPECT_NEAR(b[0], 3, 1e-13);
    EXPECT_NEAR(b[1], 2, 1e-13);
    // Points with x = 0 or y <= 0 are skipped without affecting the others.
    TVec c;
    PowerFit(c, Vec({0, 1, 2, -1, 3, 4, 5}), Vec({5, 3, 12, 7, 27, 48, 75}));
    EXPECT_NEAR(c[0], 3, 1e-13);
    EXPECT_NEAR(c[1], 2, 1e-13);
    TVec e;
    ExpFit(e, Vec({0, 1, 2, 3}), Vec({2, 2 * std::exp(0.5), 0, 2 * std::exp(1.5)}));
    EXPECT_NEAR(e[0], 2, 1e-13);
    EXPECT_NEAR(e[1], 0.5, 1e-13);
    // Weights scale the y² weights.
    TVec w = Vec({1, 2, 3, 4, 5});
    PowerFit(b, Vec({1, 2, 3, 4, 5}), Vec({3, 12, 27, 48, 75}), &w);
    EXPECT_NEAR(b[1], 2, 1e-13);
    // The length message is raised directly as the library exception.
    try {
        PowerFit(b, Vec({1, 2}), Vec({1}));
        ADD_FAILURE();
    } catch (const Exception& ex) {
        EXPECT_STREQ(ex.what(), "X.Lenght <> Y.Length");
    }
    EXPECT_EQ(RaisedMessage([&] { ExpFit(b, Vec({1, 2}), Vec({1})); }), "X.Lenght <> Y.Length");
}

// The log-linear fits on input with no answer: no point the transform can take gives NaN
// coefficients (never B as it was), and so does a NaN anywhere in X or Y: a missing value is not
// a point outside the transform's domain, and leaving it out would hide it in a number; complex data, weights of another length and negative
// weights raise the fit's own message before B changes.
TEST(RegModels, LogLinearFitsWithoutAnAnswer) {
    using TFit = void (*)(TVec&, const TVec&, const TVec&, const TVec*);
    TVec complexX;
    complexX.SetIt(true, {1, 0, 2, 0});
    const TVec x = Vec({1, 2});
    const TVec nonPositiveX = Vec({-1, 0});
    const TVec y = Vec({2, 5});
    const TVec x3 = Vec({1, 2, 3});
    const TVec xWithNaN = Vec({1, NAN, 3});
    const TVec shortWeights = Vec({1});
    const TVec negativeWeights = Vec({1, -1});
    struct TCase {
        const char* Name;
        TFit Fit;
        const TVec* X;
        TVec Y;
        const TVec* Weights;
        const char* Message;  // null: NaN coefficients
    };
    const TCase cases[] = {
        {"ExpFit, no y > 0", ExpFit, &x, Vec({0, -1}), nullptr, nullptr},
        {"PowerFit, no y > 0", PowerFit, &x, Vec({-3, 0}), nullptr, nullptr},
        {"PowerFit, no x > 0 where y > 0", PowerFit, &nonPositiveX, y, nullptr, nullptr},
        {"PowerFit, no data", PowerFit, nullptr, TVec(), nullptr, nullptr},
        {"PowerFit, a NaN y", PowerFit, &x3, Vec({2, NAN, 5}), nullptr, nullptr},
        {"ExpFit, a NaN y", ExpFit, &x3, Vec({2, NAN, 5}), nullptr, nullptr},
        {"PowerFit, a NaN x", PowerFit, &xWithNaN, Vec({2, 4, 5}), nullptr, nullptr},
        {"ExpFit, a NaN x", ExpFit, &xWithNaN, Vec({2, 4, 5}), nullptr, nullptr},
        {"ExpFit, complex X", ExpFit, &complexX, y, nullptr, "ExpFit: X.Complex or Y.Complex or Weights.Complex"},
        {"PowerFit, complex X", PowerFit, &complexX, y, nullptr, "PowerFit: X.Complex or Y.Complex or Weights.Complex"},
        {"ExpFit, short weights", ExpFit, &x, y, &shortWeights, "ExpFit: Weights.Length <> X.Length"},
        {"PowerFit, a negative weight", PowerFit, &x, y, &negativeWeights, "PowerFit: Weights < 0"},
        {"ExpFit, a negative weight", ExpFit, &x, y, &negativeWeights, "ExpFit: Weights < 0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TVec empty;
        const TVec& cx = c.X != nullptr ? *c.X : empty;
        TVec b = Vec({7, 8});
        if (c.Message != nullptr) {
            EXPECT_EQ(RaisedMessage([&] { c.Fit(b, cx, c.Y, c.Weights); }), c.Message);
            EXPECT_EQ(b[0], 7);
            EXPECT_EQ(b[1], 8);
        } else {
            c.Fit(b, cx, c.Y, c.Weights);
            ASSERT_EQ(b.Length(), 2);
            for (int k = 0; k < 2; ++k) EXPECT_TRUE(std::isnan(b[k]) && !std::signbit(b[k])) << k;
        }
    }
}

TEST(RegModels, MultipleLinearModel) {
    EXPECT_EQ(MulLinEval(std::vector<double>{1, 2}, Vec({3, 4}), false), 11);
    EXPECT_EQ(MulLinEval(std::vector<double>{1, 2}, Vec({NAN, 4}), true), 9);
    TMtx a;
    a.SetIt(3, 2, false, {1, 0, 0, 1, 2, 3});
    TVec y;
    MulLinEval(std::vector<double>{1, 2, 3}, a, y, true);
    EXPECT_EQ(y[0], 3);
    EXPECT_EQ(y[1], 4);
    EXPECT_EQ(y[2], 14);
    MulLinEval(std::vector<double>{2, 3}, a, y, false);
    EXPECT_EQ(y[2], 13);
    TVec b, bw;
    MulLinFit(b, a, Vec({3, 4, 14}), true);
    EXPECT_NEAR(b[2], 3, 1e-14);
    const TVec w = Vec({1, 2, 3});
    MulLinFit(bw, a, Vec({3, 4, 14}), true, &w);
    EXPECT_NEAR(bw[1], 2, 1e-14);
}

}  // namespace
}  // namespace Tesmora
