// A console program that saves a chart without creating an application object and without a
// display: the drawing calls create what they need. Run by ctest with DISPLAY and
// QT_QPA_PLATFORM removed from the environment.
#include <tesmora/ChartSeries.h>
#include <tesmora/QtCanvas.h>

#include <QImage>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string Folder = argv[1];
    Tesmora::TChart Chart;
    Chart.Title().SetText("Console chart");
    auto& Line = Chart.NewSeries<Tesmora::TLineSeries>();
    Line.SetSeriesColor(Tesmora::clRed);
    for (int i = 0; i < 10; ++i) Line.AddXY(i, i * i);
    if (!Tesmora::SaveChartToPNG(Chart, Folder + "/console.png", 320, 200)) return 1;
    if (!Tesmora::SaveChartToSVG(Chart, Folder + "/console.svg", 320, 200)) return 1;
    const QImage Back(QString::fromStdString(Folder + "/console.png"));
    int Red = 0;
    for (int y = 0; y < Back.height(); ++y)
        for (int x = 0; x < Back.width(); ++x) Red += Back.pixel(x, y) == qRgb(255, 0, 0);
    std::printf("console_chart: %d red pixels\n", Red);
    return Back.size() == QSize(320, 200) && Red > 50 ? 0 : 1;
}
