#include <tesmora/MtxAnova.h>

#include <tesmora/NumberFormat.h>

namespace Tesmora {

const TPropertyList& TMtxAnova::Properties() const {
    using T = TMtxAnova;
    static const TPropertyList List(TComponent::Properties(), {
        Property("AutoUpdate", &T::AutoUpdate, &T::SetAutoUpdate).Default(false),
        Property("Dirty", &T::Dirty, &T::SetDirty).Default(false),
        Property("Data", &T::Data, &T::SetData),
        Property("IsAnova1", &T::IsAnova1, &T::SetIsAnova1).Default(true),
        Property("Replications", &T::Replications, &T::SetReplications).Default(1),
        Property("P", &T::P, &T::SetP).Default(0.0),
        Property("Alpha", &T::Alpha, &T::SetAlpha).Default(0.05),
        Property("FmtString", &T::FmtString, &T::SetFmtString).Default("0.0000"),
        Property("MissingValues", &T::MissingValues, &T::SetMissingValues).Default(mvPropagate),
    });
    return List;
}

void TMtxAnova::Assign(const TPersistent& Source) {
    const auto* S = dynamic_cast<const TMtxAnova*>(&Source);
    if (!S) {
        TMtxStatBase::Assign(Source);
        return;
    }
    SetData(S->FData);
    FIsAnova1 = S->FIsAnova1;
    StoreAutoUpdate(S->AutoUpdate());
    FReplications = S->FReplications;
    FFmtString = S->FFmtString;
    FAlpha = S->FAlpha;
    FResultDest = S->FResultDest;
    FMissingValues = S->FMissingValues;
    SetDirty(S->Dirty());
}

void TMtxAnova::SetIsAnova1(bool Value) {
    if (ChangeParameter(FIsAnova1, Value) && !Loading()) {
        SetupResultGrid(FResultDest);
        // Without data the relaid grid is all there is to show.
        if (HasData()) Recalc();
    }
}

void TMtxAnova::SetReplications(int Value) {
    // Compared after the clamp: a value that stores as the current one changes nothing.
    if (ChangeParameter(FReplications, Value < 2 ? 1 : Value) && !Loading()) {
        SetupResultGrid(FResultDest);
        if (HasData()) Recalc();
    }
}

void TMtxAnova::SetFmtString(const std::string& Value) {
    if (ChangeParameter(FFmtString, Value) && AutoUpdate() && !Loading()) WriteResultToGrid(FResultDest);
}

void TMtxAnova::SetResultDest(TStringGrid* Value) {
    FResultDest = Value;
    SetupResultGrid(Value);
}

void TMtxAnova::Recalc() {
    if (!HasData()) {
        // A table of zeros would read as a result (a probability of 0 as highly significant):
        // the grid keeps its headers and row titles and shows no numbers.
        if (FResultDest != nullptr) {
            TStringGrid& G = *FResultDest;
            G.BeginUpdate();
            for (int r = 1; r < G.RowCount(); ++r)
                for (int c = 1; c < G.ColCount(); ++c) G.SetCell(c, r, "");
            G.EndUpdate();
        }
        ERaise("TMtxAnova.Recalc: Data is empty");
    }
    if (FIsAnova1 && FMissingValues == mvOmitRows) {
        TMtx Kept;
        const int LeftOut = detail::KeepCompleteRows(FData, nullptr, nullptr, Kept, nullptr, nullptr);
        FTable1 = ANOVA1(Kept, FP, FAlpha);
        FRowsLeftOut = LeftOut;
    } else if (FIsAnova1) {
        FTable1 = ANOVA1(FData, FP, FAlpha);
        FRowsLeftOut = 0;
    } else {
        FTable2 = ANOVA2(FData, FP1, FP2, FP3, FReplications, FAlpha);
    }
    WriteResultToGrid(FResultDest);
    if (FData.Rows() > 0 && FData.Cols() > 0)
        MarkComputed();
    else
        SetDirty(false);
}

void TMtxAnova::SetupResultGrid(TStringGrid* Grid) const {
    if (!Grid) return;
    TStringGrid& G = *Grid;
    G.BeginUpdate();
    try {
        G.SetColCount(7).SetRowCount(4);
        for (const auto& [c, r] : {std::pair{4, 2}, {5, 2}, {6, 2}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}) G.SetCell(c, r, "");
        const char* const Headers[] = {"Source", "Sum Sqr.", "Deg. Free.", "Mean Sqr.", "Prob.", "F-ratio", "F-critical"};
        for (int c = 0; c < 7; ++c) G.SetCell(c, 0, Headers[c]);
        int TotalRow = 3;
        if (FIsAnova1) {
            G.SetCell(0, 1, "Between grp.").SetCell(0, 2, "Within grp.");
        } else {
            G.SetRowCount(5);
            G.SetCell(0, 1, "Rows").SetCell(0, 2, "Cols");
            if (FReplications != 1) {
                G.SetRowCount(6);
                G.SetCell(0, 3, "Interactions");
            }
            G.SetCell(0, G.RowCount() - 2, "Errors");
            TotalRow = G.RowCount() - 1;
        }
        G.SetCell(0, TotalRow, "Total");
        G.SetWidth(G.DefaultColWidth() * G.ColCount() + 10);
        G.SetHeight(G.DefaultRowHeight() * G.RowCount() + 10);
    } catch (...) {
        G.EndUpdate();
        throw;
    }
    G.EndUpdate();
}

void TMtxAnova::WriteResultToGrid(TStringGrid* Grid) const {
    if (!Grid) return;
    TStringGrid& G = *Grid;
    auto f = [this](double v) { return FormatFloat(FFmtString, v); };
    auto Whole = [](double v) { return FormatFloat("#", v); };
    // One table row: sum of squares, degrees of freedom, and from MS on what the row has.
    auto Row = [&](int r, double SS, double DF) { G.SetCell(1, r, f(SS)).SetCell(2, r, Whole(DF)); };
    auto Test = [&](int r, double MS, double Prob, double F, double FCrit) {
        G.SetCell(3, r, f(MS)).SetCell(4, r, f(Prob)).SetCell(5, r, f(F)).SetCell(6, r, f(FCrit));
    };
    G.BeginUpdate();
    try {
        const int R = G.RowCount();
        if (FIsAnova1) {
            const TAnova1Table& t = FTable1;
            Row(1, t.SSBetween, t.DFBetween);
            Test(1, t.MSBetween, FP, t.F, t.FCrit);
            Row(2, t.SSWithin, t.DFWithin);
            G.SetCell(3, 2, f(t.MSWithin));
            Row(3, t.SSTotal, t.DFTotal);
        } else {
            const TAnova2Table& t = FTable2;
            Row(1, t.SSRows, t.DFRows);
            Test(1, t.MSRows, FP1, t.FRows, t.FCritRows);
            Row(2, t.SSCols, t.DFCols);
            Test(2, t.MSCols, FP2, t.FCols, t.FCritCols);
            if (FReplications > 1) {
                Row(3, t.SSInter, t.DFInter);
                G.SetCell(3, R - 3, f(t.MSInter));
                G.SetCell(4, 3, f(FP3)).SetCell(5, 3, f(t.FInter)).SetCell(6, 3, f(t.FCritInter));
            }
            Row(R - 2, t.SSError, t.DFError);
            G.SetCell(3, R - 2, f(t.MSError));
            Row(R - 1, t.SSTotal, t.DFTotal);
        }
    } catch (...) {
        G.EndUpdate();
        throw;
    }
    G.EndUpdate();
}

void TMtxAnova::WriteResultToStrings(TStrings& Strings, const std::string& Delimiter) const {
    TStringGrid Grid;
    SetupResultGrid(&Grid);
    WriteResultToGrid(&Grid);
    for (int r = 0; r < Grid.RowCount(); ++r) {
        std::string Line;
        for (int c = 0; c < Grid.ColCount() - 1; ++c) Line += Grid.Cells(c, r) + Delimiter;
        Line += Grid.Cells(Grid.ColCount() - 1, r);
        Strings.Add(Line);
    }
}

}  // namespace Tesmora
