// Progress lines of the minimizers: the counter and the one-significant-digit fixed format.
//
// The fixed format rounds the decimal expansion of the value half away from zero at the later
// of two positions: its leading digit, or the last of the requested decimals. The expansion is
// taken to 21 significant digits (snprintf, correctly rounded), enough to decide every rounding
// of a double at one significant digit.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <tesmora/Math387.h>
#include <tesmora/Optimization.h>
#include "detail/Progress.h"

namespace Tesmora::detail {

int ProgressDecimals(double Tol) {
    const double d = std::fabs(std::log10(Tol));
    if (std::isnan(d)) return 0;
    if (d > 18) return 18;
    return static_cast<int>(std::nearbyint(d));
}

std::string FormatFixedPrecision1(double Value, int Decimals) {
    if (std::isnan(Value)) return "NAN";
    if (std::isinf(Value)) return Value > 0 ? "INF" : "-INF";
    if (Decimals < 0) Decimals = 0;
    if (Decimals > 18) Decimals = 18;

    int digit = 0;     // the one kept digit, 0 when the value rounds to zero
    int exponent = 0;  // its power of ten
    if (Value != 0) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.20e", std::fabs(Value));
        // buf: "D.DDDDDDDDDDDDDDDDDDDDe[+-]XX"
        const int leading = buf[0] - '0';
        const int next = buf[2] - '0';
        const int e = std::atoi(buf + 23);
        if (e >= -Decimals) {
            digit = leading + (next >= 5 ? 1 : 0);
            exponent = e;
            if (digit == 10) {
                digit = 1;
                ++exponent;
            }
        } else if (e == -Decimals - 1 && leading >= 5) {
            digit = 1;
            exponent = -Decimals;
        }
    }

    const char sep = DecimalSeparator();
    std::string s;
    if (digit != 0 && Value < 0) s += '-';
    if (digit != 0 && exponent >= 1) {
        s += static_cast<char>('0' + digit);
        s += 'E';
        s += std::to_string(exponent);
        return s;
    }
    s += static_cast<char>('0' + (exponent == 0 ? digit : 0));
    if (Decimals > 0) {
        s += sep;
        for (int k = 1; k <= Decimals; ++k) s += static_cast<char>('0' + (digit != 0 && exponent == -k ? digit : 0));
    }
    return s;
}

std::string ProgressCounter(int Iteration) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%04d      ", Iteration);
    return buf;
}

}  // namespace Tesmora::detail

namespace Tesmora {

const char* MinStopCaption(TMinStop Stop) {
    switch (Stop) {
    case msConvergedObjective: return "converged on the objective";
    case msConvergedStep: return "converged on the step";
    case msConvergedGradient: return "converged on the gradient";
    case msIterationLimit: return "iteration limit";
    case msNoProgress: return "no progress";
    case msNonFinite: return "non-finite objective or derivatives";
    }
    return "";
}

}  // namespace Tesmora
