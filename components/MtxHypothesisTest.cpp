#include "MtxHypothesisTest.h"

namespace Tesmora {

std::span<const char* const> EnumNames(THypothesisMethod) {
    static const char* const Names[] = {"hmSignTest", "hmSignTestPaired", "hmWilcoxonSign", "hmWilcoxonSignPaired",
                                        "hmZTest",    "hmTTest1",         "hmTTest2Pooled", "hmTTest2Paired"};
    return Names;
}
std::span<const char* const> EnumNames(THypothesisType) {
    static const char* const Names[] = {"htTwoTailed", "htRightTailed", "htLeftTailed"};
    return Names;
}
std::span<const char* const> EnumNames(THypothesisResult) {
    static const char* const Names[] = {"hrNotReject", "hrReject", "hrNan"};
    return Names;
}

const TPropertyList& TMtxHypothesisTest::Properties() const {
    using T = TMtxHypothesisTest;
    static const TPropertyList List(TComponent::Properties(), {
        Property("Dirty", &T::Dirty, &T::SetDirty).Default(false),
        Property("AutoUpdate", &T::AutoUpdate, &T::SetAutoUpdate).Default(false),
        Property("HypothesisType", &T::HypothesisType, &T::SetHypothesisType).Default(htTwoTailed),
        Property("HypothesisMethod", &T::HypothesisMethod, &T::SetHypothesisMethod).Default(hmZTest),
        Property("Alpha", &T::Alpha, &T::SetAlpha).Default(0.05),
        Property("Mean", &T::Mean, &T::SetMean).Default(0.0),
        Property("Sigma", &T::Sigma, &T::SetSigma).Default(0.0),
        Property("DataVec1", &T::DataVec1, &T::SetDataVec1),
        Property("DataVec2", &T::DataVec2, &T::SetDataVec2),
        Property("Significance", &T::Significance, &T::SetSignificance).Default(0.0),
        Property("ConfLower", &T::ConfLower, &T::SetConfLower).Default(NAN),
        Property("ConfUpper", &T::ConfUpper, &T::SetConfUpper).Default(NAN),
        Property("Result", &T::Result, &T::SetResult).Default(hrNan),
    });
    return List;
}

void TMtxHypothesisTest::Assign(const TPersistent& Source) {
    const auto* S = dynamic_cast<const TMtxHypothesisTest*>(&Source);
    if (!S) {
        TMtxStatBase::Assign(Source);
        return;
    }
    FHypothesisType = S->FHypothesisType;
    FAlpha = S->FAlpha;
    SetDataVec1(S->FDataVec1);
    SetDataVec2(S->FDataVec2);
    FMean = S->FMean;
    FSigma = S->FSigma;
    FHypothesisMethod = S->FHypothesisMethod;
    StoreAutoUpdate(S->AutoUpdate());
    SetDirty(S->Dirty());
}

void TMtxHypothesisTest::Recalc() {
    // The tests write Result and Significance themselves; the interval is taken only from a
    // test that finished, so a failed test leaves the previous one.
    double Conf[2] = {NAN, NAN};
    switch (FHypothesisMethod) {
        case hmSignTest: SignTest(FDataVec1, FMean, FSignificance, FResult, FHypothesisType, FAlpha); break;
        case hmSignTestPaired: SignTest(FDataVec1, FDataVec2, FSignificance, FResult, FHypothesisType, FAlpha); break;
        case hmWilcoxonSign: WilcoxonSign(FDataVec1, FMean, FResult, FSignificance, FHypothesisType, FAlpha); break;
        case hmWilcoxonSignPaired:
            WilcoxonSign(FDataVec1, FDataVec2, FResult, FSignificance, FHypothesisType, FAlpha);
            break;
        case hmZTest: ZTest(FDataVec1, FMean, FSigma, FResult, FSignificance, Conf, FHypothesisType, FAlpha); break;
        case hmTTest1: tTest(FDataVec1, FMean, FResult, FSignificance, Conf, FHypothesisType, FAlpha); break;
        case hmTTest2Pooled:
            tTest(FDataVec1, FDataVec2, FResult, FSignificance, Conf, false, FHypothesisType, FAlpha);
            break;
        case hmTTest2Paired:
            tTest(FDataVec1, FDataVec2, FResult, FSignificance, Conf, true, FHypothesisType, FAlpha);
            break;
    }
    FConfLower = Conf[0];
    FConfUpper = Conf[1];
    MarkComputed();
}

}  // namespace Tesmora
