#!/usr/bin/python3
"""Weighted and unweighted least-squares optima of the exponential fit in
tests/statistics/NLinRegress_test.cpp (ExponentialByMarquardtWithWeights), written to
tests/data/nlin_weighted_ref.csv.

Data: x_i = 0.25·i, y_i = 2·exp(0.5·x_i)·(1 + 0.01·((i mod 3) − 1)), i = 0 … 19, weights
w_i = 1/y_i²; model y = b0·exp(b1·x). The optima are found by SciPy's least_squares on the
residuals √w_i·(f − y_i) with every tolerance at the machine epsilon, then refined by Newton
steps on the normal equations in mpmath at 40 digits, so the figures hold to the last printed one.

Usage: scripts/refdata/nlin_weighted_ref.py  (from the repository root)
"""
from pathlib import Path

import mpmath as mp
import numpy as np
from scipy.optimize import least_squares

ROOT = Path(__file__).resolve().parents[2]
mp.mp.dps = 40


def data():
    x, y = [], []
    for i in range(20):
        xi = 0.25 * i
        x.append(xi)
        # As the test forms it in doubles.
        y.append(2 * np.exp(0.5 * xi) * (1 + 0.01 * ((i % 3) - 1)))
    return x, y


def optimum(x, y, w):
    xa, ya, wa = np.array(x), np.array(y), np.sqrt(np.array(w))
    r = least_squares(lambda b: wa * (b[0] * np.exp(b[1] * xa) - ya), [1.0, 0.1], xtol=2.3e-16, ftol=2.3e-16,
                      gtol=2.3e-16, method="lm")
    b = [mp.mpf(float(v)) for v in r.x]
    X = [mp.mpf(v) for v in x]
    Y = [mp.mpf(v) for v in y]
    W = [mp.mpf(v) for v in w]
    for _ in range(8):
        g = [mp.mpf(0), mp.mpf(0)]
        h = [[mp.mpf(0)] * 2 for _ in range(2)]
        for xi, yi, wi in zip(X, Y, W):
            e = mp.exp(b[1] * xi)
            f = b[0] * e
            j = [e, b[0] * xi * e]
            res = f - yi
            hj = [[0, xi * e], [xi * e, b[0] * xi * xi * e]]  # second derivatives of f
            for a in range(2):
                g[a] += wi * res * j[a]
                for c in range(2):
                    h[a][c] += wi * (j[a] * j[c] + res * hj[a][c])
        det = h[0][0] * h[1][1] - h[0][1] * h[1][0]
        d0 = (h[1][1] * g[0] - h[0][1] * g[1]) / det
        d1 = (h[0][0] * g[1] - h[1][0] * g[0]) / det
        b = [b[0] - d0, b[1] - d1]
    return b


def main():
    x, y = data()
    weighted = optimum(x, y, [1 / (v * v) for v in y])
    unweighted = optimum(x, y, [1.0] * len(y))
    out = ROOT / "tests/data/nlin_weighted_ref.csv"
    with out.open("w") as f:
        f.write("# scripts/refdata/nlin_weighted_ref.py: b0,b1 of y = b0*exp(b1*x), weighted 1/y^2 and unweighted\n")
        f.write("fit,b0,b1\n")
        f.write(f"weighted,{mp.nstr(weighted[0], 20)},{mp.nstr(weighted[1], 20)}\n")
        f.write(f"unweighted,{mp.nstr(unweighted[0], 20)},{mp.nstr(unweighted[1], 20)}\n")
    print(out.read_text())


if __name__ == "__main__":
    main()
