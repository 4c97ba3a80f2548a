// The installed Korrib, linked alone: Pellaro comes through Korrib's package and run path.
#include <tesmora/Statistics.h>

int main() {
    Tesmora::TVec v;
    v.SetIt(false, {3, 1, 2});
    return Tesmora::Percentile(v, 0.5) == 2.0 ? 0 : 1;
}
