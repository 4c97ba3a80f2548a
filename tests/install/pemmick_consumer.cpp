#include <tesmora/ComponentStream.h>
#include <tesmora/Pellaro.h>
#include <tesmora/StatTools.h>
#include <tesmora/Statistics.h>

int main() {
    Tesmora::TVec v;
    v.SetIt(false, {1, 2, 3});
    // A Korrib routine through the installed package: the median of (1, 2, 3).
    if (v.Sum() != 6.0 || Tesmora::Percentile(v, 0.5) != 2.0) return 1;
    // A Pemmick component created by its class name from a stream.
    const auto c = Tesmora::ComponentFromText("object Anova1: TMtxAnova\n  Alpha = 0.1\nend\n");
    const auto* a = dynamic_cast<const Tesmora::TMtxAnova*>(c.get());
    return a && a->Alpha() == 0.1 ? 0 : 1;
}
