// BFGS and Marquardt: convergence on quadratics and Rosenbrock, the stopping rules (relative step
// test, zero curvature, damping limit, a non-finite value at the current point), the extended
// constant-object array, progress lines, termination on non-finite values and exceptions with
// the pool restored.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <tesmora/Optimization.h>
#include <tesmora/Strings.h>

namespace Tesmora {
namespace {

bool SamePool(const TPoolStats& A, const TPoolStats& B) {
    return A.VecInUse == B.VecInUse && A.VecNextFree == B.VecNextFree && A.MtxInUse == B.MtxInUse &&
           A.MtxNextFree == B.MtxNextFree;
}

// ================================================================== problems

// f = ½ xᵀAx − bᵀx with a symmetric positive-definite A; gradient Ax − b.
struct TQuadratic {
    static constexpr int N = 3;
    double A[N][N] = {{4, 1, 0}, {1, 3, 0.5}, {0, 0.5, 2}};
    double B[N] = {1, 2, 3};

    TObjectiveFunction Fun() const {
        return [this](std::span<const double> X, std::span<const double>, TObjConstArray) {
            double f = 0;
            for (int i = 0; i < N; ++i) {
                double ax = 0;
                for (int j = 0; j < N; ++j) ax += A[i][j] * X[j];
                f += 0.5 * X[i] * ax - B[i] * X[i];
            }
            return f;
        };
    }
    TGradientProcedure Grad() const {
        return [this](const TObjectiveFunction&, std::span<const double> X, std::span<const double>, TObjConstArray,
                      TVec& G) {
            G.Size(N, false);
            for (int i = 0; i < N; ++i) {
                double ax = 0;
                for (int j = 0; j < N; ++j) ax += A[i][j] * X[j];
                G.Values()[i] = ax - B[i];
            }
        };
    }
};

double Rosenbrock(std::span<const double> P, std::span<const double>, TObjConstArray) {
    return 100 * (P[1] - P[0] * P[0]) * (P[1] - P[0] * P[0]) + (1 - P[0]) * (1 - P[0]);
}

void RosenbrockGrad(const TObjectiveFunction&, std::span<const double> P, std::span<const double>, TObjConstArray,
                    TVec& G) {
    G.Size(2, false);
    G.Values()[0] = -400 * P[0] * (P[1] - P[0] * P[0]) - 2 * (1 - P[0]);
    G.Values()[1] = 200 * (P[1] - P[0] * P[0]);
}

// Rosenbrock as least squares, r = (10(y − x²), 1 − x): gradient 2Jᵀr, Hessian approximated by 2JᵀJ.
void RosenbrockGradHess(const TObjectiveFunction&, std::span<const double> P, std::span<const double>,
                        TObjConstArray, TVec& G, TMtx& H) {
    const double r[2] = {10 * (P[1] - P[0] * P[0]), 1 - P[0]};
    const double j[2][2] = {{-20 * P[0], 10}, {-1, 0}};
    G.Size(2, false);
    for (int a = 0; a < 2; ++a) {
        G.Values()[a] = 2 * (j[0][a] * r[0] + j[1][a] * r[1]);
        for (int b = 0; b < 2; ++b) H.Values(a)[b] = 2 * (j[0][a] * j[0][b] + j[1][a] * j[1][b]);
    }
}

// Straight-line least squares: f = Σ (c0 + c1·t − y)², exactly quadratic.
struct TLineFit {
    std::vector<double> T{0.5, 1.5, 2.5, 4.0};
    std::vector<double> Y{1.1, 1.9, 3.2, 3.9};

    TObjectiveFunction Fun() const {
        return [this](std::span<const double> C, std::span<const double>, TObjConstArray) {
            double f = 0;
            for (std::size_t i = 0; i < T.size(); ++i) f += (C[0] + C[1] * T[i] - Y[i]) * (C[0] + C[1] * T[i] - Y[i]);
            return f;
        };
    }
    TGradHessProcedure GradHess() const {
        return [this](const TObjectiveFunction&, std::span<const double> C, std::span<const double>, TObjConstArray,
                      TVec& G, TMtx& H) {
            G.Size(2, false);
            G.SetZero();
            H.SetZero();
            for (std::size_t i = 0; i < T.size(); ++i) {
                const double r = C[0] + C[1] * T[i] - Y[i];
                const double j[2] = {1, T[i]};
                for (int a = 0; a < 2; ++a) {
                    G.Values()[a] += 2 * j[a] * r;
                    for (int b = 0; b < 2; ++b) H.Values(a)[b] += 2 * j[a] * j[b];
                }
            }
        };
    }
};

// ================================================================== BFGS

TEST(BFGS, QuadraticStopsByStepTestWithInverseHessian) {
    const TQuadratic q;
    std::vector<double> x{1, -1, 2};
    double fmin = NAN;
    TMtx invHess;
    TStringList verbose;
    const int iter = BFGS(q.Fun(), q.Grad(), x, {}, {}, fmin, invHess, 100, 1e-9, &verbose);
    EXPECT_LE(iter, 12);
    for (int i = 0; i < TQuadratic::N; ++i) {
        double ax = 0;
        for (int j = 0; j < TQuadratic::N; ++j) ax += q.A[i][j] * x[j];
        EXPECT_NEAR(ax, q.B[i], 1e-7) << "gradient component " << i;
    }
    ASSERT_EQ(invHess.Rows(), 3);
    ASSERT_EQ(invHess.Cols(), 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double prod = 0;
            for (int k = 0; k < 3; ++k) prod += q.A[i][k] * invHess.Values(k)[j];
            // About four times the largest deviation measured (4.2e-14).
            EXPECT_NEAR(prod, i == j ? 1 : 0, 2e-13) << "(A·InvHess)[" << i << "][" << j << "]";
        }
    ASSERT_EQ(verbose.Count(), 2 + iter);
    EXPECT_EQ(verbose[0], "BFGS");
    EXPECT_EQ(verbose[1], "Iteration Fun");
    EXPECT_EQ(verbose[2].substr(0, 10), "0001      ");
    EXPECT_EQ(verbose[2].substr(10), "0.500000000") << "f at the start is 0.5";
}

TEST(BFGS, FindsTheRosenbrockMinimum) {
    std::vector<double> x{-1.2, 1};
    double fmin = NAN;
    TMtx invHess;
    const int iter = BFGS(Rosenbrock, RosenbrockGrad, x, {}, {}, fmin, invHess, 500, 1e-10);
    EXPECT_LE(iter, 500);
    EXPECT_NEAR(x[0], 1, 1e-5);
    EXPECT_NEAR(x[1], 1, 1e-5);
    EXPECT_LT(fmin, 1e-10);
}

TEST(BFGS, ReturnsOneWhenTheFirstStepPassesTheStepTest) {
    const TObjectiveFunction f = [](std::span<const double> X, std::span<const double>, TObjConstArray) {
        return (X[0] - 1) * (X[0] - 1) + (X[1] - 2) * (X[1] - 2);
    };
    const TGradientProcedure g = [](const TObjectiveFunction&, std::span<const double> X, std::span<const double>,
                                    TObjConstArray, TVec& G) {
        G.Size(2, false);
        G.Values()[0] = 2 * (X[0] - 1);
        G.Values()[1] = 2 * (X[1] - 2);
    };
    std::vector<double> x{1, 2};
    double fmin = NAN;
    TMtx invHess;
    EXPECT_EQ(BFGS(f, g, x, {}, {}, fmin, invHess, 100, 1e-8), 1);
    EXPECT_EQ(x, (std::vector<double>{1, 2}));
    EXPECT_EQ(fmin, 0);
    EXPECT_EQ(invHess.Values(0)[0], 1);
    EXPECT_EQ(invHess.Values(0)[1], 0);
}

// A constant gradient leaves dg = 0 after the first step: fac = 0 ends the search there. The
// steepest descent reaches a tenth of the coordinates' size (0.5), and the line search goes to
// its end.
TEST(BFGS, ZeroCurvatureStopsAfterTheFirstStep) {
    int gradCalls = 0;
    const TObjectiveFunction f = [](std::span<const double> X, std::span<const double>, TObjConstArray) {
        return X[0] + X[1];
    };
    const TGradientProcedure g = [&](const TObjectiveFunction&, std::span<const double>, std::span<const double>,
                                     TObjConstArray, TVec& G) {
        ++gradCalls;
        G.Size(2, false).SetVal(1);
    };
    std::vector<double> x{5, 5};
    double fmin = NAN;
    TMtx invHess;
    TMinOutcome outcome;
    EXPECT_EQ(BFGS(f, g, x, {}, {}, fmin, invHess, 100, 1e-8, nullptr, &outcome), 1);
    EXPECT_EQ(gradCalls, 2);
    EXPECT_NEAR(x[0], 4.5, 1e-7) << "the line search on [0, 1] went to the far end";
    EXPECT_NEAR(x[1], 4.5, 1e-7);
    EXPECT_EQ(fmin, x[0] + x[1]);
    EXPECT_EQ(outcome.Stop, msNoProgress);
}

// The objective sees the caller's objects first, then the objective itself, x, d and t; the
// gradient gets the extended array at the start and the caller's array afterwards.
TEST(BFGS, ExtendedConstantObjectArray) {
    const int data = 3;
    const void* objects[] = {&data};
    bool leadingOk = true;
    std::vector<std::size_t> gradSizes;
    const TObjectiveFunction* funSeen = nullptr;
    const TObjectiveFunction f = [&](std::span<const double> X, std::span<const double>, TObjConstArray O) {
        leadingOk = leadingOk && O.size() == 5 && O[0] == &data;
        if (O.size() == 5) funSeen = static_cast<const TObjectiveFunction*>(O[1]);
        return (X[0] - 2) * (X[0] - 2);
    };
    const TGradientProcedure g = [&](const TObjectiveFunction&, std::span<const double> X, std::span<const double>,
                                     TObjConstArray O, TVec& G) {
        gradSizes.push_back(O.size());
        G.Size(1, false).SetVal(2 * (X[0] - 2));
    };
    std::vector<double> x{0};
    double fmin = NAN;
    TMtx invHess;
    BFGS(f, g, x, {}, objects, fmin, invHess, 20, 1e-8);
    EXPECT_TRUE(leadingOk);
    EXPECT_EQ(funSeen, &f);
    ASSERT_GE(gradSizes.size(), 2u);
    EXPECT_EQ(gradSizes[0], 5u);
    for (std::size_t i = 1; i < gradSizes.size(); ++i) EXPECT_EQ(gradSizes[i], 1u);
}

TEST(BFGS, NonFiniteValuesEverywhereStopAtOnce) {
    for (double value : {double(NAN), INF}) {
        SCOPED_TRACE(value);
        const TObjectiveFunction f = [value](std::span<const double>, std::span<const double>, TObjConstArray) {
            return value;
        };
        const TGradientProcedure g = [value](const TObjectiveFunction&, std::span<const double>,
                                             std::span<const double>, TObjConstArray, TVec& G) {
            G.Size(2, false).SetVal(value);
        };
        std::vector<double> x{1, 1};
        double fmin = 0;
        TMtx invHess;
        const TPoolStats before = PoolStats();
        EXPECT_EQ(BFGS(f, g, x, {}, {}, fmin, invHess, 25, 1e-8), 1);
        EXPECT_TRUE(SamePool(before, PoolStats()));
    }
}

TEST(BFGS, CallbackExceptionsPropagateAndReturnTemporaries) {
    const TQuadratic q;
    const TObjectiveFunction fun = q.Fun();
    const TGradientProcedure grad = q.Grad();
    for (int throwAt : {1, 2, 15}) {
        for (bool inGradient : {false, true}) {
            SCOPED_TRACE(std::to_string(throwAt) + (inGradient ? " gradient" : " objective"));
            int calls = 0;
            const TObjectiveFunction f = [&](std::span<const double> X, std::span<const double> C, TObjConstArray O) {
                if (!inGradient && ++calls == throwAt) throw std::runtime_error("objective");
                return fun(X, C, O);
            };
            const TGradientProcedure g = [&](const TObjectiveFunction& F, std::span<const double> X,
                                             std::span<const double> C, TObjConstArray O, TVec& G) {
                if (inGradient && ++calls == throwAt) throw std::runtime_error("gradient");
                grad(F, X, C, O, G);
            };
            std::vector<double> x{1, -1, 2};
            double fmin = NAN;
            TMtx invHess;
            const TPoolStats before = PoolStats();
            if (inGradient && throwAt > 2) continue;  // the quadratic is solved before a third gradient call
            EXPECT_THROW(BFGS(f, g, x, {}, {}, fmin, invHess, 100, 1e-9), std::runtime_error);
            EXPECT_TRUE(SamePool(before, PoolStats()));
            EXPECT_EQ(x, (std::vector<double>{1, -1, 2}));
        }
    }
}

// ================================================================== Marquardt

TEST(Marquardt, ExactQuadraticEndsWithANewtonStepAndTheInverseHessian) {
    const TLineFit fit;
    std::vector<double> c{0, 0};
    double fmin = NAN;
    TMtx varCovar;
    TStringList verbose;
    const int iter = Marquardt(fit.Fun(), fit.GradHess(), c, {}, {}, fmin, varCovar, 50, 1e-10, 0.001, &verbose);
    // Converges in a handful of steps; how many the 1e-10 relative step test needs depends on
    // the last bits of rounding (fused multiply-add builds take a few more), so the bound is loose.
    EXPECT_LE(iter, 20);

    // Normal equations: Σ r = 0 and Σ r·t = 0 at the solution.
    double sumR = 0;
    double sumRT = 0;
    double h[2][2] = {{0, 0}, {0, 0}};
    for (std::size_t i = 0; i < fit.T.size(); ++i) {
        const double r = c[0] + c[1] * fit.T[i] - fit.Y[i];
        sumR += r;
        sumRT += r * fit.T[i];
        const double j[2] = {1, fit.T[i]};
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) h[a][b] += 2 * j[a] * j[b];
    }
    EXPECT_NEAR(sumR, 0, 1e-10);
    EXPECT_NEAR(sumRT, 0, 1e-10);
    ASSERT_EQ(varCovar.Rows(), 2);
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            const double prod = h[a][0] * varCovar.Values(0)[b] + h[a][1] * varCovar.Values(1)[b];
            EXPECT_NEAR(prod, a == b ? 1 : 0, 1e-12) << "VarCovar is the undamped inverse Hessian";
        }

    ASSERT_EQ(verbose.Count(), 2 + (iter - 1));
    EXPECT_EQ(verbose[0], "Marquardt");
    EXPECT_EQ(verbose[1], "Iteration Fun                Lambda");
    // λ starts at 0.001 and drops tenfold after the accepted first step.
    EXPECT_EQ(verbose[2].substr(0, 10), "0001      ");
    EXPECT_EQ(verbose[2].substr(verbose[2].size() - 14), "  0.0010000000");
    EXPECT_EQ(verbose[3].substr(0, 10), "0002      ");
    EXPECT_EQ(verbose[3].substr(verbose[3].size() - 14), "  0.0001000000");
}

TEST(Marquardt, FindsTheRosenbrockMinimum) {
    std::vector<double> x{-1.2, 1};
    double fmin = NAN;
    TMtx varCovar;
    Marquardt(Rosenbrock, RosenbrockGradHess, x, {}, {}, fmin, varCovar, 200, 1e-10, 0.001);
    EXPECT_NEAR(x[0], 1, 1e-6);
    EXPECT_NEAR(x[1], 1, 1e-6);
}

// Every trial raises the objective: λ grows tenfold per trial until it exceeds 1000 (from 0.001:
// seven trials, to 1e4), and the point stays where it was: nothing lowers the objective.
TEST(Marquardt, RejectedTrialsRaiseLambdaBeyondAThousandAndKeepThePoint) {
    const TObjectiveFunction f = [](std::span<const double> X, std::span<const double>, TObjConstArray) {
        return X[0] == 1 && X[1] == 1 ? 1.0 : 2.0;
    };
    const TGradHessProcedure gh = [](const TObjectiveFunction&, std::span<const double>, std::span<const double>,
                                     TObjConstArray, TVec& G, TMtx& H) {
        G.Size(2, false).SetVal(1);
        H.SetZero();
        H.Values(0)[0] = 1;
        H.Values(1)[1] = 1;
    };
    std::vector<double> x{1, 1};
    double fmin = NAN;
    TMtx varCovar;
    TStringList verbose;
    TMinOutcome outcome;
    EXPECT_EQ(Marquardt(f, gh, x, {}, {}, fmin, varCovar, 2, 1e-6, 0.001, &verbose, &outcome), 2);
    ASSERT_EQ(verbose.Count(), 3);
    EXPECT_EQ(verbose[2], "0001      1.000000  0.001000");
    EXPECT_EQ(x, (std::vector<double>{1, 1}));
    EXPECT_EQ(fmin, 1);
    EXPECT_EQ(outcome.Stop, msNoProgress);
    EXPECT_EQ(outcome.FMin, 1);
}

struct TDampingCase {
    const char* Name;
    double Lambda;
    double Value;  // what the objective returns away from the start
};

class MarquardtTerminates : public ::testing::TestWithParam<TDampingCase> {};

// A λ that cannot grow past 1000 (0 or NaN), or non-finite objective values, must not keep the
// damping loop or the iteration going beyond their limits. The whole run's work is bounded too:
// a λ that cannot grow gets one trial per iteration instead of hundreds of identical ones, so
// three iterations of at most eight trials (0.001 up to 1e4), each a short line search, stay far
// below what repeating trials would cost.
TEST_P(MarquardtTerminates, WhateverLambdaAndObjective) {
    const TDampingCase& p = GetParam();
    int calls = 0;
    const TObjectiveFunction f = [&p, &calls](std::span<const double> X, std::span<const double>, TObjConstArray) {
        ++calls;
        return X[0] == 1 ? 1.0 : p.Value;
    };
    const TGradHessProcedure gh = [](const TObjectiveFunction&, std::span<const double>, std::span<const double>,
                                     TObjConstArray, TVec& G, TMtx& H) {
        G.Size(1, false).SetVal(1);
        H.Values(0)[0] = 1;
    };
    std::vector<double> x{1};
    double fmin = NAN;
    TMtx varCovar;
    const TPoolStats before = PoolStats();
    EXPECT_LE(Marquardt(f, gh, x, {}, {}, fmin, varCovar, 3, 1e-6, p.Lambda), 4);
    EXPECT_LE(calls, 1 + 3 * 8 * 10);
    EXPECT_TRUE(SamePool(before, PoolStats()));
}

INSTANTIATE_TEST_SUITE_P(Cases, MarquardtTerminates,
                         ::testing::Values(TDampingCase{"ZeroLambda", 0, 2}, TDampingCase{"NaNLambda", NAN, 2},
                                           TDampingCase{"NegativeLambda", -5, 2}, TDampingCase{"NaNObjective", 0.001, NAN},
                                           TDampingCase{"InfObjective", 0.001, INF}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The inversion does not raise for a singular matrix (its status tells); the minimizer goes on
// with whatever step results and still stops at its limit.
TEST(Marquardt, SingularHessianDoesNotHang) {
    const TObjectiveFunction f = [](std::span<const double> X, std::span<const double>, TObjConstArray) {
        return X[0] * X[0] + X[1] * X[1];
    };
    const TGradHessProcedure gh = [](const TObjectiveFunction&, std::span<const double> X, std::span<const double>,
                                     TObjConstArray, TVec& G, TMtx& H) {
        G.Size(2, false);
        G.Values()[0] = 2 * X[0];
        G.Values()[1] = 2 * X[1];
        H.SetZero();
    };
    std::vector<double> x{1, 1};
    double fmin = NAN;
    TMtx varCovar;
    EXPECT_LE(Marquardt(f, gh, x, {}, {}, fmin, varCovar, 5, 1e-8, 0.001), 6);
}

TEST(Marquardt, CallbackExceptionsPropagateAndReturnTemporaries) {
    const TLineFit fit;
    const TObjectiveFunction fun = fit.Fun();
    const TGradHessProcedure gradHess = fit.GradHess();
    for (int throwAt : {1, 2, 20}) {
        for (bool inDerivatives : {false, true}) {
            SCOPED_TRACE(std::to_string(throwAt) + (inDerivatives ? " derivatives" : " objective"));
            int calls = 0;
            const TObjectiveFunction f = [&](std::span<const double> X, std::span<const double> C, TObjConstArray O) {
                if (!inDerivatives && ++calls == throwAt) throw std::runtime_error("objective");
                return fun(X, C, O);
            };
            const TGradHessProcedure gh = [&](const TObjectiveFunction& F, std::span<const double> X,
                                              std::span<const double> C, TObjConstArray O, TVec& G, TMtx& H) {
                if (inDerivatives && ++calls == throwAt) throw std::runtime_error("derivatives");
                gradHess(F, X, C, O, G, H);
            };
            if (inDerivatives && throwAt > 2) continue;  // solved before a third derivative call
            std::vector<double> c{0, 0};
            double fmin = NAN;
            TMtx varCovar;
            const TPoolStats before = PoolStats();
            EXPECT_THROW(Marquardt(f, gh, c, {}, {}, fmin, varCovar, 50, 1e-10, 0.001), std::runtime_error);
            EXPECT_TRUE(SamePool(before, PoolStats()));
            EXPECT_EQ(c, (std::vector<double>{0, 0}));
        }
    }
}

// ================================================================== both gradient minimizers

// A non-finite objective at the start ends the search there, before any derivative is asked for,
// however many iterations MaxIter would allow: FMin reports the value and Pars holds the start.
// A non-finite value everywhere else is no step at all: the search stops where it started, with
// the start's value (a NaN end from a finite start would be worse than the start). The objective
// is Start at the start point and Elsewhere anywhere else; the derivatives are harmless constants.
TEST(GradientMinimizers, NonFiniteValuesNeverBecomeTheResult) {
    struct TCase {
        const char* Name;
        bool Marquardt;
        double Start;
        double Elsewhere;
        int Iterations;  // the counter returned
    };
    const TCase cases[] = {
        {"BFGS, NaN at the start", false, NAN, 1, 1},
        {"BFGS, +Inf at the start", false, INF, 1, 1},
        {"BFGS, -Inf at the start", false, -INF, 1, 1},
        // The steepest descent, then five searches on ever shorter pieces of it.
        {"BFGS, NaN after the start", false, 1, NAN, 6},
        {"BFGS, +Inf after the start", false, 1, INF, 6},
        {"Marquardt, NaN at the start", true, NAN, 1, 1},
        {"Marquardt, -Inf at the start", true, -INF, 1, 1},
        {"Marquardt, NaN after the start", true, 1, NAN, 2},
        {"Marquardt, +Inf after the start", true, 1, INF, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<double> start{1, 2};
        int objectiveCalls = 0;
        int derivativeCalls = 0;
        const TObjectiveFunction f = [&](std::span<const double> X, std::span<const double>, TObjConstArray) {
            ++objectiveCalls;
            return X[0] == start[0] && X[1] == start[1] ? c.Start : c.Elsewhere;
        };
        const TGradientProcedure g = [&](const TObjectiveFunction&, std::span<const double>, std::span<const double>,
                                         TObjConstArray, TVec& G) {
            ++derivativeCalls;
            G.Size(2, false).SetVal(1);
        };
        const TGradHessProcedure gh = [&](const TObjectiveFunction&, std::span<const double>,
                                          std::span<const double>, TObjConstArray, TVec& G, TMtx& H) {
            ++derivativeCalls;
            G.Size(2, false).SetVal(1);
            H.SetZero();
            H.Values(0)[0] = H.Values(1)[1] = 1;
        };
        std::vector<double> x = start;
        double fmin = 0;
        TMtx work;
        const TPoolStats before = PoolStats();
        const int iter = c.Marquardt ? Marquardt(f, gh, x, {}, {}, fmin, work, INT_MAX, 1e-10, 0.001)
                                     : BFGS(f, g, x, {}, {}, fmin, work, INT_MAX, 1e-10);
        EXPECT_EQ(iter, c.Iterations);
        EXPECT_TRUE(SamePool(before, PoolStats()));
        EXPECT_EQ(x, start);
        if (!std::isfinite(c.Start)) {
            EXPECT_FALSE(std::isfinite(fmin));
            EXPECT_EQ(objectiveCalls, 1);
            EXPECT_EQ(derivativeCalls, 0);
            EXPECT_TRUE(std::isnan(fmin) ? std::isnan(c.Start) : fmin == c.Start);
        } else {
            // Line searches along the steepest descent (BFGS) or one damping sequence of line
            // searches (Marquardt), none of which finds a lower value.
            EXPECT_EQ(derivativeCalls, 1);
            EXPECT_LE(objectiveCalls, 1000);
            EXPECT_EQ(fmin, c.Start);
        }
    }
}

// ================================================================== how the searches end

enum TMethod { mSimplex, mBFGS, mMarquardt };
const char* const MethodName[] = {"Simplex", "BFGS", "Marquardt"};

// Runs one minimizer on Fun (gradient G or gradient-and-Hessian GH as the method needs), counting
// the objective's calls.
struct TRun {
    std::vector<double> X;
    double FMin = NAN;
    TMinOutcome Outcome;
    long long Calls = 0;
};

TRun Minimize(TMethod M, const TObjectiveFunction& Fun, const TGradientProcedure& G, const TGradHessProcedure& GH,
              std::vector<double> Start, int MaxIter, double Tol) {
    TRun r;
    r.X = std::move(Start);
    const TObjectiveFunction counted = [&](std::span<const double> P, std::span<const double> C, TObjConstArray O) {
        ++r.Calls;
        return Fun(P, C, O);
    };
    TMtx work;
    switch (M) {
    case mSimplex: Simplex(counted, r.X, {}, {}, r.FMin, MaxIter, Tol, nullptr, &r.Outcome); break;
    case mBFGS: BFGS(counted, G, r.X, {}, {}, r.FMin, work, MaxIter, Tol, nullptr, &r.Outcome); break;
    case mMarquardt: Marquardt(counted, GH, r.X, {}, {}, r.FMin, work, MaxIter, Tol, 1e-3, nullptr, &r.Outcome); break;
    }
    return r;
}

// Tol = 0 asks for the last bit: the search must still end, once no step changes anything, and
// at the minimum, not at the iteration limit (INT_MAX passes would run for hours). The outcome
// counts every call of the objective and reports the value returned.
TEST(Minimizers, ZeroToleranceStopsOnceNothingChanges) {
    const TLineFit line;
    const TGradientProcedure lineGrad = [&](const TObjectiveFunction& F, std::span<const double> C,
                                            std::span<const double> K, TObjConstArray O, TVec& G) {
        TMtx h;
        h.Size(2, 2, false);
        line.GradHess()(F, C, K, O, G, h);
    };
    struct TProblem {
        const char* Name;
        TObjectiveFunction Fun;
        TGradientProcedure Grad;
        TGradHessProcedure GradHess;
        std::vector<double> Start, Solution;
        double Accuracy;
    };
    // The line's least-squares solution: c1 = Sxy/Sxx, c0 = ȳ − c1·t̄ (t̄ = 2.125, ȳ = 2.525).
    const double c1 = 5.5375 / 6.6875, c0 = 2.525 - c1 * 2.125;
    const TProblem problems[] = {
        // The sum of squares is flat to rounding within about √eps of the minimum.
        {"line", line.Fun(), lineGrad, line.GradHess(), {0.5, 0.5}, {c0, c1}, 3e-8},
        {"Rosenbrock", Rosenbrock, RosenbrockGrad, RosenbrockGradHess, {-1.2, 1}, {1, 1}, 1e-6},
    };
    for (const TProblem& p : problems)
        for (TMethod m : {mSimplex, mBFGS, mMarquardt}) {
            SCOPED_TRACE(std::string(p.Name) + ", " + MethodName[m]);
            const TRun r = Minimize(m, p.Fun, p.Grad, p.GradHess, p.Start, INT_MAX, 0);
            EXPECT_NE(r.Outcome.Stop, msIterationLimit);
            EXPECT_LT(r.Outcome.Iterations, 100000);
            EXPECT_EQ(r.Outcome.Evaluations, r.Calls);
            EXPECT_EQ(r.Outcome.FMin, r.FMin);
            for (std::size_t k = 0; k < r.X.size(); ++k) EXPECT_NEAR(r.X[k], p.Solution[k], p.Accuracy) << k;
        }
}

// Derivatives that point uphill make every step raise the objective: no step may be taken, and
// the search ends at its start with the start's value (not at a worse point, not at the limit).
TEST(Minimizers, AStepThatRaisesTheObjectiveIsNotTaken) {
    const TGradientProcedure uphill = [](const TObjectiveFunction& F, std::span<const double> P,
                                         std::span<const double> C, TObjConstArray O, TVec& G) {
        RosenbrockGrad(F, P, C, O, G);
        for (int i = 0; i < 2; ++i) G.Values()[i] = -G.Values()[i];
    };
    const TGradHessProcedure uphillHess = [](const TObjectiveFunction& F, std::span<const double> P,
                                             std::span<const double> C, TObjConstArray O, TVec& G, TMtx& H) {
        RosenbrockGradHess(F, P, C, O, G, H);
        for (int i = 0; i < 2; ++i) G.Values()[i] = -G.Values()[i];
    };
    const std::vector<double> start{-1.2, 1};
    const double fStart = Rosenbrock(start, {}, {});
    for (TMethod m : {mBFGS, mMarquardt}) {
        SCOPED_TRACE(MethodName[m]);
        const TRun r = Minimize(m, Rosenbrock, uphill, uphillHess, start, 1000, 1e-10);
        EXPECT_EQ(r.X, start);
        EXPECT_EQ(r.FMin, fStart);
        EXPECT_EQ(r.Outcome.Stop, msNoProgress);
    }
}

// The objective's units must not decide where the search ends: the line fit with its sum of
// squares multiplied by S reaches the same coefficients with every method, to the √eps that
// values of a sum of squares can locate its minimum to (a tolerance below that ends the search
// when nothing lowers the objective any more).
TEST(Minimizers, ObjectiveUnitsDoNotChangeTheMinimum) {
    const TLineFit line;
    const double c1 = 5.5375 / 6.6875, c0 = 2.525 - c1 * 2.125;
    for (double scale : {1e-300, 1e-12, 1e-6, 1e12, 1e300}) {
        const TObjectiveFunction f = [&](std::span<const double> C, std::span<const double> K, TObjConstArray O) {
            return scale * line.Fun()(C, K, O);
        };
        const TGradHessProcedure gh = [&](const TObjectiveFunction& F, std::span<const double> C,
                                          std::span<const double> K, TObjConstArray O, TVec& G, TMtx& H) {
            line.GradHess()(F, C, K, O, G, H);
            for (int a = 0; a < 2; ++a) {
                G.Values()[a] *= scale;
                for (int b = 0; b < 2; ++b) H.Values(a)[b] *= scale;
            }
        };
        const TGradientProcedure g = [&](const TObjectiveFunction& F, std::span<const double> C,
                                         std::span<const double> K, TObjConstArray O, TVec& G) {
            TMtx h;
        h.Size(2, 2, false);
            gh(F, C, K, O, G, h);
        };
        for (TMethod m : {mSimplex, mBFGS, mMarquardt}) {
            SCOPED_TRACE(::testing::Message() << MethodName[m] << " at " << scale);
            const TRun r = Minimize(m, f, g, gh, {1, 1}, 5000, 1e-12);
            EXPECT_TRUE(r.Outcome.Converged() || r.Outcome.Stop == msNoProgress) << MinStopCaption(r.Outcome.Stop);
            EXPECT_NEAR(r.X[0], c0, 3e-8);
            EXPECT_NEAR(r.X[1], c1, 3e-8);
        }
    }
}

// ================================================================== shared declarations

TEST(Optimization, GradEpsStartsAtItsDocumentedValueAndIsWritable) {
    EXPECT_EQ(GradEPS.load(), 2.220446049250313e-10);
    GradEPS = 1e-7;
    EXPECT_EQ(GradEPS.load(), 1e-7);
    GradEPS = DefaultGradEPS;
    static_assert(optSimplex == 0 && optBFGS == 1 && optMarquardt == 2);
}

}  // namespace
}  // namespace Tesmora
