#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include <tesmora/Math387.h>
#include <tesmora/Optimization.h>
#include <tesmora/Pellaro.h>
#include <tesmora/RegModels.h>
#include <tesmora/Regress.h>
#include "TestSupport.h"

namespace Tesmora {
namespace {

using Testing::RaisedMessage;
using Testing::Vec;

const TRegressFunction Line = [](std::span<const double> B, double X) { return LineEval(B, X); };
const TRegressFunction Expo = [](std::span<const double> B, double X) { return ExpEval(B, X); };

// A temporary's address, for the optional (pointer) arguments; it lives to the end of the call.
const TVec* Ptr(const TVec& V) { return &V; }

bool PoolBalanced() {
    const TPoolStats s = PoolStats();
    return s.VecInUse == 0 && s.MtxInUse == 0;
}

TEST(NLinRegress, StraightLineByEveryMethodApproachesLinRegress) {
    const TVec x = Vec({0, 1, 2, 3, 4, 5, 6});
    const TVec y = Vec({1.1, 2.9, 5.2, 6.8, 9.1, 11.2, 12.8});
    TVec ref;
    LinRegress(x, y, ref);
    struct TCase {
        TOptMethod Method;
        double Tol;
        double Accuracy;
    };
    for (const TCase c : {TCase{optSimplex, 1e-12, 1e-8}, TCase{optBFGS, 1e-12, 1e-7}, TCase{optMarquardt, 1e-12, 1e-7}}) {
        TVec b = Vec({0.5, 0.5});
        TVec yc;
        NLinRegress(x, y, Line, nullptr, b, c.Method, nullptr, &yc, 1000, c.Tol, 0);
        EXPECT_NEAR(b[0], ref[0], c.Accuracy) << c.Method;
        EXPECT_NEAR(b[1], ref[1], c.Accuracy) << c.Method;
        EXPECT_DOUBLE_EQ(yc[3], b[0] + 3 * b[1]);
        // Unit weights and an analytic derivative change nothing that matters.
        TVec bw = Vec({0.5, 0.5});
        const TVec ones = Vec({1, 1, 1, 1, 1, 1, 1});
        NLinRegress(x, y, Line, LineDeriv, bw, c.Method, &ones, nullptr, 1000, c.Tol, 123.0);
        EXPECT_NEAR(bw[0], ref[0], c.Accuracy) << c.Method;
        EXPECT_NEAR(bw[1], ref[1], c.Accuracy) << c.Method;
    }
    EXPECT_TRUE(PoolBalanced());
}

// Distinct weights on a length that is no multiple of the residual sum's lanes, and a gross
// outlier of weight 0 at the very end: every weight must meet its own residual, to the last point.
TEST(NLinRegress, WeightsReachEveryPointToTheLast) {
    const TVec x = Vec({0, 1, 2, 3, 4, 5, 6});
    const TVec y = Vec({1.1, 2.9, 5.2, 6.8, 9.1, 11.2, 1000});
    const TVec w = Vec({1, 3, 0.5, 2, 1, 4, 0});
    TVec ref;
    LinRegress(x, y, ref, &w);
    EXPECT_NEAR(ref[1], 2, 0.1);  // the outlier is out
    for (TOptMethod m : {optSimplex, optBFGS, optMarquardt}) {
        TVec b = Vec({0.5, 0.5});
        TVec yc;
        NLinRegress(x, y, Line, LineDeriv, b, m, &w, &yc, 1000, 1e-12, 0);
        EXPECT_NEAR(b[0], ref[0], 1e-7) << m;
        EXPECT_NEAR(b[1], ref[1], 1e-7) << m;
        EXPECT_DOUBLE_EQ(yc[6], b[0] + 6 * b[1]) << m;
    }
    EXPECT_TRUE(PoolBalanced());
}

struct TWeightedReference {
    double Weighted[2];
    double Unweighted[2];
};

// The optima of ExponentialByMarquardtWithWeights' fit, from tests/data/nlin_weighted_ref.csv.
TWeightedReference WeightedReference() {
    TWeightedReference r{};
    std::ifstream in(std::string(TESMORA_TEST_DATA) + "/nlin_weighted_ref.csv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("fit,", 0) == 0) continue;
        std::stringstream s(line);
        std::string name, b0, b1;
        std::getline(s, name, ',');
        std::getline(s, b0, ',');
        std::getline(s, b1, ',');
        double* to = name == "weighted" ? r.Weighted : r.Unweighted;
        to[0] = std::stod(b0);
        to[1] = std::stod(b1);
    }
    return r;
}

// About four times the measured error of the Marquardt fit against the weighted optimum
// (1.4e-10 and 1.1e-11).
constexpr double WeightedAccuracy[2] = {6e-10, 5e-11};

TEST(NLinRegress, ExponentialByMarquardtWithWeights) {
    TVec x, y, w;
    x.Size(20, false);
    y.Size(20, false);
    w.Size(20, false);
    for (int i = 0; i < 20; ++i) {
        x.Values()[i] = 0.25 * i;
        y.Values()[i] = 2 * std::exp(0.5 * x[i]) * (1 + 0.01 * ((i % 3) - 1));
        w.Values()[i] = 1.0 / (y[i] * y[i]);
    }
    // The weighted optimum and the unweighted one (scripts/refdata/nlin_weighted_ref.py) lie
    // 6e-3 and 9e-4 apart: the tolerances sit near four times the measured error, far inside that.
    const auto ref = WeightedReference();
    ASSERT_GT(std::fabs(ref.Weighted[0] - ref.Unweighted[0]), 1e-3);
    TVec b = Vec({1, 0.1});
    NLinRegress(x, y, Expo, ExpDeriv, b, optMarquardt, &w, nullptr, 500, 1e-12, 0);
    EXPECT_NEAR(b[0], ref.Weighted[0], WeightedAccuracy[0]);
    EXPECT_NEAR(b[1], ref.Weighted[1], WeightedAccuracy[1]);
    // The same fit with numeric derivatives.
    TVec bn = Vec({1, 0.1});
    NLinRegress(x, y, Expo, nullptr, bn, optMarquardt, &w, nullptr, 500, 1e-12, 0);
    EXPECT_NEAR(bn[0], b[0], 1e-6);
    EXPECT_NEAR(bn[1], b[1], 1e-6);
}

TEST(NLinRegress, MessagesAndThrowingCallbacks) {
    TVec b = Vec({1, 2});
    EXPECT_EQ(RaisedMessage([&] { NLinRegress(Vec({1, 2}), Vec({1}), Line, nullptr, b, optSimplex, nullptr, nullptr, 10, 1e-6, 0); }),
              "NLinRegress: X.Length <> Y.Length");
    EXPECT_EQ(b[0], 1);
    const TVec w = Vec({1});
    EXPECT_EQ(RaisedMessage([&] { NLinRegress(Vec({1, 2}), Vec({1, 2}), Line, nullptr, b, optSimplex, &w, nullptr, 10, 1e-6, 0); }),
              "NLinRegress: Weights.Length <> Y.Length");
    // A model or a derivative that throws reaches the caller with the prefix; the pool is balanced.
    const TRegressFunction bad = [](std::span<const double> B, double X) -> double {
        if (X > 2) throw std::runtime_error("model failed");
        return B[0] * X;
    };
    const TDeriveProcedure badDerive = [](const TRegressFunction&, double, double, std::span<const double>, TVec&) {
        ERaise("no derivative");
    };
    for (TOptMethod m : {optSimplex, optBFGS, optMarquardt}) {
        EXPECT_EQ(RaisedMessage([&] { NLinRegress(Vec({1, 2, 3}), Vec({1, 2, 3}), bad, nullptr, b, m, nullptr, nullptr, 10, 1e-6, 0); }),
                  "NLinRegress : model failed");
        EXPECT_TRUE(PoolBalanced()) << m;
    }
    for (TOptMethod m : {optBFGS, optMarquardt})
        EXPECT_EQ(RaisedMessage([&] { NLinRegress(Vec({1, 2}), Vec({1, 2}), Line, badDerive, b, m, nullptr, nullptr, 10, 1e-6, 0); }),
                  "NLinRegress : no derivative");
    EXPECT_TRUE(PoolBalanced());
}

// No fit to report: non-finite data, a model that returns NaN, no data. Every method gives NaN
// coefficients and NaN fitted values (never the start or an unconverged point) and stops at the
// first non-finite sum of squares, however many iterations MaxIter allows: here all of them,
// which the gradient methods once spent on NaN.
TEST(NLinRegress, NoFitGivesNaNCoefficients) {
    const TRegressFunction nanModel = [](std::span<const double> B, double X) {
        return X > 2 ? NAN : B[0] + B[1] * X;
    };
    struct TCase {
        const char* Name;
        TVec X, Y;
        const TRegressFunction* Model;
        TVec Weights;  // empty: none
    };
    // Fewer observations that carry weight than coefficients determine no line either.
    const TCase cases[] = {
        {"NaN in Y", Vec({1, 2, 3}), Vec({1, NAN, 3}), &Line, {}},
        {"infinity in Y", Vec({1, 2, 3}), Vec({1, 2, -INF}), &Line, {}},
        {"infinity in X", Vec({1, INF, 3}), Vec({1, 2, 3}), &Line, {}},
        {"a model that returns NaN", Vec({1, 2, 3}), Vec({1, 2, 3}), &nanModel, {}},
        {"no data", TVec(), TVec(), &Line, {}},
        {"one observation for two coefficients", Vec({2}), Vec({3}), &Line, {}},
        {"all weights zero", Vec({1, 2, 3}), Vec({1, 2, 4}), &Line, Vec({0, 0, 0})},
        {"one weighted observation", Vec({1, 2, 3}), Vec({1, 2, 4}), &Line, Vec({0, 2, 0})},
    };
    for (const TCase& c : cases)
        for (TOptMethod m : {optSimplex, optBFGS, optMarquardt, optTrustRegion}) {
            SCOPED_TRACE(std::string(c.Name) + ", method " + std::to_string(m));
            TVec b = Vec({1, 1});
            TVec yc = Vec({5});
            TMinOutcome outcome;
            NLinRegress(c.X, c.Y, *c.Model, nullptr, b, m, c.Weights.Length() > 0 ? &c.Weights : nullptr, &yc, INT_MAX,
                        1e-10, 0, &outcome);
            EXPECT_EQ(outcome.Stop, msNonFinite);
            EXPECT_TRUE(std::isnan(outcome.FMin));
            ASSERT_EQ(b.Length(), 2);
            for (int k = 0; k < 2; ++k) EXPECT_TRUE(std::isnan(b[k]) && !std::signbit(b[k])) << k;
            ASSERT_EQ(yc.Length(), c.X.Length());
            for (int i = 0; i < yc.Length(); ++i) EXPECT_TRUE(std::isnan(yc[i]) && !std::signbit(yc[i])) << i;
            EXPECT_TRUE(PoolBalanced());
        }
}

// Arguments that ask for no meaningful fit are refused with the routine's message, before B is
// touched: negative weights, a tolerance that is NaN, negative or infinite, a negative MaxIter,
// a method number outside the enumeration, complex data.
TEST(NLinRegress, InvalidArgumentsRaise) {
    const TVec x = Vec({1, 2});
    const TVec y = Vec({3, 5});
    TVec complexX;
    complexX.SetIt(true, {1, 0, 2, 0});
    struct TCase {
        const char* Name;
        const TVec* X;
        const TVec* Weights;
        TOptMethod Method;
        int MaxIter;
        double Tol;
        const char* Message;
    };
    const TVec negative = Vec({-2.4e30, 2.9e29});
    const TVec oneNegative = Vec({1, -0.0001});
    const TCase cases[] = {
        {"negative weights", &x, &negative, optMarquardt, 100, 1e-8, "NLinRegress: Weights < 0"},
        {"one negative weight", &x, &oneNegative, optSimplex, 100, 1e-8, "NLinRegress: Weights < 0"},
        {"Tol NaN", &x, nullptr, optSimplex, 100, NAN, "NLinRegress: (Tol < 0) or (Tol not finite)"},
        {"Tol negative", &x, nullptr, optBFGS, 100, -1e-8, "NLinRegress: (Tol < 0) or (Tol not finite)"},
        {"Tol infinite", &x, nullptr, optBFGS, 100, INF, "NLinRegress: (Tol < 0) or (Tol not finite)"},
        {"MaxIter negative", &x, nullptr, optSimplex, -1, 1e-8, "NLinRegress: MaxIter < 0"},
        {"method 7", &x, nullptr, static_cast<TOptMethod>(7), 100, 1e-8, "NLinRegress: Method out of range"},
        {"method -1", &x, nullptr, static_cast<TOptMethod>(-1), 100, 1e-8, "NLinRegress: Method out of range"},
        {"complex X", &complexX, nullptr, optSimplex, 100, 1e-8,
         "NLinRegress: X.Complex or Y.Complex or Weights.Complex"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TVec b = Vec({0.5, 0.25});
        EXPECT_EQ(RaisedMessage([&] {
                      NLinRegress(*c.X, y, Line, nullptr, b, c.Method, c.Weights, nullptr, c.MaxIter, c.Tol, 0);
                  }),
                  c.Message);
        EXPECT_EQ(b[0], 0.5);
        EXPECT_EQ(b[1], 0.25);
        EXPECT_TRUE(PoolBalanced());
    }
    // Zero weights and MaxIter = 0 are valid: a point may be left out, and one pass is a pass.
    TVec b = Vec({0.5, 0.25});
    NLinRegress(Vec({1, 2, 3}), Vec({3, 5, 100}), Line, LineDeriv, b, optMarquardt, Ptr(Vec({1, 1, 0})), nullptr,
                100, 1e-12, 0);
    EXPECT_NEAR(b[0], 1, 1e-6);
    EXPECT_NEAR(b[1], 2, 1e-6);
    EXPECT_NO_THROW(NLinRegress(x, y, Line, nullptr, b, optSimplex, nullptr, nullptr, 0, 1e-8, 0));
}

// No coefficients: nothing to search (and a model of no coefficients is evaluated as it is). An
// empty coefficient span must not reach a byte comparison with a null pointer.
TEST(NLinRegress, NoCoefficients) {
    const TRegressFunction constant = [](std::span<const double> B, double) { return B.empty() ? 2.0 : NAN; };
    for (TOptMethod m : {optSimplex, optBFGS, optMarquardt}) {
        SCOPED_TRACE(m);
        TVec b;
        TVec yc;
        NLinRegress(Vec({1, 2, 3}), Vec({1, 2, 4}), constant, nullptr, b, m, nullptr, &yc, 50, 1e-8, 0);
        EXPECT_EQ(b.Length(), 0);
        ASSERT_EQ(yc.Length(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(yc[i], 2);
        EXPECT_TRUE(PoolBalanced());
    }
}

// ================================================================== vector models, trust region

// A decay with noise, and the same model once per point and once for all points.
struct TDecay {
    TVec X, Y, W;
    TDecay() {
        X.Size(23, false);
        Y.Size(23, false);
        W.Size(23, false);
        for (int i = 0; i < 23; ++i) {
            X.Values()[i] = 0.3 * i;
            Y.Values()[i] = 5 * std::exp(-0.4 * X[i]) + 0.05 * std::sin(3.0 * i);
            W.Values()[i] = 1 + (i % 4);
        }
    }
};

double Decay(std::span<const double> B, double X) { return B[0] * std::exp(B[1] * X); }

void DecayDeriv(const TRegressFunction&, double X, double Y, std::span<const double> B, TVec& Grad) {
    Grad.Values()[0] = std::exp(B[1] * X);
    Grad.Values()[1] = Y * X;
    (void)B;
}

void DecayVec(std::span<const double> B, const TVec& X, TVec& Y) {
    for (int i = 0; i < X.Length(); ++i) Y.Values()[i] = Decay(B, X[i]);
}

void DecayVecDeriv(std::span<const double> B, const TVec& X, const TVec& Y, TMtx& J) {
    for (int i = 0; i < X.Length(); ++i) {
        J.Values(0)[i] = std::exp(B[1] * X[i]);
        J.Values(1)[i] = Y[i] * X[i];
    }
}

constexpr TOptMethod AllMethods[] = {optSimplex, optBFGS, optMarquardt, optTrustRegion};

// The vector model is the scalar model evaluated another way: every method, with numeric or
// analytic derivatives, weighted or not, gives the same coefficients and fitted values to the
// bit, and the numeric derivatives take one vector call per coefficient where the scalar model
// takes one call per point and coefficient (so the vector calls are the scalar calls over n).
TEST(NLinRegress, VectorModelGivesTheScalarModelsFit) {
    const TDecay d;
    for (const TOptMethod m : AllMethods)
        for (const bool analytic : {false, true})
            for (const bool weighted : {false, true}) {
                SCOPED_TRACE(std::to_string(m) + (analytic ? " analytic" : " numeric") + (weighted ? " weighted" : ""));
                long scalarCalls = 0, vectorCalls = 0;
                const TRegressFunction scalar = [&](std::span<const double> B, double X) {
                    ++scalarCalls;
                    return Decay(B, X);
                };
                const TVecRegressFunction vector = [&](std::span<const double> B, const TVec& X, TVec& Y) {
                    ++vectorCalls;
                    DecayVec(B, X, Y);
                };
                const TVec* w = weighted ? &d.W : nullptr;
                TVec bs = Vec({4, -0.2}), bv = Vec({4, -0.2});
                TVec ys, yv;
                NLinRegress(d.X, d.Y, scalar, analytic ? TDeriveProcedure(DecayDeriv) : nullptr, bs, m, w, &ys, 400,
                            1e-12, 0);
                NLinRegress(d.X, d.Y, vector, analytic ? TVecDeriveProcedure(DecayVecDeriv) : nullptr, bv, m, w, &yv,
                            400, 1e-12, 0);
                EXPECT_EQ(bs[0], bv[0]);
                EXPECT_EQ(bs[1], bv[1]);
                ASSERT_EQ(yv.Length(), ys.Length());
                for (int i = 0; i < ys.Length(); ++i) EXPECT_EQ(ys[i], yv[i]) << i;
                EXPECT_EQ(scalarCalls, vectorCalls * d.X.Length());
                EXPECT_NEAR(bs[0], 5, 0.1);
                EXPECT_NEAR(bs[1], -0.4, 0.01);
                EXPECT_TRUE(PoolBalanced());
            }
}

// The trust-region method on problems whose answer is known: the straight line of LinRegress
// (with distinct weights and a zero-weight outlier at the end), and the exponential fit that
// Marquardt reaches from the same start.
TEST(NLinRegress, TrustRegionFitsWhatTheOthersFit) {
    const TVec x = Vec({0, 1, 2, 3, 4, 5, 6});
    const TVec y = Vec({1.1, 2.9, 5.2, 6.8, 9.1, 11.2, 1000});
    const TVec w = Vec({1, 3, 0.5, 2, 1, 4, 0});
    TVec ref;
    LinRegress(x, y, ref, &w);
    for (const bool analytic : {false, true}) {
        TVec b = Vec({0.5, 0.5});
        TVec yc;
        NLinRegress(x, y, Line, analytic ? TDeriveProcedure(LineDeriv) : nullptr, b, optTrustRegion, &w, &yc, 100,
                    1e-14, 0);
        // Numeric derivatives: the central differences' own 10 digits.
        const double accuracy = analytic ? 1e-12 : 1e-9;
        EXPECT_NEAR(b[0], ref[0], accuracy) << analytic;
        EXPECT_NEAR(b[1], ref[1], accuracy) << analytic;
        EXPECT_DOUBLE_EQ(yc[6], b[0] + 6 * b[1]);
    }
    const TDecay d;
    TVec bm = Vec({4, -0.2}), bt = Vec({4, -0.2});
    NLinRegress(d.X, d.Y, Decay, DecayDeriv, bm, optMarquardt, &d.W, nullptr, 500, 1e-14, 0);
    NLinRegress(d.X, d.Y, Decay, DecayDeriv, bt, optTrustRegion, &d.W, nullptr, 500, 1e-14, 0);
    EXPECT_NEAR(bt[0], bm[0], 1e-8 * std::fabs(bm[0]));
    EXPECT_NEAR(bt[1], bm[1], 1e-8 * std::fabs(bm[1]));
    EXPECT_TRUE(PoolBalanced());
}

// MaxIter bounds the trust region's trial steps: the model passes are the start, one per trial
// and at most three final Gauss–Newton steps with their central differences (2 per
// coefficient), whatever the problem; MaxIter = 0 still makes one trial.
TEST(NLinRegress, TrustRegionPassesAreBoundedByMaxIter) {
    const TDecay d;
    for (const int maxIter : {0, 1, 2, 5, 50}) {
        SCOPED_TRACE(maxIter);
        long vectorCalls = 0;
        const TVecRegressFunction counted = [&](std::span<const double> B, const TVec& X, TVec& Y) {
            ++vectorCalls;
            DecayVec(B, X, Y);
        };
        TVec b = Vec({1, 1});  // far off: the growth runs the wrong way
        NLinRegress(d.X, d.Y, counted, DecayVecDeriv, b, optTrustRegion, nullptr, nullptr, maxIter, 1e-15, 0);
        EXPECT_LE(vectorCalls, 1 + std::max(maxIter, 1)) << "analytic derivatives: no passes for the Jacobian";
        EXPECT_TRUE(std::isfinite(b[0]) && std::isfinite(b[1]));
    }
    // No coefficients: nothing to search, the model evaluated as it is.
    const TRegressFunction constant = [](std::span<const double> B, double) { return B.empty() ? 2.0 : NAN; };
    TVec none, yc;
    NLinRegress(d.X, d.Y, constant, nullptr, none, optTrustRegion, nullptr, &yc, 50, 1e-8, 0);
    EXPECT_EQ(none.Length(), 0);
    ASSERT_EQ(yc.Length(), d.X.Length());
    EXPECT_EQ(yc[0], 2);
}

// The new forms under input that allows no fit: NaN or infinite data, a model that returns NaN
// at the start, no data. Every case ends with NaN coefficients and fitted values and evaluates
// the model once, however many iterations MaxIter allows. A model that gives NaN only at points
// far from the start is no such case: the trust region steps back from them.
TEST(NLinRegress, NewFormsWithoutAFitGiveNaN) {
    struct TData {
        const char* Name;
        TVec X, Y;
        bool NaNModel;
    };
    const TData data[] = {
        {"NaN in Y", Vec({1, 2, 3}), Vec({1, NAN, 3}), false},
        {"infinity in Y", Vec({1, 2, 3}), Vec({1, 2, INF}), false},
        {"infinity in X", Vec({1, -INF, 3}), Vec({1, 2, 3}), false},
        {"a model that returns NaN", Vec({1, 2, 3}), Vec({1, 2, 3}), true},
        {"no data", TVec(), TVec(), false},
    };
    for (const TData& c : data)
        for (const TOptMethod m : AllMethods)
            for (const bool vector : {false, true}) {
                if (!vector && m != optTrustRegion) continue;  // the scalar forms of the others have their own test
                SCOPED_TRACE(std::string(c.Name) + ", method " + std::to_string(m) + (vector ? ", vector" : ", scalar"));
                long passes = 0;
                const TRegressFunction scalar = [&](std::span<const double> B, double X) {
                    if (X == 1) ++passes;
                    return c.NaNModel && X > 2 ? NAN : B[0] + B[1] * X;
                };
                const TVecRegressFunction vec = [&](std::span<const double> B, const TVec& X, TVec& Y) {
                    ++passes;
                    for (int i = 0; i < X.Length(); ++i) Y.Values()[i] = c.NaNModel && X[i] > 2 ? NAN : B[0] + B[1] * X[i];
                };
                TVec b = Vec({1, 1});
                TVec yc = Vec({5});
                if (vector)
                    NLinRegress(c.X, c.Y, vec, nullptr, b, m, nullptr, &yc, INT_MAX, 1e-10, 0);
                else
                    NLinRegress(c.X, c.Y, scalar, nullptr, b, m, nullptr, &yc, INT_MAX, 1e-10, 0);
                for (int k = 0; k < 2; ++k) EXPECT_TRUE(std::isnan(b[k]) && !std::signbit(b[k])) << k;
                ASSERT_EQ(yc.Length(), c.X.Length());
                for (int i = 0; i < yc.Length(); ++i) EXPECT_TRUE(std::isnan(yc[i])) << i;
                EXPECT_LE(passes, 1);
                EXPECT_TRUE(PoolBalanced());
            }
    // NaN away from the start: a wall at B[1] > 3 that the first, undamped step would cross.
    const TVecRegressFunction walled = [](std::span<const double> B, const TVec& X, TVec& Y) {
        for (int i = 0; i < X.Length(); ++i) Y.Values()[i] = B[1] > 3 ? NAN : B[0] + B[1] * X[i];
    };
    TVec b = Vec({0, 0});
    NLinRegress(Vec({0, 1, 2, 3}), Vec({1, 3.5, 6, 8.5}), walled, nullptr, b, optTrustRegion, nullptr, nullptr, 200,
                1e-14, 0);
    EXPECT_NEAR(b[0], 1, 1e-9);
    EXPECT_NEAR(b[1], 2.5, 1e-9);
}

// The new forms check their arguments as the first does, and a vector model or Jacobian that
// resizes its output is raised rather than read past.
TEST(NLinRegress, NewFormsMessages) {
    const TVecRegressFunction vec = [](std::span<const double> B, const TVec& X, TVec& Y) {
        for (int i = 0; i < X.Length(); ++i) Y.Values()[i] = B[0] + B[1] * X[i];
    };
    const TVec x = Vec({1, 2, 3});
    const TVec y = Vec({2, 4, 7});
    TVec b = Vec({0.5, 0.25});
    struct TCase {
        const char* Name;
        std::function<void()> Call;
        const char* Message;
    };
    const TCase cases[] = {
        {"lengths", [&] { NLinRegress(Vec({1}), y, vec, nullptr, b, optTrustRegion, nullptr, nullptr, 10, 1e-8, 0); },
         "NLinRegress: X.Length <> Y.Length"},
        {"MaxIter", [&] { NLinRegress(x, y, vec, nullptr, b, optTrustRegion, nullptr, nullptr, -1, 1e-8, 0); },
         "NLinRegress: MaxIter < 0"},
        {"Tol", [&] { NLinRegress(x, y, Line, nullptr, b, optTrustRegion, nullptr, nullptr, 10, NAN, 0); },
         "NLinRegress: (Tol < 0) or (Tol not finite)"},
        {"method 4", [&] { NLinRegress(x, y, vec, nullptr, b, static_cast<TOptMethod>(4), nullptr, nullptr, 10, 1e-8, 0); },
         "NLinRegress: Method out of range"},
        {"no vector model",
         [&] { NLinRegress(x, y, TVecRegressFunction(), nullptr, b, optMarquardt, nullptr, nullptr, 10, 1e-8, 0); },
         "NLinRegress : RegressFun = nil"},
        {"a model that resizes YCalc",
         [&] {
             NLinRegress(x, y, [](std::span<const double>, const TVec&, TVec& Y) { Y.Size(1, false); }, nullptr, b,
                         optSimplex, nullptr, nullptr, 10, 1e-8, 0);
         },
         "NLinRegress : RegressFun changed the length of YCalc"},
        {"a Jacobian that resizes",
         [&] {
             NLinRegress(x, y, vec, [](std::span<const double>, const TVec&, const TVec&, TMtx& J) { J.Size(1, 1, false); },
                         b, optTrustRegion, nullptr, nullptr, 10, 1e-8, 0);
         },
         "NLinRegress : DeriveProc changed the size of the Jacobian"},
        {"a throwing vector model",
         [&] {
             NLinRegress(x, y, [](std::span<const double>, const TVec&, TVec&) { ERaise("no values"); }, nullptr, b,
                         optTrustRegion, nullptr, nullptr, 10, 1e-8, 0);
         },
         "NLinRegress : no values"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        b = Vec({0.5, 0.25});
        EXPECT_EQ(RaisedMessage(c.Call), c.Message);
        EXPECT_TRUE(PoolBalanced());
    }
}

// Derivatives that are NaN (a zero derivative step makes every forward difference 0/0) leave no
// step to take: the fit says so and has NaN coefficients, instead of a point that looks like one.
TEST(NLinRegress, NonFiniteDerivativesGiveNoFit) {
    const TVec x = Vec({0, 1, 2, 3, 4, 5, 6});
    const TVec y = Vec({1.1, 2.9, 5.2, 6.8, 9.1, 11.2, 12.8});
    const double saved = GradEPS;
    GradEPS = 0;
    for (TOptMethod m : {optBFGS, optMarquardt, optTrustRegion}) {
        SCOPED_TRACE(m);
        TVec b = Vec({0.5, 0.5});
        TVec yc;
        TMinOutcome outcome;
        NLinRegress(x, y, Line, nullptr, b, m, nullptr, &yc, 500, 1e-10, 0, &outcome);
        EXPECT_EQ(outcome.Stop, msNonFinite);
        EXPECT_TRUE(std::isnan(b[0]) && std::isnan(b[1]));
        EXPECT_TRUE(std::isnan(yc[0]));
    }
    // Simplex needs no derivatives.
    TVec b = Vec({0.5, 0.5});
    TMinOutcome outcome;
    NLinRegress(x, y, Line, nullptr, b, optSimplex, nullptr, nullptr, 2000, 1e-10, 0, &outcome);
    GradEPS = saved;
    EXPECT_TRUE(outcome.Converged()) << MinStopCaption(outcome.Stop);
    TVec ref;
    LinRegress(x, y, ref);
    EXPECT_NEAR(b[0], ref[0], 1e-7);
    EXPECT_NEAR(b[1], ref[1], 1e-7);
}

// The units of Y must not decide the fit: y = s·(b0 + b1·x) through data s·{2.1 … 12.2} has the
// same coefficients for every s, and every method must find them from {1, 1} (the start itself
// came back once for small s: stopping tests in absolute units, squares that underflow).
TEST(NLinRegress, TheFitDoesNotDependOnTheUnitsOfY) {
    const TVec x = Vec({1, 2, 3, 4, 5, 6});
    const double data[] = {2.1, 3.9, 6.2, 7.8, 10.1, 12.2};
    TVec ref;
    LinRegress(x, Vec({2.1, 3.9, 6.2, 7.8, 10.1, 12.2}), ref);
    for (double scale : {1e-170, 1e-6, 1e-3, 1.0, 1e150}) {
        TVec y;
        y.Size(6, false);
        for (int i = 0; i < 6; ++i) y.Values()[i] = data[i] * scale;
        const TRegressFunction model = [scale](std::span<const double> B, double X) { return scale * (B[0] + B[1] * X); };
        for (TOptMethod m : {optSimplex, optBFGS, optMarquardt, optTrustRegion}) {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << ", method " << m);
            TVec b = Vec({1, 1});
            TMinOutcome outcome;
            NLinRegress(x, y, model, nullptr, b, m, nullptr, nullptr, 20000, 1e-12, 0, &outcome);
            EXPECT_NE(outcome.Stop, msIterationLimit);
            EXPECT_NE(outcome.Stop, msNonFinite);
            // The numeric derivatives carry about six digits, which sets the gradient methods':
            // about four times the largest error measured (BFGS: 3.6e-5 and 8.3e-6).
            EXPECT_NEAR(b[0], ref[0], 1.5e-4);
            EXPECT_NEAR(b[1], ref[1], 3.5e-5);
        }
    }
}

// Only the weights' ratios define a weighted fit: uniform weights of any size give the unweighted
// coefficients, bit for bit, where the smallest subnormal once zeroed every residual and 1e300
// overflowed them.
TEST(NLinRegress, UniformWeightsOfAnySizeGiveTheUnweightedFit) {
    const TVec x = Vec({0, 1, 2, 3, 4, 5, 6});
    const TVec y = Vec({1.1, 2.9, 5.2, 6.8, 9.1, 11.2, 12.8});
    for (TOptMethod m : {optSimplex, optBFGS, optMarquardt, optTrustRegion}) {
        TVec plain = Vec({0.5, 0.5});
        NLinRegress(x, y, Line, nullptr, plain, m, nullptr, nullptr, 1000, 1e-12, 0);
        for (double w : {5e-324, 1e-300, 1.0, 1e300}) {
            SCOPED_TRACE(::testing::Message() << "weight " << w << ", method " << m);
            TVec weights;
            weights.Size(7, false).SetVal(w);
            TVec b = Vec({0.5, 0.5});
            NLinRegress(x, y, Line, nullptr, b, m, &weights, nullptr, 1000, 1e-12, 0);
            EXPECT_EQ(b[0], plain[0]);
            EXPECT_EQ(b[1], plain[1]);
        }
    }
}

// The outcome tells a converged fit from one cut short: every method reports the sum of squares
// of the coefficients it returns, its counts, and the iteration limit when MaxIter stops it.
TEST(NLinRegress, TheOutcomeSaysHowTheFitEnded) {
    TVec x, y;
    x.Size(20, false);
    y.Size(20, false);
    for (int i = 0; i < 20; ++i) {
        x.Values()[i] = 0.25 * i;
        y.Values()[i] = 2 * std::exp(0.5 * x[i]) * (1 + 0.01 * ((i % 3) - 1));
    }
    for (TOptMethod m : {optSimplex, optBFGS, optMarquardt, optTrustRegion}) {
        SCOPED_TRACE(m);
        TVec b = Vec({1, 0.1});
        TVec yc;
        TMinOutcome outcome;
        NLinRegress(x, y, Expo, nullptr, b, m, nullptr, &yc, 20000, 1e-10, 0, &outcome);
        EXPECT_TRUE(outcome.Converged() || outcome.Stop == msNoProgress) << MinStopCaption(outcome.Stop);
        EXPECT_GT(outcome.Iterations, 1);
        EXPECT_GT(outcome.Evaluations, outcome.Iterations);
        double rss = 0;
        for (int i = 0; i < 20; ++i) rss += (y[i] - yc[i]) * (y[i] - yc[i]);
        EXPECT_NEAR(outcome.FMin, rss, 1e-12 * rss);

        TVec cut = Vec({1, 0.1});
        TMinOutcome limited;
        NLinRegress(x, y, Expo, nullptr, cut, m, nullptr, nullptr, 2, 1e-10, 0, &limited);
        EXPECT_EQ(limited.Stop, msIterationLimit);
        EXPECT_FALSE(limited.Converged());
        EXPECT_GT(limited.FMin, outcome.FMin);
    }
}

TEST(NumericDerive, ForwardDifferencesAndAZeroCoefficient) {
    TVec g;
    g.Size(2, false);
    NumericDerive(Line, 5, 17, std::vector<double>{2, 3}, g);
    EXPECT_NEAR(g[0], 1, 1e-5);
    EXPECT_NEAR(g[1], 5, 1e-5);
    // B0 = 0 and B1 = 0: the absolute step keeps both derivatives finite.
    NumericDerive(Expo, 2, 0, std::vector<double>{0, 0}, g);
    EXPECT_NEAR(g[0], 1, 1e-6);  // ∂/∂B0 of B0·e^(B1·x) at B1 = 0
    EXPECT_NEAR(g[1], 0, 1e-6);  // B0 = 0
    const double saved = GradEPS;
    GradEPS = 1e-6;
    NumericDerive(Line, 5, 17, std::vector<double>{2, 3}, g);
    EXPECT_NEAR(g[1], 5, 1e-6);
    GradEPS = saved;
}

}  // namespace
}  // namespace Tesmora
