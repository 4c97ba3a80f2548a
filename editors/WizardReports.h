// The text reports of the analysis wizards, as plain data a program can use without a window.
//
// A report is a list of lines, each with its style (the report's title, a section title, a
// column header, or ordinary text) and the tab stops in force for it, in pixels, as the wizard's
// rich-text control sets them. Columns inside a line are separated by tabs. PCAReport and
// MulLinRegReport build the report of a computed component from the options the wizard's pages
// hold; they are the same calls the wizards make, so a report written to a file carries the
// numbers the window shows. ReportToText and ReportToHtml write one report's lines again as
// aligned plain text and as an HTML page (tables for the tabbed lines, the title 16 pt bold
// underlined, section titles bold underlined, headers blue, fixed pitch).
//
// Nothing here uses Qt; ReportDocument.h turns a report into the QTextDocument a wizard shows.
// A component that left rows out for missing values (MissingValues = mvOmitRows) gets the line
// "3 rows with missing values left out" under the title.
// Every number goes through the report's number format (FormatFloat patterns); values the
// analysis could not give are written as "NAN" or "INF".
#pragma once

#include <string>
#include <vector>

#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

class TMtxPCA;
class TMtxMulLinReg;

/// The style of a report line: text, title, section title or table header.
enum TReportLineStyle { rlText, rlTitle, rlSection, rlHeader };

/// One line of a wizard report, with its style and tab setting.
struct TReportLine {
    std::string Text;
    TReportLineStyle Style = rlText;
    int TabSet = -1;  ///< index into TWizardReport::TabSets; -1 (or any index it lacks): no tab stops
};

/// A wizard's report: styled lines and their tab settings.
class TWizardReport {
public:
    std::vector<TReportLine> Lines;
    /// Tab-stop positions in pixels, one list per setting made while the report was built.
    std::vector<std::vector<int>> TabSets;

    /// Count stops, the first at 0 and every further one TabWidth to the right of the previous;
    /// positions beyond INT_MAX (or below 0) are held there.
    void SetTabStops(int Count, int TabWidth);
    /// Stops at the positions given.
    ///@{
    void SetTabStopsAt(std::vector<int> Positions);
    void Add(std::string Text, TReportLineStyle Style = rlText);
    ///@}
    /// Adds one line per string of Lines (text style).
    void AddLines(const std::vector<std::string>& Lines);

    int Count() const noexcept { return static_cast<int>(Lines.size()); }
    /// The tab setting a line is written with.
    /// Line: a line of this report (or any line).
    /// Returns Line.TabSet when it indexes TabSets, else -1 (the line has no tab stops).
    int TabSetOf(const TReportLine& Line) const noexcept;
    /// The line texts in order.
    std::vector<std::string> Texts() const;
    /// Index of the first line whose text is Text, or -1.
    int IndexOf(const std::string& Text) const;
};

/// The check boxes of the PCA wizard's report page and the wizard's number format and tab width.
struct TPCAReportOptions {
    bool DescStat = true;
    bool CorrMtx = true;
    bool EigValues = true;
    bool PrinComp = true;
    bool ZScores = true;
    bool Barlett = true;
    std::string NumberFormat = "0.0000";
    int TabWidth = 70;
};

/// The check boxes of the regression wizard's report page, its number format and tab width.
struct TMulLinRegReportOptions {
    bool Corr = true;
    bool DescStat = true;
    bool RegCoeff = true;
    bool Res = true;
    bool RegStats = true;
    bool SerCorr = true;
    /// The "Coefficient t tests" section: estimate, standard error, t value and Pr(>|t|) of each
    /// coefficient.
    ///@{
    bool CoeffTests = true;
    std::string NumberFormat = "0.0000";
    int TabWidth = 70;
    ///@}
};

/// The report of a computed TMtxPCA (raw data in Data; results of its last Recalc): the title,
/// then descriptive statistics, the correlation or covariance matrix with ln of its determinant,
/// Bartlett's test, eigenvalues, principal components and Z scores, each when its option is set.
/// Errors of the routines it calls propagate. A component that holds no results (Computed false)
/// gives the title and the line "Not computed: the component holds no results (call Recalc first).".
TWizardReport PCAReport(const TMtxPCA& PCA, const TPCAReportOptions& Options);

/// The report of a computed TMtxMulLinReg: the title, then coefficients with their intervals,
/// residuals, basic regression statistics, descriptive statistics, the correlation matrix of
/// [A | Y] and the serial correlation of the residuals with the Durbin-Watson value, each when its
/// option is set. Errors of the routines it calls propagate. A component that holds no results
/// gives the title and the "Not computed: ..." line as PCAReport does.
TWizardReport MulLinRegReport(const TMtxMulLinReg& Reg, const TMulLinRegReportOptions& Options);

/// The report as plain text: one line per report line, LF-terminated, the tab-separated cells
/// padded with blanks so that every column of a tab group (a run of consecutive tabbed lines of one
/// tab setting) lines up; a long cell widens its own group only.
std::string ReportToText(const TWizardReport& Report);
/// The report's lines as an HTML fragment: the title as \<h1\>, every section title as \<h2\>, each
/// run of tabbed lines of one tab setting as a \<table\> (header lines as rows of \<th\> with class
/// "header"), the other lines as \<p\>. Text is escaped.
std::string ReportHtmlBody(const TWizardReport& Report);
/// A whole HTML page around Body, with the report styles; Title goes into \<title\>.
std::string HtmlPage(const std::string& Title, const std::string& Body);
/// HtmlPage of the report's body, titled by the report's first line.
std::string ReportToHtml(const TWizardReport& Report);
/// Text with &, <, >, " and ' escaped for HTML.
std::string HtmlEscape(const std::string& Text);

/// The cells of a report line (split at tabs; a trailing tab ends the last cell).
std::vector<std::string> ReportCells(const std::string& Line);

}  // namespace Tesmora

TESMORA_EXPORT_END
