#include <tesmora/MtxPCA.h>

namespace Tesmora {

std::span<const char* const> EnumNames(TPCADataFormat) {
    static const char* const Names[] = {"DataFormatRaw", "DataFormatCorrCov"};
    return Names;
}
std::span<const char* const> EnumNames(TPCAMode) {
    static const char* const Names[] = {"PCACorrMat", "PCACovMat"};
    return Names;
}

const TPropertyList& TMtxPCA::Properties() const {
    using T = TMtxPCA;
    static const TPropertyList List(TComponent::Properties(), {
        Property("AutoUpdate", &T::AutoUpdate, &T::SetAutoUpdate).Default(false),
        Property("Dirty", &T::Dirty, &T::SetDirty).Default(false),
        Property("Data", &T::Data, &T::SetData),
        Property("PCAMode", &T::PCAMode, &T::SetPCAMode).Default(PCACorrMat),
        Property("DataFormat", &T::DataFormat, &T::SetDataFormat).Default(DataFormatRaw),
        Property("PC", &T::PC, &T::SetPC).NotStored(),
        Property("ZScores", &T::ZScores, &T::SetZScores).NotStored(),
        Property("EigValues", &T::EigValues, &T::SetEigValues).NotStored(),
        Property("TotalVarPct", &T::TotalVarPct, &T::SetTotalVarPct).NotStored(),
        Property("MissingValues", &T::MissingValues, &T::SetMissingValues).Default(mvPropagate),
    });
    return List;
}

void TMtxPCA::Assign(const TPersistent& Source) {
    const auto* S = dynamic_cast<const TMtxPCA*>(&Source);
    if (!S) {
        TMtxStatBase::Assign(Source);
        return;
    }
    SetData(S->FData);
    FPCAMode = S->FPCAMode;
    FMissingValues = S->FMissingValues;
    SetDirty(S->Dirty());
    StoreAutoUpdate(S->AutoUpdate());
}

void TMtxPCA::Recalc() {
    if (FDataFormat == DataFormatRaw && FMissingValues == mvOmitRows) {
        TMtx Kept;
        const int LeftOut = detail::KeepCompleteRows(FData, nullptr, nullptr, Kept, nullptr, nullptr);
        PCA(Kept, FPC, FZScores, FEigValues, &FTotalVarPct, FPCAMode);
        FRowsLeftOut = LeftOut;
    } else if (FDataFormat == DataFormatRaw)
        PCA(FData, FPC, FZScores, FEigValues, &FTotalVarPct, FPCAMode), FRowsLeftOut = 0;
    else
        PCA(FData, FPC, FEigValues, &FTotalVarPct);
    MarkComputed();
}

}  // namespace Tesmora
