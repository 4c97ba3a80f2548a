// Ranking with ties and the exact null distribution of the signed-rank statistic, shared by
// the signed-rank test and its tests.
#pragma once

#include <tesmora/Pellaro.h>

namespace Tesmora::detail {

// Ranks of Values (1-based, ties given their average rank), stored at each value's input
// position in Ranks, and the tie term T = Σ (t³ − t)/2 over runs of t equal values. Values is
// left sorted ascending. An empty Values leaves Ranks and TieTerm untouched.
void RankWithTies(TVec& Values, TVec& Ranks, double& TieTerm);

// Null distribution of T⁺, the sum of a random subset of the ranks 1 … n (each rank in or out
// with probability ½): Lower(w) = P(T⁺ ≤ w), Upper(w) = P(T⁺ ≥ w). Counts by the recurrence
// c_k(s) = c_(k−1)(s) + c_(k−1)(s − k) over n(n + 1)/2 + 1 sums; exact in doubles up to n = 50.
class TSignedRankNull {
public:
    explicit TSignedRankNull(int n);
    double Lower(double w) const;
    double Upper(double w) const;

private:
    int FMaxSum;
    double FTotal;
    TVecTemp FCounts;
};

}  // namespace Tesmora::detail
