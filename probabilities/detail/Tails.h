// The pair of complementary tail probabilities every distribution function of the unit works
// with, and the rule for turning a probability p into the pair used by the quantile searches.
//
// Only one member of a pair is ever computed directly (the one the series or continued fraction
// delivers); the other is 1 minus it. Keeping both lets a caller read the lower tail where it is
// small (so no digits are lost in 1 − x for x close to 1) and the upper tail likewise.
#pragma once

namespace Tesmora::detail {

struct TTailPair {
    double Lower;  // P(X ≤ x)
    double Upper;  // P(X > x)
};

inline TTailPair MakeTails(double Lower, double Upper) { return TTailPair{Lower, Upper}; }

// Target of a quantile search: p and 1 − p. 1 − p is exact for p ≥ 0.5 (Sterbenz), which is
// where it is used; a search works on whichever of the two is at most 0.5.
inline TTailPair TargetFromP(double p) { return TTailPair{p, 1.0 - p}; }
// The same for an upper-tail probability q: 1 − q and q, 1 − q exact for q ≥ 0.5.
inline TTailPair TargetFromQ(double q) { return TTailPair{1.0 - q, q}; }

}  // namespace Tesmora::detail
