// StRD: a reader of NIST's Statistical Reference Datasets (univariate summary statistics,
// analysis of variance, linear and nonlinear least squares) and the log relative error by
// which results are graded against them.
//
// The reader takes NIST's ASCII layout as it is: CRLF or LF line ends; the header's line range
// of the data (both the "Data (lines a to b)" and the "Data : lines a to b" forms); certified
// values found by their labels anywhere before the data, so a certified block that runs past
// its stated range (AtmWtAg) is read whole; blank or non-numeric lines inside the data range
// (Norris) skipped. Counts are taken from the data rather than from the header, which can be
// missing (Michelso) or wrong (Rat43's degrees of freedom).
#pragma once

#include <map>
#include <string>
#include <vector>

#include <tesmora/Math387.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// A certified (or starting) value and the number of significant digits NIST printed.
struct TStRDValue {
    double Value = NAN;
    int Digits = 0;
};

/// One model parameter: B0, B1, … of the linear sets, b1, b2, … of the nonlinear ones.
struct TStRDParameter {
    std::string Name;
    TStRDValue Start1;  ///< nonlinear only
    TStRDValue Start2;  ///< nonlinear only
    TStRDValue Estimate;
    TStRDValue StdDev;
};

/// One NIST Statistical Reference Dataset as read from its file: data, parameters and certified values.
struct TStRD {
    std::string Name;       ///< file name without its extension
    std::string Procedure;  ///< the header's "Procedure:" text (univariate files: "Univariate")
    std::vector<TStRDParameter> Parameters;
    /// Certified scalars by key. Univariate: Mean, StdDev, AutoCorr. Linear: ResidualSD, R2 and
    /// the analysis-of-variance rows DFRegression, SSRegression, MSRegression, F, DFResidual,
    /// SSResidual, MSResidual. ANOVA: DFBetween, SSBetween, MSBetween, F, DFWithin, SSWithin,
    /// MSWithin, R2, ResidualSD. Nonlinear: RSS, ResidualSD.
    std::map<std::string, TStRDValue> Certified;
    /// The data rows, in the file's column order (the response first in the regression sets,
    /// the treatment number first in the ANOVA sets).
    ///@{
    std::vector<std::vector<double>> Data;
    std::vector<std::string> Lines;  ///< the file's lines without their line ends
    ///@}

    /// A certified scalar; NAN with 0 digits when the file has none under Key.
    TStRDValue Get(const std::string& Key) const;
    /// Column Col of the data.
    /// NaN values are copied as they are.
    std::vector<double> Column(int Col) const;
};

/// Reads a dataset file. Raises "StRD: cannot read \<FileName\>" and "StRD: no data in \<FileName\>".
TStRD ReadStRD(const std::string& FileName);
/// Parses the text of a dataset; Name labels it.
TStRD ParseStRD(const std::string& Text, const std::string& Name);

/// Log relative error −log10(|Computed − Certified|/|Certified|) (absolute error for a certified
/// 0), capped at Digits and floored at 0; NaN or infinite results grade 0.
/// A NaN Certified (no certified value under the key) gives NaN.
///@{
double LogRelativeError(double Computed, double Certified, int Digits);
double LogRelativeError(double Computed, const TStRDValue& Certified);
///@}

}  // namespace Tesmora

TESMORA_EXPORT_END
