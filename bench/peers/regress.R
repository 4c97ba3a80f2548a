# R peers of bench/korrib/regress_bench.cpp, on the same deterministic data: lm.fit with a
# constant column (LinRegress, MulLinRegress; MulLinRegressQROnly: qr of that design), aov on 10
# groups (ANOVA1), and the Misra1a fit on 10^4 points from (250, 5e-4): optim Nelder-Mead and
# BFGS on the sum of squares, nls (Gauss-Newton) for NLinRegressMarquardt and for both
# trust-region rows (NLinRegressTrustRegion, NLinRegressTrustRegionVector), measured once.
# Prints "name seconds_per_op".
best <- function(f, reps) {
  b <- Inf
  for (k in 1:3) b <- min(b, system.time(for (j in 1:reps) f())[["elapsed"]] / reps)
  b
}

n <- 1e6
x <- (0:(n - 1)) / n
y <- 2 + 3 * x + 0.1 * sin(0:(n - 1))
X1 <- cbind(1, x)
cat(sprintf("LinRegress/1000000 %.6g\n", best(function() lm.fit(X1, y), 5)))

m <- 1e5; p <- 20
i <- 0:(m - 1)
A <- sapply(0:(p - 1), function(j) sin(i * (j + 1) * 0.001 + j))
yv <- as.vector(1 + A %*% (1:p) + 0.01 * cos(i))
M <- cbind(1, A)
cat(sprintf("MulLinRegress/100000 %.6g\n", best(function() lm.fit(M, yv), 3)))
cat(sprintf("MulLinRegressQROnly/100000 %.6g\n", best(function() qr(M), 3)))

k <- 1e5
vals <- unlist(lapply(0:9, function(g) 0.1 * g + sin((0:(k - 1)) * (g + 1))))
grp <- factor(rep(0:9, each = k))
cat(sprintf("ANOVA1/100000 %.6g\n", best(function() summary(aov(vals ~ grp)), 3)))

N <- 1e4
xm <- 77.6 + (760 - 77.6) * (0:(N - 1)) / (N - 1)
ym <- 238.94212918 * (1 - exp(-5.5015643181e-4 * xm)) + 0.1 * sin(0:(N - 1))
sse <- function(b) sum((ym - b[1] * (1 - exp(-b[2] * xm)))^2)
sse_grad <- function(b) {
  e <- exp(-b[2] * xm); r <- ym - b[1] * (1 - e)
  -2 * c(sum(r * (1 - e)), sum(r * b[1] * xm * e))
}
b0 <- c(250, 5e-4)
cat(sprintf("NLinRegressSimplex/10000 %.6g\n",
            best(function() optim(b0, sse, method = "Nelder-Mead", control = list(maxit = 2000, reltol = 1e-12)), 3)))
cat(sprintf("NLinRegressBFGS/10000 %.6g\n",
            best(function() optim(b0, sse, sse_grad, method = "BFGS", control = list(maxit = 1000, reltol = 1e-12)), 3)))
d <- data.frame(x = xm, y = ym)
gn <- best(function() nls(y ~ b1 * (1 - exp(-b2 * x)), data = d, start = list(b1 = 250, b2 = 5e-4)), 3)
cat(sprintf("NLinRegressMarquardt/10000 %.6g\n", gn))
cat(sprintf("NLinRegressTrustRegion/10000 %.6g\n", gn))
cat(sprintf("NLinRegressTrustRegionVector/10000 %.6g\n", gn))
