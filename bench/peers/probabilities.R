# R peers of bench/pellaro/probabilities_bench.cpp: the same functions on 10^6 uniform points
# over the same ranges. Prints "name seconds_per_op", one op = all 10^6 points
# (ns per point = seconds_per_op * 1e3).
set.seed(7)
N <- 1e6
best <- function(expr, repeat_ = 3) {
  f <- substitute(expr)
  env <- parent.frame()
  min(sapply(seq_len(repeat_), function(i) system.time(eval(f, env))[["elapsed"]]))
}
report <- function(name, seconds) cat(sprintf("%s/1000000 %.6g\n", name, seconds))

x6 <- runif(N, -6, 6); p <- runif(N); x30 <- runif(N, 0, 30); x8 <- runif(N, 0, 8); x1 <- runif(N)
report("NormalCDF", best(pnorm(x6)))
report("NormalCDFInv", best(qnorm(p)))
report("StudentCDF", best(pt(x6, 10)))
report("StudentCDFInv", best(qt(p, 10)))
report("ChiSquareCDF", best(pchisq(x30, 5)))
report("ChiSquareCDFInv", best(qchisq(p, 5)))
report("FCDF", best(pf(x8, 5, 10)))
report("FCDFInv", best(qf(p, 5, 10)))
report("BetaCDF", best(pbeta(x1, 2.5, 4)))
report("BetaCDFInv", best(qbeta(p, 2.5, 4)))
report("GammaCDF", best(pgamma(x30, 3, scale = 2)))
report("GammaCDFInv", best(qgamma(p, 3, scale = 2)))
xg <- runif(N, 1e14 - 5e7, 1e14 + 5e7)
report("GammaCCDFShape1e14", best(pgamma(xg, 1e14, lower.tail = FALSE)))
report("GammaCCDFInvShape1e12", best(qgamma(p, 1e12, lower.tail = FALSE)))
report("GammaCCDFInvShape1e308", best(qgamma(p, 1e308, lower.tail = FALSE)))
report("BetaCCDFInvShape1e300", best(qbeta(p, 1e300, 1, lower.tail = FALSE)))
xl <- runif(N, -60, 6); xk <- runif(N, 0, 3000)
report("NormalLogCDF", best(pnorm(xl, log.p = TRUE)))
report("GammaLogCCDF", best(pgamma(xk, 3, scale = 2, lower.tail = FALSE, log.p = TRUE)))
report("BetaLogCDF", best(pbeta(x1, 2.5, 4, log.p = TRUE)))

# Vector overloads; Weibull(a, b) with CDF 1 - exp(-a x^b) is R's shape b, scale a^(-1/b).
x3 <- runif(N, 0, 3)
wscale <- 2^(-1 / 1.5)
report("VecBetaPDF", best(dbeta(x1, 2.5, 4)))
report("VecGammaPDF", best(dgamma(x30, 3, scale = 2)))
report("VecWeibullPDF", best(dweibull(x3, 1.5, wscale)))
report("VecWeibullCDFInv", best(qweibull(p, 1.5, wscale)))
report("VecHypGeometricCDFInv", best(qhyper(p, 30, 70, 20)))
report("VecNormalCDFInv", best(qnorm(p)))
nu1 <- floor(runif(N, 1, 51)); nu2 <- floor(runif(N, 1, 51))
report("VecFCDFInv", best(qf(0.95, nu1, nu2)))
