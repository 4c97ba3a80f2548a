#!/usr/bin/python3
"""Coefficients of the rational approximations of the normal tails in
probabilities/detail/SpecialFunctions.cpp (NormalTails).

Run with Debian's python3 and python3-mpmath:  /usr/bin/python3 scripts/refdata/normal_coefficients.py
Prints C++ double literals (the shortest decimal that reads back as the same double), constant
term first, and the maximum relative error of each approximation on a dense grid of its
interval: the error of the fit itself and that of the coefficients rounded to double (both
with the rational evaluated exactly; rounding in the evaluation comes on top).

With w = |u| and Phi the standard normal distribution function:
  centre   0 <= w < 1/sqrt(2):         Phi(w) - 1/2 = w * A(w^2)
  middle   1/sqrt(2) <= w <= 4 sqrt(2): Phi(-w) = exp(-w^2/2) * B(w)
  far      w > 4 sqrt(2), t = 1/w^2:    Phi(-w) = exp(-w^2/2) / w * C(t)
A, B and C are rational functions of degree 4/4, 8/8 and 6/6 in their variable.

Method: near-minimax in relative error by linearized least squares on Chebyshev points
(Sanathanan-Koerner iteration: each pass divides the residual P - f Q by the previous Q, so
that it approaches the true error P/Q - f) combined with Lawson's reweighting toward the
equioscillating (minimax) solution; everything at 60 digits.
"""
import mpmath as mp

mp.mp.dps = 60
SQRT2 = mp.sqrt(2)


def centre(s):
    if s == 0:
        return 1 / mp.sqrt(2 * mp.pi)
    w = mp.sqrt(s)
    return mp.erf(w / SQRT2) / (2 * w)


def middle(w):
    return mp.erfc(w / SQRT2) / 2 * mp.exp(w * w / 2)


def far(t):
    if t == 0:
        return 1 / mp.sqrt(2 * mp.pi)
    w = 1 / mp.sqrt(t)
    return w * middle(w)


def rational(p, q, x):
    return mp.polyval(p[::-1], x) / mp.polyval(q[::-1], x)


def fit(f, a, b, nd, dd, points=300, passes=60):
    xs = [(a + b) / 2 + (b - a) / 2 * mp.cos(mp.pi * (2 * k + 1) / (2 * points)) for k in range(points)]
    fs = [f(x) for x in xs]
    lawson = [mp.mpf(1)] * points
    qprev = [mp.mpf(1)] * points
    best = None
    for _ in range(passes):
        rows, rhs = [], []
        for x, fx, lw, qp in zip(xs, fs, lawson, qprev):
            s = mp.sqrt(lw) / (fx * qp)
            rows.append([s * x**i for i in range(nd + 1)] + [-s * fx * x**j for j in range(1, dd + 1)])
            rhs.append(s * fx)
        sol = mp.qr_solve(mp.matrix(rows), mp.matrix(rhs))[0]
        p = [sol[i] for i in range(nd + 1)]
        q = [mp.mpf(1)] + [sol[nd + 1 + j] for j in range(dd)]
        errors = [abs(rational(p, q, x) / fx - 1) for x, fx in zip(xs, fs)]
        worst = max(errors)
        if best is None or worst < best[0]:
            best = (worst, p, q)
        total = sum(lw * e for lw, e in zip(lawson, errors))
        lawson = [max(lw * e / total, mp.mpf(10) ** -40) for lw, e in zip(lawson, errors)]
        qprev = [mp.polyval(q[::-1], x) for x in xs]
    return best[1], best[2]


def max_error(f, p, q, a, b, n=2000):
    return max(abs(rational(p, q, a + (b - a) * mp.mpf(k) / n) / f(a + (b - a) * mp.mpf(k) / n) - 1) for k in range(n + 1))


def show(name, f, a, b, nd, dd):
    p, q = fit(f, a, b, nd, dd)
    pd = [mp.mpf(float(c)) for c in p]
    qd = [mp.mpf(float(c)) for c in q]
    print(f"// {name} on [{mp.nstr(a, 8)}, {mp.nstr(b, 8)}]: fit {mp.nstr(max_error(f, p, q, a, b), 3)}, "
          f"rounded to double {mp.nstr(max_error(f, pd, qd, a, b), 3)}")
    print("//   numerator:   " + ", ".join(repr(float(c)) for c in p))
    print("//   denominator: " + ", ".join(repr(float(c)) for c in q))


if __name__ == "__main__":
    w1 = 1 / SQRT2
    w2 = 4 * SQRT2
    show("centre A(s), s = w^2", centre, mp.mpf(0), w1 * w1, 4, 4)
    show("middle B(w)", middle, w1, w2, 8, 8)
    show("far C(t), t = 1/w^2", far, mp.mpf(0), 1 / (w2 * w2), 6, 6)
