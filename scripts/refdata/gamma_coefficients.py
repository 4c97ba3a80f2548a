#!/usr/bin/python3
"""Coefficients of the approximations used by matrix/Gamma.cpp.

Run with Debian's python3 and python3-mpmath:  /usr/bin/python3 scripts/refdata/gamma_coefficients.py
Prints C++ long double literals (25 significant digits) and the maximum error of each
approximation measured at 50-digit precision on a dense grid of its interval.

  Gamma on [2, 3]          Gamma(2.5 + s), s in [-1/2, 1/2]            (Chebyshev fit, monomial in s)
  ln Gamma on [2, 2.5]     ln Gamma(2 + t) = t * M(t), s = t - 1/4     (Chebyshev fit of M)
  ln Gamma on [2.5, 3]     ln Gamma(2 + t) = ln 2 + (t - 1) * K(t), s = t - 3/4
  1/Gamma near 0           1/Gamma(x) = x * S(x), S a Taylor polynomial, |x| <= 1/32
  Stirling, Gamma          1 + sum g_k / x^k           (exponential of the log series)
  Stirling, ln Gamma       sum B_2k / (2k (2k - 1) x^(2k - 1))
"""
import mpmath as mp

mp.mp.dps = 50
DIGITS = 25


def lit(v):
    return mp.nstr(mp.mpf(v), DIGITS, min_fixed=1, max_fixed=0).replace("e", "e") + "L"


def show(name, coeffs):
    print(f"// {name}: {len(coeffs)} coefficients, constant term first")
    for c in coeffs:
        print(f"    {lit(c)},")


def fit(name, f, a, b, degree, rel):
    # mpmath returns the highest power first.
    poly, err = mp.chebyfit(f, [a, b], degree + 1, error=True)
    coeffs = list(reversed(poly))
    grid = [a + (b - a) * mp.mpf(i) / 4000 for i in range(4001)]
    worst = max(abs(mp.polyval(poly, s) - f(s)) / (abs(f(s)) if rel else 1) for s in grid)
    print(f"// max {'relative' if rel else 'absolute'} error {mp.nstr(worst, 3)}")
    show(name, coeffs)


fit("Gamma(2.5 + s)", lambda s: mp.gamma(mp.mpf(5) / 2 + s), -0.5, 0.5, 20, True)
fit("M(0.25 + s)", lambda s: (lambda t: mp.loggamma(2 + t) / t if t != 0 else mp.digamma(2))(s + mp.mpf(1) / 4),
    -0.25, 0.25, 15, True)
fit("K(0.75 + s)", lambda s: (lambda t: (mp.loggamma(2 + t) - mp.log(2)) / (t - 1) if t != 1 else mp.digamma(3))(
    s + mp.mpf(3) / 4), -0.25, 0.25, 13, True)

# 1/Gamma(x) = sum_{k>=1} a_k x^k, so S(x) = sum a_{k+1} x^k.
taylor = mp.taylor(mp.rgamma, 0, 18)
small = taylor[1:12]
worst = 0
for i in range(-400, 401):
    x = mp.mpf(i) / (400 * 32)
    if x == 0:
        continue
    approx = x * mp.polyval(list(reversed(small)), x)
    worst = max(worst, abs(approx - mp.rgamma(x)) / abs(mp.rgamma(x)))
print(f"// max relative error {mp.nstr(worst, 3)}")
show("S(x)", small)

# Stirling: log series coefficients and the series of its exponential.
NLOG = 12
logc = [mp.bernoulli(2 * k) / (2 * k * (2 * k - 1)) for k in range(1, NLOG + 1)]
p = [mp.mpf(0)] * (2 * NLOG + 1)
for k in range(1, NLOG + 1):
    p[2 * k - 1] = logc[k - 1]
NEXP = 2 * NLOG - 1
g = [mp.mpf(1)] + [mp.mpf(0)] * NEXP
for n in range(1, NEXP + 1):
    g[n] = sum(k * p[k] * g[n - k] for k in range(1, n + 1)) / n


def stirling_gamma(x, n):
    y = 1 / mp.mpf(x)
    return mp.sqrt(2 * mp.pi) * mp.power(x, x - mp.mpf(1) / 2) * mp.exp(-x) * mp.polyval(list(reversed(g[:n + 1])), y)


for n in (14, 16, 18, 20, 22):
    print(f"// Gamma series to 1/x^{n}: relative error at 13 = "
          f"{mp.nstr(abs(stirling_gamma(13, n) / mp.gamma(13) - 1), 3)}, at 1024 (5 terms) = "
          f"{mp.nstr(abs(stirling_gamma(1024, 5) / mp.gamma(1024) - 1), 3)}")
show("Stirling Gamma series g_k", g[:19])


def stirling_ln(x, n):
    x = mp.mpf(x)
    s = sum(logc[k] / x ** (2 * k + 1) for k in range(n))
    return (x - mp.mpf(1) / 2) * mp.log(x) - x + mp.log(mp.sqrt(2 * mp.pi)) + s


for n in (8, 9, 10, 11):
    print(f"// ln Gamma series with {n} terms: absolute error at 13 = "
          f"{mp.nstr(abs(stirling_ln(13, n) - mp.loggamma(13)), 3)}")
show("Stirling log series B_2k / (2k (2k - 1))", logc[:10])
print("// ln 2 =", lit(mp.log(2)), " ln sqrt(2 pi) =", lit(mp.log(mp.sqrt(2 * mp.pi))), " pi =", lit(mp.pi),
      " ln pi =", lit(mp.log(mp.pi)), " sqrt(2 pi) =", lit(mp.sqrt(2 * mp.pi)))
