"""pandas peer of bench/pellaro/delimited_bench.cpp: pandas.read_csv of 10^6 rows x 10 numeric
columns (about 90 MB). Makes the file when it is missing, with the same bytes as the C++ side
("%.4f", header c1 ... c10), in the temporary directory. Prints "name seconds_per_op", the best of
REPEATS reads (each includes freeing the frame it made)."""
import os
import tempfile
import timeit

import numpy as np
import pandas as pd

ROWS, COLS, REPEATS = 1_000_000, 10, 5
path = os.path.join(tempfile.gettempdir(), "tesmora_delimited_1000000x10.csv")
if not os.path.exists(path):
    i = np.arange(ROWS, dtype=np.int64)[:, None]
    j = np.arange(COLS, dtype=np.int64)[None, :]
    values = ((i * 7919 + j * 104729) % 1000003) / 997.0
    np.savetxt(path + ".part", values, fmt="%.4f", delimiter=",", header=",".join(f"c{k + 1}" for k in range(COLS)),
               comments="")
    os.replace(path + ".part", path)

seconds = min(timeit.repeat(lambda: pd.read_csv(path), number=1, repeat=REPEATS))
print(f"ReadDelimited/1000000x10 {seconds:.6g}")
