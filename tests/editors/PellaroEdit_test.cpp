// The vector and matrix editor, driven headless: what the grid and the window show, what the
// menu's actions do to the edited object, and when typed edits reach it.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>

#include "ChartSeries.h"
#include "ChartWidget.h"
#include "EditorTestSupport.h"
#include "PellaroEdit.h"
#include "Strings.h"
#include "TestSupport.h"

namespace Tesmora {
namespace {

using Testing::Mtx;
using Testing::Vec;

// A window open on M (non-modal), answering its questions from Script.
struct TOpenEditor {
    explicit TOpenEditor(TMtx& M) : Form(ViewValues(M, "M", false)) { Form->InputQuery = Script.Query(); }
    explicit TOpenEditor(TVec& V) : Form(ViewValues(V, "V", false)) { Form->InputQuery = Script.Query(); }
    ~TOpenEditor() {
        if (Form) Form->close();
    }
    std::string Cell(int Col, int Row) const { return Form->StringGrid1->CellText(Col, Row).toStdString(); }
    void Type(int Col, int Row, const char* Text) {
        auto* Model = Form->StringGrid1->model();
        ASSERT_TRUE(Model->setData(Model->index(Row, Col), QString::fromUtf8(Text)));
    }
    Testing::TScriptedAnswers Script;
    QPointer<TPellaroEditForm> Form;
};

TEST(PellaroEdit, GridShapeFollowsTheMatrix) {
    struct TCase {
        const char* Name;
        int Rows, Cols;
        bool Complex;
        int GridRows, GridCols, FixedRows, FixedCols;
        const char* TopLeft;
    };
    const TCase Cases[] = {
        {"1x1", 1, 1, false, 2, 2, 1, 1, "1x1"},
        {"empty", 0, 0, false, 1, 1, 0, 0, "0x0"},
        {"3x2", 3, 2, false, 4, 3, 1, 1, "3x2"},
        {"complex 2x2", 2, 2, true, 3, 5, 1, 1, "2x2"},
        {"no rows", 0, 3, false, 1, 4, 0, 1, "0x3"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TMtx M;
        M.Size(C.Rows, C.Cols, C.Complex);
        M.SetVal(1.5);
        TOpenEditor E(M);
        const TStringGrid& G = E.Form->StringGrid1->Grid();
        EXPECT_EQ(G.RowCount(), C.GridRows);
        EXPECT_EQ(G.ColCount(), C.GridCols);
        EXPECT_EQ(G.FixedRows(), C.FixedRows);
        EXPECT_EQ(G.FixedCols(), C.FixedCols);
        EXPECT_EQ(E.Cell(0, 0), C.TopLeft);
        if (C.Rows > 0 && C.Cols > 0) {
            EXPECT_EQ(E.Cell(1, 1), "1.5000");
        }
    }
}

TEST(PellaroEdit, HeadersNumberRowsAndColumnsAndComplexPartsTakeTwoColumns) {
    TMtx M;
    M.SetIt(1, 1, true, {2, -3});
    TOpenEditor E(M);
    EXPECT_EQ(E.Cell(1, 0), "0-Re");
    EXPECT_EQ(E.Cell(2, 0), "0-Im");
    EXPECT_EQ(E.Cell(0, 1), "0");
    EXPECT_EQ(E.Cell(1, 1), "2.0000");
    EXPECT_EQ(E.Cell(2, 1), "-3.0000");
}

TEST(PellaroEdit, WindowIsCappedAt600x400AndScrolls) {
    TMtx Big;
    Big.Size(100, 100, false);
    Big.SetZero();
    TOpenEditor E(Big);
    EXPECT_LE(E.Form->width(), 600);
    EXPECT_LE(E.Form->height(), 400);
    EXPECT_GT(E.Form->StringGrid1->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(E.Form->StringGrid1->verticalScrollBar()->maximum(), 0);
    TMtx Small = Mtx(1, 1, {1});
    TOpenEditor S(Small);
    EXPECT_GE(S.Form->width(), 180);
    EXPECT_LT(S.Form->height(), 400);
}

TEST(PellaroEdit, CaptionIsTheArgumentOrTheObjectsOwn) {
    TMtx M = Mtx(1, 1, {1});
    M.Caption = "own";
    QPointer<TPellaroEditForm> A = ViewValues(M, "given", false);
    QPointer<TPellaroEditForm> B = ViewValues(M, "", false, true);
    EXPECT_EQ(A->windowTitle(), "given");
    EXPECT_EQ(B->windowTitle(), "own");
    EXPECT_TRUE(B->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(A->windowFlags() & Qt::WindowStaysOnTopHint);
    A->close();
    B->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(A.isNull());  // the window frees itself
    EXPECT_TRUE(B.isNull());
}

// A closed window is freed only when the event loop next runs; the object it showed may go
// first, and a clipboard change in between (which every open window listens to) must not reach
// it. AddressSanitizer reports the read of the freed matrix.
TEST(PellaroEdit, AClosedWindowNeverTouchesTheObjectAgain) {
    auto M = std::make_unique<TMtx>(Mtx(2, 2, {1, 2, 3, 4}));
    QPointer<TPellaroEditForm> F = ViewValues(*M, "", false);
    ASSERT_FALSE(F.isNull());
    F->close();
    M.reset();
    QGuiApplication::clipboard()->setText(QStringLiteral("5\t6"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(F.isNull());
}

// Typed edits reach the object only through a modal window; a vector shown non-modally never
// changes, whatever the window does.
TEST(PellaroEdit, ModalCommitsNonModalDiscards) {
    struct TCase {
        const char* Name;
        bool Modal;
        bool Vector;
        double Expected;
    };
    const TCase Cases[] = {{"modal matrix", true, false, 9},
                           {"modal vector", true, true, 9},
                           {"non-modal matrix", false, false, 1},
                           {"non-modal vector", false, true, 1}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TMtx M = Mtx(2, 1, {1, 2});
        TVec V = Vec({1, 2});
        auto TypeAndClose = [] {
            auto* F = Testing::ShownWindow<TPellaroEditForm>();
            ASSERT_NE(F, nullptr);
            auto* Model = F->StringGrid1->model();
            Model->setData(Model->index(1, 1), QStringLiteral("9"));
            F->close();
        };
        if (C.Modal) {
            Testing::WhenModal(TypeAndClose);
            EXPECT_EQ(C.Vector ? ViewValues(V, "", true) : ViewValues(M, "", true), nullptr);
        } else {
            if (C.Vector)
                ViewValues(V, "", false);
            else
                ViewValues(M, "", false);
            TypeAndClose();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(C.Vector ? V.Values()[0] : M.Values1D()[0], C.Expected);
        EXPECT_EQ(C.Vector ? V.Length() : M.Rows(), 2);
    }
}

TEST(PellaroEdit, NonModalVectorNeverChangesEvenAfterOperations) {
    TVec V = Vec({1, 2, 3});
    {
        TOpenEditor E(V);
        E.Script.Answers = {"5"};
        E.Form->ASize->trigger();
        E.Form->ASetZero->trigger();
        E.Type(1, 1, "7");
        EXPECT_EQ(E.Form->EditedMatrix().Rows(), 5);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(V.Length(), 3);
    EXPECT_EQ(V.Values()[0], 1);
    EXPECT_EQ(V.Values()[2], 3);
}

TEST(PellaroEdit, ModalVectorTakesEveryValueRowAfterRow) {
    TVec V = Vec({1, 2});
    Testing::WhenModal([] {
        auto* F = Testing::ShownWindow<TPellaroEditForm>();
        ASSERT_NE(F, nullptr);
        // A pasted 2 x 2 block becomes four values of the vector.
        QGuiApplication::clipboard()->setText("1\t2\n3\t4\n");
        F->APaste->trigger();
        F->close();
    });
    ViewValues(V, "", true);
    ASSERT_EQ(V.Length(), 4);
    EXPECT_EQ(V.Values()[1], 2);
    EXPECT_EQ(V.Values()[2], 3);
}

TEST(PellaroEdit, ABadCellKeepsTheModalWindowOpenAndTheMatrixUnchanged) {
    Testing::TErrorRecorder Errors;
    TMtx M = Mtx(1, 2, {1, 2});
    Testing::WhenModal([] {
        auto* F = Testing::ShownWindow<TPellaroEditForm>();
        ASSERT_NE(F, nullptr);
        auto* Model = F->StringGrid1->model();
        Model->setData(Model->index(1, 1), QStringLiteral("5"));
        Model->setData(Model->index(1, 2), QStringLiteral("x"));
        F->close();
        EXPECT_TRUE(F->isVisible());
        Model->setData(Model->index(1, 2), QStringLiteral("6"));
        F->close();
    });
    ViewValues(M, "", true);
    ASSERT_EQ(Errors.Messages.size(), 1u);
    EXPECT_EQ(Errors.Messages[0], "Row 0, column 1: 'x' is not a valid floating point value");
    EXPECT_EQ(M.Values1D()[0], 5);
    EXPECT_EQ(M.Values1D()[1], 6);
}

TEST(PellaroEdit, SizeKeepsTheOldValuesTopLeftAndRefusesNonIntegers) {
    Testing::TErrorRecorder Errors;
    TMtx M = Mtx(2, 2, {1, 2, 3, 4});
    TOpenEditor E(M);
    E.Script.Answers = {"3", "4"};
    E.Form->ASize->trigger();
    EXPECT_EQ(E.Script.Asked[0], "New number of rows|Rows:|2");
    EXPECT_EQ(E.Script.Asked[1], "New number of cols|Cols:|2");
    ASSERT_EQ(M.Rows(), 3);
    ASSERT_EQ(M.Cols(), 4);
    EXPECT_EQ(M.Values(0)[0], 1);
    EXPECT_EQ(M.Values(1)[1], 4);
    EXPECT_EQ(E.Cell(0, 0), "3x4");
    EXPECT_EQ(E.Cell(2, 2), "4.0000");
    struct TBad {
        QString Rows, Cols;
        const char* Message;
    };
    const TBad Bad[] = {{"2", "two", "'two' is not a valid integer value"},
                        {"-1", "2", "ActualRows < 0"},
                        {"10000", "10000", "Size too large for the editor: 10000 x 10000"}};
    for (const TBad& B : Bad) {
        SCOPED_TRACE(B.Message);
        Errors.Messages.clear();
        E.Script.Answers = {B.Rows, B.Cols};
        E.Form->ASize->trigger();
        ASSERT_EQ(Errors.Messages.size(), 1u);
        EXPECT_EQ(Errors.Messages[0], B.Message);
        EXPECT_EQ(M.Rows(), 3);
        EXPECT_EQ(M.Cols(), 4);
        EXPECT_TRUE(E.Form->isVisible());
    }
}

TEST(PellaroEdit, VectorSizeAsksForALength) {
    TVec V = Vec({1, 2});
    TOpenEditor E(V);
    E.Script.Answers = {"4"};
    E.Form->ASize->trigger();
    EXPECT_EQ(E.Script.Asked[0], "New vector length|Length:|2");
    EXPECT_EQ(E.Form->EditedMatrix().Rows(), 4);
    EXPECT_EQ(E.Form->EditedMatrix().Cols(), 1);
}

TEST(PellaroEdit, OperationsReadTypedEditsFirst) {
    TMtx M = Mtx(2, 3, {1, 2, 3, 4, 5, 6});
    TOpenEditor E(M);
    E.Type(3, 1, "30");  // row 0, column 2
    E.Form->ATransp->trigger();
    ASSERT_EQ(M.Rows(), 3);
    EXPECT_EQ(M.Values(2)[0], 30);
    EXPECT_EQ(E.Cell(1, 3), "30.0000");
    E.Form->ASetZero->trigger();
    EXPECT_EQ(M.Values(2)[0], 0);
}

TEST(PellaroEdit, ComplexPartsMakeTheMatrixReal) {
    struct TCase {
        const char* Name;
        QAction* TPellaroEditForm::*Action;
        double Expected;
    };
    const TCase Cases[] = {{"real", &TPellaroEditForm::ARealPart, 3},
                           {"imag", &TPellaroEditForm::AImagPart, -4},
                           {"mag", &TPellaroEditForm::AMag, 5},
                           {"adjung", &TPellaroEditForm::AAdjung, 3}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TMtx M;
        M.SetIt(1, 1, true, {3, -4});
        TOpenEditor E(M);
        EXPECT_TRUE((E.Form->*C.Action)->isEnabled());
        (E.Form->*C.Action)->trigger();
        EXPECT_EQ(M.Values1D()[0], C.Expected);
    }
    TMtx Adj;
    Adj.SetIt(1, 1, true, {3, -4});
    TOpenEditor E(Adj);
    E.Form->AAdjung->trigger();
    EXPECT_EQ(Adj.CValues1D()[0].Im, 4);
}

TEST(PellaroEdit, ActionsAreEnabledByModeKindAndShape) {
    struct TCase {
        const char* Name;
        bool Vector;
        bool Complex;
        int Rows, Cols;
        bool Transp, Parts, Rows1, Cols1;
    };
    const TCase Cases[] = {{"real matrix", false, false, 2, 3, true, false, true, true},
                           {"complex matrix", false, true, 1, 1, true, true, false, false},
                           {"real vector", true, false, 3, 1, false, false, false, true},
                           {"one row", false, false, 1, 4, true, false, true, false}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TMtx M;
        M.Size(C.Rows, C.Cols, C.Complex);
        M.SetZero();
        TVec V;
        V.Size(C.Rows, C.Complex);
        V.SetZero();
        TOpenEditor E = C.Vector ? TOpenEditor(V) : TOpenEditor(M);
        EXPECT_EQ(E.Form->ATransp->isEnabled(), C.Transp);
        EXPECT_EQ(E.Form->AAdjung->isEnabled(), C.Transp);
        EXPECT_EQ(E.Form->ACopyReal->isEnabled(), C.Parts);
        EXPECT_EQ(E.Form->AMag->isEnabled(), C.Parts);
        EXPECT_EQ(E.Form->AChartSerRow->isEnabled(), C.Rows1);
        EXPECT_EQ(E.Form->AChartSerCol->isEnabled(), C.Cols1);
    }
}

TEST(PellaroEdit, DelimiterByCharacterOrByCode) {
    struct TCase {
        const char* Answer;
        const char* Delimiter;
        const char* Caption;
    };
    const TCase Cases[] = {{"#59", ";", "Delimiter = #59"}, {"#ab", "\t", "Delimiter = #9"},
                           {",", ",", "Delimiter = ,"},     {"", "\t", "Delimiter = #9"},
                           {"#300", "\t", "Delimiter = #9"}, {"#9", "\t", "Delimiter = #9"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Answer);
        TMtx M = Mtx(1, 2, {1.25, -2});
        TOpenEditor E(M);
        E.Script.Answers = {QString::fromUtf8(C.Answer)};
        E.Form->ASetDelimiter->trigger();
        EXPECT_EQ(E.Script.Asked[0], "Set new delimiter|Delimiter:|#9");
        EXPECT_EQ(E.Form->Delimiter(), C.Delimiter);
        EXPECT_EQ(E.Form->ASetDelimiter->text().toStdString(), C.Caption);
        // The delimiter separates the copied values.
        E.Form->ACopy->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
                  std::string(" 1.25") + C.Delimiter + "-2" + C.Delimiter + "\n");
    }
}

TEST(PellaroEdit, PasteParsesTheClipboardWithTheDelimiter) {
    Testing::TErrorRecorder Errors;
    TMtx M = Mtx(1, 1, {0});
    TOpenEditor E(M);
    E.Script.Answers = {"#59"};
    E.Form->ASetDelimiter->trigger();
    QGuiApplication::clipboard()->setText("1;2;3;4\n5;6;7;8\n");
    ASSERT_TRUE(E.Form->APaste->isEnabled());
    E.Form->APasteComplex->trigger();
    ASSERT_TRUE(M.Complex());
    ASSERT_EQ(M.Rows(), 2);
    ASSERT_EQ(M.Cols(), 2);
    EXPECT_EQ(M.CValues(1)[1].Re, 7);
    EXPECT_EQ(M.CValues(1)[1].Im, 8);
    // Copy as real writes each complex value as two real columns.
    E.Form->ACopyReal->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), " 1; 2; 3; 4;\n 5; 6; 7; 8;\n");
    // An odd column count cannot pair real and imaginary parts: refused, matrix unchanged.
    QGuiApplication::clipboard()->setText("1;2;3\n");
    E.Form->APasteComplex->trigger();
    ASSERT_EQ(Errors.Messages.size(), 1u);
    EXPECT_EQ(Errors.Messages[0], "Paste as complex: the text has an odd number of columns");
    EXPECT_EQ(M.Rows(), 2);
    QGuiApplication::clipboard()->setText("1;x\n");
    E.Form->APaste->trigger();
    ASSERT_EQ(Errors.Messages.size(), 2u);
    EXPECT_EQ(M.Rows(), 2);
    QGuiApplication::clipboard()->clear();
    E.Form->EditMenu->aboutToShow();
    EXPECT_FALSE(E.Form->APaste->isEnabled());
}

TEST(PellaroEdit, SharedSettingsReachWindowsOpenedLater) {
    const std::string SavedFormat = EditorNumberFormat();
    const int SavedWidth = EditorColumnWidth();
    TMtx M = Mtx(1, 1, {2.5});
    {
        TOpenEditor E(M);
        E.Script.Answers = {"0.0", "90"};
        E.Form->AStrFmt->trigger();
        E.Form->AColWidth->trigger();
        EXPECT_EQ(E.Script.Asked[0], "String format selection|New string format:|0.0000");
        EXPECT_EQ(E.Script.Asked[1], "Column width selection|New column width:|64");
    }
    TOpenEditor Later(M);
    EXPECT_EQ(Later.Cell(1, 1), "2.5");
    EXPECT_EQ(Later.Form->StringGrid1->columnWidth(1), 90);
    // A width the grid cannot show is no setting.
    Later.Script.Answers = {"0"};
    Later.Form->AColWidth->trigger();
    EXPECT_EQ(EditorColumnWidth(), 90);
    SetEditorNumberFormat(SavedFormat);
    SetEditorColumnWidth(SavedWidth);
}

TEST(PellaroEdit, LoadAndSaveInTheThreeFormats) {
    struct TCase {
        int Filter;
        const char* Stem;
    };
    const TCase Cases[] = {{1, "m.mtx"}, {2, "v.vec"}, {3, "t.txt"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Stem);
        const std::string Name = Testing::TempFileName(C.Stem);
        TMtx M = Mtx(2, 2, {1, 2.5, -3, 4});
        TOpenEditor E(M);
        const QString QName = QString::fromStdString(Name);
        E.Form->FileQuery = [&](bool, QString& FileName, int& Filter) {
            FileName = QName;
            Filter = C.Filter;
            return true;
        };
        E.Form->ASave->trigger();
        ASSERT_TRUE(std::filesystem::exists(Name));
        M.SetZero();
        E.Form->ALoad->trigger();
        // The vector file holds the values row after row: they come back as one column.
        EXPECT_EQ(M.Rows(), C.Filter == 2 ? 4 : 2);
        EXPECT_EQ(M.Values1D()[1], 2.5);
        EXPECT_EQ(M.Values1D()[2], -3);
        std::filesystem::remove(Name);
    }
}

TEST(PellaroEdit, ALoadFailureLeavesTheMatrixAndShowsTheError) {
    Testing::TErrorRecorder Errors;
    TMtx M = Mtx(1, 1, {7});
    TOpenEditor E(M);
    E.Form->FileQuery = [](bool, QString& FileName, int& Filter) {
        FileName = QString::fromStdString(Testing::TempFileName("missing.mtx"));
        Filter = 1;
        return true;
    };
    E.Form->ALoad->trigger();
    EXPECT_EQ(Errors.Messages.size(), 1u);
    EXPECT_EQ(M.Values1D()[0], 7);
    EXPECT_TRUE(E.Form->isVisible());
}

TEST(PellaroEdit, ChartPlotsRowsOrColumnsWithALegend) {
    struct TCase {
        QAction* TPellaroEditForm::*Action;
        int Series;
        int Points;
        const char* FirstTitle;
    };
    const TCase Cases[] = {{&TPellaroEditForm::AChartSerRow, 2, 3, "Row 0"},
                           {&TPellaroEditForm::AChartSerCol, 3, 2, "Column 0"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.FirstTitle);
        TMtx M = Mtx(2, 3, {1, 3, 2, 4, 0, 5});
        TOpenEditor E(M);
        (E.Form->*C.Action)->trigger();
        QWidget* Window = E.Form->ChartWindow();
        ASSERT_NE(Window, nullptr);
        auto* View = dynamic_cast<TChartWidget*>(Window->findChild<QWidget*>(QStringLiteral("Chart")));
        ASSERT_NE(View, nullptr);
        TChart& Chart = View->Chart();
        ASSERT_EQ(Chart.SeriesCount(), C.Series);
        EXPECT_TRUE(Chart.Legend().Visible());
        EXPECT_EQ(Chart.Series(0).Title(), C.FirstTitle);
        EXPECT_EQ(Chart.Series(C.Series - 1).Count(), C.Points);
        // Distinct colours show: the series are drawn.
        const QImage Image = View->grab().toImage();
        std::set<QRgb> Colours;
        for (int y = 0; y < Image.height(); y += 2)
            for (int x = 0; x < Image.width(); x += 2) Colours.insert(Image.pixel(x, y));
        EXPECT_GT(Colours.size(), 4u);
        Window->close();
    }
}

}  // namespace
}  // namespace Tesmora
