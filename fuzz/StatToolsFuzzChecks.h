// The component-stream properties with the analysis components (StatTools.h) registered beside
// the probe of ComponentFuzzChecks.h, shared by the libFuzzer target and the Pemmick suite that
// replays the seeds and the kept inputs.
//
// Reading may fail, but only through the library exception, and a failed read leaves the
// process-wide derivative step (GradEPS) as it was. What reads writes a stream that reads back
// and writes the same text again, Dirty included. Then both, the component read and the one read back, are recomputed: a stream names no
// regression model, so a nonlinear regression gets a polynomial in its coefficients and at most
// MaxFuzzIterations iterations. Both must end alike (the same message, or success) with the same
// results, bit for bit: every published property, stored or not, and the ANOVA table's lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <sstream>
#include <string>

#include "ComponentFuzzChecks.h"
#include "FuzzChecks.h"
#include <tesmora/Optimization.h>
#include <tesmora/StatTools.h>
#include <tesmora/Strings.h>

namespace Tesmora::FuzzChecks {

// Enough iterations to take every path of the minimizers, few enough that an input of a few
// kilobytes is recomputed in a fraction of a second whatever MaxIteration it names.
inline constexpr int MaxFuzzIterations = 200;

// The model of a nonlinear regression read from a stream: B[0] + B[1]·x + … (Horner), any length.
inline double FuzzPolynomial(std::span<const double> B, double X) {
    double y = 0;
    for (std::size_t j = B.size(); j-- > 0;) y = y * X + B[j];
    return y;
}

inline void AppendBits(const double* p, int n, std::string& Out) {
    if (n > 0) Out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n) * sizeof(double));
}

// Every published property of Obj but Dirty, stored or not, nested objects included; numbers as
// bits.
inline void AppendProperties(const TPersistent& Obj, std::string& Out) {
    for (const TPropertyInfo& P : Obj.Properties().Items()) {
        if (P.Name == "Dirty") continue;  // follows the setters' order, not the results
        Out += P.Name + "=";
        switch (P.Kind) {
            case TPropertyKind::Vector: {
                const TVec& V = P.GetVector(Obj);
                Out += Describe(V) + ":";
                AppendBits(V.Values(), V.DoubleCount(), Out);
                break;
            }
            case TPropertyKind::Matrix: {
                const TMtx& M = P.GetMatrix(Obj);
                Out += Describe(M) + ":";
                AppendBits(M.Values1D(), M.DoubleCount(), Out);
                break;
            }
            case TPropertyKind::Object:
                if (const TPersistent* Sub = P.GetObject(Obj)) AppendProperties(*Sub, Out);
                break;
            default: {
                const TPropertyValue V = P.GetValue(Obj);
                if (const double* d = std::get_if<double>(&V)) AppendBits(d, 1, Out);
                else if (const bool* b = std::get_if<bool>(&V)) Out += *b ? "T" : "F";
                else if (const int* i = std::get_if<int>(&V)) Out += std::to_string(*i);
                else Out += std::get<std::string>(V);
            }
        }
        Out += ";";
    }
}

// The results of the tree under C, as one string.
inline std::string Results(const TComponent& C) {
    std::string Out = C.ClassName() + "{";
    AppendProperties(C, Out);
    if (const auto* A = dynamic_cast<const TMtxAnova*>(&C)) {
        TStringList Lines;
        A->WriteResultToStrings(Lines, "|");
        Out += Lines.Text();
    }
    for (int i = 0; i < C.ComponentCount(); ++i) Out += Results(*C.Components(i));
    return Out + "}";
}

// Recomputes every analysis component of the tree under C; the outcomes ("ok" or the message).
inline std::string Recompute(TComponent& C) {
    std::string Outcome;
    if (auto* S = dynamic_cast<TMtxStatBase*>(&C)) {
        try {
            // With AutoUpdate, lowering MaxIteration recomputes already, and may raise.
            if (auto* N = dynamic_cast<TMtxNonLinReg*>(S)) {
                N->SetRegressFunction(FuzzPolynomial);
                if (N->MaxIteration() > MaxFuzzIterations) N->SetMaxIteration(MaxFuzzIterations);
            }
            S->Recalc();
            Outcome = "ok";
        } catch (const Exception& E) {
            Outcome = E.what();
        }
    }
    Outcome += ";";
    for (int i = 0; i < C.ComponentCount(); ++i) Outcome += Recompute(*C.Components(i));
    return Outcome;
}

inline bool SameStep(double A, double B) { return std::memcmp(&A, &B, sizeof A) == 0; }

inline std::string CheckStatToolsStream(const std::uint8_t* Data, std::size_t Size) {
    RegisterProbe();
    RegisterStatTools();
    // Every input starts from the same step, so an input's outcome does not depend on the last.
    GradEPS = DefaultGradEPS;
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    std::unique_ptr<TComponent> First;
    try {
        First = ComponentFromText(Text);
    } catch (const Exception&) {
        if (!SameStep(GradEPS.load(), DefaultGradEPS)) return "a failed read changed GradEPS";
        return "";
    }
    const std::string Written = ComponentToText(*First);
    std::unique_ptr<TComponent> Second;
    try {
        Second = ComponentFromText(Written);
    } catch (const Exception& E) {
        return std::string("a written stream does not read back: ") + E.what();
    }
    if (ComponentToText(*Second) != Written)
        return "reading back and writing again changes the text";
    const std::string FirstOutcome = Recompute(*First);
    const std::string SecondOutcome = Recompute(*Second);
    if (FirstOutcome != SecondOutcome)
        return "the component read back recomputes otherwise: " + FirstOutcome + " | " + SecondOutcome;
    if (Results(*First) != Results(*Second)) return "the component read back recomputes other results";
    return "";
}

}  // namespace Tesmora::FuzzChecks
