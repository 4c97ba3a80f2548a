"""SciPy peers of bench/pellaro/optimization_bench.cpp: Nelder-Mead and BFGS
(scipy.optimize.minimize) and Levenberg-Marquardt (least_squares, method 'lm', on the same
functions written as residuals) on the 2-D Rosenbrock function from (-1.2, 1) and on the
10-parameter quadratic. Prints "name seconds_per_run evals error" (evals: objective calls, for
'lm' residual-vector calls; error: largest coordinate distance from the true minimizer)."""
import timeit

import numpy as np
from scipy.optimize import least_squares, minimize

N = 10
A = np.diag(np.arange(1.0, N + 1)) + 0.5 * (np.eye(N, k=1) + np.eye(N, k=-1))
B = np.ones(N)
L = np.linalg.cholesky(A)  # f = 0.5·|Lᵀx − L⁻¹b|² + const
LinvB = np.linalg.solve(L, B)


def rosen(x):
    return 100 * (x[1] - x[0] ** 2) ** 2 + (1 - x[0]) ** 2


def rosen_grad(x):
    return np.array([-400 * x[0] * (x[1] - x[0] ** 2) - 2 * (1 - x[0]), 200 * (x[1] - x[0] ** 2)])


def rosen_res(x):
    return np.array([10 * (x[1] - x[0] ** 2), 1 - x[0]])


def quad(x):
    return 0.5 * x @ A @ x - B @ x


def quad_grad(x):
    return A @ x - B


def quad_res(x):
    return L.T @ x - LinvB


PROBLEMS = {
    "Rosenbrock": (rosen, rosen_grad, rosen_res, np.array([-1.2, 1.0]), np.array([1.0, 1.0])),
    "Quadratic10": (quad, quad_grad, quad_res, np.zeros(N), np.linalg.solve(A, B)),
}

TOL = 1e-8
for name, (f, g, r, x0, sol) in PROBLEMS.items():
    runs = {
        "Simplex": lambda: minimize(f, x0, method="Nelder-Mead",
                                    options={"xatol": TOL, "fatol": TOL, "maxiter": 20000, "maxfev": 40000}),
        "BFGS": lambda: minimize(f, x0, jac=g, method="BFGS", options={"gtol": TOL, "maxiter": 1000}),
        "Marquardt": lambda: least_squares(r, x0, method="lm", xtol=TOL, ftol=TOL),
    }
    for method, run in runs.items():
        res = run()
        reps = 20
        seconds = min(timeit.repeat(run, number=reps, repeat=3)) / reps
        error = np.max(np.abs(res.x - sol))
        print(f"{method}/{name} {seconds:.6g} {res.nfev} {error:.3g}")
