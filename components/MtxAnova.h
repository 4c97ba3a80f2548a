// TMtxAnova: one-way or two-way analysis of variance of a data matrix, laid out as an ANOVA table
// in a string grid or in lines of text.
#pragma once

#include <string>

#include <tesmora/Pellaro.h>
#include <tesmora/Regress.h>
#include <tesmora/MissingRows.h>
#include <tesmora/StatBase.h>
#include <tesmora/StringGrid.h>
#include <tesmora/Strings.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// Recalc: ANOVA1 on the columns of Data (IsAnova1) or ANOVA2 with Replications rows per cell;
/// then the table goes into ResultDest. Without data it raises "TMtxAnova.Recalc: Data is empty"
/// and leaves ResultDest with its headers and row titles only.
///
/// ResultDest is a plain reference to a grid the component neither owns nor watches; it is not
/// streamed, because a stream cannot name an object outside the component it holds.
class TMtxAnova : public TMtxStatBase {
public:
    explicit TMtxAnova(TComponent* AOwner = nullptr) : TMtxStatBase(AOwner) {}

    std::string ClassName() const override { return "TMtxAnova"; }
    const TPropertyList& Properties() const override;
    /// From another TMtxAnova: Dirty, Data, IsAnova1, AutoUpdate, Replications, FmtString, Alpha
    /// and ResultDest, without recomputing.
    /// Recalc: a NaN in Data is left out with its row (one-way, mvOmitRows) or propagates to the table
    /// (mvPropagate, and always two-way).
    ///@{
    void Assign(const TPersistent& Source) override;
    void Recalc() override;
    ///@}

    /// Lays out an empty table: 7 columns, the headers, the row titles of the current kind of
    /// analysis. Nothing when Grid is null.
    void SetupResultGrid(TStringGrid* Grid) const;
    /// Writes the last results into a grid laid out by SetupResultGrid: sums of squares, mean
    /// squares, probabilities and F values with FmtString, degrees of freedom as whole numbers.
    /// Nothing when Grid is null.
    void WriteResultToGrid(TStringGrid* Grid) const;
    /// Appends the table as lines: each row's cells joined by Delimiter.
    void WriteResultToStrings(TStrings& Strings, const std::string& Delimiter) const;

    const TMtx& Data() const noexcept { return FData; }
    void SetData(const TMtx& Value) { SetDataObject(FData, Value); }
    bool IsAnova1() const noexcept { return FIsAnova1; }
    /// Relays the grid and recomputes when the value changed (not loading), whatever AutoUpdate.
    ///@{
    void SetIsAnova1(bool Value);
    int Replications() const noexcept { return FReplications; }
    ///@}
    /// Values below 2 are stored as 1; relays the grid and recomputes like SetIsAnova1.
    ///@{
    void SetReplications(int Value);
    double P() const noexcept { return FP; }
    void SetP(double) noexcept {}
    double Alpha() const noexcept { return FAlpha; }
    /// Raises "SetAlpha: (Alpha<=0) or (Alpha>=1)" for a level outside (0, 1) or NaN.
    ///@{
    void SetAlpha(double Value) {
        CheckAlpha(Value);
        SetParameter(FAlpha, Value);
    }
    const std::string& FmtString() const noexcept { return FFmtString; }
    ///@}
    ///@}
    /// Rewrites ResultDest (no recomputation) when changed with AutoUpdate set.
    ///@{
    void SetFmtString(const std::string& Value);
    TStringGrid* ResultDest() const noexcept { return FResultDest; }
    void SetResultDest(TStringGrid* Value);
    ///@}

    /// The results of the last recomputation.
    ///@{
    const TAnova1Table& Anova1Table() const noexcept { return FTable1; }
    const TAnova2Table& Anova2Table() const noexcept { return FTable2; }
    double P1() const noexcept { return FP1; }
    double P2() const noexcept { return FP2; }
    double P3() const noexcept { return FP3; }
    ///@}
    /// With mvOmitRows the one-way analysis leaves out the rows of Data that hold a NaN; the
    /// two-way layout (Replications rows per cell) cannot lose rows, so there a NaN propagates.
    /// What Recalc does with rows that hold a NaN (see MissingRows.h); mvPropagate by default.
    ///@{
    TMissingValues MissingValues() const noexcept { return FMissingValues; }
    void SetMissingValues(TMissingValues Value) { SetParameter(FMissingValues, Value); }
    ///@}
    /// Rows the last recomputation left out for missing values (0 with mvPropagate).
    int RowsLeftOut() const noexcept { return FRowsLeftOut; }

private:
    bool HasData() const noexcept { return FData.Rows() > 0 && FData.Cols() > 0; }
    TMtx FData;
    bool FIsAnova1 = true;
    int FReplications = 1;
    double FP = 0;
    double FAlpha = 0.05;
    std::string FFmtString = "0.0000";
    TStringGrid* FResultDest = nullptr;
    TAnova1Table FTable1;
    TAnova2Table FTable2;
    double FP1 = 0;
    double FP2 = 0;
    double FP3 = 0;
    TMissingValues FMissingValues = mvPropagate;
    int FRowsLeftOut = 0;
};

}  // namespace Tesmora

TESMORA_EXPORT_END
