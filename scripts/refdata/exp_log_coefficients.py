#!/usr/bin/python3
"""Coefficients of the polynomials of the vector exponential and logarithm in
matrix/detail/Kernels.cpp (ExpOne, LnOne).

Run with Debian's python3 and python3-mpmath:  /usr/bin/python3 scripts/refdata/exp_log_coefficients.py
Prints C++ double literals (the shortest decimal that reads back as the same double), lowest
order first, and the maximum error of each approximation on a dense grid of its interval, for
the fit itself and for the coefficients rounded to double (polynomial evaluated exactly;
rounding in the evaluation comes on top).

  exp  |r| <= ln2/2:            exp(r) = 1 + r + r^2/2 + r^3 Q(r),   Q of degree 8, error relative
                                to exp(r) (the r^2 coefficient is kept exactly 1/2)
  log  s = f/(2+f), z = s^2,    log(1+f) = 2s + s z P(z),     P of degree 6, f in [sqrt(1/2)-1, sqrt(2)-1]
       (2s + s z P(z) is 2 atanh(s) = log((1+s)/(1-s)); the error of z P(z) against
        (2 atanh(s) - 2s)/s is halved in the relative error of log(1+f), which is about 2s)

Method: near-minimax by linear least squares on Chebyshev points with Lawson's reweighting
toward the equioscillating solution, at 50 digits.
"""
import mpmath as mp

mp.mp.dps = 50


def cheb_points(a, b, m):
    return [(a + b) / 2 + (b - a) / 2 * mp.cos(mp.pi * (2 * i + 1) / (2 * m)) for i in range(m)]


def lawson_fit(points, basis, target, weight, passes=60):
    """Coefficients c minimizing max_i |weight(x) (sum_j c_j basis_j(x) - target(x))|."""
    rows = [[weight(x) * b(x) for b in basis] for x in points]
    rhs = [weight(x) * target(x) for x in points]
    lw = [mp.mpf(1)] * len(points)
    c = None
    for _ in range(passes):
        a = mp.matrix([[mp.sqrt(w) * v for v in row] for w, row in zip(lw, rows)])
        y = mp.matrix([mp.sqrt(w) * v for w, v in zip(lw, rhs)])
        c = mp.lu_solve(a.T * a, a.T * y)
        err = [abs(sum(c[j] * row[j] for j in range(len(basis))) - v) for row, v in zip(rows, rhs)]
        total = sum(w * e for w, e in zip(lw, err))
        lw = [w * e / total for w, e in zip(lw, err)]
    return [c[j] for j in range(len(basis))]


def shortest(v):
    d = float(v)
    for digits in range(15, 18):
        s = f"{d:.{digits}g}"
        if float(s) == d:
            break
    if "e" not in s and "." not in s:
        s += ".0"
    return s


def report(name, coeffs, err_fn, grid):
    fit = max(err_fn(coeffs, x) for x in grid)
    rounded = [mp.mpf(float(c)) for c in coeffs]
    rnd = max(err_fn(rounded, x) for x in grid)
    print(f"// {name}: fit error {mp.nstr(fit, 3)}, with double coefficients {mp.nstr(rnd, 3)}"
          f" (2^{mp.nstr(mp.log(rnd, 2), 4)})")
    for c in coeffs:
        print(f"    {shortest(c)},")


def horner(c, x):
    acc = mp.mpf(0)
    for v in reversed(c):
        acc = acc * x + v
    return acc


# ---- exp
A = mp.log(2) / 2
exp_points = cheb_points(-A, A, 400)
exp_basis = [lambda r, j=j: r ** (j + 3) for j in range(9)]


def exp_target(r):
    return mp.exp(r) - 1 - r - r * r / 2


def exp_err(c, r):
    return abs((1 + r + r * r / 2 + r ** 3 * horner(c, r)) / mp.exp(r) - 1)


q = lawson_fit(exp_points, exp_basis, exp_target, lambda r: 1 / mp.exp(r))
report("exp Q", q, exp_err, [-A + 2 * A * i / 4000 for i in range(4001)])

# ---- log
SMAX = (mp.sqrt(2) - 1) / (mp.sqrt(2) + 1)
ZMAX = SMAX ** 2


def log_target(z):
    if z == 0:
        return mp.mpf(0)
    s = mp.sqrt(z)
    return (2 * mp.atanh(s) - 2 * s) / s


log_points = cheb_points(mp.mpf(0), ZMAX, 300)
log_basis = [lambda z, j=j: z ** (j + 1) for j in range(7)]
p = lawson_fit(log_points, log_basis, log_target, lambda z: 1)


def log_err(c, z):
    if z == 0:
        return mp.mpf(0)
    s = mp.sqrt(z)
    return abs((2 * s + s * z * horner(c, z)) / (2 * mp.atanh(s)) - 1)


report("log P", p, log_err, [ZMAX * i / 4000 for i in range(1, 4001)])
