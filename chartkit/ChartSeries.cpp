// Series kinds: drawing and the ranges they report to the axes.
//
// Lines and points are drawn from finite values only; a NaN or infinite value breaks the line
// (the points on both sides are not joined). A long line goes to the canvas as one polyline.
#include <tesmora/ChartSeries.h>

#include <algorithm>
#include <cmath>

namespace Tesmora {

namespace {
bool Finite(double v) { return std::isfinite(v); }
}  // namespace

// ================================================================== points and lines

TCustomSeries::TCustomSeries() : FPointer([this] { Repaint(); }) {
    FLinePen.OnChange = [this] { Repaint(); };
}

int TCustomSeries::MarginPixels() const {
    return FPointer.Visible() ? std::max(FPointer.HorizSize(), FPointer.VertSize()) + 1 : 0;
}

void TCustomSeries::DrawAllValues(TChartCanvas& Canvas) {
    if (!AxesReady()) return;
    const int n = Count();
    const TChartValueList& xs = XValues();
    const TChartValueList& ys = YValues();
    const TChartAxis& ha = *HorizAxis();
    const TChartAxis& va = *VertAxis();
    if (FDrawLine && FLinePen.Draws()) {
        TChartPen pen(FLinePen);
        pen.SetColor(SeriesColor());
        std::vector<TChartPoint> run;
        run.reserve(static_cast<std::size_t>(std::min(n, 1 << 20)));
        for (int i = 0; i < n; ++i) {
            const double x = xs.Value(i), y = ys.Value(i);
            if (!Finite(x) || !Finite(y)) {
                if (run.size() > 1) Canvas.Polyline(run, pen);
                run.clear();
                continue;
            }
            run.push_back({static_cast<double>(ha.CalcPosValue(x)), static_cast<double>(va.CalcPosValue(y))});
        }
        if (run.size() > 1) Canvas.Polyline(run, pen);
    }
    if (FPointer.Visible()) {
        const TColor fill = FPointer.Color() != clNone ? FPointer.Color() : SeriesColor();
        // Dense data puts run after run of points on one pixel: a marker drawn where the previous
        // one was drawn (opaque, without antialiasing) changes no pixel, so it is left out. Millions
        // of sorted points then cost about one marker per pixel column instead of one per point.
        int lastX = 0, lastY = 0;
        bool drawn = false;
        for (int i = 0; i < n; ++i) {
            const double x = xs.Value(i), y = ys.Value(i);
            if (!Finite(x) || !Finite(y)) continue;
            const int px = ha.CalcPosValue(x), py = va.CalcPosValue(y);
            if (drawn && px == lastX && py == lastY) continue;
            Canvas.Pointer(FPointer.Style(), px, py, FPointer.HorizSize(), FPointer.VertSize(), FPointer.Pen(), fill);
            lastX = px;
            lastY = py;
            drawn = true;
        }
    }
}

void TCustomSeries::DrawLegendSample(TChartCanvas& Canvas, const TChartRect& R) {
    const double cy = (R.Top + R.Bottom) / 2.0;
    if (FDrawLine && FLinePen.Draws()) {
        TChartPen pen(FLinePen);
        pen.SetColor(SeriesColor());
        Canvas.Line(R.Left, cy, R.Right, cy, pen);
    }
    if (FPointer.Visible())
        Canvas.Pointer(FPointer.Style(), (R.Left + R.Right) / 2.0, cy, 3, 3, FPointer.Pen(),
                       FPointer.Color() != clNone ? FPointer.Color() : SeriesColor());
}

void TCustomSeries::Assign(const TChartSeries& Source) {
    TChartSeries::Assign(Source);
    if (auto* s = dynamic_cast<const TCustomSeries*>(&Source)) {
        FPointer.Assign(s->FPointer);
        FLinePen.Assign(s->FLinePen);
    }
}

TPointSeries::TPointSeries() { FDrawLine = false; }

TLineSeries::TLineSeries() {
    FDrawLine = true;
    Pointer().SetVisible(false);
}

// ================================================================== bars

TBarSeries::TBarSeries() { FPen.OnChange = [this] { Repaint(); }; }

void TBarSeries::SetBarWidthPercent(int Value) {
    FBarWidthPercent = std::clamp(Value, 1, 100);
    Repaint();
}

double TBarSeries::Spacing() const {
    const auto& v = XValues().Values();
    std::vector<double> xs;
    xs.reserve(v.size());
    for (double x : v)
        if (Finite(x)) xs.push_back(x);
    std::sort(xs.begin(), xs.end());
    double d = 0;
    for (std::size_t i = 1; i < xs.size(); ++i)
        if (xs[i] > xs[i - 1] && (d == 0 || xs[i] - xs[i - 1] < d)) d = xs[i] - xs[i - 1];
    return d > 0 ? d : 1;
}

double TBarSeries::MinXValue() const { return XValues().MinValue() - Spacing() / 2; }
double TBarSeries::MaxXValue() const { return XValues().MaxValue() + Spacing() / 2; }
double TBarSeries::MinYValue() const { return std::min(0.0, YValues().MinValue()); }
double TBarSeries::MaxYValue() const { return std::max(0.0, YValues().MaxValue()); }

void TBarSeries::DrawAllValues(TChartCanvas& Canvas) {
    if (!AxesReady()) return;
    const TChartAxis& ha = *HorizAxis();
    const TChartAxis& va = *VertAxis();
    const double half = Spacing() * FBarWidthPercent / 200.0;
    const int zero = va.CalcPosValue(0);
    for (int i = 0; i < Count(); ++i) {
        const double x = XValues().Value(i), y = YValues().Value(i);
        if (!Finite(x) || !Finite(y)) continue;
        Canvas.Rectangle(ha.CalcPosValue(x - half), va.CalcPosValue(y), ha.CalcPosValue(x + half), zero, FPen,
                         SeriesColor());
    }
}

THistogramSeries::THistogramSeries() {
    FBarWidthPercent = 100;
    FPen.SetVisible(false);
    FLinePen.SetVisible(false);
    FLinesPen.SetColor(clGray);
    FLinePen.OnChange = [this] { Repaint(); };
    FLinesPen.OnChange = [this] { Repaint(); };
}

void THistogramSeries::DrawAllValues(TChartCanvas& Canvas) {
    if (!AxesReady()) return;
    const TChartAxis& ha = *HorizAxis();
    const TChartAxis& va = *VertAxis();
    const double half = Spacing() / 2;
    const int zero = va.CalcPosValue(0);
    std::vector<TChartPoint> outline;
    for (int i = 0; i < Count(); ++i) {
        const double x = XValues().Value(i), y = YValues().Value(i);
        if (!Finite(x) || !Finite(y)) continue;
        const int l = ha.CalcPosValue(x - half), r = ha.CalcPosValue(x + half), t = va.CalcPosValue(y);
        Canvas.Rectangle(l, t, r, zero, FPen, SeriesColor());
        if (i > 0 && FLinesPen.Draws()) Canvas.Line(l, t, l, zero, FLinesPen);
        if (outline.empty()) outline.push_back({static_cast<double>(l), static_cast<double>(zero)});
        outline.push_back({static_cast<double>(l), static_cast<double>(t)});
        outline.push_back({static_cast<double>(r), static_cast<double>(t)});
    }
    if (!outline.empty() && FLinePen.Draws()) {
        outline.push_back({outline.back().X, static_cast<double>(zero)});
        Canvas.Polyline(outline, FLinePen);
    }
}

// ================================================================== box plots

TBoxSeries::TBoxSeries() : FPointer([this] { Repaint(); }) {
    FPen.OnChange = [this] { Repaint(); };
    FMedianPen.OnChange = [this] { Repaint(); };
    FMedianPen.SetWidth(2);
    FPointer.SetStyle(psCircle);
    FPointer.SetHorizSize(3);
    FPointer.SetVertSize(3);
    FPointer.SetColor(clWhite);
}

void TBoxSeries::SetPosition(double Value) {
    if (FPosition != Value) { FPosition = Value; Repaint(); }
}
void TBoxSeries::SetBoxColor(TColor Value) {
    if (FBoxColor != Value) { FBoxColor = Value; Repaint(); }
}
void TBoxSeries::SetSeriesColor(TColor Value) {
    TChartSeries::SetSeriesColor(Value);
    FPen.SetColor(Value);
}

TBoxStats TBoxSeries::Stats() const {
    TBoxStats st;
    const auto& v = const_cast<TBoxSeries*>(this)->MandatoryValueList().Values();
    std::vector<double> s;
    s.reserve(v.size());
    for (double x : v)
        if (Finite(x)) s.push_back(x);
    std::sort(s.begin(), s.end());
    st.Count = static_cast<int>(s.size());
    if (s.empty()) return st;
    auto q = [&](double p) {
        const double pos = (static_cast<double>(s.size()) - 1) * p;
        const std::size_t i = static_cast<std::size_t>(pos);
        const double f = pos - static_cast<double>(i);
        return i + 1 < s.size() ? s[i] + f * (s[i + 1] - s[i]) : s[i];
    };
    st.Median = q(0.5);
    st.Quartile1 = q(0.25);
    st.Quartile3 = q(0.75);
    const double iqr = st.Quartile3 - st.Quartile1;
    const double lo = st.Quartile1 - 1.5 * iqr, hi = st.Quartile3 + 1.5 * iqr;
    st.WhiskerLow = st.Quartile1;
    st.WhiskerHigh = st.Quartile3;
    for (double x : s) {
        if (x < lo || x > hi) st.Outliers.push_back(x);
        else {
            st.WhiskerLow = std::min(st.WhiskerLow, x);
            st.WhiskerHigh = std::max(st.WhiskerHigh, x);
        }
    }
    return st;
}

double TBoxSeries::MinXValue() const { return HorizontalData() ? XValues().MinValue() : FPosition - 0.5; }
double TBoxSeries::MaxXValue() const { return HorizontalData() ? XValues().MaxValue() : FPosition + 0.5; }
double TBoxSeries::MinYValue() const { return HorizontalData() ? FPosition - 0.5 : YValues().MinValue(); }
double TBoxSeries::MaxYValue() const { return HorizontalData() ? FPosition + 0.5 : YValues().MaxValue(); }

void TBoxSeries::DrawAllValues(TChartCanvas& Canvas) {
    if (!AxesReady()) return;
    const TBoxStats st = Stats();
    if (st.Count == 0) return;
    const bool horiz = HorizontalData();
    const TChartAxis& valueAxis = horiz ? *HorizAxis() : *VertAxis();
    const TChartAxis& posAxis = horiz ? *VertAxis() : *HorizAxis();
    const double p0 = posAxis.CalcPosValue(FPosition - BoxHalfWidth), p1 = posAxis.CalcPosValue(FPosition + BoxHalfWidth);
    const double pc = posAxis.CalcPosValue(FPosition);
    const double q1 = valueAxis.CalcPosValue(st.Quartile1), q3 = valueAxis.CalcPosValue(st.Quartile3);
    const double med = valueAxis.CalcPosValue(st.Median);
    const double wl = valueAxis.CalcPosValue(st.WhiskerLow), wh = valueAxis.CalcPosValue(st.WhiskerHigh);
    const double pw0 = (pc + p0) / 2, pw1 = (pc + p1) / 2;  // whisker caps half as wide as the box
    // Drawn in (position, value) terms; swap for the horizontal kind.
    auto line = [&](double a0, double v0, double a1, double v1, const TChartPen& pen) {
        if (horiz) Canvas.Line(v0, a0, v1, a1, pen);
        else Canvas.Line(a0, v0, a1, v1, pen);
    };
    line(pc, wl, pc, q1, FPen);
    line(pc, q3, pc, wh, FPen);
    line(pw0, wl, pw1, wl, FPen);
    line(pw0, wh, pw1, wh, FPen);
    if (horiz) Canvas.Rectangle(q1, p0, q3, p1, FPen, FBoxColor);
    else Canvas.Rectangle(p0, q3, p1, q1, FPen, FBoxColor);
    line(p0, med, p1, med, FMedianPen);
    if (FPointer.Visible()) {
        for (double o : st.Outliers) {
            const double v = valueAxis.CalcPosValue(o);
            if (horiz) Canvas.Pointer(FPointer.Style(), v, pc, FPointer.HorizSize(), FPointer.VertSize(), FPen, FPointer.Color());
            else Canvas.Pointer(FPointer.Style(), pc, v, FPointer.HorizSize(), FPointer.VertSize(), FPen, FPointer.Color());
        }
    }
}

}  // namespace Tesmora
