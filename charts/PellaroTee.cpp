// Vector plotting. The position goes into the series' non-mandatory list at the place its
// order demands and the value into the mandatory list at the same index, so a series that keeps
// its X values sorted stays sorted whatever the order of the input.
//
// Inserting point by point into a sorted list shifts the whole tail each time: a descending
// input into an ascending list, or shuffled abscissae, cost n²/2 moves (minutes for a million
// points). The points are therefore put in the list's order first by one stable sort, which
// keeps equal positions in input order, exactly as insertion after equal values does, and are
// then appended. A NaN position has no place in an order; NaN positions follow all others, in
// input order.
#include <tesmora/PellaroTee.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <tesmora/Math387.h>

namespace Tesmora {

namespace {

// Thinning target: three values per pixel column of the chart the series belongs to, or 0 when
// the series should be plotted as it is.
int ThinningCount(const TChartSeries& Series, bool DownSample, int Length) {
    if (!DownSample || Series.ParentChart() == nullptr) return 0;
    const long long count = 3LL * Series.ParentChart()->Width();
    return count < Length ? static_cast<int>(count) : 0;
}

struct TPlotPoint {
    double Position;
    double Value;
};

// Replaces the series' content by Points, in the order of its position list.
void Plot(std::vector<TPlotPoint>& Points, TChartSeries& Series) {
    Series.Clear();
    TChartValueList& values = Series.MandatoryValueList();
    TChartValueList& positions = Series.NotMandatoryValueList();
    if (positions.Order != loNone) {
        const bool ascending = positions.Order == loAscending;
        // A strict weak order with every NaN after every number.
        auto before = [ascending](const TPlotPoint& a, const TPlotPoint& b) {
            if (std::isnan(b.Position)) return !std::isnan(a.Position);
            return ascending ? a.Position < b.Position : a.Position > b.Position;
        };
        if (!std::is_sorted(Points.begin(), Points.end(), before))
            std::stable_sort(Points.begin(), Points.end(), before);
    }
    const int n = static_cast<int>(Points.size());
    values.Reserve(n);
    positions.Reserve(n);
    // In order, each position lands at the back of the list, where the insertion looks first.
    for (const TPlotPoint& p : Points) values.InsertAt(positions.InsertValue(p.Position), p.Value);
    Series.RefreshSeries();
}

void PlotSingle(const TVec& Y, TChartSeries& Series, double XStep) {
    const int n = Y.Length();
    std::vector<TPlotPoint> points;
    points.reserve(static_cast<std::size_t>(n));
    const double* y = Y.Values();
    for (int i = 0; i < n; ++i) {
        if (IsNanOrInf(y[i])) continue;
        points.push_back({i * XStep, y[i]});
    }
    Plot(points, Series);
}

void PlotPairs(const TVec& X, const TVec& Y, TChartSeries& Series) {
    // The lengths agree for the caller's vectors; the thinned pair is read only as far as both go.
    const int n = X.Length() < Y.Length() ? X.Length() : Y.Length();
    std::vector<TPlotPoint> points(static_cast<std::size_t>(n));
    const double* x = X.Values();
    const double* y = Y.Values();
    for (int i = 0; i < n; ++i) points[static_cast<std::size_t>(i)] = {x[i], y[i]};
    Plot(points, Series);
}

}  // namespace

void DrawValues(const TVec& Y, TChartSeries& Series, bool DownSample, double XStep) {
    if (Y.Complex()) ERaise("Y.Complex");
    const int count = ThinningCount(Series, DownSample, Y.Length());
    if (count == 0) {
        PlotSingle(Y, Series, XStep);
        return;
    }
    TVecTemp thinned;
    thinned->PixelDownSample(count, Y, nullptr, nullptr, true);
    // The thinned data spans the same horizontal range as the original.
    const double step = thinned->Length() > 0 ? Y.Length() * XStep / thinned->Length() : XStep;
    PlotSingle(*thinned, Series, step);
}

void DrawValues(const TVec& X, const TVec& Y, TChartSeries& Series, bool DownSample) {
    if (X.Complex() || Y.Complex()) ERaise("X.Complex or Y.Complex");
    if (X.Length() != Y.Length()) ERaise("X.Length or Y.Length");
    const int count = ThinningCount(Series, DownSample, Y.Length());
    if (count == 0) {
        PlotPairs(X, Y, Series);
        return;
    }
    TVecTemp nx, ny;
    ny->PixelDownSample(count, Y, &X, nx.get(), false);
    PlotPairs(*nx, *ny, Series);
}

}  // namespace Tesmora
