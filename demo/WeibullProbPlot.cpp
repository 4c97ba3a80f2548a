// Weibull probability plot: the sorted data against ln(ln(1/(1 - p))) of their plotting
// positions. Weibull data lie on a straight line in ln x, so the bottom axis is logarithmic: the
// reference line, straight in ln x, then runs through the points. The axis label tool shows the
// left axis in probabilities.
#include "Forms.h"
#include "PellaroTee.h"
#include "ProbPlot.h"
#include "Statistics.h"

namespace Tesmora {

class TfrmWeibullProb : public TfrmProbPlot {
public:
    explicit TfrmWeibullProb(QWidget* AOwner);

protected:
    void FillData(int Size, double a, double b) override;
    void Recalculate() override;

private:
    TVec Data, X, Y;
    TSlopeLine Line;
};

namespace {
const TRegisterForm<TfrmWeibullProb> Registration("TfrmWeibullProb");

const TProbPlotLook Look = {
    "Weibull probability plot", "Data", "Probability", psDiagCross, true, stWeibullSeries, 1, "Slope pen...",
    "a", "a (average) : ", "b", "b (Std.dev.) : ",
};
}  // namespace

TfrmWeibullProb::TfrmWeibullProb(QWidget* AOwner) : TfrmProbPlot(AOwner, Look) {
    SetDescription({"Weibull probability plot", "",
                    "The TStatSpecialSeries can be used to plot the Weibull probability Chart. Most properties "
                    "can be customized (click the \"Edit\" button)"});
    Chart1->Chart().BottomAxis().SetLogarithmic(true);
    FillData(100, 3, 2.2);
    Recalculate();
}

// RandomWeibull raises "RandomWeibull: (a<=0) or (b<=0)" for a parameter that is not positive;
// the error dialog shows it and the plot keeps the previous data.
void TfrmWeibullProb::FillData(int Size, double a, double b) {
    TVec Fresh;
    Fresh.SetLength(Size);
    RandomWeibull(a, b, Fresh);
    Data = Fresh;
}

void TfrmWeibullProb::Recalculate() {
    StatWeibullPlot(Data, X, Y, Line, false);
    Series1->SlopeLine = Line;
    DrawValues(X, Y, *Series1, false);
}

}  // namespace Tesmora
