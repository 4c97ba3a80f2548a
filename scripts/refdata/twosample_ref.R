#!/usr/bin/env Rscript
# Reference values for the two-sample, rank, goodness-of-fit, contingency and rank-correlation
# tests (tests/statistics/TwoSample_test.cpp and its neighbours).
#
# Run from the repository root:  Rscript scripts/refdata/twosample_ref.R
# Writes tests/data/twosample_ref.csv, one row per case:
#   name,test,alt,opt,mix,x,y,stat,p,lo,hi
# x and y describe the data, so the tests rebuild it bit for bit:
#   gen:n:seed:levels:scale:shift  n values from the Park–Miller generator s <- 48271·s mod (2³¹ − 1)
#                                  started at seed, u = s/(2³¹ − 1); levels > 0 gives floor(u·levels)
#                                  (ties), else u; the value is v·scale + shift
#   lit:a;b;c                      the literal values
# opt and mix are per test: t (1 = pooled), Kruskal–Wallis (groups k; group of value i is i mod k,
# whose value gains mix·group), tables (the number of columns), correlations (y gains mix·x).
# Values where R's own significance is formed as 1 − CDF and loses its digits (tiny exact
# Kolmogorov–Smirnov and Kendall tails) are replaced by exact ones from
# scripts/refdata/twosample_exact.py (tests/data/twosample_exact.csv).

options(warn = -1)
cache <- new.env()
gen <- function(n, seed, levels, scale, shift) {
  key <- paste(n, seed)
  if (!is.null(cache[[key]])) { u <- cache[[key]]; v <- if (levels > 0) floor(u * levels) else u; return(v * scale + shift) }
  u <- numeric(n); s <- seed
  for (i in seq_len(n)) { s <- (48271 * s) %% 2147483647; u[i] <- s / 2147483647 }
  assign(key, u, envir = cache)
  v <- if (levels > 0) floor(u * levels) else u
  v * scale + shift
}
draw_sample <- function(s) {
  f <- strsplit(s, ":", fixed = TRUE)[[1]]
  if (f[1] == "lit") return(as.numeric(strsplit(f[2], ";", fixed = TRUE)[[1]]))
  gen(as.numeric(f[2]), as.numeric(f[3]), as.numeric(f[4]), as.numeric(f[5]), as.numeric(f[6]))
}
g17 <- function(v) if (is.null(v) || length(v) == 0) "nan" else sprintf("%.17g", v)
rows <- list()
add <- function(name, test, alt, opt, mix, x, y, stat, p, lo = NaN, hi = NaN) {
  rows[[length(rows) + 1]] <<- data.frame(name = name, test = test, alt = alt, opt = g17(opt), mix = g17(mix),
                                          x = x, y = y, stat = g17(stat), p = g17(p), lo = g17(lo), hi = g17(hi))
}
alts <- c("two.sided", "greater", "less")
G <- function(n, seed, levels = 0, scale = 1, shift = 0)
  sprintf("gen:%d:%d:%d:%.17g:%.17g", as.integer(n), as.integer(seed), as.integer(levels), scale, shift)

# ---------------------------------------------------------------- two-sample t
tcases <- list(
  c("t/small", G(2, 11), G(2, 12, 0, 1, 0.5)),
  c("t/unequal", G(12, 21, 0, 1), G(9, 22, 0, 3, 0.3)),
  c("t/mid", G(30, 31), G(25, 32, 0, 0.5, 0.1)),
  c("t/large", G(100000, 41), G(90000, 42, 0, 1, 0.004)),
  c("t/tiny", G(100000, 51), G(100000, 52, 0, 1.2, 0.04)),
  c("t/ties", G(40, 61, 5), G(35, 62, 5, 1, 1)),
  c("t/small1e-20", G(100000, 53), G(100000, 54, 0, 1, 0.012)),
  c("t/small1e-260", G(100000, 55), G(100000, 56, 0, 1, 0.045)))
for (cs in tcases) for (pooled in c(0, 1)) for (a in alts) for (level in c(0.95, 0.9)) {
  x <- draw_sample(cs[2]); y <- draw_sample(cs[3])
  r <- t.test(x, y, var.equal = pooled == 1, alternative = a, conf.level = level)
  add(sprintf("%s/%d/%s/%.2f", cs[1], pooled, a, level), "tTest2", a, pooled, 1 - level, cs[2], cs[3],
      r$statistic, r$p.value, r$conf.int[1], r$conf.int[2])
}

# ---------------------------------------------------------------- Mann–Whitney
wcases <- list(
  c("mw/2x3", G(2, 71), G(3, 72)),
  c("mw/exact", G(10, 73), G(12, 74, 0, 1, 0.3)),
  c("mw/exact49", G(49, 75), G(49, 76, 0, 1, 0.45)),
  c("mw/separated", G(49, 77), G(48, 78, 0, 1, 1)),
  c("mw/normal", G(60, 79), G(70, 80, 0, 1, 0.1)),
  c("mw/ties", G(20, 81, 5), G(30, 82, 5)),
  c("mw/tiesbig", G(100000, 83, 50), G(100000, 84, 50, 1, 1)),
  c("mw/tiny", G(5000, 85), G(5000, 86, 0, 1, 0.3)))
for (cs in wcases) for (a in alts) {
  r <- wilcox.test(draw_sample(cs[2]), draw_sample(cs[3]), alternative = a)
  add(sprintf("%s/%s", cs[1], a), "MannWhitney", a, 0, 0, cs[2], cs[3], r$statistic, r$p.value)
}

# ---------------------------------------------------------------- Kruskal–Wallis
kcases <- list(
  c("kw/three", G(30, 91, 6), 3, 0.5),
  c("kw/continuous", G(25, 92), 4, 0.1),
  c("kw/two", G(7, 93), 2, 0),
  c("kw/large", G(100000, 94, 100), 4, 2),
  c("kw/tiny", G(3000, 95), 5, 0.2))
for (cs in kcases) {
  x <- draw_sample(cs[2]); k <- as.numeric(cs[3]); g <- (seq_along(x) - 1) %% k
  x <- x + as.numeric(cs[4]) * g
  r <- kruskal.test(x, g)
  add(cs[1], "KruskalWallis", "two.sided", k, as.numeric(cs[4]), cs[2], "", r$statistic, r$p.value)
}
# Matrix form: value i of the generated sample fills column-major an r x k matrix (column = group).
for (cs in list(c("kwm/4x3", G(12, 96, 4), 3), c("kwm/10x5", G(50, 97), 5))) {
  x <- draw_sample(cs[2]); k <- as.numeric(cs[3]); m <- matrix(x, ncol = k)
  r <- kruskal.test(as.data.frame(m))
  add(cs[1], "KruskalWallisMtx", "two.sided", k, 0, cs[2], "", r$statistic, r$p.value)
}

# ---------------------------------------------------------------- Kolmogorov–Smirnov
ks1 <- list(
  c("ks/exact20", G(20, 101), "punif"),
  c("ks/exact99", G(99, 102, 0, 1, 0.03), "punif"),
  c("ks/exact5", G(5, 103, 0, 0.3, 0.65), "punif"),
  c("ks/exact12far", G(12, 104, 0, 0.2, 0.75), "punif"),
  c("ks/exact60far", G(60, 109, 0, 0.3, 0.69), "punif"),
  c("ks/asym150", G(150, 105, 0, 1, 0.02), "punif"),
  c("ks/asymbig", G(100000, 106, 0, 1, 0.003), "punif"),
  c("ks/ties", G(50, 107, 20, 0.05, 0), "punif"),
  c("ks/normal", G(40, 108, 0, 4, -2), "pnorm"))
for (cs in ks1) for (a in alts) {
  x <- draw_sample(cs[2])
  r <- ks.test(x, cs[3], alternative = a)
  add(sprintf("%s/%s", cs[1], a), "KSTest", a, if (cs[3] == "pnorm") 1 else 0, 0, cs[2], "", r$statistic, r$p.value)
}
ks2 <- list(
  c("ks2/10x15", G(10, 111), G(15, 112, 0, 1, 0.2)),
  c("ks2/ties", G(40, 113, 30), G(60, 114, 30, 1, 3)),
  c("ks2/99x100", G(99, 115), G(100, 116, 0, 1, 0.25)),
  c("ks2/far", G(30, 117), G(40, 118, 0, 1, 0.8)),
  c("ks2/asym", G(100, 119), G(200, 120, 0, 1, 0.1)),
  c("ks2/big", G(100000, 121), G(100000, 122, 0, 1, 0.01)),
  c("ks2/bigtiny", G(100000, 123), G(100000, 124, 0, 1, 0.03)))
for (cs in ks2) for (a in alts) {
  r <- ks.test(draw_sample(cs[2]), draw_sample(cs[3]), alternative = a)
  add(sprintf("%s/%s", cs[1], a), "KSTest2", a, 0, 0, cs[2], cs[3], r$statistic, r$p.value)
}

message("ks done")
# ---------------------------------------------------------------- contingency tables
L <- function(v) paste0("lit:", paste(sprintf("%.17g", v), collapse = ";"))
tables <- list(
  list("chi/2x2", c(12, 5, 7, 15), 2),
  list("chi/3x4", c(20, 15, 30, 12, 8, 22, 17, 9, 14, 11, 25, 19), 4),
  list("chi/tiny", c(900, 100, 50, 120, 870, 60, 40, 80, 950), 3),
  list("chi/small", c(3, 1, 1, 3), 2),
  list("chi/1e-71", c(700, 300, 300, 700), 2),
  list("chi/1e-219", c(1500, 500, 500, 1500), 2))
for (tb in tables) for (yates in c(0, 1)) {
  m <- matrix(tb[[2]], ncol = tb[[3]], byrow = TRUE)
  r <- chisq.test(m, correct = yates == 1)
  add(sprintf("%s/%d", tb[[1]], yates), "ChiSquareTest", "two.sided", tb[[3]], yates, L(tb[[2]]), "",
      r$statistic, r$p.value, r$parameter)
}
gof <- list(list("gof/dice", c(16, 18, 16, 14, 12, 24), rep(1 / 6, 6)),
            list("gof/skewed", c(520, 280, 150, 50), c(0.4, 0.3, 0.2, 0.1)),
            list("gof/tiny", c(900, 50, 50), c(0.5, 0.25, 0.25)))
for (gf in gof) {
  r <- chisq.test(gf[[2]], p = gf[[3]])
  add(gf[[1]], "ChiSquareGof", "two.sided", 0, 0, L(gf[[2]]), L(gf[[3]]), r$statistic, r$p.value, r$parameter)
}
fcases <- list(list("fisher/small", c(3, 1, 1, 3)), list("fisher/tea", c(10, 2, 3, 15)),
               list("fisher/large", c(500, 100, 90, 600)), list("fisher/zero", c(0, 5, 5, 0)),
               list("fisher/uneven", c(1, 30, 12, 4)), list("fisher/huge", c(20000, 15000, 14000, 21000)))
for (fc in fcases) for (a in alts) {
  m <- matrix(fc[[2]], 2, byrow = TRUE)
  add(sprintf("%s/%s", fc[[1]], a), "FisherExact", a, 2, 0, L(fc[[2]]), "", NaN,
      fisher.test(m, alternative = a)$p.value)
}

# ---------------------------------------------------------------- rank correlations
# Spearman: R's exact branch enumerates up to 9 pairs; from 10 on its default is an Edgeworth
# series (an approximation, not an exact value), so the references there are its t
# approximation, the one the library uses.
ccases <- list(
  c("rho/5", G(5, 131), G(5, 132), 0),
  c("rho/9", G(9, 133), G(9, 134), 0.5),
  c("rho/9ties", G(9, 135, 4), G(9, 136, 4), 0.3),
  c("rho/30", G(30, 137), G(30, 138), 0.2),
  c("rho/big", G(100000, 139, 1000), G(100000, 140, 1000), 0.015625),
  c("rho/perfect", G(8, 141), G(8, 142, 0, 1e-6), 1),
  c("rho/tiny", G(20000, 143), G(20000, 144), 0.125))
message("spearman")
for (cs in ccases) for (a in alts) {
  x <- draw_sample(cs[2]); y <- draw_sample(cs[3]) + as.numeric(cs[4]) * x
  r <- cor.test(x, y, method = "spearman", alternative = a, exact = if (length(x) <= 9) NULL else FALSE)
  add(sprintf("%s/%s", cs[1], a), "SpearmanCorr", a, 0, as.numeric(cs[4]), cs[2], cs[3], r$estimate, r$p.value)
}
kcases <- list(
  c("tau/4", G(4, 151), G(4, 152), 0),
  c("tau/10", G(10, 153), G(10, 154), 0.5),
  c("tau/49", G(49, 155), G(49, 156), 0.3),
  c("tau/near", G(40, 157), G(40, 158, 0, 0.01), 1),
  c("tau/ties", G(60, 159, 8), G(60, 160, 6), 1),
  c("tau/big", G(100000, 161, 500), G(100000, 162, 500), 0.03125))
# R's Kendall count is quadratic: one call per case, the one-sided normal tails from its z.
for (cs in kcases) {
  x <- draw_sample(cs[2]); y <- draw_sample(cs[3]) + as.numeric(cs[4]) * x
  r <- cor.test(x, y, method = "kendall")
  for (a in alts) {
    p <- if (names(r$statistic) == "z") switch(a, two.sided = r$p.value, greater = pnorm(r$statistic, lower.tail = FALSE),
                                             less = pnorm(r$statistic))
         else cor.test(x, y, method = "kendall", alternative = a)$p.value
    add(sprintf("%s/%s", cs[1], a), "KendallTau", a, 0, as.numeric(cs[4]), cs[2], cs[3], r$estimate, p)
  }
  message(cs[1])
}

out <- do.call(rbind, rows)
write.csv(out, "tests/data/twosample_ref.csv", row.names = FALSE, quote = FALSE)
