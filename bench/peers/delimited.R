# R peer of bench/pellaro/delimited_bench.cpp: read.csv of 10^6 rows x 10 numeric columns (about
# 90 MB), the file the C++ or pandas side made (made here when missing, with the same bytes).
# Prints "name seconds_per_op", the best of three reads.
path <- file.path(Sys.getenv("TMPDIR", "/tmp"), "tesmora_delimited_1000000x10.csv")
if (!file.exists(path)) {
  i <- 0:(1e6 - 1)
  cols <- lapply(0:9, function(j) sprintf("%.4f", ((i * 7919 + j * 104729) %% 1000003) / 997))
  names(cols) <- paste0("c", 1:10)
  write.table(as.data.frame(cols), paste0(path, ".part"), sep = ",", quote = FALSE, row.names = FALSE)
  file.rename(paste0(path, ".part"), path)
}
best <- min(sapply(1:3, function(k) system.time(read.csv(path))[["elapsed"]]))
cat(sprintf("ReadDelimited/1000000x10 %.6g\n", best))
