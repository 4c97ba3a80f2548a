// The three probability-plot pages: what their charts show, "Generate data", and the failures.
#include <QApplication>

#include <cmath>
#include <deque>

#include "Main.h"
#include "ProbPlot.h"
#include "VelmoraTest.h"

namespace Tesmora {
namespace {

using Testing::VelmoraTest;

struct TPlotCase {
    const char* Class;
    const char* Title;
    const char* BottomTitle;
    const char* LeftTitle;
    TPointerStyle Marker;
    bool Outline;
    TStatSeriesType SeriesType;
    int SlopeWidth;
    const char* PenCaption;
    const char* MemoFirstLine;
    const char* MemoDescription;
};

void PrintTo(const TPlotCase& Case, std::ostream* Out) { *Out << Case.Class; }

const TPlotCase PlotCases[] = {
    {"TfrmNormalProb", "Normal probability plot", "Data", "Probability", psDiagCross, true, stNormalSeries, 1,
     "Slope pen...", "Normal probability plot",
     "The TStatSpecialSeries can be used to plot the Normal probability Chart. Most properties can be customized "
     "(click the \"Edit\" button)"},
    {"TfrmQQPlot", "Quantile-Quantile plot", "X Quantiles", "Y Quantiles", psDiamond, false, stQQSeries, 2,
     "Slope pen ...", "The Quantile-Quantile plot",
     "The TStatSpecialSeries can be used to plot the Quantile-Quantile Chart. Most properties can be customized "
     "(click the \"Edit\" button)"},
    {"TfrmWeibullProb", "Weibull probability plot", "Data", "Probability", psDiagCross, true, stWeibullSeries, 1,
     "Slope pen...", "Weibull probability plot",
     "The TStatSpecialSeries can be used to plot the Weibull probability Chart. Most properties can be customized "
     "(click the \"Edit\" button)"},
};

// A page created as the shell creates it, drawn once so its axes are laid out.
class ProbPlotPage {
public:
    explicit ProbPlotPage(const char* Class) : FForm(GetFormClass(Class).Create(nullptr)) {
        Page = dynamic_cast<TfrmProbPlot*>(FForm.get());
        FForm->resize(497, 439);
        FForm->show();
        Draw();
    }
    void Draw() {
        QApplication::processEvents();
        Page->Chart1->grab();
    }
    // Scripted answers for "Generate data"; each question takes the next one.
    void Answer(std::deque<QString> Answers) {
        Page->InputQuery = [this, Answers](const QString& Title, const QString& Prompt, const QString& Default) mutable {
            Asked.push_back({Title, Prompt, Default});
            QString Next = Answers.empty() ? Default : Answers.front();
            if (!Answers.empty()) Answers.pop_front();
            return Next;
        };
    }
    TChart& Chart() { return Page->Chart1->Chart(); }
    std::vector<double> Xs() { return Page->Series1->XValues().Values(); }

    TfrmProbPlot* Page = nullptr;
    std::vector<std::array<QString, 3>> Asked;

private:
    std::unique_ptr<QWidget> FForm;
};

class ProbPlotTest : public VelmoraTest, public ::testing::WithParamInterface<TPlotCase> {};

TEST_P(ProbPlotTest, ChartAsDesigned) {
    const TPlotCase& Case = GetParam();
    ProbPlotPage P(Case.Class);
    ASSERT_NE(P.Page, nullptr);
    const QStringList Memo = P.Page->Memo1->toPlainText().split('\n');
    ASSERT_EQ(Memo.size(), 3);
    EXPECT_EQ(Memo[0], Case.MemoFirstLine);
    EXPECT_EQ(Memo[1], "");
    EXPECT_EQ(Memo[2], Case.MemoDescription);

    TChart& Chart = P.Chart();
    ASSERT_EQ(Chart.Title().Text().size(), 1u);
    EXPECT_EQ(Chart.Title().Text()[0], Case.Title);
    EXPECT_EQ(Chart.Title().Font().Color, clWhite);
    EXPECT_TRUE(Chart.Title().ShadowVisible());
    EXPECT_EQ(Chart.BottomAxis().Title(), Case.BottomTitle);
    EXPECT_EQ(Chart.LeftAxis().Title(), Case.LeftTitle);
    EXPECT_EQ(Chart.LeftAxis().LabelsFont().Color, clWhite);
    EXPECT_EQ(Chart.LeftAxis().LabelsSize(), 30);
    EXPECT_FALSE(Chart.Legend().Visible());
    EXPECT_TRUE(Chart.Gradient().Visible);
    EXPECT_EQ(Chart.Gradient().StartColor, RGBColor(0, 128, 255));
    EXPECT_EQ(Chart.Gradient().EndColor, RGBColor(0, 64, 128));
    EXPECT_FALSE(Chart.View3D());

    ASSERT_EQ(Chart.SeriesCount(), 1);
    TStatSpecialSeries& Series = *P.Page->Series1;
    EXPECT_EQ(&Chart.Series(0), &Series);
    EXPECT_EQ(Series.Count(), 100);
    EXPECT_EQ(Series.SeriesColor(), clYellow);
    EXPECT_EQ(Series.Pointer().Style(), Case.Marker);
    EXPECT_EQ(Series.Pointer().HorizSize(), 3);
    EXPECT_EQ(Series.Pointer().VertSize(), 3);
    EXPECT_EQ(Series.Pointer().Pen().Visible(), Case.Outline);
    EXPECT_FALSE(Series.Marks().Visible());
    EXPECT_EQ(Series.XValues().Order, loAscending);
    EXPECT_EQ(Series.SlopePen().Color(), clWhite);
    EXPECT_EQ(Series.SlopePen().Style(), psDot);
    EXPECT_EQ(Series.SlopePen().Width(), Case.SlopeWidth);
    // The line spans the data: it starts at the smallest point and ends at the largest.
    EXPECT_EQ(Series.SlopeLine.X1, Series.XValues().Value(0));
    EXPECT_EQ(Series.SlopeLine.X2, Series.XValues().Value(99));

    ASSERT_EQ(Chart.ToolCount(), 1);
    EXPECT_EQ(&Chart.Tool(0), P.Page->ChartTool1);
    EXPECT_EQ(P.Page->ChartTool1->Axis(), &Chart.LeftAxis());
    EXPECT_EQ(P.Page->ChartTool1->StatSeriesType(), Case.SeriesType);

    EXPECT_EQ(P.Page->btnEdit->text(), "&Edit");
    EXPECT_EQ(P.Page->btnSlopePen->text(), Case.PenCaption);
    EXPECT_EQ(P.Page->btnGenerate->text(), "Generate data");
    EXPECT_LT(P.Page->btnEdit->x(), P.Page->btnSlopePen->x());
    EXPECT_LT(P.Page->btnSlopePen->x(), P.Page->btnGenerate->x());
    EXPECT_TRUE(Errors.empty());
}

TEST_P(ProbPlotTest, CancelledQuestionsRegenerateWithTheDefaults) {
    ProbPlotPage P(GetParam().Class);
    const std::vector<double> Before = P.Xs();
    P.Answer({});
    P.Page->btnGenerate->click();
    ASSERT_EQ(P.Asked.size(), 3u);
    EXPECT_EQ(P.Asked[0][0], "Data size");
    EXPECT_EQ(P.Asked[0][1], "Number of points to be generated : ");
    EXPECT_EQ(P.Asked[0][2], "100");
    EXPECT_EQ(P.Asked[1][2], "3.50");
    EXPECT_EQ(P.Asked[2][2], "0.10");
    EXPECT_EQ(P.Page->Series1->Count(), 100);
    EXPECT_NE(P.Xs(), Before);
    EXPECT_TRUE(Errors.empty());
}

// The questions name what each parameter is; only the normal ones are a mean and a standard
// deviation.
TEST_P(ProbPlotTest, ParameterQuestionsSayWhatTheParameterIs) {
    ProbPlotPage P(GetParam().Class);
    P.Answer({});
    P.Page->btnGenerate->click();
    ASSERT_EQ(P.Asked.size(), 3u);
    const bool Weibull = GetParam().SeriesType == stWeibullSeries;
    EXPECT_EQ(P.Asked[1][1], Weibull ? "a (scale) : " : "Mu (average) : ");
    EXPECT_EQ(P.Asked[2][1], Weibull ? "b (shape) : " : "Sigma (Std.dev.) : ");
}

TEST_P(ProbPlotTest, AnswersSetSizeAndParameters) {
    ProbPlotPage P(GetParam().Class);
    P.Answer({" 250 ", "2", "0.5"});
    P.Page->btnGenerate->click();
    EXPECT_EQ(P.Page->Series1->Count(), 250);
    P.Answer({"many", "x", "y"});  // not numbers: 100 values with the defaults
    P.Page->btnGenerate->click();
    EXPECT_EQ(P.Page->Series1->Count(), 100);
    EXPECT_TRUE(Errors.empty());
}

// Memory follows what is shown: after a large plot, a plot of 100 points keeps no room for the
// large one in the chart's value lists.
TEST_P(ProbPlotTest, ASmallPlotAfterALargeOneReleasesTheLargeBuffers) {
    ProbPlotPage P(GetParam().Class);
    P.Answer({"1000000", "3.5", "0.1"});
    P.Page->btnGenerate->click();
    ASSERT_EQ(P.Page->Series1->Count(), 1000000);
    P.Answer({"100", "3.5", "0.1"});
    P.Page->btnGenerate->click();
    ASSERT_EQ(P.Page->Series1->Count(), 100);
    EXPECT_LT(P.Page->Series1->XValues().Capacity(), 1000);
    EXPECT_LT(P.Page->Series1->YValues().Capacity(), 1000);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_P(ProbPlotTest, EmptyDataIsRefusedByThePlot) {
    ProbPlotPage P(GetParam().Class);
    const std::vector<double> Before = P.Xs();
    P.Answer({"0"});
    P.Page->btnGenerate->click();
    ASSERT_EQ(Errors.size(), 1u);
    const std::string Routine = GetParam().SeriesType == stNormalSeries  ? "StatNormalPlot"
                                : GetParam().SeriesType == stQQSeries ? "StatQQPlot"
                                                                        : "StatWeibullPlot";
    EXPECT_EQ(Errors[0], Routine + (Routine == "StatQQPlot" ? ": XData.Length < 1" : ": Data.Length < 1"));
    EXPECT_EQ(P.Xs(), Before);
}

INSTANTIATE_TEST_SUITE_P(Pages, ProbPlotTest, ::testing::ValuesIn(PlotCases),
                         [](const auto& Info) { return std::string(Info.param.Class); });

TEST_F(VelmoraTest, NormalPageLabelsTheLeftAxisInProbabilities) {
    ProbPlotPage P("TfrmNormalProb");
    TChart& Chart = P.Chart();
    EXPECT_EQ(Chart.LeftAxis().LabelText(0), "0.5");
    EXPECT_EQ(Chart.LeftAxis().LabelText(1.96), "0.975");
    EXPECT_EQ(Chart.BottomAxis().LabelText(3.5), "3.5");
    // The labels drawn are probabilities between 0 and 1.
    const std::vector<double> Ticks = Chart.LeftAxis().LabelValues();
    ASSERT_FALSE(Ticks.empty());
    for (double Tick : Ticks) {
        const double p = std::stod(Chart.LeftAxis().LabelText(Tick));
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 1);
    }
}

TEST_F(VelmoraTest, WeibullPageLabelsProbabilitiesOnALogarithmicDataAxis) {
    ProbPlotPage P("TfrmWeibullProb");
    EXPECT_EQ(P.Chart().LeftAxis().LabelText(0), "0.632");
    EXPECT_TRUE(P.Chart().BottomAxis().Logarithmic());
}

TEST_F(VelmoraTest, QQPageKeepsDataUnits) {
    ProbPlotPage P("TfrmQQPlot");
    EXPECT_EQ(P.Chart().LeftAxis().LabelText(3), "3");
    EXPECT_EQ(P.Chart().LeftAxis().LabelText(0), "0");
}

TEST_F(VelmoraTest, QQSamplesOfOneDistributionLieAlongSlopeOne) {
    RandSeed(20261215);
    ProbPlotPage P("TfrmQQPlot");
    P.Answer({"20000", "5", "0.1"});
    P.Page->btnGenerate->click();
    const TSlopeLine& Line = P.Page->Series1->SlopeLine;
    const double Slope = (Line.Y2 - Line.Y1) / (Line.X2 - Line.X1);
    // The quartile slope of two samples of 20000 from one law has a relative spread of about
    // 1.3%: 10% is beyond seven of them.
    EXPECT_NEAR(Slope, 1.0, 0.1);
}

TEST_F(VelmoraTest, WeibullParameterNotPositiveKeepsThePlot) {
    ProbPlotPage P("TfrmWeibullProb");
    const std::vector<double> Before = P.Xs();
    for (const char* Bad : {"0", "-1"}) {
        P.Answer({"100", Bad, "2"});
        P.Page->btnGenerate->click();
        P.Answer({"100", "3", Bad});
        P.Page->btnGenerate->click();
    }
    ASSERT_EQ(Errors.size(), 4u);
    for (const std::string& Error : Errors) EXPECT_EQ(Error, "RandomWeibull: (a<=0) or (b<=0)");
    EXPECT_EQ(P.Xs(), Before);
    P.Answer({"100", "3", "2.2"});
    P.Page->btnGenerate->click();
    EXPECT_EQ(P.Page->Series1->Count(), 100);
}

TEST_F(VelmoraTest, ProbabilityPlotPagesOpenFromTheTree) {
    TfrmMain Window;
    for (int Entry : {21, 22, 23, 29}) {  // the three plots and "TStatSpecialSeries"
        Window.SelectEntry(Entry);
        auto* Page = dynamic_cast<TfrmProbPlot*>(Window.HostedForm());
        ASSERT_NE(Page, nullptr) << Entry;
        EXPECT_EQ(Page->Series1->Count(), 100);
    }
    EXPECT_TRUE(Errors.empty());
}

}  // namespace
}  // namespace Tesmora
