// Kruskal–Wallis rank analysis of variance.
//
// Method. The pooled values are ranked (ties averaged); H = 12/(N(N + 1))·Σ n_g(R̄_g − (N + 1)/2)²,
// the sum of squares of the group mean ranks about their common mean (the same number as the
// textbook 12/(N(N + 1))·Σ R_g²/n_g − 3(N + 1), without its cancellation when H is small), divided
// by the tie correction 1 − Σ(t³ − t)/(N³ − N). Signif = P(χ²(k − 1) > H), the upper tail itself.
// References: Conover (1999) 5.2; R's kruskal.test (tests/data/twosample_ref.csv).
#include <cmath>
#include <map>
#include <vector>

#include <tesmora/Statistics.h>
#include "detail/Guard.h"
#include "detail/Ranking.h"

namespace Tesmora {

namespace {

// H and its significance from values and their group numbers 0 … k − 1 (k groups, none empty).
void KruskalCore(TVec& Pooled, const std::vector<int>& Group, int k, double& H, double& Signif) {
    const int n = Pooled.Length();
    for (double v : Pooled.RealSpan())
        if (std::isnan(v)) {
            H = Signif = NAN;
            return;
        }
    if (k < 2) {
        H = Signif = NAN;
        return;
    }
    TVecTemp ranks;
    double tie = 0;
    detail::RankWithTies(Pooled, *ranks, tie);
    std::vector<double> sum(k, 0.0), count(k, 0.0);
    for (int i = 0; i < n; ++i) {
        sum[Group[i]] += ranks->Values()[i];
        count[Group[i]] += 1;
    }
    const double nn = n, centre = (nn + 1) / 2;
    double ss = 0;
    for (int g = 0; g < k; ++g) {
        const double d = sum[g] / count[g] - centre;
        ss += count[g] * d * d;
    }
    const double correction = 1 - 2 * tie / (nn * nn * nn - nn);
    const double h = 12 / (nn * (nn + 1)) * ss / correction;  // all tied: 0/0
    H = std::isnan(h) ? NAN : h;
    Signif = std::isnan(h) ? NAN : ChiSquareCCDF(h, k - 1);
}

}  // namespace

void KruskalWallis(const TVec& Data, const TVec& Group, double& H, double& Signif) {
    if (Data.Complex() || Group.Complex()) ERaise("KruskalWallis: vectors must be real");
    if (Data.Length() != Group.Length()) ERaise("KruskalWallis: Data.Length <> Group.Length");
    detail::Guarded("KruskalWallis : ", [&] {
        const int n = Data.Length();
        std::map<double, int> numbers;  // group number -> 0 … k − 1
        for (double g : Group.RealSpan()) {
            if (std::isnan(g)) {
                H = Signif = NAN;
                return;
            }
            numbers.emplace(std::trunc(g), 0);
        }
        int k = 0;
        for (auto& e : numbers) e.second = k++;
        std::vector<int> group(n);
        for (int i = 0; i < n; ++i) group[i] = numbers[std::trunc(Group.Values()[i])];
        TVecTemp pooled;
        pooled->Copy(Data);
        KruskalCore(*pooled, group, k, H, Signif);
    });
}

void KruskalWallis(const TMtx& Data, double& H, double& Signif) {
    if (Data.Complex()) ERaise("KruskalWallis: vectors must be real");
    detail::Guarded("KruskalWallis : ", [&] {
        const int r = Data.Rows(), c = Data.Cols();
        TVecTemp pooled;
        pooled->Size(r * c, false);
        std::vector<int> group(static_cast<std::size_t>(r) * c);
        // Column j's values become group j; the matrix is stored by rows.
        for (int j = 0, i = 0; j < c; ++j)
            for (int row = 0; row < r; ++row, ++i) {
                pooled->Values()[i] = Data.Values1D()[static_cast<std::size_t>(row) * c + j];
                group[i] = j;
            }
        KruskalCore(*pooled, group, r == 0 ? 0 : c, H, Signif);
    });
}

}  // namespace Tesmora
