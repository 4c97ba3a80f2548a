#!/usr/bin/python3
"""Reference values for the upper tails of every distribution family: P(X > x) (the CCDF
functions) and their inverses (CCDFInv), from the body down to tails of 1e-300, where 1 - CDF has
long rounded to 0.

Source: mpmath (Debian package python3-mpmath) with a working precision of 60 digits, so every
value carries at least 50 correct digits. The incomplete beta and gamma ratios are evaluated by
the classical series and continued fractions on the side where they converge (the same forms as
prob_hard_ref.py, which checks them against mpmath's own betainc and gammainc; this script repeats
that check): the upper tail is computed directly, never as 1 minus the lower one. The normal tail
is mpmath's erfc, the hypergeometric tail an exact sum of its terms (term ratio in 60 digits).

The points: for each parameter set and each target upper-tail probability (0.9 down to 1e-300) a
point is found by bisection at low precision, rounded to a double (to an integer for the discrete
families), and the tail is evaluated exactly at that double. Quantile rows take the double
nearest that tail as q and the exact quantile of that q (Newton in 60 digits) as the expected
value. Discrete quantile rows take q between the tails at k and k - 1 (their geometric mean), so
that the smallest x with P(X > x) <= q is k without doubt. Parameters are chosen so that the
functions' own arithmetic on them is exact (power-of-two scales, a normal point x = mu + sigma*u
with u a short binary fraction), so the tables measure the tails and not the conditioning of the
arguments.

Run from the repository root:  /usr/bin/python3 scripts/refdata/prob_upper_ref.py
Writes tests/data/prob_upper_ref.csv with columns  func,x,p1,p2,p3,expected  (x is q for the
quantiles; unused parameters 0; expected to 21 significant digits).
"""
import math
import sys

import mpmath as mp

mp.mp.dps = 60
TINY = mp.mpf(10) ** -58


def eps():
    """Convergence threshold at the current working precision (the point searches run at 20
    digits, the values at 60)."""
    return mp.mpf(2) ** (8 - mp.mp.prec)
PATH = "tests/data/prob_upper_ref.csv"
DBL_MIN = 2.2250738585072014e-308
TARGETS = [0.9, 0.5, 0.1, 1e-3, 1e-8, 1e-16, 1e-30, 1e-60, 1e-100, 1e-150, 1e-200, 1e-250, 1e-300]


# ------------------------------------------------------------------ incomplete ratios

def beta_cf(a, b, x):
    """Continued fraction of I_x(a, b) without its prefactor (modified Lentz)."""
    qab, qap, qam = a + b, a + 1, a - 1
    c = mp.mpf(1)
    d = 1 - qab * x / qap
    d = TINY if abs(d) < TINY else d
    d = 1 / d
    h = d
    for m in range(1, 2000000):
        m2 = 2 * m
        aa = m * (b - m) * x / ((qam + m2) * (a + m2))
        d = 1 + aa * d
        d = TINY if abs(d) < TINY else d
        c = 1 + aa / c
        c = TINY if abs(c) < TINY else c
        d = 1 / d
        h *= d * c
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2))
        d = 1 + aa * d
        d = TINY if abs(d) < TINY else d
        c = 1 + aa / c
        c = TINY if abs(c) < TINY else c
        d = 1 / d
        delta = d * c
        h *= delta
        if abs(delta - 1) < eps():
            return h
    raise RuntimeError("beta fraction did not converge")


def log_beta(a, b):
    return mp.loggamma(a) + mp.loggamma(b) - mp.loggamma(a + b)


def beta_tails(x, a, b, y=None):
    """(I_x(a, b), 1 - I_x(a, b)); y = 1 - x may be given (exact) for x near 1."""
    x, a, b = mp.mpf(x), mp.mpf(a), mp.mpf(b)
    y = 1 - x if y is None else mp.mpf(y)
    if x <= 0:
        return mp.mpf(0), mp.mpf(1)
    if y <= 0:
        return mp.mpf(1), mp.mpf(0)
    pre = mp.exp(a * mp.log(x) + b * mp.log(y) - log_beta(a, b))
    if x < (a + 1) / (a + b + 2):
        lower = pre * beta_cf(a, b, x) / a
        return lower, 1 - lower
    upper = pre * beta_cf(b, a, y) / b
    return 1 - upper, upper


def beta_pdf(x, a, b):
    x, a, b = mp.mpf(x), mp.mpf(a), mp.mpf(b)
    return mp.exp((a - 1) * mp.log(x) + (b - 1) * mp.log(1 - x) - log_beta(a, b))


def gamma_tails(a, x):
    """(P(a, x), Q(a, x)): series below a + 1, continued fraction above."""
    a, x = mp.mpf(a), mp.mpf(x)
    if x <= 0:
        return mp.mpf(0), mp.mpf(1)
    pre = mp.exp(a * mp.log(x) - x - mp.loggamma(a))
    if x < a + 1:
        ap, term, total = a, 1 / a, 1 / a
        for _ in range(10000000):
            ap += 1
            term *= x / ap
            total += term
            if term < total * eps():
                lower = total * pre
                return lower, 1 - lower
        raise RuntimeError("gamma series did not converge")
    b = x + 1 - a
    c = 1 / TINY
    d = 1 / b
    h = d
    for i in range(1, 2000000):
        an = -i * (i - a)
        b += 2
        d = an * d + b
        d = TINY if abs(d) < TINY else d
        c = b + an / c
        c = TINY if abs(c) < TINY else c
        d = 1 / d
        delta = d * c
        h *= delta
        if abs(delta - 1) < eps():
            upper = h * pre
            return 1 - upper, upper
    raise RuntimeError("gamma fraction did not converge")


def gamma_pdf(x, a, scale):
    x, a = mp.mpf(x) / scale, mp.mpf(a)
    return mp.exp((a - 1) * mp.log(x) - x - mp.loggamma(a)) / scale


def self_check():
    for x, a, b in [(0.3, 40.5, 70.25), (0.9, 3.5, 0.75), (0.999, 2.0, 5.0), (0.5, 2.5, 2.5)]:
        _, up = beta_tails(x, a, b)
        ref = mp.betainc(a, b, x, 1, regularized=True)
        assert abs(up / ref - 1) < mp.mpf(10) ** -40, (x, a, b, up, ref)
    for a, x in [(3.5, 2.0), (250.0, 300.0), (0.5, 40.0), (30.0, 400.0)]:
        _, up = gamma_tails(a, x)
        ref = mp.gammainc(a, x, mp.inf, regularized=True)
        assert abs(up / ref - 1) < mp.mpf(10) ** -40, (a, x, up, ref)


# ------------------------------------------------------------------ the families

def normal_upper(x, mu, sigma):
    return mp.erfc((mp.mpf(x) - mu) / sigma / mp.sqrt(2)) / 2


def normal_pdf(x, mu, sigma):
    return mp.npdf(mp.mpf(x), mu, sigma)


def student_upper(x, nu):
    x = mp.mpf(x)
    nu = mp.mpf(nu)
    lo, _ = beta_tails(nu / (nu + x * x), nu / 2, mp.mpf("0.5"), y=x * x / (nu + x * x))
    return lo / 2 if x > 0 else 1 - lo / 2


def student_pdf(x, nu):
    x, nu = mp.mpf(x), mp.mpf(nu)
    return mp.exp(mp.loggamma((nu + 1) / 2) - mp.loggamma(nu / 2) - mp.log(mp.pi * nu) / 2
                  - (nu + 1) / 2 * mp.log1p(x * x / nu))


def f_upper(x, n1, n2):
    x = mp.mpf(x)
    # P(F > x) = I_t(n2/2, n1/2), t = n2 / (n2 + n1 x).
    lo, _ = beta_tails(n2 / (n2 + n1 * x), mp.mpf(n2) / 2, mp.mpf(n1) / 2, y=n1 * x / (n2 + n1 * x))
    return lo


def f_pdf(x, n1, n2):
    x, n1, n2 = mp.mpf(x), mp.mpf(n1), mp.mpf(n2)
    return mp.exp(n1 / 2 * mp.log(n1) + n2 / 2 * mp.log(n2) + (n1 / 2 - 1) * mp.log(x)
                  - (n1 + n2) / 2 * mp.log(n2 + n1 * x) - log_beta(n1 / 2, n2 / 2))


def gamma_upper(x, a, scale):
    return gamma_tails(a, mp.mpf(x) / scale)[1]


def beta_upper(x, a, b):
    return beta_tails(x, a, b)[1]


def weibull_upper(x, a, b):
    return mp.exp(-a * mp.power(mp.mpf(x), b))


def binom_upper(k, n, p):
    if k < 0:
        return mp.mpf(1)
    if k >= n:
        return mp.mpf(0)
    return beta_tails(p, k + 1, n - k)[0]  # I_p(k + 1, n - k)


def poisson_upper(k, lam):
    if k < 0:
        return mp.mpf(1)
    return gamma_tails(k + 1, lam)[0]  # P(k + 1, lambda)


def negbinom_upper(k, r, p):
    if k < 0:
        return mp.mpf(1)
    return beta_tails(p, r, k + 1)[1]  # 1 - I_p(r, k + 1)


def hyp_term(j, m, kk, n):
    return mp.exp(mp.loggamma(kk + 1) - mp.loggamma(j + 1) - mp.loggamma(kk - j + 1)
                  + mp.loggamma(m - kk + 1) - mp.loggamma(n - j + 1) - mp.loggamma(m - kk - n + j + 1)
                  - mp.loggamma(m + 1) + mp.loggamma(n + 1) + mp.loggamma(m - n + 1))


def hyp_upper(k, m, kk, n):
    lo, hi = max(0, n + kk - m), min(n, kk)
    if k < lo:
        return mp.mpf(1)
    if k >= hi:
        return mp.mpf(0)
    mode = (n + 1) * (kk + 1) // (m + 2)
    if k + 1 >= mode:  # sum the upper terms outward
        j = k + 1
        term = hyp_term(j, m, kk, n)
        total = term
        while j < hi:
            j += 1
            term *= mp.mpf((kk - j + 1) * (n - j + 1)) / (j * (m - kk - n + j))
            total += term
            if term < total * eps():
                break
        return total
    j = k  # lower tail summed downward, the upper as its complement (at 60 digits)
    term = hyp_term(j, m, kk, n)
    total = term
    while j > lo:
        term /= mp.mpf((kk - j + 1) * (n - j + 1)) / (j * (m - kk - n + j))
        j -= 1
        total += term
        if term < total * eps():
            break
    return 1 - total


# ------------------------------------------------------------------ points

def bisect(upper, lo, hi, target, to_x):
    """t in [lo, hi] with upper(to_x(t)) near target (upper decreasing in t), at low precision."""
    with mp.workdps(20):
        lt = mp.log(target)
        for _ in range(90):
            mid = (lo + hi) / 2
            u = upper(to_x(mid))
            if u > 0 and mp.log(u) > lt:
                lo = mid
            else:
                hi = mid
    return (lo + hi) / 2


def int_bisect(upper, lo, hi, target):
    """Smallest integer k in [lo, hi] with upper(k) <= target (upper(hi) <= target)."""
    with mp.workdps(20):
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if upper(mid) <= target:
                hi = mid
            else:
                lo = mid
    return hi


def newton_upper(upper, pdf, x0, q):
    """Root of upper(x) = q near x0, Newton on ln upper in 60 digits."""
    x = mp.mpf(x0)
    lq = mp.log(q)
    for _ in range(12):
        u = upper(x)
        step = (mp.log(u) - lq) * u / pdf(x)
        x += step
        if abs(step) <= abs(x) * mp.mpf(10) ** -50:
            break
    return x


def fmt(v):
    if v == 0:
        return "0"
    return mp.nstr(mp.mpf(v), 21, min_fixed=1, max_fixed=0)


def main():
    self_check()
    rows = []

    def add(func, x, p, expected):
        p = list(p) + [0] * (3 - len(p))
        if not mp.isfinite(expected) or (expected != 0 and abs(expected) < DBL_MIN):
            return
        rows.append(f"{func},{x!r},{p[0]!r},{p[1]!r},{p[2]!r},{fmt(expected)}")

    def continuous(name, params, upper, pdf, lo, hi, to_x, valid=lambda x: True, symmetric=False):
        for par in params:
            up = lambda x: upper(x, *par)
            seen = set()
            for target in TARGETS:
                t = bisect(up, mp.mpf(lo), mp.mpf(hi), target, to_x)
                x = float(to_x(t))
                if x in seen or not valid(x):
                    continue
                seen.add(x)
                value = up(x)
                if value < 1e-300 or value >= 1:
                    continue
                add(name + "CCDF", x, par, value)
                q = float(value)
                if 1e-300 < q < 1:
                    root = newton_upper(up, lambda z: pdf(z, *par), x, mp.mpf(q))
                    if symmetric and abs(root) < mp.mpf(10) ** -45:
                        root = mp.mpf(0)  # the centre of a symmetric law (Newton leaves noise there)
                    add(name + "CCDFInv", q, par, root)
        print(name, "done", len(rows), file=sys.stderr)

    real_line = lambda t: mp.sinh(t)
    positive = lambda t: mp.exp(t)
    logit = lambda t: 1 / (1 + mp.exp(-t))

    # Normal: x = mu + sigma*u with u rounded to a multiple of 2^-30, so (x - mu)/sigma is exact.
    for mu, sigma in [(0.0, 1.0), (3.0, 2.0), (-1000.0, 0.25)]:
        seen = set()
        for target in TARGETS:
            t = bisect(lambda u: normal_upper(u, 0, 1), mp.mpf(-40), mp.mpf(40), target, lambda v: v)
            u = round(float(t) * 2 ** 30) / 2 ** 30
            x = mu + sigma * u
            if x in seen:
                continue
            seen.add(x)
            value = normal_upper(x, mu, sigma)
            if value < 1e-300:
                continue
            add("NormalCCDF", x, (mu, sigma), value)
            q = float(value)
            add("NormalCCDFInv", q, (mu, sigma),
                newton_upper(lambda z: normal_upper(z, mu, sigma), lambda z: normal_pdf(z, mu, sigma), x, mp.mpf(q)))
        print("normal done", len(rows), file=sys.stderr)

    continuous("Student", [(n,) for n in [1, 2, 3, 5, 10, 30, 100, 1000, 100000]], student_upper, student_pdf,
               -700, 700, real_line, valid=lambda x: x != 0, symmetric=True)
    continuous("ChiSquare", [(n,) for n in [1, 2, 3, 5, 10, 50, 100, 1000, 100000]],
               lambda x, n: gamma_upper(x, n / 2, 2), lambda x, n: gamma_pdf(x, n / 2, 2), -700, 700, positive)
    continuous("F", [(1, 1), (2, 5), (5, 2), (3, 40), (10, 10), (40, 3), (100, 1000), (1000, 100), (10000, 10000)],
               f_upper, f_pdf, -700, 700, positive)
    continuous("Gamma", [(0.001, 1.0), (0.01, 2.0), (0.1, 1.0), (0.5, 2.0), (1.0, 1.0), (2.5, 0.5), (10.0, 4.0), (100.0, 1.0), (1e4, 0.25),
                         (1e6, 1.0)], gamma_upper, gamma_pdf, -700, 700, positive)
    continuous("Beta", [(0.5, 0.5), (1.0, 1.0), (2.0, 5.0), (5.0, 2.0), (0.1, 3.0), (3.0, 0.1), (50.0, 70.0),
                        (1000.0, 2.0), (2.0, 1000.0), (1e4, 1e4), (0.005, 1.5),
                        (1.5, 0.005)], beta_upper, beta_pdf, -745, 745, logit,
               valid=lambda x: 0 < x < 1)
    # Weibull: the quantile in closed form.
    for a, b in [(1.0, 1.0), (2.0, 0.5), (0.5, 3.0), (1e-3, 2.0), (10.0, 0.1)]:
        for target in TARGETS:
            x = float((-mp.log(target) / a) ** (1 / mp.mpf(b)))
            if not (0 < x < 1.7e308):
                continue
            value = weibull_upper(x, a, b)
            if value < 1e-300:
                continue
            add("WeibullCCDF", x, (a, b), value)
            q = float(value)
            add("WeibullCCDFInv", q, (a, b), (-mp.log(mp.mpf(q)) / a) ** (1 / mp.mpf(b)))
    print("weibull done", len(rows), file=sys.stderr)

    def discrete(name, params, upper, top):
        for par in params:
            up = lambda k: upper(k, *par)
            hi = top(*par)
            seen = set()
            for target in TARGETS:
                k = int_bisect(up, -1, hi, target)
                if k in seen:
                    continue
                seen.add(k)
                value = up(k)
                if value < 1e-300:
                    continue
                add(name + "CCDF", float(k), par, value)
                if k > 0:
                    add(name + "CCDF", k + 0.5, par, value)  # a point between counts is its floor
                before = up(k - 1)
                if k > 0 and before < 1:
                    add(name + "CCDFInv", float(mp.sqrt(value * before)), par, k)
        print(name, "done", len(rows), file=sys.stderr)

    discrete("Binom", [(10, 0.3), (100, 0.01), (1000, 0.5), (100000, 0.001), (1000000, 0.9), (50, 0.999)],
             binom_upper, lambda n, p: n)
    discrete("Poisson", [(1e-3,), (0.5,), (3.0,), (100.0,), (1e4,), (1e5,)], poisson_upper,
             lambda lam: int(lam + 60 * math.sqrt(lam) + 400))
    discrete("NegBinom", [(1, 0.5), (5, 0.1), (50, 0.9), (1000, 0.3), (3, 0.999), (100000, 0.5)], negbinom_upper,
             lambda r, p: int(10 * (r * (1 - p) / p + 50 * math.sqrt(r * (1 - p)) / p + 1000)))
    discrete("HypGeometric", [(20, 7, 12), (1000, 300, 100), (1000000, 500000, 10000), (100000, 100, 50000),
                              (5000, 4990, 30)], hyp_upper, lambda m, kk, n: min(n, kk))

    with open(PATH, "w") as out:
        out.write("# generated by scripts/refdata/prob_upper_ref.py (mpmath %s, 60 digits)\n" % mp.__version__)
        out.write("func,x,p1,p2,p3,expected\n")
        out.write("\n".join(rows) + "\n")
    print(len(rows), "rows written to", PATH)


if __name__ == "__main__":
    main()
