"""NumPy peers of bench/pellaro/random_bench.cpp: default_rng().random and standard_normal
filling preallocated arrays. Prints "name seconds_per_op".

(Not called random.py: that name would shadow the standard module NumPy imports.)"""
import timeit

import numpy as np

rng = np.random.default_rng(12345)
for n in (1_000_000, 10_000_000):
    out = np.empty(n)
    for name, fill in (("RandUniform", lambda: rng.random(out=out)),
                       ("RandGauss", lambda: rng.standard_normal(out=out))):
        fill()
        reps = 5 if n >= 10_000_000 else 20
        best = min(timeit.repeat(fill, number=1, repeat=reps))
        print(f"{name}/{n} {best:.6g}")
