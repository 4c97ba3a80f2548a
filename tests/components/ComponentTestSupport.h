// Helpers shared by the component suites: a recomputation counter, a comparison of every stored
// property through the property tables, and a stream round trip.
#pragma once

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <tesmora/ComponentStream.h>
#include <tesmora/Pellaro.h>
#include <tesmora/StatTools.h>
#include "TestSupport.h"

namespace Tesmora::Testing {

// C with its recomputations counted.
template <class C>
class TCounted : public C {
public:
    using C::C;
    void Recalc() override {
        ++Recalcs;
        C::Recalc();
    }
    int Recalcs = 0;
};

inline bool SameBits(const double* a, const double* b, int n) {
    return n == 0 || std::memcmp(a, b, static_cast<std::size_t>(n) * sizeof(double)) == 0;
}

inline bool SameVec(const TVec& a, const TVec& b) {
    return a.Complex() == b.Complex() && a.Length() == b.Length() && a.ConditionCheck == b.ConditionCheck &&
           a.Caption == b.Caption && SameBits(a.Values(), b.Values(), a.DoubleCount());
}

inline bool SameMtx(const TMtx& a, const TMtx& b) {
    return a.Complex() == b.Complex() && a.Rows() == b.Rows() && a.Cols() == b.Cols() &&
           a.ConditionCheck == b.ConditionCheck && a.Caption == b.Caption && a.AutoMtxType == b.AutoMtxType &&
           a.TriangleForm == b.TriangleForm && a.TriangleUnit == b.TriangleUnit &&
           a.ConditionNumber == b.ConditionNumber && a.RefineSolution() == b.RefineSolution() &&
           a.Balance == b.Balance && a.EigGenType == b.EigGenType && a.SubDiag == b.SubDiag &&
           a.SuperDiag == b.SuperDiag && SameBits(a.Values1D(), b.Values1D(), a.DoubleCount());
}

inline bool SameScalar(const TPropertyValue& a, const TPropertyValue& b) {
    if (a.index() != b.index()) return false;
    if (const double* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        return (std::isnan(*x) && std::isnan(y)) || std::memcmp(x, &y, sizeof y) == 0;
    }
    return a == b;
}

// Names of the stored properties (nested ones as "Object.Property") in which A and B differ.
inline std::vector<std::string> StoredDifferences(const TPersistent& A, const TPersistent& B, const std::string& Prefix = "") {
    std::vector<std::string> Diff;
    for (const TPropertyInfo& P : A.Properties().Items()) {
        if (!P.Stored) continue;
        const std::string Name = Prefix + P.Name;
        switch (P.Kind) {
            case TPropertyKind::Vector:
                if (!SameVec(P.GetVector(A), P.GetVector(B))) Diff.push_back(Name);
                break;
            case TPropertyKind::Matrix:
                if (!SameMtx(P.GetMatrix(A), P.GetMatrix(B))) Diff.push_back(Name);
                break;
            case TPropertyKind::Object: {
                const TPersistent* a = P.GetObject(A);
                const TPersistent* b = P.GetObject(B);
                if (!a || !b) {
                    if (a != b) Diff.push_back(Name);
                } else {
                    for (std::string& d : StoredDifferences(*a, *b, Name + ".")) Diff.push_back(std::move(d));
                }
                break;
            }
            default:
                if (!SameScalar(P.GetValue(A), P.GetValue(B))) Diff.push_back(Name);
        }
    }
    return Diff;
}

// Writes C and reads the text back into a fresh component of C's class.
template <class C>
std::unique_ptr<C> RoundTrip(const C& Component) {
    return ComponentFromTextAs<C>(ComponentToText(Component));
}

}  // namespace Tesmora::Testing
