// Linear algebra of TVec/TMtx: products against plain loops for every operation and type,
// inverses, determinant, least squares (NIST Longley), SVD reconstruction, solves, QR,
// concatenation, type detection, the stored factorization texts and the argument checks.
//
// Random matrices come from a fixed seed (TESMORA_SEED in the environment replaces it); every
// fixture checks that the pool of temporaries is balanced after the test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <tesmora/Pellaro.h>
#include "TestSupport.h"

namespace Tesmora {
using Testing::RaisedMessage;
namespace {

std::uint64_t TestSeed() {
    const char* s = std::getenv("TESMORA_SEED");
    return s != nullptr ? std::strtoull(s, nullptr, 10) : 20240611u;
}

// Every test starts its own generator from the seed and says which seed it used.
class LinAlgFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FBefore = PoolStats();
        Gen.seed(TestSeed());
        RecordProperty("seed", std::to_string(TestSeed()));
    }
    void TearDown() override {
        const TPoolStats after = PoolStats();
        EXPECT_EQ(after.VecInUse, FBefore.VecInUse) << "vector temporaries not returned";
        EXPECT_EQ(after.MtxInUse, FBefore.MtxInUse) << "matrix temporaries not returned";
    }

    double Uniform() { return std::uniform_real_distribution<double>(-1.0, 1.0)(Gen); }

    TMtx Random(int Rows, int Cols, bool Complex) {
        TMtx m;
        m.Size(Rows, Cols, Complex);
        for (int i = 0; i < m.DoubleCount(); ++i) m.Values1D()[i] = Uniform();
        return m;
    }
    TVec RandomVec(int Length, bool Complex) {
        TVec v;
        v.Size(Length, Complex);
        for (int i = 0; i < v.DoubleCount(); ++i) v.Values()[i] = Uniform();
        return v;
    }

    std::mt19937_64 Gen;

private:
    TPoolStats FBefore;
};

using LinAlgProduct = LinAlgFixture;
using LinAlgTransp = LinAlgFixture;
using LinAlgInv = LinAlgFixture;
using LinAlgDeterminant = LinAlgFixture;
using LinAlgLeastSquares = LinAlgFixture;
using LinAlgSVD = LinAlgFixture;
using LinAlgSolve = LinAlgFixture;
using LinAlgQR = LinAlgFixture;
using LinAlgMisc = LinAlgFixture;

// ------------------------------------------------------------------ reference arithmetic

TCplx Conj(TCplx z) { return TCplx{z.Re, -z.Im}; }

TCplx At(const TMtx& M, int i, int j) { return M.Complex() ? M.CValues(i)[j] : TCplx{M.Values(i)[j], 0.0}; }
TCplx At(const TVec& V, int i) { return V.Complex() ? V.CValues()[i] : TCplx{V.Values()[i], 0.0}; }

void Set(TMtx& M, int i, int j, TCplx z) {
    if (M.Complex())
        M.CValues(i)[j] = z;
    else
        M.Values(i)[j] = z.Re;
}

TCplx OpAt(const TMtx& M, TMtxOperation Op, int i, int j) {
    if (Op == opNone) return At(M, i, j);
    return Op == opHerm ? Conj(At(M, j, i)) : At(M, j, i);
}

int OpRows(const TMtx& M, TMtxOperation Op) { return Op == opNone ? M.Rows() : M.Cols(); }
int OpCols(const TMtx& M, TMtxOperation Op) { return Op == opNone ? M.Cols() : M.Rows(); }

TMtx NaiveMul(const TMtx& A, const TMtx& B, TMtxOperation Op1 = opNone, TMtxOperation Op2 = opNone) {
    TMtx c;
    c.Size(OpRows(A, Op1), OpCols(B, Op2), A.Complex() || B.Complex());
    for (int i = 0; i < c.Rows(); ++i)
        for (int j = 0; j < c.Cols(); ++j) {
            TCplx s = C_ZERO;
            for (int k = 0; k < OpCols(A, Op1); ++k) s = s + OpAt(A, Op1, i, k) * OpAt(B, Op2, k, j);
            Set(c, i, j, s);
        }
    return c;
}

TMtx Mul(const TMtx& A, const TMtx& B, TMtxOperation Op1 = opNone, TMtxOperation Op2 = opNone) {
    TMtx c;
    c.Mul(A, B, Op1, Op2);
    return c;
}

TMtx FromVec(const TVec& V) {  // column matrix
    TMtx m;
    m.Size(V.Length(), 1, V.Complex());
    for (int i = 0; i < V.Length(); ++i) Set(m, i, 0, At(V, i));
    return m;
}

double Abs(TCplx z) { return std::hypot(z.Re, z.Im); }

// Largest elementwise difference; a shape or kind mismatch is a failure.
double MaxDiff(const TMtx& A, const TMtx& B) {
    EXPECT_EQ(A.Rows(), B.Rows());
    EXPECT_EQ(A.Cols(), B.Cols());
    if (A.Rows() != B.Rows() || A.Cols() != B.Cols()) return INF;
    double d = 0;
    for (int i = 0; i < A.Rows(); ++i)
        for (int j = 0; j < A.Cols(); ++j) d = std::max(d, Abs(At(A, i, j) - At(B, i, j)));
    return d;
}

double MaxDiff(const TVec& A, const TVec& B) {
    EXPECT_EQ(A.Length(), B.Length());
    if (A.Length() != B.Length()) return INF;
    double d = 0;
    for (int i = 0; i < A.Length(); ++i) d = std::max(d, Abs(At(A, i) - At(B, i)));
    return d;
}

TMtx Identity(int n, bool Complex) {
    TMtx e;
    e.Eye(n, n, Complex);
    return e;
}

// Symmetric (or Hermitian) matrices built from random ones.
TMtx Hermitize(const TMtx& G, bool Conjugate) {
    TMtx s;
    s.Size(G.Rows(), G.Cols(), G.Complex());
    for (int i = 0; i < G.Rows(); ++i)
        for (int j = 0; j < G.Cols(); ++j) {
            const TCplx other = Conjugate ? Conj(At(G, j, i)) : At(G, j, i);
            Set(s, i, j, At(G, i, j) + other);
        }
    return s;
}

TMtx PositiveDefinite(const TMtx& G) {
    TMtx p = NaiveMul(G, G, opNone, opHerm);
    for (int i = 0; i < p.Rows(); ++i) Set(p, i, i, At(p, i, i) + TCplx{double(p.Rows()), 0});
    return p;
}

// Overwrites the triangle opposite to Form (and the diagonal when Unit) with junk that the
// kernels must not read.
TMtx WithJunk(const TMtx& M, TTriangleForm Form, bool Unit, bool JunkDiagonal) {
    TMtx j;
    j.Copy(M);
    for (int r = 0; r < M.Rows(); ++r)
        for (int c = 0; c < M.Cols(); ++c) {
            const bool other = Form == tfUpper ? c < r : c > r;
            if (other || (JunkDiagonal && Unit && r == c)) Set(j, r, c, TCplx{77.0, -33.0});
        }
    j.TriangleForm = Form;
    j.TriangleUnit = Unit;
    return j;
}

// The triangular matrix the kernels see: the chosen triangle, unit diagonal when asked.
TMtx Effective(const TMtx& M, TTriangleForm Form, bool Unit) {
    TMtx e;
    e.Size(M.Rows(), M.Cols(), M.Complex());
    e.SetZero();
    for (int r = 0; r < M.Rows(); ++r)
        for (int c = 0; c < M.Cols(); ++c) {
            const bool inside = Form == tfUpper ? c >= r : c <= r;
            if (r == c && Unit)
                Set(e, r, c, C_ONE);
            else if (inside)
                Set(e, r, c, At(M, r, c));
        }
    return e;
}

const char* OpName(TMtxOperation Op) { return Op == opNone ? "none" : Op == opTrans ? "trans" : "herm"; }

// ================================================================== general products

TEST_F(LinAlgProduct, GeneralMatchesLoopsForEveryOperationPair) {
    const int m = 4, n = 5, k = 3;
    for (bool cplx : {false, true})
        for (TMtxOperation op1 : {opNone, opTrans, opHerm})
            for (TMtxOperation op2 : {opNone, opTrans, opHerm}) {
                SCOPED_TRACE(std::string(cplx ? "complex " : "real ") + OpName(op1) + " x " + OpName(op2));
                const TMtx a = op1 == opNone ? Random(m, k, cplx) : Random(k, m, cplx);
                const TMtx b = op2 == opNone ? Random(k, n, cplx) : Random(n, k, cplx);
                TMtx c;
                c.Mul(a, b, op1, op2);
                EXPECT_LT(MaxDiff(c, NaiveMul(a, b, op1, op2)), 1e-14);
                EXPECT_EQ(c.Complex(), cplx);
            }
}

TEST_F(LinAlgProduct, ShapesAndInnerDimensionMessages) {
    EXPECT_EQ(Mul(Random(2, 3, false), Random(3, 4, false)).Rows(), 2);
    EXPECT_EQ(Mul(Random(2, 3, false), Random(3, 4, false)).Cols(), 4);
    const TMtx t = Mul(Random(3, 2, false), Random(3, 4, false), opTrans, opNone);
    EXPECT_EQ(t.Rows(), 2);
    EXPECT_EQ(t.Cols(), 4);

    struct Case {
        TMtxOperation Op1, Op2;
        int R1, C1, R2, C2;
        const char* Message;
    };
    const Case cases[] = {
        {opNone, opNone, 2, 3, 4, 2, "Mtx1.Cols <> Mtx2.Rows"},
        {opTrans, opNone, 2, 3, 3, 2, "Mtx1.Rows <> Mtx2.Rows"},
        {opNone, opHerm, 2, 3, 3, 2, "Mtx1.Cols <> Mtx2.Cols"},
        {opHerm, opTrans, 2, 3, 2, 3, "Mtx1.Rows <> Mtx2.Cols"},
    };
    for (const Case& c : cases) {
        const TMtx a = Random(c.R1, c.C1, false);
        const TMtx b = Random(c.R2, c.C2, false);
        TMtx r;
        EXPECT_EQ(RaisedMessage([&] { r.Mul(a, b, c.Op1, c.Op2); }), c.Message);
    }

    TMtx a = Random(2, 2, false);
    const TMtx z = Random(2, 2, true);
    TMtx r;
    EXPECT_EQ(RaisedMessage([&] { r.Mul(a, z); }), "Mtx1.Complex <> Mtx2.Complex");
    EXPECT_EQ(RaisedMessage([&] { a.Mul(a, z); }), "Mtx1.Complex <> Mtx2.Complex");
    EXPECT_EQ(RaisedMessage([&] { a.Mul(a, a); }), "(Self = Mtx1) or (Self = Mtx2)");
    EXPECT_EQ(RaisedMessage([&] { a.Mul(z, a); }), "Mtx1.Complex <> Mtx2.Complex");
}

TEST_F(LinAlgProduct, GramMatricesAndEmptyOperands) {
    const TMtx x = Random(5, 3, true);
    const TMtx h = Mul(x, x, opHerm, opNone);
    EXPECT_LT(MaxDiff(h, NaiveMul(x, x, opHerm, opNone)), 1e-14);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_LT(Abs(At(h, i, j) - Conj(At(h, j, i))), 1e-15);

    const TMtx y = Random(5, 3, false);
    EXPECT_LT(MaxDiff(Mul(y, y, opTrans, opNone), NaiveMul(y, y, opTrans, opNone)), 1e-14);

    TMtx r = Random(3, 3, false);
    TMtx empty;
    empty.Size(0, 0, true);
    r.Mul(empty, Random(3, 3, true));
    EXPECT_EQ(r.Rows(), 0);
    EXPECT_EQ(r.Cols(), 0);
    EXPECT_TRUE(r.Complex());
}

TEST_F(LinAlgProduct, UncheckedAliasStillComputesTheProduct) {
    TMtx a = Random(3, 3, false);
    const TMtx b = Random(3, 3, false);
    const TMtx expected = NaiveMul(a, b);
    a.ConditionCheck = false;
    a.Mul(a, b);
    EXPECT_LT(MaxDiff(a, expected), 1e-14);
}

TEST_F(LinAlgProduct, AlphaBetaAreUsedAndResetOnEveryPath) {
    const TMtx a = Random(3, 4, false);
    const TMtx b = Random(4, 2, false);
    TMtx c;
    c.Size(3, 2, false);
    c.SetVal(1.0);
    c.Alpha = TCplx{2, 0};
    c.Beta = TCplx{3, 0};
    c.Mul(a, b);
    TMtx expected = NaiveMul(a, b);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) expected.Values(i)[j] = 2 * expected.Values(i)[j] + 3;
    EXPECT_LT(MaxDiff(c, expected), 1e-14);
    EXPECT_EQ(c.Alpha, C_ONE);
    EXPECT_EQ(c.Beta, C_ZERO);

    c.Alpha = TCplx{5, 0};
    EXPECT_NE(RaisedMessage([&] { c.Mul(a, a); }), "");
    EXPECT_EQ(c.Alpha, C_ONE);

    TVec v;
    v.Alpha = TCplx{2, 0};
    v.TensorProd(a, RandomVec(4, false));
    EXPECT_EQ(v.Alpha, C_ONE);
    c.Alpha = TCplx{2, 0};
    c.TensorProd(RandomVec(2, false), RandomVec(3, false));
    EXPECT_EQ(c.Alpha, C_ONE);
}

TEST_F(LinAlgProduct, NonFiniteValuesPropagate) {
    TMtx a = Random(3, 3, false);
    a.Values(1)[2] = NAN;
    a.Values(2)[0] = INF;
    TMtx b = Random(3, 3, false);
    for (int i = 0; i < 9; ++i) b.Values1D()[i] = 1.0 + std::fabs(b.Values1D()[i]);  // no zeros, all positive
    const TMtx c = Mul(a, b);
    for (int j = 0; j < 3; ++j) {
        EXPECT_TRUE(std::isnan(c.Values(1)[j]));
        EXPECT_EQ(c.Values(2)[j], INF);
        EXPECT_TRUE(std::isfinite(c.Values(0)[j]));
    }
}

// ================================================================== typed products

TEST_F(LinAlgProduct, SymmetricAndHermitianOperandsReadOneTriangle) {
    for (bool cplx : {false, true})
        for (TTriangleForm form : {tfUpper, tfLower})
            for (bool left : {true, false}) {
                SCOPED_TRACE(std::string(cplx ? "complex" : "real") + (form == tfUpper ? " upper" : " lower") +
                             (left ? " left" : " right"));
                const TMtx s = Hermitize(Random(4, 4, cplx), cplx);
                const TMtx stored = WithJunk(s, form, false, false);
                const TMtx g = left ? Random(4, 3, cplx) : Random(3, 4, cplx);
                const TMtxType type = cplx ? mtHermitian : mtSymmetric;
                TMtx c;
                if (left)
                    c.Mul(stored, g, type, mtGeneral, opTrans, opTrans);  // operations are ignored on this path
                else
                    c.Mul(g, stored, mtGeneral, type, opTrans, opTrans);
                EXPECT_LT(MaxDiff(c, left ? NaiveMul(s, g) : NaiveMul(g, s)), 1e-14);
            }

    TMtx c;
    EXPECT_EQ(RaisedMessage([&] { c.Mul(Random(2, 3, false), Random(3, 3, false), mtSymmetric, mtGeneral); }),
              "Mtx1.Symmetric and not Mtx1.Quadratic");
    EXPECT_EQ(RaisedMessage([&] { c.Mul(Random(2, 3, false), Random(3, 2, false), mtGeneral, mtSymmPosDef); }),
              "Mtx2.Symmetric and not Mtx2.Quadratic");
    EXPECT_EQ(RaisedMessage([&] { c.Mul(Random(2, 3, true), Random(3, 3, true), mtHermPosDef, mtGeneral); }),
              "Mtx1.Hermitian and not Mtx1.Quadratic");
    EXPECT_EQ(RaisedMessage([&] { c.Mul(Random(3, 2, true), Random(3, 2, true), mtGeneral, mtHermitian); }),
              "Mtx2.Hermitian and not Mtx2.Quadratic");
    EXPECT_EQ(RaisedMessage([&] { c.Mul(Random(3, 3, false), Random(2, 3, false), mtSymmetric, mtGeneral); }),
              "Mtx1.Cols <> Mtx2.Rows");
}

TEST_F(LinAlgProduct, TriangularOperandsHonourFormUnitAndOperation) {
    for (bool cplx : {false, true})
        for (TTriangleForm form : {tfUpper, tfLower})
            for (bool unit : {false, true})
                for (bool left : {true, false})
                    for (TMtxOperation op : {opNone, opTrans, opHerm}) {
                        SCOPED_TRACE(std::string(cplx ? "complex" : "real") + (form == tfUpper ? " upper" : " lower") +
                                     (unit ? " unit" : "") + (left ? " left " : " right ") + OpName(op));
                        const TMtx t = Random(4, 4, cplx);
                        const TMtx stored = WithJunk(t, form, unit, true);
                        const TMtx e = Effective(t, form, unit);
                        const TMtx g = left ? Random(4, 3, cplx) : Random(3, 4, cplx);
                        TMtx c;
                        if (left)
                            c.Mul(stored, g, mtTriangle, mtGeneral, op, opTrans);  // the general operand's operation is ignored
                        else
                            c.Mul(g, stored, mtGeneral, mtTriangle, opTrans, op);
                        EXPECT_LT(MaxDiff(c, left ? NaiveMul(e, g, op, opNone) : NaiveMul(g, e, opNone, op)), 1e-14);
                    }
}

TEST_F(LinAlgProduct, AutoMtxTypeDetectsOperands) {
    // A lower triangle flagged upper: detection must switch to the lower triangle.
    TMtx lower = Effective(Random(4, 4, false), tfLower, false);
    lower.TriangleForm = tfUpper;
    lower.AutoMtxType = true;
    const TMtx g = Random(4, 2, false);
    EXPECT_LT(MaxDiff(Mul(lower, g), NaiveMul(lower, g)), 1e-14);

    TMtx sym = Hermitize(Random(4, 4, false), false);
    sym.AutoMtxType = true;
    TMtx right = Random(3, 4, false);
    EXPECT_LT(MaxDiff(Mul(right, sym), NaiveMul(right, sym)), 1e-14);
}

// ================================================================== matrix-vector and outer products

TEST_F(LinAlgProduct, MatrixVectorByType) {
    for (bool cplx : {false, true}) {
        SCOPED_TRACE(cplx ? "complex" : "real");
        const TMtx a = Random(3, 4, cplx);
        const TVec x = RandomVec(4, cplx);
        TVec y;
        y.TensorProd(a, x);
        EXPECT_EQ(y.Length(), 3);
        EXPECT_LT(MaxDiff(FromVec(y), NaiveMul(a, FromVec(x))), 1e-14);

        const TMtx s = Hermitize(Random(4, 4, cplx), cplx);
        const TVec x4 = RandomVec(4, cplx);
        for (TTriangleForm form : {tfUpper, tfLower}) {
            y.TensorProd(WithJunk(s, form, false, false), x4, cplx ? mtHermitian : mtSymmetric);
            EXPECT_LT(MaxDiff(FromVec(y), NaiveMul(s, FromVec(x4))), 1e-14);
            for (bool unit : {false, true}) {
                const TMtx t = Random(4, 4, cplx);
                y.TensorProd(WithJunk(t, form, unit, true), x4, mtTriangle);
                EXPECT_LT(MaxDiff(FromVec(y), NaiveMul(Effective(t, form, unit), FromVec(x4))), 1e-14);
            }
        }
        // Self as the vector operand.
        TVec self = x4;
        self.TensorProd(s, self);
        EXPECT_LT(MaxDiff(FromVec(self), NaiveMul(s, FromVec(x4))), 1e-14);
    }
    TVec y;
    EXPECT_EQ(RaisedMessage([&] { y.TensorProd(Random(3, 3, false), RandomVec(3, false), mtHermitian); }),
              "MtxType not supported");
    EXPECT_EQ(RaisedMessage([&] { y.TensorProd(Random(3, 4, false), RandomVec(3, false)); }), "Length <> Mtx.Cols");
    EXPECT_EQ(RaisedMessage([&] { y.TensorProd(Random(3, 4, true), RandomVec(4, false)); }), "Complex <> Mtx.Complex");
    TMtx empty;
    empty.Size(0, 4, true);
    y.TensorProd(empty, RandomVec(4, true));
    EXPECT_EQ(y.Length(), 0);
    EXPECT_TRUE(y.Complex());
}

TEST_F(LinAlgProduct, OuterProductAndRankOneUpdate) {
    TVec a, b;
    a.SetIt(false, {1, 2});
    b.SetIt(false, {3, 4, 5});
    TMtx m;
    m.TensorProd(a, b);
    TMtx expected;
    expected.SetIt(2, 3, false, {3, 4, 5, 6, 8, 10});
    EXPECT_EQ(MaxDiff(m, expected), 0.0);

    // Mixed kinds: the real vector takes part with zero imaginary parts; Conjugate conjugates Vec2.
    const TVec z1 = RandomVec(3, true);
    const TVec r2 = RandomVec(2, false);
    const TVec z2 = RandomVec(2, true);
    TMtx outer;
    outer.TensorProd(z1, r2);
    EXPECT_TRUE(outer.Complex());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_LT(Abs(At(outer, i, j) - At(z1, i) * At(r2, j)), 1e-15);
    outer.TensorProd(z1, z2, false, true);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_LT(Abs(At(outer, i, j) - At(z1, i) * Conj(At(z2, j))), 1e-15);

    // Accumulation: real, complex, and complex conjugating Vec1.
    for (bool cplx : {false, true})
        for (bool conjugate : {false, true}) {
            const TMtx start = Random(3, 2, cplx);
            const TVec v1 = RandomVec(3, cplx);
            const TVec v2 = RandomVec(2, cplx);
            TMtx acc;
            acc.Copy(start);
            acc.TensorProd(v1, v2, true, conjugate);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 2; ++j) {
                    const TCplx x = conjugate && cplx ? Conj(At(v1, i)) : At(v1, i);
                    EXPECT_LT(Abs(At(acc, i, j) - (At(start, i, j) + x * At(v2, j))), 1e-15);
                }
        }
    TMtx acc = Random(3, 2, false);
    EXPECT_EQ(RaisedMessage([&] { acc.TensorProd(RandomVec(3, false), RandomVec(2, true), true); }),
              "Vec1.Complex <> Vec2.Complex");
    EXPECT_EQ(RaisedMessage([&] { acc.TensorProd(RandomVec(2, false), RandomVec(2, false), true); }), "Vec1.Length <> FRows");
    EXPECT_EQ(RaisedMessage([&] { acc.TensorProd(RandomVec(3, false), RandomVec(3, false), true); }), "Vec1.Length <> FCols");
}

TEST_F(LinAlgProduct, VanderMonde) {
    TVec x;
    x.SetIt(false, {2, 3});
    TMtx v;
    v.VanderMonde(3, x);
    TMtx expected;
    expected.SetIt(2, 3, false, {4, 2, 1, 9, 3, 1});
    EXPECT_EQ(MaxDiff(v, expected), 0.0);

    TVec z;
    z.SetIt(true, {0, 1, 2, 0});  // i, 2
    v.VanderMonde(4, z);
    EXPECT_TRUE(v.Complex());
    EXPECT_EQ(At(v, 0, 0), (TCplx{0, -1}));  // i^3
    EXPECT_EQ(At(v, 0, 1), (TCplx{-1, 0}));
    EXPECT_EQ(At(v, 1, 0), (TCplx{8, 0}));
    EXPECT_EQ(At(v, 1, 3), C_ONE);
}

// ================================================================== transposition

TEST_F(LinAlgTransp, OutOfPlaceAndInPlace) {
    for (bool cplx : {false, true})
        for (auto shape : {std::pair{70, 45}, std::pair{33, 33}, std::pair{1, 5}}) {
            SCOPED_TRACE(std::to_string(shape.first) + "x" + std::to_string(shape.second) + (cplx ? " complex" : " real"));
            const TMtx a = Random(shape.first, shape.second, cplx);
            TMtx t, h;
            t.Transp(a);
            h.Adjung(a);
            ASSERT_EQ(t.Rows(), a.Cols());
            ASSERT_EQ(t.Cols(), a.Rows());
            double dt = 0, dh = 0;
            for (int i = 0; i < a.Rows(); ++i)
                for (int j = 0; j < a.Cols(); ++j) {
                    dt = std::max(dt, Abs(At(t, j, i) - At(a, i, j)));
                    dh = std::max(dh, Abs(At(h, j, i) - Conj(At(a, i, j))));
                }
            EXPECT_EQ(dt, 0.0);
            EXPECT_EQ(dh, 0.0);

            TMtx inPlace;
            inPlace.Copy(a);
            inPlace.Transp();
            EXPECT_EQ(MaxDiff(inPlace, t), 0.0);
            inPlace.Copy(a);
            inPlace.Adjung();
            EXPECT_EQ(MaxDiff(inPlace, h), 0.0);
        }
    TMtx a = Random(2, 3, false);
    EXPECT_EQ(RaisedMessage([&] { a.Transp(a); }), "Mtx = Self");
    EXPECT_EQ(RaisedMessage([&] { a.Adjung(a); }), "X = Self");
}

// ================================================================== inverse

struct TInvCase {
    const char* Name;
    bool Complex;
    TMtxType Type;
    TTriangleForm Form;
    bool Unit;
};

TEST_F(LinAlgInv, InverseTimesMatrixIsIdentityForEveryType) {
    const TInvCase cases[] = {
        {"real general", false, mtGeneral, tfUpper, false},
        {"real SPD upper", false, mtSymmPosDef, tfUpper, false},
        {"real SPD lower", false, mtSymmPosDef, tfLower, false},
        {"real symmetric upper", false, mtSymmetric, tfUpper, false},
        {"real symmetric lower", false, mtSymmetric, tfLower, false},
        {"real triangle upper", false, mtTriangle, tfUpper, false},
        {"real triangle lower unit", false, mtTriangle, tfLower, true},
        {"complex general", true, mtGeneral, tfUpper, false},
        {"complex HPD upper", true, mtHermPosDef, tfUpper, false},
        {"complex HPD lower", true, mtHermPosDef, tfLower, false},
        {"complex SPD is Hermitian", true, mtSymmPosDef, tfLower, false},
        {"complex Hermitian upper", true, mtHermitian, tfUpper, false},
        {"complex Hermitian lower", true, mtHermitian, tfLower, false},
        {"complex symmetric", true, mtSymmetric, tfUpper, false},
        {"complex triangle lower", true, mtTriangle, tfLower, false},
        {"complex triangle upper unit", true, mtTriangle, tfUpper, true},
    };
    const int n = 6;
    for (const TInvCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TMtx g = Random(n, n, c.Complex);
        TMtx a;
        switch (c.Type) {
        case mtSymmPosDef:
        case mtHermPosDef: a = PositiveDefinite(g); break;
        case mtSymmetric: a = Hermitize(g, false); break;
        case mtHermitian: a = Hermitize(g, true); break;
        case mtTriangle: {
            TMtx d = g;
            for (int i = 0; i < n; ++i) Set(d, i, i, At(d, i, i) + TCplx{3, 0});
            a = Effective(d, c.Form, c.Unit);
            break;
        }
        default: a = g;
        }
        // Symmetric kinds: only the flagged triangle may be read.
        const bool symmetricKind = c.Type != mtGeneral && c.Type != mtTriangle;
        TMtx inv;
        inv.Copy(symmetricKind ? WithJunk(a, c.Form, false, false) : a);
        inv.TriangleForm = c.Form;
        inv.TriangleUnit = c.Unit;
        inv.Inv(c.Type);
        EXPECT_EQ(inv.Status(), 0);
        EXPECT_EQ(inv.LastMessage(), "");
        EXPECT_LT(MaxDiff(Mul(inv, a), Identity(n, c.Complex)), 1e-12);
    }
}

TEST_F(LinAlgInv, FailedFactorizationsStoreTheirTexts) {
    struct Case {
        const char* Name;
        bool Complex;
        TMtxType Type;
        std::vector<double> Values;  // 2 x 2, complex as (re, im) pairs
        const char* Message;
        int Status;
    };
    const Case cases[] = {
        {"LU singular", false, mtGeneral, {1, 2, 2, 4}, "LU factorization: U(2,2) = 0 (singular)", 2},
        {"LU zero", true, mtGeneral, {0, 0, 0, 0, 0, 0, 0, 0}, "LU factorization: U(1,1) = 0 (singular)", 1},
        {"Cholesky indefinite", false, mtSymmPosDef, {1, 2, 2, 1}, "Cholesky: leading minor of order 2is not positive definite", 2},
        {"Cholesky complex", true, mtHermPosDef, {-1, 0, 0, 0, 0, 0, 1, 0}, "Cholesky: leading minor of order 1is not positive definite", 1},
        {"Bunch-Kaufman zero", false, mtSymmetric, {0, 0, 0, 0}, "Bunch Kauffman: singular at D(1,1) = 0", 1},
        {"Hermitian zero", true, mtHermitian, {0, 0, 0, 0, 0, 0, 0, 0}, "Factorization: U(1,1) = 0 (singular)", 1},
        {"triangle singular", false, mtTriangle, {1, 2, 0, 0}, "Triangle: Erorr at inverse:2", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TMtx a;
        a.SetIt(2, 2, c.Complex, c.Values);
        EXPECT_EQ(RaisedMessage([&] { a.Inv(c.Type); }), "");
        EXPECT_EQ(a.LastMessage(), c.Message);
        EXPECT_EQ(a.Status(), c.Status);
    }
    // A successful inverse clears the text.
    TMtx a;
    a.SetIt(2, 2, false, {1, 2, 2, 4});
    a.Inv();
    a.SetIt(2, 2, false, {2, 0, 0, 4});
    a.Inv();
    EXPECT_EQ(a.LastMessage(), "");
    EXPECT_EQ(a.Values(1)[1], 0.25);
}

TEST_F(LinAlgInv, ChecksAndSpecialInputs) {
    TMtx a = Random(2, 3, false);
    EXPECT_EQ(RaisedMessage([&] { a.Inv(); }), "Quadratic = False");
    EXPECT_EQ(RaisedMessage([&] { a.Inv(static_cast<TMtxType>(6)); }), "Quadratic = False");
    TMtx sq = Random(2, 2, false);
    EXPECT_EQ(RaisedMessage([&] { sq.Inv(static_cast<TMtxType>(6)); }), "MtxType not supported");

    TMtx empty;
    EXPECT_EQ(RaisedMessage([&] { empty.Inv(); }), "");

    // A real matrix declared Hermitian is left as it is.
    TMtx r = Random(3, 3, false);
    const TMtx before = r;
    r.Inv(mtHermitian);
    EXPECT_EQ(MaxDiff(r, before), 0.0);

    // Non-finite input never traps; the result carries NaN.
    TMtx n = Random(3, 3, false);
    n.Values(1)[1] = NAN;
    n.Inv();
    bool anyNan = false;
    for (int i = 0; i < 9; ++i) anyNan = anyNan || std::isnan(n.Values1D()[i]);
    EXPECT_TRUE(anyNan);

    // AutoMtxType picks the kernel: an upper triangle flagged lower is detected as upper.
    TMtx t = Effective(Random(4, 4, false), tfUpper, false);
    for (int i = 0; i < 4; ++i) t.Values(i)[i] += 3;
    TMtx ti;
    ti.Copy(t);
    ti.TriangleForm = tfLower;
    ti.AutoMtxType = true;
    ti.Inv(mtGeneral);
    EXPECT_EQ(ti.TriangleForm, tfUpper);
    EXPECT_LT(MaxDiff(Mul(ti, t), Identity(4, false)), 1e-13);
}

// ================================================================== determinant

TEST_F(LinAlgDeterminant, EliminationWithRowExchanges) {
    TMtx p;
    p.SetIt(2, 2, false, {0, 1, 1, 0});
    EXPECT_EQ(p.Determinant(), -1.0);
    TMtx swapped;
    swapped.SetIt(2, 2, false, {1, 0, 0, 1});
    EXPECT_EQ(MaxDiff(p, swapped), 0.0);

    struct Case {
        int N;
        std::vector<double> Values;
        double Det;
    };
    const Case cases[] = {
        {1, {-7.5}, -7.5},
        {3, {2, -1, 0, -1, 2, -1, 0, -1, 2}, 4},
        {3, {1, 2, 3, 4, 5, 6, 7, 8, 10}, -3},
        {3, {0, 0, 1, 0, 1, 0, 1, 0, 0}, -1},
        {3, {1, 2, 3, 2, 4, 6, 1, 1, 1}, 0},  // singular: no pivot below
        {3, {0, 2, 3, 0, 4, 6, 0, 1, 1}, 0},  // zero column
    };
    for (const Case& c : cases) {
        TMtx a;
        a.SetIt(c.N, c.N, false, c.Values);
        EXPECT_NEAR(a.Determinant(), c.Det, 1e-13) << "case with det " << c.Det;
    }

    TMtx nan;
    nan.SetIt(2, 2, false, {1, 2, NAN, 3});
    EXPECT_TRUE(std::isnan(nan.Determinant()));

    TMtx rect = Random(2, 3, false);
    EXPECT_EQ(RaisedMessage([&] { rect.Determinant(); }), "Quadratic = False");
    rect.ConditionCheck = false;
    EXPECT_EQ(RaisedMessage([&] { rect.Determinant(); }), "Quadratic = False");
    TMtx z = Random(2, 2, true);
    EXPECT_EQ(RaisedMessage([&] { z.Determinant(); }), "Complex = True");
}

// ================================================================== least squares

// NIST StRD Longley: y on x1..x6 with an intercept; certified coefficients B0..B6.
struct TLongley {
    TMtx A;
    TVec Y;
    std::vector<double> Certified;
};

bool LoadLongley(TLongley& L) {
    std::ifstream f(std::string(TESMORA_NIST_DATA) + "/linreg/Longley.dat");
    if (!f) return false;
    std::string line;
    std::vector<std::vector<double>> rows;
    bool inData = false;
    while (std::getline(f, line)) {
        std::istringstream s(line);
        std::string first;
        s >> first;
        if (first.size() == 2 && first[0] == 'B' && std::isdigit(static_cast<unsigned char>(first[1]))) {
            double v;
            s >> v;
            L.Certified.push_back(v);
        } else if (first == "Data:" && line.find(" y ") != std::string::npos) {
            inData = true;
        } else if (inData && !first.empty()) {
            std::vector<double> r{std::stod(first)};
            double v;
            while (s >> v) r.push_back(v);
            rows.push_back(r);
        }
    }
    if (rows.size() != 16 || L.Certified.size() != 7) return false;
    L.A.Size(16, 7, false);
    L.Y.Size(16, false);
    for (int i = 0; i < 16; ++i) {
        L.Y.Values()[i] = rows[static_cast<std::size_t>(i)][0];
        L.A.Values(i)[0] = 1.0;
        for (int j = 1; j < 7; ++j) L.A.Values(i)[j] = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    }
    return true;
}

TEST_F(LinAlgLeastSquares, LongleyCertifiedCoefficients) {
    TLongley L;
    ASSERT_TRUE(LoadLongley(L)) << "Longley.dat missing or unreadable";
    TVec x;
    TMtx r;
    L.A.LQRSolve(L.Y, x, &r);
    EXPECT_EQ(L.A.Status(), 0);
    ASSERT_EQ(x.Length(), 7);
    for (int j = 0; j < 7; ++j)
        EXPECT_NEAR(x.Values()[j], L.Certified[static_cast<std::size_t>(j)], 1e-10 * std::fabs(L.Certified[static_cast<std::size_t>(j)]))
            << "B" << j;

    // R is the triangular factor of A: upper triangular and RᵀR = AᵀA.
    ASSERT_EQ(r.Rows(), 7);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < i; ++j) EXPECT_EQ(r.Values(i)[j], 0.0);
    const TMtx ata = NaiveMul(L.A, L.A, opTrans, opNone);
    const TMtx rtr = NaiveMul(r, r, opTrans, opNone);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j)
            EXPECT_NEAR(rtr.Values(i)[j], ata.Values(i)[j], 1e-12 * std::sqrt(ata.Values(i)[i] * ata.Values(j)[j]));
}

TEST_F(LinAlgLeastSquares, ShapesOperationsAndChecks) {
    TMtx a = Random(4, 2, false);
    TVec x;
    a.LQRSolve(RandomVec(4, false), x);
    EXPECT_EQ(x.Length(), 2);
    EXPECT_EQ(RaisedMessage([&] { a.LQRSolve(RandomVec(3, false), x); }), "fRows <> B.Length");
    EXPECT_EQ(RaisedMessage([&] { a.LQRSolve(RandomVec(4, false), x, nullptr, opTrans); }), "fCols <> B.Length");
    EXPECT_EQ(RaisedMessage([&] { a.LQRSolve(RandomVec(4, true), x); }), "fComplex <> B.Complex");

    for (bool cplx : {false, true}) {
        SCOPED_TRACE(cplx ? "complex" : "real");
        // Overdetermined: the residual is orthogonal to the columns.
        TMtx tall = Random(6, 3, cplx);
        const TVec b = RandomVec(6, cplx);
        TMtx r;
        tall.LQRSolve(b, x, &r);
        ASSERT_EQ(x.Length(), 3);
        TMtx residual = NaiveMul(tall, FromVec(x));
        for (int i = 0; i < 6; ++i) Set(residual, i, 0, At(residual, i, 0) - At(b, i));
        const TMtx normal = NaiveMul(tall, residual, opHerm, opNone);
        for (int i = 0; i < 3; ++i) EXPECT_LT(Abs(At(normal, i, 0)), 1e-14);
        EXPECT_LT(MaxDiff(NaiveMul(r, r, opHerm, opNone), NaiveMul(tall, tall, opHerm, opNone)), 1e-14);

        // Underdetermined: an exact, minimum-norm solution (in the row space: x = Aᴴ·w).
        TMtx wide = Random(2, 4, cplx);
        const TVec c = RandomVec(2, cplx);
        wide.LQRSolve(c, x);
        ASSERT_EQ(x.Length(), 4);
        EXPECT_LT(MaxDiff(NaiveMul(wide, FromVec(x)), FromVec(c)), 1e-14);
        TMtx gram = NaiveMul(wide, wide, opNone, opHerm);
        TMtx gramInv;
        gramInv.Copy(gram);
        gramInv.Inv();
        const TMtx minNorm = NaiveMul(wide, NaiveMul(gramInv, FromVec(c)), opHerm, opNone);
        EXPECT_LT(MaxDiff(FromVec(x), minNorm), 1e-13);

        // Transposed operations agree with solving the explicit op(Self).
        for (TMtxOperation op : {opTrans, opHerm}) {
            SCOPED_TRACE(OpName(op));
            for (TMtx* self : {&tall, &wide}) {
                TMtx explicitOp;
                if (op == opTrans)
                    explicitOp.Transp(*self);
                else
                    explicitOp.Adjung(*self);
                const TVec rhs = RandomVec(self->Cols(), cplx);
                TVec viaOp, viaExplicit;
                self->LQRSolve(rhs, viaOp, nullptr, op);
                explicitOp.LQRSolve(rhs, viaExplicit);
                EXPECT_EQ(viaOp.Length(), self->Rows());
                EXPECT_LT(MaxDiff(viaOp, viaExplicit), 1e-13);
            }
        }
    }

    // B and X may be one object; an empty Self does nothing.
    TVec bx = RandomVec(4, false);
    const TVec b = bx;
    a.LQRSolve(bx, bx);
    a.LQRSolve(b, x);
    EXPECT_EQ(MaxDiff(bx, x), 0.0);
    TMtx empty;
    TVec untouched = RandomVec(3, false);
    const TVec copy = untouched;
    empty.LQRSolve(RandomVec(5, false), untouched);
    EXPECT_EQ(MaxDiff(untouched, copy), 0.0);
}

// ================================================================== SVD

TEST_F(LinAlgSVD, SingularValuesOnly) {
    TMtx a;
    a.SetIt(3, 2, false, {1, 0, 0, 2, 0, 0});
    TVec s;
    a.SVD(s);
    ASSERT_EQ(s.Length(), 2);
    EXPECT_NEAR(s.Values()[0], 2, 1e-15);
    EXPECT_NEAR(s.Values()[1], 1, 1e-15);
    EXPECT_EQ(a.LastMessage(), "");

    for (bool cplx : {false, true})
        for (auto shape : {std::pair{7, 4}, std::pair{4, 7}}) {
            TMtx m = Random(shape.first, shape.second, cplx);
            TVec only, full;
            m.SVD(only);
            m.SVD(nullptr, full, nullptr);
            ASSERT_EQ(only.Length(), 4);
            EXPECT_FALSE(only.Complex());
            EXPECT_LT(MaxDiff(only, full), 1e-14);
            for (int i = 1; i < 4; ++i) EXPECT_GE(only.Values()[i - 1], only.Values()[i]);
        }
    TMtx empty;
    TVec untouched = RandomVec(2, false);
    empty.SVD(untouched);
    EXPECT_EQ(untouched.Length(), 2);
}

TEST_F(LinAlgSVD, ReconstructionAndOrthonormality) {
    for (bool cplx : {false, true})
        for (auto shape : {std::pair{6, 4}, std::pair{4, 6}, std::pair{5, 5}})
            for (bool minSize : {true, false}) {
                const int rows = shape.first, cols = shape.second, k = std::min(rows, cols);
                SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols) + (cplx ? " complex" : " real") +
                             (minSize ? " economy" : " full"));
                const TMtx a = Random(rows, cols, cplx);
                TMtx u, v;
                TVec s;
                TMtx self;
                self.Copy(a);
                self.SVD(&u, s, &v, minSize);
                EXPECT_EQ(MaxDiff(self, a), 0.0);  // Self is not touched
                ASSERT_EQ(u.Rows(), minSize ? k : rows);
                ASSERT_EQ(u.Cols(), rows);
                ASSERT_EQ(v.Rows(), cols);
                ASSERT_EQ(v.Cols(), minSize ? k : cols);
                // Self = Uᵀ·diag(S)·Vᵀ over the first k rows of U and columns of V.
                TMtx us;
                us.Size(rows, cols, cplx);
                for (int i = 0; i < rows; ++i)
                    for (int j = 0; j < cols; ++j) {
                        TCplx sum = C_ZERO;
                        for (int l = 0; l < k; ++l) sum = sum + At(u, l, i) * TCplx{s.Values()[l], 0} * At(v, j, l);
                        Set(us, i, j, sum);
                    }
                EXPECT_LT(MaxDiff(us, a), 1e-14);
                // Rows of U and columns of V are orthonormal.
                EXPECT_LT(MaxDiff(NaiveMul(u, u, opNone, opHerm), Identity(u.Rows(), cplx)), 1e-14);
                EXPECT_LT(MaxDiff(NaiveMul(v, v, opHerm, opNone), Identity(v.Cols(), cplx)), 1e-14);
            }
}

TEST_F(LinAlgSVD, OptionalFactorsAndAliasChecks) {
    TMtx a = Random(5, 3, false);
    TVec s1, s2;
    TMtx u, v;
    a.SVD(&u, s1, &v);
    TMtx uOnly, vOnly;
    a.SVD(&uOnly, s2, nullptr);
    EXPECT_LT(MaxDiff(s1, s2), 1e-14);
    for (int l = 0; l < 3; ++l) {  // same vectors up to sign
        double dot = 0;
        for (int i = 0; i < 5; ++i) dot += uOnly.Values(l)[i] * u.Values(l)[i];
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-13);
    }
    a.SVD(nullptr, s2, &vOnly);
    EXPECT_EQ(vOnly.Rows(), 3);

    TMtx self = Random(3, 3, false);
    EXPECT_EQ(RaisedMessage([&] { self.SVD(&self, s1, nullptr); }), "U = Self");
    EXPECT_EQ(RaisedMessage([&] { self.SVD(nullptr, s1, &self); }), "V = Self");
    TMtx empty;
    EXPECT_EQ(RaisedMessage([&] { empty.SVD(&empty, s1, nullptr); }), "U = Self");
}

// LAPACK's least squares and SVD scale by the input's norm and refuse a non-finite one (printing
// to standard error, reporting success, returning NaN with the sign bit): a NaN or infinity in the
// input gives the library's positive NaN in every result, with the results' usual shapes.
bool AllPositiveNan(const double* X, int Count) {
    for (int i = 0; i < Count; ++i)
        if (!std::isnan(X[i]) || std::signbit(X[i])) return false;
    return true;
}

TEST_F(LinAlgSVD, NonFiniteInputGivesPositiveNanResults) {
    for (const bool cplx : {false, true})
        for (double bad : {double(NAN), INF, -INF}) {
            SCOPED_TRACE(std::string(cplx ? "complex, " : "real, ") + std::to_string(bad));
            TMtx a = Random(6, 4, cplx);
            a.Values1D()[5] = bad;
            TMtx u, v;
            TVec s;
            EXPECT_EQ(RaisedMessage([&] { a.SVD(&u, s, &v); }), "");
            EXPECT_EQ(a.Status(), 0);
            ASSERT_EQ(s.Length(), 4);
            EXPECT_TRUE(AllPositiveNan(s.Values(), 4));
            EXPECT_EQ(u.Rows(), 4);
            EXPECT_EQ(u.Cols(), 6);
            EXPECT_EQ(v.Rows(), 4);
            EXPECT_EQ(v.Cols(), 4);
            EXPECT_TRUE(AllPositiveNan(u.Values1D(), u.DoubleCount()));
            EXPECT_TRUE(AllPositiveNan(v.Values1D(), v.DoubleCount()));
            TVec s2;
            EXPECT_EQ(RaisedMessage([&] { a.SVD(s2); }), "");
            ASSERT_EQ(s2.Length(), 4);
            EXPECT_TRUE(AllPositiveNan(s2.Values(), 4));

            // Least squares with the bad value in the matrix, then in the right-hand side.
            TVec x;
            TMtx r;
            a.LQRSolve(RandomVec(6, cplx), x, &r);
            EXPECT_EQ(a.Status(), 0);
            ASSERT_EQ(x.Length(), 4);
            EXPECT_TRUE(AllPositiveNan(x.Values(), x.DoubleCount()));
            EXPECT_EQ(r.Rows(), 4);
            EXPECT_TRUE(AllPositiveNan(r.Values1D(), r.DoubleCount()));
            const TMtx good = Random(6, 4, cplx);
            TVec b = RandomVec(6, cplx);
            b.Values()[3] = bad;
            TVec y;
            TMtx(good).LQRSolve(b, y);
            ASSERT_EQ(y.Length(), 4);
            EXPECT_TRUE(AllPositiveNan(y.Values(), y.DoubleCount()));
        }
}

// ================================================================== linear solve

TEST_F(LinAlgSolve, EveryTypeAndOperation) {
    const int n = 5;
    const TInvCase cases[] = {
        {"real general", false, mtGeneral, tfUpper, false},
        {"real SPD", false, mtSymmPosDef, tfLower, false},
        {"real symmetric", false, mtSymmetric, tfUpper, false},
        {"real Hermitian is symmetric", false, mtHermitian, tfLower, false},
        {"real triangle", false, mtTriangle, tfUpper, false},
        {"complex general", true, mtGeneral, tfUpper, false},
        {"complex HPD", true, mtHermPosDef, tfUpper, false},
        {"complex Hermitian", true, mtHermitian, tfLower, false},
        {"complex symmetric", true, mtSymmetric, tfLower, false},
        {"complex triangle unit", true, mtTriangle, tfLower, true},
    };
    for (const TInvCase& c : cases)
        for (TMtxOperation op : {opNone, opTrans, opHerm})
            for (bool refine : {false, true}) {
                SCOPED_TRACE(std::string(c.Name) + " " + OpName(op) + (refine ? " refined" : ""));
                const TMtx g = Random(n, n, c.Complex);
                TMtx a;
                switch (c.Type) {
                case mtSymmPosDef:
                case mtHermPosDef: a = PositiveDefinite(g); break;
                case mtSymmetric: a = Hermitize(g, false); break;
                case mtHermitian: a = Hermitize(g, c.Complex); break;
                case mtTriangle: {
                    TMtx d = g;
                    for (int i = 0; i < n; ++i) Set(d, i, i, At(d, i, i) + TCplx{3, 0});
                    a = Effective(d, c.Form, c.Unit);
                    break;
                }
                default: a = g;
                }
                TMtx self = WithJunk(a, c.Form, c.Unit, c.Type == mtTriangle);
                if (c.Type == mtGeneral) self = a;
                self.TriangleForm = c.Form;
                self.TriangleUnit = c.Unit;
                self.SetRefineSolution(refine);
                self.ConditionNumber = cnNorm1;
                const TVec b = RandomVec(n, c.Complex);
                TVec x;
                self.LUSolve(b, x, c.Type, op);
                EXPECT_EQ(self.Status(), 0);
                ASSERT_EQ(x.Length(), n);
                TMtx opA;
                if (op == opNone)
                    opA = a;
                else if (op == opTrans)
                    opA.Transp(a);
                else
                    opA.Adjung(a);
                EXPECT_LT(MaxDiff(NaiveMul(opA, FromVec(x)), FromVec(b)), 1e-13);
                EXPECT_EQ(self.RefinementErrors().size(), refine ? 2u : 0u);
                EXPECT_GT(self.RCondition(), 0.0);
                EXPECT_LE(self.RCondition(), 1.0);
            }
}

TEST_F(LinAlgSolve, ConditionEstimateChecksAndSingularMatrices) {
    // diag(1, 1e-6): the condition number in either norm is 1e6.
    TMtx d;
    d.SetIt(2, 2, false, {1, 0, 0, 1e-6});
    TVec b, x;
    b.SetIt(false, {1, 1});
    for (TConditionNumber cn : {cnNorm1, cnNormInf}) {
        d.ConditionNumber = cn;
        d.LUSolve(b, x);
        EXPECT_NEAR(d.RCondition(), 1e-6, 1e-18);
    }
    d.ConditionNumber = cnNone;
    d.LUSolve(b, x);
    EXPECT_TRUE(std::isnan(d.RCondition()));
    EXPECT_NEAR(x.Values()[1], 1e6, 1e-6);

    TMtx singular;
    singular.SetIt(2, 2, false, {1, 2, 2, 4});
    singular.LUSolve(b, x);
    EXPECT_GT(singular.Status(), 0);
    EXPECT_EQ(singular.LastMessage().rfind("LU factorization: U(", 0), 0u);
    EXPECT_TRUE(std::isnan(x.Values()[0]));

    TMtx rect = Random(2, 3, false);
    EXPECT_EQ(RaisedMessage([&] { rect.LUSolve(b, x); }), "Quadratic = False");
    TMtx sq = Random(3, 3, false);
    EXPECT_EQ(RaisedMessage([&] { sq.LUSolve(b, x); }), "fRows <> B.Length");
    EXPECT_EQ(RaisedMessage([&] { sq.LUSolve(RandomVec(3, true), x); }), "fComplex <> B.Complex");
}

// ================================================================== QR

TEST_F(LinAlgQR, FactorsReproduceTheMatrix) {
    for (bool cplx : {false, true})
        for (auto shape : {std::pair{6, 4}, std::pair{4, 6}})
            for (bool minSize : {true, false})
                for (bool pivot : {false, true}) {
                    const int rows = shape.first, cols = shape.second, k = std::min(rows, cols);
                    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols) + (cplx ? " complex" : " real") +
                                 (minSize ? " economy" : " full") + (pivot ? " pivoted" : ""));
                    const TMtx a = Random(rows, cols, cplx);
                    TMtx q, r, p;
                    TMtx self;
                    self.Copy(a);
                    self.LQR(&q, &r, pivot ? &p : nullptr, minSize);
                    EXPECT_EQ(self.Status(), 0);
                    ASSERT_EQ(q.Rows(), rows);
                    ASSERT_EQ(q.Cols(), minSize ? k : rows);
                    ASSERT_EQ(r.Rows(), minSize ? k : rows);
                    ASSERT_EQ(r.Cols(), cols);
                    for (int i = 0; i < r.Rows(); ++i)
                        for (int j = 0; j < std::min(i, cols); ++j) EXPECT_EQ(Abs(At(r, i, j)), 0.0);
                    EXPECT_LT(MaxDiff(NaiveMul(q, q, opHerm, opNone), Identity(q.Cols(), cplx)), 1e-14);
                    TMtx ap = a;
                    if (pivot) {
                        TMtx pc;  // the permutation in the data's kind
                        pc.Size(cols, cols, cplx);
                        for (int i = 0; i < cols; ++i)
                            for (int j = 0; j < cols; ++j) Set(pc, i, j, TCplx{p.Values(i)[j], 0});
                        ap = NaiveMul(a, pc);
                        // Column pivoting orders the diagonal of R by magnitude.
                        for (int i = 1; i < k; ++i) EXPECT_GE(Abs(At(r, i - 1, i - 1)), Abs(At(r, i, i)) - 1e-14);
                    }
                    EXPECT_LT(MaxDiff(NaiveMul(q, r), ap), 1e-14);
                }
    TMtx a = Random(3, 3, false);
    TMtx q;
    EXPECT_EQ(RaisedMessage([&] { a.LQR(&q, &q, nullptr); }), "Q = R");
    // Self may receive a factor: it was read before.
    TMtx original = a;
    TMtx q2;
    original.LQR(&q2, nullptr, nullptr);
    TMtx qSelf = original;
    qSelf.LQR(&qSelf, nullptr, nullptr);
    EXPECT_EQ(MaxDiff(qSelf, q2), 0.0);
}

// The compact form holds LQR's own R (the same factorization) and a Q that, applied to the
// identity, is LQR's Q in its first k columns and unitary in full.
TEST_F(LinAlgQR, CompactFormHoldsTheSameFactors) {
    for (bool cplx : {false, true})
        for (auto shape : {std::pair{7, 4}, std::pair{4, 6}, std::pair{5, 5}, std::pair{6, 1}}) {
            const int rows = shape.first, cols = shape.second, k = std::min(rows, cols);
            SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols) + (cplx ? " complex" : " real"));
            TMtx a = Random(rows, cols, cplx);
            TMtx q, r, qr;
            TVec tau;
            a.LQR(&q, &r, nullptr, true);
            a.LQRCompact(qr, tau);
            EXPECT_EQ(a.Status(), 0);
            ASSERT_EQ(qr.Rows(), rows);
            ASSERT_EQ(qr.Cols(), cols);
            ASSERT_EQ(tau.Length(), k);
            EXPECT_EQ(tau.Complex(), cplx);
            TMtx upper;
            upper.Size(k, cols, cplx);
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < cols; ++j) Set(upper, i, j, j >= i ? At(qr, i, j) : C_ZERO);
            EXPECT_EQ(MaxDiff(upper, r), 0.0);

            TMtx full = Identity(rows, cplx);
            qr.QRApplyQ(tau, full);
            EXPECT_LT(MaxDiff(NaiveMul(full, full, opHerm, opNone), Identity(rows, cplx)), 1e-15);
            TMtx leading;
            leading.Size(rows, k, cplx);
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < k; ++j) Set(leading, i, j, At(full, i, j));
            EXPECT_LT(MaxDiff(leading, q), 1e-15);

            // Qᴴ·A is R padded with zero rows; the vector form agrees with the matrix form.
            TMtx qha = a;
            qr.QRApplyQ(tau, qha, true);
            TMtx padded;
            padded.Size(rows, cols, cplx);
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < cols; ++j) Set(padded, i, j, i < k ? At(r, i, j) : C_ZERO);
            EXPECT_LT(MaxDiff(qha, padded), 4e-15);
            const TVec v = RandomVec(rows, cplx);
            for (bool adjoint : {false, true}) {
                TVec w = v;
                qr.QRApplyQ(tau, w, adjoint);
                TMtx column = FromVec(v);
                qr.QRApplyQ(tau, column, adjoint);
                EXPECT_LT(MaxDiff(FromVec(w), column), 1e-15);
            }
        }
}

TEST_F(LinAlgQR, CompactFormRefusesMismatchedOperands) {
    TMtx a = Random(5, 3, false);
    TMtx qr;
    TVec tau;
    a.LQRCompact(qr, tau);
    TMtx b = Random(5, 2, false);
    const TMtx before = b;
    const TVec shortTau = RandomVec(2, false);
    TVec v = RandomVec(5, false);
    const struct {
        std::function<void()> Call;
        const char* Message;
    } cases[] = {
        {[&] { qr.QRApplyQ(shortTau, b); }, "Tau.Length <> min(Rows, Cols)"},
        {[&] { qr.QRApplyQ(RandomVec(3, true), b); }, "fComplex <> Tau.Complex"},
        {[&] {
             TMtx wrongRows = Random(4, 2, false);
             qr.QRApplyQ(tau, wrongRows);
         },
         "fRows <> B.Rows"},
        {[&] {
             TMtx cb = Random(5, 2, true);
             qr.QRApplyQ(tau, cb);
         },
         "fComplex <> B.Complex"},
        {[&] {
             TVec wrong = RandomVec(4, false);
             qr.QRApplyQ(tau, wrong);
         },
         "fRows <> B.Length"},
        {[&] {
             TVec cv = RandomVec(5, true);
             qr.QRApplyQ(tau, cv);
         },
         "fComplex <> B.Complex"},
    };
    for (const auto& c : cases) EXPECT_EQ(RaisedMessage(c.Call), c.Message);
    EXPECT_EQ(MaxDiff(b, before), 0.0);

    // Self may receive the compact form; an empty matrix gives an empty one and no reflectors.
    TMtx self = a;
    self.LQRCompact(self, tau);
    EXPECT_EQ(MaxDiff(self, qr), 0.0);
    TMtx empty;
    empty.Size(0, 3, false);
    empty.LQRCompact(qr, tau);
    EXPECT_EQ(qr.Rows(), 0);
    EXPECT_EQ(qr.Cols(), 3);
    EXPECT_EQ(tau.Length(), 0);
    TVec none;
    qr.QRApplyQ(tau, none);
    EXPECT_EQ(none.Length(), 0);
}

// ================================================================== concatenation and detection

TEST_F(LinAlgMisc, ConcatVert) {
    const TMtx a = Random(2, 3, true);
    const TMtx b = Random(1, 3, true);
    TMtx empty;
    TMtx c;
    c.ConcatVert({&a, &empty, &b});
    ASSERT_EQ(c.Rows(), 3);
    ASSERT_EQ(c.Cols(), 3);
    EXPECT_TRUE(c.Complex());
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(At(c, 1, j), At(a, 1, j));
        EXPECT_EQ(At(c, 2, j), At(b, 0, j));
    }
    c.ConcatVert({&c, &b});  // Self among the sources
    ASSERT_EQ(c.Rows(), 4);
    EXPECT_EQ(At(c, 3, 2), At(b, 0, 2));
    EXPECT_EQ(At(c, 0, 0), At(a, 0, 0));

    const TMtx wrongCols = Random(1, 2, true);
    const TMtx wrongKind = Random(1, 3, false);
    EXPECT_EQ(RaisedMessage([&] { c.ConcatVert({&a, &wrongCols}); }), "Src[i].Cols <> Src[0].Cols");
    EXPECT_EQ(RaisedMessage([&] { c.ConcatVert({&a, &wrongKind}); }), "Src[i].Complex <> Src[0].Complex");
    EXPECT_EQ(RaisedMessage([&] { c.ConcatVert({&a, nullptr}); }), "Src[i] = nil");
}

TEST_F(LinAlgMisc, DetectMtxType) {
    struct Case {
        const char* Name;
        int N;
        bool Complex;
        std::vector<double> Values;
        bool TestPosDef;
        TMtxType Type;
        TTriangleForm Form;
    };
    const Case cases[] = {
        {"non-square", 0, false, {1, 2, 3, 4, 5, 6}, false, mtGeneral, tfUpper},
        {"lower", 2, false, {1, 0, 2, 3}, false, mtTriangle, tfLower},
        {"upper", 2, false, {1, 2, 0, 3}, false, mtTriangle, tfUpper},
        {"diagonal is lower", 2, false, {1, 0, 0, 3}, false, mtTriangle, tfLower},
        {"symmetric", 2, false, {2, 1, 1, 2}, false, mtSymmetric, tfUpper},
        {"symmetric positive definite", 2, false, {2, 1, 1, 2}, true, mtSymmPosDef, tfUpper},
        {"symmetric indefinite", 2, false, {1, 2, 2, 1}, true, mtSymmetric, tfUpper},
        {"general", 2, false, {1, 2, 3, 4}, true, mtGeneral, tfUpper},
        {"Hermitian", 2, true, {2, 0, 1, 1, 1, -1, 3, 0}, false, mtHermitian, tfUpper},
        {"Hermitian positive definite", 2, true, {2, 0, 1, 1, 1, -1, 3, 0}, true, mtHermPosDef, tfUpper},
        {"real-valued complex symmetric is Hermitian", 2, true, {2, 0, 1, 0, 1, 0, 2, 0}, false, mtHermitian, tfUpper},
        {"complex symmetric", 2, true, {2, 0, 1, 1, 1, 1, 3, 0}, true, mtSymmetric, tfUpper},
        {"complex diagonal is not Hermitian", 2, true, {2, 1, 1, 1, 1, -1, 3, 0}, false, mtGeneral, tfUpper},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TMtx m;
        if (c.N == 0)
            m.SetIt(2, 3, c.Complex, c.Values);
        else
            m.SetIt(c.N, c.N, c.Complex, c.Values);
        m.TriangleForm = tfUpper;
        EXPECT_EQ(m.DetectMtxType(c.TestPosDef), c.Type);
        EXPECT_EQ(m.TriangleForm, c.Form);
    }
}

}  // namespace
}  // namespace Tesmora
