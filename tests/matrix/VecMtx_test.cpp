// Vector and matrix objects: sizing and capacity rules, kind switch, copying, access, checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tesmora/Pellaro.h>
#include <tesmora/Strings.h>
#include "matrix/detail/Memory.h"
#include "TestSupport.h"

using namespace Tesmora;
using Tesmora::Testing::RaisedMessage;

TEST(VecSizing, KindSwitchReinterpretsTheSameDoubles) {
    TVec v;
    v.Size(10, false);
    for (int i = 0; i < 10; ++i) v.Values()[i] = i;
    const double* storage = v.Values();
    v.SetComplex(true);
    EXPECT_EQ(v.Length(), 5);
    EXPECT_EQ(v.Values(), storage);
    EXPECT_EQ(v.CValues()[2].Re, 4.0);
    EXPECT_EQ(v.CValues()[2].Im, 5.0);
    v.SetComplex(false);
    EXPECT_EQ(v.Length(), 10);

    TVec odd;
    odd.Size(3, false);
    odd.SetComplex(true);
    EXPECT_EQ(odd.Length(), 1);
}

TEST(VecSizing, SmallResizesAndKindSwitchesNeverMoveStorage) {
    TVec v;
    v.Size(1, false);
    const double* storage = v.Values();
    for (int len : {0, 17, 1024, 3, 512}) {
        v.SetLength(len);
        EXPECT_EQ(v.Values(), storage) << "length " << len;
    }
    v.SetComplex(true).SetLength(512).SetComplex(false).SetLength(1000);
    EXPECT_EQ(v.Values(), storage);
    EXPECT_EQ(v.Capacity(), 1024);
}

TEST(VecSizing, SetLengthLosesAndResizeKeepsValues) {
    TVec v;
    v.SetIt(false, {1, 2, 3});
    v.Resize(5000, true);
    ASSERT_EQ(v.Length(), 5000);
    EXPECT_EQ(v.Values()[0], 1);
    EXPECT_EQ(v.Values()[2], 3);
    EXPECT_EQ(v.Values()[3], 0);
    EXPECT_EQ(v.Values()[4999], 0);
    EXPECT_EQ(v.Capacity(), 5000);

    v.Resize(2, false);  // back into the default block: values carried over
    EXPECT_EQ(v.Capacity(), 1024);
    EXPECT_EQ(v.Values()[1], 2);

    EXPECT_EQ(RaisedMessage([&] { v.SetLength(-1); }), "SetLength: Value < 0");
    EXPECT_EQ(v.Length(), 2);
}

TEST(VecCopy, RangeCopyChecksInOrder) {
    TVec a, b;
    a.SetIt(false, {1, 2, 3, 4});
    b.Size(3, false).SetZero();
    struct Case {
        int VecIndex, Index, Len;
        const char* Message;
    };
    const Case cases[] = {
        {-1, 0, 1, "Len < 0 or Index < 0 VecIndex < 0"},
        {0, 0, -1, "Len < 0 or Index < 0 VecIndex < 0"},
        {0, 2, 2, "Index+Len > Length"},
        {3, 0, 2, "VecIndex+Len > Vec.Length"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RaisedMessage([&] { b.Copy(a, c.VecIndex, c.Index, c.Len); }), c.Message) << c.Message;
    b.Copy(a, 1, 0, 3);
    EXPECT_EQ(b.Values()[0], 2);
    EXPECT_EQ(b.Values()[2], 4);

    TVec z;
    z.Size(3, true);
    EXPECT_EQ(RaisedMessage([&] { z.Copy(a, 0, 0, 1); }), "Vec.Complex <> Complex");
}

TEST(VecCopy, AssignCopiesPropertiesAndSetValuesNeverOverruns) {
    TVec a;
    a.SetIt(true, {1, 2, 3, 4, 5});  // trailing odd double ignored
    a.Caption = "sample";
    a.ConditionCheck = false;
    TVec b(a);
    EXPECT_TRUE(b.Complex());
    EXPECT_EQ(b.Length(), 2);
    EXPECT_EQ(b.Caption, "sample");
    EXPECT_FALSE(b.ConditionCheck);

    TVec c;
    c.Size(2, true);
    EXPECT_EQ(RaisedMessage([&] { c.SetValues({1, 2, 3, 4, 5, 6}); }), "((High(A)+1) div 2) > Length");
    c.SetValues({9, 8, 7, 6, 5});  // five doubles: the odd one would land past the end
    EXPECT_EQ(c.CValues()[1].Im, 6);
    TVec r;
    r.Size(2, false);
    EXPECT_EQ(RaisedMessage([&] { r.SetValues({1, 2, 3}); }), "(High(a)+1) > Length");
}

TEST(VecFill, RangeFormsIgnoreEmptyRangesAndCheckTheEnd) {
    TVec v;
    v.Size(4, false).SetVal(1.0);
    v.SetVal(5.0, -1, 2).SetVal(5.0, 0, 0).SetZero(-1, 3);
    EXPECT_EQ(v.Sum(), 4.0);
    EXPECT_EQ(RaisedMessage([&] { v.SetVal(5.0, 3, 2); }), "Index+Len > Length");
    EXPECT_EQ(RaisedMessage([&] { v.SetZero(3, 2); }), "Len + Index > Length");
    v.SetZero(1, 2);
    EXPECT_EQ(v.Sum(), 2.0);

    TVec z;
    z.Size(2, true).SetVal(TCplx{1, 2});
    EXPECT_EQ(z.CValues()[1].Im, 2);
    z.SetVal(3.0);
    EXPECT_EQ(z.CValues()[1].Re, 3);
    EXPECT_EQ(z.CValues()[1].Im, 0);
}

TEST(VecAccess, IndexChecks) {
    TVec v;
    v.SetIt(false, {1, 2});
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(RaisedMessage([&] { (void)v.GetDefaultArray(-1); }), "Indx < 0 ");
    EXPECT_EQ(RaisedMessage([&] { (void)v.GetDefaultArray(2); }), "Indx > Length-1");
    v.ConditionCheck = false;
    EXPECT_TRUE(IsNan(v.GetDefaultArray(1 << 20)));  // unchecked still stays inside the storage
}

TEST(VecReductions, EmptyOneAndComplexRules) {
    TVec v;
    EXPECT_TRUE(IsNan(v.Sum()));
    EXPECT_EQ(RaisedMessage([&] { (void)v.Mean(); }), "Length = 0");
    EXPECT_EQ(v.StdDev(0.0), 0.0);
    EXPECT_TRUE(IsNan(v.Min()));
    EXPECT_TRUE(IsNan(v.Max()));
    double p = 0;
    v.Product(p);
    EXPECT_EQ(p, 1.0);

    v.SetIt(false, {3});
    EXPECT_TRUE(IsNan(v.StdDev(3.0)));

    TVec z;
    z.SetIt(true, {1, 2});
    for (auto f : {+[](const TVec& x) { (void)x.Sum(); }, +[](const TVec& x) { (void)x.Mean(); },
                   +[](const TVec& x) { (void)x.Min(); }, +[](const TVec& x) { (void)x.Max(); },
                   +[](const TVec& x) { double r; x.Product(r); }})
        EXPECT_EQ(RaisedMessage([&] { f(z); }), "Complex = True");
    EXPECT_EQ(z.StdDev(0.0), 0.0);
}

// One NaN makes Min and Max NaN wherever it stands: first, inside the sixteen-lane body, in the
// tail, last, and on the shared path (from 2^17 doubles) in any piece.
TEST(VecReductions, ANaNAnywhereMakesMinAndMaxNaN) {
    for (const int n : {5, 16, 37, 1 << 17, 3 * (1 << 16) + 7}) {
        for (const int at : {0, 1, 2, 15, 16, n / 2, n - 2, n - 1}) {
            if (at >= n) continue;
            TVec v;
            v.Size(n, false);
            for (int i = 0; i < n; ++i) v.Values()[i] = 1 + i % 11;
            EXPECT_EQ(v.Min(), 1) << n;
            EXPECT_EQ(v.Max(), 11 > n ? n : 11) << n;
            v.Values()[at] = NAN;
            EXPECT_TRUE(IsNan(v.Min())) << "n " << n << ", NaN at " << at;
            EXPECT_TRUE(IsNan(v.Max())) << "n " << n << ", NaN at " << at;
        }
    }
}

TEST(VecReductions, ValuesIncludingBadlyScaledData) {
    TVec v;
    v.SetIt(false, {2, -1, 7, 4});
    EXPECT_EQ(v.Sum(), 12);
    EXPECT_EQ(v.Mean(), 3);
    EXPECT_EQ(v.Min(), -1);
    EXPECT_EQ(v.Max(), 7);
    double p = 0;
    v.Product(p);
    EXPECT_EQ(p, -56);
    EXPECT_NEAR(v.StdDev(3.0), std::sqrt(34.0 / 3.0), 1e-15);

    // 1e9 plus small noise: the large offset must not eat the digits of the spread. The
    // reference removes the offset exactly (x - 1e9 is exact for x near 1e9) and works in
    // long double.
    const int n = 300001;
    TVec big;
    big.Size(n, false);
    for (int i = 0; i < n; ++i) big.Values()[i] = 1e9 + 0.1 * (1 + i % 7);
    long double refMean = 0;
    for (int i = 0; i < n; ++i) refMean += big.Values()[i] - 1e9;
    refMean /= n;
    long double refSS = 0;
    for (int i = 0; i < n; ++i) refSS += (big.Values()[i] - 1e9 - refMean) * (big.Values()[i] - 1e9 - refMean);
    const double refSD = static_cast<double>(std::sqrt(refSS / (n - 1)));
    const double mean = big.Mean();
    EXPECT_NEAR(mean - 1e9, static_cast<double>(refMean), 1e-7);
    EXPECT_NEAR(big.StdDev(static_cast<double>(refMean) + 1e9) / refSD, 1.0, 1e-12);
    EXPECT_NEAR(big.StdDev(mean) / refSD, 1.0, 1e-9);
}

TEST(VecReductions, ComplexStdDevCombinesParts) {
    TVec z;
    z.SetIt(true, {1, 0, 3, 2});
    // Re: 1, 3 about 2 -> variance 2; Im: 0, 2 about 1 -> variance 2.
    EXPECT_NEAR(z.StdDev(TCplx{2, 1}), 2.0, 1e-15);
}

TEST(VecSort, RealWithIndexAndNaNStaysInRange) {
    TVec v, idx;
    v.SetIt(false, {3, 1, 2, 1});
    v.SortAscend(idx);
    const double sorted[] = {1, 1, 2, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v.Values()[i], sorted[i]);
    EXPECT_EQ(idx.Values()[3], 0);
    EXPECT_EQ(idx.Values()[2], 2);
    EXPECT_FALSE(idx.Complex());

    TVec n;
    n.SetIt(false, {NAN, 5, -INF, NAN, 0, INF});
    n.SortAscend();
    EXPECT_EQ(n.Values()[0], -INF);
    EXPECT_EQ(n.Values()[1], 0);
    EXPECT_EQ(n.Values()[2], 5);
    EXPECT_EQ(n.Values()[3], INF);
    EXPECT_EQ(RaisedMessage([&] { v.SortAscend(v); }), "Self = IndexVec");
}

TEST(VecSort, LongVectorsMatchAComparisonSortAndTheIndexPointsBack) {
    // Long enough for the radix path, with the awkward values mixed in: both zeros, infinities,
    // subnormals, duplicates and NaNs. 600000 needs work arrays of more than 4 MiB, which are
    // mappings of their own.
    for (const int n : {100, 5000, 100003, 600000}) {
        std::mt19937_64 rng(static_cast<std::uint64_t>(n));
        std::uniform_real_distribution<double> uniform(-1e6, 1e6);
        const double specials[] = {0.0, -0.0, INF, -INF, 4.9e-324, -4.9e-324, 1.0, 1.0, NAN};
        TVec v;
        v.Size(n, false);
        for (int i = 0; i < n; ++i)
            v.Values()[i] = (i % 97 < 9) ? specials[i % 97] : uniform(rng) * std::pow(10.0, static_cast<int>(rng() % 40) - 20);
        TVec original(v), idx;
        std::vector<double> expected;
        for (int i = 0; i < n; ++i)
            if (!IsNan(v.Values()[i])) expected.push_back(v.Values()[i]);
        std::sort(expected.begin(), expected.end());

        v.SortAscend(idx);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(v.Values()[i], expected[i]) << "n=" << n << " i=" << i;
            const auto from = static_cast<int>(idx.Values()[i]);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(original.Values()[from]), std::bit_cast<std::uint64_t>(v.Values()[i]));
        }
        for (int i = static_cast<int>(expected.size()); i < n; ++i) EXPECT_TRUE(IsNan(v.Values()[i]));

        TVec plain(original);
        plain.SortAscend();
        for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(plain.Values()[i], expected[i]);
    }
}

// Scratch either side of the size from which it is a mapping of its own: every byte up to the
// last is there and keeps what was written, and the start is aligned for any vector width.
TEST(VecSort, ScratchHoldsEveryRequestedByte) {
    constexpr std::size_t MiB = std::size_t{1} << 20;
    for (const std::size_t bytes : {std::size_t{8}, 4 * MiB - 8, 4 * MiB, 4 * MiB + 8, 9 * MiB + 8, 33 * MiB}) {
        const std::size_t count = bytes / sizeof(std::uint64_t);
        detail::TScratch<std::uint64_t> scratch(count);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(scratch.data()) % 64, 0u) << bytes;
        for (std::size_t i = 0; i < count; i += 511) scratch[i] = i;
        scratch[count - 1] = ~std::uint64_t{0};
        for (std::size_t i = 0; i + 1 < count; i += 511) ASSERT_EQ(scratch[i], i) << bytes;
        EXPECT_EQ(scratch[count - 1], ~std::uint64_t{0}) << bytes;
    }
}

TEST(VecSort, ComplexEqualMagnitudesInQuadrantOrder) {
    TVec z, idx;
    z.SetIt(true, {1, 0, -1, 0, 0, 1, 0, -1, 0.5, 0});
    z.SortAscend(idx);
    const TCplx expected[] = {{0.5, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(z.CValues()[i].Re, expected[i].Re) << i;
        EXPECT_EQ(z.CValues()[i].Im, expected[i].Im) << i;
    }
    EXPECT_EQ(idx.Values()[0], 4);
    EXPECT_EQ(idx.Values()[1], 3);
}

TEST(VecRows, GetRowColDiag) {
    TMtx m;
    m.SetIt(3, 3, false, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    TVec v;
    v.GetRow(m, 1);
    EXPECT_EQ(v.Length(), 3);
    EXPECT_EQ(v.Values()[2], 6);
    v.GetCol(m, 2);
    EXPECT_EQ(v.Values()[1], 6);
    v.GetCol(m, 1, 0, 2);
    EXPECT_EQ(v.Values()[1], 7);
    v.Diag(m, 0);
    EXPECT_EQ(v.Length(), 3);
    EXPECT_EQ(v.Values()[2], 9);
    v.Diag(m, 1);
    EXPECT_EQ(v.Length(), 2);
    EXPECT_EQ(v.Values()[1], 6);
    v.Diag(m, -2);
    EXPECT_EQ(v.Length(), 1);
    EXPECT_EQ(v.Values()[0], 7);

    struct Case {
        std::function<void()> Call;
        const char* Message;
    };
    TMtx empty;
    const Case cases[] = {
        {[&] { v.Diag(m, 3); }, "k out of range"},
        {[&] { v.GetRow(m, 3); }, "Row > Mtx.Rows-1"},
        {[&] { v.GetRow(empty, 0); }, "Mtx.Rows*Mtx.Cols = 0"},
        {[&] { v.GetCol(m, 3); }, "Col > Mtx.Cols-1"},
        {[&] { v.GetCol(m, 2, 0, 2); }, "(Row + Len) > Mtx.Rows "},
        {[&] { v.GetCol(m, 0, 3, 1); }, "Col > (Mtx.Cols-1)"},
    };
    for (const auto& c : cases) EXPECT_EQ(RaisedMessage(c.Call), c.Message);
}

TEST(VecRows, DiagOfNonSquareMatrixIsClippedToTheMatrix) {
    TMtx wide, tall;
    wide.SetIt(2, 4, false, {1, 2, 3, 4, 5, 6, 7, 8});
    tall.SetIt(4, 2, false, {1, 2, 3, 4, 5, 6, 7, 8});
    struct Case {
        const TMtx* M;
        int K;
        std::vector<double> Expected;
    };
    const Case cases[] = {
        {&wide, 0, {1, 6}}, {&wide, 1, {2, 7}}, {&wide, 3, {4}},   {&wide, -1, {5}},
        {&tall, 0, {1, 4}}, {&tall, -1, {3, 6}}, {&tall, -3, {7}}, {&tall, 1, {2}},
    };
    for (const auto& c : cases) {
        TVec v;
        v.Diag(*c.M, c.K);
        ASSERT_EQ(v.Length(), static_cast<int>(c.Expected.size())) << "K=" << c.K;
        for (int i = 0; i < v.Length(); ++i) EXPECT_EQ(v.Values()[i], c.Expected[static_cast<std::size_t>(i)]);
    }
    TVec v;
    EXPECT_EQ(RaisedMessage([&] { v.Diag(wide, 4); }), "k out of range");
    EXPECT_EQ(RaisedMessage([&] { v.Diag(wide, -2); }), "k out of range");
}

TEST(MtxSizing, CapacityRules) {
    TMtx m;
    m.Size(100, 5, false);
    EXPECT_EQ(m.ActualRows(), 100);
    EXPECT_EQ(m.ActualCols(), 32);
    m.Size(3, 3, false);
    EXPECT_EQ(m.ActualRows(), 32);
    EXPECT_EQ(m.ActualCols(), 32);
    EXPECT_TRUE(m.Quadratic());
    const double* storage = m.Values1D();
    m.Size(4, 8, true);  // complex, still inside the 32 x 32 block
    EXPECT_EQ(m.Values1D(), storage);
    EXPECT_TRUE(m.PowerOfTwo());
    m.SetComplex(false);
    EXPECT_EQ(m.Cols(), 16);
    EXPECT_EQ(m.Rows(), 4);
    EXPECT_EQ(RaisedMessage([&] { m.SetRows(-1); }), "ActualRows < 0");
    EXPECT_EQ(RaisedMessage([&] { m.SetCols(-1); }), "Cols < 0");
}

TEST(MtxSizing, ResizeKeepsTopLeftBlock) {
    TMtx m;
    m.SetIt(2, 3, false, {1, 2, 3, 4, 5, 6});
    m.Resize(3, 2);
    EXPECT_EQ(m.Values(0)[1], 2);
    EXPECT_EQ(m.Values(1)[0], 4);
    EXPECT_EQ(m.Values(1)[1], 5);
    TMtx big;
    big.Size(40, 40, false).SetVal(7.0);
    big.Resize(50, 2);
    EXPECT_EQ(big.Values(39)[1], 7);
}

TEST(MtxCopy, BlockCopyPlainAndTransposedWithChecks) {
    TMtx src, dst;
    src.SetIt(2, 3, false, {1, 2, 3, 4, 5, 6});
    dst.Size(3, 3, false).SetZero();
    dst.Copy(src, 0, 1, 1, 0, 2, 2, false);
    EXPECT_EQ(dst.Values(1)[0], 2);
    EXPECT_EQ(dst.Values(2)[1], 6);
    dst.SetZero().Copy(src, 0, 0, 0, 0, 2, 3, true);
    EXPECT_EQ(dst.Values(2)[0], 3);
    EXPECT_EQ(dst.Values(0)[1], 4);

    TMtx empty, cplx;
    cplx.Size(2, 2, true);
    struct Case {
        std::function<void()> Call;
        const char* Message;
    };
    const Case cases[] = {
        {[&] { dst.Copy(empty, 0, 0, 0, 0, 1, 1); }, "Mtx.Rows*MTx.Cols = 0"},
        {[&] { dst.Copy(cplx, 0, 0, 0, 0, 1, 1); }, "Mtx.Complex <> Complex"},
        {[&] { dst.Copy(src, 1, 0, 0, 0, 2, 1); }, "MtxRow + NrRows > Mtx.Rows"},
        {[&] { dst.Copy(src, 0, 2, 0, 0, 1, 2); }, "MtxCol + NrCols > Mtx.Cols"},
        {[&] { dst.Copy(src, 0, 0, 2, 0, 2, 1); }, "Row + NrRows > Rows"},
        {[&] { dst.Copy(src, 0, 0, 0, 1, 1, 3); }, "Col + NrCols > Cols"},
        {[&] { dst.Copy(src, 0, 0, 1, 0, 2, 3, true); }, "Row + NrRows > Rows"},
        {[&] { dst.Copy(dst, 0, 0, 0, 0, 1, 1); }, "Mtx = Self"},
        {[&] { dst.Copy(dst); }, "Mtx = Self"},
        {[&] { dst.Assign(dst); }, "Mtx = Self"},
        {[&] { dst.SetIt(2, 2, false, {1, 2, 3}); }, "Rows*Cols <> (High(A)+1)"},
        {[&] { dst.SetIt(1, 2, true, {1, 2, 3}); }, "Rows*Cols*2 <> (High(A)+1)"},
    };
    for (const auto& c : cases) EXPECT_EQ(RaisedMessage(c.Call), c.Message);
}

// Unchecked SetIt with a list of the wrong length: the given doubles lead, every other element is
// zero. The matrix first holds 99 in every double of the same shape, so an element left unwritten
// shows as 99.
TEST(MtxCopy, UncheckedSetItFillsShortListsWithZeroAndCutsLongOnes) {
    struct Case {
        const char* Name;
        int Rows, Cols;
        bool Complex;
        std::vector<double> Given;
        std::vector<double> Expected;  // the matrix's doubles, row-major
    };
    const Case cases[] = {
        {"short real", 2, 2, false, {1, 2, 3}, {1, 2, 3, 0}},
        {"empty list", 2, 3, false, {}, {0, 0, 0, 0, 0, 0}},
        {"short complex, odd count", 1, 2, true, {1, 2, 3}, {1, 2, 3, 0}},
        {"long real", 2, 1, false, {1, 2, 3, 4}, {1, 2}},
        {"long complex", 1, 1, true, {5, 6, 7}, {5, 6}},
        {"exact", 2, 2, false, {4, 3, 2, 1}, {4, 3, 2, 1}},
        {"beyond the small block", 40, 40, false, {8}, {}},
    };
    for (const auto& c : cases) {
        TMtx m;
        m.Size(c.Rows, c.Cols, c.Complex);
        const int doubles = c.Rows * c.Cols * (c.Complex ? 2 : 1);
        std::fill_n(m.Values1D(), doubles, 99.0);
        m.ConditionCheck = false;
        m.SetIt(c.Rows, c.Cols, c.Complex, c.Given);
        ASSERT_EQ(m.Rows(), c.Rows) << c.Name;
        ASSERT_EQ(m.Cols(), c.Cols) << c.Name;
        ASSERT_EQ(m.Complex(), c.Complex) << c.Name;
        std::vector<double> expected = c.Expected;
        if (expected.empty()) {  // the given doubles, then zeros
            expected.assign(static_cast<std::size_t>(doubles), 0.0);
            std::copy(c.Given.begin(), c.Given.end(), expected.begin());
        }
        ASSERT_EQ(static_cast<int>(expected.size()), doubles) << c.Name;
        for (int i = 0; i < doubles; ++i) EXPECT_EQ(m.Values1D()[i], expected[static_cast<std::size_t>(i)]) << c.Name << " at " << i;
    }
}

TEST(MtxCopy, AssignReshapeAndArrays) {
    TMtx a;
    a.SetIt(2, 2, true, {1, 2, 3, 4, 5, 6, 7, 8});
    a.TriangleForm = tfLower;
    a.Caption = "A";
    TMtx b(a);
    EXPECT_EQ(b.TriangleForm, tfLower);
    EXPECT_EQ(b.Caption, "A");
    EXPECT_EQ(b.CValues(1)[1].Im, 8);

    TVec v;
    v.SetIt(false, {1, 2, 3, 4, 5, 6});
    TMtx r;
    r.ReshapeFromVec(v, 2);
    EXPECT_EQ(r.Rows(), 2);
    EXPECT_EQ(r.Cols(), 3);
    EXPECT_EQ(r.Values(1)[0], 4);
    EXPECT_EQ(RaisedMessage([&] { r.ReshapeFromVec(v, 4); }), "Vec.Length mod NrRows <> 0");
    EXPECT_EQ(RaisedMessage([&] { r.ReshapeFromVec(v, 0); }), "NrRows < 1");

    T2DSampleArray rows;
    r.CopyToArray(rows);
    TMtx back;
    back.CopyFromArray(rows);
    EXPECT_EQ(back.Values(1)[2], 6);
    TVec flat;
    flat.CopyMtx(back);
    EXPECT_EQ(flat.Length(), 6);
    EXPECT_EQ(flat.Values()[5], 6);
}

TEST(MtxAccess, RowsColumnsEyeExchangeAndParts) {
    TMtx m;
    m.Eye(2, 3, true);
    EXPECT_EQ(m.CValues(1)[1].Re, 1);
    EXPECT_EQ(m.CValues(1)[2].Re, 0);

    TMtx r;
    r.Size(2, 2, false).SetZero();
    TVec v;
    v.SetIt(false, {1, 2});
    r.SetRow(v, 1).SetCol(v, 0);
    EXPECT_EQ(r.Values(1)[1], 2);
    EXPECT_EQ(r.Values(1)[0], 2);
    EXPECT_EQ(r.Values(0)[0], 1);
    r.ExchangeRows(0, 1);
    EXPECT_EQ(r.Values(0)[1], 2);

    TVec three;
    three.Size(3, false);
    struct Case {
        std::function<void()> Call;
        const char* Message;
    };
    const Case cases[] = {
        {[&] { r.SetRow(three, 0); }, "Vec.Length <> Cols"},
        {[&] { r.SetCol(three, 0); }, "Vec.Length <> Vec.Rows"},
        {[&] { r.SetRow(v, 2); }, "Row > Rows-1"},
        {[&] { r.SetCol(v, 2); }, "Col > Cols-1"},
        {[&] { r.ExchangeRows(2, 0); }, "i > FRows-1"},
        {[&] { r.ExchangeRows(0, 2); }, "j > FRows-1"},
        {[&] { r.RealPart(r); }, "Mtx.Complex = False"},
        {[&] { m.RealPart(m); }, "Mtx = Self"},
    };
    for (const auto& c : cases) EXPECT_EQ(RaisedMessage(c.Call), c.Message);

    TMtx z, re, im, mag;
    z.SetIt(1, 2, true, {3, 4, -1, 0});
    re.RealPart(z);
    im.ImagPart(z);
    mag.Mag(z);
    EXPECT_EQ(re.Values(0)[0], 3);
    EXPECT_EQ(im.Values(0)[0], 4);
    EXPECT_EQ(mag.Values(0)[0], 5);
    EXPECT_EQ(mag.Values(0)[1], 1);
    EXPECT_FALSE(mag.Complex());
}

// ================================================================== sizes and ranges at the limits

namespace {

std::vector<double> ValuesOf(const TVec& v) { return {v.Values(), v.Values() + v.DoubleCount()}; }
std::vector<double> ValuesOf(const TMtx& m) { return {m.Values1D(), m.Values1D() + m.DoubleCount()}; }

}  // namespace

// Indices near INT_MAX must not wrap past a check: every ranged member raises its message and
// leaves Self as it was.
TEST(RangeChecks, IndicesNearIntMaxRaiseTheirMessages) {
    TVec a, b, r;
    a.SetIt(false, {1, 2, 3});
    b.SetIt(false, {4, 5, 6});
    r.SetIt(false, {7, 8, 9});
    TMtx m, n;
    m.SetIt(2, 2, false, {1, 2, 3, 4});
    n.SetIt(2, 2, false, {5, 6, 7, 8});
    struct Case {
        const char* Name;
        std::function<void()> Call;
        const char* Message;
    };
    const Case cases[] = {
        {"Copy Index", [&] { a.Copy(b, 0, INT_MAX, 1); }, "Index+Len > Length"},
        {"Copy Index, Len 2", [&] { a.Copy(b, 0, INT_MAX - 1, 2); }, "Index+Len > Length"},
        {"Copy VecIndex", [&] { a.Copy(b, INT_MAX, 0, 1); }, "VecIndex+Len > Vec.Length"},
        {"Copy Len", [&] { a.Copy(b, 0, 0, INT_MAX); }, "Index+Len > Length"},
        {"Mtx Copy MtxRow", [&] { m.Copy(n, INT_MAX, 0, 0, 0, 1, 1); }, "MtxRow + NrRows > Mtx.Rows"},
        {"Mtx Copy MtxCol", [&] { m.Copy(n, 0, INT_MAX, 0, 0, 1, 1); }, "MtxCol + NrCols > Mtx.Cols"},
        {"Mtx Copy Row", [&] { m.Copy(n, 0, 0, INT_MAX, 0, 1, 1); }, "Row + NrRows > Rows"},
        {"Mtx Copy Col", [&] { m.Copy(n, 0, 0, 0, INT_MAX, 1, 1); }, "Col + NrCols > Cols"},
        {"Mtx Copy NrRows", [&] { m.Copy(n, 1, 0, 0, 0, INT_MAX, 1); }, "MtxRow + NrRows > Mtx.Rows"},
        {"Mtx Copy transposed Row", [&] { m.Copy(n, 0, 0, INT_MAX, 0, 1, 1, true); }, "Row + NrRows > Rows"},
        {"GetCol Row", [&] { r.GetCol(m, INT_MAX, 0, 1); }, "(Row + Len) > Mtx.Rows "},
        {"GetCol Len", [&] { r.GetCol(m, 1, 0, INT_MAX); }, "(Row + Len) > Mtx.Rows "},
        {"GetRow", [&] { r.GetRow(m, INT_MAX); }, "Row > Mtx.Rows-1"},
        {"SetVal range", [&] { r.SetVal(1.0, INT_MAX, 1); }, "Index+Len > Length"},
        {"SetZero range", [&] { r.SetZero(1, INT_MAX); }, "Len + Index > Length"},
        {"Scale range", [&] { r.Scale(2.0, INT_MAX, 1); }, "Index+Len > Length"},
        {"Add range", [&] { r.Add(a, b, INT_MAX, 0, 0, 1); }, "(Vec1Index + Len) > Vec1.Length"},
        {"Sub range", [&] { r.Sub(a, b, 0, 0, INT_MAX, 1); }, "(Index + Len) > Length"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RaisedMessage(c.Call), c.Message) << c.Name;
        EXPECT_EQ(ValuesOf(a), (std::vector<double>{1, 2, 3})) << c.Name;
        EXPECT_EQ(ValuesOf(r), (std::vector<double>{7, 8, 9})) << c.Name;
        EXPECT_EQ(ValuesOf(m), (std::vector<double>{1, 2, 3, 4})) << c.Name;
    }
}

// With ConditionCheck off the checks that protect memory still run: a range outside either
// object, or a source of the other kind, leaves Self as it was (the sanitizer build runs these).
TEST(RangeChecks, UncheckedRangesOutsideTheObjectsLeaveSelfAlone) {
    TVec b, b5000, complexSource;
    b.SetIt(false, {4, 5, 6});
    b5000.Size(5000, false).SetVal(1.0);
    complexSource.Size(3, true).SetVal(TCplx{1, 1});
    TMtx n, big, cplx, empty;
    n.SetIt(2, 2, false, {5, 6, 7, 8});
    big.Size(50, 50, false).SetVal(1.0);
    cplx.Size(2, 2, true).SetVal(TCplx{1, 1});
    struct Case {
        const char* Name;
        std::function<void(TVec&, TMtx&)> Call;
    };
    const Case cases[] = {
        {"Copy longer than Self", [&](TVec& v, TMtx&) { v.Copy(b5000, 0, 0, 2000); }},
        {"Copy negative Index", [&](TVec& v, TMtx&) { v.Copy(b, 0, -3, 2); }},
        {"Copy negative VecIndex", [&](TVec& v, TMtx&) { v.Copy(b, -3, 0, 2); }},
        {"Copy Index near INT_MAX", [&](TVec& v, TMtx&) { v.Copy(b, 0, INT_MAX - 1, 2); }},
        {"Copy VecIndex near INT_MAX", [&](TVec& v, TMtx&) { v.Copy(b, INT_MAX, 0, 1); }},
        {"Copy complex source", [&](TVec& v, TMtx&) { v.Copy(complexSource, 0, 0, 2); }},
        {"GetRow -1", [&](TVec& v, TMtx&) { v.GetRow(n, -1); }},
        {"GetRow 5000", [&](TVec& v, TMtx&) { v.GetRow(n, 5000); }},
        {"GetRow empty", [&](TVec& v, TMtx&) { v.GetRow(empty, 0); }},
        {"GetCol 5000", [&](TVec& v, TMtx&) { v.GetCol(n, 5000); }},
        {"GetCol -1", [&](TVec& v, TMtx&) { v.GetCol(n, -1); }},
        {"GetCol Len 5000", [&](TVec& v, TMtx&) { v.GetCol(n, 0, 0, 5000); }},
        {"GetCol Row -1", [&](TVec& v, TMtx&) { v.GetCol(n, -1, 0, 1); }},
        {"GetCol Row near INT_MAX", [&](TVec& v, TMtx&) { v.GetCol(n, INT_MAX, 0, 1); }},
        {"Mtx Copy negative Row, Col", [&](TVec&, TMtx& m) { m.Copy(n, 0, 0, -1, -1, 1, 1); }},
        {"Mtx Copy negative MtxRow", [&](TVec&, TMtx& m) { m.Copy(n, -1, 0, 0, 0, 1, 1); }},
        {"Mtx Copy MtxRow near INT_MAX", [&](TVec&, TMtx& m) { m.Copy(n, INT_MAX, 0, 0, 0, 1, 1); }},
        {"Mtx Copy Row near INT_MAX", [&](TVec&, TMtx& m) { m.Copy(n, 0, 0, INT_MAX, 0, 1, 1); }},
        {"Mtx Copy block larger than Self", [&](TVec&, TMtx& m) { m.Copy(big, 0, 0, 0, 0, 50, 50); }},
        {"Mtx Copy transposed beyond Self", [&](TVec&, TMtx& m) { m.Copy(big, 0, 0, 0, 1, 2, 1, true); }},
        {"Mtx Copy complex source", [&](TVec&, TMtx& m) { m.Copy(cplx, 0, 0, 0, 0, 1, 1); }},
        {"Mtx Copy empty source", [&](TVec&, TMtx& m) { m.Copy(empty, 0, 0, 0, 0, 1, 1); }},
    };
    for (const auto& c : cases) {
        TVec v;
        v.SetIt(false, {1, 2, 3});
        v.ConditionCheck = false;
        TMtx m;
        m.SetIt(2, 2, false, {1, 2, 3, 4});
        m.ConditionCheck = false;
        EXPECT_EQ(RaisedMessage([&] { c.Call(v, m); }), "") << c.Name;
        EXPECT_EQ(ValuesOf(v), (std::vector<double>{1, 2, 3})) << c.Name;
        EXPECT_EQ(ValuesOf(m), (std::vector<double>{1, 2, 3, 4})) << c.Name;
    }
    // A block inside both objects is still copied with the checks off.
    TMtx m;
    m.Size(2, 2, false).SetZero();
    m.ConditionCheck = false;
    m.Copy(n, 1, 0, 0, 1, 1, 1);
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{0, 7, 0, 0}));
}

// Sizes whose doubles an object cannot count fail as a refused allocation does, before the
// object changes, and without arithmetic overflow on the way (the sanitizer build checks that).
TEST(VecSizing, LargestLengthsFailAsTheAllocatorDoesAndLeaveTheObject) {
    struct Case {
        const char* Name;
        bool Complex;
        std::function<void(TVec&)> Call;
        const char* Message;
    };
    const Case cases[] = {
        {"SetLength(INT_MAX)", false, [](TVec& v) { v.SetLength(INT_MAX); }, "Out of memory: 2147483647 values"},
        {"complex SetLength(INT_MAX - 1)", true, [](TVec& v) { v.SetLength(INT_MAX - 1); }, "Out of memory: 2147483646 values"},
        {"complex SetLength(INT_MAX / 2)", true, [](TVec& v) { v.SetLength(INT_MAX / 2); }, "Out of memory: 1073741823 values"},
        {"Resize(INT_MAX)", false, [](TVec& v) { v.Resize(INT_MAX); }, "Out of memory: 2147483647 values"},
        {"complex Resize(INT_MAX, zeroed)", true, [](TVec& v) { v.Resize(INT_MAX, true); }, "Out of memory: 2147483647 values"},
        {"Size(INT_MAX - 1, complex)", false, [](TVec& v) { v.Size(INT_MAX - 1, true); }, "Out of memory: 2147483646 values"},
    };
    for (const auto& c : cases) {
        TVec v;
        v.SetIt(c.Complex, {1, 2, 3, 4});
        const std::vector<double> before = ValuesOf(v);
        EXPECT_EQ(RaisedMessage([&] { c.Call(v); }), c.Message) << c.Name;
        EXPECT_EQ(v.Complex(), c.Complex) << c.Name;
        EXPECT_EQ(ValuesOf(v), before) << c.Name;
    }
}

TEST(MtxSizing, LargestShapesFailAsTheAllocatorDoesAndLeaveTheObject) {
    struct Case {
        const char* Name;
        std::function<void(TMtx&)> Call;
        const char* Message;
    };
    const Case cases[] = {
        {"Size(65536, 65536)", [](TMtx& m) { m.Size(65536, 65536, false); }, "Out of memory: 4294967296 values"},
        {"Size(1, INT_MAX, complex)", [](TMtx& m) { m.Size(1, INT_MAX, true); }, "Out of memory: 2147483647 values"},
        {"Size(0, INT_MAX, complex)", [](TMtx& m) { m.Size(0, INT_MAX, true); }, "Out of memory: 2147483647 values"},
        {"Size(INT_MAX, 2)", [](TMtx& m) { m.Size(INT_MAX, 2, false); }, "Out of memory: 4294967294 values"},
        {"SetRows(INT_MAX)", [](TMtx& m) { m.SetRows(INT_MAX); }, "Out of memory: 4294967294 values"},
        {"SetCols(INT_MAX)", [](TMtx& m) { m.SetCols(INT_MAX); }, "Out of memory: 2147483647 values"},
        {"Resize(50000, 50000)", [](TMtx& m) { m.Resize(50000, 50000); }, "Out of memory: 2500000000 values"},
    };
    for (const auto& c : cases) {
        TMtx m;
        m.SetIt(2, 2, false, {1, 2, 3, 4});
        EXPECT_EQ(RaisedMessage([&] { c.Call(m); }), c.Message) << c.Name;
        EXPECT_EQ(m.Rows(), 2) << c.Name;
        EXPECT_EQ(m.Cols(), 2) << c.Name;
        EXPECT_EQ(ValuesOf(m), (std::vector<double>{1, 2, 3, 4})) << c.Name;
    }
}

// Runs Body in a child process whose address space is capped a little above what it already
// uses, so that a block of some hundred megabytes is refused as on a machine out of memory, and
// returns what Body reported (or how the child ended). The cap never touches this process.
std::string UnderMemoryCap(const std::function<std::string()>& Body, long long HeadroomMiB = 256) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        std::string report;
        std::ifstream status("/proc/self/status");
        std::string line;
        long long usedKiB = -1;
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0) usedKiB = std::atoll(line.c_str() + 7);
        const rlimit cap{static_cast<rlim_t>(usedKiB + HeadroomMiB * 1024) * 1024, RLIM_INFINITY};
        if (usedKiB < 0 || setrlimit(RLIMIT_AS, &cap) != 0) {
            report = "no cap";
        } else {
            try {
                report = Body();
            } catch (const std::exception& e) {
                report = std::string("escaped: ") + e.what();
            }
        }
        if (write(pipeFds[1], report.data(), report.size()) < 0) _exit(2);
        _exit(0);
    }
    close(pipeFds[1]);
    std::string report;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) report += " [child killed by signal " + std::to_string(WTERMSIG(status)) + "]";
    return report;
}

std::string Describe(const TVec& v) {
    std::ostringstream s;
    s << (v.Complex() ? "complex" : "real") << " length " << v.Length() << ":";
    for (double x : ValuesOf(v)) s << " " << x;
    return s.str();
}

std::string Describe(const TMtx& m) {
    std::ostringstream s;
    s << (m.Complex() ? "complex " : "real ") << m.Rows() << "x" << m.Cols() << ":";
    for (double x : ValuesOf(m)) s << " " << x;
    return s.str();
}

// A refused block (the allocator itself says no, well inside the countable sizes) leaves the object
// exactly as it was, says how many values were asked for, and the object stays usable.
TEST(Sizing, ARefusedBlockLeavesTheObjectAsItWasAndUsable) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator dies instead of refusing under an address-space cap";
#endif
    struct VecCase {
        const char* Name;
        bool Complex;
        std::function<void(TVec&)> Call;
        const char* Message;
    };
    const VecCase vecCases[] = {
        {"Size", false, [](TVec& v) { v.Size(200000000); }, "Out of memory: 200000000 values"},
        {"Size to complex", false, [](TVec& v) { v.Size(200000000, true); }, "Out of memory: 200000000 values"},
        {"Size to real", true, [](TVec& v) { v.Size(200000000, false); }, "Out of memory: 200000000 values"},
        {"SetLength", false, [](TVec& v) { v.SetLength(200000000); }, "Out of memory: 200000000 values"},
        {"Resize", true, [](TVec& v) { v.Resize(200000000, true); }, "Out of memory: 200000000 values"},
        {"copy-assignment", false,
         [](TVec& v) {
             TVec big;
             big.ConditionCheck = false;
             big.Caption = "big";
             big.Size(20000000);
             v = big;  // a block the cap still allows, whose copy is one too many
         },
         "Out of memory: 20000000 values"},
    };
    for (const auto& c : vecCases) {
        const std::string report = UnderMemoryCap([&] {
            TVec v;
            v.SetIt(c.Complex, {1, 2, 3, 4});
            v.Caption = "kept";
            const std::string message = RaisedMessage([&] { c.Call(v); });
            std::string r = message + " | " + Describe(v) + " " + v.Caption + (v.ConditionCheck ? " checked" : " unchecked");
            v.Size(5, false);
            v.SetVal(7);
            return r + " | " + Describe(v);
        });
        const std::string before = c.Complex ? "complex length 2: 1 2 3 4" : "real length 4: 1 2 3 4";
        EXPECT_EQ(report, std::string(c.Message) + " | " + before + " kept checked | real length 5: 7 7 7 7 7") << c.Name;
    }

    struct MtxCase {
        const char* Name;
        std::function<void(TMtx&)> Call;
        const char* Message;
    };
    const MtxCase mtxCases[] = {
        {"Size", [](TMtx& m) { m.Size(20000, 10000, false); }, "Out of memory: 200000000 values"},
        {"Size to complex", [](TMtx& m) { m.Size(20000, 10000, true); }, "Out of memory: 200000000 values"},
        {"SetRows", [](TMtx& m) { m.SetRows(100000000); }, "Out of memory: 200000000 values"},
        {"Resize", [](TMtx& m) { m.Resize(20000, 10000); }, "Out of memory: 200000000 values"},
        {"copy-assignment",
         [](TMtx& m) {
             TMtx big;
             big.Size(4000, 5000, false);
             m = big;
         },
         "Out of memory: 20000000 values"},
    };
    for (const auto& c : mtxCases) {
        const std::string report = UnderMemoryCap([&] {
            TMtx m;
            m.SetIt(1, 2, false, {1, 2});
            m.Caption = "kept";
            const std::string message = RaisedMessage([&] { c.Call(m); });
            std::string r = message + " | " + Describe(m) + " " + m.Caption;
            m.Size(2, 3, false);
            m.SetVal(7);
            return r + " | " + Describe(m);
        });
        EXPECT_EQ(report, std::string(c.Message) + " | real 1x2: 1 2 kept | real 2x3: 7 7 7 7 7 7") << c.Name;
    }
}

// A sort whose work arrays are refused leaves the values and the index vector as they were.
TEST(VecSort, ARefusedWorkArrayLeavesValuesAndIndex) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator dies instead of refusing under an address-space cap";
#endif
    // 10^7 values (80 MB) with NaNs in front: the sort's work arrays (160 MB) do not fit in the
    // 200 MB beside them, the index vector (80 MB) alone does.
    const std::string report = UnderMemoryCap(
        [] {
            TVec v;
            v.Size(10000000, false);
            for (int i = 0; i < v.Length(); ++i) v.Values()[i] = i < 3 ? NAN : v.Length() - i;
            TVec index;
            index.SetIt(false, {9, 8});
            std::string r;
            try {
                v.SortAscend(index);
                r = "sorted with index";
            } catch (const std::exception&) {
                r = "refused with index";
            }
            r += " | " + Describe(index) + " | " + std::to_string(v.Values()[3]) + (IsNan(v.Values()[0]) ? " NaN first" : "");
            try {
                v.SortAscend();
                r += " | sorted";
            } catch (const std::exception&) {
                r += " | refused";
            }
            return r + " | " + std::to_string(v.Values()[3]) + (IsNan(v.Values()[0]) ? " NaN first" : "");
        },
        200);
    EXPECT_EQ(report, "refused with index | real length 2: 9 8 | 9999997.000000 NaN first | refused | 9999997.000000 NaN first");
}

TEST(VecSizing, RefusedSizeLeavesKindAndLength) {
    TVec v;
    v.SetIt(false, {1, 2, 3});
    EXPECT_EQ(RaisedMessage([&] { v.Size(-5, true); }), "SetLength: Value < 0");
    EXPECT_FALSE(v.Complex());
    EXPECT_EQ(v.Length(), 3);
    EXPECT_EQ(RaisedMessage([&] { v.Resize(-1, true); }), "SetLength: Value < 0");
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{1, 2, 3}));
}

// Capacity follows the stored shape: a long side kept from an empty or thin shape is never
// multiplied by the next resize (those sequences used to reserve gigabytes for a few values).
TEST(MtxSizing, CapacityFollowsWhatIsStored) {
    const auto reserved = [](const TMtx& m) { return static_cast<long long>(m.ActualRows()) * m.ActualCols(); };

    TMtx wide;
    wide.Size(0, 20000, false);
    EXPECT_EQ(reserved(wide), 0);
    wide.Size(20000, 1, false);
    EXPECT_EQ(wide.ActualRows(), 20000);
    EXPECT_EQ(wide.ActualCols(), 1);
    wide.SetCols(2);  // growing one side sizes the other by the stored shape too
    EXPECT_EQ(reserved(wide), 40000);

    TMtx grown;
    grown.Size(0, 20000, false);
    grown.SetRows(3);
    EXPECT_EQ(reserved(grown), 60000);

    // A record that claims 0 x 16777216 (104 header bytes, no values), then a 100 x 20 copy.
    TMtx claim;
    claim.Size(0, 16777216, false);
    std::stringstream record;
    claim.SaveToStream(record);
    EXPECT_EQ(record.str().size(), 104u);
    TMtx loaded, source;
    loaded.LoadFromStream(record);
    EXPECT_EQ(loaded.Cols(), 16777216);
    source.Size(100, 20, false).SetVal(1.0);
    loaded.Copy(source);
    EXPECT_EQ(reserved(loaded), 2000);

    // 200000 empty lines, then a 2 x 600 matrix.
    TStringList lines;
    for (int i = 0; i < 200000; ++i) lines.Add("");
    TMtx parsed;
    parsed.StringsToValues(lines);
    parsed.Size(2, 600, false);
    EXPECT_EQ(reserved(parsed), 1200);

    // Thin non-empty shapes keep the 32 minimum on their short side, small ones the 32 x 32 block.
    TMtx thin;
    thin.Size(1000, 1, false);
    EXPECT_EQ(thin.ActualRows(), 1000);
    EXPECT_EQ(thin.ActualCols(), 32);
    thin.Size(0, 5, false);
    EXPECT_EQ(reserved(thin), 32 * 32);
}
