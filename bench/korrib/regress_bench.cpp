// Regression: LinRegress on 10^6 points, MulLinRegress on 10^5 x 20 with a constant (QR refined
// in double-double, with fitted values and covariance factor), the matrix layer's QR of the same
// design with Q kept as reflectors (LQRCompact, the work R's qr does; MulLinRegressQROnly) and
// with Q formed (LQR, MulLinRegressQRFormedQ; MulLinRegress has a row-blocked QR of its own), ANOVA1 of 10 groups x 10^5, and
// NLinRegress of the Misra1a model (y = b1·(1 − exp(−b2·x))) on 10^4 points with each method:
// the three prescribed ones with the model per point, the trust region with the model per point
// (NLinRegressTrustRegion) and as a vector model on the vector kernels (NLinRegressTrustRegionVector).
// Data are deterministic so the peers (bench/peers/regress.py: SciPy linregress, lstsq,
// f_oneway, minimize, curve_fit; bench/peers/regress.R: lm.fit, aov, optim, nls) fit the same;
// both trust-region rows have curve_fit and nls as their peers.
#include <benchmark/benchmark.h>

#include <cmath>

#include <tesmora/Regress.h>

namespace {

using namespace Tesmora;

// x_i = i/n, y_i = 2 + 3x_i + 0.1·sin(i).
void LineData(int N, TVec& X, TVec& Y) {
    X.Size(N, false);
    Y.Size(N, false);
    for (int i = 0; i < N; ++i) {
        X.Values()[i] = static_cast<double>(i) / N;
        Y.Values()[i] = 2 + 3 * X.Values()[i] + 0.1 * std::sin(i);
    }
}

// A[i][j] = sin(i·(j + 1)·0.001 + j), y_i = Σ_j (j + 1)·A[i][j] + 0.01·cos(i).
void DesignData(int N, int P, TMtx& A, TVec& Y) {
    A.Size(N, P, false);
    Y.Size(N, false);
    for (int i = 0; i < N; ++i) {
        double s = 1;
        for (int j = 0; j < P; ++j) {
            const double a = std::sin(i * (j + 1) * 0.001 + j);
            A.Values(i)[j] = a;
            s += (j + 1) * a;
        }
        Y.Values()[i] = s + 0.01 * std::cos(i);
    }
}

void LinRegressLine(benchmark::State& State) {
    TVec x, y, b;
    LineData(static_cast<int>(State.range(0)), x, y);
    for (auto _ : State) {
        LinRegress(x, y, b);
        benchmark::DoNotOptimize(b.Values());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void MulLinRegressRefined(benchmark::State& State) {
    TMtx a, v;
    TVec y, b, yc;
    DesignData(static_cast<int>(State.range(0)), 20, a, y);
    for (auto _ : State) {
        MulLinRegress(y, a, b, true, &yc, &v);
        benchmark::DoNotOptimize(b.Values());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0) * 21);
}

// The design with its constant column.
void QRDesign(benchmark::State& State, TMtx& m) {
    TMtx a;
    TVec y;
    DesignData(static_cast<int>(State.range(0)), 20, a, y);
    m.Size(a.Rows(), 21, false);
    for (int i = 0; i < a.Rows(); ++i) {
        m.Values(i)[0] = 1;
        for (int j = 0; j < 20; ++j) m.Values(i)[j + 1] = a.Values(i)[j];
    }
}

void QRFactorOnly(benchmark::State& State) {
    TMtx m, qr;
    TVec tau;
    QRDesign(State, m);
    for (auto _ : State) {
        m.LQRCompact(qr, tau);
        benchmark::DoNotOptimize(qr.Values1D());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0) * 21);
}

void QRFormedQ(benchmark::State& State) {
    TMtx m, q, r;
    QRDesign(State, m);
    for (auto _ : State) {
        m.LQR(&q, &r, nullptr, true);
        benchmark::DoNotOptimize(r.Values1D());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0) * 21);
}

// Group g holds 0.1·g + sin(i·(g + 1)), i < n per group.
void Anova1Groups(benchmark::State& State) {
    const int perGroup = static_cast<int>(State.range(0));
    TMtx d;
    d.Size(perGroup, 10, false);
    for (int i = 0; i < perGroup; ++i)
        for (int g = 0; g < 10; ++g) d.Values(i)[g] = 0.1 * g + std::sin(i * (g + 1.0));
    double p = 0;
    for (auto _ : State) {
        const TAnova1Table t = ANOVA1(d, p, 0.05);
        benchmark::DoNotOptimize(t.F);
    }
    State.SetItemsProcessed(State.iterations() * perGroup * 10);
}

// Misra1a's model and certified coefficients; x from 77.6 to 760, noise 0.1·sin(i); start 2.
void MisraData(int N, TVec& X, TVec& Y) {
    X.Size(N, false);
    Y.Size(N, false);
    for (int i = 0; i < N; ++i) {
        const double x = 77.6 + (760.0 - 77.6) * i / (N - 1);
        X.Values()[i] = x;
        Y.Values()[i] = 238.94212918 * (1 - std::exp(-5.5015643181e-4 * x)) + 0.1 * std::sin(i);
    }
}

double Misra(std::span<const double> B, double X) { return B[0] * (1 - std::exp(-B[1] * X)); }

void MisraDeriv(const TRegressFunction&, double X, double, std::span<const double> B, TVec& Grad) {
    const double e = std::exp(-B[1] * X);
    Grad.Values()[0] = 1 - e;
    Grad.Values()[1] = B[0] * X * e;
}

template <TOptMethod Method>
void NLinRegressMisra(benchmark::State& State) {
    TVec x, y, b;
    MisraData(static_cast<int>(State.range(0)), x, y);
    const TRegressFunction f = &Misra;
    const TDeriveProcedure d = &MisraDeriv;
    for (auto _ : State) {
        b.SetIt(false, {250, 5e-4});
        NLinRegress(x, y, f, Method == optSimplex ? nullptr : d, b, Method, nullptr, nullptr,
                    Method == optSimplex ? 2000 : 100, 1e-10, 0);
        benchmark::DoNotOptimize(b.Values());
    }
    State.counters["b2_err"] = std::fabs(b[1] - 5.5015643181e-4) / 5.5015643181e-4;
    // Passes of the model over the data per fit, counted once outside the timing: what the
    // minimizer's evaluation count costs, beside the peers' (curve_fit: about 5 and 4 of J).
    long calls = 0;
    const TRegressFunction counted = [&calls](std::span<const double> B, double X) {
        ++calls;
        return Misra(B, X);
    };
    b.SetIt(false, {250, 5e-4});
    NLinRegress(x, y, counted, Method == optSimplex ? nullptr : d, b, Method, nullptr, nullptr,
                Method == optSimplex ? 2000 : 100, 1e-10, 0);
    State.counters["passes"] = static_cast<double>(calls) / static_cast<double>(State.range(0));
}

// The Misra1a model on all points: exp on the vector kernels, then the scaling.
void MisraVec(std::span<const double> B, const TVec& X, TVec& Y) {
    Y.Copy(X).Scale(-B[1]).Exp().Scale(-B[0]).Offset(B[0]);
}

void MisraVecDeriv(std::span<const double> B, const TVec& X, const TVec&, TMtx& J) {
    TVecTemp e;
    e->Copy(X).Scale(-B[1]).Exp();
    const double* ev = e->Values();
    const double* x = X.Values();
    double* j0 = J.Values(0);
    double* j1 = J.Values(1);
    for (int i = 0; i < X.Length(); ++i) {
        j0[i] = 1 - ev[i];
        j1[i] = B[0] * x[i] * ev[i];
    }
}

// The trust region from the same start, MaxIter 100 trial steps, Tol 1e-10.
template <bool Vector>
void NLinRegressTrustRegionMisra(benchmark::State& State) {
    TVec x, y, b;
    MisraData(static_cast<int>(State.range(0)), x, y);
    const TRegressFunction f = &Misra;
    const TDeriveProcedure d = &MisraDeriv;
    const TVecRegressFunction fv = &MisraVec;
    const TVecDeriveProcedure dv = &MisraVecDeriv;
    const auto fit = [&](TVec& B) {
        B.SetIt(false, {250, 5e-4});
        if constexpr (Vector)
            NLinRegress(x, y, fv, dv, B, optTrustRegion, nullptr, nullptr, 100, 1e-10, 0);
        else
            NLinRegress(x, y, f, d, B, optTrustRegion, nullptr, nullptr, 100, 1e-10, 0);
    };
    for (auto _ : State) {
        fit(b);
        benchmark::DoNotOptimize(b.Values());
    }
    State.counters["b2_err"] = std::fabs(b[1] - 5.5015643181e-4) / 5.5015643181e-4;
    // Model passes and Jacobians per fit, counted once outside the timing.
    long passes = 0, jacobians = 0;
    const TVecRegressFunction countedF = [&](std::span<const double> B, const TVec& X, TVec& Y) {
        ++passes;
        MisraVec(B, X, Y);
    };
    const TVecDeriveProcedure countedD = [&](std::span<const double> B, const TVec& X, const TVec& Y, TMtx& J) {
        ++jacobians;
        MisraVecDeriv(B, X, Y, J);
    };
    b.SetIt(false, {250, 5e-4});
    NLinRegress(x, y, countedF, countedD, b, optTrustRegion, nullptr, nullptr, 100, 1e-10, 0);
    State.counters["passes"] = static_cast<double>(passes);
    State.counters["jacobians"] = static_cast<double>(jacobians);
}

}  // namespace

BENCHMARK(LinRegressLine)->Name("LinRegress")->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(MulLinRegressRefined)->Name("MulLinRegress")->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(QRFactorOnly)->Name("MulLinRegressQROnly")->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(QRFormedQ)->Name("MulLinRegressQRFormedQ")->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Anova1Groups)->Name("ANOVA1")->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(NLinRegressMisra<optSimplex>)->Name("NLinRegressSimplex")->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(NLinRegressMisra<optBFGS>)->Name("NLinRegressBFGS")->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(NLinRegressMisra<optMarquardt>)->Name("NLinRegressMarquardt")->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(NLinRegressTrustRegionMisra<false>)->Name("NLinRegressTrustRegion")->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(NLinRegressTrustRegionMisra<true>)
    ->Name("NLinRegressTrustRegionVector")
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond);
