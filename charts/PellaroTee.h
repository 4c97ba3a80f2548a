// PellaroTee: plotting of vectors into chart series.
//
// Both forms replace the series' whole content and write straight into its two value lists
// (no per-point events, labels or colours), so long vectors plot quickly; a series whose
// position list is sorted takes them in one sort, not point by point. With DownSample, a
// series that belongs to a chart narrower than a third of the sample count gets the data thinned
// to about three values per pixel column, keeping the envelope (block maxima and minima).
#pragma once

#include <tesmora/Chart.h>
#include <tesmora/Pellaro.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// Y[i] at horizontal position i·XStep. NaN and infinite values are skipped and leave gaps: the
/// following values keep their own positions. Raises "Y.Complex" for complex Y.
void DrawValues(const TVec& Y, TChartSeries& Series, bool DownSample = false, double XStep = 1);
/// The points (X[i], Y[i]). Into a sorted X list they go in its order, equal abscissae in input
/// order and NaN abscissae after all others. Raises "X.Complex or Y.Complex" and
/// "X.Length or Y.Length".
void DrawValues(const TVec& X, const TVec& Y, TChartSeries& Series, bool DownSample = false);

}  // namespace Tesmora

TESMORA_EXPORT_END
