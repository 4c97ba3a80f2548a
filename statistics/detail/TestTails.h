// Shared steps of the two-sample, rank and goodness-of-fit tests: checking the hypothesis type
// and Alpha, the decision, and the Student tail with real degrees of freedom.
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>

#include <tesmora/Math387.h>
#include <tesmora/Statistics.h>

namespace Tesmora::detail {

// Whether hType names a hypothesis type, read from its storage as an integer (loading an
// out-of-range value as the enumeration type is itself undefined).
inline bool ValidHypothesisType(const THypothesisType& hType) {
    std::underlying_type_t<THypothesisType> raw;
    std::memcpy(&raw, &hType, sizeof raw);
    return raw == htTwoTailed || raw == htRightTailed || raw == htLeftTailed;
}

// Significance capped at 1, NaN made the library's NaN, and the decision at Alpha.
inline THypothesisResult DecideAt(double& Signif, double Alpha) {
    if (Signif > 1) Signif = 1;
    if (std::isnan(Signif)) {
        Signif = NAN;
        return hrNan;
    }
    return Signif <= Alpha ? hrReject : hrNotReject;
}

// P(T > t) for Student's t with Nu > 0 real degrees of freedom, from the incomplete beta
// function on whichever side keeps its argument exact: x = ν/(ν + t²) below ½, 1 − x = t²/(ν + t²)
// above. Relative accuracy that of the beta tail, down to the smallest doubles.
double StudentUpper(double t, double Nu);
// The t with StudentUpper(t, Nu) = q, 0 < q < 1.
double StudentUpperInv(double q, double Nu);

// P(Z > z) for the standard normal.
inline double NormalUpper(double z) { return NormalCCDF(z, 0, 1); }

}  // namespace Tesmora::detail
