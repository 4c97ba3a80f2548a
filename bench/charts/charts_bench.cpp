// Chart layer: plotting a long vector with thinning and repainting the chart.
//
// DrawValues/Thinned: 10^6 samples into a series of a 1000-pixel-wide chart (thinned to about
// three values per pixel column). Repaint/Thinned: a full drawing of that chart into a
// 1000 × 600 image; the target is one 60 Hz frame (16 ms). DrawValues/Plain and Repaint/Plain
// do the same without thinning, to show what it saves.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <cmath>

#include <tesmora/ChartSeries.h>
#include <tesmora/PellaroTee.h>
#include <tesmora/QtCanvas.h>

using namespace Tesmora;

namespace {

constexpr int Samples = 1000000;

const TVec& Signal() {
    static TVec y = [] {
        TVec v;
        v.Size(Samples, false);
        v.RandGauss(0, 0.2);
        for (int i = 0; i < Samples; ++i) v.Values()[i] += std::sin(i * 2e-5);
        return v;
    }();
    return y;
}

void DrawValuesBench(benchmark::State& State, bool Thin) {
    TChart chart;
    chart.SetSize(1000, 600);
    auto& s = chart.NewSeries<TLineSeries>();
    for (auto _ : State) {
        DrawValues(Signal(), s, Thin, 1);
        benchmark::DoNotOptimize(s.Count());
    }
    State.SetItemsProcessed(State.iterations() * Samples);
    State.counters["points"] = s.Count();
}

void RepaintBench(benchmark::State& State, bool Thin) {
    TChart chart;
    chart.Title().SetText("Signal");
    auto& s = chart.NewSeries<TLineSeries>();
    chart.SetSize(1000, 600);
    DrawValues(Signal(), s, Thin, 1);
    QImage img(1000, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        QPainter p(&img);
        TQtCanvas c(p);
        chart.Draw(c);
    }
    State.counters["points"] = s.Count();
}

void BM_DrawValues_Thinned(benchmark::State& State) { DrawValuesBench(State, true); }
void BM_DrawValues_Plain(benchmark::State& State) { DrawValuesBench(State, false); }
void BM_Repaint_Thinned(benchmark::State& State) { RepaintBench(State, true); }
void BM_Repaint_Plain(benchmark::State& State) { RepaintBench(State, false); }

}  // namespace

BENCHMARK(BM_DrawValues_Thinned)->Name("ChartDrawValues/Thinned/1000000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawValues_Plain)->Name("ChartDrawValues/Plain/1000000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint_Thinned)->Name("ChartRepaint/Thinned/1000x600")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint_Plain)->Name("ChartRepaint/Plain/1000x600")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts need the GUI side of Qt
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
