"""SciPy/NumPy peers of bench/korrib/regress_bench.cpp, on the same deterministic data:
scipy.stats.linregress (LinRegress), numpy.linalg.lstsq with a constant column (MulLinRegress;
also MulLinRegressQROnly: numpy.linalg.qr of that design), scipy.stats.f_oneway over 10 groups
(ANOVA1), and the Misra1a fit on 10^4 points from (250, 5e-4): minimize Nelder-Mead and BFGS on the
sum of squares, curve_fit (Levenberg-Marquardt, analytic Jacobian) for NLinRegressMarquardt and
for both trust-region rows (NLinRegressTrustRegion, NLinRegressTrustRegionVector), measured once.
Prints "name seconds_per_op"."""
import timeit

import numpy as np
from scipy.optimize import curve_fit, minimize
from scipy.stats import f_oneway, linregress


def best(f, number):
    return min(timeit.repeat(f, number=number, repeat=5)) / number


n = 1_000_000
x = np.arange(n) / n
y = 2 + 3 * x + 0.1 * np.sin(np.arange(n))
print("LinRegress/1000000 %.6g" % best(lambda: linregress(x, y), 5))

m, p = 100_000, 20
i = np.arange(m)[:, None]
j = np.arange(p)[None, :]
A = np.sin(i * (j + 1) * 0.001 + j)
yv = 1 + A @ np.arange(1, p + 1) + 0.01 * np.cos(np.arange(m))
M = np.hstack([np.ones((m, 1)), A])
print("MulLinRegress/100000 %.6g" % best(lambda: np.linalg.lstsq(M, yv, rcond=None), 3))
print("MulLinRegressQROnly/100000 %.6g" % best(lambda: np.linalg.qr(M), 3))

k = 100_000
groups = [0.1 * g + np.sin(np.arange(k) * (g + 1.0)) for g in range(10)]
print("ANOVA1/100000 %.6g" % best(lambda: f_oneway(*groups), 5))

N = 10_000
xm = 77.6 + (760.0 - 77.6) * np.arange(N) / (N - 1)
ym = 238.94212918 * (1 - np.exp(-5.5015643181e-4 * xm)) + 0.1 * np.sin(np.arange(N))
b0 = np.array([250.0, 5e-4])


def model(x, b1, b2):
    return b1 * (1 - np.exp(-b2 * x))


def jac(x, b1, b2):
    e = np.exp(-b2 * x)
    return np.column_stack([1 - e, b1 * x * e])


def sse(b):
    r = ym - model(xm, *b)
    return r @ r


def sse_grad(b):
    r = ym - model(xm, *b)
    return -2 * (jac(xm, *b).T @ r)


print("NLinRegressSimplex/10000 %.6g" % best(
    lambda: minimize(sse, b0, method="Nelder-Mead", options={"xatol": 1e-10, "fatol": 1e-10, "maxiter": 2000}), 3))
print("NLinRegressBFGS/10000 %.6g" % best(lambda: minimize(sse, b0, jac=sse_grad, method="BFGS"), 3))
lm = best(lambda: curve_fit(model, xm, ym, p0=b0, jac=jac, method="lm"), 3)
print("NLinRegressMarquardt/10000 %.6g" % lm)
print("NLinRegressTrustRegion/10000 %.6g" % lm)
print("NLinRegressTrustRegionVector/10000 %.6g" % lm)
