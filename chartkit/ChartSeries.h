// ChartSeries: the series kinds of the kit. TPointSeries and TLineSeries share the pointer and
// line pen of TCustomSeries and are the bases the statistical series derive from; bars,
// histogram and box plots (vertical and horizontal) complete the set.
#pragma once

#include <cmath>

#include <tesmora/Chart.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// A series of points joined or not by lines, with point markers.
class TCustomSeries : public TChartSeries {
public:
    TCustomSeries();
    TSeriesPointer& Pointer() { return FPointer; }
    const TSeriesPointer& Pointer() const { return FPointer; }
    /// The line takes the series colour; the pen gives width, style and visibility.
    ///@{
    TChartPen& LinePen() { return FLinePen; }
    const TChartPen& LinePen() const { return FLinePen; }
    void SetLinePen(const TChartPen& Value) { FLinePen.Assign(Value); }
    ///@}

    int MarginPixels() const override;
    void DrawAllValues(TChartCanvas& Canvas) override;
    void DrawLegendSample(TChartCanvas& Canvas, const TChartRect& R) override;
    void Assign(const TChartSeries& Source) override;

protected:
    bool FDrawLine = false;

private:
    TSeriesPointer FPointer;
    TChartPen FLinePen;
};

/// Point markers only.
class TPointSeries : public TCustomSeries {
public:
    TPointSeries();
    std::string ClassName() const override { return "TPointSeries"; }
};

/// Points joined by lines.
class TLineSeries : public TCustomSeries {
public:
    TLineSeries();
    std::string ClassName() const override { return "TLineSeries"; }
};

/// Vertical bars, one per point.
class TBarSeries : public TChartSeries {
public:
    TBarSeries();
    TChartPen& Pen() { return FPen; }  // bar outline
    int BarWidthPercent() const { return FBarWidthPercent; }
    void SetBarWidthPercent(int Value);
    double MinXValue() const override;
    double MaxXValue() const override;
    double MinYValue() const override;  ///< bars stand on 0
    double MaxYValue() const override;
    bool StandsOnZero() const override { return true; }
    /// Bars at whole-numbered positions stand for categories.
    ///@{
    const TChartAxis* CategoryAxis() const override {
        for (double x : XValues().Values())
            if (std::isfinite(x) && x != std::floor(x)) return nullptr;
        return HorizAxis();
    }
    void DrawAllValues(TChartCanvas& Canvas) override;
    std::string ClassName() const override { return "TBarSeries"; }
    ///@}

protected:
    double Spacing() const;  ///< smallest distance between neighbouring X values (1 when unknown)
    TChartPen FPen;
    int FBarWidthPercent = 70;
};

/// Bars that touch, drawn as a stair outline (LinePen) with lines between the bars (LinesPen).
class THistogramSeries : public TBarSeries {
public:
    THistogramSeries();
    TChartPen& LinePen() { return FLinePen; }
    TChartPen& LinesPen() { return FLinesPen; }
    void DrawAllValues(TChartCanvas& Canvas) override;
    std::string ClassName() const override { return "THistogramSeries"; }

private:
    TChartPen FLinePen;
    TChartPen FLinesPen;
};

/// The statistics a box plot draws: median, quartiles, whiskers and outliers.
struct TBoxStats {
    double Median = 0, Quartile1 = 0, Quartile3 = 0;
    double WhiskerLow = 0, WhiskerHigh = 0;  ///< most extreme values inside 1.5 IQR of the box
    std::vector<double> Outliers;            ///< values beyond the whiskers
    int Count = 0;
};

/// A box plot of the mandatory values, drawn at Position on the other axis.
class TBoxSeries : public TChartSeries {
public:
    TBoxSeries();
    double Position() const { return FPosition; }
    void SetPosition(double Value);
    TColor BoxColor() const { return FBoxColor; }
    void SetBoxColor(TColor Value);
    TChartPen& Pen() { return FPen; }  // box outline and whiskers
    TChartPen& MedianPen() { return FMedianPen; }
    TSeriesPointer& Pointer() { return FPointer; }  // outliers
    /// Half the box's width, in units of the position axis.
    double BoxHalfWidth = 0.3;

    /// Median and quartiles by linear interpolation between order statistics (positions
    /// (n − 1)·p), whiskers at the last values inside the 1.5·IQR fences; NaN values are left out.
    TBoxStats Stats() const;

    double MinXValue() const override;
    double MaxXValue() const override;
    double MinYValue() const override;
    double MaxYValue() const override;
    void DrawAllValues(TChartCanvas& Canvas) override;
    void SetSeriesColor(TColor Value) override;
    /// A box at a whole-numbered position stands for a group.
    ///@{
    const TChartAxis* CategoryAxis() const override {
        if (FPosition != std::floor(FPosition)) return nullptr;
        return HorizontalData() ? VertAxis() : HorizAxis();
    }
    std::string ClassName() const override { return "TBoxSeries"; }
    ///@}

private:
    double FPosition = 0;
    TColor FBoxColor = clWhite;
    TChartPen FPen;
    TChartPen FMedianPen;
    TSeriesPointer FPointer;
};

/// A box plot laid horizontally.
class THorizBoxSeries : public TBoxSeries {
public:
    bool HorizontalData() const override { return true; }
    std::string ClassName() const override { return "THorizBoxSeries"; }
};

}  // namespace Tesmora

TESMORA_EXPORT_END
