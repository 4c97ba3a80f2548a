#!/usr/bin/env Rscript
# Reference values for the wizards' reports (tests/editors/Wizards_test.cpp).
#
# Run from the repository root:  Rscript scripts/refdata/wizard_ref.R
# Writes tests/data/wizard_ref.csv with columns  name,i,value  (17 significant digits).
#
# Data: NIST's Longley set as it stands in data/nist/linreg/Longley.dat (lines 61 to 76:
# y x1 ... x6; R's own longley data are scaled differently, so the file is read, not the
# built-in set).
#   lm_coef,i / lm_se,i / lm_lwr,i / lm_upr,i   lm(y ~ x1 + ... + x6): coefficients (intercept
#                                               first), standard errors, 95 % confint ends
#   lm_stat,0..4                                residual variance (sigma^2), R^2, adjusted R^2,
#                                               F, the p-value of F
#   lm_resid,i                                  residuals
#   lm_dw,0                                     Durbin-Watson sum (e[t] - e[t-1])^2 / sum e^2
#   lm_dw_r1,0                                  2 (1 - r1), r1 = sum e[t] e[t+1] / sum e^2
#   lm_t,i / lm_p,i                             summary(lm)'s t value and Pr(>|t|)
#   lm_acf,k                                    sum e[t] e[t+k] / sum e^2, k = 1 ... 10
#   pcacov_eig,k / pcacor_eig,k                 prcomp(x1..x6)$sdev^2, with scale. = TRUE
#   pcacov_pct,k / pcacor_pct,k                 100 eig / sum(eig)
#   desc_mean,j / desc_sd,j                     column means and standard deviations of
#                                               x1..x6 and y (j = 6)
#   cor_xy,i*7+j                                cor(cbind(x1..x6, y))
options(warn = 1)
lines <- readLines("data/nist/linreg/Longley.dat")
d <- read.table(text = lines[61:76], col.names = c("y", paste0("x", 1:6)))
x <- as.matrix(d[, 2:7])

rows <- list()
add <- function(name, v) {
  rows[[length(rows) + 1]] <<- data.frame(name = name, i = seq_along(v) - 1, value = sprintf("%.17g", v))
}

fit <- lm(y ~ x1 + x2 + x3 + x4 + x5 + x6, data = d)
s <- summary(fit)
ci <- confint(fit, level = 0.95)
add("lm_coef", coef(fit))
add("lm_se", s$coefficients[, 2])
add("lm_lwr", ci[, 1])
add("lm_upr", ci[, 2])
f <- s$fstatistic
add("lm_stat", c(s$sigma^2, s$r.squared, s$adj.r.squared, f[["value"]],
                 pf(f[["value"]], f[["numdf"]], f[["dendf"]], lower.tail = FALSE)))
e <- residuals(fit)
add("lm_resid", e)
acf_k <- sapply(1:10, function(k) sum(e[1:(length(e) - k)] * e[(1 + k):length(e)]) / sum(e^2))
add("lm_acf", acf_k)
add("lm_dw", sum(diff(e)^2) / sum(e^2))
add("lm_dw_r1", 2 * (1 - acf_k[1]))
add("lm_t", s$coefficients[, 3])
add("lm_p", s$coefficients[, 4])

pcov <- prcomp(x)
pcor <- prcomp(x, scale. = TRUE)
add("pcacov_eig", pcov$sdev^2)
add("pcacor_eig", pcor$sdev^2)
add("pcacov_pct", 100 * pcov$sdev^2 / sum(pcov$sdev^2))
add("pcacor_pct", 100 * pcor$sdev^2 / sum(pcor$sdev^2))

xy <- cbind(x, y = d$y)
add("desc_mean", colMeans(xy))
add("desc_sd", apply(xy, 2, sd))
add("cor_xy", as.vector(t(cor(xy))))

out <- do.call(rbind, rows)
write.csv(out, "tests/data/wizard_ref.csv", row.names = FALSE, quote = FALSE)
cat("wrote", nrow(out), "rows to tests/data/wizard_ref.csv\n")
