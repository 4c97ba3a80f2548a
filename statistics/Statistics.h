// Statistics: free routines of descriptive and inferential statistics over TVec/TMtx.
//
// Every routine reads its inputs without changing them (unless it says "in place"), takes its
// scratch objects from the pool, and sizes and fills the result objects the caller passes.
// Preconditions raise their fixed messages unchanged; the computation itself runs under the
// routine's prefix "Name : " (detail/Guard.h), so an error from a nested routine reaches the
// caller with every prefix on its way. Degenerate data give NaN or infinities, not errors.
// What each routine does with a NaN in its input (propagates, sorts last, ignored, raises) is
// listed in docs/MISSING_VALUES.md; the default is that it propagates.
//
// The declarations are grouped by subject; each group's routines live in their own source file.
#pragma once

#include <functional>
#include <span>

#include <tesmora/Math387.h>
#include <tesmora/Pellaro.h>
#include <tesmora/Probabilities.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

// ================================================================== descriptive statistics

/// Means of a real vector: geometric exp(Σ ln xᵢ / n), harmonic 1 / mean(1/xᵢ) (reciprocals with
/// the threshold 5.56268464626801E-309). The complex forms set M to C_ZERO first and work in
/// complex arithmetic. An empty vector gives NAN.
/// A NaN in X propagates to the mean.
///@{
double MeanG(const TVec& X);
void MeanG(const TVec& X, TCplx& M);
double MeanH(const TVec& X);
void MeanH(const TVec& X, TCplx& M);
///@}
/// Mean of the elements within [Percentile(X, Percent/2), Percentile(X, 1 − Percent/2)], both
/// ends inclusive; Percent is a fraction, 0 ≤ Percent < 1 (0 gives the ordinary mean).
/// A NaN in X sorts last and reaches the trimmed mean: NaN.
double MeanT(const TVec& X, double Percent);
/// Mean of (xᵢ − Mean)^Order over all n elements (divisor n); 0 when Order ≤ 1.
/// A NaN in X or Mean propagates to the moment.
double Moment(const TVec& X, double Mean, int Order);
/// P-quantile, 0 ≤ P ≤ 1: the sorted values sit at (k + 0.5)/n and are joined by straight lines;
/// below 0.5/n the minimum, above (n − 0.5)/n the maximum. NaN elements sort last.
/// A quantile that falls among the NaN elements is NaN.
double Percentile(const TVec& X, double P);
/// Percentile(X, 0.75) − Percentile(X, 0.25); 0 when either fails (a complex X, for instance).
/// A NaN that sorts into either quartile makes the result NaN.
double InterQuartile(const TVec& X);
/// Max − Min; the complex form takes the core's complex maximum and minimum (by magnitude).
/// A NaN in X propagates to the range.
///@{
double Range(const TVec& X);
void Range(const TVec& X, TCplx& R);
///@}
/// Res[i] := maximum − minimum of row i (column j), with A's complex flag.
/// A NaN in a row (column) propagates to its entry of Res.
///@{
void RangeRows(const TMtx& A, TVec& Res);
void RangeCols(const TMtx& A, TVec& Res);
///@}
/// Res[j] (Res[i]) := standard deviation of column j (row i) about its own mean, divisor n − 1;
/// always real (complex data: √(var Re + var Im)).
/// A NaN in a column (row) propagates to its entry of Res.
///@{
void StdCols(const TMtx& A, TVec& Res);
void StdRows(const TMtx& A, TVec& Res);
///@}
/// Running sums: of a vector (in place, or into Res sized like X), and down each column of a
/// matrix (in place, or into Res sized like A). Res may be the source itself.
/// A NaN propagates to its own running sum and every later one.
///@{
void CumulativeSum(TVec& X);
void CumulativeSum(const TVec& X, TVec& Res);
void CumulativeSum(const TMtx& A, TMtx& Res);
void CumulativeSum(TMtx& A);
///@}

// ================================================================== hypothesis tests

/// Which tail of the test statistic's distribution forms the significance.
enum THypothesisType { htTwoTailed, htRightTailed, htLeftTailed };
/// hrNan: no decision (a NaN significance, or an invalid Alpha where that is not an error).
enum THypothesisResult { hrNotReject, hrReject, hrNan };

/// Every test returns its significance (p-value) and hrReject when it is ≤ Alpha. Confidence
/// intervals are two doubles, lower bound first. The two-sample forms of SignTest and
/// WilcoxonSign, and the paired tTest, test the differences Data1 − Data2 against 0.
///
/// Sign test against Median: exact binomial below 20 non-zero differences (right tail
/// P(X ≥ plus)), normal approximation from 20 on. Alpha outside (0, 1) raises.
/// NaN elements (differences) are ignored, as a zero difference is.
///@{
void SignTest(const TVec& Data, double Median, double& Significance, THypothesisResult& Result,
              THypothesisType hType = htTwoTailed, double Alpha = 0.05);
void SignTest(const TVec& Data1, const TVec& Data2, double& Significance, THypothesisResult& Result,
              THypothesisType hType = htTwoTailed, double Alpha = 0.05);
///@}
/// Student's t test of the mean against Mean; ConfInt := mean ± t(1 − Alpha)·se (t(1 − Alpha/2)
/// for htTwoTailed). An Alpha outside (0, 1) gives hrNan and NaN outputs, no error.
/// A NaN in Data gives NaN outputs and hrNan.
void tTest(const TVec& Data, double Mean, THypothesisResult& Result, double& Significance,
           std::span<double, 2> ConfInt, THypothesisType hType = htTwoTailed, double Alpha = 0.05);
/// Paired: the one-sample test of the differences. Unpaired: pooled variance, the interval of the
/// difference of the means at t(1 − Alpha/2) for every tail.
/// A NaN in either sample gives NaN outputs and hrNan.
void tTest(const TVec& Data1, const TVec& Data2, THypothesisResult& Result, double& Significance,
           std::span<double, 2> ConfInt, bool Paired, THypothesisType hType = htTwoTailed, double Alpha = 0.05);
/// z test of the mean with known Sigma; ConfInt := mean ± z(1 − Alpha/2)·Sigma/√n for every tail.
/// An Alpha outside (0, 1), or a Sigma that is not positive, gives hrNan and NaN outputs.
/// A NaN in Data gives NaN outputs and hrNan.
void ZTest(const TVec& Data, double Mean, double Sigma, THypothesisResult& Result, double& Significance,
           std::span<double, 2> ConfInt, THypothesisType hType = htTwoTailed, double Alpha = 0.05);
/// Wilcoxon signed-rank test against Median (zero differences dropped, ties ranked by their
/// average): exact null distribution below 15 non-zero differences (left P(T⁺ ≤ W⁺), right
/// P(T⁺ ≥ W⁺), two-tailed 2·P(T⁺ ≤ min(W⁺, W⁻))), normal approximation with the tie correction
/// from 15 on. One sample: an Alpha outside (0, 1) gives hrNan; two samples: it raises.
/// NaN elements (differences) are ignored, as a zero difference is.
///@{
void WilcoxonSign(const TVec& Data, double Median, THypothesisResult& Result, double& Significance,
                  THypothesisType hType = htTwoTailed, double Alpha = 0.05);
void WilcoxonSign(const TVec& Data1, const TVec& Data2, THypothesisResult& Result, double& Significance,
                  THypothesisType hType = htTwoTailed, double Alpha = 0.05);
///@}

// ================================================================== histograms

/// Equal-width histogram over [min, max] of Data (widened around constant data): Results gets
/// NumBins counts (bin k holds lo + k·w ≤ x < lo + (k + 1)·w, the maximum in the last bin); Bins
/// gets the NumBins centres (Centred) or the NumBins + 1 edges. NaN elements are not counted.
void Histogram(const TVec& Data, int NumBins, TVec& Results, TVec& Bins, bool Centred);
/// Histogram by ascending bin centres: a value counts in the bin of the nearest centre, one on a
/// midpoint in the lower bin; the first bin is open to the left and the last to the right.
/// NaN elements of Data are not counted.
void Histogram(const TVec& Data, const TVec& Bins, TVec& Results);
/// The matching histogram turned into cumulative relative frequencies (the last element is 1).
/// NaN elements of Data are not counted.
///@{
void CumulativeHist(const TVec& Data, int NumBins, TVec& Results, TVec& Bins, bool Centred);
void CumulativeHist(const TVec& Data, const TVec& Bins, TVec& Results);
///@}

// ================================================================== distribution moments

/// Mean and variance of a distribution from its parameters (the parametrizations of the
/// probability functions). Both outputs are set to 0 first and to NAN (CNAN) when the
/// parameters are invalid; nothing raises. The complex forms follow the real formulas in complex
/// arithmetic and test validity on real parts.
/// A NaN parameter propagates to the moments it enters.
///@{
void MVBeta(double A, double B, double& Mean, double& Variance);
void MVBinom(int N, double p, double& Mean, double& Variance);
void MVCauchy(double a, double b, double& Mean, double& Variance);  ///< always NAN
void MVChiSquare(int Nu, double& Mean, double& Variance);
void MVExponent(double mu, double& Mean, double& Variance);
void MVF(int ANu1, int ANu2, double& Mean, double& Variance);
void MVGamma(double A, double B, double& Mean, double& Variance);
void MVGeometric(double p, double& Mean, double& Variance);
void MVHypGeometric(int M, int K, int N, double& Mean, double& Variance);
void MVMaxwell(double a, double& Mean, double& Variance);
void MVNegBinom(int R, double p, double& Mean, double& Variance);
void MVNormal(double mu, double sigma, double& Mean, double& Variance);
void MVPareto(double a, double b, double& Mean, double& Variance);  ///< no validity test
void MVPoisson(double lambda, double& Mean, double& Variance);
void MVRayleigh(double b, double& Mean, double& Variance);
void MVStudent(int v, double& Mean, double& Variance);
void MVUniform(double a, double b, double& Mean, double& Variance);
void MVUniformD(int N, double& Mean, double& Variance);
void MVWeibull(double a, double b, double& Mean, double& Variance);
void MVBeta(const TCplx& A, const TCplx& B, TCplx& Mean, TCplx& Variance);
void MVExponent(const TCplx& mu, TCplx& Mean, TCplx& Variance);
void MVGamma(const TCplx& A, const TCplx& B, TCplx& Mean, TCplx& Variance);
void MVNormal(const TCplx& mu, const TCplx& sigma, TCplx& Mean, TCplx& Variance);
void MVPoisson(const TCplx& lambda, TCplx& Mean, TCplx& Variance);
void MVUniform(const TCplx& a, const TCplx& b, TCplx& Mean, TCplx& Variance);
void MVWeibull(const TCplx& a, const TCplx& b, TCplx& Mean, TCplx& Variance);
///@}

// ================================================================== closed-form estimators

/// Point estimates and, with Alpha, intervals (lower bound first) at the level 1 − Alpha, which
/// is not checked. Complex forms treat a complex sample in complex arithmetic.
///
/// Binomial success probability per element, X/n (or X/N element by element); the interval is
/// Clopper–Pearson's, from F quantiles (0 successes give the lower bound 0, n give the upper 1).
/// A NaN in the data propagates to its estimate and interval.
///@{
void BinomFit(const TVec& X, double n, TVec& PHat);
void BinomFit(const TVec& X, const TVec& N, TVec& PHat);
void BinomFit(const TVec& X, double n, TVec& PHat, TVec& PLow, TVec& PHigh, double Alpha);
///@}
/// Exponential mean: the sample mean; interval from the gamma quantiles of the sample total.
/// A NaN in X propagates to the estimate and interval.
///@{
void ExponentFit(const TVec& X, double& Mu);
void ExponentFit(const TVec& X, TCplx& Mu);
void ExponentFit(const TVec& X, double& Mu, std::span<double, 2> MuCI, double Alpha);
void ExponentFit(const TVec& X, TCplx& Mu, std::span<TCplx, 2> MuCI, double Alpha);
///@}
/// Geometric success probability 1/(mean + 1); the interval is on the scale of the mean number
/// of failures (negative binomial quantiles of the total over n).
/// A NaN in X propagates to the estimate and interval.
///@{
void GeometricFit(const TVec& X, double& P);
void GeometricFit(const TVec& X, double& P, std::span<double, 2> PCI, double Alpha);
///@}
/// Normal mean and standard deviation (divisor n − 1); Student and chi-square intervals.
/// A NaN in X propagates to the estimates and intervals.
///@{
void NormalFit(const TVec& X, double& Mu, double& Sigma);
void NormalFit(const TVec& X, TCplx& Mu, double& Sigma);
void NormalFit(const TVec& X, double& Mu, double& Sigma, std::span<double, 2> MuCI, std::span<double, 2> SigmaCI,
               double Alpha);
void NormalFit(const TVec& X, TCplx& Mu, double& Sigma, std::span<TCplx, 2> MuCI, std::span<double, 2> SigmaCI,
               double Alpha);
///@}
/// Poisson mean; interval from Poisson quantiles of the total below a total of 100, from the
/// normal approximation at 100 and above.
/// A NaN in X propagates to the estimate and interval.
///@{
void PoissonFit(const TVec& X, double& Lambda);
void PoissonFit(const TVec& X, TCplx& Lambda);
void PoissonFit(const TVec& X, double& Lambda, std::span<double, 2> LambdaCI, double Alpha);
void PoissonFit(const TVec& X, TCplx& Lambda, std::span<TCplx, 2> LambdaCI, double Alpha);
///@}
/// Rayleigh scale √(mean(x²)/2); chi-square interval with 2n degrees of freedom.
/// A NaN in X propagates to the estimate and interval.
///@{
void RayleighFit(const TVec& X, double& B);
void RayleighFit(const TVec& X, double& B, std::span<double, 2> BCI, double Alpha);
///@}
/// Uniform bounds: minimum and maximum; intervals B − d … A and B … A + d, d = (B − A)/Alpha.
/// A NaN in X propagates to the estimates and intervals.
///@{
void UniformFit(const TVec& X, double& A, double& B);
void UniformFit(const TVec& X, TCplx& A, TCplx& B);
void UniformFit(const TVec& X, double& A, double& B, std::span<double, 2> ACI, std::span<double, 2> BCI, double Alpha);
void UniformFit(const TVec& X, TCplx& A, TCplx& B, std::span<TCplx, 2> ACI, std::span<TCplx, 2> BCI, double Alpha);
///@}

// ================================================================== maximum-likelihood estimators
// Estimates of the two parameters of the beta (A, B), gamma (shape A, scale B) and Weibull
// (a, b: density a·b·x^(b-1)·exp(-a·x^b)) distributions: closed-form start values refined by
// Simplex on the negative log-likelihood with MaxIter and Tol passed unchanged. The interval
// overloads add normal-approximation intervals at level Alpha (lower bound first) from the outer
// product of the per-observation scores. MaxIter must be >= 0 and Tol finite and >= 0
// ("BetaFit: MaxIter < 0", "BetaFit: (Tol < 0) or (Tol not finite)"). A sample without an
// estimate (fewer than two distinct values; a value outside the open support (0, 1) or (0, ∞),
// NaN or infinite) gives NaN estimates and intervals.

/// Maximum-likelihood beta(A, B) estimates of X (see the section above for the rules).
/// A NaN in X gives NaN estimates.
void BetaFit(const TVec& X, double& A, double& B, int MaxIter, double Tol);
/// Beta estimates with their intervals at level Alpha, lower bound first.
/// A NaN in X gives NaN estimates and intervals.
void BetaFit(const TVec& X, double& A, double& B, std::span<double, 2> ACI, std::span<double, 2> BCI, int MaxIter,
             double Tol, double Alpha);
/// Maximum-likelihood gamma estimates of X: shape A, scale B.
/// A NaN in X gives NaN estimates.
void GammaFit(const TVec& X, double& A, double& B, int MaxIter, double Tol);
/// Gamma estimates with their intervals at level Alpha, lower bound first.
/// A NaN in X gives NaN estimates and intervals.
void GammaFit(const TVec& X, double& A, double& B, std::span<double, 2> ACI, std::span<double, 2> BCI, int MaxIter,
              double Tol, double Alpha);
/// Maximum-likelihood Weibull(a, b) estimates of X.
/// A NaN in X gives NaN estimates.
void WeibullFit(const TVec& X, double& a, double& b, int MaxIter, double Tol);
/// Weibull estimates with their intervals at level Alpha, lower bound first.
/// A NaN in X gives NaN estimates and intervals.
void WeibullFit(const TVec& X, double& a, double& b, std::span<double, 2> aCI, std::span<double, 2> bCI, int MaxIter,
                double Tol, double Alpha);

// ================================================================== random variates
// Each routine fills Results (a real vector; its length is kept) with variates of one
// distribution, built from the vectors' own uniform and Gaussian streams, which it resets before
// its first draw. Parametrisations as in Probabilities.h. Whole numbers are stored as doubles.

/// Beta(A, B) variates.
/// A NaN parameter raises as an out-of-range one does.
void RandomBeta(double A, double B, TVec& Results);
/// Binomial(N, p) variates.
/// A NaN parameter raises as an out-of-range one does.
void RandomBinom(int N, double p, TVec& Results);
/// Chi-square(Nu) variates.
/// Its parameters are whole numbers: no NaN reaches it.
void RandomChiSquare(int Nu, TVec& Results);
/// Exponential variates of mean mu.
/// A NaN parameter raises as an out-of-range one does.
void RandomExponent(double mu, TVec& Results);
/// F(ANu1, ANu2) variates.
/// A NaN parameter raises as an out-of-range one does.
///@{
void RandomF(int ANu1, int ANu2, TVec& Results);
void RandomGamma(double A, double B, TVec& Results);  ///< shape A, scale B
void RandomGeometric(double p, TVec& Results);         ///< failures before the first success
///@}
/// Hypergeometric(M, K, N) variates.
/// A NaN p raises as an out-of-range one does (the other parameters are whole numbers).
///@{
void RandomHypGeometric(int M, int K, int N, TVec& Results);
void RandomNegBinom(int R, double p, TVec& Results);   ///< failures before the R-th success
///@}
/// Normal(mu, sigma) variates.
/// A NaN parameter propagates to every variate.
void RandomNormal(double mu, double sigma, TVec& Results);
/// Poisson(lambda) variates.
/// A NaN parameter raises as an out-of-range one does.
void RandomPoisson(double lambda, TVec& Results);
/// Rayleigh variates of parameter b.
/// A NaN parameter raises as an out-of-range one does.
void RandomRayleigh(double b, TVec& Results);
/// Student t(v) variates.
/// Its parameters are whole numbers: no NaN reaches it.
void RandomStudent(int v, TVec& Results);
/// Uniform variates on [a, b).
/// A NaN parameter raises as an out-of-range one does.
///@{
void RandomUniform(double a, double b, TVec& Results);
void RandomUniformD(int N, TVec& Results);              ///< integers 1 ... N
void RandomWeibull(double a, double b, TVec& Results);  ///< CDF 1 - exp(-a·x^b)
///@}

// ================================================================== principal components
// Rows are observations, columns variables. Loadings (PC) are the principal directions as
// columns, in the order of decreasing eigenvalue, with the signs the SVD gives them; Eig holds the
// eigenvalues and VarPercent (when given) 100·Eig/ΣEig.

/// Whether the components come from the correlation or the covariance matrix.
enum TPCAMode { PCACorrMat, PCACovMat };

/// Components of a given covariance or correlation matrix C.
/// A NaN in C propagates to the loadings and eigenvalues.
void PCA(const TMtx& C, TMtx& PC, TVec& Eig, TVec* VarPercent);
/// Components, scores (the centred or standardised data times PC) and eigenvalues of Data.
/// A NaN in Data propagates to the loadings, scores and eigenvalues.
void PCA(const TMtx& Data, TMtx& PC, TMtx& Scores, TVec& Eig, TVec* VarPercent, TPCAMode Mode);
/// Data minus its reconstruction, in data units, from the first NumPC correlation-mode components.
/// A NaN in Data propagates to the residuals.
void PCAResiduals(const TMtx& Data, int NumPC, TMtx& Residuals);
/// Z := (Data - column means) / column standard deviations (divisor n - 1).
/// A NaN in a column propagates to that column of Z.
void ZScore(const TMtx& Data, TMtx& Z);
/// Bartlett's test of the equality of the smallest eigenvalues: Signif[j] is the significance of
/// "the p - j smallest eigenvalues are equal"; NumComp the first j whose significance exceeds
/// Alpha (p when none does).
/// A NaN in Data propagates to Signif.
void BarlettTest(const TMtx& Data, int& NumComp, TVec& Signif, TPCAMode Mode, double Alpha);

// ================================================================== full factorial designs

/// Two-level design: 2^n rows, n columns, row r spelling the binary digits of r (column 0 the
/// most significant); column n − 1 − i is scaled by (*MulVec)[i] when MulVec is given.
/// A NaN in MulVec propagates to its column.
void FullFactDesign(int n, TMtx& Design, const TVec* MulVec);
/// Mixed-level design: Π Levels rows; column p holds the levels 1 … Levels[p] (truncated),
/// column 0 changing fastest.
/// A NaN level raises "FullFactDesign : Levels must be at least 1".
void FullFactDesign(const TVec& Levels, TMtx& Design);

// ================================================================== covariance and correlation
// Rows are observations, columns variables. Divisor: True divides the sums of squares by the
// number of observations n, False by n - 1. Complex data give Hermitian results (conjugate of the
// first factor). The two-matrix overloads read each matrix, column after column, as one variable.

/// V := variance of X (Σ|x - mean|² / divisor; real also for complex X).
/// A NaN in X propagates to V.
void Covariance(const TVec& X, double& V, bool Divisor);
/// Res := 2 x 2 covariance matrix of (X, Y).
/// A NaN propagates to every entry of its variable.
void Covariance(const TVec& X, const TVec& Y, TMtx& Res, bool Divisor);
/// Res := Cols x Cols covariance matrix of the columns of A.
/// A NaN propagates to every entry of its variable.
void Covariance(const TMtx& A, TMtx& Res, bool Divisor);
/// Res := 2 x 2 covariance matrix of A and B, each read as one variable.
/// A NaN propagates to every entry of its variable.
void Covariance(const TMtx& A, const TMtx& B, TMtx& Res, bool Divisor);
/// Correlation matrices of the same three shapes (covariance with divisor n - 1, normalised).
/// A NaN propagates to every entry of its variable.
///@{
void CorrCoef(const TVec& X, const TVec& Y, TMtx& Res);
void CorrCoef(const TMtx& A, TMtx& Res);
void CorrCoef(const TMtx& A, const TMtx& B, TMtx& Res);
///@}


// ================================================================== two-sample, rank and goodness-of-fit tests
// The conventions of the one-sample tests: significance (p-value) into Signif, hrReject when it
// is ≤ Alpha (an Alpha outside (0, 1) raises), intervals lower bound first, a hypothesis type
// outside the enumeration raises. NaN data, samples too small to estimate what the test needs
// and constant samples where the statistic is 0/0 give NaN and hrNan. Complex input raises
// "<Routine>: vectors must be real". Upper tails are computed as tails, never as 1 − CDF, so
// tiny significances keep their relative precision down to about 1e-300.

/// Two-sample Student t test of mean(X) − mean(Y) = 0.
/// X, Y: the samples (each at least two values; NaN anywhere gives hrNan)
/// Result: hrReject when Signif ≤ Alpha, hrNan when Signif is NaN
/// Signif: the significance, from the Student distribution with the Welch–Satterthwaite
///                  degrees of freedom (EqualVar false) or n₁ + n₂ − 2 (EqualVar true, pooled)
/// ConfInt: the 1 − Alpha interval of mean(X) − mean(Y): two-sided for htTwoTailed,
///                  [lower, +INF] for htRightTailed, [−INF, upper] for htLeftTailed
/// EqualVar: pool the variances
/// Raises "tTest2: vectors must be real", "tTest2 :(alpha<=0) or (alpha>=1)",
/// "tTest2: hType out of range". Agrees with t.test(x, y, var.equal =) to about 1e-13.
/// A NaN in either sample gives NaN outputs and hrNan.
void tTest2(const TVec& X, const TVec& Y, THypothesisResult& Result, double& Signif, std::span<double, 2> ConfInt,
            bool EqualVar = false, THypothesisType hType = htTwoTailed, double Alpha = 0.05);

/// Mann–Whitney rank-sum test of X against Y (htRightTailed: X tends to be larger).
/// The statistic is W = (rank sum of X) − n₁(n₁ + 1)/2 over the pooled sample, ties averaged.
/// Exact null distribution when both samples have fewer than 50 values and there are no ties;
/// otherwise the normal approximation with the tie correction of the variance and a continuity
/// correction of ½ toward the centre. Raises as tTest2 does ("MannWhitney: …"). Empty samples
/// or NaN values give hrNan.
/// A NaN in either sample gives NaN and hrNan.
void MannWhitney(const TVec& X, const TVec& Y, THypothesisResult& Result, double& Signif,
                 THypothesisType hType = htTwoTailed, double Alpha = 0.05);
/// The same, also returning the statistic W.
/// A NaN in either sample gives NaN W, NaN Signif and hrNan.
void MannWhitney(const TVec& X, const TVec& Y, double& W, THypothesisResult& Result, double& Signif,
                 THypothesisType hType = htTwoTailed, double Alpha = 0.05);

/// Kruskal–Wallis rank analysis of variance: H with the tie correction, Signif its upper
/// chi-square tail with (groups − 1) degrees of freedom. Group[i] (a whole number, fractions
/// truncated) is the group of Data[i]. Fewer than two groups, all values tied, or NaN values
/// give NaN. Raises "KruskalWallis: vectors must be real",
/// "KruskalWallis: Data.Length <> Group.Length".
/// A NaN in Data gives NaN H and Signif.
void KruskalWallis(const TVec& Data, const TVec& Group, double& H, double& Signif);
/// Each column of Data one group (all of the column's values are used).
/// A NaN in Data gives NaN H and Signif.
void KruskalWallis(const TMtx& Data, double& H, double& Signif);

/// Kolmogorov–Smirnov test of X against the distribution function CDF (continuous).
/// D: sup |Fₙ − F| (htTwoTailed), sup (Fₙ − F) (htRightTailed), sup (F − Fₙ) (htLeftTailed).
/// Exact below 100 values without ties, else the limiting distribution (two-sided: Kolmogorov's
/// series; one-sided: exp(−2nD²)). Raises "KSTest: vectors must be real",
/// "KSTest: hType out of range"; an empty X or a NaN value or CDF value gives NaN.
/// A NaN in X or from CDF gives NaN D and Signif.
void KSTest(const TVec& X, const std::function<double(double)>& CDF, double& D, double& Signif,
            THypothesisType hType = htTwoTailed);
/// Two-sample Kolmogorov–Smirnov test; D as KSTest with Fₙ the distribution of X and F that of
/// Y. Exact (ties included) when n₁·n₂ < 10000, else the limiting distribution with
/// n = n₁n₂/(n₁ + n₂). Raises "KSTest2: …" as KSTest.
/// A NaN in either sample gives NaN D and Signif.
void KSTest2(const TVec& X, const TVec& Y, double& D, double& Signif, THypothesisType hType = htTwoTailed);

/// Pearson's chi-square test of independence in the r × c table Counts (r, c ≥ 2, no count
/// negative): ChiSq = Σ (O − E)²/E with E from the margins, DegF = (r − 1)(c − 1), Signif its
/// upper tail. Yates: in a 2 × 2 table each |O − E| is reduced by min(½, |O − E|). A zero margin
/// or a NaN count gives NaN. Raises "ChiSquareTest: Counts.Complex = true",
/// "ChiSquareTest: Counts must have at least 2 rows and 2 columns", "ChiSquareTest: negative count".
/// A NaN count gives NaN ChiSq and Signif.
void ChiSquareTest(const TMtx& Counts, double& ChiSq, int& DegF, double& Signif, bool Yates = false);
/// Goodness of fit of the counts Counts to the proportions P (same length ≥ 2, none negative,
/// summing to 1 within 1e-8): E = n·P, DegF = length − 1. Raises
/// "ChiSquareTest: Counts.Length <> P.Length", "ChiSquareTest: P must sum to 1".
/// A NaN in Counts or P gives NaN ChiSq and Signif.
void ChiSquareTest(const TVec& Counts, const TVec& P, double& ChiSq, int& DegF, double& Signif);

/// Fisher's exact test of a 2 × 2 table of counts (whole numbers ≥ 0), conditional on its
/// margins. htRightTailed: the odds ratio exceeds 1 (P(X ≥ a), a = Counts(0, 0));
/// htTwoTailed: the sum of the probabilities of the tables no more likely than the observed one
/// (relative tolerance 1e-7). Counts up to 1e15; the work grows with the spread of the
/// distribution, not with the counts. Raises "FisherExact: Counts must be 2 x 2",
/// "FisherExact: counts must be whole numbers >= 0", "FisherExact: hType out of range".
/// A NaN count raises "FisherExact: counts must be whole numbers >= 0".
void FisherExact(const TMtx& Counts2x2, double& Signif, THypothesisType hType = htTwoTailed);

/// Spearman's rank correlation Rho (ties averaged) and the significance of Rho ≠ 0
/// (htRightTailed: Rho > 0). Exact permutation distribution of Σd² up to 9 pairs without ties,
/// else Student's t with n − 2 degrees of freedom on Rho·√((n − 2)/(1 − Rho²)). Fewer than 3
/// pairs (2 for the exact branch), a constant sample or NaN give NaN. Raises
/// "SpearmanCorr: X.Length <> Y.Length", "SpearmanCorr: vectors must be real",
/// "SpearmanCorr: hType out of range".
/// A NaN in either sample gives NaN Rho and Signif.
void SpearmanCorr(const TVec& X, const TVec& Y, double& Rho, double& Signif, THypothesisType hType = htTwoTailed);
/// Kendall's τ_b and the significance of τ ≠ 0: exact distribution of the concordant pairs
/// below 50 pairs without ties, else the normal approximation with the tie-corrected variance of
/// S. O(n log n). Raises as SpearmanCorr ("KendallTau: …").
/// A NaN in either sample gives NaN Tau and Signif.
void KendallTau(const TVec& X, const TVec& Y, double& Tau, double& Signif, THypothesisType hType = htTwoTailed);

}  // namespace Tesmora

TESMORA_EXPORT_END
