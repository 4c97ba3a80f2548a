#!/usr/bin/env Rscript
# Reference values for the probabilities unit (tests/probabilities/Probabilities_test.cpp).
#
# Run from the repository root:  Rscript scripts/refdata/prob_ref.R
#                            then  /usr/bin/python3 scripts/refdata/prob_ref_highprec.py
# Writes tests/data/prob_ref.csv with columns  func,x,p1,p2,p3,expected  (17 significant digits;
# unused parameters are 0). The grids cover the body and both tails of every distribution,
# down to probabilities of about 1e-300 where the tail reaches that far.
#
# Parametrizations mapped to R's:
#   GammaPDF/CDF/CDFInv(x, a, b)  -> dgamma/pgamma/qgamma(x, shape = a, scale = b)
#   ChiSquareCDF(x, nu)           -> pchisq(x, nu)
#   FCDF(x, nu1, nu2)             -> pf(x, nu1, nu2)
#   WeibullPDF(x, a, b)           -> dweibull(x, shape = b, scale = a^(-1/b)); the (a, b) pairs are
#                                    chosen so that the scale is exact (powers of two)
#   BinomCDF(x, n, p)             -> pbinom(x, n, p)
#   HypGeometricPDF(x, M, K, N)   -> dhyper(x, m = K, n = M - K, k = N)
#   PoissonCDFInv(p, lambda)      -> qpois(p, lambda)
#   NegBinomCDFInv(p, R, P)       -> qnbinom(p, size = R, prob = P)
#
# R's pt switches to an approximation above 4e5 degrees of freedom, so nu stays below that.
# Quantile references are checked against R's own CDF: a point whose back-substituted
# probability implies a quantile error above 1e-14 (relative) is dropped and counted.
# Discrete quantiles drop p within 1e-11 (relative) of a CDF step, where the answer depends on
# rounding rather than on the method.

options(warn = 1)
rows <- list()
dropped <- list()
# Subnormal results are left out: their relative precision is that of the subnormal range.
add <- function(func, x, p1 = 0, p2 = 0, p3 = 0, expected) {
  keep <- is.finite(x) & !is.na(expected) & !(expected != 0 & abs(expected) < 2.2250738585072014e-308)
  n <- sum(keep)
  if (n == 0) return(invisible())
  rows[[length(rows) + 1]] <<- data.frame(func = func, x = x[keep],
    p1 = rep_len(p1, length(x))[keep], p2 = rep_len(p2, length(x))[keep],
    p3 = rep_len(p3, length(x))[keep], expected = expected[keep])
}
# Keep quantile points whose implied relative error (|F(q) - p| / (f(q) * |q|)) is small.
# A zero quantile is kept only at p = 0.5 or when the CDF already reaches p at the smallest
# positive double (the true quantile underflows); R's qf, for one, returns 0 for small p.
check_q <- function(func, p, q, cdf_at_q, dens_at_q, lower_side = p <= 0.5, cdf_at_min = 0) {
  err <- abs(cdf_at_q - ifelse(lower_side, p, 1 - p)) / pmax(dens_at_q * pmax(abs(q), 1e-300), 1e-300)
  ok <- is.finite(q) & ((q != 0 & err < 1e-14) | (q == 0 & (p == 0.5 | cdf_at_min >= p)))
  dropped[[func]] <<- sum(!ok, na.rm = TRUE) + (if (is.null(dropped[[func]])) 0 else dropped[[func]])
  ok
}

probs <- sort(unique(c(10^-(c(300, 250, 200, 150, 100, 80, 60, 40, 30, 20, 15, 12, 10, 8, 6, 5, 4, 3, 2)),
  0.02, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.45, 0.49, 0.5, 0.51, 0.55, 0.6, 0.7, 0.75, 0.8, 0.85, 0.9,
  0.95, 0.975, 0.99, 1 - 1e-3, 1 - 1e-4, 1 - 1e-6, 1 - 1e-8, 1 - 1e-10, 1 - 1e-12, 1 - 1e-14)))

# ---------------------------------------------------------------- normal
for (ms in list(c(0, 1), c(1.5, 0.25), c(-3, 10))) {
  mu <- ms[1]; s <- ms[2]
  z <- c(-37.5, -seq(36, 10, by = -2), -9, -7.5, -6, -5, -4, -3, -2.5, -2, -1.5, -1.2, -1, -0.8, -0.6, -0.4, -0.2,
         -0.05, -1e-3, -1e-8, 0, 1e-8, 1e-3, 0.05, 0.3, 0.7, 1, 1.3, 2, 3, 4, 5, 6, 7, 8)
  x <- mu + s * z
  add("NormalCDF", x, mu, s, 0, pnorm(x, mu, s))
  q <- qnorm(probs, mu, s)
  ok <- check_q("NormalCDFInv", probs, q, ifelse(probs <= 0.5, pnorm(q, mu, s), pnorm(q, mu, s, lower.tail = FALSE)),
                dnorm(q, mu, s))
  add("NormalCDFInv", probs[ok], mu, s, 0, q[ok])
}

# ---------------------------------------------------------------- Student t
for (nu in c(1, 2, 3, 5, 10, 30, 100, 1000, 1e5)) {
  reach <- min(300 / nu, 300)
  mags <- unique(c(10^seq(-8, 0, by = 1), 1.5, 2, 3, 5, 10^seq(1, reach, length.out = 12)))
  mags <- mags[mags <= 10^reach]
  x <- c(-rev(mags), 0, mags)
  add("StudentCDF", x, nu, 0, 0, pt(x, nu))
  q <- qt(probs, nu)
  ok <- check_q("StudentCDFInv", probs, q, ifelse(probs <= 0.5, pt(q, nu), pt(q, nu, lower.tail = FALSE)), dt(q, nu))
  add("StudentCDFInv", probs[ok], nu, 0, 0, q[ok])
}

# ---------------------------------------------------------------- chi-square
for (nu in c(1, 2, 3, 5, 10, 50, 100, 1000, 1e5)) {
  lo <- qchisq(1e-300, nu); hi <- qchisq(1e-300, nu, lower.tail = FALSE)
  x <- unique(c(exp(seq(log(max(lo, 1e-300)), log(hi), length.out = 40)), qchisq(c(0.01, 0.3, 0.5, 0.7, 0.99), nu)))
  add("ChiSquareCDF", x, nu, 0, 0, pchisq(x, nu))
  q <- qchisq(probs, nu)
  ok <- check_q("ChiSquareCDFInv", probs, q, ifelse(probs <= 0.5, pchisq(q, nu), pchisq(q, nu, lower.tail = FALSE)),
                dchisq(q, nu), cdf_at_min = pchisq(4.9e-324, nu))
  add("ChiSquareCDFInv", probs[ok], nu, 0, 0, q[ok])
}

# ---------------------------------------------------------------- F
for (nn in list(c(1, 1), c(2, 5), c(5, 2), c(10, 20), c(3, 100), c(100, 3), c(50, 50), c(1000, 1000))) {
  n1 <- nn[1]; n2 <- nn[2]
  lo <- qf(1e-300, n1, n2); hi <- qf(1e-300, n1, n2, lower.tail = FALSE)
  x <- unique(c(exp(seq(log(max(lo, 1e-300)), log(min(hi, 1e300)), length.out = 40)), qf(c(0.01, 0.3, 0.5, 0.7, 0.99), n1, n2)))
  add("FCDF", x, n1, n2, 0, pf(x, n1, n2))
  q <- qf(probs, n1, n2)
  ok <- check_q("FCDFInv", probs, q, ifelse(probs <= 0.5, pf(q, n1, n2), pf(q, n1, n2, lower.tail = FALSE)),
                df(q, n1, n2), cdf_at_min = pf(4.9e-324, n1, n2))
  add("FCDFInv", probs[ok], n1, n2, 0, q[ok])
}

# ---------------------------------------------------------------- gamma
for (ab in list(c(0.1, 1), c(0.5, 2), c(1, 1), c(2.5, 0.5), c(10, 3), c(100, 1), c(1e4, 0.01), c(1e6, 1))) {
  a <- ab[1]; b <- ab[2]
  lo <- qgamma(1e-300, a, scale = b); hi <- qgamma(1e-300, a, scale = b, lower.tail = FALSE)
  x <- unique(c(exp(seq(log(max(lo, 1e-300)), log(hi), length.out = 40)), qgamma(c(0.01, 0.3, 0.5, 0.7, 0.99), a, scale = b)))
  add("GammaPDF", x, a, b, 0, dgamma(x, a, scale = b))
  add("GammaCDF", x, a, b, 0, pgamma(x, a, scale = b))
  q <- qgamma(probs, a, scale = b)
  ok <- check_q("GammaCDFInv", probs, q,
                ifelse(probs <= 0.5, pgamma(q, a, scale = b), pgamma(q, a, scale = b, lower.tail = FALSE)),
                dgamma(q, a, scale = b), cdf_at_min = pgamma(4.9e-324, a, scale = b))
  add("GammaCDFInv", probs[ok], a, b, 0, q[ok])
}

# ---------------------------------------------------------------- beta
for (ab in list(c(0.5, 0.5), c(1, 1), c(2, 3), c(0.2, 5), c(5, 0.2), c(10, 10), c(100, 300), c(1e4, 1e4),
                c(1.5, 1e5))) {
  a <- ab[1]; b <- ab[2]
  lo <- qbeta(1e-300, a, b); hi <- qbeta(1e-300, a, b, lower.tail = FALSE)
  x <- unique(c(exp(seq(log(max(lo, 1e-300)), log(0.5), length.out = 20)),
                1 - exp(seq(log(0.5), log(max(1 - hi, 1e-16)), length.out = 20)),
                qbeta(c(0.01, 0.3, 0.5, 0.7, 0.99), a, b)))
  x <- x[x > 0 & x < 1]
  add("BetaPDF", x, a, b, 0, dbeta(x, a, b))
  add("BetaCDF", x, a, b, 0, pbeta(x, a, b))
  q <- qbeta(probs, a, b)
  ok <- check_q("BetaCDFInv", probs, q, ifelse(probs <= 0.5, pbeta(q, a, b), pbeta(q, a, b, lower.tail = FALSE)),
                dbeta(q, a, b), cdf_at_min = pbeta(4.9e-324, a, b))
  add("BetaCDFInv", probs[ok], a, b, 0, q[ok])
}

# ---------------------------------------------------------------- Weibull (a = scale^-b exactly)
for (ss in list(c(1, 0.5), c(1, 1), c(1, 2.5), c(2, 2), c(4, 3), c(0.25, 1), c(2^-8, 0.5))) {
  scale <- ss[1]; shape <- ss[2]; a <- scale^(-shape)
  x <- scale * c(1e-300, 1e-100, 1e-20, 1e-8, 1e-3, 0.05, 0.2, 0.5, 0.9, 1, 1.1, 1.5, 2, 3, 5, 8)
  add("WeibullPDF", x, a, shape, 0, dweibull(x, shape, scale))
  q <- qweibull(probs, shape, scale)
  add("WeibullCDFInv", probs, a, shape, 0, q)
}

# ---------------------------------------------------------------- binomial
for (n in c(1, 10, 100, 1000, 1e5)) {
  for (p in c(0.001, 0.3, 0.5, 0.9)) {
    m <- n * p; s <- sqrt(n * p * (1 - p))
    x <- unique(pmin(pmax(round(c(0, 1, 2, m - 30 * s, m - 10 * s, m - 3 * s, m - s, m, m + s, m + 3 * s, m + 10 * s,
                                  n - 1)), 0), n - 1))
    add("BinomCDF", x, n, p, 0, pbinom(x, n, p))
  }
}

# ---------------------------------------------------------------- hypergeometric
for (mkn in list(c(10, 4, 5), c(50, 20, 10), c(1000, 300, 200), c(1e6, 4e5, 1e4), c(100, 99, 50))) {
  M <- mkn[1]; K <- mkn[2]; N <- mkn[3]
  x <- max(0, N - (M - K)):min(N, K)
  if (length(x) > 60) x <- unique(round(seq(min(x), max(x), length.out = 60)))
  add("HypGeometricPDF", x, M, K, N, dhyper(x, K, M - K, N))
}

# ---------------------------------------------------------------- Poisson and negative binomial quantiles
step_ok <- function(p, lower_at_q, lower_below) {
  abs(lower_at_q - p) > 1e-11 * p & abs(lower_below - p) > 1e-11 * p
}
for (lambda in c(0.5, 3, 20, 150, 1e4, 1e6)) {
  q <- qpois(probs, lambda)
  ok <- is.finite(q) & step_ok(probs, ppois(q, lambda), ppois(q - 1, lambda))
  add("PoissonCDFInv", probs[ok], lambda, 0, 0, q[ok])
}
for (rp in list(c(1, 0.5), c(5, 0.1), c(20, 0.7), c(1000, 0.3), c(3, 0.001))) {
  R <- rp[1]; P <- rp[2]
  q <- qnbinom(probs, R, P)
  ok <- is.finite(q) & step_ok(probs, pnbinom(q, R, P), pnbinom(q - 1, R, P))
  add("NegBinomCDFInv", probs[ok], R, P, 0, q[ok])
}

out <- do.call(rbind, rows)
fmt <- function(v) sprintf("%.17g", v)
lines <- paste(out$func, fmt(out$x), fmt(out$p1), fmt(out$p2), fmt(out$p3), fmt(out$expected), sep = ",")
dir.create("tests/data", showWarnings = FALSE, recursive = TRUE)
writeLines(c(paste("# generated by scripts/refdata/prob_ref.R with", R.version.string), "func,x,p1,p2,p3,expected", lines),
           "tests/data/prob_ref.csv")
cat(sprintf("%d rows written\n", nrow(out)))
for (f in names(dropped)) if (dropped[[f]] > 0) cat(sprintf("dropped %d %s points (R's quantile not accurate enough)\n", dropped[[f]], f))
