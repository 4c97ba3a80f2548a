// Writes the data files of Velmora's pages into a folder, with the matrix core's own file writer
// (TVec/TMtx::SaveToFile), so the files always match the reader of this build. The numbers come
// from fixed seeds, so every build writes the same files.
//
//   QC_XR.mtx          25 samples of 5 measurements around 50 (deviation 2); samples 17 to 19
//                      are shifted up by 5, so the X-bar chart shows them out of control.
//   QC_Attribute.vec   20 counts of defective items in samples of 100; sample 10 (15 items) is
//                      the one out of control.
//   MulLinReg_Y.vec    30 responses y = 2 + 1.5·x1 − 0.8·x2 + 0.3·x3 + e, e with deviation 0.05,
//   MulLinReg_A.mtx    and the 30 × 3 matrix of x1, x2, x3 (no constant column): a regression
//                      with a constant gives back about 2, 1.5, −0.8 and 0.3.
//   PCA_Data.mtx       60 observations of 5 variables driven by two factors (deviations 3 and 2)
//                      plus noise of deviation 0.2: two components carry nearly all the variance.
//   ANOVA1_Data.mtx    12 replicates (rows) of 3 groups (columns) with means 10, 12 and 15 and
//                      deviation 1.5: the groups differ.
//
// usage: make_demo_data FOLDER [SEED]
#include <cstdio>
#include <exception>
#include <string>

#include <tesmora/Pellaro.h>

using namespace Tesmora;

namespace {

constexpr unsigned long long DefaultSeed = 4;

TVec Gauss(int Length, double Mean, double StdDev) {
    TVec V;
    V.Size(Length, false);
    V.RandGauss(Mean, StdDev);
    return V;
}

void WriteQCXR(const std::string& Folder) {
    const int Samples = 25, PerSample = 5;
    TMtx M;
    M.Size(Samples, PerSample, false);
    const TVec V = Gauss(Samples * PerSample, 50, 2);
    for (int r = 0; r < Samples; ++r)
        for (int c = 0; c < PerSample; ++c)
            M.Values(r)[c] = V.Values()[r * PerSample + c] + (r >= 17 && r <= 19 ? 5.0 : 0.0);
    M.Caption = "QC_XR";
    M.SaveToFile(Folder + "/QC_XR.mtx");
}

void WriteQCAttribute(const std::string& Folder) {
    TVec V;
    V.SetIt(false, {5, 4, 6, 3, 5, 7, 4, 6, 5, 4, 15, 5, 6, 3, 4, 5, 6, 4, 5, 6});
    V.Caption = "QC_Attribute";
    V.SaveToFile(Folder + "/QC_Attribute.vec");
}

void WriteRegression(const std::string& Folder) {
    const int n = 30;
    TMtx A;
    A.Size(n, 3, false);
    TVec X1, X2, X3;
    X1.Size(n, false);
    X1.RandUniform(0, 10);
    X2.Size(n, false);
    X2.RandUniform(-5, 5);
    X3.Size(n, false);
    X3.RandUniform(0, 20);
    const TVec E = Gauss(n, 0, 0.05);
    TVec Y;
    Y.Size(n, false);
    for (int i = 0; i < n; ++i) {
        A.Values(i)[0] = X1.Values()[i];
        A.Values(i)[1] = X2.Values()[i];
        A.Values(i)[2] = X3.Values()[i];
        Y.Values()[i] = 2 + 1.5 * X1.Values()[i] - 0.8 * X2.Values()[i] + 0.3 * X3.Values()[i] + E.Values()[i];
    }
    Y.Caption = "MulLinReg_Y";
    A.Caption = "MulLinReg_A";
    Y.SaveToFile(Folder + "/MulLinReg_Y.vec");
    A.SaveToFile(Folder + "/MulLinReg_A.mtx");
}

void WritePCA(const std::string& Folder) {
    const int n = 60, Vars = 5;
    const double Loadings[Vars][2] = {{1, 0.2}, {0.8, -0.5}, {-0.6, 0.9}, {0.3, 1}, {0.9, 0.6}};
    const TVec F1 = Gauss(n, 0, 3), F2 = Gauss(n, 0, 2), Noise = Gauss(n * Vars, 0, 0.2);
    TMtx M;
    M.Size(n, Vars, false);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < Vars; ++j)
            M.Values(i)[j] = 10 + Loadings[j][0] * F1.Values()[i] + Loadings[j][1] * F2.Values()[i] +
                             Noise.Values()[i * Vars + j];
    M.Caption = "PCA_Data";
    M.SaveToFile(Folder + "/PCA_Data.mtx");
}

void WriteAnova(const std::string& Folder) {
    const int Rows = 12;
    const double Means[3] = {10, 12, 15};
    TMtx M;
    M.Size(Rows, 3, false);
    for (int j = 0; j < 3; ++j) {
        const TVec G = Gauss(Rows, Means[j], 1.5);
        for (int i = 0; i < Rows; ++i) M.Values(i)[j] = G.Values()[i];
    }
    M.Caption = "ANOVA1_Data";
    M.SaveToFile(Folder + "/ANOVA1_Data.mtx");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_demo_data FOLDER [SEED]\n");
        return 2;
    }
    try {
        const std::string Folder = argv[1];
        RandSeed(argc == 3 ? std::stoull(argv[2]) : DefaultSeed);
        WriteQCXR(Folder);
        WriteQCAttribute(Folder);
        WriteRegression(Folder);
        WritePCA(Folder);
        WriteAnova(Folder);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "make_demo_data: %s\n", E.what());
        return 1;
    }
    return 0;
}
