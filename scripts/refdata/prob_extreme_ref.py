#!/usr/bin/python3
"""Reference values at extreme parameters: gamma and Poisson tails for shapes and means from 1e9
to 1e300, gamma quantiles for shapes 1e11 to 1e15, F tails and quantiles where ν1·x overflows,
negative binomial quantiles beyond 2^53, hypergeometric quantiles below 2.2e-16, and points
where products of huge and tiny parameters overflow or underflow on the way (Weibull, beta,
gamma with a subnormal shape).

Source: mpmath (Debian package python3-mpmath) at 60 significant digits.
  - Gamma ratios: the uniform expansion Q(a, x) = ½ erfc(η√(a/2)) + e^(−aη²/2)/√(2πa)·Σ c_k(η)/a^k
    (coefficients from gamma_temme_coefficients.py as exact fractions, twelve terms of a^-k
    and 34 powers of η; for a ≥ 1e9 its omitted terms are below 1e-100), checked against
    mpmath's gammainc (upper ratio) at a = 1e9 and 1e11 to 1e-40 and both ratios at a = 1000
    and 3000 to 1e-28 (gammainc's lower series no longer converges for the large shapes).
  - Quantiles: Newton in 60 digits on these functions, from a Wilson–Hilferty start.
  - F: mpmath's betainc of the beta ratio P(F > x) = I_t(ν2/2, ν1/2), t = ν2/(ν2 + ν1·x), with
    x, ν1, ν2 exact.
  - Negative binomial with integer R: P(X ≤ k) = 1 − Σ_{j<R} C(k+R, j) P^j (1−P)^(k+R−j), exact
    integers k searched by bisection.
  - Hypergeometric: exact binomial coefficients.
  - Beta with both shapes from 1e9 to 1e15: the 60-digit continued fractions of
    prob_hard_ref.py (beta_tails), on the side where each converges.

Every point is the double given in the table (x, parameters) taken exactly.

Run from the repository root:  /usr/bin/python3 scripts/refdata/prob_extreme_ref.py
Writes tests/data/prob_extreme_ref.csv with columns func,x,p1,p2,p3,expected (x is p or q for
the quantiles; unused parameters 0; expected to 21 significant digits).
"""
import math
import os
import sys

import mpmath as mp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gamma_temme_coefficients import coefficients  # noqa: E402
from prob_hard_ref import beta_tails  # noqa: E402

mp.mp.dps = 60
PATH = "tests/data/prob_extreme_ref.csv"
INT_MAX = 2147483647
DBL_MAX = sys.float_info.max
COEFFS = [[mp.mpf(v.numerator) / v.denominator for v in ck] for ck in coefficients(order=34, terms=12)]


def eta_of(a, x):
    lam = x / a
    e = mp.sqrt(2 * (lam - 1 - mp.log(lam)))
    return e if lam >= 1 else -e


def q_temme(a, x):
    """Q(a, x) by the uniform expansion (|η| small: the tails a double can hold)."""
    a, x = mp.mpf(a), mp.mpf(x)
    eta = eta_of(a, x)
    assert abs(eta) < 0.05, "outside the range the Taylor coefficients are kept for"
    total = mp.mpf(0)
    for k, ck in enumerate(COEFFS):
        total += mp.polyval(ck[::-1], eta) / a**k
    return mp.erfc(eta * mp.sqrt(a / 2)) / 2 + mp.exp(-a * eta**2 / 2) / mp.sqrt(2 * mp.pi * a) * total


def p_temme(a, x):
    """P(a, x) = 1 − Q(a, x), taken from the expansion of the small side when x < a."""
    a, x = mp.mpf(a), mp.mpf(x)
    eta = eta_of(a, x)
    total = mp.mpf(0)
    for k, ck in enumerate(COEFFS):
        total += mp.polyval(ck[::-1], eta) / a**k
    return mp.erfc(-eta * mp.sqrt(a / 2)) / 2 - mp.exp(-a * eta**2 / 2) / mp.sqrt(2 * mp.pi * a) * total


def gamma_tails(a, x):
    """(P, Q) for shape a and point x (mpf, exact)."""
    return p_temme(a, x), q_temme(a, x)


def gamma_density(a, x):
    return mp.exp((a - 1) * mp.log(x) - x - mp.loggamma(a))


def gamma_quantile(a, target, upper):
    """x with Q(a, x) = target (upper) or P(a, x) = target, by Newton in 60 digits."""
    a = mp.mpf(a)
    z = -mp.sqrt(2) * mp.erfinv(2 * target - 1) if upper else mp.sqrt(2) * mp.erfinv(2 * target - 1)
    if abs(2 * target - 1) > 1 - mp.mpf(10) ** -20:
        z = mp.sqrt(2) * (mp.erfinv(1 - 2 * target) if upper else -mp.erfinv(1 - 2 * target)) if target < 0.5 else z
    if target < 1e-20:
        # erfinv loses the far tail; start from the asymptotic normal quantile.
        t = mp.sqrt(-2 * mp.log(target))
        zz = t - (mp.log(t) + mp.log(2 * mp.pi) / 2 + mp.log(1 + 1 / t**2)) / t
        z = zz if upper else -zz
    c = 1 / (9 * a)
    x = a * (1 - c + z * mp.sqrt(c)) ** 3
    for _ in range(200):
        p, q = gamma_tails(a, x)
        f = (q - target) if upper else (p - target)
        d = -gamma_density(a, x) if upper else gamma_density(a, x)
        # Newton on the logarithm of the tail: robust in the far tails.
        val = q if upper else p
        step = (mp.log(val) - mp.log(target)) * val / d
        x -= step
        if abs(step) < abs(x) * mp.mpf(10) ** -50:
            return x
    raise RuntimeError("gamma quantile did not converge")


def f_upper(x, n1, n2):
    x, n1, n2 = mp.mpf(x), mp.mpf(n1), mp.mpf(n2)
    t = n2 / (n2 + n1 * x)
    return mp.betainc(n2 / 2, n1 / 2, 0, t, regularized=True)


def f_quantile_upper(q, n1, n2, x0):
    """x with P(F > x) = q, by the secant method on ln P(F > x) in ln x."""
    q = mp.mpf(q)
    u0, u1 = mp.log(x0), mp.log(x0) + mp.mpf("0.01")
    g0, g1 = mp.log(f_upper(mp.exp(u0), n1, n2)) - mp.log(q), mp.log(f_upper(mp.exp(u1), n1, n2)) - mp.log(q)
    for _ in range(200):
        u2 = u1 - g1 * (u1 - u0) / (g1 - g0)
        u0, g0 = u1, g1
        u1 = u2
        g1 = mp.log(f_upper(mp.exp(u1), n1, n2)) - mp.log(q)
        if abs(u1 - u0) < mp.mpf(10) ** -50:
            return mp.exp(u1)
    raise RuntimeError("F quantile did not converge")


def negbinom_upper(k, r, p):
    """P(X > k) for integer k, R: the binomial form P(Bin(k+R, P) < R)."""
    p = mp.mpf(p)
    n = k + r
    return sum(mp.binomial(n, j) * p**j * (1 - p) ** (n - j) for j in range(r))


def negbinom_quantile(target, r, p, upper):
    """Smallest integer k with P(X > k) ≤ target (upper) or P(X ≤ k) ≥ target."""
    target = mp.mpf(target)

    def reaches(k):
        tail = negbinom_upper(k, r, p)
        return tail <= target if upper else 1 - tail >= target

    lo, hi = -1, 1
    while not reaches(hi):
        lo, hi = hi, hi * 2
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if reaches(mid):
            hi = mid
        else:
            lo = mid
    return hi


def hyp_quantile(p, m, k, n):
    """Smallest x with P(X ≤ x) ≥ p (exact binomials)."""
    p = mp.mpf(p)
    total = mp.binomial(m, n)
    cum = mp.mpf(0)
    for x in range(0, min(n, k) + 1):
        cum += mp.binomial(k, x) * mp.binomial(m - k, n - x) / total
        if cum >= p:
            return x
    return min(n, k)


def fmt(v):
    if v == 0:
        return "0"
    if mp.isinf(v):
        return "inf"
    return mp.nstr(mp.mpf(v), 21, min_fixed=1, max_fixed=0)


def self_check():
    """The expansion against mpmath's gammainc: the upper ratio at large shapes (where its lower
    series no longer converges), both ratios at a = 1000 and 3000 (where they do)."""
    for a, zs in [(1e9, [-1, 0, 3, 20]), (1e11, [0, 3])]:
        for z in zs:
            x = mp.mpf(float(a + z * math.sqrt(a)))
            q = mp.gammainc(mp.mpf(a), x, mp.inf, regularized=True)
            assert abs(q_temme(a, x) / q - 1) < mp.mpf(10) ** -40, (a, z)
    for a in [1000, 3000]:
        for z in [-1.5, -0.5, 0.5, 1.5]:
            x = mp.mpf(float(a + z * math.sqrt(a)))
            q = mp.gammainc(mp.mpf(a), x, mp.inf, regularized=True)
            p = mp.gammainc(mp.mpf(a), 0, x, regularized=True)
            assert abs(q_temme(a, x) / q - 1) < mp.mpf(10) ** -28, (a, z)
            assert abs(p_temme(a, x) / p - 1) < mp.mpf(10) ** -28, (a, z)


def main():
    self_check()
    rows = []

    def add(func, x, p1, p2, p3, expected):
        rows.append(f"{func},{x!r},{p1!r},{p2!r},{p3!r},{fmt(expected)}")

    zs = [-37.5, -20, -5, -1, -0.25, 0, 0.25, 1, 5, 20, 37.5]
    for a in [1e9, 1e11, 1e13, 1e14, 1e15, 1e17, 1e20, 1e50, 1e100, 1e300]:
        for z in zs:
            x = float(a + z * math.sqrt(a))
            p, q = gamma_tails(mp.mpf(a), mp.mpf(x))
            add("GammaCDF", x, a, 1.0, 0, p)
            add("GammaCCDF", x, a, 1.0, 0, q)
    for lam in [1e13, 1e14, 1e17]:
        for z in [-20, -1, 0, 1, 20]:
            k = math.floor(lam + z * math.sqrt(lam))
            kf = float(k)
            # P(X > k) = P(k + 1, λ) for the integer k the double holds.
            p, _ = gamma_tails(mp.mpf(int(kf)) + 1, mp.mpf(lam))
            add("PoissonCCDF", kf, lam, 0, 0, p)
    for a in [1e11, 1e12, 1e13, 1e14, 1e15]:
        for t in [1e-300, 1e-10, 0.01, 0.3, 0.5, 0.99]:
            add("GammaCCDFInv", t, a, 1.0, 0, gamma_quantile(a, mp.mpf(t), True))
            add("GammaCDFInv", t, a, 1.0, 0, gamma_quantile(a, mp.mpf(t), False))
    # F where ν1·x overflows, and its inverse.
    for x, n1 in [(1e306, 202), (1e300, INT_MAX), (1e308, 3), (DBL_MAX, 1000), (1e200, INT_MAX)]:
        add("FCCDF", x, n1, 1, 0, f_upper(x, n1, 1))
    for q, n1, x0 in [(5.3e-154, 202, 2.26e306), (1e-151, INT_MAX, 6.4e298)]:
        add("FCCDFInv", q, n1, 1, 0, f_quantile_upper(q, n1, 1, x0))
    add("FCCDF", 1e-320, INT_MAX, 1, 0, f_upper(1e-320, INT_MAX, 1))
    # Negative binomial quantiles beyond 2^53.
    for target, r, p in [(0.5, 1, 1e-20), (0.01, 1, 1e-18), (0.5, 3, 1e-17), (1e-6, 2, 1e-19)]:
        add("NegBinomCCDFInv", target, r, p, 0, negbinom_quantile(target, r, p, True))
        add("NegBinomCDFInv", target, r, p, 0, negbinom_quantile(target, r, p, False))
    add("NegBinomCCDF", DBL_MAX, 3, 0.5, 0, 0)
    # Hypergeometric quantiles below ε: inside the support.
    for p, m, k, n in [(1e-17, 603, 589, 29), (1e-30, 603, 589, 29), (2e-16, 603, 589, 29), (1e-300, 1000, 900, 200)]:
        add("HypGeometricCDFInv", p, m, k, n, hyp_quantile(p, m, k, n))
    # Both beta shapes large, about the mean: the 60-digit fractions of prob_hard_ref.py.
    for a, b in [(1e9, 3e9), (2e9, 1e11), (1e12, 1e12), (3e13, 1e15)]:
        r = a + b
        sd = math.sqrt(a * b / (r * r * (r + 1)))
        for z in [-30, -5, -1, -0.1, 0, 0.3, 2, 10, 35]:
            x = a / r + z * sd
            lo, up = beta_tails(x, a, b)
            add("BetaCDF", x, a, b, 0, lo)
            add("BetaCCDF", x, a, b, 0, up)
            # The logarithm of the side near 1 from the small side (1 − small has lost it).
            add("BetaLogCDF", x, a, b, 0, mp.log(lo) if lo < up else mp.log1p(-up))
            add("BetaLogCCDF", x, a, b, 0, mp.log(up) if up < lo else mp.log1p(-lo))
    # Overflow and underflow on the way.
    tiny = 5e-324
    add("WeibullCCDFInv", 0.5, tiny, 2.0, 0, mp.sqrt(mp.log(2) / mp.mpf(tiny)))
    add("WeibullCDFInv", 0.5, tiny, 2.0, 0, mp.sqrt(mp.log(2) / mp.mpf(tiny)))
    add("BetaCCDF", 1e-310, 1e300, 1.0, 0, 1 - mp.mpf(1e-310) ** mp.mpf(1e300))
    add("BetaCCDF", 1e-300, 1e300, 1e10, 0, 1)
    add("BetaCCDFInv", 1 - 2.0**-52, 1e300, 1.0, 0, mp.mpf(2) ** (mp.mpf(-52) / mp.mpf(1e300)))
    # Q(5e-324, x) < 1e-300 for every positive double x: the quantile is below them all.
    add("GammaCCDFInv", 1e-300, tiny, 1.0, 0, 0)
    add("GammaCCDFInv", 0.3, 1e308, 1.0, 0, mp.mpf(1e308) + mp.sqrt(mp.mpf(1e308)) * mp.sqrt(2) * mp.erfinv(1 - 2 * mp.mpf(0.3)))
    with open(PATH, "w") as out:
        out.write(f"# generated by scripts/refdata/prob_extreme_ref.py (mpmath {mp.__version__}, 60 digits)\n")
        out.write("func,x,p1,p2,p3,expected\n")
        out.write("\n".join(rows) + "\n")
    print(f"{len(rows)} rows written to {PATH}")


if __name__ == "__main__":
    main()
