#!/usr/bin/python3
"""Second pass over tests/data/prob_ref.csv (run after prob_ref.R, with Debian's python3-mpmath).

R's dgamma and dbeta lose up to 5e-11 (relative) in the far tails for shapes of 1e4 and more
(checked point by point at 50 digits). For those rows the expected value is replaced by a
50-digit evaluation of the same density at the same double arguments; every other row keeps
R's value. The number of replaced rows is printed and recorded in the file's header.
"""
import mpmath as mp

mp.mp.dps = 50
PATH = "tests/data/prob_ref.csv"


def gamma_pdf(x, a, b):
    x, a, b = mp.mpf(x), mp.mpf(a), mp.mpf(b)
    return mp.exp((a - 1) * mp.log(x) - x / b - mp.loggamma(a) - a * mp.log(b))


def beta_pdf(x, a, b):
    x, a, b = mp.mpf(x), mp.mpf(a), mp.mpf(b)
    return mp.exp((a - 1) * mp.log(x) + (b - 1) * mp.log1p(-x) - mp.log(mp.beta(a, b)))


lines = open(PATH).read().splitlines()
out, replaced = [], 0
for line in lines:
    if line.startswith("#") or line.startswith("func,"):
        out.append(line)
        continue
    func, x, p1, p2, p3, expected = line.split(",")
    if func in ("GammaPDF", "BetaPDF") and max(float(p1), float(p2)) >= 1e4 and float(expected) > 0:
        value = (gamma_pdf if func == "GammaPDF" else beta_pdf)(float(x), float(p1), float(p2))
        expected = "%.17g" % float(value)
        replaced += 1
    out.append(",".join([func, x, p1, p2, p3, expected]))
out.insert(1, "# %d GammaPDF/BetaPDF rows with shapes >= 1e4 recomputed at 50 digits by prob_ref_highprec.py" % replaced)
open(PATH, "w").write("\n".join(out) + "\n")
print(replaced, "rows recomputed")
