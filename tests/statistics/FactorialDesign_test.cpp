// Full factorial designs: the documented designs, the scale check inside the guard, and
// rejected sizes.
#include <gtest/gtest.h>

#include <vector>

#include <tesmora/Statistics.h>
#include "TestSupport.h"

namespace Tesmora {
namespace {

using Testing::RaisedMessage;

std::vector<double> Flat(const TMtx& m) { return {m.Values1D(), m.Values1D() + m.Length()}; }

TEST(FactorialDesign, TwoLevel) {
    TMtx d;
    FullFactDesign(2, d, nullptr);
    EXPECT_EQ(d.Rows(), 4);
    EXPECT_EQ(Flat(d), (std::vector<double>{0, 0, 0, 1, 1, 0, 1, 1}));
    TVec mul;
    mul.SetIt(false, {10, 20});
    FullFactDesign(2, d, &mul);
    EXPECT_EQ(Flat(d), (std::vector<double>{0, 0, 0, 10, 20, 0, 20, 10}));
    mul.SetIt(false, {1, 2, 3});
    FullFactDesign(3, d, &mul);
    TVec sums;
    d.SumRows(sums);
    EXPECT_EQ(std::vector<double>(sums.Values(), sums.Values() + 8), (std::vector<double>{0, 1, 2, 3, 3, 4, 5, 6}));
    FullFactDesign(0, d, nullptr);
    EXPECT_EQ(d.Rows(), 1);
    EXPECT_EQ(d.Cols(), 0);
}

TEST(FactorialDesign, MixedLevel) {
    TMtx d;
    TVec levels;
    levels.SetIt(false, {2, 3});
    FullFactDesign(levels, d);
    ASSERT_EQ(d.Rows(), 6);
    ASSERT_EQ(d.Cols(), 2);
    EXPECT_EQ(Flat(d), (std::vector<double>{1, 1, 2, 1, 1, 2, 2, 2, 1, 3, 2, 3}));
    levels.SetIt(false, {2.9, 2});  // truncated to 2 levels: 4 rows, every one a combination
    FullFactDesign(levels, d);
    EXPECT_EQ(Flat(d), (std::vector<double>{1, 1, 2, 1, 1, 2, 2, 2}));
}

TEST(FactorialDesign, Messages) {
    TMtx d;
    TVec mul;
    mul.SetIt(false, {1, 2, 3});
    EXPECT_EQ(RaisedMessage([&] { FullFactDesign(2, d, &mul); }), "FullFactDesign : FullFactDesign : MulVec.Length <> n");
    // The design was already sized and zeroed.
    EXPECT_EQ(d.Rows(), 4);
    EXPECT_EQ(Flat(d), std::vector<double>(8, 0.0));
    EXPECT_EQ(RaisedMessage([&] { FullFactDesign(-1, d, nullptr); }), "FullFactDesign : n must lie in 0 .. 26");
    EXPECT_EQ(RaisedMessage([&] { FullFactDesign(40, d, nullptr); }), "FullFactDesign : n must lie in 0 .. 26");
    TVec levels;
    for (auto bad : {std::vector<double>{2, 0}, std::vector<double>{NAN}, std::vector<double>{-3}})
    {
        levels.SetIt(false, bad);
        EXPECT_EQ(RaisedMessage([&] { FullFactDesign(levels, d); }), "FullFactDesign : Levels must be at least 1");
    }
    levels.SetIt(false, {1e5, 1e5});
    EXPECT_EQ(RaisedMessage([&] { FullFactDesign(levels, d); }), "FullFactDesign : the design exceeds the matrix size");
}

}  // namespace
}  // namespace Tesmora
