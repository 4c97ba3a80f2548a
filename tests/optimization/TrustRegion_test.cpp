// TrustRegionLM: convergence on residual problems with badly scaled and rank-deficient Jacobians,
// the trial-step limit, progress lines, non-finite residuals (at trial points and at the current
// point) and exceptions with the pool restored.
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

bool PoolBalanced() {
    const TPoolStats s = PoolStats();
    return s.VecInUse == 0 && s.MtxInUse == 0;
}

// A residual problem with its analytic Jacobian.
struct TResidualProblem {
    const char* Name;
    int M;
    std::vector<double> Start;
    std::vector<double> Solution;
    double Accuracy;  // absolute, per coefficient, relative to max(1, |solution|)
    TResidualFunction Fun;
    TResidualJacobian Jac;
};

// Rosenbrock's valley as residuals [10(x2 − x1²), 1 − x1]; minimum 0 at (1, 1).
TResidualProblem Rosenbrock() {
    return {"Rosenbrock", 2, {-1.2, 1}, {1, 1}, 1e-12,
            [](std::span<const double> X, TVec& F) {
                F.Values()[0] = 10 * (X[1] - X[0] * X[0]);
                F.Values()[1] = 1 - X[0];
            },
            [](std::span<const double> X, const TVec&, TMtx& J) {
                J.Values(0)[0] = -20 * X[0];
                J.Values(0)[1] = -1;
                J.Values(1)[0] = 10;
                J.Values(1)[1] = 0;
            }};
}

// y = a·exp(−b·t) with a = 1e4, b = 1e-3 sampled exactly: coefficients six orders apart, which
// the column scaling must absorb. Minimum 0 at (1e4, 1e-3).
TResidualProblem BadlyScaledExponential() {
    return {"badly scaled exponential", 20, {5e3, 2e-3}, {1e4, 1e-3}, 1e-9,
            [](std::span<const double> X, TVec& F) {
                for (int i = 0; i < 20; ++i) {
                    const double t = 100.0 * i;
                    F.Values()[i] = X[0] * std::exp(-X[1] * t) - 1e4 * std::exp(-1e-3 * t);
                }
            },
            [](std::span<const double> X, const TVec&, TMtx& J) {
                for (int i = 0; i < 20; ++i) {
                    const double t = 100.0 * i;
                    const double e = std::exp(-X[1] * t);
                    J.Values(0)[i] = e;
                    J.Values(1)[i] = -X[0] * t * e;
                }
            }};
}

// A straight line through points that do not lie on it, with a third coefficient the residuals
// never see: the Jacobian has rank 2, and the fit must still reach the least-squares line while
// the idle coefficient stays where it started.
TResidualProblem RankDeficientLine() {
    return {"rank-deficient line", 5, {0, 0, 7}, {1.0, 2.04, 7}, 1e-12,
            [](std::span<const double> X, TVec& F) {
                const double y[5] = {1.2, 2.8, 5.1, 7.0, 9.3};
                for (int i = 0; i < 5; ++i) F.Values()[i] = X[0] + X[1] * i - y[i];
            },
            [](std::span<const double>, const TVec&, TMtx& J) {
                for (int i = 0; i < 5; ++i) {
                    J.Values(0)[i] = 1;
                    J.Values(1)[i] = i;
                    J.Values(2)[i] = 0;
                }
            }};
}

TEST(TrustRegionLM, ConvergesOnScaledAndRankDeficientProblems) {
    for (const TResidualProblem& p : {Rosenbrock(), BadlyScaledExponential(), RankDeficientLine()}) {
        SCOPED_TRACE(p.Name);
        std::vector<double> x = p.Start;
        double fMin = -1;
        const int trials = TrustRegionLM(p.Fun, p.Jac, x, p.M, fMin, 200, 1e-14);
        EXPECT_GE(trials, 1);
        EXPECT_LT(trials, 200) << "stopped by a convergence test, not the limit";
        for (std::size_t k = 0; k < x.size(); ++k)
            EXPECT_NEAR(x[k], p.Solution[k], p.Accuracy * std::max(1.0, std::fabs(p.Solution[k]))) << k;
        // The returned value is the sum of squares at the returned point.
        TVec f;
        f.Size(p.M, false);
        p.Fun(x, f);
        double s = 0;
        for (int i = 0; i < p.M; ++i) s += f[i] * f[i];
        EXPECT_DOUBLE_EQ(fMin, s);
        EXPECT_TRUE(PoolBalanced());
    }
}

// MaxIter counts trial steps, each one evaluation of the residuals: the count never exceeds it, and
// MaxIter <= 1 still makes one trial.
TEST(TrustRegionLM, TrialStepsNeverExceedTheLimit) {
    const TResidualProblem p = Rosenbrock();
    for (const int limit : {-5, 0, 1, 2, 3, 7}) {
        SCOPED_TRACE(limit);
        int evaluations = 0;
        const TResidualFunction counted = [&](std::span<const double> X, TVec& F) {
            ++evaluations;
            p.Fun(X, F);
        };
        std::vector<double> x = p.Start;
        double fMin = 0;
        const int trials = TrustRegionLM(counted, p.Jac, x, p.M, fMin, limit, 1e-14);
        EXPECT_EQ(trials, std::max(limit, 1));
        EXPECT_EQ(evaluations, trials + 1) << "the start, then one per trial";
        EXPECT_TRUE(std::isfinite(fMin));
    }
}

// Residuals that are NaN or infinite away from the solution reject those trials (the region
// shrinks) and the search still ends at the minimum; residuals or a Jacobian that are not finite
// at the current point end it at once with FMin = NaN, however large MaxIter.
TEST(TrustRegionLM, NonFiniteValues) {
    const TResidualProblem p = Rosenbrock();
    const TResidualFunction walled = [&](std::span<const double> X, TVec& F) {
        p.Fun(X, F);
        if (X[0] < -1.3 || X[1] > 1.6) F.Values()[0] = X[1] > 1.6 ? INF : NAN;
    };
    std::vector<double> x = p.Start;
    double fMin = 0;
    TrustRegionLM(walled, p.Jac, x, p.M, fMin, 500, 1e-14);
    EXPECT_NEAR(x[0], 1, 1e-10);
    EXPECT_NEAR(x[1], 1, 1e-10);

    // Non-finite residuals at the start leave no value to report; a non-finite Jacobian leaves
    // the start's own (finite) value.
    struct TCase {
        const char* Name;
        TResidualFunction Fun;
        TResidualJacobian Jac;
        bool FiniteValue;
    };
    const TCase cases[] = {
        {"NaN residual at the start", [](std::span<const double>, TVec& F) { F.SetVal(NAN); }, p.Jac, false},
        {"infinite residual at the start", [](std::span<const double>, TVec& F) { F.SetVal(-INF); }, p.Jac, false},
        {"NaN Jacobian", p.Fun, [](std::span<const double>, const TVec&, TMtx& J) { J.SetVal(NAN); }, true},
        {"infinite Jacobian entry",
         p.Fun,
         [&](std::span<const double> X, const TVec& F, TMtx& J) {
             p.Jac(X, F, J);
             J.Values(1)[1] = INF;
         },
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int evaluations = 0;
        const TResidualFunction counted = [&](std::span<const double> X, TVec& F) {
            ++evaluations;
            c.Fun(X, F);
        };
        std::vector<double> at = p.Start;
        fMin = 0;
        TMinOutcome outcome;
        TrustRegionLM(counted, c.Jac, at, p.M, fMin, INT_MAX, 1e-14, nullptr, nullptr, &outcome);
        EXPECT_EQ(std::isfinite(fMin), c.FiniteValue);
        EXPECT_EQ(outcome.Stop, msNonFinite);
        EXPECT_EQ(evaluations, 1);
        EXPECT_EQ(at, p.Start) << "the point where it stopped";
        EXPECT_TRUE(PoolBalanced());
    }
}

// Residuals that are exactly zero at the start need no step; no parameters need no search.
TEST(TrustRegionLM, NothingToDo) {
    const TResidualProblem p = Rosenbrock();
    std::vector<double> x = p.Solution;
    double fMin = -1;
    EXPECT_EQ(TrustRegionLM(p.Fun, p.Jac, x, p.M, fMin, 100, 1e-10), 0);
    EXPECT_EQ(fMin, 0);
    EXPECT_EQ(x, p.Solution);
    std::vector<double> none;
    const TResidualFunction constant = [](std::span<const double>, TVec& F) { F.SetVal(2); };
    EXPECT_EQ(TrustRegionLM(constant, p.Jac, none, 3, fMin, 100, 1e-10), 0);
    EXPECT_DOUBLE_EQ(fMin, 12);
}

TEST(TrustRegionLM, ProgressLinesAndExceptions) {
    const TResidualProblem p = Rosenbrock();
    TStringList lines;
    std::vector<double> x = p.Start;
    double fMin = 0;
    TrustRegionLM(p.Fun, p.Jac, x, p.M, fMin, 100, 1e-3, &lines);
    ASSERT_GE(lines.Count(), 4);
    EXPECT_EQ(lines[0], "TrustRegionLM");
    EXPECT_EQ(lines[1], "Iteration Fun                Lambda");
    EXPECT_EQ(lines[2], "0001      2E1  0.000") << "the start: 24.2, no damping yet";
    EXPECT_EQ(lines[3].substr(0, 10), "0002      ");

    // A callback's exception propagates; the temporaries go back to the pool.
    const TResidualFunction throwing = [](std::span<const double>, TVec&) { throw std::runtime_error("no residuals"); };
    EXPECT_THROW(TrustRegionLM(throwing, p.Jac, x, p.M, fMin, 100, 1e-10), std::runtime_error);
    const TResidualJacobian throwingJac = [](std::span<const double>, const TVec&, TMtx&) { ERaise("no Jacobian"); };
    x = p.Start;
    EXPECT_THROW(TrustRegionLM(p.Fun, throwingJac, x, p.M, fMin, 100, 1e-10), Exception);
    EXPECT_EQ(x, p.Start);
    EXPECT_TRUE(PoolBalanced());
}

// Residuals in other units take the same steps: the line through the rank-deficient problem's
// points, with residuals and Jacobian scaled by S, is found from the same start in the same
// number of trials (the extremes would overflow and underflow the step's products unscaled).
TEST(TrustRegionLM, ResidualsUnitsDoNotChangeTheFit) {
    const TResidualProblem p = RankDeficientLine();
    std::vector<double> reference = p.Start;
    double fReference = 0;
    TMinOutcome referenceOutcome;
    TrustRegionLM(p.Fun, p.Jac, reference, p.M, fReference, 100, 1e-12, nullptr, nullptr, &referenceOutcome);
    ASSERT_TRUE(referenceOutcome.Converged()) << MinStopCaption(referenceOutcome.Stop);
    for (double scale : {1e-300, 1e-150, 1e150, 1e300}) {
        SCOPED_TRACE(scale);
        const TResidualFunction f = [&](std::span<const double> X, TVec& F) {
            p.Fun(X, F);
            for (int i = 0; i < p.M; ++i) F.Values()[i] *= scale;
        };
        const TResidualJacobian j = [&](std::span<const double> X, const TVec& F, TMtx& J) {
            p.Jac(X, F, J);
            for (int r = 0; r < J.Rows(); ++r)
                for (int i = 0; i < p.M; ++i) J.Values(r)[i] *= scale;
        };
        std::vector<double> x = p.Start;
        double fMin = 0;
        TMinOutcome outcome;
        TrustRegionLM(f, j, x, p.M, fMin, 100, 1e-12, nullptr, nullptr, &outcome);
        EXPECT_TRUE(outcome.Converged()) << MinStopCaption(outcome.Stop);
        EXPECT_LE(outcome.Iterations, referenceOutcome.Iterations + 2);
        for (std::size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(x[k], p.Solution[k], 1e-12) << k;
    }
}

// A callback whose output does not have the shape the problem gives is raised, not mended: a
// mended Jacobian is zeros (a false stationary point at the start) and a shrunk residual vector a
// false perfect fit.
TEST(TrustRegionLM, CallbacksThatResizeTheirOutputAreRaised) {
    const TResidualProblem p = Rosenbrock();
    struct TCase {
        const char* Name;
        std::function<void(TVec&)> Spoil;
        bool Residuals;  // spoils the residuals, else the Jacobian
        const char* Message;
    };
    const char* fMessage = "TrustRegionLM: Fun changed the length of F";
    const char* jMessage = "TrustRegionLM: Jac changed the size of JacT";
    const TCase cases[] = {
        {"residuals shrunk to one", [](TVec& F) { F.Resize(1); }, true, fMessage},
        {"residuals emptied", [](TVec& F) { F.Size(0, false); }, true, fMessage},
        {"residuals made complex", [](TVec& F) { F.SetComplex(true); }, true, fMessage},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResidualFunction spoiled = [&](std::span<const double> X, TVec& F) {
            p.Fun(X, F);
            c.Spoil(F);
        };
        std::vector<double> x = p.Start;
        double fMin = 0;
        EXPECT_THROW(
            try { TrustRegionLM(spoiled, p.Jac, x, p.M, fMin, 50, 1e-10); } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), c.Message);
                throw;
            },
            Exception);
        EXPECT_EQ(x, p.Start);
    }
    const std::function<void(TMtx&)> jacobianSpoils[] = {
        [](TMtx& J) { J.Size(5, 7, false).SetVal(1); },
        [](TMtx& J) { J.Size(0, 0, false); },
        [](TMtx& J) { J.Size(J.Rows(), J.Cols(), true); },
        [](TMtx& J) { J.Size(J.Cols(), J.Rows(), false); },
    };
    // Two coefficients and twenty residuals, so the transposed shape is a wrong one too.
    const TResidualProblem q = BadlyScaledExponential();
    for (const auto& spoil : jacobianSpoils) {
        const TResidualJacobian spoiled = [&](std::span<const double> X, const TVec& F, TMtx& J) {
            q.Jac(X, F, J);
            spoil(J);
        };
        std::vector<double> x = q.Start;
        double fMin = 0;
        EXPECT_THROW(
            try { TrustRegionLM(q.Fun, spoiled, x, q.M, fMin, 50, 1e-10); } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), jMessage);
                throw;
            },
            Exception);
        EXPECT_EQ(x, q.Start);
    }
    EXPECT_TRUE(PoolBalanced());
}

}  // namespace
}  // namespace Tesmora
