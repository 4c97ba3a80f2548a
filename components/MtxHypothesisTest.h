// TMtxHypothesisTest: the hypothesis tests of Statistics.h as a component.
#pragma once

#include <span>

#include <tesmora/Math387.h>
#include <tesmora/Pellaro.h>
#include <tesmora/MissingRows.h>
#include <tesmora/StatBase.h>
#include <tesmora/Statistics.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// The test a TMtxHypothesisTest component runs.
enum THypothesisMethod {
    hmSignTest,
    hmSignTestPaired,
    hmWilcoxonSign,
    hmWilcoxonSignPaired,
    hmZTest,
    hmTTest1,
    hmTTest2Pooled,
    hmTTest2Paired,
    hmTTest2Welch,  ///< tTest2 with unequal variances; interval of the difference of the means
    hmMannWhitney   ///< MannWhitney rank-sum test of DataVec1 against DataVec2; no interval
};

/// Value names of the enumerations a component stream writes.
///@{
std::span<const char* const> EnumNames(THypothesisMethod);
std::span<const char* const> EnumNames(THypothesisType);
std::span<const char* const> EnumNames(THypothesisResult);
///@}

/// Recalc runs the test HypothesisMethod selects on DataVec1 (and DataVec2 for the two-sample and
/// paired tests) with HypothesisType and Alpha, into Result, Significance and, for the z and t
/// tests, ConfLower/ConfUpper (NaN for the sign and signed-rank tests).
class TMtxHypothesisTest : public TMtxStatBase {
public:
    explicit TMtxHypothesisTest(TComponent* AOwner = nullptr) : TMtxStatBase(AOwner) {}

    std::string ClassName() const override { return "TMtxHypothesisTest"; }
    const TPropertyList& Properties() const override;
    /// From another TMtxHypothesisTest: HypothesisType, Alpha, DataVec1, DataVec2, Mean, Sigma,
    /// HypothesisMethod, AutoUpdate and Dirty, without recomputing.
    /// Recalc: a NaN in the data is left out (mvOmitRows) or gives NaN results and hrNan, except in the sign
    /// and signed-rank tests, which drop it (mvPropagate).
    ///@{
    void Assign(const TPersistent& Source) override;
    void Recalc() override;
    ///@}

    THypothesisType HypothesisType() const noexcept { return FHypothesisType; }
    void SetHypothesisType(THypothesisType Value) {
        CheckSetting(Value >= htTwoTailed && Value <= htLeftTailed, "SetHypothesisType: HypothesisType out of range");
        SetParameter(FHypothesisType, Value);
    }
    THypothesisMethod HypothesisMethod() const noexcept { return FHypothesisMethod; }
    void SetHypothesisMethod(THypothesisMethod Value) { SetParameter(FHypothesisMethod, Value); }
    double Alpha() const noexcept { return FAlpha; }
    /// Raises "SetAlpha: (Alpha<=0) or (Alpha>=1)" for a level outside (0, 1) or NaN.
    ///@{
    void SetAlpha(double Value) {
        CheckAlpha(Value);
        SetParameter(FAlpha, Value);
    }
    double Mean() const noexcept { return FMean; }
    void SetMean(double Value) { SetParameter(FMean, Value); }
    double Sigma() const noexcept { return FSigma; }
    ///@}
    /// The known standard deviation of the z test: 0 or more (0 until one is given).
    ///@{
    void SetSigma(double Value) {
        CheckSetting(Value >= 0 && Value < INF, "SetSigma: (Sigma<0) or (Sigma=INF) or (Sigma=NAN)");
        SetParameter(FSigma, Value);
    }
    const TVec& DataVec1() const noexcept { return FDataVec1; }
    void SetDataVec1(const TVec& Value) { SetDataObject(FDataVec1, Value); }
    const TVec& DataVec2() const noexcept { return FDataVec2; }
    void SetDataVec2(const TVec& Value) { SetDataObject(FDataVec2, Value); }
    ///@}

    /// Results: what is written to them is discarded.
    ///@{
    double Significance() const noexcept { return FSignificance; }
    void SetSignificance(double) noexcept {}
    double ConfLower() const noexcept { return FConfLower; }
    void SetConfLower(double) noexcept {}
    double ConfUpper() const noexcept { return FConfUpper; }
    void SetConfUpper(double) noexcept {}
    THypothesisResult Result() const noexcept { return FResult; }
    void SetResult(THypothesisResult) noexcept {}
    ///@}
    /// With mvOmitRows a one-sample test leaves out the NaN of DataVec1, a paired test the pairs
    /// with a NaN, the two-sample test the NaN of each sample; RowsLeftOut counts them all.
    /// What Recalc does with rows that hold a NaN (see MissingRows.h); mvPropagate by default.
    ///@{
    TMissingValues MissingValues() const noexcept { return FMissingValues; }
    void SetMissingValues(TMissingValues Value) { SetParameter(FMissingValues, Value); }
    ///@}
    /// Rows the last recomputation left out for missing values (0 with mvPropagate).
    int RowsLeftOut() const noexcept { return FRowsLeftOut; }

private:
    THypothesisType FHypothesisType = htTwoTailed;
    THypothesisMethod FHypothesisMethod = hmZTest;
    double FAlpha = 0.05;
    double FMean = 0;
    double FSigma = 0;
    TVec FDataVec1;
    TVec FDataVec2;
    double FSignificance = 0;
    double FConfLower = NAN;
    double FConfUpper = NAN;
    THypothesisResult FResult = hrNan;
    TMissingValues FMissingValues = mvPropagate;
    int FRowsLeftOut = 0;
};

}  // namespace Tesmora

TESMORA_EXPORT_END
