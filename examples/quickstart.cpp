// Quick start: vectors, matrices, the pool of temporaries and how errors look.
//
// Build and run with ./scripts/demo.
#include <cstdio>

#include <tesmora/Pellaro.h>
#include <tesmora/Probabilities.h>

using namespace Tesmora;

int main() {
    // A real vector from literal values; methods that change the object return it, so calls chain.
    TVec x;
    x.SetIt(false, {4.0, 8.0, 15.0, 16.0, 23.0, 42.0});
    const double mean = x.Mean();
    std::printf("x: n = %d, sum = %g, mean = %g, std dev = %.6f, min = %g, max = %g\n", x.Length(), x.Sum(), mean,
                x.StdDev(mean), x.Min(), x.Max());

    // The same memory seen as complex numbers: six doubles are three (re, im) pairs.
    x.SetComplex(true);
    std::printf("as complex: %d elements, second = %s\n", x.Length(), CplxToStr(x.CValues()[1]).c_str());
    x.SetComplex(false);

    // Sorting with the original positions.
    TVec v, positions;
    v.SetIt(false, {3.5, -1.0, 2.25, 0.0});
    v.SortAscend(positions);
    std::printf("sorted:");
    for (int i = 0; i < v.Length(); ++i) std::printf(" %g(from %g)", v.Values()[i], positions.Values()[i]);
    std::printf("\n");

    // A row-major matrix, a row and the main diagonal.
    TMtx a;
    a.SetIt(3, 3, false, {2, 1, 0, 1, 3, 1, 0, 1, 4});
    TVec row, diag;
    row.GetRow(a, 1);
    diag.Diag(a, 0);
    std::printf("row 1 sums to %g, trace = %g\n", row.Sum(), diag.Sum());

    // Least squares: fit y = b0 + b1*t through four points (design matrix with a ones column).
    TMtx design;
    design.SetIt(4, 2, false, {1, 0, 1, 1, 1, 2, 1, 3});
    TVec y, coef;
    y.SetIt(false, {1.1, 2.9, 5.2, 6.8});
    design.LQRSolve(y, coef);
    std::printf("least squares: intercept %.4f, slope %.4f\n", coef.Values()[0], coef.Values()[1]);

    // Whole-vector arithmetic and distribution functions.
    TVec z;
    z.Copy(y).Offset(-y.Mean()).Scale(1.0 / y.StdDev(y.Mean()));
    std::printf("standardized y[0] = %.4f; P(N(0,1) < %.4f) = %.4f; 97.5%% normal quantile = %.6f\n", z.Values()[0],
                z.Values()[0], NormalCDF(z.Values()[0], 0.0, 1.0), NormalCDFInv(0.975, 0.0, 1.0));

    // Each vector carries its own random streams; RandSeed makes a run reproducible.
    RandSeed(2026);
    TVec noise;
    noise.Size(100000, false).RandGauss(10.0, 2.0);
    std::printf("random: mean %.3f, std dev %.3f of %d normal values\n", noise.Mean(), noise.StdDev(noise.Mean()),
                noise.Length());

    // Scratch objects come from the pool and go back on every exit path.
    {
        TVecTemp scratch;
        scratch->Copy(row).SetVal(1.0);
        const TPoolStats stats = PoolStats();
        std::printf("pool: %d vector(s) in use while the scratch vector lives\n", stats.VecInUse);
    }
    std::printf("pool: %d vector(s) in use afterwards\n", PoolStats().VecInUse);

    // Every failed check raises Tesmora::Exception with a fixed message.
    try {
        TVec empty;
        (void)empty.Mean();
    } catch (const Exception& e) {
        std::printf("error: \"%s\"\n", e.what());
    }
    return 0;
}
