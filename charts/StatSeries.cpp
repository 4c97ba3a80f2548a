// The two statistical series: TQCSeries (control chart) and TStatSpecialSeries (points with a
// reference line), and their registration in the series gallery.
#include <tesmora/StatSeries.h>

#include <cmath>

#include <tesmora/ChartGallery.h>
#include <tesmora/Math387.h>
#include <tesmora/NumberFormat.h>

namespace Tesmora {

// ================================================================== TQCSeries

TQCSeries::TQCSeries() {
    Pointer().SetVisible(true);
    FShowText = true;
    FControlLimitPen.OnChange = [this] { Repaint(); };
    FCLPen.OnChange = [this] { Repaint(); };
    FControlLimitPen.SetStyle(psDot);
}

void TQCSeries::SetCL(double Value) {
    if (FCL == Value) return;
    FCL = Value;
    Repaint();
}
void TQCSeries::SetLCL(double Value) {
    if (FLCL == Value) return;
    FLCL = Value;
    Repaint();
}
void TQCSeries::SetUCL(double Value) {
    if (FUCL == Value) return;
    FUCL = Value;
    Repaint();
}
void TQCSeries::SetShowText(bool Value) {
    if (FShowText == Value) return;
    FShowText = Value;
    Repaint();
}

void TQCSeries::SetSeriesColor(TColor Value) {
    TLineSeries::SetSeriesColor(Value);
    FControlLimitPen.SetColor(Value);
    FCLPen.SetColor(Value);
}

double TQCSeries::MaxYValue() const { return Max(FUCL, TLineSeries::MaxYValue()); }
double TQCSeries::MinYValue() const { return Min(FLCL, TLineSeries::MinYValue()); }

void TQCSeries::DrawAllValues(TChartCanvas& Canvas) {
    TLineSeries::DrawAllValues(Canvas);
    TChart* chart = ParentChart();
    const TChartAxis* axis = VertAxis();
    if (!chart || !axis) return;
    const TChartFont& font = Marks().Font();
    const double h = Canvas.TextHeight(font);
    const TChartRect& r = chart->ChartRect();
    Canvas.ClipRect(r);
    auto line = [&](double value, const TChartPen& pen, const char* caption, bool above) {
        if (!std::isfinite(value)) return;  // a NaN limit has no place on the axis
        const int y = axis->CalcPosValue(value);
        Canvas.Line(r.Left, y, r.Right, y, pen);
        if (!FShowText) return;
        const double ty = above ? y - h - pen.Width() : y;
        Canvas.Text(r.Left + 50, ty, std::string(caption) + FormatFloat("0.00", value), font);
    };
    line(FUCL, FControlLimitPen, "UCL = ", false);
    line(FLCL, FControlLimitPen, "LCL = ", true);
    line(FCL, FCLPen, "CL = ", false);
    Canvas.UnClip();
}

void TQCSeries::Assign(const TChartSeries& Source) {
    const auto* qc = dynamic_cast<const TQCSeries*>(&Source);
    if (qc) {
        FLCL = qc->FLCL;
        FUCL = qc->FUCL;
        FCL = qc->FCL;
        FShowText = qc->FShowText;
        Pointer().Assign(qc->Pointer());
        FCLPen.Assign(qc->FCLPen);
        FControlLimitPen.Assign(qc->FControlLimitPen);
    }
    TLineSeries::Assign(Source);
    if (const auto* cs = dynamic_cast<const TCustomSeries*>(&Source)) Pointer().SetVisible(cs->Pointer().Visible());
}

bool TQCSeries::IsValidSourceOf(const TChartSeries& Source) const {
    return &Source != this && dynamic_cast<const TQCSeries*>(&Source) != nullptr;
}

// ================================================================== TStatSpecialSeries

TStatSpecialSeries::TStatSpecialSeries() {
    FSlopePen.OnChange = [this] { Repaint(); };
    FSlopePen.SetStyle(psDot);
}

void TStatSpecialSeries::SetSeriesColor(TColor Value) {
    TPointSeries::SetSeriesColor(Value);
    FSlopePen.SetColor(Value);
}

void TStatSpecialSeries::DrawAllValues(TChartCanvas& Canvas) {
    TChart* chart = ParentChart();
    const TChartAxis* ha = HorizAxis();
    const TChartAxis* va = VertAxis();
    const TSlopeLine& l = SlopeLine;
    // The line goes under the points. Ends that are not finite (equal quartiles, data that is
    // not positive on a Weibull plot) have no pixel position, so no line is drawn then.
    if (chart && ha && va && FSlopePen.Visible() && std::isfinite(l.X1) && std::isfinite(l.X2) &&
        std::isfinite(l.Y1) && std::isfinite(l.Y2)) {
        Canvas.ClipRect(chart->ChartRect());
        Canvas.Line(ha->CalcPosValue(l.X1), va->CalcPosValue(l.Y1), ha->CalcPosValue(l.X2), va->CalcPosValue(l.Y2),
                    FSlopePen);
        Canvas.UnClip();
    }
    TPointSeries::DrawAllValues(Canvas);
}

void TStatSpecialSeries::FillSampleValues(int NumValues) {
    TPointSeries::FillSampleValues(NumValues);
    SlopeLine = TSlopeLine{0, static_cast<double>(XValues().Count()), YValues().MinValue(), YValues().MaxValue()};
}

// ================================================================== gallery registration

namespace {

struct TStatSeriesRegistration {
    TStatSeriesRegistration() {
        RegisterSeries({"TStatSpecialSeries", "Special Plot", "Tesmora Statistics", 1,
                        [] { return std::unique_ptr<TChartSeries>(new TStatSpecialSeries); }});
        RegisterSeries({"TQCSeries", "Quality Control Chart", "Tesmora Statistics", 1,
                        [] { return std::unique_ptr<TChartSeries>(new TQCSeries); }});
    }
    ~TStatSeriesRegistration() {
        UnregisterSeries("TQCSeries");
        UnregisterSeries("TStatSpecialSeries");
    }
};
const TStatSeriesRegistration Registration;

}  // namespace

}  // namespace Tesmora
