// Quantile-quantile plot: the sorted Y sample against the sorted X sample, with the line through
// the quartile points. Both axes stay in data units.
#include <memory>

#include "Forms.h"
#include <tesmora/PellaroTee.h>
#include "ProbPlot.h"

namespace Tesmora {

class TfrmQQPlot : public TfrmProbPlot {
public:
    explicit TfrmQQPlot(QWidget* AOwner);

protected:
    double BytesPerPoint() const override;
    void Generate(int Size, double Mu, double Sigma, TLongWork& Work) override;
    void Plot() override;

private:
    // The two samples and their plot, replaced as a whole by each generation.
    struct TPlotData {
        TVec XData, YData, X, Y;
        TSlopeLine Line;
    };
    // Sorts both samples and computes the plot of Fresh.
    static void Compute(TPlotData& Fresh);
    std::unique_ptr<TPlotData> Shown;
};

namespace {
const TRegisterForm<TfrmQQPlot> Registration("TfrmQQPlot");

const TProbPlotLook Look = {
    "Quantile-Quantile plot", "X Quantiles", "Y Quantiles", psDiamond, false, stQQSeries, 2, "Slope pen ...",
    "Mu", "Mu (average) : ", "Sigma", "Sigma (Std.dev.) : ",
};
}  // namespace

TfrmQQPlot::TfrmQQPlot(QWidget* AOwner) : TfrmProbPlot(AOwner, Look) {
    SetDescription({"The Quantile-Quantile plot", "",
                    "The TStatSpecialSeries can be used to plot the Quantile-Quantile Chart. Most properties "
                    "can be customized (click the \"Edit\" button)"});
    auto First = std::make_unique<TPlotData>();
    First->XData.SetLength(100);
    First->XData.RandGauss(5, 0.1);
    First->YData.SetLength(100);
    First->YData.RandGauss(3, 0.3);
    Compute(*First);
    Shown = std::move(First);
    Plot();
}

// At the peak of a generation: the two samples, their sorted copies, X and Y, the chart's X and Y
// and the pairs it sorts them in (about 8.4 doubles a point measured; 9 leaves room).
double TfrmQQPlot::BytesPerPoint() const { return 9 * sizeof(double); }

void TfrmQQPlot::Compute(TPlotData& Fresh) {
    StatQQPlot(Fresh.XData, Fresh.YData, Fresh.X, Fresh.Y, Fresh.Line, false, false);
}

// Both samples come from the same distribution, so the points lie along a line of slope near 1.
void TfrmQQPlot::Generate(int Size, double Mu, double Sigma, TLongWork& Work) {
    auto Fresh = std::make_unique<TPlotData>();
    Fresh->XData.SetLength(Size);
    Fresh->YData.SetLength(Fresh->XData.Length());
    FillInPieces(Fresh->XData, Work, [&](TVec& Piece) { Piece.RandGauss(Mu, Sigma); }, 0, 0.5);
    FillInPieces(Fresh->YData, Work, [&](TVec& Piece) { Piece.RandGauss(Mu, Sigma); }, 0.5, 1);
    Work.Busy(QStringLiteral("Sorting the points"));
    Compute(*Fresh);
    Work.CheckCancel();
    Shown = std::move(Fresh);  // the previous data goes now
}

void TfrmQQPlot::Plot() {
    Series1->SlopeLine = Shown->Line;
    DrawValues(Shown->X, Shown->Y, *Series1, false);
}

}  // namespace Tesmora
