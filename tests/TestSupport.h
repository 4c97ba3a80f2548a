// Helpers shared by the test suites.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include <tesmora/Exception.h>
#include <tesmora/Pellaro.h>

namespace Tesmora::Testing {

// Runs f and returns the library exception's message, or "" when nothing was raised.
inline std::string RaisedMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

// A real vector or a real Rows x Cols matrix (values row after row) from a literal.
inline TVec Vec(std::initializer_list<double> v) {
    TVec r;
    r.SetIt(false, v);
    return r;
}
inline TMtx Mtx(int Rows, int Cols, std::initializer_list<double> v) {
    TMtx m;
    m.SetIt(Rows, Cols, false, v);
    return m;
}

// A Rows x Cols matrix of correlated columns (column j scales a moving average of uniforms by
// j + 1) around Offset, from a small deterministic generator whose state Seed carries on.
inline TMtx CorrelatedColumns(int Rows, int Cols, double Offset, std::uint64_t& Seed) {
    auto uniform = [&Seed] {
        Seed = Seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(Seed >> 11) * 0x1p-53;
    };
    TMtx m;
    m.Size(Rows, Cols, false);
    for (int i = 0; i < Rows; ++i) {
        double prev = uniform();
        for (int j = 0; j < Cols; ++j) {
            const double u = uniform();
            m.Values(i)[j] = Offset + (j + 1) * (u + prev / 2);
            prev = u;
        }
    }
    return m;
}

}  // namespace Tesmora::Testing
