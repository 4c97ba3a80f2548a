#!/usr/bin/python3
"""Coefficients of the uniform expansion of the incomplete gamma ratios for large shapes
(probabilities/detail/SpecialFunctions.cpp, GammaLargeShapeTail).

With λ = x/a and η = sign(λ − 1)·√(2(λ − 1 − ln λ)),
    Q(a, x) = ½ erfc(η √(a/2)) + e^(−a η²/2)/√(2πa) · Σ_k c_k(η) a^(−k),
    c_0(η) = 1/(λ − 1) − 1/η,   c_k(η) = c'_{k−1}(η)/η + g_k/(λ − 1),
where each g_k is the constant that keeps c_k regular at η = 0 (it is minus the slope of
c_{k−1} there). The script builds λ − 1 as a power series in η by reversing
η²/2 = μ − ln(1 + μ), μ = λ − 1, then the c_k as power series in exact rational arithmetic, and
prints their Taylor coefficients (constant term first) as double literals. It checks the sum
against mpmath's gammainc at a = 2000 for a few η.

Run with Debian's python3 (python3-sympy, python3-mpmath):
    /usr/bin/python3 scripts/refdata/gamma_temme_coefficients.py
"""
from fractions import Fraction as F

import mpmath as mp

ORDER = 30   # Taylor terms kept of c_0 (each further c_k keeps two fewer)
TERMS = 6    # c_0 .. c_5


def mul(p, q, n):
    r = [F(0)] * n
    for i, a in enumerate(p[:n]):
        if a:
            for j, b in enumerate(q[: n - i]):
                r[i + j] += a * b
    return r


def inverse(p, n):
    """1/p for a series with p[0] != 0."""
    r = [F(0)] * n
    r[0] = 1 / p[0]
    for k in range(1, n):
        s = sum(p[j] * r[k - j] for j in range(1, min(k, len(p) - 1) + 1))
        r[k] = -s / p[0]
    return r


def coefficients(order=ORDER, terms=TERMS):
    """Taylor coefficients (Fractions, constant first) of c_0 .. c_{terms-1}."""
    n = order + 2 * terms + 4
    # h(μ) = (μ − ln(1+μ))·2/μ² = Σ_{j≥0} 2(−1)^j μ^j/(j+2); η = μ·√h(μ).
    h = [F(2 * (-1) ** j, j + 2) for j in range(n + 2)]
    # √h by the series square root (h[0] = 1).
    s = [F(0)] * (n + 2)
    s[0] = F(1)
    for k in range(1, n + 2):
        s[k] = (h[k] - sum(s[j] * s[k - j] for j in range(1, k))) / 2
    # Reverse η = μ·s(μ): μ = Σ m_k η^k, solved order by order.
    m = [F(0)] * (n + 1)
    m[1] = F(1)
    for k in range(2, n + 1):
        # coefficient of η^k in μ(η)·s(μ(η)) must vanish for k ≥ 2.
        mu = m[:]
        mu[k] = F(0)
        acc = [F(0)] * (n + 1)
        power = [F(0)] * (n + 1)
        power[0] = F(1)
        for j in range(0, k + 1):
            power = mul(power, mu, n + 1) if j > 0 else power
            # term s[j]·μ^(j+1)
            term = mul(power, mu, n + 1)
            for i in range(n + 1):
                acc[i] += s[j] * term[i]
        m[k] = -acc[k]
    # μ/η as a series: q = m[1:]; 1/μ = (1/η)·(1/q).
    q = m[1:]
    inv_q = inverse(q, n)
    # c_0 = (1/q − 1)/η: drop the constant 1 and shift.
    c = [[inv_q[i + 1] for i in range(n - 1)]]
    for k in range(1, terms):
        prev = c[-1]
        g = -prev[1]
        deriv = [prev[i] * i for i in range(1, len(prev))]  # d/dη, index shift by one
        # deriv[0] = prev[1] (coefficient of η^0 in c'); c'/η has pole deriv[0]/η.
        # g/μ = (g/η)·inv_q: its pole g·inv_q[0]/η cancels deriv[0]/η.
        nxt = [deriv[i + 1] + g * inv_q[i + 1] for i in range(len(deriv) - 1)]
        c.append(nxt)
    return [ck[: order - 2 * k] for k, ck in enumerate(c)]


def main():
    out = coefficients()
    for k, ck in enumerate(out):
        print(f"// c_{k}: {len(ck)} coefficients")
        print("{" + ", ".join(repr(float(v)) for v in ck) + "},")
    # Check against mpmath.
    mp.mp.dps = 40
    a = mp.mpf(2000)
    for eta in [-0.5, -0.2, -0.01, 0.0, 0.01, 0.3, 0.5]:
        eta = mp.mpf(eta)
        if eta == 0:
            lam = mp.mpf(1)
        else:
            lam = mp.findroot(lambda L: L - 1 - mp.log(L) - eta**2 / 2, 1 + eta + eta**2 / 3)
        x = lam * a
        total = mp.mpf(0)
        for k, ck in enumerate(out):
            total += sum(mp.mpf(v.numerator) / v.denominator * eta**i for i, v in enumerate(ck)) / a**k
        approx = mp.erfc(eta * mp.sqrt(a / 2)) / 2 + mp.exp(-a * eta**2 / 2) / mp.sqrt(2 * mp.pi * a) * total
        exact = mp.gammainc(a, x, mp.inf, regularized=True)
        print(f"# eta {float(eta):+.2f}: relative error {float(abs(approx / exact - 1)):.2e}")


if __name__ == "__main__":
    main()
