# R peers of bench/pellaro/optimization_bench.cpp: optim's Nelder-Mead and BFGS on the 2-D
# Rosenbrock function from (-1.2, 1) and on the 10-parameter quadratic. Prints
# "name seconds_per_run evals error" (evals: objective calls; error: largest coordinate
# distance from the true minimizer). R has no Levenberg-Marquardt in base.
n <- 10
A <- diag(1:n)
for (i in 1:(n - 1)) { A[i, i + 1] <- 0.5; A[i + 1, i] <- 0.5 }
b <- rep(1, n)

rosen <- function(x) 100 * (x[2] - x[1]^2)^2 + (1 - x[1])^2
rosen_grad <- function(x) c(-400 * x[1] * (x[2] - x[1]^2) - 2 * (1 - x[1]), 200 * (x[2] - x[1]^2))
quad <- function(x) 0.5 * sum(x * (A %*% x)) - sum(b * x)
quad_grad <- function(x) as.vector(A %*% x - b)

problems <- list(
  Rosenbrock = list(f = rosen, g = rosen_grad, x0 = c(-1.2, 1), sol = c(1, 1)),
  Quadratic10 = list(f = quad, g = quad_grad, x0 = rep(0, n), sol = solve(A, b)))

for (name in names(problems)) {
  p <- problems[[name]]
  runs <- list(
    Simplex = function() optim(p$x0, p$f, method = "Nelder-Mead", control = list(maxit = 20000, reltol = 1e-12)),
    BFGS = function() optim(p$x0, p$f, p$g, method = "BFGS", control = list(maxit = 1000, reltol = 1e-12)))
  for (method in names(runs)) {
    run <- runs[[method]]
    res <- run()
    reps <- 200
    best <- Inf
    for (k in 1:3) best <- min(best, system.time(for (j in 1:reps) run())[["elapsed"]] / reps)
    cat(sprintf("%s/%s %.6g %d %.3g\n", method, name, best, res$counts[["function"]], max(abs(res$par - p$sol))))
  }
}
