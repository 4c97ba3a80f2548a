#!/usr/bin/env Rscript
# Reference statistics of nonlinear fits for tests/statistics/NLinRegressStats_test.cpp.
#
# Run from the repository root:  Rscript scripts/refdata/nlin_ref.R
# Writes tests/data/nlin_ref.csv with rows  problem,field,index,value: for each problem the
# coefficients it is judged at (b), summary(nls)'s standard errors, t values and Pr(>|t|) (se, t,
# p), confint.default's Wald bounds (lo, hi), the residual sum of squares, residual standard error
# and degrees of freedom (rss, sigma, df). The NIST problems are judged at their certified values,
# read from data/nist/nonlin; the others are fitted here first (their data from the Park–Miller
# generator of twosample_ref.R: u = s/(2³¹ − 1), s <- 48271·s mod (2³¹ − 1)). The model's gradient
# comes from deriv(), so no difference quotient enters the references.

options(warn = -1, digits = 17)  # maxiter = 0 warns by design: the fit is judged where it stands
rows <- list()
add <- function(problem, field, index, value)
  rows[[length(rows) + 1]] <<- data.frame(problem = problem, field = field, index = index, value = sprintf("%.17g", value))

nist <- function(name) {
  lines <- readLines(file.path("data/nist/nonlin", paste0(name, ".dat")))
  par <- grep("^\\s*b[0-9]+\\s*=", lines, value = TRUE)
  cert <- sapply(strsplit(trimws(sub("^\\s*b[0-9]+\\s*=", "", par)), "\\s+"), function(f) as.numeric(f[3]))
  range <- as.numeric(regmatches(lines[grep("Data +\\(lines", lines)], gregexpr("[0-9]+", lines[grep("Data +\\(lines", lines)]))[[1]])
  d <- read.table(text = lines[range[1]:range[2]])
  list(b = cert, y = d[[1]], x = d[[2]])
}

judge <- function(problem, formula, b, x, y, w = NULL) {
  names(b) <- paste0("b", seq_along(b))
  g <- deriv(formula, names(b), function.arg = c(names(b), "x"))
  fn <- function(...) g(...)
  env <- list(x = x, y = y)
  args <- paste(names(b), collapse = ", ")
  f <- as.formula(sprintf("y ~ fn(%s, x)", args))
  fit <- if (is.null(w)) nls(f, data = env, start = as.list(b), control = nls.control(maxiter = 0, warnOnly = TRUE))
         else nls(f, data = env, start = as.list(b), weights = w, control = nls.control(maxiter = 0, warnOnly = TRUE))
  s <- summary(fit)
  stopifnot(all(coef(fit) == b))
  ci <- confint.default(fit)
  for (j in seq_along(b)) {
    add(problem, "b", j - 1, b[j])
    add(problem, "se", j - 1, s$coefficients[j, 2])
    add(problem, "t", j - 1, s$coefficients[j, 3])
    add(problem, "p", j - 1, s$coefficients[j, 4])
    add(problem, "lo", j - 1, ci[j, 1])
    add(problem, "hi", j - 1, ci[j, 2])
  }
  add(problem, "rss", 0, sum((if (is.null(w)) 1 else w) * resid(fit)^2))
  add(problem, "sigma", 0, s$sigma)
  add(problem, "df", 0, s$df[2])
}

models <- list(
  Misra1a = ~ b1 * (1 - exp(-b2 * x)),
  Chwirut2 = ~ exp(-b1 * x) / (b2 + b3 * x),
  DanWood = ~ b1 * x^b2,
  MGH09 = ~ b1 * (x^2 + x * b2) / (x^2 + x * b3 + b4),
  Rat43 = ~ b1 / ((1 + exp(b2 - b3 * x))^(1 / b4)),
  Eckerle4 = ~ (b1 / b2) * exp(-0.5 * ((x - b3) / b2)^2))
for (name in names(models)) {
  d <- nist(name)
  judge(name, models[[name]], d$b, d$x, d$y)
}

gen <- function(n, seed) {
  u <- numeric(n); s <- seed
  for (i in seq_len(n)) { s <- (48271 * s) %% 2147483647; u[i] <- s / 2147483647 }
  u
}
# Own problems: x = i/4 (i = 1 … n), y = model at the true coefficients + (u − ½)·noise.
own <- list(
  list("Logistic", ~ b1 / (1 + exp(-(x - b2) / b3)), c(10, 6, 1.5), 40, 201, 0.8, TRUE),
  list("MichaelisMenten", ~ b1 * x / (b2 + x), c(3.2, 1.7), 25, 202, 0.1, FALSE),
  list("TwoExp", ~ b1 * exp(-b2 * x) + b3 * exp(-b4 * x), c(5, 1.3, 2, 0.15), 60, 203, 0.05, FALSE))
for (o in own) {
  n <- o[[4]]; x <- (1:n) / 4
  truth <- o[[3]]; names(truth) <- paste0("b", seq_along(truth))
  y0 <- eval(o[[2]][[2]], c(as.list(truth), list(x = x)))
  y <- y0 + (gen(n, o[[5]]) - 0.5) * o[[6]]
  w <- if (o[[7]]) 1 + (1:n %% 3) else NULL
  form <- as.formula(paste("y ~", deparse(o[[2]][[2]])))
  fit <- if (is.null(w)) nls(form, data = list(x = x, y = y), start = as.list(truth))
         else nls(form, data = list(x = x, y = y), start = as.list(truth), weights = w)
  judge(o[[1]], o[[2]], unname(coef(fit)), x, y, w)
  for (i in seq_len(n)) add(o[[1]], "y", i - 1, y[i])
  if (!is.null(w)) for (i in seq_len(n)) add(o[[1]], "w", i - 1, w[i])
}

write.csv(do.call(rbind, rows), "tests/data/nlin_ref.csv", row.names = FALSE, quote = FALSE)
