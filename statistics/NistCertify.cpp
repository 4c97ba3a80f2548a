// Grading the toolkit against NIST's certified values (see NistCertify.h).
#include <tesmora/NistCertify.h>

#include <algorithm>
#include <cmath>
#include <map>

#include <tesmora/Pellaro.h>
#include "detail/AccurateSum.h"

namespace Tesmora {

namespace {

// Goes through CopyFromArray with a span, so r ends up with V's length and order.
TVec ToVec(const std::vector<double>& V) {
    TVec r;
    r.CopyFromArray(std::span<const double>(V));
    return r;
}

// Builds one line of the report: the computed figure, its certified value and the LRE between
// them. Fields that only a nonlinear run has (Method, Start, StartRSS, Outcome) are not set here;
// CertifyNonlinear stamps them afterwards.
TStRDGrade Grade(const TStRD& D, const std::string& Quantity, double Computed, const TStRDValue& Certified) {
    TStRDGrade g;
    g.Dataset = D.Name;
    g.Quantity = Quantity;
    g.Computed = Computed;
    g.Certified = Certified;
    g.LRE = LogRelativeError(Computed, Certified);
    return g;
}

constexpr double Pi = 3.141592653589793238462643383279;

using TModelBody = double (*)(std::span<const double> b, double x);

// A negative base with a fractional exponent gives NaN, as std::pow defines it. The Misra1c body,
// for example, is NaN for a trial b[1] that makes 1 + 2·b[1]·x negative.
double Pw(double a, double e) { return std::pow(a, e); }

// The table is built on the first call and shared from then on. The lambdas capture nothing, which
// is what lets them convert to plain function pointers. Coefficients are indexed from 0 without a
// bounds check, so the span passed in must hold as many as the body reads.
const std::map<std::string, TModelBody>& Models() {
    static const std::map<std::string, TModelBody> models = {
        {"Misra1a", [](std::span<const double> b, double x) { return b[0] * (1 - std::exp(-b[1] * x)); }},
        {"Chwirut2", [](std::span<const double> b, double x) { return std::exp(-b[0] * x) / (b[1] + b[2] * x); }},
        {"Chwirut1", [](std::span<const double> b, double x) { return std::exp(-b[0] * x) / (b[1] + b[2] * x); }},
        {"Lanczos3", [](std::span<const double> b, double x) {
             // Swapping two amplitude and rate pairs, say b[0], b[1] with b[2], b[3], leaves the
             // value unchanged. The starting point therefore decides which ordering a fit settles
             // in, while grading compares coefficient by coefficient.
             return b[0] * std::exp(-b[1] * x) + b[2] * std::exp(-b[3] * x) + b[4] * std::exp(-b[5] * x);
         }},
        {"Gauss1", [](std::span<const double> b, double x) {
             // The widths b[4] and b[7] enter only as squares, so their sign does not affect the
             // value; a width of 0 divides by zero.
             return b[0] * std::exp(-b[1] * x) + b[2] * std::exp(-(x - b[3]) * (x - b[3]) / (b[4] * b[4])) +
                    b[5] * std::exp(-(x - b[6]) * (x - b[6]) / (b[7] * b[7]));
         }},
        {"Gauss2", [](std::span<const double> b, double x) {
             return b[0] * std::exp(-b[1] * x) + b[2] * std::exp(-(x - b[3]) * (x - b[3]) / (b[4] * b[4])) +
                    b[5] * std::exp(-(x - b[6]) * (x - b[6]) / (b[7] * b[7]));
         }},
        {"DanWood", [](std::span<const double> b, double x) { return b[0] * Pw(x, b[1]); }},
        {"Misra1b", [](std::span<const double> b, double x) { return b[0] * (1 - Pw(1 + b[1] * x / 2, -2)); }},
        {"Kirby2", [](std::span<const double> b, double x) {
             // The constant term of the denominator is fixed at 1. Without that, numerator and
             // denominator could be scaled together and the coefficients would not be unique.
             return (b[0] + b[1] * x + b[2] * x * x) / (1 + b[3] * x + b[4] * x * x);
         }},
        {"Hahn1", [](std::span<const double> b, double x) {
             return (b[0] + b[1] * x + b[2] * x * x + b[3] * x * x * x) / (1 + b[4] * x + b[5] * x * x + b[6] * x * x * x);
         }},
        {"Nelson", nullptr},  // two predictors: built in StRDModel
        {"MGH17", [](std::span<const double> b, double x) {
             // The pairs here are b[1] with rate b[3] and b[2] with rate b[4], not neighbouring
             // indices as in the Lanczos bodies.
             return b[0] + b[1] * std::exp(-x * b[3]) + b[2] * std::exp(-x * b[4]);
         }},
        {"Lanczos1", [](std::span<const double> b, double x) {
             return b[0] * std::exp(-b[1] * x) + b[2] * std::exp(-b[3] * x) + b[4] * std::exp(-b[5] * x);
         }},
        {"Lanczos2", [](std::span<const double> b, double x) {
             return b[0] * std::exp(-b[1] * x) + b[2] * std::exp(-b[3] * x) + b[4] * std::exp(-b[5] * x);
         }},
        {"Gauss3", [](std::span<const double> b, double x) {
             return b[0] * std::exp(-b[1] * x) + b[2] * std::exp(-(x - b[3]) * (x - b[3]) / (b[4] * b[4])) +
                    b[5] * std::exp(-(x - b[6]) * (x - b[6]) / (b[7] * b[7]));
         }},
        {"Misra1c", [](std::span<const double> b, double x) { return b[0] * (1 - Pw(1 + 2 * b[1] * x, -0.5)); }},
        {"Misra1d", [](std::span<const double> b, double x) { return b[0] * b[1] * x / (1 + b[1] * x); }},
        {"Roszman1", [](std::span<const double> b, double x) {
             return b[0] - b[1] * x - std::atan(b[2] / (x - b[3])) / Pi;
         }},
        {"ENSO", [](std::span<const double> b, double x) {
             // The first cycle has a fixed period of 12. The other two periods are fitted, and
             // each comes before its own amplitudes: b[3] serves b[4] and b[5], b[6] serves b[7]
             // and b[8].
             return b[0] + b[1] * std::cos(2 * Pi * x / 12) + b[2] * std::sin(2 * Pi * x / 12) +
                    b[4] * std::cos(2 * Pi * x / b[3]) + b[5] * std::sin(2 * Pi * x / b[3]) +
                    b[7] * std::cos(2 * Pi * x / b[6]) + b[8] * std::sin(2 * Pi * x / b[6]);
         }},
        {"MGH09", [](std::span<const double> b, double x) {
             return b[0] * (x * x + x * b[1]) / (x * x + x * b[2] + b[3]);
         }},
        {"Thurber", [](std::span<const double> b, double x) {
             return (b[0] + b[1] * x + b[2] * x * x + b[3] * x * x * x) / (1 + b[4] * x + b[5] * x * x + b[6] * x * x * x);
         }},
        {"BoxBOD", [](std::span<const double> b, double x) { return b[0] * (1 - std::exp(-b[1] * x)); }},
        {"Rat42", [](std::span<const double> b, double x) { return b[0] / (1 + std::exp(b[1] - b[2] * x)); }},
        {"MGH10", [](std::span<const double> b, double x) { return b[0] * std::exp(b[1] / (x + b[2])); }},
        {"Eckerle4", [](std::span<const double> b, double x) {
             return (b[0] / b[1]) * std::exp(-0.5 * ((x - b[2]) / b[1]) * ((x - b[2]) / b[1]));
         }},
        {"Rat43", [](std::span<const double> b, double x) { return b[0] / Pw(1 + std::exp(b[1] - b[2] * x), 1 / b[3]); }},
        {"Bennett5", [](std::span<const double> b, double x) { return b[0] * Pw(b[1] + x, -1 / b[2]); }},
    };
    return models;
}

// Abscissae and responses as the model sees them.
void ModelData(const TStRD& D, TVec& X, TVec& Y) {
    const std::size_t n = D.Data.size();
    X.Size(static_cast<int>(n), false);
    Y.Size(static_cast<int>(n), false);
    // Nelson has two predictors but a model takes a single x, so x carries the row number and the
    // model looks both predictors up. The row at index 3 gets X = 3.0. This must stay in step with
    // the lookup in StRDModel.
    const bool nelson = D.Name == "Nelson";
    for (std::size_t i = 0; i < n; ++i) {
        X.Values()[i] = nelson ? static_cast<double>(i) : D.Data[i][1];
        // The Nelson body yields the logarithm of the response, so the data are logged to match;
        // residuals and RSS for that set are then in log units.
        Y.Values()[i] = nelson ? std::log(D.Data[i][0]) : D.Data[i][0];
    }
}

// Indexed directly by the TOptMethod value in CertifyNonlinear, so the order here must follow the
// enumeration.
constexpr const char* MethodNames[] = {"Simplex", "BFGS", "Marquardt", "TrustRegion"};

}  // namespace

// Used when the caller passes MaxIter <= 0. The default branch serves BFGS and Marquardt.
int DefaultMaxIter(TOptMethod Method) {
    switch (Method) {
    case optSimplex: return 40000;
    case optTrustRegion: return 1000;  // trial steps, one model pass each
    default: return 200;
    }
}

// One tolerance for all methods, a few units of double rounding; the argument is ignored.
double DefaultTol(TOptMethod) { return 1e-15; }

namespace {

}  // namespace

// Returns false and leaves Model untouched when the name is unknown or its table entry is null.
bool StRDModel(const std::string& Name, const std::vector<std::vector<double>>& Data, TRegressFunction& Model) {
    if (Name == "Nelson") {
        std::vector<double> x1, x2;
        for (const auto& row : Data) {
            // A row too short for a predictor stores NaN, which keeps x1 and x2 aligned with the
            // rows and makes the model NaN there instead of reading past the row.
            x1.push_back(row.size() > 1 ? row[1] : NAN);
            x2.push_back(row.size() > 2 ? row[2] : NAN);
        }
        // The predictors are captured by copy, so the model stays valid after Data is gone. It
        // only has meaning for the rows it was built from: an x past the last row gives NaN.
        Model = [x1, x2](std::span<const double> b, double x) -> double {
            const auto i = static_cast<std::size_t>(x);
            if (!(x >= 0) || i >= x1.size()) return NAN;
            return b[0] - b[1] * x1[i] * std::exp(-b[2] * x2[i]);
        };
        return true;
    }
    const auto it = Models().find(Name);
    if (it == Models().end() || it->second == nullptr) return false;
    Model = it->second;
    return true;
}

std::vector<TStRDGrade> CertifyUnivariate(const TStRD& D) {
    const TVec x = ToVec(D.Column(0));
    const double mean = x.Mean();
    const double sd = x.StdDev(mean);
    // Centred about the mean kept to twice the working precision: a mean rounded to double
    // shifts every deviation of NumAcc3/4 (1e6 and 1e7 plus tenths) by up to half an ulp of the
    // data, a digit of the autocorrelation.
    const detail::TDDValue m = detail::DDMean(x.Values(), static_cast<std::size_t>(x.Length()));
    TVec centred, r;
    centred.Size(x.Length(), false);
    for (int i = 0; i < x.Length(); ++i) centred.Values()[i] = detail::Deviation(x[i], m);
    // Only the ratio r[1] / r[0] is graded, so any factor common to both elements cancels.
    r.AutoCorrNormal(centred, 2);
    return {Grade(D, "Mean", mean, D.Get("Mean")), Grade(D, "StdDev", sd, D.Get("StdDev")),
            Grade(D, "AutoCorr", r[1] / r[0], D.Get("AutoCorr"))};
}

std::vector<TStRDGrade> CertifyLinear(const TStRD& D) {
    const int n = static_cast<int>(D.Data.size());
    // Column 0 is the response, so the remaining columns are predictors. Data must not be empty,
    // because front() is read.
    const int predictors = static_cast<int>(D.Data.front().size()) - 1;
    const int params = static_cast<int>(D.Parameters.size());
    // The constant is inferred from the counts. Seven parameters on six predictors have one, while
    // one parameter on one predictor has none.
    const bool constant = params != predictors;
    // One predictor with more than two parameters means powers of x. With 11 parameters, cols is
    // 10 and the columns hold x to x^10; the constant is left to MulLinRegress.
    const bool polynomial = predictors == 1 && params > 2;
    const int cols = constant ? params - 1 : params;
    TMtx a;
    a.Size(n, cols, false);
    for (int i = 0; i < n; ++i) {
        const auto& row = D.Data[static_cast<std::size_t>(i)];
        for (int j = 0; j < cols; ++j)
            a.Values(i)[j] = polynomial ? std::pow(row[1], j + 1) : row[static_cast<std::size_t>(j) + 1];
    }
    const TVec y = ToVec(D.Column(0));
    TVec b, yc, res, sd;
    TMtx v;
    MulLinRegress(y, a, b, constant, &yc, &v);
    TRegStats stats;
    RegressTest(y, yc, v, stats, res, sd);
    std::vector<TStRDGrade> grades;
    // b[k] is paired with Parameters[k] by position, so the dataset must list its parameters in
    // the order the fit returns them, and likewise sd[k] below.
    for (int k = 0; k < params; ++k)
        grades.push_back(Grade(D, D.Parameters[static_cast<std::size_t>(k)].Name, b[k], D.Parameters[static_cast<std::size_t>(k)].Estimate));
    for (int k = 0; k < params; ++k)
        grades.push_back(Grade(D, "SD(" + D.Parameters[static_cast<std::size_t>(k)].Name + ")", sd[k],
                               D.Parameters[static_cast<std::size_t>(k)].StdDev));
    grades.push_back(Grade(D, "ResidualSD", std::sqrt(stats.ResidualVar), D.Get("ResidualSD")));
    double r2 = stats.R2;
    if (!constant) {
        // NIST certifies the uncentred R² of a model without a constant: 1 − SSE/Σy².
        double sse = 0, syy = 0;
        for (int i = 0; i < n; ++i) {
            sse += res[i] * res[i];
            syy += y[i] * y[i];
        }
        // With sse = 2 and syy = 50 this gives 0.96.
        r2 = 1 - sse / syy;
    }
    grades.push_back(Grade(D, "R2", r2, D.Get("R2")));
    return grades;
}

std::vector<TStRDGrade> CertifyAnova(const TStRD& D) {
    TVec group = ToVec(D.Column(0));
    // Group labels 1, 2, 3 become 0, 1, 2 before ANOVA1 sees them. Here column 0 is the group and
    // column 1 the response, unlike the other procedures, where column 0 is the response.
    group.Offset(-1.0);
    const TVec data = ToVec(D.Column(1));
    double p = 0;
    // p is needed for the call but is not graded.
    const TAnova1Table t = ANOVA1(data, group, p, 0.05);
    return {Grade(D, "DFBetween", t.DFBetween, D.Get("DFBetween")),
            Grade(D, "DFWithin", t.DFWithin, D.Get("DFWithin")),
            Grade(D, "SSBetween", t.SSBetween, D.Get("SSBetween")),
            Grade(D, "SSWithin", t.SSWithin, D.Get("SSWithin")),
            Grade(D, "MSBetween", t.MSBetween, D.Get("MSBetween")),
            Grade(D, "MSWithin", t.MSWithin, D.Get("MSWithin")),
            Grade(D, "F", t.F, D.Get("F")),
            Grade(D, "R2", t.SSBetween / t.SSTotal, D.Get("R2")),
            Grade(D, "ResidualSD", std::sqrt(t.MSWithin), D.Get("ResidualSD"))};
}

std::vector<TStRDGrade> CertifyNonlinear(const TStRD& D, TOptMethod Method, int Start, int MaxIter, double Tol) {
    TRegressFunction model;
    if (!StRDModel(D.Name, D.Data, model)) ERaise("StRD: no model for " + D.Name);
    TVec x, y, b, yc;
    ModelData(D, x, y);
    const int p = static_cast<int>(D.Parameters.size());
    b.Size(p, false);
    for (int k = 0; k < p; ++k) {
        const TStRDParameter& par = D.Parameters[static_cast<std::size_t>(k)];
        // Start 1 takes the first set of starting values; any other number takes the second.
        b.Values()[k] = (Start == 1 ? par.Start1 : par.Start2).Value;
    }
    if (MaxIter <= 0) MaxIter = DefaultMaxIter(Method);
    // Written as a negated test so that a NaN tolerance also falls back to the default.
    if (!(Tol > 0)) Tol = DefaultTol(Method);
    // The derivative step is process-wide: set for the run, restored on every exit.
    struct TStepScope {
        // The member initializer runs before the constructor body, so Saved holds the old step by
        // the time GradEPS is overwritten. As the step is shared, runs must not overlap.
        double Saved = GradEPS;
        explicit TStepScope(double Step) { GradEPS = Step; }
        ~TStepScope() { GradEPS = Saved; }
    } step(CertifyGradEPS);
    // Has to be summed before the fit, because NLinRegress replaces the starting values in b with
    // its solution.
    double startRSS = 0;
    for (int i = 0; i < y.Length(); ++i) {
        const double e = y[i] - model(b.RealSpan(), x[i]);
        startRSS += e * e;
    }
    TMinOutcome outcome;
    NLinRegress(x, y, model, nullptr, b, Method, nullptr, &yc, MaxIter, Tol, 0, &outcome);
    // Recomputed from the fitted values in yc, on the same scale that ModelData gave y.
    double rss = 0;
    for (int i = 0; i < y.Length(); ++i) rss += (y[i] - yc[i]) * (y[i] - yc[i]);
    std::vector<TStRDGrade> grades;
    for (int k = 0; k < p; ++k)
        grades.push_back(Grade(D, D.Parameters[static_cast<std::size_t>(k)].Name, b[k], D.Parameters[static_cast<std::size_t>(k)].Estimate));
    grades.push_back(Grade(D, "RSS", rss, D.Get("RSS")));
    // Every grade of a run carries the same method, start and outcome, so a poor LRE can be traced
    // to the run that produced it.
    for (TStRDGrade& g : grades) {
        g.Method = MethodNames[Method];
        g.Start = Start;
        g.StartRSS = startRSS;
        g.Outcome = outcome;
    }
    return grades;
}

// Runs both starts with four methods, eight fits in all, ordered by start and then method. Each
// fit adds one grade per parameter plus RSS, so three parameters give 8 · 4 = 32 grades.
std::vector<TStRDGrade> CertifyNonlinear(const TStRD& D) {
    std::vector<TStRDGrade> all;
    for (int start = 1; start <= 2; ++start)
        for (TOptMethod m : {optSimplex, optBFGS, optMarquardt, optTrustRegion}) {
            auto g = CertifyNonlinear(D, m, start);
            all.insert(all.end(), g.begin(), g.end());
        }
    return all;
}

// Univariate must match exactly; the others are found anywhere in the text, and the first hit
// wins. The search is case-sensitive, so "Nonlinear" does not itself contain "Linear".
std::vector<TStRDGrade> Certify(const TStRD& D) {
    if (D.Procedure == "Univariate") return CertifyUnivariate(D);
    if (D.Procedure.find("Analysis of Variance") != std::string::npos) return CertifyAnova(D);
    if (D.Procedure.find("Nonlinear") != std::string::npos) return CertifyNonlinear(D);
    if (D.Procedure.find("Linear") != std::string::npos) return CertifyLinear(D);
    // ERaise must not return, since no value follows it.
    ERaise("StRD: unknown procedure in " + D.Name);
}

}  // namespace Tesmora
