// Probability plots: point coordinates and the reference line through the quartile points.
//
// Normal plot: the i-th smallest value against the standard normal quantile of the plotting
// position (i + 0.5)/n (Hazen's positions); Weibull plot: against ln(ln(1/(1 − (i + 0.5)/n))),
// in which a Weibull sample is straight against ln x. The reference line joins the points
// (Q(x, 0.25), Q(y, 0.25)) and (Q(x, 0.75), Q(y, 0.75)), Q being Percentile, and is extended to
// the smallest and largest data value. Equal quartiles give an infinite or NaN slope and data
// that is not positive gives NaN logarithms on the Weibull plot; neither raises.
#include <cmath>

#include <tesmora/Math387.h>
#include <tesmora/Probabilities.h>
#include <tesmora/StatSeries.h>
#include <tesmora/Statistics.h>
#include "detail/Guard.h"

namespace Tesmora {

namespace {

// The thresholded reciprocal's bound: the smallest positive normal double's neighbourhood, as
// the matrix core's Inv expects it.
constexpr double ReciprocalThreshold = 5.56268464626801e-309;

void SortedCopy(const TVec& Data, TVec& Out, bool Sorted) {
    Out.Copy(Data);
    if (!Sorted) Out.SortAscend();
}

// The line through the quartile points of the sorted X and Y, evaluated at X's two ends.
void QuartileLine(const TVec& X, const TVec& Y, double& X1, double& X2, double& Y1, double& Y2) {
    X1 = X.Values()[0];
    X2 = X.Values()[X.Length() - 1];
    const double qx1 = Percentile(X, 0.25);
    const double qx3 = Percentile(X, 0.75);
    const double qy1 = Percentile(Y, 0.25);
    const double qy3 = Percentile(Y, 0.75);
    const double slope = (qy3 - qy1) / (qx3 - qx1);
    const double xm = (qx1 + qx3) / 2, ym = (qy1 + qy3) / 2;
    Y1 = (X1 - xm) * slope + ym;
    Y2 = (X2 - xm) * slope + ym;
}

}  // namespace

void StatNormalPlot(const TVec& Data, TVec& XOut, TVec& YOut, double& X1, double& X2, double& Y1, double& Y2,
                    bool Sorted) {
    if (Data.Complex()) ERaise("StatNormalPlot: (Data.Complex)");
    if (Data.Length() < 1) ERaise("StatNormalPlot: Data.Length < 1");
    SortedCopy(Data, XOut, Sorted);
    const int n = XOut.Length();
    YOut.Size(n, false);
    detail::Guarded("StatNormalPlot : ", [&] {
        const double h = 1.0 / n;
        YOut.Ramp(h / 2, h);
        double* y = YOut.Values();
        for (int i = 0; i < n; ++i) y[i] = NormalCDFInv(y[i], 0, 1);
        QuartileLine(XOut, YOut, X1, X2, Y1, Y2);
    });
}

void StatNormalPlot(const TVec& Data, TVec& XOut, TVec& YOut, TSlopeLine& Line, bool Sorted) {
    StatNormalPlot(Data, XOut, YOut, Line.X1, Line.X2, Line.Y1, Line.Y2, Sorted);
}

void StatQQPlot(const TVec& XData, const TVec& YData, TVec& XOut, TVec& YOut, double& X1, double& X2, double& Y1,
                double& Y2, bool XSorted, bool YSorted) {
    if (XData.Complex() || YData.Complex()) ERaise("StatQQPlot: (XData.Complex) or YData.Complex");
    if (XData.Length() != YData.Length()) ERaise("StatQQPlot: (XData.Length <> YData.Length");
    if (XData.Length() < 1) ERaise("StatQQPlot: XData.Length < 1");
    // Through temporaries, so an output that is also the other input is read before it is written.
    {
        TVecTemp xs, ys;
        SortedCopy(XData, *xs, XSorted);
        SortedCopy(YData, *ys, YSorted);
        XOut.Copy(*xs);
        YOut.Copy(*ys);
    }
    detail::Guarded("StatQQPlot : ", [&] { QuartileLine(XOut, YOut, X1, X2, Y1, Y2); });
}

void StatQQPlot(const TVec& XData, const TVec& YData, TVec& XOut, TVec& YOut, TSlopeLine& Line, bool XSorted,
                bool YSorted) {
    StatQQPlot(XData, YData, XOut, YOut, Line.X1, Line.X2, Line.Y1, Line.Y2, XSorted, YSorted);
}

void StatWeibullPlot(const TVec& Data, TVec& XOut, TVec& YOut, double& X1, double& X2, double& Y1, double& Y2,
                     bool Sorted) {
    if (Data.Complex()) ERaise("StatWeibullPlot: (Data.Complex)");
    if (Data.Length() < 1) ERaise("StatWeibullPlot: Data.Length < 1");
    SortedCopy(Data, XOut, Sorted);
    const int n = XOut.Length();
    YOut.Size(n, false);
    detail::Guarded("StatWeibullPlot : ", [&] {
        X1 = XOut.Values()[0];
        X2 = XOut.Values()[n - 1];
        const double lx1 = Ln(Percentile(XOut, 0.25));
        const double lx3 = Ln(Percentile(XOut, 0.75));
        const double h = 1.0 / n;
        YOut.Ramp(1 - h / 2, -h);
        YOut.Inv(ReciprocalThreshold);
        YOut.Ln();
        YOut.Ln();
        const double qy1 = Percentile(YOut, 0.25);
        const double qy3 = Percentile(YOut, 0.75);
        const double slope = (qy3 - qy1) / (lx3 - lx1);
        Y1 = (Ln(X1) - lx1) * slope + qy1;
        Y2 = (Ln(X2) - lx1) * slope + qy1;
    });
}

void StatWeibullPlot(const TVec& Data, TVec& XOut, TVec& YOut, TSlopeLine& Line, bool Sorted) {
    StatWeibullPlot(Data, XOut, YOut, Line.X1, Line.X2, Line.Y1, Line.Y2, Sorted);
}

}  // namespace Tesmora
