// The probability-plot pages in the tails: a large sample reaches ticks whose probabilities lie
// within 1e-4 of 0 and 1, and their labels must still tell them from 0 and 1.
#include <QApplication>

#include <deque>
#include <memory>

#include "ProbPlot.h"
#include "VelmoraTest.h"

namespace Tesmora {
namespace {

using Testing::VelmoraTest;

// Checks the text that the left axes of the plot pages give to positions far from the centre. One
// test asks for the labels of fixed positions right after creating each page; the other answers
// the three questions of btnGenerate from a queue, draws 200000 points and checks the labels of
// the ticks the axis then holds.
TEST_F(VelmoraTest, ProbabilityPagesLabelTheirTails) {
    struct TCase {
        const char* Class;
        double Tick;
        const char* Expected;
    };
    // Normal ticks are z values, so -4 has probability 3.17E-05. Weibull ticks are ln(-ln(1-p)):
    // at 2, p = 1 - exp(-7.389) = 0.99938.
    const TCase Cases[] = {
        {"TfrmNormalProb", -4, "3.2E-05"}, {"TfrmNormalProb", 4, "0.999968"}, {"TfrmNormalProb", 0, "0.5"},
        {"TfrmWeibullProb", -8, "3.4E-04"}, {"TfrmWeibullProb", 2, "0.99938"}, {"TfrmQQPlot", 4, "4"},
    };
    for (const TCase& Case : Cases) {
        std::unique_ptr<QWidget> Form(GetFormClass(Case.Class).Create(nullptr));
        auto* Page = dynamic_cast<TfrmProbPlot*>(Form.get());
        ASSERT_NE(Page, nullptr) << Case.Class;
        EXPECT_EQ(Page->Chart1->Chart().LeftAxis().LabelText(Case.Tick), Case.Expected) << Case.Class << " " << Case.Tick;
    }
}

TEST_F(VelmoraTest, NormalPageOfManyPointsDrawsNoZeroOrOne) {
    std::unique_ptr<QWidget> Form(GetFormClass("TfrmNormalProb").Create(nullptr));
    auto* Page = dynamic_cast<TfrmProbPlot*>(Form.get());
    ASSERT_NE(Page, nullptr);
    std::deque<QString> Answers = {"200000", "0", "1"};
    Page->InputQuery = [&Answers](const QString&, const QString&, const QString& Default) {
        if (Answers.empty()) return Default;
        QString Next = Answers.front();
        Answers.pop_front();
        return Next;
    };
    Form->resize(497, 700);
    Form->show();
    Page->btnGenerate->click();
    QApplication::processEvents();
    // The ticks are read only after this drawing, so that they belong to the new points.
    Page->Chart1->grab();
    TChartAxis& Left = Page->Chart1->Chart().LeftAxis();
    const std::vector<double> Ticks = Left.LabelValues();
    ASSERT_FALSE(Ticks.empty());
    EXPECT_LE(Ticks.front(), -4);  // 2·10^5 points reach z = ±4.5
    EXPECT_GE(Ticks.back(), 4);
    for (double Tick : Ticks) {
        const std::string Text = Left.LabelText(Tick);
        EXPECT_NE(Text, "0") << Tick;
        EXPECT_NE(Text, "1") << Tick;
    }
}

}  // namespace
}  // namespace Tesmora
