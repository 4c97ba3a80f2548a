"""SciPy peers of bench/korrib/twosample_bench.cpp: the same tests on the same kind of data (the
rank tests on values rounded to 0.01, so with ties). Prints "name seconds_per_op"."""
import timeit

import numpy as np
from scipy import stats

rng = np.random.default_rng(3)
N = 100_000


def best(fn, repeat=5):
    return min(timeit.repeat(fn, number=1, repeat=repeat))


def tied(mean=0.0):
    return np.round((rng.standard_normal(N) + mean) / 0.01) * 0.01


x, y = rng.standard_normal(N), rng.standard_normal(N) + 0.01
print(f"tTest2/Welch/100000 {best(lambda: stats.ttest_ind(x, y, equal_var=False)):.6g}")
a, b = tied(), tied(0.01)
print(f"MannWhitney/ties/100000 {best(lambda: stats.mannwhitneyu(a, b, method='asymptotic')):.6g}")
k = tied()
groups = [k[i::4] for i in range(4)]
print(f"KruskalWallis/ties/100000 {best(lambda: stats.kruskal(*groups)):.6g}")
s = rng.standard_normal(N)
print(f"KSTest/100000 {best(lambda: stats.kstest(s, 'norm')):.6g}")
print(f"KSTest2/100000 {best(lambda: stats.ks_2samp(x, y)):.6g}")
t = rng.poisson(20, size=(100, 1000))
print(f"ChiSquareTest/100x1000 {best(lambda: stats.chi2_contingency(t, correction=False)):.6g}")
f = [[25500, 24500], [24600, 25400]]
print(f"FisherExact/100000 {best(lambda: stats.fisher_exact(f)):.6g}")
c, d = tied(), tied()
print(f"SpearmanCorr/ties/100000 {best(lambda: stats.spearmanr(c, d)):.6g}")
print(f"KendallTau/ties/100000 {best(lambda: stats.kendalltau(c, d)):.6g}")
