// Chart: the chart model. A TChart owns its axes, series and tools; none of them draws by
// itself on a change: every setter marks the chart stale (TChart::Invalidate), and whoever shows
// the chart repaints once, later (the widget through Qt's coalesced update, an export when it is
// asked to). Drawing goes through TChartCanvas, so the model holds no Qt type.
//
// Axes sit at fixed positions of the chart's axis list: left, top, right, bottom and depth at 0
// to 4, custom axes from 5. A series draws against its horizontal and vertical axis (the bottom
// and left axes unless set otherwise). A series keeps its points in two value lists, X and Y; the
// mandatory list is Y for an ordinary series and X for a horizontally oriented one.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <tesmora/ChartCanvas.h>
#include <tesmora/ChartTypes.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

class TChart;
class TChartAxis;
class TChartSeries;
class TChartTool;

// ================================================================== value lists

/// How a value list keeps its values ordered.
enum TChartListOrder { loNone, loAscending, loDescending };

/// One named list of a series' values (X, Y and the further lists of some kinds).
class TChartValueList {
public:
    explicit TChartValueList(std::string AName) : FName(std::move(AName)) {}
    const std::string& Name() const { return FName; }
    TChartListOrder Order = loNone;

    int Count() const { return static_cast<int>(FValues.size()); }
    /// Outside 0 … Count − 1: NaN, and SetValue does nothing.
    ///@{
    double Value(int Index) const {
        return Index >= 0 && Index < Count() ? FValues[static_cast<std::size_t>(Index)] : std::numeric_limits<double>::quiet_NaN();
    }
    double operator[](int Index) const { return Value(Index); }
    void SetValue(int Index, double V) {
        if (Index >= 0 && Index < Count()) FValues[static_cast<std::size_t>(Index)] = V;
    }
    const std::vector<double>& Values() const { return FValues; }
    ///@}
    /// Smallest and largest finite value; 0 for an empty list.
    ///@{
    double MinValue() const;
    double MaxValue() const;
    ///@}

    /// Empties the list and gives its storage back: after a plot of 10^8 points the next plot of
    /// a hundred must not keep the large buffer.
    void Clear() { std::vector<double>().swap(FValues); }
    /// The number of values the list has room for without growing (its storage, in values).
    ///@{
    int Capacity() const { return static_cast<int>(FValues.capacity()); }
    void Reserve(int N) { if (N > 0) FValues.reserve(static_cast<std::size_t>(N)); }
    ///@}
    /// Inserts Value where the list's order demands (appended for loNone, after equal values
    /// otherwise) and returns its index.
    int InsertValue(double V);
    /// Inserts at Index (clamped to 0 … Count).
    ///@{
    void InsertAt(int Index, double V);
    void Delete(int Index);
    ///@}

private:
    std::string FName;
    std::vector<double> FValues;
};

// ================================================================== pointers and marks

/// The marker a series draws at each point: style, size, pen and fill.
class TSeriesPointer {
public:
    explicit TSeriesPointer(std::function<void()> AChanged);
    TPointerStyle Style() const { return FStyle; }
    int HorizSize() const { return FHorizSize; }
    int VertSize() const { return FVertSize; }
    bool Visible() const { return FVisible; }
    /// Fill colour; clNone takes the series colour.
    ///@{
    TColor Color() const { return FColor; }
    TChartPen& Pen() { return FPen; }  // outline
    const TChartPen& Pen() const { return FPen; }
    ///@}

    void SetStyle(TPointerStyle Value);
    void SetHorizSize(int Value);
    void SetVertSize(int Value);
    void SetVisible(bool Value);
    void SetColor(TColor Value);
    void Assign(const TSeriesPointer& Source);

private:
    std::function<void()> FChanged;
    TPointerStyle FStyle = psRectangle;
    int FHorizSize = 4;
    int FVertSize = 4;
    bool FVisible = true;
    TColor FColor = clNone;
    TChartPen FPen;
};

/// The value labels a series writes beside its points.
class TSeriesMarks {
public:
    explicit TSeriesMarks(std::function<void()> AChanged);
    bool Visible() const { return FVisible; }
    bool ArrowVisible() const { return FArrowVisible; }
    bool Transparent() const { return FTransparent; }
    const TChartFont& Font() const { return FFont; }
    TColor BackColor() const { return FBackColor; }
    int ArrowLength() const { return FArrowLength; }
    void SetVisible(bool Value);
    void SetArrowVisible(bool Value);
    void SetTransparent(bool Value);
    void SetFont(const TChartFont& Value);
    void SetBackColor(TColor Value);
    void SetArrowLength(int Value);
    void Assign(const TSeriesMarks& Source);

private:
    std::function<void()> FChanged;
    bool FVisible = false;
    bool FArrowVisible = true;
    bool FTransparent = false;
    TChartFont FFont;
    TColor FBackColor = RGBColor(255, 255, 225);
    int FArrowLength = 8;
};

// ================================================================== series

/// The base of every series: value lists, colour, title, axes and drawing.
class TChartSeries {
public:
    TChartSeries();
    virtual ~TChartSeries();
    TChartSeries(const TChartSeries&) = delete;
    TChartSeries& operator=(const TChartSeries&) = delete;

    TChart* ParentChart() const { return FChart; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value);
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    TColor SeriesColor() const { return FColor; }
    virtual void SetSeriesColor(TColor Value);
    bool ShowInLegend = true;

    TChartValueList& XValues() { return FXValues; }
    TChartValueList& YValues() { return FYValues; }
    const TChartValueList& XValues() const { return FXValues; }
    const TChartValueList& YValues() const { return FYValues; }
    /// Horizontally oriented series keep their data in X; the other list holds positions.
    ///@{
    virtual bool HorizontalData() const { return false; }
    TChartValueList& MandatoryValueList() { return HorizontalData() ? FXValues : FYValues; }
    TChartValueList& NotMandatoryValueList() { return HorizontalData() ? FYValues : FXValues; }
    int Count() const { return FYValues.Count() < FXValues.Count() ? FYValues.Count() : FXValues.Count(); }
    ///@}

    /// The per-point route, with its order handling; returns the point's index.
    ///@{
    int AddXY(double X, double Y);
    int Add(double Y);  ///< at X = Count
    void Clear();
    void Delete(int Index);
    ///@}
    /// Data changed behind the per-point route (DrawValues fills the lists directly).
    void RefreshSeries();
    /// Random sample data for previews; derived series may add their own touches.
    virtual void FillSampleValues(int NumValues = 25);

    TChartAxis* HorizAxis() const;  ///< the chart's bottom axis unless a custom one is set
    TChartAxis* VertAxis() const;   ///< the chart's left axis unless a custom one is set
    void SetHorizAxis(TChartAxis* Axis);
    void SetVertAxis(TChartAxis* Axis);

    /// Ranges reported to the axes (finite values only).
    ///@{
    virtual double MinXValue() const;
    virtual double MaxXValue() const;
    virtual double MinYValue() const;
    virtual double MaxYValue() const;
    ///@}
    /// Pixels the axes keep free at both ends so markers at the extremes stay whole.
    virtual int MarginPixels() const { return 0; }
    /// Bars stand on zero: an automatic value axis ends at that base instead of leaving a margin
    /// beyond it, so the bars do not float.
    virtual bool StandsOnZero() const { return false; }
    /// The axis along which the series stands at whole-numbered category positions (a box per
    /// group, a bar per category) rather than at values, or null. Such an axis labels whole
    /// positions only.
    virtual const TChartAxis* CategoryAxis() const { return nullptr; }

    TSeriesMarks& Marks() { return FMarks; }
    const TSeriesMarks& Marks() const { return FMarks; }
    /// Mark text event: the default text (value formatted by ValueFormat) can be rewritten.
    ///@{
    std::function<void(TChartSeries& Sender, int ValueIndex, std::string& MarkText)> OnGetMarkText;
    std::string ValueFormat = "#,##0.###";
    std::string MarkText(int ValueIndex) const;
    ///@}

    /// Pixel position of point Index through the series' axes.
    ///@{
    double CalcXPos(int Index) const;
    double CalcYPos(int Index) const;
    ///@}

    virtual void DrawAllValues(TChartCanvas& Canvas);
    /// Small picture of the series for the legend inside R.
    ///@{
    virtual void DrawLegendSample(TChartCanvas& Canvas, const TChartRect& R);
    virtual void Assign(const TChartSeries& Source);
    ///@}
    /// May Source feed this series as its data source?
    ///@{
    virtual bool IsValidSourceOf(const TChartSeries& Source) const;
    virtual std::string EditorClassName() const { return ""; }
    ///@}
    /// Name of the class, as galleries and editors show it.
    virtual std::string ClassName() const { return "TChartSeries"; }

    void Repaint();  ///< marks the parent chart stale

protected:
    void DrawMarks(TChartCanvas& Canvas);
    bool AxesReady() const;

private:
    friend class TChart;
    TChart* FChart = nullptr;
    std::string FTitle;
    bool FActive = true;
    TColor FColor = clNone;
    TChartValueList FXValues{"X"};
    TChartValueList FYValues{"Y"};
    TChartAxis* FHorizAxis = nullptr;
    TChartAxis* FVertAxis = nullptr;
    TSeriesMarks FMarks;
};

// ================================================================== axes

/// One axis of a chart: range (automatic or fixed), labels, ticks, grid and title.
class TChartAxis {
public:
    TChartAxis(TChart* AChart, bool AHorizontal, bool AOtherSide);
    TChart* ParentChart() const { return FChart; }
    bool Horizontal() const { return FHorizontal; }
    bool OtherSide() const { return FOtherSide; }  // right or top
    bool IsDepthAxis() const { return FDepth; }
    int IndexInChart() const;

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Automatic() const { return FAutomaticMinimum && FAutomaticMaximum; }
    bool AutomaticMinimum() const { return FAutomaticMinimum; }
    bool AutomaticMaximum() const { return FAutomaticMaximum; }
    void SetAutomatic(bool Value);
    void SetAutomaticMinimum(bool Value);
    void SetAutomaticMaximum(bool Value);
    /// Current range: the fixed values, or the data range found at the last AdjustMaxMin.
    ///@{
    double Minimum() const { return FMinimum; }
    double Maximum() const { return FMaximum; }
    void SetMinimum(double Value);
    void SetMaximum(double Value);
    ///@}
    /// Fixes both ends at once (automatic off).
    void SetMinMax(double AMin, double AMax);
    /// Room an automatic end leaves beyond the data, in percent of the data's span (of its
    /// decades on a logarithmic axis), so points at the extremes are not drawn on the frame.
    /// Fixed ends are never moved.
    ///@{
    double AutoMarginPercent() const { return FAutoMarginPercent; }
    void SetAutoMarginPercent(double Value);
    bool Logarithmic() const { return FLogarithmic; }
    void SetLogarithmic(bool Value);
    ///@}
    /// Label step in axis units; 0 chooses one from the space available. A logarithmic axis
    /// labels 1, 2 and 5 times the powers of ten when its range spans less than two decades, the
    /// powers of ten (every one that fits) beyond.
    ///@{
    double Increment() const { return FIncrement; }
    void SetIncrement(double Value);
    ///@}

    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value);
    const TChartFont& TitleFont() const { return FTitleFont; }
    void SetTitleFont(const TChartFont& Value);
    const TChartFont& LabelsFont() const { return FLabelsFont; }
    void SetLabelsFont(const TChartFont& Value);
    const std::string& AxisValuesFormat() const { return FValuesFormat; }
    void SetAxisValuesFormat(const std::string& Value);
    /// Least width (vertical axes) or height (horizontal) reserved for labels; wider labels are
    /// measured and get their room.
    ///@{
    int LabelsSize() const { return FLabelsSize; }
    void SetLabelsSize(int Value);
    bool LabelsVisible() const { return FLabelsVisible; }
    void SetLabelsVisible(bool Value);
    TChartPen& AxisPen() { return FAxisPen; }
    TChartPen& Grid() { return FGrid; }
    ///@}
    /// Custom axes: where the axis line sits across the plot (percent of its width/height) and
    /// which part of the plot's length it spans.
    ///@{
    double PositionPercent() const { return FPositionPercent; }
    void SetPositionPercent(double Value);
    double StartPosition() const { return FStartPosition; }
    double EndPosition() const { return FEndPosition; }
    void SetStartEnd(double Start, double End);
    ///@}

    /// Value <-> pixel through the layout of the last drawing (or of Layout()).
    ///@{
    int CalcPosValue(double Value) const;
    double CalcPosPoint(int Pixel) const;
    int IStartPos() const { return FIStart; }
    int IEndPos() const { return FIEnd; }
    int PosAxis() const { return FPosAxis; }  // pixel of the axis line across the plot
    ///@}

    /// Finds the automatic ends from the series drawn against this axis.
    void AdjustMaxMin();
    /// Label values of the current range (from the last layout's spacing).
    std::vector<double> LabelValues() const;
    /// True when a series stands at whole-numbered category positions along this axis.
    bool IsCategoryAxis() const;
    /// The text of a label: the value formatted, then offered to the chart's axis-label event.
    std::string LabelText(double Value);

private:
    friend class TChart;
    void Changed();
    double ToLinear(double V) const;
    TChart* FChart;
    bool FHorizontal;
    bool FOtherSide;
    bool FDepth = false;
    bool FVisible = true;
    bool FAutomaticMinimum = true, FAutomaticMaximum = true;
    double FMinimum = 0, FMaximum = 0;
    bool FLogarithmic = false;
    double FAutoMarginPercent = 5;
    double FIncrement = 0;
    std::string FTitle;
    TChartFont FTitleFont;
    TChartFont FLabelsFont;
    std::string FValuesFormat = "#,##0.###";
    int FLabelsSize = 0;
    bool FLabelsVisible = true;
    TChartPen FAxisPen;
    TChartPen FGrid{clGray, 1, psDot};
    double FPositionPercent = 0;
    double FStartPosition = 0, FEndPosition = 100;
    /// Layout results.
    ///@{
    int FIStart = 0, FIEnd = 1, FPosAxis = 0;
    int FMarginStart = 0, FMarginEnd = 0;
    double FLayoutIncrement = 1;
    double FLayoutMaxCount = 10;  ///< labels that fit along the axis at the last layout
    ///@}
};

// ================================================================== tools

/// The base of the chart tools, drawn with the chart after its series.
class TChartTool {
public:
    TChartTool();
    virtual ~TChartTool() = default;
    TChartTool(const TChartTool&) = delete;
    TChartTool& operator=(const TChartTool&) = delete;

    TChart* ParentChart() const { return FChart; }
    /// Called by the chart when the tool is added (Chart) or removed (nullptr).
    ///@{
    virtual void SetParentChart(TChart* Chart);
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    ///@}

    virtual std::string Description() const { return "Tool"; }
    virtual std::string EditorClassName() const { return ""; }
    virtual std::string ClassName() const { return "TChartTool"; }
    /// Drawn after the series.
    virtual void Draw(TChartCanvas&) {}
    /// Mouse in chart pixels; true when the tool takes the gesture.
    ///@{
    virtual bool MouseDown(int, int) { return false; }
    virtual bool MouseMove(int, int) { return false; }
    virtual bool MouseUp(int, int) { return false; }
    ///@}
    /// Cursor hint for the widget: true while hovering something draggable.
    virtual bool HitTest(int, int) const { return false; }
    /// The chart is about to delete one of its custom axes.
    virtual void AxisRemoved(const TChartAxis&) {}

protected:
    void Repaint();

private:
    TChart* FChart = nullptr;
    bool FActive = true;
};

/// A tool that works on one axis (kept as a pointer into its chart's axis list).
class TChartAxisTool : public TChartTool {
public:
    TChartAxis* Axis() const { return FAxis; }
    void SetAxis(TChartAxis* Value);
    void SetParentChart(TChart* Chart) override;
    void AxisRemoved(const TChartAxis& Axis) override;
    std::string ClassName() const override { return "TChartAxisTool"; }

private:
    TChartAxis* FAxis = nullptr;
};

// ================================================================== the chart

/// A chart's title or foot text.
class TChartTitle {
public:
    explicit TChartTitle(std::function<void()> AChanged) : FChanged(std::move(AChanged)) {}
    const std::vector<std::string>& Text() const { return FText; }
    void SetText(const std::string& FirstLine);
    void SetLines(const std::vector<std::string>& Lines);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    const TChartFont& Font() const { return FFont; }
    void SetFont(const TChartFont& Value);
    bool ShadowVisible() const { return FShadowVisible; }
    TColor ShadowColor() const { return FShadowColor; }
    int ShadowSize() const { return FShadowSize; }
    void SetShadow(bool Visible, TColor Color, int Size = 2);

private:
    std::function<void()> FChanged;
    std::vector<std::string> FText;
    bool FVisible = true;
    TChartFont FFont{"DejaVu Sans", 10, clBlue, false, false};
    bool FShadowVisible = false;
    TColor FShadowColor = clGray;
    int FShadowSize = 2;
};

/// The legend of a chart's series.
class TChartLegend {
public:
    explicit TChartLegend(std::function<void()> AChanged) : FChanged(std::move(AChanged)) {}
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    const TChartFont& Font() const { return FFont; }
    void SetFont(const TChartFont& Value);
    bool AtTop() const { return FAtTop; }
    void SetAtTop(bool Value);  ///< false: right side

private:
    std::function<void()> FChanged;
    bool FVisible = true;
    bool FAtTop = false;
    TChartFont FFont;
};

/// Which directions a chart may be panned in.
enum TPanMode { pmNone, pmHorizontal, pmVertical, pmBoth };

/// A chart: axes, series, tools, title and legend, drawn on any TChartCanvas.
class TChart {
public:
    TChart();
    ~TChart();
    TChart(const TChart&) = delete;
    TChart& operator=(const TChart&) = delete;

    /// Size in pixels: set by the widget on resize, or by an export before drawing.
    ///@{
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetSize(int W, int H);
    ///@}

    TChartTitle& Title() { return FTitle; }
    TChartLegend& Legend() { return FLegend; }
    TColor Color() const { return FColor; }  // panel colour
    void SetColor(TColor Value);
    TColor BackWallColor() const { return FBackWall; }  // plot area; clNone shows the panel
    void SetBackWallColor(TColor Value);
    const TChartGradient& Gradient() const { return FGradient; }
    void SetGradient(const TChartGradient& Value);
    /// Kept for the designs that ask for depth; the drawing is always flat.
    ///@{
    bool View3D() const { return FView3D; }
    void SetView3D(bool Value);
    ///@}

    TChartAxis& LeftAxis() { return *FAxes[0]; }
    TChartAxis& TopAxis() { return *FAxes[1]; }
    TChartAxis& RightAxis() { return *FAxes[2]; }
    TChartAxis& BottomAxis() { return *FAxes[3]; }
    TChartAxis& DepthAxis() { return *FAxes[4]; }
    int AxisCount() const { return static_cast<int>(FAxes.size()); }
    TChartAxis& Axis(int Index) { return *FAxes[static_cast<std::size_t>(Index)]; }
    int AxisIndex(const TChartAxis* Axis) const;  ///< -1 when not this chart's
    TChartAxis& AddCustomAxis(bool Horizontal);
    /// Removes a custom axis; series and tools that used it fall back to none / the default.
    void RemoveCustomAxis(TChartAxis& Axis);

    /// Series: the chart owns them.
    ///@{
    template <class T, class... Args>
    T& NewSeries(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        AddSeries(std::move(s));
        return ref;
    }
    TChartSeries& AddSeries(std::unique_ptr<TChartSeries> Series);
    std::unique_ptr<TChartSeries> RemoveSeries(TChartSeries& Series);
    void FreeAllSeries();
    int SeriesCount() const { return static_cast<int>(FSeries.size()); }
    TChartSeries& Series(int Index) { return *FSeries[static_cast<std::size_t>(Index)]; }
    ///@}

    /// Tools: the chart owns them.
    ///@{
    template <class T, class... Args>
    T& NewTool(Args&&... args) {
        auto t = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *t;
        AddTool(std::move(t));
        return ref;
    }
    TChartTool& AddTool(std::unique_ptr<TChartTool> Tool);
    std::unique_ptr<TChartTool> RemoveTool(TChartTool& Tool);
    int ToolCount() const { return static_cast<int>(FTools.size()); }
    TChartTool& Tool(int Index) { return *FTools[static_cast<std::size_t>(Index)]; }
    ///@}

    /// Axis-label event: Series and ValueIndex are null/−1 for value labels.
    std::function<void(TChartAxis& Sender, TChartSeries* Series, int ValueIndex, std::string& LabelText)> OnGetAxisLabel;

    /// Repaint requests. Invalidate only marks the chart stale and, on the first mark since the
    /// last drawing, calls OnInvalidate once (the widget schedules one update from it).
    ///@{
    void Invalidate();
    bool Stale() const { return FStale; }
    std::function<void()> OnInvalidate;
    ///@}
    /// Number of drawings so far (tests see that setters do not draw).
    int PaintCount() const { return FPaintCount; }

    /// Lays the chart out on Canvas (axis ranges, plot rectangle) without drawing.
    void Layout(TChartCanvas& Canvas);
    /// Lays out and draws the whole chart at the current size.
    ///@{
    void Draw(TChartCanvas& Canvas);
    const TChartRect& ChartRect() const { return FPlot; }  // plotting rectangle of the last layout
    ///@}

    /// Zoom and pan in pixels of the last layout.
    ///@{
    bool AllowZoom = true;
    TPanMode AllowPan = pmBoth;
    void ZoomRect(int X0, int Y0, int X1, int Y1);
    void UndoZoom();
    bool Zoomed() const { return FZoomed; }
    void Pan(int DX, int DY);
    ///@}

private:
    void SaveAxesForUndo();
    std::vector<std::unique_ptr<TChartAxis>> FAxes;
    std::vector<std::unique_ptr<TChartSeries>> FSeries;
    std::vector<std::unique_ptr<TChartTool>> FTools;
    TChartTitle FTitle;
    TChartLegend FLegend;
    TColor FColor = clPanel;
    TColor FBackWall = clNone;
    TChartGradient FGradient;
    bool FView3D = false;
    int FWidth = 400, FHeight = 250;
    TChartRect FPlot;
    bool FStale = true;
    int FPaintCount = 0;
    bool FZoomed = false;
    struct TSavedAxis {
        bool AutoMin, AutoMax;
        double Min, Max;
    };
    std::vector<TSavedAxis> FUndo;
};

}  // namespace Tesmora

TESMORA_EXPORT_END
