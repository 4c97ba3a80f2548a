#!/usr/bin/python3
"""Reference values of Gamma, ln|Gamma| and the complex Gamma function.

Source: mpmath (Debian package python3-mpmath) at 40 significant digits; each argument is an
exact double and the results are printed with 21 significant digits, so the only error left in
the tables is the final rounding to double done by the reader.

Run from the repository root:  /usr/bin/python3 scripts/refdata/gamma_ref.py
Writes tests/data/gamma_ref.csv   (x, gamma, lngamma)
       tests/data/cgamma_ref.csv  (re, im, gamma_re, gamma_im)
"""
import random

import mpmath as mp

mp.mp.dps = 40
DBL_MAX = mp.mpf("1.7976931348623157e308")


def fmt(v):
    if mp.isinf(v) or abs(v) > DBL_MAX:
        return "inf" if v > 0 else "-inf"
    if v == 0:
        return "0"
    return mp.nstr(v, 21, min_fixed=1, max_fixed=0)


def gamma_row(x):
    xm = mp.mpf(x)
    if x <= 0 and x == int(x):
        # Pole: the tests check the sign rules separately.
        return None
    g = mp.gamma(xm)
    lg = mp.loggamma(xm).real if x > 0 else mp.log(abs(g))
    return f"{x!r},{fmt(g)},{fmt(lg)}"


def points():
    xs = set()
    # Tiny and small arguments, the 1/32 boundary, the neighbourhoods of the zeros at 1 and 2.
    for e in (1e-300, 1e-100, 1e-20, 1e-10, 1e-5, 1e-3, 0.01, 0.03, 0.05, 0.1, 0.25, 0.5, 0.75):
        xs.update((e, -e))
    xs.update((1 / 32, -1 / 32, 0.03125000000000001, 0.031249999999999997, -0.03125000000000001))
    for c in (1.0, 2.0):
        for d in (2.220446049250313e-16, 1e-15, 1e-12, 1e-9, 1e-6, 1e-3, 0.1, 0.4999, 0.5001):
            xs.update((c + d, c - d))
    xs.update((2.5, 2.9999999, 3.0000001))
    # Integers and half-integers up to the overflow of Gamma, thresholds 13 and 34.
    xs.update(float(n) for n in range(1, 172))
    xs.update(n + 0.5 for n in range(0, 172))
    xs.update((12.999999999999998, 13.000000000000002, 33.99999999999999, 34.00000000000001,
               171.6243769563027, 171.62437695630275, 171.7, 200.0))
    # Large arguments: 1024 switch, 1e10 switch and the overflow of ln Gamma.
    xs.update((1023.9, 1024.1, 1e5 + 0.3, 9.99e9, 1.001e10, 1e15, 1e100, 1e300, 2.556e305, 2.5563479e305,
               2.5563481e305, 1e306))
    # Negative non-integers: shift region, reflection beyond -13 and -34, underflow.
    for n in range(0, 40):
        xs.update((-n - 0.5, -n - 0.1, -n - 0.9, -n - 1e-9, -n - 1 + 1e-9))
    xs.update((-12.999999999999998, -13.000000000000002, -13.3, -33.99999999999999, -34.00000000000001,
               -50.25, -100.5, -150.3, -170.5, -171.5, -177.75, -185.5, -1000.5, -1e5 - 0.25, -1e10 - 0.5,
               -2.457024738220800, -2.747682646727412))
    rng = random.Random(20240501)
    for _ in range(300):
        xs.add(float(mp.mpf(10) ** rng.uniform(-3, mp.log10(171.6))))
    for _ in range(200):
        xs.add(rng.uniform(-40, 0))
    for _ in range(100):
        xs.add(float(mp.mpf(10) ** rng.uniform(2, 305)))
    return sorted(xs)


def complex_points():
    zs = [(0.5, 1), (1, 1), (1, -1), (-2.5, 0.3), (3, -4), (10, 20), (0.1, -50), (-10.3, 2), (20, 0.5),
          (1e-5, 1e-5), (0.5, 100), (-0.5, 1e-8), (171, 1), (-150.5, 3), (2, 1e-10), (-3, 0.25), (0, 1),
          (0, -7.5), (-0.5, 9.99), (-0.5, 10.01), (-40.7, -12), (60, -60), (0.25, 200), (-1e-3, 1e-3),
          (15.9, 0.1), (16.1, 0.1), (-170.2, 0.7)]
    rng = random.Random(7)
    for _ in range(60):
        zs.append((rng.uniform(-30, 40), rng.uniform(-40, 40)))
    return zs


def main():
    with open("tests/data/gamma_ref.csv", "w") as out:
        out.write("# x,gamma,lngamma  (mpmath, 40 digits; see scripts/refdata/gamma_ref.py)\n")
        for x in points():
            row = gamma_row(x)
            if row:
                out.write(row + "\n")
    with open("tests/data/cgamma_ref.csv", "w") as out:
        out.write("# re,im,gamma_re,gamma_im  (mpmath, 40 digits; see scripts/refdata/gamma_ref.py)\n")
        for re, im in complex_points():
            g = mp.gamma(mp.mpc(re, im))
            out.write(f"{float(re)!r},{float(im)!r},{fmt(g.real)},{fmt(g.imag)}\n")


main()
