# R peers of bench/korrib/twosample_bench.cpp: the same tests on the same kind of data (the rank
# tests on values rounded to 0.01, so with ties). Prints "name seconds_per_op".
set.seed(3)
N <- 1e5
best <- function(expr, repeat_ = 5) {
  f <- substitute(expr)
  env <- parent.frame()
  min(sapply(seq_len(repeat_), function(i) system.time(eval(f, env))[["elapsed"]]))
}
report <- function(name, seconds) cat(sprintf("%s %.6g\n", name, seconds))
tied <- function(mean = 0) round((rnorm(N) + mean) / 0.01) * 0.01

x <- rnorm(N); y <- rnorm(N) + 0.01
report("tTest2/Welch/100000", best(t.test(x, y)))
a <- tied(); b <- tied(0.01)
report("MannWhitney/ties/100000", best(wilcox.test(a, b)))
k <- tied(); g <- (seq_len(N) - 1) %% 4
report("KruskalWallis/ties/100000", best(kruskal.test(k, g)))
s <- rnorm(N)
report("KSTest/100000", best(ks.test(s, "pnorm")))
report("KSTest2/100000", best(ks.test(x, y)))
t <- matrix(rpois(N, 20), 100, 1000)
report("ChiSquareTest/100x1000", best(chisq.test(t, correct = FALSE)))
f <- matrix(c(25500, 24600, 24500, 25400), 2)
report("FisherExact/100000", best(fisher.test(f)))
c <- tied(); d <- tied()
report("SpearmanCorr/ties/100000", best(cor.test(c, d, method = "spearman", exact = FALSE)))
# R's Kendall count visits every pair (quadratic): one timing is enough.
report("KendallTau/ties/100000", best(cor.test(c, d, method = "kendall"), 1))
