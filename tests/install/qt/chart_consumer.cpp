// A chart drawn offscreen through the installed chart packages: a QC series filled by
// DrawValues, rendered into an image whose plot shows the series' colour.
#include <tesmora/ChartSeries.h>
#include <tesmora/PellaroTee.h>
#include <tesmora/QtCanvas.h>
#include <tesmora/StatSeries.h>

#include <QApplication>
#include <QImage>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Tesmora::TChart chart;
    auto& s = chart.NewSeries<Tesmora::TQCSeries>();
    s.SetSeriesColor(Tesmora::clRed);
    Tesmora::TVec y;
    y.SetIt(false, {1, 3, 2, 4, 3});
    Tesmora::DrawValues(y, s);
    const QImage image = Tesmora::RenderChart(chart, 320, 200);
    for (int yy = 0; yy < image.height(); ++yy)
        for (int xx = 0; xx < image.width(); ++xx)
            if (image.pixelColor(xx, yy) == QColor(Qt::red)) return s.Count() == 5 ? 0 : 1;
    return 1;
}
