// TMtxPCA: principal component analysis of raw observations or of a correlation/covariance
// matrix, as a component.
#pragma once

#include <span>

#include <tesmora/Pellaro.h>
#include <tesmora/MissingRows.h>
#include <tesmora/StatBase.h>
#include <tesmora/Statistics.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// Whether a TMtxPCA component's data are observations or a correlation/covariance matrix.
enum TPCADataFormat { DataFormatRaw, DataFormatCorrCov };

/// The streamed names of the enumeration's values, in ordinal order.
std::span<const char* const> EnumNames(TPCADataFormat);
/// The streamed names of the enumeration's values, in ordinal order.
std::span<const char* const> EnumNames(TPCAMode);

/// Recalc: with DataFormatRaw, PCA of the observations in Data (one row each) in PCAMode into PC,
/// ZScores, EigValues and TotalVarPct; with DataFormatCorrCov, PCA of the matrix in Data into PC,
/// EigValues and TotalVarPct, ZScores left as it was.
class TMtxPCA : public TMtxStatBase {
public:
    explicit TMtxPCA(TComponent* AOwner = nullptr) : TMtxStatBase(AOwner) {}

    std::string ClassName() const override { return "TMtxPCA"; }
    const TPropertyList& Properties() const override;
    /// From another TMtxPCA: Data, PCAMode, Dirty and AutoUpdate (not DataFormat), without recomputing.
    /// Recalc: a NaN in raw Data is left out with its row (mvOmitRows) or propagates to the results
    /// (mvPropagate, and a given correlation or covariance matrix).
    ///@{
    void Assign(const TPersistent& Source) override;
    void Recalc() override;
    ///@}

    const TMtx& Data() const noexcept { return FData; }
    void SetData(const TMtx& Value) { SetDataObject(FData, Value); }
    TPCAMode PCAMode() const noexcept { return FPCAMode; }
    void SetPCAMode(TPCAMode Value) { SetParameter(FPCAMode, Value); }
    TPCADataFormat DataFormat() const noexcept { return FDataFormat; }
    /// Stores only: neither Dirty nor a recomputation.
    void SetDataFormat(TPCADataFormat Value) noexcept { FDataFormat = Value; }

    /// Results: what is written to them is discarded.
    ///@{
    const TMtx& PC() const noexcept { return FPC; }
    void SetPC(const TMtx&) noexcept {}
    const TMtx& ZScores() const noexcept { return FZScores; }
    void SetZScores(const TMtx&) noexcept {}
    const TVec& EigValues() const noexcept { return FEigValues; }
    void SetEigValues(const TVec&) noexcept {}
    const TVec& TotalVarPct() const noexcept { return FTotalVarPct; }
    void SetTotalVarPct(const TVec&) noexcept {}
    ///@}
    /// With mvOmitRows and DataFormatRaw the observations that hold a NaN are left out (ZScores
    /// has a row per observation kept); a correlation or covariance matrix loses no rows.
    /// What Recalc does with rows that hold a NaN (see MissingRows.h); mvPropagate by default.
    ///@{
    TMissingValues MissingValues() const noexcept { return FMissingValues; }
    void SetMissingValues(TMissingValues Value) { SetParameter(FMissingValues, Value); }
    ///@}
    /// Rows the last recomputation left out for missing values (0 with mvPropagate).
    int RowsLeftOut() const noexcept { return FRowsLeftOut; }

private:
    TMtx FData;
    TPCAMode FPCAMode = PCACorrMat;
    TPCADataFormat FDataFormat = DataFormatRaw;
    TMtx FPC;
    TMtx FZScores;
    TVec FEigValues;
    TVec FTotalVarPct;
    TMissingValues FMissingValues = mvPropagate;
    int FRowsLeftOut = 0;
};

}  // namespace Tesmora

TESMORA_EXPORT_END
