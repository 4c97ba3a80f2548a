// Normal probability plot: the sorted data against the standard normal quantiles of their
// plotting positions, with the line through the quartiles. The axis label tool shows the left
// axis in probabilities.
#include <memory>

#include "Forms.h"
#include <tesmora/PellaroTee.h>
#include "ProbPlot.h"

namespace Tesmora {

class TfrmNormalProb : public TfrmProbPlot {
public:
    explicit TfrmNormalProb(QWidget* AOwner);

protected:
    double BytesPerPoint() const override;
    void Generate(int Size, double Mu, double Sigma, TLongWork& Work) override;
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
const TRegisterForm<TfrmNormalProb> Registration("TfrmNormalProb");

const TProbPlotLook Look = {
    "Normal probability plot", "Data", "Probability", psDiagCross, true, stNormalSeries, 1, "Slope pen...",
    "Mu", "Mu (average) : ", "Sigma", "Sigma (Std.dev.) : ",
};
}  // namespace

TfrmNormalProb::TfrmNormalProb(QWidget* AOwner) : TfrmProbPlot(AOwner, Look) {
    SetDescription({"Normal probability plot", "",
                    "The TStatSpecialSeries can be used to plot the Normal probability Chart. Most properties "
                    "can be customized (click the \"Edit\" button)"});
    TLongWork InPlace;
    Generate(100, 3.5, 0.1, InPlace);
    Plot();
}

// At the peak of a generation: Data, X and Y, the sorted copy the quartiles are taken from, the
// chart's X and Y and the pairs it sorts them in (about 7 doubles a point measured; 8 leaves room).
double TfrmNormalProb::BytesPerPoint() const { return 8 * sizeof(double); }

void TfrmNormalProb::Generate(int Size, double Mu, double Sigma, TLongWork& Work) {
    auto Fresh = std::make_unique<TPlotData>();
    Fresh->Data.SetLength(Size);
    FillInPieces(Fresh->Data, Work, [&](TVec& Piece) { Piece.RandGauss(Mu, Sigma); });
    Work.Busy(QStringLiteral("Sorting the points"));
    StatNormalPlot(Fresh->Data, Fresh->X, Fresh->Y, Fresh->Line, false);
    Work.CheckCancel();
    Shown = std::move(Fresh);  // the previous data goes now
}

void TfrmNormalProb::Plot() {
    Series1->SlopeLine = Shown->Line;
    DrawValues(Shown->X, Shown->Y, *Series1, false);
}

}  // namespace Tesmora
