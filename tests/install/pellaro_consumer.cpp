// The installed Pellaro alone: a vector sum, and the library's error path.
#include <tesmora/Pellaro.h>

#include <cmath>
#include <string>

int main() {
    Tesmora::TVec v;
    v.SetIt(false, {1, 2, 3});
    if (v.Sum() != 6.0) return 1;
    // The C library's NAN is still a macro here, and the same quiet NaN as the toolkit's.
    static_assert(sizeof(NAN) == sizeof(float), "NAN is no longer <cmath>'s macro");
    if (!std::isnan(NAN)) return 1;
    try {
        Tesmora::TVec empty;
        empty.Mean();
    } catch (const Tesmora::Exception& e) {
        return std::string(e.what()) == "Length = 0" ? 0 : 1;
    }
    return 1;
}
