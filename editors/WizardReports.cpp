// The wizards' text reports: building them from the components, and writing them as text and HTML.
//
// The numbers come from the same routines the components and the statistics library export:
// column means, standard deviations (divisor n - 1), minima and maxima of the data, CorrCoef or
// Covariance (divisor n - 1) and the determinant of that matrix, BarlettTest at alpha 0.05, the
// component's eigenvalues, loadings, scores, coefficients, intervals, residuals and statistics,
// and the residuals' autocorrelation (AutoCorrNormal) scaled by their sum of squares.
#include <tesmora/WizardReports.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include <tesmora/Math387.h>
#include <tesmora/MtxPCA.h>
#include <tesmora/MtxRegression.h>
#include <tesmora/NumberFormat.h>
#include <tesmora/Pellaro.h>
#include <tesmora/Statistics.h>
#include <tesmora/Strings.h>

namespace Tesmora {

namespace {

// The patterns of the matrix sections written through ValuesToStrings.
constexpr const char* ImFormat = "+0.###i;-0.###i";
// Fixed pattern for eigenvectors and scores, used whatever NumberFormat the options hold. The
// leading space of the positive part takes the place of the minus sign, so 0.5 and -0.5 become "
// 0.5" and "-0.5" and their digits line up.
constexpr const char* ComponentFormat = " 0.###;-0.###";

// Turns each matrix row into one report line with tabs between the values. The lines take the tab
// set in force, so the caller sets the stops for the matrix width first.
void AddMatrix(TWizardReport& Report, const TMtx& M, const std::string& Format) {
    TStringList Lines;
    M.ValuesToStrings(Lines, "\t", Format, ImFormat);
    Report.Lines.reserve(Report.Lines.size() + static_cast<std::size_t>(Lines.Count()));
    for (int i = 0; i < Lines.Count(); ++i) Report.Add(Lines.Get(i));
}

// "Name\tmean\tstd\tmin\tmax" of one variable.
std::string StatsLine(const std::string& Name, const TVec& V, const std::string& Fmt) {
    double Mean = NAN;
    double Std = NAN;
    if (V.Length() > 0) {
        Mean = V.Mean();
        // With the divisor n - 1 a single value has no standard deviation, so NaN is passed on
        // instead of a division by zero.
        Std = V.Length() > 1 ? V.StdDev(Mean) : NAN;
    }
    return Name + "\t" + FormatFloat(Fmt, Mean) + "\t" + FormatFloat(Fmt, Std) + "\t" + FormatFloat(Fmt, V.Min()) +
           "\t" + FormatFloat(Fmt, V.Max());
}

void AddColumnStats(TWizardReport& Report, const TMtx& Data, const std::string& Fmt) {
    TVecTemp Col;
    for (int j = 0; j < Data.Cols(); ++j) {
        Col->GetCol(Data, j);
        Report.Add(StatsLine("A column " + std::to_string(j), *Col, Fmt));
    }
}

}  // namespace

namespace {
// What the report of a component that holds no results says in place of zeros dressed as results.
const char* const NotComputed = "Not computed: the component holds no results (call Recalc first).";
}  // namespace

// ---------------------------------------------------------------- the report model

void TWizardReport::SetTabStops(int Count, int TabWidth) {
    // Stops are multiples of the width starting at 0: Count = 4 and TabWidth = 80 give 0, 80, 160,
    // 240. A negative Count is raised to 0 for the reserve, where it would otherwise convert to a
    // huge size, and yields an empty set.
    std::vector<int> Stops;
    Stops.reserve(static_cast<std::size_t>(std::max(Count, 0)));
    // In 64 bits and held inside [0, INT_MAX]: a huge width gives far stops, never wrapped ones.
    for (int i = 0; i < Count; ++i)
        Stops.push_back(static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(i) * TabWidth, 0, INT_MAX)));
    SetTabStopsAt(std::move(Stops));
}

// Gives -1 for a line without a tab set and for an index outside TabSets, so callers can use any
// result of 0 or more as an index without another check.
int TWizardReport::TabSetOf(const TReportLine& Line) const noexcept {
    return Line.TabSet >= 0 && static_cast<std::size_t>(Line.TabSet) < TabSets.size() ? Line.TabSet : -1;
}

// Appends a set and never replaces one: lines added earlier keep the index of their own set, and
// only later lines use the new one.
void TWizardReport::SetTabStopsAt(std::vector<int> Positions) { TabSets.push_back(std::move(Positions)); }

// The line remembers the newest tab set by index. Before the first SetTabStops the list is empty
// and the index becomes 0 - 1 = -1, meaning no set. This is why each section sets its stops before
// adding its tabbed lines.
void TWizardReport::Add(std::string Text, TReportLineStyle Style) {
    Lines.push_back(TReportLine{std::move(Text), Style, static_cast<int>(TabSets.size()) - 1});
}

void TWizardReport::AddLines(const std::vector<std::string>& Texts) {
    for (const std::string& S : Texts) Add(S);
}

std::vector<std::string> TWizardReport::Texts() const {
    std::vector<std::string> Out;
    Out.reserve(Lines.size());
    for (const TReportLine& L : Lines) Out.push_back(L.Text);
    return Out;
}

// Compares the whole text, case and tabs included, and returns the first match, or -1 when no line
// is equal.
int TWizardReport::IndexOf(const std::string& Text) const {
    for (std::size_t i = 0; i < Lines.size(); ++i)
        if (Lines[i].Text == Text) return static_cast<int>(i);
    return -1;
}

// Splits at tabs and keeps empty cells in the middle: "a\t\tb" gives "a", "" and "b". The result
// holds at least one cell, even for an empty line, and callers count on that.
std::vector<std::string> ReportCells(const std::string& Line) {
    std::vector<std::string> Cells;
    std::size_t Start = 0;
    while (true) {
        const std::size_t Tab = Line.find('\t', Start);
        if (Tab == std::string::npos) {
            // A tab at the very end opens no further cell, so "a\t" gives just "a"; the
            // Cells.empty() test is what still gives an empty line its one cell.
            if (Start < Line.size() || Cells.empty()) Cells.push_back(Line.substr(Start));
            break;
        }
        Cells.push_back(Line.substr(Start, Tab - Start));
        Start = Tab + 1;
    }
    return Cells;
}

// ---------------------------------------------------------------- PCA

TWizardReport PCAReport(const TMtxPCA& PCA, const TPCAReportOptions& Options) {
    const std::string& Fmt = Options.NumberFormat;
    const TMtx& Data = PCA.Data();
    TWizardReport R;
    R.Add("Principal Components Analysis", rlTitle);
    if (PCA.RowsLeftOut() > 0) R.Add(MissingRowsNote(PCA.RowsLeftOut()));
    R.Add("");
    // The title and the note on left-out rows appear in either case; everything that reads results
    // comes after this return.
    if (!PCA.Computed()) {
        R.Add(NotComputed);
        return R;
    }
    R.Add("");

    if (Options.DescStat) {
        R.SetTabStops(5, Options.TabWidth);
        R.Add("Descriptive Statistics", rlSection);
        R.Add("Variable\tMean\tStd.Dev.\tMin\tMax", rlHeader);
        AddColumnStats(R, Data, Fmt);
        R.Add("");
    }

    if (Options.CorrMtx) {
        R.SetTabStops(Data.Cols(), Options.TabWidth);
        TMtxTemp M;
        // The matrix is computed again from the data, of the kind the component's mode names, so
        // that the printed matrix matches the analysis.
        if (PCA.PCAMode() == PCACorrMat) {
            R.Add("Correlation matrix", rlSection);
            CorrCoef(Data, *M);
        } else {
            R.Add("Covariance matrix", rlSection);
            Covariance(Data, *M, false);
        }
        AddMatrix(R, *M, Fmt);
        R.Add("");
        // The determinant overwrites the matrix: taken after it was written.
        const double Det = M->Rows() > 0 && M->Rows() == M->Cols() ? M->Determinant() : NAN;
        // Uncorrelated columns give a correlation matrix with determinant 1 and so a logarithm of
        // 0; the closer the columns come to being dependent, the further the value falls below 0.
        // A determinant of exactly 0 gives minus infinity.
        R.Add("Ln(R) = " + FormatFloat(Fmt, std::log(Det)));
        R.Add("");
    }

    if (Options.Barlett) {
        R.Add("Barlett test for dimensionality of data", rlSection);
        int NumComp = 0;
        TVecTemp Signif;
        BarlettTest(Data, NumComp, *Signif, PCA.PCAMode(), 0.05);
        // This line has no tab, so it does not matter that the stops for the table are set only
        // after it.
        R.Add("Barlett test (Alpha = 0.05 ) = " + std::to_string(NumComp));
        R.SetTabStops(2, Options.TabWidth);
        R.Add("Variable\tSignif. probability", rlHeader);
        for (int i = 0; i < Signif->Length(); ++i)
            R.Add(std::to_string(i) + "\t" + FormatSignificance(Fmt, Signif->Values()[i]));
        R.Add("");
    }

    if (Options.EigValues) {
        R.Add("Eigenvalues", rlSection);
        R.SetTabStops(3, Options.TabWidth);
        R.Add("Variable\tEigenvalue\tPercentage", rlHeader);
        const TVec& Eig = PCA.EigValues();
        const TVec& Pct = PCA.TotalVarPct();
        for (int i = 0; i < Eig.Length(); ++i) {
            // The two vectors are read side by side; a percentage without a partner is passed as
            // NaN instead of reading past the end.
            const double P = i < Pct.Length() ? Pct.Values()[i] : NAN;
            R.Add(std::to_string(i) + "\t" + FormatFloat(Fmt, Eig.Values()[i]) + "\t" + FormatFloat(Fmt, P));
        }
        R.Add("");
    }

    if (Options.PrinComp) {
        R.Add("Principal components (Eigenvectors)", rlSection);
        R.SetTabStops(Data.Cols(), Options.TabWidth);
        AddMatrix(R, PCA.PC(), ComponentFormat);
        R.Add("");
    }

    if (Options.ZScores) {
        R.Add("Z Scores", rlSection);
        // The stops follow the width of the score matrix itself, which need not equal the number
        // of data columns.
        R.SetTabStops(PCA.ZScores().Cols(), Options.TabWidth);
        AddMatrix(R, PCA.ZScores(), ComponentFormat);
        R.Add("");
    }
    return R;
}

// ---------------------------------------------------------------- multiple linear regression

TWizardReport MulLinRegReport(const TMtxMulLinReg& Reg, const TMulLinRegReportOptions& Options) {
    const std::string& Fmt = Options.NumberFormat;
    // Only references are taken here; their values are read after the Computed test below.
    const TRegResultClass& Res = *Reg.RegressResult();
    const TRegStatsClass& Stats = *Reg.RegressStatistics();
    TWizardReport R;
    R.Add("Multiple linear regression", rlTitle);
    if (Reg.RowsLeftOut() > 0) R.Add(MissingRowsNote(Reg.RowsLeftOut()));
    R.Add("");
    if (!Reg.Computed()) {
        R.Add(NotComputed);
        return R;
    }
    R.Add("");

    if (Options.RegCoeff) {
        R.SetTabStops(5, Options.TabWidth);
        R.Add("Regression coefficients", rlSection);
        // Alpha is the error share, so 0.05 gives (1 - 0.05) * 100 and the heading "95.00 %".
        const std::string c = FormatFloat("0.00 %", (1 - Reg.Alpha()) * 100);
        R.Add("Independent\tRegression\tStandard\tLower\tUpper", rlHeader);
        // Second row of a two-row heading. It shares the tab set of the row above and of the
        // values below, so all of them line up as one table.
        R.Add("variable\tcoefficient\tdeviation\t" + c + " CI" + "\t" + c + " CI", rlHeader);
        const TVec& B = Res.B();
        const TVec& S = Res.BStdDev();
        const TMtx& CI = Res.BConfInt();
        for (int i = 0; i < B.Length(); ++i) {
            const double Sd = i < S.Length() ? S.Values()[i] : NAN;
            // The bounds are read as elements 0 and 1 of row i, which needs that row, two columns
            // and real values; otherwise both bounds are passed as NaN.
            const bool HasCI = i < CI.Rows() && CI.Cols() >= 2 && !CI.Complex();
            R.Add("Variable " + std::to_string(i) + "\t" + FormatFloat(Fmt, B.Values()[i]) + "\t" + FormatFloat(Fmt, Sd) +
                  "\t" + FormatFloat(Fmt, HasCI ? CI.Values(i)[0] : NAN) + "\t" +
                  FormatFloat(Fmt, HasCI ? CI.Values(i)[1] : NAN));
        }
        R.Add("");
    }

    if (Options.CoeffTests) {
        // Each coefficient against 0: the columns of a regression summary.
        R.SetTabStops(5, Options.TabWidth);
        // Read again here because each section can be switched on without the others.
        const TVec& B = Res.B();
        const TVec& S = Res.BStdDev();
        R.Add("Coefficient t tests", rlSection);
        R.Add("Independent\tEstimate\tStd. Error\tt value\tPr(>|t|)", rlHeader);
        const TVec& T = Res.TValues();
        const TVec& P = Res.Signif();
        for (int i = 0; i < B.Length(); ++i) {
            const double Sd = i < S.Length() ? S.Values()[i] : NAN;
            R.Add("Coefficient " + std::to_string(i) + "\t" + FormatFloat(Fmt, B.Values()[i]) + "\t" + FormatFloat(Fmt, Sd) +
                  "\t" + FormatFloat(Fmt, i < T.Length() ? T.Values()[i] : NAN) + "\t" +
                  FormatSignificance(Fmt, i < P.Length() ? P.Values()[i] : NAN));
        }
        R.Add("");
    }

    if (Options.Res) {
        R.SetTabStops(3, Options.TabWidth);
        R.Add("Residuals", rlSection);
        R.Add("Actual\tPredicted\tResidual", rlHeader);
        const TVec& Y = Reg.Y();
        const TVec& YC = Res.YCalc();
        const TVec& E = Res.Residuals();
        // Only rows present in all three vectors are printed: lengths 12, 10 and 10 give 10 rows.
        const int n = std::min({Y.Length(), YC.Length(), E.Length()});
        R.Lines.reserve(R.Lines.size() + static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            R.Add(FormatFloat(Fmt, Y.Values()[i]) + "\t" + FormatFloat(Fmt, YC.Values()[i]) + "\t" +
                  FormatFloat(Fmt, E.Values()[i]));
        R.Add("");
    }

    if (Options.RegStats) {
        // One explicit stop in place of multiples of TabWidth, as each line is a label followed by
        // a single value.
        R.SetTabStopsAt({100});
        R.Add("Basic regression statistics", rlSection);
        R.Add("Residuals variance : \t" + FormatFloat(Fmt, Stats.ResidualVar()));
        R.Add("R squared : \t" + FormatFloat(Fmt, Stats.R2()));
        R.Add("Adjusted R squared :\t" + FormatFloat(Fmt, Stats.AdjustedR2()));
        R.Add("F value : \t" + FormatFloat(Fmt, Stats.F()));
        R.Add("Probability of F : \t" + FormatSignificance(Fmt, Stats.SignifProb()));
        R.Add("");
    }

    if (Options.DescStat) {
        R.SetTabStops(5, Options.TabWidth);
        R.Add("Descriptive Statistics", rlSection);
        R.Add("Variable\tMean\tStd.Dev.\tMin\tMax", rlHeader);
        // The columns of A come first and Y last, the same order as in the correlation matrix
        // below.
        AddColumnStats(R, Reg.A(), Fmt);
        R.Add(StatsLine("Y column", Reg.Y(), Fmt));
        R.Add("");
    }

    if (Options.Corr) {
        R.Add("Correlation matrix", rlSection);
        const TMtx& A = Reg.A();
        TMtxTemp M;
        TMtxTemp C;
        // One column more than A, for Y: with three columns in A the result is 4 x 4, and its row
        // and column 3 hold the correlations with Y.
        M->Size(A.Rows(), A.Cols() + 1, false);
        if (A.Rows() > 0) {
            M->Copy(A, 0, 0, 0, 0, A.Rows(), A.Cols());
            // Y beside A; a Y of another length leaves the rest of the column at zero.
            TVecTemp Y;
            Y->Size(A.Rows(), false);
            Y->SetZero();
            const int n = std::min(A.Rows(), Reg.Y().Length());
            if (n > 0) Y->Copy(Reg.Y(), 0, 0, n);
            M->SetCol(*Y, A.Cols());
        }
        // Has to follow the sizing of M, whose width gives the number of stops.
        R.SetTabStops(M->Cols(), Options.TabWidth);
        CorrCoef(*M, *C);
        AddMatrix(R, *C, Fmt);
        R.Add("");
    }

    if (Options.SerCorr) {
        R.SetTabStops(2, Options.TabWidth);
        R.Add("Serial correlation (up to 10th lag)", rlSection);
        R.Add("Lag\tCorrelation", rlHeader);
        const TVec& E = Res.Residuals();
        // Eleven entries are lags 0 to 10. Five residuals allow only lags 0 to 4, of which 1 to 4
        // are printed.
        const int L = std::min(E.Length(), 11);
        TVecTemp W;
        if (L > 0) {
            W->AutoCorrNormal(E, L);
            // The squared norm is the sum of squares, which is also the lag 0 entry, so scaling
            // turns that entry into 1. Residuals 1, -1, 1, -1 have the sum 4 and the lag 1 product
            // -3, giving -0.75.
            const double SS = E.NormL2();
            W->Scale(1 / (SS * SS));
        } else {
            W->Size(0, false);
        }
        // Starts at 1 because lag 0 is the correlation of the residuals with themselves.
        for (int k = 1; k < W->Length(); ++k) R.Add(std::to_string(k) + "\t" + FormatFloat(Fmt, W->Values()[k]));
        // Needs at least lag 1, so a single residual prints neither value. For 1, -1, 1, -1 the
        // statistic is 12 / 4 = 3 and the approximation 2 * 1.75 = 3.5; the end terms (1 + 1) / 4
        // make up the difference.
        if (W->Length() > 1) {
            R.Add("");
            R.Add("Durbin-Watson value : " + FormatFloat(Fmt, DurbinWatson(E)));
            // The lag-1 approximation the statistic is often quoted by; it differs from it by
            // the end terms (e₁² + eₙ²)/Σe².
            R.Add("2(1 - lag 1 correlation) : " + FormatFloat(Fmt, (1 - W->Values()[1]) * 2));
        }
        R.Add("");
    }
    return R;
}

// ---------------------------------------------------------------- plain text and HTML

namespace {

// A tab group: a run of consecutive tabbed lines of one tab setting. Columns line up inside a
// group only, so one long cell widens its own table and not every line of the report.
bool Tabbed(const TWizardReport& Report, const TReportLine& L) {
    // A tabbed line without a valid tab set does not count, so ReportToText writes it with its
    // tabs as they are.
    return Report.TabSetOf(L) >= 0 && L.Text.find('\t') != std::string::npos;
}

// Widest cell of every column but the last one of each line of the group [First, Last).
std::vector<std::size_t> ColumnWidths(const TWizardReport& Report, std::size_t First, std::size_t Last) {
    std::vector<std::size_t> W;
    for (std::size_t i = First; i < Last; ++i) {
        const std::vector<std::string> Cells = ReportCells(Report.Lines[i].Text);
        if (W.size() < Cells.size()) W.resize(Cells.size(), 0);
        // The last cell of a line has nothing to its right and is never padded, so it must not
        // widen its column. The lines "a\tlong" and "abc\tx\ty" give the widths 3, 1 and 0.
        for (std::size_t k = 0; k + 1 < Cells.size(); ++k) W[k] = std::max(W[k], Cells[k].size());
    }
    return W;
}

}  // namespace

std::string ReportToText(const TWizardReport& Report) {
    std::string Out;
    const std::size_t n = Report.Lines.size();
    // The header has no increment: a plain line steps by one, and a group moves i to its end while
    // it is written.
    for (std::size_t i = 0; i < n;) {
        const TReportLine& L = Report.Lines[i];
        if (!Tabbed(Report, L)) {
            Out += L.Text;
            Out += '\n';
            ++i;
            continue;
        }
        // Looks ahead to the end of the group first, because the widths must be known before its
        // first line is written. A plain line or another tab set ends the group.
        std::size_t End = i + 1;
        while (End < n && Tabbed(Report, Report.Lines[End]) && Report.Lines[End].TabSet == L.TabSet) ++End;
        const std::vector<std::size_t> W = ColumnWidths(Report, i, End);
        for (; i < End; ++i) {
            const std::vector<std::string> Cells = ReportCells(Report.Lines[i].Text);
            for (std::size_t k = 0; k < Cells.size(); ++k) {
                Out += Cells[k];
                // Pads to the column width plus two spaces: "a" in a column of width 3 is followed
                // by four. The subtraction cannot go below zero, since ColumnWidths took in this
                // same cell.
                if (k + 1 < Cells.size()) Out.append(W[k] + 2 - Cells[k].size(), ' ');
            }
            Out += '\n';
        }
    }
    return Out;
}

// Works in one pass over the input, so the ampersands it writes are not escaped again. Both kinds
// of quote are replaced too, which lets the result stand inside an attribute value. Other bytes,
// UTF-8 sequences included, pass unchanged.
std::string HtmlEscape(const std::string& Text) {
    std::string Out;
    Out.reserve(Text.size());
    for (char c : Text) {
        switch (c) {
            case '&': Out += "&amp;"; break;
            case '<': Out += "&lt;"; break;
            case '>': Out += "&gt;"; break;
            case '"': Out += "&quot;"; break;
            case '\'': Out += "&#39;"; break;
            default: Out += c;
        }
    }
    return Out;
}

std::string ReportHtmlBody(const TWizardReport& Report) {
    std::string Out;
    bool InTable = false;
    // Add numbers tab sets from -1 up, so -2 matches no line it made and stands for no table.
    int TableSet = -2;
    // Does nothing when no table is open, so it can be called before every plain line and once
    // more at the end.
    auto CloseTable = [&] {
        if (InTable) Out += "</table>\n";
        InTable = false;
    };
    for (const TReportLine& L : Report.Lines) {
        const bool Tabbed = L.Text.find('\t') != std::string::npos;
        // A change of tab set between two tabbed lines also closes the table, so two sections in a
        // row do not share column widths.
        if (!Tabbed || L.TabSet != TableSet) CloseTable();
        // Any tab makes a table row here, with or without a tab set. The stop positions themselves
        // are not used; the browser sizes the columns.
        if (Tabbed) {
            if (!InTable) {
                Out += "<table>\n";
                InTable = true;
                TableSet = L.TabSet;
            }
            const bool Header = L.Style == rlHeader;
            const char* Cell = Header ? "th" : "td";
            Out += Header ? "<tr class=\"header\">" : "<tr>";
            for (const std::string& C : ReportCells(L.Text)) {
                Out += '<';
                Out += Cell;
                Out += '>';
                Out += HtmlEscape(C);
                Out += "</";
                Out += Cell;
                Out += '>';
            }
            Out += "</tr>\n";
            continue;
        }
        // Forgets the set, so a later tabbed line starts afresh after this paragraph or heading.
        TableSet = -2;
        switch (L.Style) {
            case rlTitle: Out += "<h1>" + HtmlEscape(L.Text) + "</h1>\n"; break;
            case rlSection: Out += "<h2>" + HtmlEscape(L.Text) + "</h2>\n"; break;
            case rlHeader: Out += "<p class=\"header\">" + HtmlEscape(L.Text) + "</p>\n"; break;
            case rlText:
                // An empty paragraph would collapse to no height; the non-breaking space keeps the
                // blank line visible.
                Out += L.Text.empty() ? std::string("<p>&nbsp;</p>\n") : "<p>" + HtmlEscape(L.Text) + "</p>\n";
                break;
        }
    }
    // A report can end on a table row, with no plain line after it to close the table.
    CloseTable();
    return Out;
}

std::string HtmlPage(const std::string& Title, const std::string& Body) {
    // Title is plain text and is escaped here, while Body goes in unchanged and has to be finished
    // HTML already. Both must be UTF-8, as the page declares. The style's white-space: pre keeps
    // the leading spaces that align positive numbers with negative ones.
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + HtmlEscape(Title) +
           "</title>\n<style>\n"
           "body { font-family: monospace; color: black; font-weight: normal; }\n"
           "h1 { font-size: 16pt; font-weight: bold; text-decoration: underline; }\n"
           "h2 { font-size: 1em; font-weight: bold; text-decoration: underline; margin: 0; }\n"
           "p { margin: 0; white-space: pre; }\n"
           "table { border-collapse: collapse; }\n"
           "td, th { text-align: left; font-weight: normal; padding: 0 1.5em 0 0; white-space: pre; }\n"
           ".header { color: blue; }\n"
           "img { display: block; margin: 1em 0; }\n"
           "</style>\n</head>\n<body>\n" +
           Body + "</body>\n</html>\n";
}

std::string ReportToHtml(const TWizardReport& Report) {
    // The first line serves twice, as the page title and again as the first element of the body; a
    // report without lines gets the title "Report" and an empty body.
    return HtmlPage(Report.Lines.empty() ? std::string("Report") : Report.Lines.front().Text, ReportHtmlBody(Report));
}

}  // namespace Tesmora
