// Analysis components configured in code, saved to a component stream file, loaded into fresh
// objects and recomputed: a multiple linear regression and a one-way analysis of variance held
// by one owner, as a form would hold them.
#include <cstdio>
#include <memory>

#include <tesmora/ComponentStream.h>
#include <tesmora/StatTools.h>

using namespace Tesmora;

int Run() {
    const char* const File = "components_stream.txt";
    {
        TComponent Form;
        Form.SetName("Form1");

        auto* Reg = new TMtxMulLinReg(&Form);  // the owner frees it
        Reg->SetName("MulLinReg1");
        TMtx A;
        A.SetIt(8, 2, false, {1, 3, 2, 1, 3, 4, 4, 2, 5, 6, 6, 3, 7, 8, 8, 5});
        TVec Y;
        Y.SetIt(false, {6.1, 6.9, 11.8, 10.2, 17.1, 14.8, 21.9, 19.1});
        Reg->SetA(A);
        Reg->SetY(Y);
        Reg->SetAlpha(0.1);

        auto* Anova = new TMtxAnova(&Form);
        Anova->SetName("Anova1");
        TMtx Groups;
        Groups.SetIt(5, 3, false, {6.9, 8.3, 8.0, 5.4, 6.8, 10.5, 5.8, 7.8, 8.1, 4.6, 9.2, 6.9, 4.0, 6.5, 9.3});
        Anova->SetData(Groups);
        Anova->SetFmtString("0.000");
        Anova->SetAutoUpdate(true);  // recomputes now, and again when the stream is loaded

        SaveComponentToFile(File, Form);
    }

    // A fresh set of components from the file; Loaded has run for each.
    const std::unique_ptr<TComponent> Form = LoadComponentFromFile(File);
    auto* Reg = dynamic_cast<TMtxMulLinReg*>(Form->FindComponent("MulLinReg1"));
    auto* Anova = dynamic_cast<TMtxAnova*>(Form->FindComponent("Anova1"));
    if (!Reg || !Anova) return 1;

    Reg->Recalc();  // AutoUpdate is off for the regression: its results exist after Recalc
    const TRegResultClass& R = *Reg->RegressResult();
    std::printf("Regression (R2 = %.4f):\n", Reg->RegressStatistics()->R2());
    for (int i = 0; i < R.B().Length(); ++i)
        std::printf("  b%d = %8.4f   %.0f%% interval [%8.4f, %8.4f]\n", i, R.B()[i], (1 - Reg->Alpha()) * 100,
                    R.BConfInt().Values(i)[0], R.BConfInt().Values(i)[1]);

    TStringList Table;
    Anova->WriteResultToStrings(Table, "\t");
    std::printf("\nOne-way ANOVA:\n%s", Table.Text().c_str());
    return 0;
}

int main() {
    try {
        return Run();
    } catch (const Exception& E) {  // a stream that does not read, a failed analysis
        std::fprintf(stderr, "%s\n", E.what());
        return 1;
    }
}
