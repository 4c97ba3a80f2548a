#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <tesmora/StRD.h>
#include "TestSupport.h"

namespace Tesmora {
namespace {

using Testing::RaisedMessage;

const std::string Nist = TESMORA_NIST_DATA;

TEST(StRD, ReadsEveryFamilyWithNistsIrregularities) {
    struct TCase {
        const char* File;
        const char* Procedure;
        std::size_t Rows;
        std::size_t Cols;
        std::size_t Parameters;
        const char* Key;
        double Value;
        int Digits;
    };
    const TCase cases[] = {
        // No "N Observations" line; header begins "File Name:".
        {"univ/Michelso.dat", "Univariate", 100, 1, 0, "StdDev", 0.0790105478190518, 15},
        // Values marked "(exact)".
        {"univ/NumAcc1.dat", "Univariate", 3, 1, 0, "AutoCorr", -0.5, 15},
        // A blank line after the data.
        {"linreg/Norris.dat", "Linear Least Squares Regression", 36, 2, 2, "R2", 0.999993745883712, 15},
        {"linreg/Longley.dat", "Linear Least Squares Regression", 16, 7, 7, "F", 330.285339234588, 15},
        // Certified values one line past the stated range; residual SD split over two lines.
        {"anova/AtmWtAg.dat", "Analysis of Variance", 48, 2, 0, "ResidualSD", 1.51048314446410E-05, 15},
        {"anova/AtmWtAg.dat", "Analysis of Variance", 48, 2, 0, "DFWithin", 46, 15},
        // "Degrees of Freedom: 9" where it is 11: counts come from the data.
        {"nonlin/Rat43.dat", "Nonlinear Least Squares Regression", 15, 2, 4, "RSS", 8.7864049080E+03, 11},
        {"nonlin/Nelson.dat", "Nonlinear Least Squares Regression", 128, 3, 3, "ResidualSD", 1.7430280130E-01, 11},
    };
    for (const TCase& c : cases) {
        const TStRD d = ReadStRD(Nist + "/" + c.File);
        EXPECT_EQ(d.Procedure, c.Procedure) << c.File;
        ASSERT_EQ(d.Data.size(), c.Rows) << c.File;
        EXPECT_EQ(d.Data.front().size(), c.Cols) << c.File;
        EXPECT_EQ(d.Parameters.size(), c.Parameters) << c.File;
        EXPECT_EQ(d.Get(c.Key).Value, c.Value) << c.File << " " << c.Key;
        EXPECT_EQ(d.Get(c.Key).Digits, c.Digits) << c.File << " " << c.Key;
    }
    const TStRD misra = ReadStRD(Nist + "/nonlin/Misra1a.dat");
    ASSERT_EQ(misra.Parameters.size(), 2u);
    EXPECT_EQ(misra.Parameters[1].Name, "b2");
    EXPECT_EQ(misra.Parameters[1].Start1.Value, 0.0001);
    EXPECT_EQ(misra.Parameters[1].Start2.Value, 0.0005);
    EXPECT_EQ(misra.Parameters[1].Estimate.Value, 5.5015643181E-04);
    EXPECT_EQ(misra.Parameters[1].StdDev.Value, 7.2668688436E-06);
    EXPECT_EQ(misra.Data.back()[1], 760.0);
}

TEST(StRD, ParsesTextWithEitherLineEndAndRefusesWhatIsNoDataset) {
    const std::string lf = "Data (lines 3 to 4)\n\n  1.5  2\n  2.5  3E0\n";
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {lf, crlf}) {
        const TStRD d = ParseStRD(text, "t");
        ASSERT_EQ(d.Data.size(), 2u);
        EXPECT_EQ(d.Data[1][1], 3.0);
    }
    EXPECT_EQ(RaisedMessage([] { ParseStRD("nothing here\n", "x"); }), "StRD: no data in x");
    EXPECT_EQ(RaisedMessage([] { ParseStRD("Data (lines 5 to 9)\n1 2\n", "y"); }), "StRD: no data in y");
    EXPECT_EQ(RaisedMessage([] { ReadStRD("/nonexistent/x.dat"); }), "StRD: cannot read /nonexistent/x.dat");
}

TEST(StRD, LogRelativeError) {
    EXPECT_EQ(LogRelativeError(1.0, 1.0, 15), 15);
    EXPECT_NEAR(LogRelativeError(1.001, 1.0, 15), 3, 1e-9);
    EXPECT_EQ(LogRelativeError(1 + 1e-13, 1.0, 11), 11);  // capped at the digits printed
    EXPECT_EQ(LogRelativeError(5.0, 1.0, 15), 0);     // floored at 0
    EXPECT_EQ(LogRelativeError(NAN, 1.0, 15), 0);
    EXPECT_NEAR(LogRelativeError(1e-16, 0.0, 15), 15, 1e-12);  // absolute error for a certified 0
    EXPECT_NEAR(LogRelativeError(1e-10, 0.0, 15), 10, 1e-12);
}

}  // namespace
}  // namespace Tesmora
