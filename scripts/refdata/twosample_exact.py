#!/usr/bin/env python3
"""Exact significances for the cases of tests/data/twosample_ref.csv whose R values are formed as
1 - CDF: the exact one-sample Kolmogorov-Smirnov tails (Birnbaum-Tingey, and twice it for the
two-sided statistic from 1/2 on, where the one-sided events exclude each other), the exact
two-sample tails (lattice paths counted in integers) and the exact Kendall tails (inversion counts
in integers). Run from the repository root after twosample_ref.R:

    python3 scripts/refdata/twosample_exact.py

Writes tests/data/twosample_exact.csv (name,p) and prints the largest relative difference from
R's values where those are above 1e-10 (R is accurate there, so the two must agree)."""
import csv
import math
from fractions import Fraction

import mpmath

mpmath.mp.dps = 60


def gen(desc):
    f = desc.split(":")
    if f[0] == "lit":
        return [float(v) for v in f[1].split(";")]
    n, s = int(f[1]), float(f[2])
    levels, scale, shift = float(f[3]), float(f[4]), float(f[5])
    out = []
    for _ in range(n):
        s = math.fmod(48271 * s, 2147483647.0)
        u = s / 2147483647
        w = math.floor(u * levels) if levels > 0 else u
        out.append(w * scale + shift)
    return out


def bt_upper(d, n):
    """P(D+ >= d), n values, to 60 digits at the double d."""
    d = mpmath.mpf(d)
    s = mpmath.mpf(0)
    for j in range(int(mpmath.floor(n * (1 - d))) + 1):
        s += mpmath.binomial(n, j) * (1 - d - mpmath.mpf(j) / n) ** (n - j) * (d + mpmath.mpf(j) / n) ** (j - 1)
    return d * s


def ks_one(x, alt):
    n = len(x)
    x = sorted(x)
    r = [min(max(v, 0.0), 1.0) - i / n for i, v in enumerate(x)]
    dplus = max(1 / n - v for v in r)
    dminus = max(r)
    if alt == "greater":
        return bt_upper(dplus, n)
    if alt == "less":
        return bt_upper(dminus, n)
    d = max(dplus, dminus)
    return 2 * bt_upper(d, n) if d >= 0.5 else None


def ks_two(x, y, alt):
    m, n = len(x), len(y)
    z = sorted([(v, True) for v in x] + [(v, False) for v in y], key=lambda t: t[0])
    N = m + n
    comparable = [k == N or z[k - 1][0] != z[k][0] for k in range(N + 1)]
    i = j = 0
    hi, lo = -10**18, 10**18
    for k in range(1, N + 1):
        if z[k - 1][1]:
            i += 1
        else:
            j += 1
        if comparable[k]:
            hi, lo = max(hi, i * n - j * m), min(lo, i * n - j * m)
    best = {"two.sided": max(hi, -lo), "greater": hi, "less": -lo}[alt]

    def boundary(i, j):
        k = i + j
        if k == 0 or not comparable[k]:
            return False
        d = i * n - j * m
        return {"two.sided": abs(d) >= best, "greater": d >= best, "less": -d >= best}[alt]

    allp = [[0] * (n + 1) for _ in range(m + 1)]
    hit = [[0] * (n + 1) for _ in range(m + 1)]
    for a in range(m + 1):
        for b in range(n + 1):
            if a == 0 and b == 0:
                allp[0][0] = 1
                continue
            allp[a][b] = (allp[a - 1][b] if a else 0) + (allp[a][b - 1] if b else 0)
            hit[a][b] = allp[a][b] if boundary(a, b) else (hit[a - 1][b] if a else 0) + (hit[a][b - 1] if b else 0)
    return Fraction(hit[m][n], allp[m][n])


def kendall(x, y, alt):
    n = len(x)
    conc = sum(1 for a in range(n) for b in range(a + 1, n) if (x[a] - x[b]) * (y[a] - y[b]) > 0)
    c = [1]
    for k in range(2, n + 1):
        nxt = [0] * (len(c) + k - 1)
        for t in range(len(nxt)):
            nxt[t] = sum(c[t - i] for i in range(k) if 0 <= t - i < len(c))
        c = nxt
    total = sum(c)
    upper = Fraction(sum(c[conc:]), total)
    lower = Fraction(sum(c[: conc + 1]), total)
    n0 = n * (n - 1) / 2
    if alt == "greater":
        return upper
    if alt == "less":
        return lower
    return min(Fraction(1), 2 * (upper if conc > n0 / 2 else lower))


def kolmogorov_upper(lam):
    lam = mpmath.mpf(lam)
    return 2 * mpmath.nsum(lambda k: (-1) ** (k - 1) * mpmath.exp(-2 * k * k * lam * lam), [1, mpmath.inf])


def ks_one_limit(x, alt):
    n = len(x)
    x = sorted(x)
    r = [min(max(v, 0.0), 1.0) - i / n for i, v in enumerate(x)]
    dplus, dminus = max(1 / n - v for v in r), max(r)
    d = {"two.sided": max(dplus, dminus), "greater": dplus, "less": dminus}[alt]
    if alt == "two.sided":
        return kolmogorov_upper(math.sqrt(n) * d)
    return mpmath.exp(-2 * n * mpmath.mpf(d) ** 2)


def ks_two_limit(x, y, alt):
    m, n = len(x), len(y)
    z = sorted([(v, True) for v in x] + [(v, False) for v in y], key=lambda t: t[0])
    N = m + n
    i = j = 0
    hi, lo = -10**18, 10**18
    for k in range(1, N + 1):
        if z[k - 1][1]:
            i += 1
        else:
            j += 1
        if k == N or z[k - 1][0] != z[k][0]:
            hi, lo = max(hi, i * n - j * m), min(lo, i * n - j * m)
    best = {"two.sided": max(hi, -lo), "greater": hi, "less": -lo}[alt]
    d = best / (m * n)
    size = m * n / N
    if alt == "two.sided":
        return kolmogorov_upper(math.sqrt(size) * d)
    return mpmath.exp(-2 * mpmath.mpf(size) * mpmath.mpf(d) ** 2)


def inversions(v):
    """Pairs i < j with v[i] > v[j], by merge sort."""
    if len(v) < 2:
        return 0, v
    h = len(v) // 2
    a, left = inversions(v[:h])
    b, right = inversions(v[h:])
    out, i, j, c = [], 0, 0, a + b
    while i < len(left) and j < len(right):
        if right[j] < left[i]:
            c += len(left) - i
            out.append(right[j])
            j += 1
        else:
            out.append(left[i])
            i += 1
    out += left[i:] + right[j:]
    return c, out


def runs(values):
    from collections import Counter
    return [t for t in Counter(values).values() if t > 1]


def kendall_normal(x, y, alt):
    """The normal approximation of the tie-corrected S, with S and its variance in exact arithmetic."""
    n = len(x)
    pairs = sorted(zip(x, y))
    swaps, _ = inversions([b for _, b in pairs])
    tx, ty, txy = runs(x), runs(y), runs(list(zip(x, y)))
    n0 = n * (n - 1) // 2
    n1 = sum(t * (t - 1) // 2 for t in tx)
    n2 = sum(t * (t - 1) // 2 for t in ty)
    n3 = sum(t * (t - 1) // 2 for t in txy)
    S = n0 - n1 - n2 + n3 - 2 * swaps
    var = (Fraction(n * (n - 1) * (2 * n + 5) - sum(t * (t - 1) * (2 * t + 5) for t in tx)
                    - sum(t * (t - 1) * (2 * t + 5) for t in ty), 18)
           + Fraction(sum(t * (t - 1) for t in tx) * sum(t * (t - 1) for t in ty), 2 * n * (n - 1))
           + Fraction(sum(t * (t - 1) * (t - 2) for t in tx) * sum(t * (t - 1) * (t - 2) for t in ty),
                      9 * n * (n - 1) * (n - 2)))
    z = mpmath.mpf(S) / mpmath.sqrt(mpmath.mpf(var.numerator) / var.denominator)
    upper = lambda v: mpmath.erfc(v / mpmath.sqrt(2)) / 2
    return {"two.sided": 2 * upper(abs(z)), "greater": upper(z), "less": upper(-z)}[alt]


def kruskal(x, groups):
    """H with averaged ranks and the tie correction in rationals, its chi-square tail to 60 digits."""
    n = len(x)
    order = sorted(range(n), key=lambda i: x[i])
    rank = [Fraction(0)] * n
    tie = 0
    i = 0
    while i < n:
        j = i
        while j + 1 < n and x[order[j + 1]] == x[order[i]]:
            j += 1
        for k in range(i, j + 1):
            rank[order[k]] = Fraction(i + j + 2, 2)
        t = j - i + 1
        tie += t ** 3 - t
        i = j + 1
    sums, counts = {}, {}
    for r, g in zip(rank, groups):
        sums[g] = sums.get(g, 0) + r
        counts[g] = counts.get(g, 0) + 1
    h = (Fraction(12, n * (n + 1)) * sum(sums[g] ** 2 / counts[g] for g in sums) - 3 * (n + 1)) / (1 - Fraction(tie, n ** 3 - n))
    k = len(sums)
    return mpmath.gammainc(mpmath.mpf(k - 1) / 2, mpmath.mpf(h.numerator) / h.denominator / 2, regularized=True)


rows = list(csv.DictReader(open("tests/data/twosample_ref.csv")))
out, worst = [], 0.0
for r in rows:
    x = gen(r["x"]) if r["x"] else []
    exact = None
    if r["test"] == "KSTest" and r["opt"] == "0":
        exact = ks_one(x, r["alt"]) if len(x) < 100 and len(set(x)) == len(x) else ks_one_limit(x, r["alt"])
    elif r["test"] == "KSTest2":
        y = gen(r["y"])
        exact = ks_two(x, y, r["alt"]) if len(x) * len(y) < 10000 else ks_two_limit(x, y, r["alt"])
    elif r["test"] == "KendallTau":
        y0 = gen(r["y"])
        mix = float(r["mix"])
        y = [b + mix * a for a, b in zip(x, y0)]
        if len(x) < 50 and len(set(x)) == len(x) and len(set(y)) == len(y):
            exact = kendall(x, y, r["alt"])
        else:
            exact = kendall_normal(x, y, r["alt"])
    if r["test"] == "KruskalWallis":
        k = int(float(r["opt"]))
        g = [i % k for i in range(len(x))]
        exact = kruskal([v + float(r["mix"]) * gi for v, gi in zip(x, g)], g)
    if exact is None:
        continue
    value = float(mpmath.mpf(exact.numerator) / exact.denominator if isinstance(exact, Fraction) else exact)
    rp = float(r["p"])
    if rp > 1e-10:
        worst = max(worst, abs(value - rp) / rp)
        if abs(value - rp) / rp > 1e-12:
            print("differs from R:", r["name"], value, rp)
    out.append((r["name"], "%.17g" % value))

with open("tests/data/twosample_exact.csv", "w") as f:
    f.write("name,p\n")
    for name, v in out:
        f.write("%s,%s\n" % (name, v))
print("exact values:", len(out), " largest relative difference from R above 1e-10:", worst)
