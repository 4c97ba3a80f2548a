// ChartCanvas: the drawing surface the chart model paints on. The model only knows this
// interface; one adapter (QtCanvas.h) implements it on QPainter, so a widget, a PNG image and an
// SVG file are drawn by the same code. Coordinates are pixels, origin at the top left.
#pragma once

#include <span>
#include <string>

#include <tesmora/ChartTypes.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// The shape of a series' point markers.
enum TPointerStyle { psRectangle, psCircle, psTriangle, psDownTriangle, psCross, psDiagCross, psStar, psDiamond, psSmallDot };

/// What a chart draws on: lines, shapes, text and clipping, apart from any painting library.
class TChartCanvas {
public:
    virtual ~TChartCanvas() = default;

    virtual void FillRect(const TChartRect& R, TColor Color) = 0;
    /// Two-colour gradient over R: StartColor at the top (left), EndColor at the bottom (right).
    ///@{
    virtual void GradientRect(const TChartRect& R, const TChartGradient& Gradient) = 0;
    virtual void Line(double X0, double Y0, double X1, double Y1, const TChartPen& Pen) = 0;
    virtual void Polyline(std::span<const TChartPoint> Points, const TChartPen& Pen) = 0;
    ///@}
    /// Outline with Pen (when it draws), filled with Fill (when it is not clNone).
    ///@{
    virtual void Rectangle(double X0, double Y0, double X1, double Y1, const TChartPen& Pen, TColor Fill) = 0;
    virtual void Ellipse(double X0, double Y0, double X1, double Y1, const TChartPen& Pen, TColor Fill) = 0;
    virtual void Polygon(std::span<const TChartPoint> Points, const TChartPen& Pen, TColor Fill) = 0;
    ///@}
    /// Text with its top-left corner at (X, Y); Angle 90 writes upward, with (X, Y) the bottom left.
    ///@{
    virtual void Text(double X, double Y, const std::string& S, const TChartFont& Font, int Angle = 0) = 0;
    virtual double TextWidth(const std::string& S, const TChartFont& Font) = 0;
    virtual double TextHeight(const TChartFont& Font) = 0;
    virtual void ClipRect(const TChartRect& R) = 0;
    virtual void UnClip() = 0;
    ///@}

    /// A point marker centred at (X, Y), half-sizes HX and HY, drawn from the primitives above.
    void Pointer(TPointerStyle Style, double X, double Y, double HX, double HY, const TChartPen& Pen, TColor Fill);
};

}  // namespace Tesmora

TESMORA_EXPORT_END
