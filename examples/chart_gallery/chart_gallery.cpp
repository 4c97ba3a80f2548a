// chart_gallery: draws every series kind of the chart kit, every quality-control chart and every
// probability plot, and writes each as a PNG and an SVG into the folder named on the command
// line, so a reader can look at them.
//
//   chart_gallery <folder>
//
// It runs without a screen (the offscreen platform is chosen unless QT_QPA_PLATFORM names one).
#include <QDir>
#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include <tesmora/ChartSeries.h>
#include <tesmora/ChartTools.h>
#include <tesmora/PellaroTee.h>
#include <tesmora/QtCanvas.h>
#include <tesmora/StatAxisLabelTool.h>
#include <tesmora/StatSeries.h>

using namespace Tesmora;

namespace {

std::string Folder;
int Failures = 0;

void Save(const std::string& Name, const std::function<void(TChart&)>& Build) {
    TChart chart;
    chart.SetColor(clWhite);
    Build(chart);
    const std::string base = QDir(QString::fromStdString(Folder)).filePath(QString::fromStdString(Name)).toStdString();
    if (!SaveChartToPNG(chart, base + ".png", 640, 400) || !SaveChartToSVG(chart, base + ".svg", 640, 400)) {
        std::fprintf(stderr, "cannot write %s\n", base.c_str());
        ++Failures;
    }
}

// Samples of five measurements, drifting a little towards the end.
void QCData(TMtx& Data) {
    Data.Size(25, 5, false);
    TVec row;
    row.Size(5, false);
    for (int i = 0; i < Data.Rows(); ++i) {
        row.RandGauss(10 + (i > 20 ? 0.8 : 0), 0.5);
        for (int j = 0; j < 5; ++j) Data.Values(i)[j] = row.Values()[j];
    }
}

using TQCRoutine = void (*)(const TMtx&, TVec&, double&, double&, double&, double);

void QCVariableChart(const std::string& Name, const char* Title, TQCRoutine Routine) {
    Save(Name, [&](TChart& c) {
        c.Title().SetText(Title);
        c.Legend().SetVisible(false);
        auto& s = c.NewSeries<TQCSeries>();
        s.SetSeriesColor(clBlue);
        s.Pointer().SetStyle(psRectangle);
        s.ControlLimitPen().SetColor(clRed);
        s.ControlLimitPen().SetWidth(2);
        s.CLPen().SetWidth(2);
        s.Marks().SetVisible(true);
        s.OnGetMarkText = [&s](TChartSeries& Sender, int Index, std::string& Text) {
            const double v = Sender.YValues()[Index];
            Text = (v > s.UCL() || v < s.LCL()) ? std::to_string(Index) : "";
        };
        TMtx data;
        QCData(data);
        TVec values;
        double cl, ucl, lcl;
        Routine(data, values, cl, ucl, lcl, 0.998);
        s.SetCL(cl);
        s.SetUCL(ucl);
        s.SetLCL(lcl);
        DrawValues(values, s, false, 1);
    });
}

void QCAttributeChart(const std::string& Name, const char* Title, int Kind) {
    Save(Name, [&](TChart& c) {
        c.Title().SetText(Title);
        c.Legend().SetVisible(false);
        auto& s = c.NewSeries<TQCSeries>();
        s.SetSeriesColor(clBlue);
        s.ControlLimitPen().SetColor(clRed);
        TVec counts, values;
        counts.Size(20, false);
        counts.RandGauss(6, 2.2);
        for (int i = 0; i < counts.Length(); ++i) counts.Values()[i] = std::max(0.0, std::round(counts.Values()[i]));
        double cl, ucl, lcl;
        switch (Kind) {
            case 0: QCPChart(counts, 100, values, cl, ucl, lcl, 0.998); break;
            case 1: QCNPChart(counts, 100, values, cl, ucl, lcl, 0.998); break;
            case 2: QCUChart(counts, 100, values, cl, ucl, lcl, 0.998); break;
            default: QCCChart(counts, values, cl, ucl, lcl, 0.998); break;
        }
        s.SetCL(cl);
        s.SetUCL(ucl);
        s.SetLCL(lcl);
        DrawValues(values, s, false, 1);
    });
}

void ProbabilityChart(TChart& c, const char* Title, const char* Left, TStatSeriesType Type, TStatSpecialSeries*& Series) {
    TChartGradient g;
    g.Visible = true;
    g.StartColor = RGBColor(0, 128, 255);
    g.EndColor = RGBColor(0, 64, 128);
    c.SetGradient(g);
    c.Legend().SetVisible(false);
    TChartFont f = c.Title().Font();
    f.Color = clWhite;
    c.Title().SetFont(f);
    c.Title().SetShadow(true, clGray, 1);
    c.Title().SetText(Title);
    for (TChartAxis* a : {&c.LeftAxis(), &c.BottomAxis()}) {
        TChartFont lf = a->LabelsFont();
        lf.Color = clWhite;
        a->SetLabelsFont(lf);
        a->SetTitleFont(lf);
    }
    c.LeftAxis().SetTitle(Left);
    auto& s = c.NewSeries<TStatSpecialSeries>();
    s.SetSeriesColor(clYellow);
    s.Pointer().SetStyle(Type == stQQSeries ? psDiamond : psDiagCross);
    s.Pointer().SetHorizSize(3);
    s.Pointer().SetVertSize(3);
    s.XValues().Order = loAscending;
    s.SlopePen().SetColor(clWhite);
    AddProbabilityAxisLabels(c, c.LeftAxis(), Type);
    Series = &s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: chart_gallery <folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Folder = argv[1];
    if (!QDir().mkpath(QString::fromStdString(Folder))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    RandSeed(2024);

    try {
        // ---------------------------------------------------------------- the kit's series kinds
        Save("line", [](TChart& c) {
            c.Title().SetText("Line series");
            auto& s = c.NewSeries<TLineSeries>();
            s.SetTitle("sin(x)");
            TVec y;
            y.Size(200, false);
            for (int i = 0; i < 200; ++i) y.Values()[i] = std::sin(i * 0.05);
            DrawValues(y, s, false, 0.05);
        });
        Save("point", [](TChart& c) {
            c.Title().SetText("Point series");
            auto& s = c.NewSeries<TPointSeries>();
            s.SetTitle("Gaussian pairs");
            s.Pointer().SetStyle(psCircle);
            TVec x, y;
            x.Size(100, false);
            y.Size(100, false);
            x.RandGauss(0, 1);
            y.RandGauss(0, 1);
            DrawValues(x, y, s, false);
        });
        Save("bar", [](TChart& c) {
            c.Title().SetText("Bar series");
            auto& s = c.NewSeries<TBarSeries>();
            s.SetTitle("Eigenvalue");
            TVec y;
            y.SetIt(false, {45, 25, 15, 10, 5});
            DrawValues(y, s, false, 1);
            auto& cum = c.NewSeries<TLineSeries>();
            cum.SetTitle("Cumulative value");
            cum.LinePen().SetWidth(2);
            TVec cy;
            cy.SetIt(false, {45, 70, 85, 95, 100});
            DrawValues(cy, cum, false, 1);
            c.LeftAxis().SetMinMax(0, 101);
        });
        Save("histogram", [](TChart& c) {
            c.Title().SetText("Histogram series");
            c.Legend().SetVisible(false);
            auto& s = c.NewSeries<THistogramSeries>();
            s.SetSeriesColor(clYellow);
            s.LinesPen().SetColor(RGBColor(255, 128, 128));
            TVec x, y;
            x.Size(15, false);
            y.Size(15, false);
            for (int i = 0; i < 15; ++i) {
                x.Values()[i] = i;
                y.Values()[i] = 100 * std::exp(-0.5 * (i - 7) * (i - 7) / 6.0);
            }
            DrawValues(x, y, s, false);
        });
        Save("box", [](TChart& c) {
            c.Title().SetText("Box plot");
            c.Legend().SetVisible(false);
            c.LeftAxis().SetTitle("Values");
            c.BottomAxis().SetTitle("Group (Column)");
            for (int j = 0; j < 3; ++j) {
                auto& b = c.NewSeries<TBoxSeries>();
                b.SetPosition(j);
                b.SetBoxColor(clYellow);
                b.SetSeriesColor(clRed);
                b.SetTitle("Column" + std::to_string(j));
                TVec v;
                v.Size(40, false);
                v.RandGauss(5 + j, 1 + 0.5 * j);
                v.Values()[0] = 12;  // an outlier
                v.SortAscend();
                DrawValues(v, b, false, 0);
            }
        });
        Save("horizontal_box", [](TChart& c) {
            c.Title().SetText("One-way ANOVA (Box plot)");
            c.Legend().SetVisible(false);
            c.BottomAxis().SetTitle("Values");
            c.LeftAxis().SetTitle("Group");
            for (int j = 0; j < 3; ++j) {
                auto& b = c.NewSeries<THorizBoxSeries>();
                b.SetPosition(j);
                b.SetBoxColor(clYellow);
                b.SetSeriesColor(clRed);
                TVec v;
                v.Size(30, false);
                v.RandGauss(3 * j, 1);
                v.SortAscend();
                DrawValues(v, b, false, 0);
            }
        });

        // ---------------------------------------------------------------- quality control
        QCVariableChart("qc_x", "<X> Chart", QCXChart);
        QCVariableChart("qc_r", "R Chart", QCRChart);
        QCVariableChart("qc_s", "S Chart", QCSChart);
        QCAttributeChart("qc_p", "P Chart", 0);
        QCAttributeChart("qc_np", "NP Chart", 1);
        QCAttributeChart("qc_u", "U Chart", 2);
        QCAttributeChart("qc_c", "C Chart", 3);
        Save("qc_capability", [](TChart& c) {
            c.Title().SetText("CP/CPK Chart");
            c.Legend().SetVisible(false);
            TVec data;
            data.Size(125, false);
            data.RandGauss(10, 0.6);
            TVec x, y;
            x.Size(10, false);
            y.Size(10, false);
            const double lo = data.Min(), hi = data.Max(), w = (hi - lo) / 10;
            y.SetZero();
            for (int i = 0; i < 10; ++i) x.Values()[i] = lo + (i + 0.5) * w;
            for (int i = 0; i < data.Length(); ++i) {
                const int k = std::min(9, static_cast<int>((data.Values()[i] - lo) / w));
                y.Values()[k] += 1;
            }
            auto& s = c.NewSeries<THistogramSeries>();
            s.SetSeriesColor(clBlue);
            DrawValues(x, y, s, false);
            c.LeftAxis().SetMinimum(0);
            double p, cp, cpk;
            std::array<double, 2> cpci{}, cpkci{};
            auto& lsl = c.NewTool<TDragLineTool>();
            lsl.SetAxis(&c.BottomAxis());
            lsl.Pen().SetWidth(2);
            lsl.SetValue(x.Values()[0] + 0.5 * w);
            auto& usl = c.NewTool<TDragLineTool>();
            usl.SetAxis(&c.BottomAxis());
            usl.Pen().SetWidth(2);
            usl.SetValue(x.Values()[9] - 0.5 * w);
            QCCapability(data, lsl.Value(), usl.Value(), p, cp, cpk, cpci, cpkci, 0.05);
            c.Title().SetLines({"CP/CPK Chart", "CP = " + std::to_string(cp) + "   CPK = " + std::to_string(cpk)});
        });

        // ---------------------------------------------------------------- probability plots
        Save("normal_plot", [](TChart& c) {
            TStatSpecialSeries* s;
            ProbabilityChart(c, "Normal probability plot", "Probability", stNormalSeries, s);
            c.BottomAxis().SetTitle("Data");
            TVec data, x, y;
            data.Size(100, false);
            data.RandGauss(3.5, 0.1);
            StatNormalPlot(data, x, y, s->SlopeLine, false);
            DrawValues(x, y, *s, false);
        });
        Save("qq_plot", [](TChart& c) {
            TStatSpecialSeries* s;
            ProbabilityChart(c, "Quantile-Quantile plot", "Y Quantiles", stQQSeries, s);
            c.BottomAxis().SetTitle("X Quantiles");
                s->SlopePen().SetWidth(2);
            TVec xd, yd, x, y;
            xd.Size(100, false);
            yd.Size(100, false);
            xd.RandGauss(5, 0.1);
            yd.RandGauss(3, 0.3);
            StatQQPlot(xd, yd, x, y, s->SlopeLine, false, false);
            DrawValues(x, y, *s, false);
        });
        Save("weibull_plot", [](TChart& c) {
            TStatSpecialSeries* s;
            ProbabilityChart(c, "Weibull probability plot", "Probability", stWeibullSeries, s);
            c.BottomAxis().SetTitle("Data");
            c.BottomAxis().SetLogarithmic(true);
            // Weibull variates by inversion: a·(−ln U)^(1/b), a = 3, b = 2.2.
            TVec data, x, y;
            data.Size(100, false);
            data.RandUniform(1e-12, 1);
            for (int i = 0; i < data.Length(); ++i) data.Values()[i] = 3 * std::pow(-std::log(data.Values()[i]), 1 / 2.2);
            StatWeibullPlot(data, x, y, s->SlopeLine, false);
            DrawValues(x, y, *s, false);
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chart_gallery: %s\n", e.what());
        return 1;
    }
    if (Failures == 0) std::printf("chart_gallery: pictures written to %s\n", argv[1]);
    return Failures == 0 ? 0 : 1;
}
