// A wizard report as a QTextDocument.
#include <tesmora/ReportDocument.h>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace Tesmora {

QFont ReportFont(int PointSize) {
    QFont F = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    F.setStyleHint(QFont::TypeWriter);
    F.setFixedPitch(true);
    F.setPointSize(PointSize);
    F.setBold(false);
    F.setItalic(false);
    F.setUnderline(false);
    return F;
}

namespace {
// Qt's text layout counts positions in 1/64 pixel inside an int; stops stay well inside that, so a
// huge tab width or cell gives far columns, not wrapped ones.
constexpr double FarthestStop = 1 << 24;
}  // namespace

std::vector<QList<QTextOption::Tab>> ReportTabStops(const TWizardReport& Report, const QFont& Font) {
    const QFontMetricsF Metrics(Font);
    // Longest cell per column (the last cell of a line needs no room after it), per setting, in
    // characters: the report's text is ASCII in a fixed-pitch font, so a cell's width is its
    // length times the width of one character; measuring two million cells one by one would
    // cost more than building the document.
    std::vector<std::vector<std::size_t>> Longest(Report.TabSets.size());
    std::vector<std::size_t> Columns(Report.TabSets.size(), 0);
    for (const TReportLine& L : Report.Lines) {
        const int Set = Report.TabSetOf(L);
        if (Set < 0) continue;
        const std::string& T = L.Text;
        auto& N = Longest[static_cast<std::size_t>(Set)];
        std::size_t Cell = 0, Start = 0;
        for (std::size_t p = T.find('\t'); p != std::string::npos; p = T.find('\t', Start)) {
            if (N.size() <= Cell) N.resize(Cell + 1, 0);
            N[Cell] = std::max(N[Cell], p - Start);
            ++Cell;
            Start = p + 1;
        }
        if (Cell == 0) continue;
        // Cells after the last tab count only when the line ends in text.
        const std::size_t Cells = Start < T.size() ? Cell + 1 : Cell;
        Columns[static_cast<std::size_t>(Set)] = std::max(Columns[static_cast<std::size_t>(Set)], Cells);
    }
    std::vector<std::vector<double>> Need(Report.TabSets.size());
    for (std::size_t s = 0; s < Longest.size(); ++s)
        for (std::size_t Chars : Longest[s])
            Need[s].push_back(Chars > 0 ? Metrics.horizontalAdvance(QString(static_cast<qsizetype>(Chars), QLatin1Char('0'))) : 0);
    const double Gap = 2 * Metrics.horizontalAdvance(QLatin1Char(' '));  // two blanks between columns
    std::vector<QList<QTextOption::Tab>> Out(Report.TabSets.size());
    for (std::size_t s = 0; s < Report.TabSets.size(); ++s) {
        std::vector<int> Nominal;
        for (int p : Report.TabSets[s])
            if (p > 0) Nominal.push_back(p);
        std::sort(Nominal.begin(), Nominal.end());
        const double Spacing =
            Nominal.size() >= 2 ? Nominal[Nominal.size() - 1] - Nominal[Nominal.size() - 2] : (Nominal.empty() ? 70 : Nominal[0]);
        const std::size_t Count = std::max(Nominal.size(), Columns[s] > 0 ? Columns[s] - 1 : 0);
        double Start = 0;  // where the current column begins
        for (std::size_t k = 0; k < Count; ++k) {
            const double Want = k < Nominal.size() ? Nominal[k] : Start + Spacing;
            const double Room = k < Need[s].size() && Need[s][k] > 0 ? Start + Need[s][k] + Gap : 0;
            const double Pos = std::min(std::ceil(std::max(Want, Room)), FarthestStop);
            Out[s].append(QTextOption::Tab(Pos, QTextOption::LeftTab));
            Start = Pos;
        }
    }
    return Out;
}

std::unique_ptr<QTextDocument> ReportDocument(const TWizardReport& Report, const QFont& Font, QObject* Parent) {
    auto Doc = std::make_unique<QTextDocument>(Parent);
    Doc->setUndoRedoEnabled(false);
    Doc->setDefaultFont(Font);
    const auto Tabs = ReportTabStops(Report, Font);

    QTextCharFormat Plain;
    Plain.setFont(Font);
    Plain.setForeground(Qt::black);
    QTextCharFormat Title = Plain;
    QFont TitleFont = Font;
    TitleFont.setPointSize(16);
    TitleFont.setBold(true);
    TitleFont.setUnderline(true);
    Title.setFont(TitleFont);
    QTextCharFormat Section = Plain;
    Section.setFontWeight(QFont::Bold);
    Section.setFontUnderline(true);
    QTextCharFormat Header = Plain;
    Header.setForeground(Qt::blue);
    auto FormatOf = [&](TReportLineStyle S) -> const QTextCharFormat& {
        switch (S) {
            case rlTitle: return Title;
            case rlSection: return Section;
            case rlHeader: return Header;
            case rlText: break;
        }
        return Plain;
    };

    QTextCursor Cursor(Doc.get());
    Cursor.beginEditBlock();
    const std::size_t n = Report.Lines.size();
    std::size_t i = 0;
    QString Run;
    while (i < n) {
        // A run of lines of one style and one tab setting goes in with one insertion.
        const TReportLine& First = Report.Lines[i];
        const int Set = Report.TabSetOf(First);
        std::size_t j = i;
        Run.clear();
        while (j < n && Report.Lines[j].Style == First.Style && Report.TabSetOf(Report.Lines[j]) == Set) {
            if (j > i) Run += QLatin1Char('\n');
            Run += QString::fromStdString(Report.Lines[j].Text);
            ++j;
        }
        if (i > 0) Cursor.insertBlock();
        QTextBlockFormat Block;
        if (Set >= 0) Block.setTabPositions(Tabs[static_cast<std::size_t>(Set)]);
        Cursor.setBlockFormat(Block);
        Cursor.setBlockCharFormat(FormatOf(First.Style));
        Cursor.insertText(Run, FormatOf(First.Style));
        i = j;
    }
    Cursor.endEditBlock();
    return Doc;
}

}  // namespace Tesmora
