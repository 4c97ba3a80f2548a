// Matrix arithmetic: elementwise members over real and complex matrices, their checks and
// messages, aliasing with ConditionCheck off, and the row and column reductions (including
// their accuracy on long columns).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include <tesmora/Pellaro.h>
#include "TestSupport.h"

using namespace Tesmora;
using Tesmora::Testing::RaisedMessage;

namespace {

// Checks elementwise matrix arithmetic on small hand-computed matrices, then the reductions. Mtx
// builds operands from literal lists, and the SameValues overloads compare a result with the
// expected shape, kind and numbers, returning a message that names the first differing double.
// Several tests apply a chain of in-place calls to one matrix, so an expected value depends on the
// steps before it and reordering them changes the numbers. Raised errors are compared as exact
// text through RaisedMessage.
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double QNaN = std::numeric_limits<double>::quiet_NaN();

// Values go row by row, and a complex element takes two of them, real then imaginary: a 2x2
// complex matrix needs eight.
TMtx Mtx(int rows, int cols, bool complex, std::initializer_list<double> a) {
    TMtx m;
    m.SetIt(rows, cols, complex, a);
    return m;
}

::testing::AssertionResult SameValues(const TMtx& m, const TMtx& expected, double tol = 0) {
    // Shape and kind are compared first, so the loop below can index both matrices with one count.
    if (m.Rows() != expected.Rows() || m.Cols() != expected.Cols() || m.Complex() != expected.Complex())
        return ::testing::AssertionFailure() << "shape " << m.Rows() << "x" << m.Cols() << (m.Complex() ? "c" : "r");
    for (int i = 0; i < m.DoubleCount(); ++i) {
        const double a = m.Values1D()[i], b = expected.Values1D()[i];
        // NaN matches NaN here, although == would reject it. The tolerance is relative to the
        // expected value, so with the default 0, or where zero is expected, the numbers must be
        // equal.
        if (!((std::isnan(a) && std::isnan(b)) || a == b || std::fabs(a - b) <= tol * std::fabs(b)))
            return ::testing::AssertionFailure() << "double " << i << ": " << a << ", expected " << b;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameValues(const TVec& v, bool complex, std::initializer_list<double> expected) {
    // The expected vector is built through SetIt so that its length follows from the kind: four
    // doubles make two complex elements. The comparison has no tolerance and, unlike the matrix
    // overload, a NaN fails it.
    TVec e;
    e.SetIt(complex, expected);
    if (v.Complex() != e.Complex() || v.Length() != e.Length())
        return ::testing::AssertionFailure() << "kind/length " << v.Complex() << "/" << v.Length();
    for (int i = 0; i < v.DoubleCount(); ++i)
        if (v.Values()[i] != e.Values()[i])
            return ::testing::AssertionFailure() << "double " << i << ": " << v.Values()[i] << ", expected " << e.Values()[i];
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(MtxArith, AddSubAndElementwiseProduct) {
    TMtx a = Mtx(2, 2, false, {1, 2, 3, 4});
    const TMtx b = Mtx(2, 2, false, {10, 20, 30, 40});
    // Add must return the matrix itself, not a copy; the chained calls further down rely on that.
    EXPECT_EQ(&a.Add(b), &a);
    EXPECT_TRUE(SameValues(a, Mtx(2, 2, false, {11, 22, 33, 44})));
    a.Add(b, -0.5, 3);  // real data ignore the imaginary factor
    EXPECT_TRUE(SameValues(a, Mtx(2, 2, false, {6, 12, 18, 24})));
    // The difference is formed first: 6-10 = -4, then -4·10 = -40.
    a.Sub(b).MulElem(b);
    EXPECT_TRUE(SameValues(a, Mtx(2, 2, false, {-40, -160, -360, -640})));

    TMtx d;
    // The three-operand form writes into a default-constructed matrix, which has to take its shape
    // from the operands.
    d.Sub(b, Mtx(2, 2, false, {1, 1, 1, 1}));
    EXPECT_TRUE(SameValues(d, Mtx(2, 2, false, {9, 19, 29, 39})));

    TMtx c = Mtx(1, 2, true, {1, 1, 2, 0});
    const TMtx cb = Mtx(1, 2, true, {0, 1, 1, 1});
    // First element: 2i·i = -2, so 1+i becomes -1+i. Second: 2i·(1+i) = -2+2i, so 2 becomes 2i.
    c.Add(cb, 0, 2);  // + 2i·cb
    EXPECT_TRUE(SameValues(c, Mtx(1, 2, true, {-1, 1, 0, 2})));
    c.MulElem(cb);  // (-1+i)·i, (2i)(1+i)
    EXPECT_TRUE(SameValues(c, Mtx(1, 2, true, {-1, -1, -2, 2})));
    c.Sub(cb);
    EXPECT_TRUE(SameValues(c, Mtx(1, 2, true, {-1, -2, -3, 1})));
}

TEST(MtxArith, UncheckedAliasingUsesTheOriginalValues) {
    TMtx a = Mtx(1, 3, false, {1, 2, 3});
    // With the check on, these aliased calls would raise "Mtx = Self", or the Self = Mtx1 message
    // for the three-operand Sub.
    a.ConditionCheck = false;
    a.Add(a, 2);
    EXPECT_TRUE(SameValues(a, Mtx(1, 3, false, {3, 6, 9})));
    a.MulElem(a);
    EXPECT_TRUE(SameValues(a, Mtx(1, 3, false, {9, 36, 81})));
    a.Sub(a, Mtx(1, 3, false, {1, 1, 1}));
    EXPECT_TRUE(SameValues(a, Mtx(1, 3, false, {8, 35, 80})));
    a.Sub(a);
    EXPECT_TRUE(SameValues(a, Mtx(1, 3, false, {0, 0, 0})));
}

// One call with the exact message it must raise; Name only labels a failure. The lambdas capture
// the test's local matrices by reference, so those must outlive the table.
struct TCheckCase {
    const char* Name;
    std::function<void()> Call;
    const char* Message;
};

TEST(MtxArith, ChecksRaiseTheirMessagesAndLeaveSelfUnchanged) {
    TMtx self = Mtx(2, 2, false, {1, 2, 3, 4});
    const TMtx empty;
    // Has as many elements as self but another shape, so a test of the element count alone would
    // let it through.
    const TMtx row = Mtx(1, 4, false, {1, 2, 3, 4});
    const TMtx other = Mtx(2, 2, false, {5, 6, 7, 8});
    const TMtx wide = Mtx(2, 3, false, {1, 2, 3, 4, 5, 6});
    // Same shape as self, so for Add and Sub only the kind differs.
    const TMtx cplx = Mtx(2, 2, true, {1, 0, 2, 0, 3, 0, 4, 0});
    // Two rows and no columns: it gets past the row check and reaches the one for columns.
    const TMtx zeroCols = [] {
        TMtx m;
        m.Size(2, 0, false);
        return m;
    }();
    // Messages are compared whole, including the trailing space in the "Sub3 empty" text. "Sub3
    // cols" also fixes the order of checks: its operands differ in both columns and kind, and the
    // column message must win.
    const TCheckCase cases[] = {
        {"Add empty", [&] { self.Add(empty); }, "Mtx.Rows = 0"},
        {"Add no cols", [&] { self.Add(zeroCols); }, "Mtx.Cols = 0"},
        {"Add rows", [&] { self.Add(row); }, "Mtx.Rows <> Rows"},
        {"Add cols", [&] { self.Add(wide); }, "Mtx.Cols <> Cols"},
        {"Add kind", [&] { self.Add(cplx); }, "Mtx.Complex <> Complex"},
        {"Add alias", [&] { self.Add(self); }, "Mtx = Self"},
        {"Sub kind", [&] { self.Sub(cplx); }, "Mtx.Complex <> Complex"},
        {"Sub alias", [&] { self.Sub(self); }, "Mtx = Self"},
        {"Sub3 empty", [&] { self.Sub(empty, empty); }, "Mtx1.Rows*Mtx1.Cols = 0 "},
        {"Sub3 rows", [&] { self.Sub(wide, row); }, "Mtx1.Rows <> Mtx2.Rows"},
        {"Sub3 cols", [&] { self.Sub(wide, cplx); }, "Mtx1.Cols <> Mtx2.Cols"},
        {"Sub3 kind", [&] { self.Sub(cplx, self); }, "Mtx1.Complex <> Mtx2.Complex"},
        {"Sub3 alias", [&] { self.Sub(other, self); }, "(Self = Mtx1) or (Self = Mtx2)"},
        {"MulElem empty", [&] { self.MulElem(empty); }, "Length = 0"},
        {"MulElem kind", [&] { self.MulElem(cplx); }, "Complex <> Vec.Complex"},
        {"MulElem count", [&] { self.MulElem(wide); }, "Mtx.Rows*Mtx.Cols <> Rows*Cols"},
        {"MulElem alias", [&] { self.MulElem(self); }, "Mtx = Self"},
        {"SqrElem alias", [&] { self.SqrElem(self); }, "Mtx = Self"},
        {"Sum complex", [&] { (void)cplx.Sum(); }, "Complex = True"},
    };
    for (const auto& c : cases) {
        // Taken afresh for each case, so a call that changes self before raising is caught under
        // its own name.
        const TMtx before = self;
        EXPECT_EQ(RaisedMessage(c.Call), c.Message) << c.Name;
        EXPECT_TRUE(SameValues(self, before)) << c.Name;
    }
    // The same calls with ConditionCheck off never raise and leave mismatched operands alone.
    self.ConditionCheck = false;
    self.Add(row).Add(cplx).Sub(wide).MulElem(cplx).MulElem(empty).Sub(row, cplx);
    EXPECT_TRUE(SameValues(self, Mtx(2, 2, false, {1, 2, 3, 4})));
}

TEST(MtxArith, ScalingOffsetsAndElementwiseFunctions) {
    TMtx a = Mtx(1, 4, false, {1, -2, 0, 4});
    // Sign negates rather than giving -1, 0 or 1: -2 becomes -4, then -3, then 3.
    a.Scale(2).Offset(1).Sign();
    EXPECT_TRUE(SameValues(a, Mtx(1, 4, false, {-3, 3, -1, -9})));
    a.Scale(TCplx{-1, 5});  // real data take the real part
    EXPECT_TRUE(SameValues(a, Mtx(1, 4, false, {3, -3, 1, 9})));
    a.SqrtElem();
    // The root of -3 is NaN, and the logarithm below carries it on.
    EXPECT_TRUE(SameValues(a, Mtx(1, 4, false, {std::sqrt(3.0), QNaN, 1, 3})));
    a.Ln();
    EXPECT_TRUE(SameValues(a, Mtx(1, 4, false, {std::log(std::sqrt(3.0)), QNaN, 0, std::log(3.0)}), 1e-15));

    TMtx inv = Mtx(1, 4, false, {4, 0, -1e-9, QNaN});
    // Magnitudes below the threshold are replaced by it with the sign kept: -1e-9 counts as -1e-6
    // and gives -1e6, zero counts as positive, and NaN passes through.
    inv.InvElem(1e-6);
    EXPECT_TRUE(SameValues(inv, Mtx(1, 4, false, {0.25, 1e6, -1e6, QNaN})));

    TMtx sq;
    sq.SqrElem(Mtx(1, 2, true, {1, 2, 0, 1}));
    EXPECT_TRUE(SameValues(sq, Mtx(1, 2, true, {-3, 4, -1, 0})));
    sq.SqrElem(TMtx());  // an empty source leaves Self as it was
    EXPECT_EQ(sq.Cols(), 2);

    TMtx c = Mtx(1, 2, true, {1, 2, -4, 0});
    // i·(1+2i) = -2+i, and the real offset touches only the real part, giving -1+i.
    c.Scale(TCplx{0, 1}).Offset(1);
    EXPECT_TRUE(SameValues(c, Mtx(1, 2, true, {-1, 1, 1, -4})));
    c.SqrtElem();
    TMtx expected = Mtx(1, 2, true, {0, 0, 0, 0});
    const std::complex<double> r0 = std::sqrt(std::complex<double>(-1, 1)), r1 = std::sqrt(std::complex<double>(1, -4));
    expected.CValues1D()[0] = TCplx{r0.real(), r0.imag()};
    expected.CValues1D()[1] = TCplx{r1.real(), r1.imag()};
    EXPECT_TRUE(SameValues(c, expected, 1e-15));

    // In place, a complex threshold bounds |z|^2: |0.1i|^2 = 0.01 < 0.04 gives |1/z| = 5.
    TMtx ci = Mtx(1, 2, true, {0, 0.1, 2, 0});
    // The cap is 1/sqrt(0.04) = 5, where the plain inverse of 0.1i would be -10i; the direction is
    // kept. The element 2 has |z|^2 = 4, above the threshold, so it inverts normally.
    ci.InvElem(0.04);
    EXPECT_NEAR(ci.CValues1D()[0].Im, -5, 1e-15);
    EXPECT_EQ(ci.CValues1D()[1].Re, 0.5);
}

TEST(MtxArith, SumsAndMeansOfRowsAndColumns) {
    const TMtx a = Mtx(2, 3, false, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(a.Sum(), 21);
    EXPECT_TRUE(std::isnan(TMtx().Sum()));
    // Reused for results of different length and kind, so each reduction has to set both itself.
    TVec v;
    // SumCols gives one sum per column (1+4 = 5), SumRows one per row (1+2+3 = 6).
    a.SumCols(v);
    EXPECT_TRUE(SameValues(v, false, {5, 7, 9}));
    a.SumRows(v);
    EXPECT_TRUE(SameValues(v, false, {6, 15}));
    a.MeanCols(v);
    EXPECT_TRUE(SameValues(v, false, {2.5, 3.5, 4.5}));
    a.MeanRows(v);
    EXPECT_TRUE(SameValues(v, false, {2, 5}));

    const TMtx c = Mtx(2, 2, true, {1, 1, 2, 0, 3, -1, 4, 2});
    c.SumCols(v);
    EXPECT_TRUE(SameValues(v, true, {4, 0, 6, 2}));
    c.SumRows(v);
    EXPECT_TRUE(SameValues(v, true, {3, 1, 7, 1}));
    c.MeanRows(v);
    EXPECT_TRUE(SameValues(v, true, {1.5, 0.5, 3.5, 0.5}));

    TMtx noRows;
    // Three columns without rows still give three sums, each zero, and v turns from complex back
    // to real.
    noRows.Size(0, 3, false);
    noRows.SumCols(v);
    EXPECT_TRUE(SameValues(v, false, {0, 0, 0}));
}

TEST(MtxArith, LongColumnSumsStayAccurate) {
    // 10^5 rows of 1e8 ± noise: a naive running sum is off by ~1e-6 in the mean, the blocked pairwise sum
    // stays within a few ulp of the exact mean.
    constexpr int rows = 100000, cols = 3;
    TMtx m;
    m.Size(rows, cols, false);
    // The fixed seed makes the data the same on each run.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> noise(-1, 1);
    long double exact[cols] = {0, 0, 0};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Rounded to double before it goes into both the matrix and the reference, so both sum
            // identical terms.
            const double x = 1e8 * (c + 1) + noise(rng);
            m.Values(r)[c] = x;
            exact[c] += x;
        }
    TVec means;
    m.MeanCols(means);
    // The tolerance grows with the column because its values do: near 1e8 doubles lie about 1.5e-8
    // apart, so 4e-8 is under three steps.
    for (int c = 0; c < cols; ++c)
        EXPECT_NEAR(means.Values()[c], static_cast<double>(exact[c] / rows), 4e-8 * (c + 1)) << c;
}
