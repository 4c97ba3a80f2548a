// Your own data: read a CSV with a header, quoted names, missing fields and a label column;
// describe each column, correlate, regress on the complete rows and print a report.
//
// Run: your_data [file.csv]   (default: the houses file beside this example)
#include <cstdio>

#include <tesmora/DataTable.h>
#include <tesmora/MissingValues.h>
#include <tesmora/Regress.h>
#include <tesmora/Statistics.h>

using namespace Tesmora;

int main(int argc, char** argv) {
    TDataTable T;
    TDelimitedOptions Options;
    Options.FactorColumns = {"district"};
    ReadDelimited(argc > 1 ? argv[1] : TESMORA_EXAMPLE_DATA "/houses.csv", T, Options);
    const std::vector<std::string> Numbers = {"price", "area (m², living)", "rooms", "age, years"};
    for (const auto& Name : Numbers) {
        TVec x;
        TColumnSummary s;
        Describe(T.Column(Name, x), s);
        std::printf("%s: n %d, missing %d, mean %.10g, sd %.10g, quartiles %.10g %.10g %.10g\n", Name.c_str(), s.Count, s.Missing, s.Mean, s.StdDev, s.Q1, s.Median, s.Q3);
    }
    TMtx X, Kept, R, A, V;
    CompleteCases(T.Select(Numbers, X), Kept);
    CorrCoef(Kept, R);
    std::printf("complete rows %d of %d; correlation with price %.10g %.10g %.10g\n", Kept.Rows(), X.Rows(), R.Values(0)[1], R.Values(0)[2], R.Values(0)[3]);
    TVec Y, B, YCalc;
    TRegStats Fit;
    MulLinRegress(Y.GetCol(Kept, 0), A.Size(Kept.Rows(), 3).Copy(Kept, 0, 1, 0, 0, Kept.Rows(), 3), B, true, &YCalc, &V);
    RegressTest(Y, YCalc, V, Fit);
    std::printf("price = %.10g + %.10g area + %.10g rooms + %.10g age; R2 %.10g\n", B[0], B[1], B[2], B[3], Fit.R2);
}
