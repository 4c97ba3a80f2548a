// The data and the R reference values shared by the covariance and principal-component suites
// (tests/data/cov_ref.csv, made by scripts/refdata/cov_ref.R, which states the recurrence).
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include <tesmora/Pellaro.h>

namespace Tesmora::Testing {

inline constexpr int CovRefRows = 100000;
inline constexpr int CovRefCols = 20;

// X of the reference script, plus Offset (rounded once to double, as R does).
inline void CovRefMatrix(TMtx& X, double Offset = 0) {
    const int n = CovRefRows;
    const int p = CovRefCols;
    TMtx u;
    u.Size(n, p, false);
    std::uint64_t s = 12345;
    for (int k = 0; k < n * p; ++k) {
        s = (69069 * s + 1) % 4294967296ULL;
        u.Values1D()[k] = static_cast<double>(s) / 4294967296.0;
    }
    X.Size(n, p, false);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) {
            const int prev = j == 0 ? p - 1 : j - 1;
            X.Values(i)[j] = Offset + (j + 1) * (u.Values(i)[j] + u.Values(i)[prev] / 2);
        }
}

// what -> (i, j) -> value
using TCovRef = std::map<std::string, std::map<std::pair<int, int>, double>>;

inline TCovRef LoadCovRef() {
    TCovRef ref;
    std::ifstream in(std::string(TESMORA_TEST_DATA) + "/cov_ref.csv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::stringstream ss(line);
        std::string what, i, j, v;
        std::getline(ss, what, ',');
        std::getline(ss, i, ',');
        std::getline(ss, j, ',');
        std::getline(ss, v, ',');
        ref[what][{std::stoi(i), std::stoi(j)}] = std::stod(v);
    }
    return ref;
}

}  // namespace Tesmora::Testing
