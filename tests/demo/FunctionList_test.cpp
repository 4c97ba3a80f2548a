// The function list: reading List_Functions.txt into the grid, the page, and the generated file.
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolTip>

#include <array>
#include <map>
#include <set>

#include "InfoPages.h"
#include "Main.h"
#include "VelmoraTest.h"

namespace Tesmora {
namespace {

using Testing::VelmoraTest;

struct TListCase {
    const char* Name;
    const char* FileText;  // nullptr: no file
    int Count;
    std::vector<std::array<std::string, 3>> Rows;  // data rows, after the header: unit, name, description
};

void PrintTo(const TListCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FunctionListFileTest : public ::testing::TestWithParam<TListCase> {};

TEST_P(FunctionListFileTest, FillsTheGrid) {
    const TListCase& Case = GetParam();
    QTemporaryDir Dir;
    const std::string Path = Dir.filePath("List_Functions.txt").toStdString();
    if (Case.FileText != nullptr) {
        QFile File(QString::fromStdString(Path));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Case.FileText);
    }
    TStringGrid Grid(2, 5);
    Grid.SetCell(0, 3, "stale");
    EXPECT_EQ(FillFunctionList(Grid, Path), Case.Count);
    ASSERT_EQ(Grid.RowCount(), static_cast<int>(Case.Rows.size()) + 1);
    ASSERT_EQ(Grid.ColCount(), 3);
    EXPECT_EQ(Grid.Cells(0, 0), "Unit");
    EXPECT_EQ(Grid.Cells(1, 0), "Name");
    EXPECT_EQ(Grid.Cells(2, 0), "Description");
    EXPECT_EQ(Grid.FixedRows(), Case.Rows.empty() ? 0 : 1);
    for (std::size_t k = 0; k < Case.Rows.size(); ++k)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(Grid.Cells(c, static_cast<int>(k) + 1), Case.Rows[k][static_cast<std::size_t>(c)])
                << "row " << k + 1 << " column " << c;
}

const TListCase ListCases[] = {
    {"MissingFile", nullptr, 0, {}},
    // An empty file has no row to scroll: the header stays a plain row instead of failing.
    {"EmptyFile", "", 0, {}},
    {"UnitNameDescription", "Statistics\tMean\tarithmetic mean\n", 1, {{"Statistics", "Mean", "arithmetic mean"}}},
    {"TrailingEmptyLine", "Statistics\tMean\tarithmetic mean\n\n", 1,
     {{"Statistics", "Mean", "arithmetic mean"}, {"", "", ""}}},
    {"FurtherTabsStayInDescription", "a\tb\tc\td\n", 1, {{"a", "b", "c\td"}}},
    {"OneTabHasNoUnit", "name\tdescription\n", 1, {{"", "name", "description"}}},
    {"LineWithoutTab", "no tab here\n", 1, {{"", "", "no tab here"}}},
    {"NameWithoutDescription", "unit\tname\t\n", 0, {{"unit", "name", ""}}},
    {"CrLfAndNoFinalBreak", "u\ta\tone\r\nu\tb\ttwo", 2, {{"u", "a", "one"}, {"u", "b", "two"}}},
};

INSTANTIATE_TEST_SUITE_P(Files, FunctionListFileTest, ::testing::ValuesIn(ListCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

class FunctionListPageTest : public VelmoraTest {};

TEST_F(FunctionListPageTest, CountsTheGeneratedList) {
    TfrmListFunc Page;
    const TStringGrid& Grid = Page.StringGrid1->Grid();
    int Described = 0;
    for (int r = 1; r < Grid.RowCount(); ++r) Described += Grid.Cells(2, r).empty() ? 0 : 1;
    EXPECT_GT(Described, 50);
    EXPECT_EQ(Page.Label1->text(),
              QStringLiteral("Function list: Count = %1  (not counting overloaded functions)").arg(Described));
    EXPECT_EQ(Grid.ColCount(), 3);
    EXPECT_EQ(Grid.FixedRows(), 1);
    EXPECT_EQ(Grid.FixedCols(), 0);
}

// The list the build generates from the headers: every routine once, with its unit, and a
// description a reader can use.
TEST_F(FunctionListPageTest, GeneratedListDescribesEveryRoutine) {
    TStringGrid Grid(2, 1);
    FillFunctionList(Grid, "List_Functions.txt");
    std::set<std::pair<std::string, std::string>> Names;
    std::map<std::string, std::string> Descriptions;
    for (int r = 1; r < Grid.RowCount(); ++r) {
        const std::string Unit = Grid.Cells(0, r), Name = Grid.Cells(1, r), Description = Grid.Cells(2, r);
        SCOPED_TRACE(Unit + " " + Name);
        EXPECT_FALSE(Unit.empty());
        EXPECT_FALSE(Name.empty());
        EXPECT_FALSE(Description.empty());
        EXPECT_TRUE(Names.insert({Unit, Name}).second) << "listed twice";
        // Escapes of the header's string literals are undone; a unit's name says nothing.
        EXPECT_EQ(Description.find("\\\""), std::string::npos) << Description;
        EXPECT_NE(Description, Unit);
        Descriptions[Unit + " " + Name] = Description;
    }
    for (const char* Name : {"Math387 ERaise", "Pellaro CreateIt", "Probabilities NormalCDFInv", "Optimization Simplex"})
        EXPECT_TRUE(Descriptions.count(Name)) << Name;
    EXPECT_EQ(Descriptions["ComponentStream ComponentFromText"],
              "Reads one component, with the components it owns, from the text of its stream");
    EXPECT_EQ(Descriptions["ComponentStream SaveComponentToFile"], "Writes the stream of Component into the file FileName");
    EXPECT_EQ(Descriptions["Probabilities NormalCCDF"], "Upper tail P(X > x) (complementary CDF) of the normal distribution");
    EXPECT_EQ(Descriptions["Statistics MVGamma"], "Mean and variance of the gamma distribution");
}

// The generator on a header of the test's own: first sentences, quotes, escapes.
TEST_F(FunctionListPageTest, GeneratorTakesTheFirstSentenceAsWritten) {
    QTemporaryDir Dir;
    const QString Header = Dir.filePath("Sample.h");
    {
        QFile File(Header);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("#pragma once\n"
                   "namespace Tesmora {\n"
                   "// Raises \"Cannot open file \\\"<FileName>\\\"\" when the file is missing. More.\n"
                   "void Escaped();\n"
                   "// Writes \"a: b. c\" (or d. e) into the file; then more.\n"
                   "void Quoted(int A);\n"
                   "void Quoted(double A);\n"
                   "// ---------------------------------------------- odd ones\n"
                   "void Undocumented();\n"
                   "namespace detail {\n"
                   "// Not listed.\n"
                   "void Hidden();\n"
                   "}  // namespace detail\n"
                   "}  // namespace Tesmora\n");
    }
    const QString Output = Dir.filePath("List.txt");
    QProcess Generator;
    Generator.start(QStringLiteral(TESMORA_PYTHON),
                    {QStringLiteral(TESMORA_LIST_FUNCTIONS), QStringLiteral("--output"), Output, Header});
    ASSERT_TRUE(Generator.waitForFinished(60000));
    ASSERT_EQ(Generator.exitCode(), 0) << Generator.readAllStandardError().toStdString();
    QFile File(Output);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.readAll().toStdString(),
              "Sample\tEscaped\tRaises \"Cannot open file \"<FileName>\"\" when the file is missing\n"
              "Sample\tQuoted\tWrites \"a: b. c\" (or d. e) into the file\n"
              "Sample\tUndocumented\tOdd ones\n");
}

// Column widths as the page opens and as the user drags them.
class FunctionListColumnsTest : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        Page = std::make_unique<TfrmListFunc>();
        Page->resize(700, 400);
        Page->show();
        QApplication::processEvents();
    }
    int Width(int Column) const { return Page->StringGrid1->columnWidth(Column); }
    int Border(int Column) const {
        return Page->StringGrid1->columnViewportPosition(Column) + Page->StringGrid1->columnWidth(Column);
    }
    void Mouse(QEvent::Type Type, int X, Qt::MouseButtons Buttons) {
        QWidget* Viewport = Page->StringGrid1->viewport();
        const QPointF At(X, 40);
        QMouseEvent Event(Type, At, Viewport->mapToGlobal(At),
                          Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Buttons, Qt::NoModifier);
        QApplication::sendEvent(Viewport, &Event);
    }
    void Drag(int Column, int By) {
        const int From = Border(Column);
        Mouse(QEvent::MouseButtonPress, From, Qt::LeftButton);
        Mouse(QEvent::MouseMove, From + By, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, From + By, Qt::NoButton);
        QApplication::processEvents();
    }
    std::unique_ptr<TfrmListFunc> Page;
};

TEST_F(FunctionListColumnsTest, UnitAndNameShowWhole) {
    const TStringGrid& Grid = Page->StringGrid1->Grid();
    const QFontMetrics Metrics = Page->StringGrid1->fontMetrics();
    for (int r = 0; r < Grid.RowCount(); ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_LE(Metrics.horizontalAdvance(QString::fromStdString(Grid.Cells(c, r))) + 6, Width(c))
                << Grid.Cells(c, r);
    // The description takes the rest.
    EXPECT_EQ(Width(0) + Width(1) + Width(2), Page->StringGrid1->viewport()->width());
}

TEST_F(FunctionListColumnsTest, DraggingABorderResizesItsColumn) {
    const int Unit = Width(0), Name = Width(1);
    // Hovering a border shows the sizing cursor.
    Mouse(QEvent::MouseMove, Border(1), Qt::NoButton);
    EXPECT_EQ(Page->StringGrid1->viewport()->cursor().shape(), Qt::SplitHCursor);
    Mouse(QEvent::MouseMove, Border(1) + 30, Qt::NoButton);
    EXPECT_NE(Page->StringGrid1->viewport()->cursor().shape(), Qt::SplitHCursor);

    Drag(1, 40);
    EXPECT_EQ(Width(1), Name + 40);
    EXPECT_EQ(Width(0), Unit);
    EXPECT_EQ(Width(0) + Width(1) + Width(2), Page->StringGrid1->viewport()->width());
    Drag(0, -1000);  // not narrower than a few characters
    EXPECT_EQ(Width(0), TfrmListFunc::MinimumColumnWidth);
    // Widening the name beyond the view keeps a description column, reached by scrolling.
    Drag(1, 2000);
    EXPECT_EQ(Width(2), TfrmListFunc::MinimumDescriptionWidth);
    QApplication::processEvents();
    EXPECT_GT(Page->StringGrid1->horizontalScrollBar()->maximum(), 0) << Width(1);
    EXPECT_TRUE(Page->StringGrid1->horizontalScrollBar()->isVisible());
    // A press away from a border selects as before.
    Mouse(QEvent::MouseButtonPress, 5, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, 5, Qt::NoButton);
    EXPECT_EQ(Width(0), TfrmListFunc::MinimumColumnWidth);
}

TEST_F(FunctionListColumnsTest, CutTextShowsWholeInATip) {
    const TStringGrid& Grid = Page->StringGrid1->Grid();
    const QFontMetrics Metrics = Page->StringGrid1->fontMetrics();
    int Long = -1, Short = -1;  // a row whose description is cut, and one whose is not
    for (int r = 1; r < Grid.RowCount() && r < 15; ++r) {
        const int Needed = Metrics.horizontalAdvance(QString::fromStdString(Grid.Cells(2, r))) + 6;
        (Needed > Width(2) ? Long : Short) = r;
    }
    ASSERT_GT(Long, 0);
    ASSERT_GT(Short, 0);
    auto TipAt = [&](int Row) {
        QWidget* Viewport = Page->StringGrid1->viewport();
        const QPoint At(Page->StringGrid1->columnViewportPosition(2) + 10, Page->StringGrid1->rowViewportPosition(Row) + 5);
        QHelpEvent Event(QEvent::ToolTip, At, Viewport->mapToGlobal(At));
        QApplication::sendEvent(Viewport, &Event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(TipAt(Long).toStdString(), Grid.Cells(2, Long));
    EXPECT_NE(TipAt(Short).toStdString(), Grid.Cells(2, Short));  // no tip of its own
}

TEST_F(FunctionListColumnsTest, WideningWidensOnlyTheDescription) {
    const int Unit = Width(0), Name = Width(1), Description = Width(2);
    Page->resize(900, 400);
    QApplication::processEvents();
    EXPECT_EQ(Width(0), Unit);
    EXPECT_EQ(Width(1), Name);
    EXPECT_EQ(Width(2), Description + 200);
}

TEST_F(FunctionListPageTest, MissingListShowsTheHeaderAlone) {
    QTemporaryDir Empty;
    ASSERT_TRUE(QDir::setCurrent(Empty.path()));
    TfrmListFunc Page;
    EXPECT_EQ(Page.StringGrid1->Grid().RowCount(), 1);
    EXPECT_EQ(Page.StringGrid1->CellText(1, 0), "Name");
    // The page says why it is empty, not that the libraries export nothing.
    EXPECT_EQ(Page.Label1->text(), "List_Functions.txt not found in " + QDir::toNativeSeparators(Empty.path()));
}

}  // namespace
}  // namespace Tesmora
