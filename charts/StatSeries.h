// StatSeries: the statistical chart series and the routines that feed them.
//
// Quality control: TQCSeries draws a statistic per sample with a centre line and two control
// limits; QCXChart … QCCChart compute the statistic and the three lines of the Shewhart charts,
// QCCapability the capability indices. Probability plots: TStatSpecialSeries draws points with a
// reference line; StatNormalPlot, StatQQPlot and StatWeibullPlot compute both. The series
// compute nothing: a caller runs a routine, stores the lines in the series and plots the data
// with DrawValues (PellaroTee.h).
//
// Control limits (z the standard normal quantile of Confidence, n the observations per sample,
// s̄ the mean of the samples' standard deviations, c4 = √(2/(n−1))·Γ(n/2)/Γ((n−1)/2)):
//   X̄ chart  CL = mean of the sample means,    half-width z·s̄/(c4·√n)
//   S chart  CL = s̄,                           half-width z·s̄·√(1−c4²)/c4, LCL not below 0
//   R chart  CL = mean of the sample ranges,   half-width z·d3(n)·s̄/c4,     LCL not below 0
// with d3(n) the standard deviation of the range of n standard normal observations. At z = 3
// these are the textbook factors A3, B3/B4 and D3/D4.
#pragma once

#include <array>
#include <string>

#include <tesmora/ChartSeries.h>
#include <tesmora/Pellaro.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

// ================================================================== quality control

/// A quality-control chart: the data line with its centre and control limit lines.
class TQCSeries : public TLineSeries {
public:
    TQCSeries();
    double CL() const { return FCL; }
    double LCL() const { return FLCL; }
    double UCL() const { return FUCL; }
    void SetCL(double Value);
    void SetLCL(double Value);
    void SetUCL(double Value);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool Value);
    TChartPen& ControlLimitPen() { return FControlLimitPen; }
    TChartPen& CLPen() { return FCLPen; }
    void SetControlLimitPen(const TChartPen& Value) { FControlLimitPen.Assign(Value); }
    void SetCLPen(const TChartPen& Value) { FCLPen.Assign(Value); }

    void SetSeriesColor(TColor Value) override;
    double MaxYValue() const override;  ///< includes UCL, so the limit line is always in view
    double MinYValue() const override;  ///< includes LCL
    void DrawAllValues(TChartCanvas& Canvas) override;
    void Assign(const TChartSeries& Source) override;
    bool IsValidSourceOf(const TChartSeries& Source) const override;
    std::string EditorClassName() const override { return "TQCSeriesEditor"; }
    std::string ClassName() const override { return "TQCSeries"; }

private:
    double FCL = 0, FLCL = 0, FUCL = 0;
    bool FShowText = true;
    TChartPen FControlLimitPen;
    TChartPen FCLPen;
};

/// Every control chart raises "\<Routine\>: (Confidence <= 0) or (Confidence >= 1)"; the attribute
/// charts raise "\<Routine\>: SampleSize <= 0" and, for a count below 0, "\<Routine\>: Data < 0", and
/// the P and NP charts, whose counts are items of the sample, "\<Routine\>: Data > SampleSize". These
/// come before any output changes; errors of the routines they call (no samples, complex data)
/// leave with "\<Routine\> : " in front. A NaN count gives NaN lines.
///
/// Variable charts: Data has one row per sample and one column per observation.
///@{
void QCXChart(const TMtx& Data, TVec& Values, double& CL, double& UCL, double& LCL, double Confidence);
void QCRChart(const TMtx& Data, TVec& Values, double& CL, double& UCL, double& LCL, double Confidence);
void QCSChart(const TMtx& Data, TVec& Values, double& CL, double& UCL, double& LCL, double Confidence);
///@}
/// Attribute charts: Data holds one count per sample of SampleSize items.
///@{
void QCPChart(const TVec& Data, int SampleSize, TVec& Values, double& CL, double& UCL, double& LCL, double Confidence);
void QCNPChart(const TVec& Data, int SampleSize, TVec& Values, double& CL, double& UCL, double& LCL, double Confidence);
void QCUChart(const TVec& Data, int SampleSize, TVec& Values, double& CL, double& UCL, double& LCL, double Confidence);
void QCCChart(const TVec& Data, TVec& Values, double& CL, double& UCL, double& LCL, double Confidence);
///@}
/// Expected fraction outside [LSL, USL] and the indices Cp, Cpk with (1 − Alpha) intervals. With a
/// limit at infinity only p is computed: the indices and both intervals are NaN. Raises
/// "QCCapability: LSL > USL" before any output changes.
void QCCapability(const TVec& Data, double LSL, double USL, double& p, double& Cp, double& Cpk,
                  std::array<double, 2>& CpCI, std::array<double, 2>& CpkCI, double Alpha);

// ================================================================== probability plots

/// The reference line of a probability plot, from (X1, Y1) to (X2, Y2).
struct TSlopeLine {
    double X1 = 0;
    double X2 = 0;
    double Y1 = 0;
    double Y2 = 0;
};

/// The points of a probability or Q-Q plot with its reference line.
class TStatSpecialSeries : public TPointSeries {
public:
    TStatSpecialSeries();
    TChartPen& SlopePen() { return FSlopePen; }
    void SetSlopePen(const TChartPen& Value) { FSlopePen.Assign(Value); }
    /// The reference line in axis units; assigning it does not repaint.
    TSlopeLine SlopeLine;

    void SetSeriesColor(TColor Value) override;
    void DrawAllValues(TChartCanvas& Canvas) override;
    void FillSampleValues(int NumValues = 25) override;
    std::string ClassName() const override { return "TStatSpecialSeries"; }

private:
    TChartPen FSlopePen;
};

/// Points (sorted data, standard normal quantile of (i + 0.5)/n); the line through the quartiles.
///@{
void StatNormalPlot(const TVec& Data, TVec& XOut, TVec& YOut, double& X1, double& X2, double& Y1, double& Y2,
                    bool Sorted);
void StatNormalPlot(const TVec& Data, TVec& XOut, TVec& YOut, TSlopeLine& Line, bool Sorted);
///@}
/// Points (sorted X sample, sorted Y sample); the line through the quartile points.
///@{
void StatQQPlot(const TVec& XData, const TVec& YData, TVec& XOut, TVec& YOut, double& X1, double& X2, double& Y1,
                double& Y2, bool XSorted, bool YSorted);
void StatQQPlot(const TVec& XData, const TVec& YData, TVec& XOut, TVec& YOut, TSlopeLine& Line, bool XSorted,
                bool YSorted);
///@}
/// Points (sorted data, ln(ln(1/(1 − (i + 0.5)/n)))); the line is straight in (ln x, y).
///@{
void StatWeibullPlot(const TVec& Data, TVec& XOut, TVec& YOut, double& X1, double& X2, double& Y1, double& Y2,
                     bool Sorted);
void StatWeibullPlot(const TVec& Data, TVec& XOut, TVec& YOut, TSlopeLine& Line, bool Sorted);
///@}

}  // namespace Tesmora

TESMORA_EXPORT_END
