// QtCanvas: the one painter adapter. It draws the chart model with QPainter onto whatever
// device the painter was opened on: a widget, a QImage (and so PNG) or Qt SVG's generator.
// Shapes and lines are drawn without antialiasing so a line of value v lands on exactly the
// pixel row the axis computes; text is antialiased. Fonts are sized in pixels at 96 per inch on
// every device, so an SVG and a PNG of one chart have the same layout.
#pragma once

#include <string>

#include <QImage>

#include <tesmora/Chart.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

class QPainter;

namespace Tesmora {

/// The chart canvas on a QPainter: the one adapter for widgets, images, SVG and printers.
class TQtCanvas : public TChartCanvas {
public:
    explicit TQtCanvas(QPainter& Painter);
    void FillRect(const TChartRect& R, TColor Color) override;
    void GradientRect(const TChartRect& R, const TChartGradient& Gradient) override;
    void Line(double X0, double Y0, double X1, double Y1, const TChartPen& Pen) override;
    void Polyline(std::span<const TChartPoint> Points, const TChartPen& Pen) override;
    void Rectangle(double X0, double Y0, double X1, double Y1, const TChartPen& Pen, TColor Fill) override;
    void Ellipse(double X0, double Y0, double X1, double Y1, const TChartPen& Pen, TColor Fill) override;
    void Polygon(std::span<const TChartPoint> Points, const TChartPen& Pen, TColor Fill) override;
    void Text(double X, double Y, const std::string& S, const TChartFont& Font, int Angle = 0) override;
    double TextWidth(const std::string& S, const TChartFont& Font) override;
    double TextHeight(const TChartFont& Font) override;
    void ClipRect(const TChartRect& R) override;
    void UnClip() override;

private:
    void Select(const TChartPen& Pen, TColor Fill);
    QPainter& FPainter;
};

/// Draws Chart at W × H pixels into an image (ARGB32).
/// A program without an application object (a console program) may call it, and the two
/// exports below, directly: the first call then creates an offscreen QGuiApplication that lives
/// until the process ends, so no display and no QT_QPA_PLATFORM are needed. That first call must
/// come from the program's main thread.
QImage RenderChart(TChart& Chart, int W, int H);
/// Writes Chart, drawn at W x H pixels, as a PNG (SaveChartToPNG) or SVG (SaveChartToSVG) file.
/// The picture goes to a temporary file beside FileName, which replaces FileName only once every
/// byte is written and the file closed without error (a full disk included), so FileName is
/// either the whole new picture or left as it was.
/// Chart: the chart; its size becomes W x H.
/// FileName: the file to write.
/// W, H: the picture's size in pixels, both at least 1.
/// Returns false when the file cannot be written.
/// Raises "SaveChartToPNG: (W<=0) or (H<=0)" (or SaveChartToSVG) for an empty size.
bool SaveChartToPNG(TChart& Chart, const std::string& FileName, int W, int H);
/// Writes Chart at W × H to FileName as SVG (96 dpi); false when the file cannot be written.
bool SaveChartToSVG(TChart& Chart, const std::string& FileName, int W, int H);

}  // namespace Tesmora

TESMORA_EXPORT_END
