// Weibull probability plot: the sorted data against ln(ln(1/(1 - p))) of their plotting
// positions. Weibull data lie on a straight line in ln x, so the bottom axis is logarithmic: the
// reference line, straight in ln x, then runs through the points. The axis label tool shows the
// left axis in probabilities.
#include <memory>

#include "Forms.h"
#include <tesmora/PellaroTee.h>
#include "ProbPlot.h"
#include <tesmora/Statistics.h>

namespace Tesmora {

class TfrmWeibullProb : public TfrmProbPlot {
public:
    explicit TfrmWeibullProb(QWidget* AOwner);

protected:
    double BytesPerPoint() const override;
    void Generate(int Size, double a, double b, TLongWork& Work) override;
    void Plot() override;

private:
    // The data and its plot, replaced as a whole by each generation.
    struct TPlotData {
        TVec Data, X, Y;
        TSlopeLine Line;
    };
    std::unique_ptr<TPlotData> Shown;
};

namespace {
const TRegisterForm<TfrmWeibullProb> Registration("TfrmWeibullProb");

const TProbPlotLook Look = {
    "Weibull probability plot", "Data", "Probability", psDiagCross, true, stWeibullSeries, 1, "Slope pen...",
    // Neither parameter is a mean or a standard deviation: RandomWeibull draws from
    // 1 - exp(-a·x^b), a scale and b the shape.
    "a", "a (scale) : ", "b", "b (shape) : ",
};
}  // namespace

TfrmWeibullProb::TfrmWeibullProb(QWidget* AOwner) : TfrmProbPlot(AOwner, Look) {
    SetDescription({"Weibull probability plot", "",
                    "The TStatSpecialSeries can be used to plot the Weibull probability Chart. Most properties "
                    "can be customized (click the \"Edit\" button)"});
    Chart1->Chart().BottomAxis().SetLogarithmic(true);
    TLongWork InPlace;
    Generate(100, 3, 2.2, InPlace);
    Plot();
}

// At the peak of a generation: Data, X and Y, the sorted copy the quartiles are taken from, the
// chart's X and Y and the pairs it sorts them in (about 7 doubles a point measured; 8 leaves room).
double TfrmWeibullProb::BytesPerPoint() const { return 8 * sizeof(double); }

// RandomWeibull raises "RandomWeibull: (a<=0) or (b<=0)" for a parameter that is not positive;
// the error dialog shows it and the plot keeps the previous data.
void TfrmWeibullProb::Generate(int Size, double a, double b, TLongWork& Work) {
    auto Fresh = std::make_unique<TPlotData>();
    Fresh->Data.SetLength(Size);
    FillInPieces(Fresh->Data, Work, [&](TVec& Piece) { RandomWeibull(a, b, Piece); });
    Work.Busy(QStringLiteral("Sorting the points"));
    StatWeibullPlot(Fresh->Data, Fresh->X, Fresh->Y, Fresh->Line, false);
    Work.CheckCancel();
    Shown = std::move(Fresh);  // the previous data goes now
}

void TfrmWeibullProb::Plot() {
    Series1->SlopeLine = Shown->Line;
    DrawValues(Shown->X, Shown->Y, *Series1, false);
}

}  // namespace Tesmora
