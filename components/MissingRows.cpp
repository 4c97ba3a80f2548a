// Rows with missing values left out before a component's analysis (see MissingRows.h).
#include <tesmora/MissingRows.h>

#include <algorithm>
#include <vector>

namespace Tesmora {

std::span<const char* const> EnumNames(TMissingValues) {
    static const char* const Names[] = {"mvPropagate", "mvOmitRows"};
    return Names;
}

std::string MissingRowsNote(int RowsLeftOut) {
    if (RowsLeftOut <= 0) return "";
    return std::to_string(RowsLeftOut) + (RowsLeftOut == 1 ? " row" : " rows") + " with missing values left out";
}

namespace detail {

namespace {
bool IsNaN(double v) { return v != v; }
}  // namespace

int KeepCompleteRows(const TMtx& X, const TVec* Y, const TVec* W, TMtx& XKept, TVec* YKept, TVec* WKept) {
    const int Rows = X.Rows(), Cols = X.Cols();
    std::vector<int> Kept;
    for (int r = 0; r < Rows; ++r) {
        const double* Row = X.Values(r);
        if (std::any_of(Row, Row + Cols, IsNaN)) continue;
        if (Y != nullptr && r < Y->Length() && IsNaN(Y->Values()[r])) continue;
        if (W != nullptr && r < W->Length() && IsNaN(W->Values()[r])) continue;
        Kept.push_back(r);
    }
    const int n = static_cast<int>(Kept.size());
    XKept.Size(n, Cols, false);
    for (int k = 0; k < n; ++k) std::copy_n(X.Values(Kept[k]), Cols, XKept.Values(k));
    auto CopyKept = [&](const TVec* From, TVec* To) {
        if (From == nullptr || To == nullptr) return;
        To->Size(n, false);
        for (int k = 0; k < n; ++k) To->Values()[k] = Kept[k] < From->Length() ? From->Values()[Kept[k]] : NAN;
    };
    CopyKept(Y, YKept);
    CopyKept(W, WKept);
    return Rows - n;
}

int KeepValues(const TVec& X, TVec& Kept) {
    Kept.Size(X.Length(), false);
    int n = 0;
    for (int i = 0; i < X.Length(); ++i)
        if (!IsNaN(X.Values()[i])) Kept.Values()[n++] = X.Values()[i];
    Kept.Resize(n);
    return X.Length() - n;
}

int KeepCompletePairs(const TVec& X, const TVec& Y, TVec& XKept, TVec& YKept) {
    const int Len = X.Length();
    if (Y.Length() != Len) {
        // Unequal lengths are the test's to refuse, with its own message.
        XKept.Copy(X);
        YKept.Copy(Y);
        return 0;
    }
    XKept.Size(Len, false);
    YKept.Size(Len, false);
    int n = 0;
    for (int i = 0; i < Len; ++i) {
        if (IsNaN(X.Values()[i]) || IsNaN(Y.Values()[i])) continue;
        XKept.Values()[n] = X.Values()[i];
        YKept.Values()[n++] = Y.Values()[i];
    }
    XKept.Resize(n);
    YKept.Resize(n);
    return Len - n;
}

}  // namespace detail

}  // namespace Tesmora
