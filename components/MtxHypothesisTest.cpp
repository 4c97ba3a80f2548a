#include <tesmora/MtxHypothesisTest.h>

namespace Tesmora {

std::span<const char* const> EnumNames(THypothesisMethod) {
    static const char* const Names[] = {"hmSignTest", "hmSignTestPaired", "hmWilcoxonSign", "hmWilcoxonSignPaired",
                                        "hmZTest",    "hmTTest1",         "hmTTest2Pooled", "hmTTest2Paired",
                                        "hmTTest2Welch", "hmMannWhitney"};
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
        Property("MissingValues", &T::MissingValues, &T::SetMissingValues).Default(mvPropagate),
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
    FMissingValues = S->FMissingValues;
    SetDirty(S->Dirty());
}

void TMtxHypothesisTest::Recalc() {
    // The tests write Result and Significance themselves; the interval is taken only from a
    // test that finished, so a failed test leaves the previous one.
    double Conf[2] = {NAN, NAN};
    TVec Kept1, Kept2;
    int LeftOut = 0;
    if (FMissingValues == mvOmitRows) {
        switch (FHypothesisMethod) {
            case hmSignTestPaired:
            case hmWilcoxonSignPaired:
            case hmTTest2Paired: LeftOut = detail::KeepCompletePairs(FDataVec1, FDataVec2, Kept1, Kept2); break;
            case hmTTest2Pooled: LeftOut = detail::KeepValues(FDataVec1, Kept1) + detail::KeepValues(FDataVec2, Kept2); break;
            default: LeftOut = detail::KeepValues(FDataVec1, Kept1); break;
        }
    }
    const bool TwoSamples = FHypothesisMethod == hmSignTestPaired || FHypothesisMethod == hmWilcoxonSignPaired ||
                            FHypothesisMethod == hmTTest2Paired || FHypothesisMethod == hmTTest2Pooled;
    const TVec& Data1 = FMissingValues == mvOmitRows ? Kept1 : FDataVec1;
    const TVec& Data2 = FMissingValues == mvOmitRows && TwoSamples ? Kept2 : FDataVec2;
    switch (FHypothesisMethod) {
        case hmSignTest: SignTest(Data1, FMean, FSignificance, FResult, FHypothesisType, FAlpha); break;
        case hmSignTestPaired: SignTest(Data1, Data2, FSignificance, FResult, FHypothesisType, FAlpha); break;
        case hmWilcoxonSign: WilcoxonSign(Data1, FMean, FResult, FSignificance, FHypothesisType, FAlpha); break;
        case hmWilcoxonSignPaired:
            WilcoxonSign(Data1, Data2, FResult, FSignificance, FHypothesisType, FAlpha);
            break;
        case hmZTest: ZTest(Data1, FMean, FSigma, FResult, FSignificance, Conf, FHypothesisType, FAlpha); break;
        case hmTTest1: tTest(Data1, FMean, FResult, FSignificance, Conf, FHypothesisType, FAlpha); break;
        case hmTTest2Pooled:
            tTest(Data1, Data2, FResult, FSignificance, Conf, false, FHypothesisType, FAlpha);
            break;
        case hmTTest2Paired:
            tTest(Data1, Data2, FResult, FSignificance, Conf, true, FHypothesisType, FAlpha);
            break;
        case hmTTest2Welch:
            tTest2(FDataVec1, FDataVec2, FResult, FSignificance, Conf, false, FHypothesisType, FAlpha);
            break;
        case hmMannWhitney: MannWhitney(FDataVec1, FDataVec2, FResult, FSignificance, FHypothesisType, FAlpha); break;
    }
    FConfLower = Conf[0];
    FConfUpper = Conf[1];
    FRowsLeftOut = LeftOut;
    MarkComputed();
}

}  // namespace Tesmora
