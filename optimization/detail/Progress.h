// Progress lines of the minimizers.
#pragma once

#include <string>

#include <tesmora/Optimization.h>

namespace Tesmora::detail {

// Fills Outcome (when given) with how a minimizer ended.
inline void Report(TMinOutcome* Outcome, TMinStop Stop, int Iterations, long long Evaluations, double FMin) {
    if (Outcome == nullptr) return;
    Outcome->Stop = Stop;
    Outcome->Iterations = Iterations;
    Outcome->Evaluations = Evaluations;
    Outcome->FMin = FMin;
}

// d = |log10(Tol)| rounded to the nearest integer (halves to even), limited to 0..18; a zero or
// non-finite Tol gives 18 resp. 0.
int ProgressDecimals(double Tol);

// Value with one significant digit and Decimals digits after the point, the point being
// DecimalSeparator(): 5.678 -> "6.000" (3 decimals), 0.0123 -> "0.0100", 0.004 -> "0.00"
// (2 decimals). Rounding is half away from zero. A value that rounds to ten or more is
// written in scientific form, digit, "E" and exponent: 123.4 -> "1E2". NaN and infinities give
// "NAN", "INF", "-INF"; a value that rounds to zero has no sign.
std::string FormatFixedPrecision1(double Value, int Decimals);

// The counter with at least four digits, zero-padded ("0001"), followed by six blanks.
std::string ProgressCounter(int Iteration);

}  // namespace Tesmora::detail
