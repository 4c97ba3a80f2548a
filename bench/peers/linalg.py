"""NumPy peers of bench/pellaro/linalg_bench.cpp: matrix product (@), inverse, economy-size SVD
with vectors, and least squares (lstsq) on the same shapes and the same kind of data (uniform
on [-1, 1] with 4 added to the diagonal). Prints "name seconds_per_op" (the best of several
repeats), with the benchmark names of the C++ side."""
import timeit

import numpy as np

rng = np.random.default_rng(2024)


def random_matrix(rows, cols):
    a = rng.uniform(-1, 1, (rows, cols))
    k = min(rows, cols)
    a[np.arange(k), np.arange(k)] += 4
    return a


def best(fn, number=1, repeat=5):
    return min(timeit.repeat(fn, number=number, repeat=repeat)) / number


def report(name, seconds):
    print(f"{name} {seconds:.6g}")


for n in (1000, 2000):
    a, b = random_matrix(n, n), random_matrix(n, n)
    report(f"Mul/{n}", best(lambda: a @ b, number=3 if n == 1000 else 1))

a = random_matrix(1000, 1000)
report("Inv/1000", best(lambda: np.linalg.inv(a), number=2))

for rows, cols in ((2000, 200), (500, 500)):
    a = random_matrix(rows, cols)
    report(f"SVD/{rows}/{cols}", best(lambda: np.linalg.svd(a, full_matrices=False), number=2))

a = random_matrix(10000, 50)
b = np.sin(np.arange(10000.0))
report("LQRSolve/10000/50", best(lambda: np.linalg.lstsq(a, b, rcond=None), number=3))
