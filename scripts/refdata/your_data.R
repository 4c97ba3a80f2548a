# Reference output of examples/your_data on examples/data/houses.csv, computed by R.
# Quartiles are R's type 5 (sorted values at (k - 0.5)/n, joined by straight lines), the
# definition the library's Percentile uses; the rest is R's mean, sd, cor and lm.
# Run from the tree's root:  Rscript scripts/refdata/your_data.R > tests/data/your_data_ref.txt
d <- read.csv("examples/data/houses.csv", check.names = FALSE, na.strings = c("", "NA"))
numbers <- c("price", "area (m², living)", "rooms", "age, years")
f <- function(x) sprintf("%.10g", x)
for (name in numbers) {
  x <- d[[name]]
  v <- x[!is.na(x)]
  q <- quantile(v, c(0.25, 0.5, 0.75), type = 5, names = FALSE)
  cat(sprintf("%s: n %d, missing %d, mean %s, sd %s, quartiles %s %s %s\n", name, length(v), sum(is.na(x)),
              f(mean(v)), f(sd(v)), f(q[1]), f(q[2]), f(q[3])))
}
kept <- na.omit(d[numbers])
r <- cor(kept)
cat(sprintf("complete rows %d of %d; correlation with price %s %s %s\n", nrow(kept), nrow(d), f(r[1, 2]), f(r[1, 3]),
            f(r[1, 4])))
fit <- lm(kept[[1]] ~ kept[[2]] + kept[[3]] + kept[[4]])
b <- coef(fit)
cat(sprintf("price = %s + %s area + %s rooms + %s age; R2 %s\n", f(b[1]), f(b[2]), f(b[3]), f(b[4]),
            f(summary(fit)$r.squared)))
