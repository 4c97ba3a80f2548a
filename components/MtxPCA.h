// TMtxPCA: principal component analysis of raw observations or of a correlation/covariance
// matrix, as a component.
#pragma once

#include <span>

#include "Pellaro.h"
#include "StatBase.h"
#include "Statistics.h"

namespace Tesmora {

enum TPCADataFormat { DataFormatRaw, DataFormatCorrCov };

std::span<const char* const> EnumNames(TPCADataFormat);
std::span<const char* const> EnumNames(TPCAMode);

// Recalc: with DataFormatRaw, PCA of the observations in Data (one row each) in PCAMode into PC,
// ZScores, EigValues and TotalVarPct; with DataFormatCorrCov, PCA of the matrix in Data into PC,
// EigValues and TotalVarPct, ZScores left as it was.
class TMtxPCA : public TMtxStatBase {
public:
    explicit TMtxPCA(TComponent* AOwner = nullptr) : TMtxStatBase(AOwner) {}

    std::string ClassName() const override { return "TMtxPCA"; }
    const TPropertyList& Properties() const override;
    // From another TMtxPCA: Data, PCAMode, Dirty and AutoUpdate (not DataFormat), without recomputing.
    void Assign(const TPersistent& Source) override;
    void Recalc() override;

    const TMtx& Data() const noexcept { return FData; }
    void SetData(const TMtx& Value) { SetDataObject(FData, Value); }
    TPCAMode PCAMode() const noexcept { return FPCAMode; }
    void SetPCAMode(TPCAMode Value) { SetParameter(FPCAMode, Value); }
    TPCADataFormat DataFormat() const noexcept { return FDataFormat; }
    // Stores only: neither Dirty nor a recomputation.
    void SetDataFormat(TPCADataFormat Value) noexcept { FDataFormat = Value; }

    // Results: what is written to them is discarded.
    const TMtx& PC() const noexcept { return FPC; }
    void SetPC(const TMtx&) noexcept {}
    const TMtx& ZScores() const noexcept { return FZScores; }
    void SetZScores(const TMtx&) noexcept {}
    const TVec& EigValues() const noexcept { return FEigValues; }
    void SetEigValues(const TVec&) noexcept {}
    const TVec& TotalVarPct() const noexcept { return FTotalVarPct; }
    void SetTotalVarPct(const TVec&) noexcept {}

private:
    TMtx FData;
    TPCAMode FPCAMode = PCACorrMat;
    TPCADataFormat FDataFormat = DataFormatRaw;
    TMtx FPC;
    TMtx FZScores;
    TVec FEigValues;
    TVec FTotalVarPct;
};

}  // namespace Tesmora
