"""NumPy peers of bench/pellaro/arith_bench.cpp: elementwise ufuncs writing into preallocated
arrays, sqrt/log/exp/power, sum/mean/std(ddof=1)/min/max, lagged dot products, sort and argsort
with a gather.
Prints "name seconds_per_op" (the best of several repeats), with the benchmark names of the
C++ side."""
import timeit

import numpy as np

rng = np.random.default_rng(2024)


def best(stmt, setup=None, number=1, repeat=7):
    """Best time per call; setup (if any) runs untimed before every repeat."""
    kwargs = {"number": number, "repeat": repeat}
    if setup is not None:
        kwargs["setup"] = setup
    return min(timeit.repeat(stmt, **kwargs)) / number


def report(name, seconds):
    print(f"{name} {seconds:.6g}")


for n in (1_000, 10_000, 1_000_000, 10_000_000):
    a, b, c = rng.random(n), rng.random(n), rng.random(n)
    reps = dict(number=3, repeat=5) if n >= 10_000_000 else dict(number=max(20, 10_000_000 // (100 * n)), repeat=7)
    report(f"VecAdd/{n}", best(lambda: np.add(a, b, out=c), **reps))
    report(f"VecMul/{n}", best(lambda: np.multiply(a, b, out=c), **reps))
    report(f"VecScale/{n}", best(lambda: np.multiply(a, 1.5, out=a), **reps))
    report(f"VecOffset/{n}", best(lambda: np.add(a, 0.5, out=a), **reps))

for n in (10_000, 1_000_000):
    out = np.empty(n)
    x_sqrt = rng.uniform(0, 100, n)
    x_pos = rng.uniform(0.01, 100, n)
    x_exp = rng.uniform(-50, 50, n)
    number = 20 if n >= 1_000_000 else 1000
    report(f"VecSqrt/{n}", best(lambda: np.sqrt(x_sqrt, out=out), number=number))
    report(f"VecLn/{n}", best(lambda: np.log(x_pos, out=out), number=number))
    report(f"VecExp/{n}", best(lambda: np.exp(x_exp, out=out), number=number))
    report(f"VecPower/{n}", best(lambda: np.power(x_pos, 2.7, out=out), number=number))

for n in (1_000, 10_000, 10_000_000):
    x = rng.uniform(-1, 1, n)
    reps = dict(number=3, repeat=5) if n >= 10_000_000 else dict(number=1000, repeat=7)
    report(f"VecSum/{n}", best(lambda: x.sum(), **reps))
    report(f"VecMean/{n}", best(lambda: x.mean(), **reps))
    report(f"VecStdDev/{n}", best(lambda: x.std(ddof=1), **reps))
    report(f"VecMin/{n}", best(lambda: x.min(), **reps))
    report(f"VecMax/{n}", best(lambda: x.max(), **reps))

for n, lags in ((10_000, 11), (1_000_000, 2), (1_000_000, 11)):
    x = rng.uniform(-1, 1, n)
    report(f"VecAutoCorrNormal/{n}/{lags}",
           best(lambda: [np.dot(x[k:], x[: n - k]) for k in range(lags)], number=20))

n = 1_000_000
src = rng.random(n)
work = np.empty(n)


def refill():
    work[:] = src


def sort_with_index():
    index = np.argsort(work)
    work[:] = work[index]


report(f"VecSortAscend/{n}", best(lambda: work.sort(), setup=refill, repeat=7))
report(f"VecSortAscendIndex/{n}", best(sort_with_index, setup=refill, repeat=7))
