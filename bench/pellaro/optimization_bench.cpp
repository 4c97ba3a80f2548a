// Minimizers on the 2-D Rosenbrock function from (-1.2, 1) and on a 10-parameter quadratic
// (f = ½xᵀAx − bᵀx, A tridiagonal with 1..10 on the diagonal and 0.5 beside it, b = 1, from 0).
// Counters: evals (objective calls per run, the line searches' included), grads (gradient or
// Hessian calls), error (largest distance of a coordinate from the true minimizer).
// Peers: bench/peers/optimization.py (SciPy Nelder-Mead, BFGS, least_squares 'lm') and
// bench/peers/optimization.R (optim Nelder-Mead, BFGS); their stopping rules differ from ours, so
// compare evaluations together with the error reached.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <tesmora/Optimization.h>

namespace {

using namespace Tesmora;

long Evaluations = 0;
long GradientCalls = 0;

// ------------------------------------------------------------------ problems

double Rosenbrock(std::span<const double> P, std::span<const double>, TObjConstArray) {
    ++Evaluations;
    return 100 * (P[1] - P[0] * P[0]) * (P[1] - P[0] * P[0]) + (1 - P[0]) * (1 - P[0]);
}

void RosenbrockGrad(const TObjectiveFunction&, std::span<const double> P, std::span<const double>, TObjConstArray,
                    TVec& G) {
    ++GradientCalls;
    G.Size(2, false);
    G.Values()[0] = -400 * P[0] * (P[1] - P[0] * P[0]) - 2 * (1 - P[0]);
    G.Values()[1] = 200 * (P[1] - P[0] * P[0]);
}

// Residuals (10(y − x²), 1 − x): gradient 2Jᵀr and Gauss–Newton Hessian 2JᵀJ.
void RosenbrockGradHess(const TObjectiveFunction&, std::span<const double> P, std::span<const double>,
                        TObjConstArray, TVec& G, TMtx& H) {
    ++GradientCalls;
    const double r[2] = {10 * (P[1] - P[0] * P[0]), 1 - P[0]};
    const double j[2][2] = {{-20 * P[0], 10}, {-1, 0}};
    G.Size(2, false);
    for (int a = 0; a < 2; ++a) {
        G.Values()[a] = 2 * (j[0][a] * r[0] + j[1][a] * r[1]);
        for (int b = 0; b < 2; ++b) H.Values(a)[b] = 2 * (j[0][a] * j[0][b] + j[1][a] * j[1][b]);
    }
}

constexpr int QuadN = 10;

double QuadA(int i, int j) {
    if (i == j) return i + 1;
    return std::abs(i - j) == 1 ? 0.5 : 0.0;
}

void QuadAx(std::span<const double> X, double* Ax) {
    for (int i = 0; i < QuadN; ++i) {
        double s = 0;
        for (int j = std::max(0, i - 1); j <= std::min(QuadN - 1, i + 1); ++j) s += QuadA(i, j) * X[j];
        Ax[i] = s;
    }
}

double Quadratic(std::span<const double> X, std::span<const double>, TObjConstArray) {
    ++Evaluations;
    double ax[QuadN];
    QuadAx(X, ax);
    double f = 0;
    for (int i = 0; i < QuadN; ++i) f += 0.5 * X[i] * ax[i] - X[i];
    return f;
}

void QuadraticGrad(const TObjectiveFunction&, std::span<const double> X, std::span<const double>, TObjConstArray,
                   TVec& G) {
    ++GradientCalls;
    G.Size(QuadN, false);
    QuadAx(X, G.Values());
    for (int i = 0; i < QuadN; ++i) G.Values()[i] -= 1;
}

void QuadraticGradHess(const TObjectiveFunction& F, std::span<const double> X, std::span<const double> C,
                       TObjConstArray O, TVec& G, TMtx& H) {
    QuadraticGrad(F, X, C, O, G);
    for (int i = 0; i < QuadN; ++i)
        for (int j = 0; j < QuadN; ++j) H.Values(i)[j] = QuadA(i, j);
}

// The true minimizer of the quadratic: A·x = 1 by the tridiagonal (Thomas) algorithm.
std::vector<double> QuadraticMinimizer() {
    std::vector<double> c(QuadN), d(QuadN), x(QuadN);
    for (int i = 0; i < QuadN; ++i) {
        const double lower = i > 0 ? QuadA(i, i - 1) : 0;
        const double denom = QuadA(i, i) - (i > 0 ? lower * c[i - 1] : 0);
        c[i] = i + 1 < QuadN ? QuadA(i, i + 1) / denom : 0;
        d[i] = (1 - (i > 0 ? lower * d[i - 1] : 0)) / denom;
    }
    for (int i = QuadN - 1; i >= 0; --i) x[i] = d[i] - (i + 1 < QuadN ? c[i] * x[i + 1] : 0);
    return x;
}

// ------------------------------------------------------------------ runs

enum TProblem { prRosenbrock, prQuadratic };

std::vector<double> Start(TProblem P) { return P == prRosenbrock ? std::vector<double>{-1.2, 1} : std::vector<double>(QuadN, 0.0); }
std::vector<double> Solution(TProblem P) { return P == prRosenbrock ? std::vector<double>{1, 1} : QuadraticMinimizer(); }

template <class TRun>
void Measure(benchmark::State& State, TProblem P, TRun Run) {
    std::vector<double> x;
    long evals = 0;
    long grads = 0;
    for (auto _ : State) {
        x = Start(P);
        Evaluations = 0;
        GradientCalls = 0;
        Run(x);
        evals = Evaluations;
        grads = GradientCalls;
        benchmark::DoNotOptimize(x.data());
    }
    const std::vector<double> solution = Solution(P);
    double error = 0;
    for (std::size_t i = 0; i < x.size(); ++i) error = std::max(error, std::fabs(x[i] - solution[i]));
    State.counters["evals"] = static_cast<double>(evals);
    State.counters["grads"] = static_cast<double>(grads);
    State.counters["error"] = error;
}

constexpr double Tol = 1e-8;

void RunSimplex(benchmark::State& State, TProblem P) {
    Measure(State, P, [P](std::vector<double>& X) {
        double fmin = 0;
        Simplex(P == prRosenbrock ? TObjectiveFunction(Rosenbrock) : TObjectiveFunction(Quadratic), X, {}, {}, fmin,
                20000, Tol);
    });
}

void RunBFGS(benchmark::State& State, TProblem P) {
    TMtx invHess;
    const TObjectiveFunction f = P == prRosenbrock ? TObjectiveFunction(Rosenbrock) : TObjectiveFunction(Quadratic);
    const TGradientProcedure g =
        P == prRosenbrock ? TGradientProcedure(RosenbrockGrad) : TGradientProcedure(QuadraticGrad);
    Measure(State, P, [&](std::vector<double>& X) {
        double fmin = 0;
        BFGS(f, g, X, {}, {}, fmin, invHess, 1000, Tol);
    });
}

void RunMarquardt(benchmark::State& State, TProblem P) {
    TMtx varCovar;
    const TObjectiveFunction f = P == prRosenbrock ? TObjectiveFunction(Rosenbrock) : TObjectiveFunction(Quadratic);
    const TGradHessProcedure gh =
        P == prRosenbrock ? TGradHessProcedure(RosenbrockGradHess) : TGradHessProcedure(QuadraticGradHess);
    Measure(State, P, [&](std::vector<double>& X) {
        double fmin = 0;
        Marquardt(f, gh, X, {}, {}, fmin, varCovar, 1000, Tol, 0.001);
    });
}

}  // namespace

BENCHMARK_CAPTURE(RunSimplex, Rosenbrock, prRosenbrock)->Name("Simplex/Rosenbrock")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunSimplex, Quadratic10, prQuadratic)->Name("Simplex/Quadratic10")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunBFGS, Rosenbrock, prRosenbrock)->Name("BFGS/Rosenbrock")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunBFGS, Quadratic10, prQuadratic)->Name("BFGS/Quadratic10")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunMarquardt, Rosenbrock, prRosenbrock)->Name("Marquardt/Rosenbrock")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunMarquardt, Quadratic10, prQuadratic)->Name("Marquardt/Quadratic10")->Unit(benchmark::kMicrosecond);
