// The "Two-sample tests" page: its grid lists what the test routines give for the page's two
// samples, and a new shift or Alpha is taken up by "Recalculate".
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <array>
#include <memory>

#include "Basic.h"
#include "Forms.h"
#include <tesmora/NumberFormat.h>
#include <tesmora/Probabilities.h>
#include <tesmora/Statistics.h>
#include <tesmora/StringGridView.h>
#include "VelmoraTest.h"

namespace Tesmora {
namespace {

using Testing::VelmoraTest;

TVec PageSample(int n, double Mean, double Sigma) {
    TVec v;
    v.Size(n, false);
    for (int i = 0; i < n; ++i) v.Values()[i] = NormalCDFInv(((i * 7) % n + 0.5) / n, Mean, Sigma);
    return v;
}

TEST_F(VelmoraTest, TwoSamplePageListsTheTestsOfItsSamples) {
    std::unique_ptr<QWidget> Page(GetFormClass("TfrmTwoSample").Create(nullptr));
    ASSERT_NE(Page, nullptr);
    Page->resize(700, 500);
    Page->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    auto* Grid = Page->findChild<TStringGridView*>("StringGrid1");
    auto* Shift = Page->findChild<QLineEdit*>("EditShift");
    auto* Alpha = Page->findChild<QLineEdit*>("EditAlpha");
    auto* Recalc = Page->findChild<QPushButton*>("ButtonRecalc");
    ASSERT_TRUE(Grid && Shift && Alpha && Recalc);
    struct TCase {
        const char* Shift;
        const char* Alpha;
    };
    for (const TCase C : {TCase{"0.8", "0.05"}, TCase{"2", "0.01"}, TCase{"0", "0.2"}}) {
        Shift->setText(C.Shift);
        Alpha->setText(C.Alpha);
        QTest::mouseClick(Recalc, Qt::LeftButton);
        const TVec X = PageSample(40, 5, 1), Y = PageSample(30, 5 + StrToVal(C.Shift), 2);
        const double a = StrToVal(C.Alpha);
        THypothesisResult Welch, Pooled, MW;
        double PW, PP, PM, W, D, PK;
        std::array<double, 2> Ci{};
        tTest2(X, Y, Welch, PW, Ci, false, htTwoTailed, a);
        tTest2(X, Y, Pooled, PP, Ci, true, htTwoTailed, a);
        MannWhitney(X, Y, W, MW, PM, htTwoTailed, a);
        KSTest2(X, Y, D, PK);
        const TStringGrid& G = Grid->Grid();
        auto Says = [](THypothesisResult R) { return std::string(R == hrReject ? "different" : "not different"); };
        EXPECT_EQ(G.Cells(0, 1), "Welch t test");
        EXPECT_EQ(G.Cells(3, 1), FormatFloat("0.00000", PW)) << C.Shift;
        EXPECT_EQ(G.Cells(4, 1), Says(Welch)) << C.Shift;
        EXPECT_EQ(G.Cells(3, 2), FormatFloat("0.00000", PP)) << C.Shift;
        EXPECT_EQ(G.Cells(4, 2), Says(Pooled)) << C.Shift;
        EXPECT_EQ(G.Cells(2, 3), FormatFloat("0.0000", W)) << C.Shift;
        EXPECT_EQ(G.Cells(3, 3), FormatFloat("0.00000", PM)) << C.Shift;
        EXPECT_EQ(G.Cells(2, 4), FormatFloat("0.0000", D)) << C.Shift;
        EXPECT_EQ(G.Cells(4, 4), Says(PK <= a ? hrReject : hrNotReject)) << C.Shift;
    }
    // At the default shift the page's point: the pooled test rejects at 5 %, Welch's does not.
    Shift->setText("0.8");
    Alpha->setText("0.05");
    QTest::mouseClick(Recalc, Qt::LeftButton);
    EXPECT_EQ(Grid->Grid().Cells(4, 1), "not different");
    EXPECT_EQ(Grid->Grid().Cells(4, 2), "different");
}

}  // namespace
}  // namespace Tesmora
