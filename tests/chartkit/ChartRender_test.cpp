// Pictures: charts rendered offscreen and read the way a reader sees them (line rows, colours
// at the corners, text present), exports to PNG and SVG, and one reference picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <functional>
#include <string>

#include <sys/resource.h>


#include <tesmora/Chart.h>
#include <tesmora/ChartSeries.h>
#include "ChartTestSupport.h"
#include <tesmora/ChartTools.h>
#include <tesmora/QtCanvas.h>
#include "TestSupport.h"

namespace Tesmora {
namespace {

using Testing::CountInColumn;
using Testing::CountInRow;
using Testing::CountNot;
using Testing::SameColor;

const QRgb Red = qRgb(255, 0, 0), Blue = qRgb(0, 0, 255), White = qRgb(255, 255, 255);

TChart& PlainChart(TChart& chart) {
    chart.SetColor(clWhite);
    chart.Legend().SetVisible(false);
    chart.LeftAxis().Grid().SetVisible(false);
    chart.BottomAxis().Grid().SetVisible(false);
    return chart;
}

TEST(ChartRender, HorizontalLineLandsOnTheRowOfItsValue) {
    TChart chart;
    PlainChart(chart);
    auto& s = chart.NewSeries<TLineSeries>();
    s.SetSeriesColor(clRed);
    s.AddXY(0, 3);
    s.AddXY(10, 3);
    chart.LeftAxis().SetMinMax(0, 10);
    const QImage img = RenderChart(chart, 400, 300);
    const int row = chart.LeftAxis().CalcPosValue(3);
    const TChartRect r = chart.ChartRect();
    EXPECT_GT(CountInRow(img, row, r.Left, r.Right, Red), r.Width() * 9 / 10);
    EXPECT_EQ(CountInRow(img, row - 2, r.Left, r.Right, Red), 0);
    EXPECT_EQ(CountInRow(img, row + 2, r.Left, r.Right, Red), 0);
}

TEST(ChartRender, NanBreaksTheLine) {
    TChart chart;
    PlainChart(chart);
    auto& s = chart.NewSeries<TLineSeries>();
    s.SetSeriesColor(clRed);
    for (double x : {0.0, 1.0, 2.0, 3.0, 4.0}) s.AddXY(x, x == 2 ? std::nan("") : 1.0);
    chart.LeftAxis().SetMinMax(0, 2);
    const QImage img = RenderChart(chart, 400, 300);
    const int row = chart.LeftAxis().CalcPosValue(1);
    const int x1 = chart.BottomAxis().CalcPosValue(1), x3 = chart.BottomAxis().CalcPosValue(3);
    const int mid = chart.BottomAxis().CalcPosValue(2);
    EXPECT_GT(CountInRow(img, row, chart.BottomAxis().CalcPosValue(0), x1, Red), (x1 - chart.BottomAxis().CalcPosValue(0)) / 2);
    EXPECT_EQ(CountInRow(img, row, x1 + 2, x3 - 2, Red), 0) << "gap around " << mid;
}

TEST(ChartRender, GradientCornersShowItsTwoColours) {
    TChart chart;
    TChartGradient g;
    g.Visible = true;
    g.StartColor = RGBColor(0, 128, 255);
    g.EndColor = RGBColor(0, 64, 128);
    chart.SetGradient(g);
    chart.Legend().SetVisible(false);
    const QImage img = RenderChart(chart, 300, 200);
    EXPECT_TRUE(SameColor(img.pixel(0, 0), qRgb(0, 128, 255), 2));
    EXPECT_TRUE(SameColor(img.pixel(299, 0), qRgb(0, 128, 255), 2));
    EXPECT_TRUE(SameColor(img.pixel(0, 199), qRgb(0, 64, 128), 2));
    EXPECT_TRUE(SameColor(img.pixel(299, 199), qRgb(0, 64, 128), 2));
    EXPECT_TRUE(SameColor(img.pixel(150, 100), qRgb(0, 96, 191), 4));
}

TEST(ChartRender, TitleAxisTitlesAndLabelsAppear) {
    TChart chart;
    PlainChart(chart);
    chart.Title().SetText("Normal probability plot");
    chart.LeftAxis().SetTitle("Probability");
    chart.BottomAxis().SetTitle("Data");
    chart.LeftAxis().SetMinMax(0, 1);
    chart.BottomAxis().SetMinMax(0, 1);
    const QImage img = RenderChart(chart, 400, 300);
    const TChartRect r = chart.ChartRect();
    EXPECT_GT(CountNot(img, 0, 0, 399, r.Top - 12, White), 50) << "title";
    EXPECT_GT(CountNot(img, 0, r.Top, r.Left - 2, r.Bottom, White), 50) << "left labels and title";
    EXPECT_GT(CountNot(img, r.Left, r.Bottom + 2, r.Right, 299, White), 50) << "bottom labels and title";
    // The title's own colour is blue by default.
    int blue = 0;
    for (int y = 0; y < r.Top - 12; ++y) blue += CountInRow(img, y, 0, 399, Blue, 60);
    EXPECT_GT(blue, 20);
}

TEST(ChartRender, TitleShadowIsDrawnUnderTheText) {
    TChart chart;
    PlainChart(chart);
    TChartFont f = chart.Title().Font();
    f.Color = clWhite;
    f.Size = 14;
    chart.Title().SetFont(f);
    chart.Title().SetText("Shadow");
    chart.SetColor(clBlack);
    chart.Title().SetShadow(true, RGBColor(0, 255, 0), 2);
    const QImage img = RenderChart(chart, 300, 200);
    int green = 0;
    for (int y = 0; y < 30; ++y) green += CountInRow(img, y, 0, 299, qRgb(0, 255, 0), 40);
    EXPECT_GT(green, 10);
}

TEST(ChartRender, PointersAndBarsUseTheSeriesColour) {
    TChart chart;
    PlainChart(chart);
    auto& bars = chart.NewSeries<TBarSeries>();
    bars.SetSeriesColor(clBlue);
    bars.AddXY(0, 4);
    bars.AddXY(1, 8);
    auto& pts = chart.NewSeries<TPointSeries>();
    pts.SetSeriesColor(clRed);
    pts.Pointer().SetHorizSize(5);
    pts.Pointer().SetVertSize(5);
    pts.AddXY(0.5, 6);
    chart.LeftAxis().SetMinMax(0, 10);
    const QImage img = RenderChart(chart, 400, 300);
    const int bx = chart.BottomAxis().CalcPosValue(1);
    EXPECT_GT(CountInColumn(img, bx, chart.LeftAxis().CalcPosValue(7.9), chart.LeftAxis().CalcPosValue(0.1), Blue),
              chart.LeftAxis().CalcPosValue(0) - chart.LeftAxis().CalcPosValue(8) - 6);
    EXPECT_TRUE(SameColor(img.pixel(chart.BottomAxis().CalcPosValue(0.5), chart.LeftAxis().CalcPosValue(6)), Red));
}

TEST(ChartRender, HorizontalBoxPlotDrawsBoxAndMedianAlongTheValueAxis) {
    TChart chart;
    PlainChart(chart);
    auto& box = chart.NewSeries<THorizBoxSeries>();
    box.SetBoxColor(clYellow);
    box.SetSeriesColor(clRed);
    for (int v = 1; v <= 9; ++v) box.Add(v);
    box.Add(30);
    chart.BottomAxis().SetMinMax(0, 32);
    const QImage img = RenderChart(chart, 400, 300);
    const TBoxStats st = box.Stats();
    const int y = chart.LeftAxis().CalcPosValue(0);
    // Inside the box, between quartile 1 and the median: box fill.
    const int inside = chart.BottomAxis().CalcPosValue((st.Quartile1 + st.Median) / 2);
    EXPECT_TRUE(SameColor(img.pixel(inside, y - 3), qRgb(255, 255, 0)));
    // The median is a vertical line across the box.
    const int med = chart.BottomAxis().CalcPosValue(st.Median);
    int dark = 0;
    for (int dx = -1; dx <= 1; ++dx) dark += !SameColor(img.pixel(med + dx, y - 3), qRgb(255, 255, 0), 30);
    EXPECT_GT(dark, 0);
    // The outlier at 30 is marked; nothing is drawn at 20.
    EXPECT_GT(CountNot(img, chart.BottomAxis().CalcPosValue(30) - 4, y - 4, chart.BottomAxis().CalcPosValue(30) + 4, y + 4, White), 4);
    EXPECT_EQ(CountNot(img, chart.BottomAxis().CalcPosValue(20) - 4, y - 4, chart.BottomAxis().CalcPosValue(20) + 4, y + 4, White), 0);
}

TEST(ChartRender, DragLineToolDrawsAVerticalLineAtItsValue) {
    TChart chart;
    PlainChart(chart);
    chart.BottomAxis().SetMinMax(0, 10);
    auto& t = chart.NewTool<TDragLineTool>();
    t.SetAxis(&chart.BottomAxis());
    t.SetValue(7);
    const QImage img = RenderChart(chart, 400, 300);
    const TChartRect r = chart.ChartRect();
    EXPECT_GT(CountInColumn(img, chart.BottomAxis().CalcPosValue(7), r.Top, r.Bottom, Red), r.Height() * 9 / 10);
}

TEST(ChartExport, PngAndSvgFilesAreWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TChart chart;
    chart.Title().SetText("Export");
    auto& s = chart.NewSeries<TLineSeries>();
    s.FillSampleValues(20);
    const std::string png = QDir(dir.path()).filePath("c.png").toStdString();
    const std::string svg = QDir(dir.path()).filePath("c.svg").toStdString();
    ASSERT_TRUE(SaveChartToPNG(chart, png, 320, 240));
    ASSERT_TRUE(SaveChartToSVG(chart, svg, 320, 240));
    const QImage back(QString::fromStdString(png));
    EXPECT_EQ(back.size(), QSize(320, 240));
    QFile f(QString::fromStdString(svg));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("<svg"));
    EXPECT_TRUE(text.contains("Export"));
    EXPECT_FALSE(SaveChartToPNG(chart, QDir(dir.path()).filePath("missing/c.png").toStdString(), 10, 10));
}

// A disk that fills up while the picture is written (here: a file-size limit of 200 bytes) is a failure, not a success, and the file that was there stays as it was, with
// no temporary file left beside it. An empty size is refused before anything is written.
TEST(ChartExport, AFullDiskIsAFailureAndLeavesTheTargetAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TChart chart;
    chart.Title().SetText("Export");
    chart.NewSeries<TLineSeries>().FillSampleValues(20);
    struct TCase {
        const char* Name;
        std::function<bool(const std::string&)> Save;
    };
    const TCase cases[] = {
        {"PNG", [&](const std::string& f) { return SaveChartToPNG(chart, f, 320, 240); }},
        {"SVG", [&](const std::string& f) { return SaveChartToSVG(chart, f, 320, 240); }},
    };
    for (const TCase& c : cases) {
        const QString target = QDir(dir.path()).filePath(QStringLiteral("chart.out"));
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // The limit is the process's own soft limit, set around the one call and restored (no
        // child process: forking a process with Qt's threads can leave the child waiting on a
        // lock one of them held).
        rlimit was{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails as on a full disk
        const rlimit limit{200, was.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const bool written = c.Save(target.toStdString());
        setrlimit(RLIMIT_FSIZE, &was);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(written) << c.Name << ": a picture cut short was reported as written";
        QFile back(target);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly)) << c.Name;
        EXPECT_EQ(back.readAll(), QByteArray("old")) << c.Name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("chart.out")}) << c.Name;
        // Without the limit the same call writes the picture.
        EXPECT_TRUE(c.Save(target.toStdString())) << c.Name;
        EXPECT_GT(QFileInfo(target).size(), 200) << c.Name;
    }
    const std::string png = QDir(dir.path()).filePath("empty.png").toStdString();
    EXPECT_EQ(Testing::RaisedMessage([&] { SaveChartToPNG(chart, png, 0, 10); }), "SaveChartToPNG: (W<=0) or (H<=0)");
    EXPECT_EQ(Testing::RaisedMessage([&] { SaveChartToSVG(chart, png, 10, -1); }), "SaveChartToSVG: (W<=0) or (H<=0)");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(png)));
}

// The reference chart: a title, both axes with titles, bars, a line and points.
void DrawCompositeChart(TChart& chart) {
    chart.Title().SetText("Reference chart");
    chart.SetColor(clWhite);
    auto& bars = chart.NewSeries<THistogramSeries>();
    bars.SetTitle("Histogram");
    bars.SetSeriesColor(clYellow);
    bars.LinePen().SetVisible(true);
    for (int i = 0; i < 10; ++i) bars.AddXY(i, 10 - std::abs(i - 5) * 2);
    auto& line = chart.NewSeries<TLineSeries>();
    line.SetTitle("Line");
    line.SetSeriesColor(clBlue);
    line.LinePen().SetWidth(2);
    for (int i = 0; i < 10; ++i) line.AddXY(i, 1 + i);
    auto& pts = chart.NewSeries<TPointSeries>();
    pts.SetTitle("Points");
    pts.SetSeriesColor(clRed);
    pts.Pointer().SetStyle(psCircle);
    for (int i = 0; i < 10; ++i) pts.AddXY(i, 9 - i * 0.5);
    chart.LeftAxis().SetTitle("Count");
    chart.BottomAxis().SetTitle("Bin");
}

TEST(ChartReference, CompositeChartMatchesItsReferencePicture) {
    TChart chart;
    DrawCompositeChart(chart);
    const QImage img = RenderChart(chart, 480, 320);
    const auto cmp = Testing::CompareWithReference(img, TESMORA_CHART_REF "/composite.png");
    EXPECT_TRUE(cmp.Matches()) << cmp;
}

// The comparison sees a missing element: each of these pictures lacks one part of the reference
// chart, the smallest of them (the title) a few dozen blocks of a 60 × 40 grid.
TEST(ChartReference, APictureWithoutOneElementDoesNotMatch) {
    const QImage ref(QStringLiteral(TESMORA_CHART_REF "/composite.png"));
    ASSERT_FALSE(ref.isNull());
    struct TCase {
        const char* Missing;
        void (*Remove)(TChart&);
    };
    const TCase Cases[] = {
        {"bottom axis", [](TChart& c) { c.BottomAxis().SetVisible(false); }},
        {"left axis", [](TChart& c) { c.LeftAxis().SetVisible(false); }},
        {"line series", [](TChart& c) { c.Series(1).SetActive(false); }},
        {"title", [](TChart& c) { c.Title().SetText(""); }},
    };
    for (const TCase& C : Cases) {
        TChart chart;
        DrawCompositeChart(chart);
        C.Remove(chart);
        const auto cmp = Testing::ComparePictures(RenderChart(chart, 480, 320), ref);
        ASSERT_TRUE(cmp.SizeMatches) << C.Missing;
        EXPECT_FALSE(cmp.Matches()) << "without the " << C.Missing << ": " << cmp;
    }
}

// Writing references is never a passing check: the run that writes them reports it.
TEST(ChartReference, UpdateModeDoesNotPassAgainstTheReferenceItWrote) {
    const QTemporaryDir dir;
    const std::string file = QDir(dir.path()).filePath("written.png").toStdString();
    TChart chart;
    DrawCompositeChart(chart);
    const QImage img = RenderChart(chart, 480, 320);
    qputenv("TESMORA_UPDATE_CHART_REFS", "1");
    const auto written = Testing::CompareWithReference(img, file);
    qunsetenv("TESMORA_UPDATE_CHART_REFS");
    EXPECT_TRUE(written.Updated);
    EXPECT_FALSE(written.Matches());
    // What it wrote is the picture: compared again, it matches.
    EXPECT_TRUE(Testing::CompareWithReference(img, file).Matches());
}

// Dense data: runs of points on one pixel draw one marker per run, and the picture is the one
// the distinct points give. Counted through a canvas that passes the primitives on.
class TCountingCanvas : public TQtCanvas {
public:
    using TQtCanvas::TQtCanvas;
    int Shapes = 0;
    void Line(double X0, double Y0, double X1, double Y1, const TChartPen& Pen) override {
        ++Shapes;
        TQtCanvas::Line(X0, Y0, X1, Y1, Pen);
    }
    void Rectangle(double X0, double Y0, double X1, double Y1, const TChartPen& Pen, TColor Fill) override {
        ++Shapes;
        TQtCanvas::Rectangle(X0, Y0, X1, Y1, Pen, Fill);
    }
    void Ellipse(double X0, double Y0, double X1, double Y1, const TChartPen& Pen, TColor Fill) override {
        ++Shapes;
        TQtCanvas::Ellipse(X0, Y0, X1, Y1, Pen, Fill);
    }
    void Polygon(std::span<const TChartPoint> Points, const TChartPen& Pen, TColor Fill) override {
        ++Shapes;
        TQtCanvas::Polygon(Points, Pen, Fill);
    }
};

TEST(ChartRender, PointsOnOnePixelDrawOneMarker) {
    struct TPicture {
        QImage Image;
        int Shapes;
    };
    auto Draw = [](int Repeats, TPointerStyle Style) {
        TChart chart;
        PlainChart(chart);
        chart.LeftAxis().SetMinMax(0, 10);
        chart.BottomAxis().SetMinMax(0, 10);
        auto& s = chart.NewSeries<TPointSeries>();
        s.SetSeriesColor(clRed);
        s.Pointer().SetStyle(Style);
        for (int p = 1; p < 10; ++p)
            for (int r = 0; r < Repeats; ++r) s.AddXY(p, p % 3 + 1e-9 * r);  // r moves no pixel
        chart.SetSize(300, 200);
        QImage img(300, 200, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        TCountingCanvas canvas(painter);
        chart.Draw(canvas);
        painter.end();
        return TPicture{img, canvas.Shapes};
    };
    for (TPointerStyle Style : {psRectangle, psDiagCross, psCircle, psDiamond}) {
        const TPicture Once = Draw(1, Style), Often = Draw(5000, Style);
        EXPECT_EQ(Often.Image, Once.Image) << Style;
        EXPECT_EQ(Often.Shapes, Once.Shapes) << Style;
    }
}

}  // namespace
}  // namespace Tesmora
