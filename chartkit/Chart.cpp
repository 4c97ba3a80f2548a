// Chart model: value lists, pointers, marks, the series base, axes, tools base and the chart's
// layout and drawing.
//
// Layout: the title takes the top, the legend the right side (or the top), the vertical axes'
// labels (measured, never cut) and titles the left and right margins, the horizontal ones the
// bottom and top; the plot also gives up room for the halves of the outermost bottom and top
// labels, which are centred on their ticks. Label steps are 1, 2 or 5 times a power of ten,
// chosen so labels keep one text height apart (vertical) or a gap of their own width
// (horizontal); an axis of category positions steps by whole numbers. Automatic ranges leave a
// margin of AutoMarginPercent beyond the data, as plotting programs usually do, so the extreme
// points, whisker caps and the tallest bar do not sit on the frame; bars keep their base at 0.
// Every loop over labels is bounded, so a NaN or infinite range still terminates (it simply
// draws no labels).
#include <tesmora/Chart.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <tesmora/NumberFormat.h>

namespace Tesmora {

namespace {

constexpr int MaxLabels = 1000;

bool Finite(double v) { return std::isfinite(v); }

double NiceStep(double Range, double MaxCount) {
    if (!Finite(Range) || Range <= 0 || !(MaxCount >= 1)) return 1;
    const double raw = Range / MaxCount;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    if (!Finite(mag) || mag <= 0) return Range;
    const double norm = raw / mag;
    const double nice = norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10;
    return nice * mag;
}

const TColor Palette[] = {clRed,    clGreen,           clYellow,          clBlue,           clGray,
                          RGBColor(255, 0, 255), RGBColor(0, 128, 128), clNavy, RGBColor(128, 0, 0),
                          RGBColor(0, 255, 0),   RGBColor(128, 128, 0), RGBColor(128, 0, 128), clSilver,
                          RGBColor(0, 255, 255), clBlack};

int RoundPixel(double v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, -1.0e6, 1.0e6)));
}

}  // namespace

// ================================================================== canvas helper

void TChartCanvas::Pointer(TPointerStyle Style, double X, double Y, double HX, double HY, const TChartPen& Pen,
                           TColor Fill) {
    switch (Style) {
        case psRectangle: Rectangle(X - HX, Y - HY, X + HX, Y + HY, Pen, Fill); break;
        case psCircle: Ellipse(X - HX, Y - HY, X + HX, Y + HY, Pen, Fill); break;
        case psTriangle: {
            const TChartPoint p[] = {{X - HX, Y + HY}, {X, Y - HY}, {X + HX, Y + HY}};
            Polygon(p, Pen, Fill);
            break;
        }
        case psDownTriangle: {
            const TChartPoint p[] = {{X - HX, Y - HY}, {X, Y + HY}, {X + HX, Y - HY}};
            Polygon(p, Pen, Fill);
            break;
        }
        case psDiamond: {
            const TChartPoint p[] = {{X, Y - HY}, {X + HX, Y}, {X, Y + HY}, {X - HX, Y}};
            Polygon(p, Pen, Fill);
            break;
        }
        case psCross:
        case psDiagCross:
        case psStar: {
            // Line markers take the fill colour, which is what a reader sees as the series colour.
            TChartPen p(Pen);
            p.SetColor(AlphaOf(Fill) != 0 ? Fill : Pen.Color());
            p.SetVisible(true);
            if (Style != psDiagCross) {
                Line(X - HX, Y, X + HX, Y, p);
                Line(X, Y - HY, X, Y + HY, p);
            }
            if (Style != psCross) {
                Line(X - HX, Y - HY, X + HX, Y + HY, p);
                Line(X - HX, Y + HY, X + HX, Y - HY, p);
            }
            break;
        }
        case psSmallDot: Rectangle(X - 1, Y - 1, X + 1, Y + 1, TChartPen(Fill), Fill); break;
    }
}

// ================================================================== value lists

double TChartValueList::MinValue() const {
    double m = std::numeric_limits<double>::infinity();
    for (double v : FValues)
        if (Finite(v) && v < m) m = v;
    return Finite(m) ? m : 0;
}

double TChartValueList::MaxValue() const {
    double m = -std::numeric_limits<double>::infinity();
    for (double v : FValues)
        if (Finite(v) && v > m) m = v;
    return Finite(m) ? m : 0;
}

int TChartValueList::InsertValue(double V) {
    // Appending is the common case (positions arrive in order), so it is checked first.
    std::size_t at = FValues.size();
    if (Order == loAscending) {
        if (!FValues.empty() && V < FValues.back())
            at = static_cast<std::size_t>(std::upper_bound(FValues.begin(), FValues.end(), V) - FValues.begin());
    } else if (Order == loDescending) {
        if (!FValues.empty() && V > FValues.back())
            at = static_cast<std::size_t>(
                std::upper_bound(FValues.begin(), FValues.end(), V, std::greater<double>()) - FValues.begin());
    }
    FValues.insert(FValues.begin() + static_cast<std::ptrdiff_t>(at), V);
    return static_cast<int>(at);
}

void TChartValueList::InsertAt(int Index, double V) {
    const int at = std::clamp(Index, 0, Count());
    FValues.insert(FValues.begin() + at, V);
}

void TChartValueList::Delete(int Index) {
    if (Index >= 0 && Index < Count()) FValues.erase(FValues.begin() + Index);
}

// ================================================================== pointer and marks

TSeriesPointer::TSeriesPointer(std::function<void()> AChanged) : FChanged(std::move(AChanged)) {
    FPen.OnChange = [this] { if (FChanged) FChanged(); };
}
void TSeriesPointer::SetStyle(TPointerStyle Value) { if (FStyle != Value) { FStyle = Value; FChanged(); } }
void TSeriesPointer::SetHorizSize(int Value) {
    Value = std::clamp(Value, 0, 1000);
    if (FHorizSize != Value) { FHorizSize = Value; FChanged(); }
}
void TSeriesPointer::SetVertSize(int Value) {
    Value = std::clamp(Value, 0, 1000);
    if (FVertSize != Value) { FVertSize = Value; FChanged(); }
}
void TSeriesPointer::SetVisible(bool Value) { if (FVisible != Value) { FVisible = Value; FChanged(); } }
void TSeriesPointer::SetColor(TColor Value) { if (FColor != Value) { FColor = Value; FChanged(); } }
void TSeriesPointer::Assign(const TSeriesPointer& Source) {
    FStyle = Source.FStyle;
    FHorizSize = Source.FHorizSize;
    FVertSize = Source.FVertSize;
    FVisible = Source.FVisible;
    FColor = Source.FColor;
    FPen.Assign(Source.FPen);
    FChanged();
}

TSeriesMarks::TSeriesMarks(std::function<void()> AChanged) : FChanged(std::move(AChanged)) {}
void TSeriesMarks::SetVisible(bool Value) { if (FVisible != Value) { FVisible = Value; FChanged(); } }
void TSeriesMarks::SetArrowVisible(bool Value) { if (FArrowVisible != Value) { FArrowVisible = Value; FChanged(); } }
void TSeriesMarks::SetTransparent(bool Value) { if (FTransparent != Value) { FTransparent = Value; FChanged(); } }
void TSeriesMarks::SetFont(const TChartFont& Value) { if (!(FFont == Value)) { FFont = Value; FChanged(); } }
void TSeriesMarks::SetBackColor(TColor Value) { if (FBackColor != Value) { FBackColor = Value; FChanged(); } }
void TSeriesMarks::SetArrowLength(int Value) {
    Value = std::clamp(Value, 0, 1000);
    if (FArrowLength != Value) { FArrowLength = Value; FChanged(); }
}
void TSeriesMarks::Assign(const TSeriesMarks& Source) {
    FVisible = Source.FVisible;
    FArrowVisible = Source.FArrowVisible;
    FTransparent = Source.FTransparent;
    FFont = Source.FFont;
    FBackColor = Source.FBackColor;
    FArrowLength = Source.FArrowLength;
    FChanged();
}

// ================================================================== series

TChartSeries::TChartSeries() : FMarks([this] { Repaint(); }) {}

TChartSeries::~TChartSeries() = default;

void TChartSeries::Repaint() {
    if (FChart) FChart->Invalidate();
}

void TChartSeries::SetTitle(const std::string& Value) {
    if (FTitle != Value) { FTitle = Value; Repaint(); }
}
void TChartSeries::SetActive(bool Value) {
    if (FActive != Value) { FActive = Value; Repaint(); }
}
void TChartSeries::SetSeriesColor(TColor Value) {
    if (FColor != Value) { FColor = Value; Repaint(); }
}

int TChartSeries::AddXY(double X, double Y) {
    TChartValueList& m = MandatoryValueList();
    TChartValueList& o = NotMandatoryValueList();
    const bool horizontal = HorizontalData();
    const int at = o.InsertValue(horizontal ? Y : X);
    m.InsertAt(at, horizontal ? X : Y);
    Repaint();
    return at;
}

int TChartSeries::Add(double Y) {
    const double pos = Count();
    return HorizontalData() ? AddXY(Y, pos) : AddXY(pos, Y);
}

void TChartSeries::Clear() {
    FXValues.Clear();
    FYValues.Clear();
    Repaint();
}

void TChartSeries::Delete(int Index) {
    FXValues.Delete(Index);
    FYValues.Delete(Index);
    Repaint();
}

void TChartSeries::RefreshSeries() { Repaint(); }

void TChartSeries::FillSampleValues(int NumValues) {
    Clear();
    NumValues = std::clamp(NumValues, 0, 100000);
    // A deterministic random walk: previews look the same every time they are opened.
    std::uint32_t state = 12345;
    double y = 50;
    for (int i = 0; i < NumValues; ++i) {
        state = state * 1664525u + 1013904223u;
        y += (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 20;
        AddXY(i, y);
    }
}

TChartAxis* TChartSeries::HorizAxis() const {
    if (FHorizAxis) return FHorizAxis;
    return FChart ? &FChart->BottomAxis() : nullptr;
}
TChartAxis* TChartSeries::VertAxis() const {
    if (FVertAxis) return FVertAxis;
    return FChart ? &FChart->LeftAxis() : nullptr;
}
void TChartSeries::SetHorizAxis(TChartAxis* Axis) { FHorizAxis = Axis; Repaint(); }
void TChartSeries::SetVertAxis(TChartAxis* Axis) { FVertAxis = Axis; Repaint(); }

double TChartSeries::MinXValue() const { return FXValues.MinValue(); }
double TChartSeries::MaxXValue() const { return FXValues.MaxValue(); }
double TChartSeries::MinYValue() const { return FYValues.MinValue(); }
double TChartSeries::MaxYValue() const { return FYValues.MaxValue(); }

std::string TChartSeries::MarkText(int ValueIndex) const {
    if (ValueIndex < 0 || ValueIndex >= Count()) return "";
    std::string text = FormatFloat(ValueFormat, const_cast<TChartSeries*>(this)->MandatoryValueList().Value(ValueIndex));
    if (OnGetMarkText) OnGetMarkText(const_cast<TChartSeries&>(*this), ValueIndex, text);
    return text;
}

bool TChartSeries::AxesReady() const { return HorizAxis() != nullptr && VertAxis() != nullptr; }

double TChartSeries::CalcXPos(int Index) const {
    const TChartAxis* a = HorizAxis();
    return a ? a->CalcPosValue(FXValues.Value(Index)) : 0;
}
double TChartSeries::CalcYPos(int Index) const {
    const TChartAxis* a = VertAxis();
    return a ? a->CalcPosValue(FYValues.Value(Index)) : 0;
}

void TChartSeries::DrawAllValues(TChartCanvas&) {}

void TChartSeries::DrawMarks(TChartCanvas& Canvas) {
    if (!FMarks.Visible() || !AxesReady()) return;
    const double th = Canvas.TextHeight(FMarks.Font());
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        if (!Finite(FXValues.Value(i)) || !Finite(FYValues.Value(i))) continue;
        const std::string text = MarkText(i);
        if (text.empty()) continue;
        const double x = CalcXPos(i), y = CalcYPos(i);
        const double w = Canvas.TextWidth(text, FMarks.Font()) + 4;
        const double top = y - FMarks.ArrowLength() - th - 2;
        if (FMarks.ArrowVisible() && FMarks.ArrowLength() > 0) Canvas.Line(x, y, x, y - FMarks.ArrowLength(), TChartPen(clGray));
        if (!FMarks.Transparent()) Canvas.Rectangle(x - w / 2, top, x + w / 2, top + th + 2, TChartPen(clGray), FMarks.BackColor());
        Canvas.Text(x - w / 2 + 2, top + 1, text, FMarks.Font());
    }
}

void TChartSeries::DrawLegendSample(TChartCanvas& Canvas, const TChartRect& R) {
    Canvas.Rectangle(R.Left, R.Top, R.Right, R.Bottom, TChartPen(clBlack), FColor);
}

void TChartSeries::Assign(const TChartSeries& Source) {
    FTitle = Source.FTitle;
    FActive = Source.FActive;
    FColor = Source.FColor;
    ShowInLegend = Source.ShowInLegend;
    ValueFormat = Source.ValueFormat;
    FMarks.Assign(Source.FMarks);
    FXValues.Order = Source.FXValues.Order;
    FYValues.Order = Source.FYValues.Order;
    Repaint();
}

bool TChartSeries::IsValidSourceOf(const TChartSeries& Source) const { return &Source != this; }

// ================================================================== axes

TChartAxis::TChartAxis(TChart* AChart, bool AHorizontal, bool AOtherSide)
    : FChart(AChart), FHorizontal(AHorizontal), FOtherSide(AOtherSide) {
    FAxisPen.OnChange = [this] { Changed(); };
    FGrid.OnChange = [this] { Changed(); };
    FTitleFont.Bold = false;
}

void TChartAxis::Changed() {
    if (FChart) FChart->Invalidate();
}

int TChartAxis::IndexInChart() const { return FChart ? FChart->AxisIndex(this) : -1; }

void TChartAxis::SetVisible(bool Value) { if (FVisible != Value) { FVisible = Value; Changed(); } }
void TChartAxis::SetAutomatic(bool Value) {
    FAutomaticMinimum = FAutomaticMaximum = Value;
    Changed();
}
void TChartAxis::SetAutomaticMinimum(bool Value) { FAutomaticMinimum = Value; Changed(); }
void TChartAxis::SetAutomaticMaximum(bool Value) { FAutomaticMaximum = Value; Changed(); }
void TChartAxis::SetMinimum(double Value) {
    FAutomaticMinimum = false;
    FMinimum = Value;
    Changed();
}
void TChartAxis::SetMaximum(double Value) {
    FAutomaticMaximum = false;
    FMaximum = Value;
    Changed();
}
void TChartAxis::SetMinMax(double AMin, double AMax) {
    FAutomaticMinimum = FAutomaticMaximum = false;
    FMinimum = AMin;
    FMaximum = AMax;
    Changed();
}
void TChartAxis::SetLogarithmic(bool Value) { if (FLogarithmic != Value) { FLogarithmic = Value; Changed(); } }
void TChartAxis::SetAutoMarginPercent(double Value) {
    FAutoMarginPercent = Finite(Value) ? std::clamp(Value, 0.0, 100.0) : 0;
    Changed();
}
void TChartAxis::SetIncrement(double Value) {
    FIncrement = (Finite(Value) && Value > 0) ? Value : 0;
    Changed();
}
void TChartAxis::SetTitle(const std::string& Value) { if (FTitle != Value) { FTitle = Value; Changed(); } }
void TChartAxis::SetTitleFont(const TChartFont& Value) { FTitleFont = Value; Changed(); }
void TChartAxis::SetLabelsFont(const TChartFont& Value) { FLabelsFont = Value; Changed(); }
void TChartAxis::SetAxisValuesFormat(const std::string& Value) { FValuesFormat = Value; Changed(); }
void TChartAxis::SetLabelsSize(int Value) { FLabelsSize = std::clamp(Value, 0, 10000); Changed(); }
void TChartAxis::SetLabelsVisible(bool Value) { FLabelsVisible = Value; Changed(); }
void TChartAxis::SetPositionPercent(double Value) {
    FPositionPercent = Finite(Value) ? std::clamp(Value, 0.0, 100.0) : 0;
    Changed();
}
void TChartAxis::SetStartEnd(double Start, double End) {
    FStartPosition = Finite(Start) ? std::clamp(Start, 0.0, 100.0) : 0;
    FEndPosition = Finite(End) ? std::clamp(End, FStartPosition, 100.0) : 100;
    Changed();
}

double TChartAxis::ToLinear(double V) const {
    // A logarithmic axis is linear in log10; a range that is not positive falls back to linear.
    if (FLogarithmic && FMinimum > 0 && FMaximum > 0) return V > 0 ? std::log10(V) : -1.0e300;
    return V;
}

int TChartAxis::CalcPosValue(double Value) const {
    const double lo = ToLinear(FMinimum), hi = ToLinear(FMaximum);
    const int start = FIStart + (FHorizontal ? FMarginStart : -FMarginStart);
    const int end = FIEnd - (FHorizontal ? FMarginEnd : -FMarginEnd);
    if (!(hi != lo) || !Finite(hi - lo)) return start;
    return RoundPixel(start + (ToLinear(Value) - lo) / (hi - lo) * (end - start));
}

double TChartAxis::CalcPosPoint(int Pixel) const {
    const double lo = ToLinear(FMinimum), hi = ToLinear(FMaximum);
    const int start = FIStart + (FHorizontal ? FMarginStart : -FMarginStart);
    const int end = FIEnd - (FHorizontal ? FMarginEnd : -FMarginEnd);
    if (end == start) return FMinimum;
    const double lin = lo + (static_cast<double>(Pixel) - start) / (end - start) * (hi - lo);
    if (FLogarithmic && FMinimum > 0 && FMaximum > 0) return std::pow(10.0, lin);
    return lin;
}

void TChartAxis::AdjustMaxMin() {
    if (!FChart || FDepth) return;
    if (!FAutomaticMinimum && !FAutomaticMaximum) return;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    bool zeroBase = false;  // a bar series stands on 0 along this axis
    for (int i = 0; i < FChart->SeriesCount(); ++i) {
        const TChartSeries& s = FChart->Series(i);
        if (!s.Active() || s.Count() == 0) continue;
        if (s.HorizAxis() == this) {
            lo = std::min(lo, s.MinXValue());
            hi = std::max(hi, s.MaxXValue());
            zeroBase = zeroBase || (s.StandsOnZero() && s.HorizontalData());
        } else if (s.VertAxis() == this) {
            lo = std::min(lo, s.MinYValue());
            hi = std::max(hi, s.MaxYValue());
            zeroBase = zeroBase || (s.StandsOnZero() && !s.HorizontalData());
        }
    }
    if (!Finite(lo) || !Finite(hi)) lo = hi = 0;
    if (FAutomaticMinimum) FMinimum = lo;
    if (FAutomaticMaximum) FMaximum = hi;
    // An empty span cannot be mapped to pixels: open it around the single value.
    if (FAutomaticMinimum && FAutomaticMaximum && FMinimum == FMaximum) {
        const double d = FMinimum == 0 ? 1 : std::fabs(FMinimum) * 0.1;
        FMinimum -= d;
        FMaximum += d;
        return;
    }
    // The margin beyond the data; an end whose margin would overflow stays at the data.
    const double share = FAutoMarginPercent / 100;
    if (!(share > 0) || !(FMaximum > FMinimum)) return;
    if (FLogarithmic && FMinimum > 0) {
        const double a = std::log10(FMinimum), b = std::log10(FMaximum), pad = (b - a) * share;
        const double newMin = std::pow(10.0, a - pad), newMax = std::pow(10.0, b + pad);
        if (FAutomaticMinimum && Finite(newMin) && newMin > 0) FMinimum = newMin;
        if (FAutomaticMaximum && Finite(newMax)) FMaximum = newMax;
        return;
    }
    const double pad = (FMaximum - FMinimum) * share;
    if (!Finite(pad)) return;
    if (FAutomaticMinimum && !(zeroBase && FMinimum == 0) && Finite(FMinimum - pad)) FMinimum -= pad;
    if (FAutomaticMaximum && !(zeroBase && FMaximum == 0) && Finite(FMaximum + pad)) FMaximum += pad;
}

bool TChartAxis::IsCategoryAxis() const {
    if (!FChart) return false;
    for (int i = 0; i < FChart->SeriesCount(); ++i) {
        const TChartSeries& s = FChart->Series(i);
        if (s.Active() && s.CategoryAxis() == this) return true;
    }
    return false;
}

std::vector<double> TChartAxis::LabelValues() const {
    std::vector<double> out;
    double lo = std::min(FMinimum, FMaximum), hi = std::max(FMinimum, FMaximum);
    if (!Finite(lo) || !Finite(hi)) return out;
    if (FLogarithmic && lo > 0) {
        const double a = std::log10(lo), b = std::log10(hi);
        if (b - a >= 2) {
            // Powers of ten; every k-th when they do not all fit, on multiples of k so the
            // labelled decades stay put while the view pans.
            const double first = std::ceil(a - 1e-9), last = std::floor(b + 1e-9);
            const double k = std::max(1.0, std::ceil((last - first + 1) / std::max(1.0, FLayoutMaxCount)));
            double d = std::ceil(first / k - 1e-9) * k;
            for (int i = 0; i < MaxLabels && d <= last; ++i, d += k) out.push_back(std::pow(10.0, d));
            if (!out.empty()) return out;
        } else {
            // Less than two decades: 1, 2 and 5 times each power of ten (at most four decades
            // are visited); fewer than three such labels fall through to linear steps.
            for (double d = std::floor(a); d <= std::ceil(b); d += 1)
                for (double m : {1.0, 2.0, 5.0}) {
                    const double v = m * std::pow(10.0, d);
                    if (v >= lo * (1 - 1e-9) && v <= hi * (1 + 1e-9)) out.push_back(v);
                }
            if (out.size() >= 3) return out;
            out.clear();
        }
    }
    const double step = FIncrement > 0 ? FIncrement : FLayoutIncrement;
    if (!(step > 0) || (hi - lo) / step > MaxLabels) return out;
    const double first = std::ceil(lo / step - 1e-9) * step;
    for (int i = 0; i < MaxLabels; ++i) {
        double v = first + i * step;
        if (v > hi + step * 1e-9) break;
        if (std::fabs(v) < step * 1e-9) v = 0;  // no "-0" from rounding
        out.push_back(v);
    }
    return out;
}

std::string TChartAxis::LabelText(double Value) {
    std::string text = FormatFloat(FValuesFormat, Value);
    if (FChart && FChart->OnGetAxisLabel) FChart->OnGetAxisLabel(*this, nullptr, -1, text);
    return text;
}

// ================================================================== tools

TChartTool::TChartTool() = default;

void TChartTool::SetParentChart(TChart* Chart) { FChart = Chart; }
void TChartTool::SetActive(bool Value) {
    if (FActive != Value) { FActive = Value; Repaint(); }
}
void TChartTool::Repaint() {
    if (FChart) FChart->Invalidate();
}

void TChartAxisTool::SetAxis(TChartAxis* Value) {
    FAxis = Value;
    Repaint();
}
void TChartAxisTool::SetParentChart(TChart* Chart) {
    // An axis belongs to one chart: leaving it drops the axis.
    if (Chart != ParentChart()) FAxis = nullptr;
    TChartTool::SetParentChart(Chart);
}
void TChartAxisTool::AxisRemoved(const TChartAxis& Axis) {
    if (FAxis == &Axis) FAxis = nullptr;
}

// ================================================================== title and legend

void TChartTitle::SetText(const std::string& FirstLine) {
    if (FText.empty()) FText.push_back(FirstLine);
    else FText[0] = FirstLine;
    FChanged();
}
void TChartTitle::SetLines(const std::vector<std::string>& Lines) { FText = Lines; FChanged(); }
void TChartTitle::SetVisible(bool Value) { FVisible = Value; FChanged(); }
void TChartTitle::SetFont(const TChartFont& Value) { FFont = Value; FChanged(); }
void TChartTitle::SetShadow(bool Visible, TColor Color, int Size) {
    FShadowVisible = Visible;
    FShadowColor = Color;
    FShadowSize = std::clamp(Size, 0, 50);
    FChanged();
}
void TChartLegend::SetVisible(bool Value) { FVisible = Value; FChanged(); }
void TChartLegend::SetFont(const TChartFont& Value) { FFont = Value; FChanged(); }
void TChartLegend::SetAtTop(bool Value) { FAtTop = Value; FChanged(); }

// ================================================================== chart

TChart::TChart() : FTitle([this] { Invalidate(); }), FLegend([this] { Invalidate(); }) {
    FAxes.push_back(std::make_unique<TChartAxis>(this, false, false));  // left
    FAxes.push_back(std::make_unique<TChartAxis>(this, true, true));    // top
    FAxes.push_back(std::make_unique<TChartAxis>(this, false, true));   // right
    FAxes.push_back(std::make_unique<TChartAxis>(this, true, false));   // bottom
    FAxes.push_back(std::make_unique<TChartAxis>(this, true, false));   // depth
    FAxes[4]->FDepth = true;
    FAxes[4]->FVisible = false;
}

TChart::~TChart() {
    // Tools first: they may point at axes and series.
    for (auto& t : FTools) t->SetParentChart(nullptr);
    FTools.clear();
    for (auto& s : FSeries) s->FChart = nullptr;
    FSeries.clear();
}

void TChart::SetSize(int W, int H) {
    W = std::clamp(W, 1, 20000);
    H = std::clamp(H, 1, 20000);
    if (W == FWidth && H == FHeight) return;
    FWidth = W;
    FHeight = H;
    Invalidate();
}

void TChart::SetColor(TColor Value) { FColor = Value; Invalidate(); }
void TChart::SetBackWallColor(TColor Value) { FBackWall = Value; Invalidate(); }
void TChart::SetGradient(const TChartGradient& Value) { FGradient = Value; Invalidate(); }
void TChart::SetView3D(bool Value) { FView3D = Value; Invalidate(); }

int TChart::AxisIndex(const TChartAxis* Axis) const {
    for (std::size_t i = 0; i < FAxes.size(); ++i)
        if (FAxes[i].get() == Axis) return static_cast<int>(i);
    return -1;
}

TChartAxis& TChart::AddCustomAxis(bool Horizontal) {
    FAxes.push_back(std::make_unique<TChartAxis>(this, Horizontal, false));
    Invalidate();
    return *FAxes.back();
}

void TChart::RemoveCustomAxis(TChartAxis& Axis) {
    const int i = AxisIndex(&Axis);
    if (i < 5) return;
    for (auto& s : FSeries) {
        if (s->FHorizAxis == &Axis) s->FHorizAxis = nullptr;
        if (s->FVertAxis == &Axis) s->FVertAxis = nullptr;
    }
    for (auto& t : FTools) t->AxisRemoved(Axis);
    FAxes.erase(FAxes.begin() + i);
    Invalidate();
}

TChartSeries& TChart::AddSeries(std::unique_ptr<TChartSeries> Series) {
    Series->FChart = this;
    if (Series->FColor == clNone) Series->FColor = Palette[FSeries.size() % std::size(Palette)];
    FSeries.push_back(std::move(Series));
    Invalidate();
    return *FSeries.back();
}

namespace {

// Hands an owned item back to the caller; null when the list does not hold it.
template <class T>
std::unique_ptr<T> TakeOut(std::vector<std::unique_ptr<T>>& List, const T& Item) {
    auto it = std::find_if(List.begin(), List.end(), [&](const auto& p) { return p.get() == &Item; });
    if (it == List.end()) return nullptr;
    std::unique_ptr<T> out = std::move(*it);
    List.erase(it);
    return out;
}

}  // namespace

std::unique_ptr<TChartSeries> TChart::RemoveSeries(TChartSeries& Series) {
    std::unique_ptr<TChartSeries> out = TakeOut(FSeries, Series);
    if (out) {
        out->FChart = nullptr;
        Invalidate();
    }
    return out;
}

void TChart::FreeAllSeries() {
    for (auto& s : FSeries) s->FChart = nullptr;
    FSeries.clear();
    Invalidate();
}

TChartTool& TChart::AddTool(std::unique_ptr<TChartTool> Tool) {
    FTools.push_back(std::move(Tool));
    FTools.back()->SetParentChart(this);
    Invalidate();
    return *FTools.back();
}

std::unique_ptr<TChartTool> TChart::RemoveTool(TChartTool& Tool) {
    std::unique_ptr<TChartTool> out = TakeOut(FTools, Tool);
    if (out) {
        out->SetParentChart(nullptr);
        Invalidate();
    }
    return out;
}

void TChart::Invalidate() {
    if (FStale) return;
    FStale = true;
    if (OnInvalidate) OnInvalidate();
}

namespace {

bool AxisInUse(TChart& Chart, const TChartAxis& Axis) {
    for (int i = 0; i < Chart.SeriesCount(); ++i) {
        const TChartSeries& s = Chart.Series(i);
        if (s.Active() && (s.HorizAxis() == &Axis || s.VertAxis() == &Axis)) return true;
    }
    return false;
}

// Left and bottom axes always show; the others only when a series draws against them.
bool AxisShown(TChart& Chart, int Index) {
    TChartAxis& a = Chart.Axis(Index);
    if (!a.Visible() || a.IsDepthAxis()) return false;
    if (Index == 0 || Index == 3) return true;
    return AxisInUse(Chart, a);
}

// The room of a vertical axis' labels: the widest label, and at least LabelsSize.
double MaxLabelWidth(TChartAxis& Axis, TChartCanvas& Canvas) {
    if (!Axis.LabelsVisible()) return 0;
    double w = Axis.LabelsSize();
    for (double v : Axis.LabelValues()) w = std::max(w, Canvas.TextWidth(Axis.LabelText(v), Axis.LabelsFont()));
    return w;
}

}  // namespace

void TChart::Layout(TChartCanvas& Canvas) {
    for (auto& a : FAxes) a->AdjustMaxMin();
    TChartRect r{8, 8, FWidth - 8, FHeight - 8};
    if (FTitle.Visible() && !FTitle.Text().empty())
        r.Top += static_cast<int>(FTitle.Text().size() * Canvas.TextHeight(FTitle.Font())) + 6;
    bool legend = false;
    double legendW = 0;
    for (auto& s : FSeries)
        if (s->ShowInLegend && s->Active()) {
            legend = true;
            legendW = std::max(legendW, Canvas.TextWidth(s->Title().empty() ? s->ClassName() : s->Title(), FLegend.Font()));
        }
    if (FLegend.Visible() && legend) {
        if (FLegend.AtTop()) r.Top += static_cast<int>(Canvas.TextHeight(FLegend.Font())) + 10;
        else r.Right -= static_cast<int>(legendW) + 36;
    }

    // Margins of the pointers: axes keep the extremes' markers whole.
    for (auto& a : FAxes) a->FMarginStart = a->FMarginEnd = 0;
    for (auto& s : FSeries) {
        if (!s->Active()) continue;
        const int m = s->MarginPixels();
        for (TChartAxis* a : {s->HorizAxis(), s->VertAxis()}) {
            if (!a) continue;
            a->FMarginStart = std::max(a->FMarginStart, m);
            a->FMarginEnd = std::max(a->FMarginEnd, m);
        }
    }

    // First pass: provisional lengths give the label steps, which give the label widths.
    auto setIncrement = [&](TChartAxis& a, double length) {
        const double th = Canvas.TextHeight(a.LabelsFont());
        double maxCount;
        if (a.Horizontal()) {
            const double lw = std::max(Canvas.TextWidth(a.LabelText(a.Minimum()), a.LabelsFont()),
                                       Canvas.TextWidth(a.LabelText(a.Maximum()), a.LabelsFont()));
            maxCount = length / (lw + th * 1.5 + 4);
        } else {
            maxCount = length / (th * 2.2);
        }
        a.FLayoutMaxCount = Finite(maxCount) ? std::clamp(maxCount, 1.0, static_cast<double>(MaxLabels)) : 1;
        a.FLayoutIncrement = NiceStep(std::fabs(a.Maximum() - a.Minimum()), a.FLayoutMaxCount);
        // Category positions are whole numbers: no label between two of them.
        if (a.FLayoutIncrement < 1 && a.IsCategoryAxis()) a.FLayoutIncrement = 1;
    };
    for (auto& a : FAxes) setIncrement(*a, a->Horizontal() ? r.Width() : r.Height());

    int left = 0, right = 0, top = 0, bottom = 0;
    for (int i = 0; i < AxisCount(); ++i) {
        TChartAxis& a = Axis(i);
        const bool custom = i >= 5;
        if (!AxisShown(*this, i) || custom) continue;
        const int titleH = a.Title().empty() ? 0 : static_cast<int>(Canvas.TextHeight(a.TitleFont())) + 4;
        if (a.Horizontal()) {
            const int h = (a.LabelsVisible() ? static_cast<int>(Canvas.TextHeight(a.LabelsFont())) : 0) + 6 + titleH;
            (a.OtherSide() ? top : bottom) = std::max(a.OtherSide() ? top : bottom, h);
        } else {
            const int w = static_cast<int>(MaxLabelWidth(a, Canvas)) + 8 + titleH;
            (a.OtherSide() ? right : left) = std::max(a.OtherSide() ? right : left, w);
        }
    }
    r.Left += left;
    r.Right -= right;
    r.Top += top;
    r.Bottom -= bottom;
    if (r.Right <= r.Left) r.Right = r.Left + 1;
    if (r.Bottom <= r.Top) r.Bottom = r.Top + 1;

    // The outermost labels of the bottom and top axes are centred on their ticks: the plot
    // narrows until both halves fit inside the chart.
    int needLeft = 0, needRight = 0;
    for (int i = 0; i < 5; ++i) {
        TChartAxis& a = Axis(i);
        if (!a.Horizontal() || !a.LabelsVisible() || !AxisShown(*this, i)) continue;
        a.FIStart = r.Left;
        a.FIEnd = r.Right;
        setIncrement(a, r.Width());
        const std::vector<double> values = a.LabelValues();
        if (values.empty()) continue;
        for (double v : {values.front(), values.back()}) {
            const double p = a.CalcPosValue(v), half = Canvas.TextWidth(a.LabelText(v), a.LabelsFont()) / 2;
            needLeft = std::max(needLeft, static_cast<int>(std::ceil(2 - (p - half))));
            needRight = std::max(needRight, static_cast<int>(std::ceil(p + half - (FWidth - 2))));
        }
    }
    r.Left += std::max(0, needLeft);
    r.Right -= std::max(0, needRight);
    if (r.Right <= r.Left) r.Right = r.Left + 1;
    FPlot = r;

    for (auto& a : FAxes) {
        if (a->Horizontal()) {
            const int span = r.Width();
            a->FIStart = r.Left + static_cast<int>(span * a->FStartPosition / 100);
            a->FIEnd = r.Left + static_cast<int>(span * a->FEndPosition / 100);
            a->FPosAxis = a->OtherSide() ? r.Top : (AxisIndex(a.get()) >= 5 ? r.Bottom - static_cast<int>(r.Height() * a->FPositionPercent / 100) : r.Bottom);
        } else {
            const int span = r.Height();
            a->FIEnd = r.Top + static_cast<int>(span * a->FStartPosition / 100);
            a->FIStart = r.Top + static_cast<int>(span * a->FEndPosition / 100);
            a->FPosAxis = a->OtherSide() ? r.Right : r.Left + static_cast<int>(r.Width() * a->FPositionPercent / 100);
        }
        setIncrement(*a, std::abs(a->FIEnd - a->FIStart));
    }
}

void TChart::Draw(TChartCanvas& Canvas) {
    Layout(Canvas);
    const TChartRect all{0, 0, FWidth, FHeight};
    if (FGradient.Visible) Canvas.GradientRect(all, FGradient);
    else Canvas.FillRect(all, FColor);

    // Title, centred, with its shadow underneath.
    if (FTitle.Visible()) {
        const double th = Canvas.TextHeight(FTitle.Font());
        double y = 6;
        for (const std::string& line : FTitle.Text()) {
            const double x = (FWidth - Canvas.TextWidth(line, FTitle.Font())) / 2;
            if (FTitle.ShadowVisible()) {
                TChartFont f = FTitle.Font();
                f.Color = FTitle.ShadowColor();
                Canvas.Text(x + FTitle.ShadowSize(), y + FTitle.ShadowSize(), line, f);
            }
            Canvas.Text(x, y, line, FTitle.Font());
            y += th;
        }
    }

    if (AlphaOf(FBackWall) != 0) Canvas.FillRect(FPlot, FBackWall);

    // Grid under everything else.
    for (int i = 0; i < AxisCount(); ++i) {
        if (!AxisShown(*this, i) && !(i >= 5 && Axis(i).Visible() && AxisInUse(*this, Axis(i)))) continue;
        TChartAxis& a = Axis(i);
        if (!a.Grid().Draws() || a.OtherSide()) continue;
        for (double v : a.LabelValues()) {
            const int p = a.CalcPosValue(v);
            if (a.Horizontal()) Canvas.Line(p, FPlot.Top, p, FPlot.Bottom, a.Grid());
            else Canvas.Line(FPlot.Left, p, FPlot.Right, p, a.Grid());
        }
    }

    // Axes: line, ticks, labels, title.
    for (int i = 0; i < AxisCount(); ++i) {
        TChartAxis& a = Axis(i);
        const bool shown = i < 5 ? AxisShown(*this, i) : (a.Visible() && AxisInUse(*this, a));
        if (!shown) continue;
        const TChartFont& lf = a.LabelsFont();
        const double th = Canvas.TextHeight(lf);
        const int pos = a.PosAxis();
        if (a.Horizontal()) {
            Canvas.Line(a.IStartPos(), pos, a.IEndPos(), pos, a.AxisPen());
            const int dir = a.OtherSide() ? -1 : 1;
            double lastRight = -1e9;
            for (double v : a.LabelValues()) {
                const int p = a.CalcPosValue(v);
                Canvas.Line(p, pos, p, pos + dir * 4, a.AxisPen());
                if (!a.LabelsVisible()) continue;
                const std::string text = a.LabelText(v);
                const double w = Canvas.TextWidth(text, lf);
                if (p - w / 2 < lastRight + 2) continue;  // never overlap labels
                Canvas.Text(p - w / 2, a.OtherSide() ? pos - 5 - th : pos + 5, text, lf);
                lastRight = p + w / 2;
            }
            if (!a.Title().empty()) {
                const double w = Canvas.TextWidth(a.Title(), a.TitleFont());
                const double y = a.OtherSide() ? pos - 6 - th - Canvas.TextHeight(a.TitleFont()) : pos + 6 + th;
                Canvas.Text((a.IStartPos() + a.IEndPos()) / 2.0 - w / 2, y, a.Title(), a.TitleFont());
            }
        } else {
            Canvas.Line(pos, a.IStartPos(), pos, a.IEndPos(), a.AxisPen());
            const int dir = a.OtherSide() ? 1 : -1;
            const double lw = MaxLabelWidth(a, Canvas);
            double lastP = std::numeric_limits<double>::quiet_NaN();
            for (double v : a.LabelValues()) {
                const int p = a.CalcPosValue(v);
                Canvas.Line(pos, p, pos + dir * 4, p, a.AxisPen());
                if (!a.LabelsVisible()) continue;
                if (std::fabs(p - lastP) < th) continue;  // never overlap labels
                lastP = p;
                const std::string text = a.LabelText(v);
                const double w = Canvas.TextWidth(text, lf);
                const double x = a.OtherSide() ? pos + 6 : pos - 6 - w;
                Canvas.Text(x, p - th / 2, text, lf);
            }
            if (!a.Title().empty()) {
                const double w = Canvas.TextWidth(a.Title(), a.TitleFont());
                const double mid = (a.IStartPos() + a.IEndPos()) / 2.0;
                const double x = a.OtherSide() ? pos + 8 + lw : pos - 8 - lw - Canvas.TextHeight(a.TitleFont());
                Canvas.Text(x, mid + w / 2, a.Title(), a.TitleFont(), 90);
            }
        }
    }

    for (auto& s : FSeries) {
        if (!s->Active()) continue;
        Canvas.ClipRect(FPlot);
        s->DrawAllValues(Canvas);
        Canvas.UnClip();
        s->DrawMarks(Canvas);
    }

    // Legend: one line per series, its sample and title.
    if (FLegend.Visible()) {
        std::vector<TChartSeries*> shown;
        for (auto& s : FSeries)
            if (s->ShowInLegend && s->Active()) shown.push_back(s.get());
        if (!shown.empty()) {
            const double th = Canvas.TextHeight(FLegend.Font());
            double w = 0;
            for (auto* s : shown) w = std::max(w, Canvas.TextWidth(s->Title().empty() ? s->ClassName() : s->Title(), FLegend.Font()));
            const double boxW = w + 30, lineH = th + 4;
            double x0, y0, bw, bh;
            if (FLegend.AtTop()) {
                bw = std::min<double>(FWidth - 16, boxW * static_cast<double>(shown.size()));
                bh = lineH + 4;
                x0 = (FWidth - bw) / 2;
                y0 = FPlot.Top - bh - 4;
            } else {
                bw = boxW;
                bh = lineH * static_cast<double>(shown.size()) + 4;
                x0 = FWidth - 8 - bw;
                y0 = FPlot.Top;
            }
            Canvas.Rectangle(x0, y0, x0 + bw, y0 + bh, TChartPen(clBlack), clWhite);
            for (std::size_t k = 0; k < shown.size(); ++k) {
                const double ex = FLegend.AtTop() ? x0 + boxW * static_cast<double>(k) : x0;
                const double ey = FLegend.AtTop() ? y0 + 2 : y0 + 2 + lineH * static_cast<double>(k);
                const TChartRect sample{static_cast<int>(ex + 4), static_cast<int>(ey + 3), static_cast<int>(ex + 20),
                                        static_cast<int>(ey + lineH - 3)};
                shown[k]->DrawLegendSample(Canvas, sample);
                Canvas.Text(ex + 24, ey + 2, shown[k]->Title().empty() ? shown[k]->ClassName() : shown[k]->Title(), FLegend.Font());
            }
        }
    }

    for (auto& t : FTools)
        if (t->Active()) t->Draw(Canvas);

    FStale = false;
    ++FPaintCount;
}

void TChart::SaveAxesForUndo() {
    if (FZoomed) return;
    FUndo.clear();
    for (auto& a : FAxes) FUndo.push_back({a->FAutomaticMinimum, a->FAutomaticMaximum, a->FMinimum, a->FMaximum});
    FZoomed = true;
}

void TChart::ZoomRect(int X0, int Y0, int X1, int Y1) {
    if (!AllowZoom) return;
    if (X1 < X0) std::swap(X0, X1);
    if (Y1 < Y0) std::swap(Y0, Y1);
    if (X1 - X0 < 3 || Y1 - Y0 < 3) return;  // a click, not a rectangle
    SaveAxesForUndo();
    for (auto& a : FAxes) {
        if (a->IsDepthAxis()) continue;
        double v0, v1;
        if (a->Horizontal()) {
            v0 = a->CalcPosPoint(X0);
            v1 = a->CalcPosPoint(X1);
        } else {
            v0 = a->CalcPosPoint(Y1);
            v1 = a->CalcPosPoint(Y0);
        }
        if (Finite(v0) && Finite(v1)) a->SetMinMax(std::min(v0, v1), std::max(v0, v1));
    }
}

void TChart::UndoZoom() {
    if (!FZoomed) return;
    for (std::size_t i = 0; i < FAxes.size() && i < FUndo.size(); ++i) {
        FAxes[i]->FAutomaticMinimum = FUndo[i].AutoMin;
        FAxes[i]->FAutomaticMaximum = FUndo[i].AutoMax;
        FAxes[i]->FMinimum = FUndo[i].Min;
        FAxes[i]->FMaximum = FUndo[i].Max;
    }
    FZoomed = false;
    Invalidate();
}

void TChart::Pan(int DX, int DY) {
    if (AllowPan == pmNone || (DX == 0 && DY == 0)) return;
    SaveAxesForUndo();
    for (auto& a : FAxes) {
        if (a->IsDepthAxis()) continue;
        const bool h = a->Horizontal();
        if (h && AllowPan == pmVertical) continue;
        if (!h && AllowPan == pmHorizontal) continue;
        const int d = h ? DX : DY;
        if (d == 0) continue;
        const int s = a->CalcPosValue(a->Minimum()), e = a->CalcPosValue(a->Maximum());
        const double v0 = a->CalcPosPoint(s - d), v1 = a->CalcPosPoint(e - d);
        if (Finite(v0) && Finite(v1)) a->SetMinMax(std::min(v0, v1), std::max(v0, v1));
    }
}

}  // namespace Tesmora
