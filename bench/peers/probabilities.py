"""scipy.stats peers of bench/pellaro/probabilities_bench.cpp: the same functions on the same
kind of inputs (10^6 uniform points over the same ranges, same parameters). Prints
"name seconds_per_op" with one op = all 10^6 points (ns per point = seconds_per_op * 1e3)."""
import timeit

import numpy as np
from scipy import stats

N = 1_000_000
rng = np.random.default_rng(7)


def best(fn, repeat=3):
    return min(timeit.repeat(fn, number=1, repeat=repeat))


def report(name, seconds):
    print(f"{name}/{N} {seconds:.6g}")


def u(lo, hi):
    return rng.uniform(lo, hi, N)


x6, p = u(-6, 6), u(0, 1)
report("NormalCDF", best(lambda: stats.norm.cdf(x6)))
report("NormalCDFInv", best(lambda: stats.norm.ppf(p)))
report("StudentCDF", best(lambda: stats.t.cdf(x6, 10)))
report("StudentCDFInv", best(lambda: stats.t.ppf(p, 10)))
x30 = u(0, 30)
report("ChiSquareCDF", best(lambda: stats.chi2.cdf(x30, 5)))
report("ChiSquareCDFInv", best(lambda: stats.chi2.ppf(p, 5)))
x8 = u(0, 8)
report("FCDF", best(lambda: stats.f.cdf(x8, 5, 10)))
report("FCDFInv", best(lambda: stats.f.ppf(p, 5, 10)))
x1 = u(0, 1)
report("BetaCDF", best(lambda: stats.beta.cdf(x1, 2.5, 4)))
report("BetaCDFInv", best(lambda: stats.beta.ppf(p, 2.5, 4)))
report("GammaCDF", best(lambda: stats.gamma.cdf(x30, 3, scale=2)))
report("GammaCDFInv", best(lambda: stats.gamma.ppf(p, 3, scale=2)))
xg = u(1e14 - 5e7, 1e14 + 5e7)
report("GammaCCDFShape1e14", best(lambda: stats.gamma.sf(xg, 1e14)))
report("GammaCCDFInvShape1e12", best(lambda: stats.gamma.isf(p, 1e12)))
report("GammaCCDFInvShape1e308", best(lambda: stats.gamma.isf(p, 1e308)))
report("BetaCCDFInvShape1e300", best(lambda: stats.beta.isf(p, 1e300, 1)))
xl, xk = u(-60, 6), u(0, 3000)
report("NormalLogCDF", best(lambda: stats.norm.logcdf(xl)))
report("GammaLogCCDF", best(lambda: stats.gamma.logsf(xk, 3, scale=2)))
report("BetaLogCDF", best(lambda: stats.beta.logcdf(x1, 2.5, 4)))

# Vector overloads. Weibull(a, b) here has CDF 1 - exp(-a x^b): scipy's shape b, scale a^(-1/b).
report("VecBetaPDF", best(lambda: stats.beta.pdf(x1, 2.5, 4)))
report("VecGammaPDF", best(lambda: stats.gamma.pdf(x30, 3, scale=2)))
x3 = u(0, 3)
wscale = 2.0 ** (-1 / 1.5)
report("VecWeibullPDF", best(lambda: stats.weibull_min.pdf(x3, 1.5, scale=wscale)))
report("VecWeibullCDFInv", best(lambda: stats.weibull_min.ppf(p, 1.5, scale=wscale)))
# HypGeometricCDFInv(p, M=100, K=30, N=20): scipy's hypergeom(M, n=K, N).
report("VecHypGeometricCDFInv", best(lambda: stats.hypergeom.ppf(p, 100, 30, 20), repeat=1))
report("VecNormalCDFInv", best(lambda: stats.norm.ppf(p)))
nu1 = np.floor(u(1, 51))
nu2 = np.floor(u(1, 51))
report("VecFCDFInv", best(lambda: stats.f.ppf(0.95, nu1, nu2)))
