#!/usr/bin/env Rscript
# Reference p-values of the regression and analysis-of-variance F tests, down to 1e-300
# (tests/statistics/Regress_test.cpp, tests/statistics/Anova_test.cpp).
#
# Run from the repository root:  Rscript scripts/refdata/ftest_ref.R
# Prints the rows of the tests' tables (C++ initializers); the tests hold them as literals.
#
# Every data set is built so that its sums of squares are exact in double precision: integer
# effects, and error terms that are a power of two times a discrete orthogonal polynomial (or a
# centred integer sequence), orthogonal to every fitted term. The fitted values are then exact
# too, the F statistic is a quotient of exact numbers, and both sides compute the same F; the
# tables measure the tail, not rounding in the data. The tests rebuild the data from the
# parameters printed here. p is pf(F, df1, df2, lower.tail = FALSE): R computes that upper tail
# directly (TOMS 708's incomplete beta ratio); against 60-digit values of the same tails (mpmath's
# betainc) these rows are good to 1.3e-13 relative or better, down to 3.5e-301. Each F is checked
# against R's own fit (lm, aov) before it is printed.

options(warn = 1)
digits <- function(x) sprintf("%.17g", x)

# ---------------------------------------------------------------- RegressTest
# t = i - (n + 1)/2 for i = 1 .. n (n odd); P2 = 12 t^2 - (n^2 - 1), P3 = 20 t^3 - (3 n^2 - 7) t,
# the discrete orthogonal polynomials of degrees 2 and 3 on those points (integer-scaled).
# Coefficients 2 (a line): YCalc = a + b t,           Y = YCalc + s P2.
# Coefficients 3:          YCalc = a + b t + q P2,    Y = YCalc + s P3.
regress <- function(n, p, a, b, q, s) {
  t <- seq_len(n) - (n + 1) / 2
  P2 <- 12 * t^2 - (n^2 - 1)
  P3 <- 20 * t^3 - (3 * n^2 - 7) * t
  stopifnot(sum(P2) == 0, sum(P2 * t) == 0, sum(P3) == 0, sum(P3 * t) == 0, sum(P3 * P2) == 0)
  yc <- if (p == 2) a + b * t else a + b * t + q * P2
  y <- yc + s * (if (p == 2) P2 else P3)
  SSR <- sum((yc - mean(y))^2)
  SSE <- sum((y - yc)^2)
  F <- (SSR / (p - 1)) / (SSE / (n - p))
  m <- if (p == 2) lm(y ~ t) else lm(y ~ t + P2)
  stopifnot(abs(summary(m)$fstatistic[["value"]] / F - 1) < 1e-6)
  cat(sprintf("        {%d, %d, %s, %s, %s, %s, %s, %s},\n", n, p, digits(a), digits(b), digits(q),
              digits(s), digits(F), digits(pf(F, p - 1, n - p, lower.tail = FALSE))))
}
cat("RegressTest: n, p, a, b, q, s, F, SignifProb\n")
regress(7, 2, 3, 2, 0, 2^-2)
regress(7, 2, 3, 2, 0, 2^-6)
regress(11, 2, 3, 2, 0, 2^-10)
regress(7, 2, 3, 2, 0, 2^-18)
regress(21, 2, 3, 2, 0, 2^-14)
regress(41, 2, 3, 2, 0, 2^-20)
regress(101, 2, 3, 2, 0, 2^-16)
regress(105, 2, 3, 2, 0, 2^-17)
regress(9, 3, 1, 1, 1, 2^-2)
regress(9, 3, 1, 1, 1, 2^-14)
regress(51, 3, 1, 1, 1, 2^-8)
regress(51, 3, 1, 1, 1, 2^-20)

# ---------------------------------------------------------------- ANOVA1
# Column j of an r x C matrix (r odd) is Base[j] + s t_i, t_i = i - (r + 1)/2: every group mean
# is Base[j] exactly and the within-group deviations are s t_i.
anova1 <- function(base, r, s) {
  C <- length(base)
  t <- seq_len(r) - (r + 1) / 2
  x <- outer(t * s, base, function(d, b) b + d)
  SSB <- r * sum((base - mean(base))^2)
  SSW <- C * s^2 * sum(t^2)
  F <- (SSB / (C - 1)) / (SSW / (C * (r - 1)))
  g <- factor(rep(seq_len(C), each = r))
  ref <- summary(aov(as.vector(x) ~ g))[[1]][["F value"]][1]
  stopifnot(abs(ref / F - 1) < 1e-6)
  cat(sprintf("        {{%s}, %d, %s, %s, %s},\n", paste(base, collapse = ", "), r, digits(s), digits(F),
              digits(pf(F, C - 1, C * (r - 1), lower.tail = FALSE))))
}
cat("ANOVA1: the 2 x 3 textbook table (groups {1, 2}, {4, 6}, {8, 9}: F = 24.5 on 2 and 3):",
    digits(pf(24.5, 2, 3, lower.tail = FALSE)), "\n")
cat("ANOVA1: Base, r, s, F, P\n")
anova1(c(0, 1, 3), 5, 2)
anova1(c(0, 1, 3), 5, 2^-10)
anova1(c(0, 1, 3, 4, 7), 9, 2^-12)
anova1(c(0, 1, 3, 4, 7), 31, 2^-8)
anova1(c(0, 1, 3, 4, 7, 9, 12), 41, 2^-5)

# ---------------------------------------------------------------- ANOVA2
# a = 3 row levels, 4 column levels, r replications. Cell (i, j), replication k:
#   10 + A u_i + B v_j + G w_i x_j + s d_k,
# u = (-1, 0, 1), v = (-3, -1, 1, 3), w = (1, -2, 1), x = (1, -1, -1, 1), d_k = k - (r + 1)/2
# (r odd; with r = 1 there is no d and the interaction term is the error).
anova2 <- function(A, B, G, r, s) {
  u <- c(-1, 0, 1); v <- c(-3, -1, 1, 3); w <- c(1, -2, 1); xx <- c(1, -1, -1, 1)
  a <- 3; C <- 4
  d <- seq_len(r) - (r + 1) / 2
  rows <- NULL
  for (i in 1:a) for (k in 1:r) rows <- rbind(rows, 10 + A * u[i] + B * v + G * w[i] * xx + s * d[k])
  SSRows <- C * r * sum((A * u)^2)
  SSCols <- a * r * sum((B * v)^2)
  SSInter <- r * sum(outer(G * w, xx)^2)
  y <- as.vector(t(rows))
  fr <- factor(rep(rep(1:a, each = r), each = C))
  fc <- factor(rep(1:C, times = a * r))
  if (r == 1) {
    SSE <- SSInter; dfe <- (a - 1) * (C - 1)
    ref <- summary(aov(y ~ fr + fc))[[1]][["F value"]]
  } else {
    SSE <- a * C * s^2 * sum(d^2); dfe <- a * C * (r - 1)
    ref <- summary(aov(y ~ fr * fc))[[1]][["F value"]]
  }
  Fr <- (SSRows / (a - 1)) / (SSE / dfe)
  Fc <- (SSCols / (C - 1)) / (SSE / dfe)
  Fi <- if (r > 1) (SSInter / ((a - 1) * (C - 1))) / (SSE / dfe) else NA
  stopifnot(abs(ref[1] / Fr - 1) < 1e-6, abs(ref[2] / Fc - 1) < 1e-6, r == 1 || abs(ref[3] / Fi - 1) < 1e-6)
  p3 <- if (r > 1) pf(Fi, (a - 1) * (C - 1), dfe, lower.tail = FALSE) else NA
  cat(sprintf("        {%s, %s, %s, %d, %s, %s, %s, %s},\n", digits(A), digits(B), digits(G), r, digits(s),
              digits(pf(Fr, a - 1, dfe, lower.tail = FALSE)), digits(pf(Fc, C - 1, dfe, lower.tail = FALSE)),
              if (is.na(p3)) "NAN" else digits(p3)))
}
cat("ANOVA2: A, B, G, r, s, P1 (rows), P2 (columns), P3 (interaction)\n")
anova2(1, 1, 1, 3, 2)
anova2(1, 1, 1, 3, 2^-12)
anova2(2, 1, 3, 5, 2^-18)
anova2(4, 1, 2^-20, 1, 0)
anova2(1, 2^-8, 2^-24, 1, 0)
