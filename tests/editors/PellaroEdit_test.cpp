// The vector and matrix editor, driven headless: what the grid and the window show, what the
// menu's actions do to the edited object, and when typed edits reach it.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>
#include <memory>
#include <set>

#include <tesmora/ChartSeries.h>
#include <tesmora/ChartWidget.h>
#include "EditorTestSupport.h"
#include <tesmora/PellaroEdit.h>
#include <tesmora/Strings.h>
#include "TestSupport.h"

namespace Tesmora {
namespace {

using Testing::Mtx;
using Testing::Vec;

// The places tests give windows are remembered in settings of this run, never in the user's.
struct TSettingsOfThisRun {
    // No test is running yet during static initialisation, so TempFileName uses "none" for the
    // test name; the process id in the name still keeps parallel runs apart.
    TSettingsOfThisRun() : Dir(Testing::TempFileName("settings")) {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(Dir));
    }
    // The overload with an error code does not throw for a missing directory or a failed removal,
    // so nothing escapes from this destructor at exit.
    ~TSettingsOfThisRun() {
        std::error_code Ignored;
        std::filesystem::remove_all(Dir, Ignored);
    }
    std::string Dir;
};
// A namespace-scope object, so the path is redirected before a test opens its first window and the
// directory goes when the program ends.
const TSettingsOfThisRun SettingsOfThisRun;

// Forgets the remembered geometry, so a test that moved a window leaves the next one its own.
void ForgetGeometry() {
    // Removes the key together with everything below it. The format and scope are those given to
    // setPath, so the removal acts on the redirected settings.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tesmora"), QCoreApplication::applicationName())
        .remove(QStringLiteral("ValuesEditor"));
}

// A window open on M (non-modal), answering its questions from Script.
struct TOpenEditor {
    // Query returns a lambda that holds the address of Script, so a TOpenEditor must stay where it
    // was built. Passing false makes ViewValues return the open window instead of blocking.
    explicit TOpenEditor(TMtx& M) : Form(ViewValues(M, "M", false)) { Form->InputQuery = Script.Query(); }
    explicit TOpenEditor(TVec& V) : Form(ViewValues(V, "V", false)) { Form->InputQuery = Script.Query(); }
    // Form is null if the window has already been freed. Closing happens in the destructor's body,
    // while Script still exists to answer.
    ~TOpenEditor() {
        if (Form) Form->close();
    }
    std::string Cell(int Col, int Row) const { return Form->StringGrid1->CellText(Col, Row).toStdString(); }
    // Takes the column first, as CellText does, while the model's index takes the row first. In a
    // real matrix with headers, value (i, j) sits in column j + 1 and row i + 1.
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
    // One header row and one header column are added, and a complex value takes two columns: 2x2
    // complex gives 3 rows and 2 * 2 + 1 = 5 columns. The fixed count stays below the total, so
    // 0x3 has its single row unfixed while one of its four columns is fixed.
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
        // An empty matrix has no value cell, so there is no cell (1, 1) to read. For the complex
        // case that cell holds the real part.
        if (C.Rows > 0 && C.Cols > 0) {
            EXPECT_EQ(E.Cell(1, 1), "1.5000");
        }
    }
}

TEST(PellaroEdit, HeadersNumberRowsAndColumnsAndComplexPartsTakeTwoColumns) {
    TMtx M;
    // One complex value, 2 - 3i. Its parts share row 1 and fill columns 1 and 2, so only the
    // column headers need the -Re and -Im endings.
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
    // A scroll range above zero shows that the grid of 101 x 101 cells, headers included, did not
    // fit and was not squeezed into the capped window.
    EXPECT_GT(E.Form->StringGrid1->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(E.Form->StringGrid1->verticalScrollBar()->maximum(), 0);
    TMtx Small = Mtx(1, 1, {1});
    TOpenEditor S(Small);
    // The other end of the range: even a single value gets a window at least 180 wide, while its
    // height stays below the cap.
    EXPECT_GE(S.Form->width(), 180);
    EXPECT_LT(S.Form->height(), 400);
}

TEST(PellaroEdit, CaptionIsTheArgumentOrTheObjectsOwn) {
    TMtx M = Mtx(1, 1, {1});
    M.Caption = "own";
    QPointer<TPellaroEditForm> A = ViewValues(M, "given", false);
    // An empty caption argument falls back on the object's Caption. The last argument asks for a
    // window that stays on top, and A, opened without it, must not have the flag.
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
    // Held by pointer so that the matrix can be freed between closing the window and delivering
    // its deletion. The order of the next steps is the test itself.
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
        // A 2 x 1 matrix and a vector of length 2 give the same grid, so cell (1, 1) is the first
        // value of either.
        TMtx M = Mtx(2, 1, {1, 2});
        TVec V = Vec({1, 2});
        // Shared by both modes: the timer calls it inside the modal loop, while the non-modal
        // branch calls it directly after opening the window.
        auto TypeAndClose = [] {
            auto* F = Testing::ShownWindow<TPellaroEditForm>();
            ASSERT_NE(F, nullptr);
            auto* Model = F->StringGrid1->model();
            Model->setData(Model->index(1, 1), QStringLiteral("9"));
            F->close();
        };
        if (C.Modal) {
            Testing::WhenModal(TypeAndClose);
            // The call returns only after the window has closed, so it has no window to hand back
            // and yields null.
            EXPECT_EQ(C.Vector ? ViewValues(V, "", true) : ViewValues(M, "", true), nullptr);
        } else {
            if (C.Vector)
                ViewValues(V, "", false);
            else
                ViewValues(M, "", false);
            TypeAndClose();
        }
        // Delivers the pending deletion while M and V still exist; both end with this iteration.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(C.Vector ? V.Values()[0] : M.Values1D()[0], C.Expected);
        EXPECT_EQ(C.Vector ? V.Length() : M.Rows(), 2);
    }
}

TEST(PellaroEdit, NonModalVectorNeverChangesEvenAfterOperations) {
    TVec V = Vec({1, 2, 3});
    {
        // The inner block closes the editor before V is checked, so a write on closing would be
        // seen as well.
        TOpenEditor E(V);
        E.Script.Answers = {"5"};
        E.Form->ASize->trigger();
        E.Form->ASetZero->trigger();
        E.Type(1, 1, "7");
        // The operations act on the matrix the window edits, which now has 5 rows, while V must
        // still have 3 values after the window has closed.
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
    // The rows are joined one after the other: {1, 2} and {3, 4} give 1, 2, 3, 4. Reading by
    // columns would put 3 at index 1, so the two checks below tell the orders apart.
    ASSERT_EQ(V.Length(), 4);
    EXPECT_EQ(V.Values()[1], 2);
    EXPECT_EQ(V.Values()[2], 3);
}

TEST(PellaroEdit, ABadCellKeepsTheModalWindowOpenAndTheMatrixUnchanged) {
    // Takes the message in place of the error dialog, which would otherwise wait for a user inside
    // the modal loop.
    Testing::TErrorRecorder Errors;
    TMtx M = Mtx(1, 2, {1, 2});
    Testing::WhenModal([] {
        auto* F = Testing::ShownWindow<TPellaroEditForm>();
        ASSERT_NE(F, nullptr);
        auto* Model = F->StringGrid1->model();
        Model->setData(Model->index(1, 1), QStringLiteral("5"));
        Model->setData(Model->index(1, 2), QStringLiteral("x"));
        // This close is refused because of 'x'. Grid column 2 is matrix column 1, since the row
        // headers take column 0, and the message counts as the matrix does. The window stays open
        // so the cell can be corrected, and the second close writes both values.
        F->close();
        EXPECT_TRUE(F->isVisible());
        Model->setData(Model->index(1, 2), QStringLiteral("6"));
        F->close();
    });
    ViewValues(M, "", true);
    // One message in all: the corrected second close adds none.
    ASSERT_EQ(Errors.Messages.size(), 1u);
    EXPECT_EQ(Errors.Messages[0], "Row 0, column 1: 'x' is not a valid floating point value");
    EXPECT_EQ(M.Values1D()[0], 5);
    EXPECT_EQ(M.Values1D()[1], 6);
}

TEST(PellaroEdit, SizeKeepsTheOldValuesTopLeftAndRefusesNonIntegers) {
    Testing::TErrorRecorder Errors;
    TMtx M = Mtx(2, 2, {1, 2, 3, 4});
    TOpenEditor E(M);
    // Used up in the order of the questions, rows before columns. Each question offers the current
    // size as its default.
    E.Script.Answers = {"3", "4"};
    E.Form->ASize->trigger();
    EXPECT_EQ(E.Script.Asked[0], "New number of rows|Rows:|2");
    EXPECT_EQ(E.Script.Asked[1], "New number of cols|Cols:|2");
    ASSERT_EQ(M.Rows(), 3);
    ASSERT_EQ(M.Cols(), 4);
    EXPECT_EQ(M.Values(0)[0], 1);
    // Kept by row and column, not by position in memory: the 4 was the last of four values and now
    // belongs at 1 * 4 + 1 = 5.
    EXPECT_EQ(M.Values(1)[1], 4);
    EXPECT_EQ(E.Cell(0, 0), "3x4");
    EXPECT_EQ(E.Cell(2, 2), "4.0000");
    struct TBad {
        QString Rows, Cols;
        const char* Message;
    };
    // Refused for a text that is no integer, a negative count and a size that is too large. In the
    // first row "2" is a valid row count, so M still having 3 rows shows that nothing is applied
    // before both answers are accepted.
    const TBad Bad[] = {{"2", "two", "'two' is not a valid integer value"},
                        {"-1", "2", "ActualRows < 0"},
                        {"10000", "10000", "Size too large for the editor: 10000 x 10000"}};
    for (const TBad& B : Bad) {
        SCOPED_TRACE(B.Message);
        // Each case counts its own message only.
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
    // A single answer is enough, as a vector is not asked for columns. It is edited as a matrix of
    // one column, hence 4 x 1 below.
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
    // The grid's text must be taken in before transposing. The typed 30 at row 0, column 2 then
    // moves to row 2, column 0, which is grid cell (1, 3).
    E.Form->ATransp->trigger();
    // Asserted because Values(2) needs a third row, which exists only once the 2 x 3 matrix has
    // been transposed.
    ASSERT_EQ(M.Rows(), 3);
    EXPECT_EQ(M.Values(2)[0], 30);
    EXPECT_EQ(E.Cell(1, 3), "30.0000");
    E.Form->ASetZero->trigger();
    EXPECT_EQ(M.Values(2)[0], 0);
}

TEST(PellaroEdit, ComplexPartsMakeTheMatrixReal) {
    struct TCase {
        const char* Name;
        // A pointer to member lets the table name an action before any form exists; it is applied
        // to each case's own form below.
        QAction* TPellaroEditForm::*Action;
        double Expected;
    };
    // For 3 - 4i the real part is 3, the imaginary part -4 and the magnitude the square root of 9
    // + 16, which is 5. AAdjung leaves the real part at 3, so its effect on the imaginary part is
    // checked after the loop.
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
    // With a single value, exchanging rows and columns changes nothing, so the turned sign of the
    // imaginary part, from -4 to 4, is all there is to see.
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
    // Transposing is for matrices and the part actions are for complex values. A series needs more
    // than one point: rows can be plotted from two columns on and columns from two rows on, so 1 x
    // 4 allows rows only and a vector of 3 allows columns only.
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
        // The chosen temporary is built directly in E, without a copy or move. That matters
        // because the form keeps a lambda with the address of E's Script, and the destructor
        // closes the form.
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
    // "#59" is read as a character code and gives ';'. A '#' without a usable number, such as
    // "#ab" or "#300", and an empty answer all end as a tab, whose caption is #9; a plain
    // character stands for itself.
    const TCase Cases[] = {{"#59", ";", "Delimiter = #59"}, {"#ab", "\t", "Delimiter = #9"},
                           {",", ",", "Delimiter = ,"},     {"", "\t", "Delimiter = #9"},
                           {"#300", "\t", "Delimiter = #9"}, {"#9", "\t", "Delimiter = #9"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Answer);
        TMtx M = Mtx(1, 2, {1.25, -2});
        TOpenEditor E(M);
        E.Script.Answers = {QString::fromUtf8(C.Answer)};
        E.Form->ASetDelimiter->trigger();
        // Each case is offered #9 although an earlier one chose another delimiter, so the choice
        // belongs to the window and is not carried over to the next.
        EXPECT_EQ(E.Script.Asked[0], "Set new delimiter|Delimiter:|#9");
        EXPECT_EQ(E.Form->Delimiter(), C.Delimiter);
        EXPECT_EQ(E.Form->ASetDelimiter->text().toStdString(), C.Caption);
        // The delimiter separates the copied values.
        E.Form->ACopy->trigger();
        // Every value is followed by the delimiter, the last one in the row too. A value without a
        // minus sign gets a blank in its place, so 1.25 starts with a space and -2 does not.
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
    // Neighbouring columns pair up as real and imaginary parts: 5;6;7;8 becomes 5 + 6i and 7 + 8i,
    // so four text columns give two matrix columns.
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
    // The 'x' makes this paste fail as well. The recorder was not cleared, so the count goes from
    // 1 to 2, and the matrix keeps its two rows.
    E.Form->APaste->trigger();
    ASSERT_EQ(Errors.Messages.size(), 2u);
    EXPECT_EQ(M.Rows(), 2);
    QGuiApplication::clipboard()->clear();
    // Emits by hand the signal a menu sends before it opens, so the action is checked in the state
    // a user would find.
    E.Form->EditMenu->aboutToShow();
    EXPECT_FALSE(E.Form->APaste->isEnabled());
}

TEST(PellaroEdit, SharedSettingsReachWindowsOpenedLater) {
    // Format and width are shared by all editors, so they are kept here and put back at the end.
    // The defaults offered below, 0.0000 and 64, are the values in force when the test starts.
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
    // Opened after the first editor has closed, so the new format and width can only have come
    // from the shared settings.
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
    // The number is the filter handed back with the file name, and it selects the format for both
    // saving and loading.
    const TCase Cases[] = {{1, "m.mtx"}, {2, "v.vec"}, {3, "t.txt"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Stem);
        const std::string Name = Testing::TempFileName(C.Stem);
        TMtx M = Mtx(2, 2, {1, 2.5, -3, 4});
        TOpenEditor E(M);
        const QString QName = QString::fromStdString(Name);
        // Answers both the save and the load question with the same name and filter, so the file
        // just written is the one read back.
        E.Form->FileQuery = [&](bool, QString& FileName, int& Filter) {
            FileName = QName;
            Filter = C.Filter;
            return true;
        };
        E.Form->ASave->trigger();
        ASSERT_TRUE(std::filesystem::exists(Name));
        // Cleared so that the values checked below must come from the file and not from what the
        // matrix still held.
        M.SetZero();
        E.Form->ALoad->trigger();
        // The vector file holds the values row after row: they come back as one column.
        EXPECT_EQ(M.Rows(), C.Filter == 2 ? 4 : 2);
        // Checked through flat indices, which fit either shape: row after row, a 2 x 2 matrix and
        // a column of four both hold 1, 2.5, -3, 4.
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
        // The name carries the process id and this test's name, and the test never writes the
        // file, so loading has nothing to open.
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
    // A 2 x 3 matrix gives two series of three points by rows and three series of two points by
    // columns.
    const TCase Cases[] = {{&TPellaroEditForm::AChartSerRow, 2, 3, "Row 0"},
                           {&TPellaroEditForm::AChartSerCol, 3, 2, "Column 0"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.FirstTitle);
        TMtx M = Mtx(2, 3, {1, 3, 2, 4, 0, 5});
        TOpenEditor E(M);
        (E.Form->*C.Action)->trigger();
        QWidget* Window = E.Form->ChartWindow();
        ASSERT_NE(Window, nullptr);
        // The chart is looked up by object name inside the window. The cast gives null both when
        // nothing is found and when the widget has another type, so one check covers both.
        auto* View = dynamic_cast<TChartWidget*>(Window->findChild<QWidget*>(QStringLiteral("Chart")));
        ASSERT_NE(View, nullptr);
        TChart& Chart = View->Chart();
        ASSERT_EQ(Chart.SeriesCount(), C.Series);
        EXPECT_TRUE(Chart.Legend().Visible());
        EXPECT_EQ(Chart.Series(0).Title(), C.FirstTitle);
        EXPECT_EQ(Chart.Series(C.Series - 1).Count(), C.Points);
        // Distinct colours show: the series are drawn.
        const QImage Image = View->grab().toImage();
        // Every second pixel in each direction is enough of a sample: a plain background would
        // yield hardly any distinct colours.
        std::set<QRgb> Colours;
        for (int y = 0; y < Image.height(); y += 2)
            for (int x = 0; x < Image.width(); x += 2) Colours.insert(Image.pixel(x, y));
        EXPECT_GT(Colours.size(), 4u);
        Window->close();
    }
}

// ================================================================== viewing never changes data

// Sets the shared number format for one test and puts the old one back.
struct TFormatScope {
    // Saved takes the old format in the initialiser, before the body replaces it. The destructor
    // then restores it even when an assertion leaves the test early.
    explicit TFormatScope(const std::string& Format) : Saved(EditorNumberFormat()) { SetEditorNumberFormat(Format); }
    ~TFormatScope() { SetEditorNumberFormat(Saved); }
    std::string Saved;
};

// Closes the modal window; one that refuses to close fails the test and is closed without
// writing back, so a broken read-back fails instead of hanging the suite.
void CloseOrFail(TPellaroEditForm* F) {
    // A successful close may free the window, so after it only the guard is consulted, never F.
    QPointer<TPellaroEditForm> Guard(F);
    F->close();
    if (Guard && Guard->isVisible()) {
        ADD_FAILURE() << "the window refused to close";
        Guard->CloseWithoutCommit();
    }
}

// Shape and kind are compared first, so memcmp reads equally many doubles from both. Comparing
// bits is stricter than ==, which would take 0.0 and -0.0 as equal.
bool SameBits(const TMtx& A, const TMtx& B) {
    if (A.Rows() != B.Rows() || A.Cols() != B.Cols() || A.Complex() != B.Complex()) return false;
    return std::memcmp(A.Values1D(), B.Values1D(), sizeof(double) * static_cast<std::size_t>(A.DoubleCount())) == 0;
}

// Opening a modal window and closing it, in any format, gives the caller back every digit; a
// cell typed over is read at full precision and only that one changes.
TEST(PellaroEdit, ClosingWithoutEditingKeepsEveryDigit) {
    Testing::TErrorRecorder Errors;  // an error must fail the test, not wait in a dialog
    // The values carry more digits than the shorter formats show. In 0.0000 the last one reads as
    // 0.0000, so a write-back from the shown text would turn it into zero.
    const TMtx Original = Mtx(2, 2, {2.0425386241, -0.79971234567, 189.46631234, 5.3373488615829192e-7});
    for (const char* Format : {"0.0000", "0.0000000000", "0.00E+00", " 0.0000", "#"}) {
        SCOPED_TRACE(Format);
        TFormatScope Scope(Format);
        TMtx M;
        // A fresh copy for each format, so a loss under one of them cannot hide or cause a failure
        // under the next.
        M.Copy(Original);
        Testing::WhenModal([] { CloseOrFail(Testing::ShownWindow<TPellaroEditForm>()); });
        ViewValues(M, "", true);
        EXPECT_TRUE(SameBits(M, Original));
        TVec V = Vec({2.0425386241, -0.79971234567});
        Testing::WhenModal([] { CloseOrFail(Testing::ShownWindow<TPellaroEditForm>()); });
        ViewValues(V, "", true);
        EXPECT_EQ(V.Values()[0], 2.0425386241);
        EXPECT_EQ(V.Values()[1], -0.79971234567);
        // One typed cell: read as typed, to the last digit; the others as they were.
        Testing::WhenModal([] {
            auto* F = Testing::ShownWindow<TPellaroEditForm>();
            auto* Model = F->StringGrid1->model();
            // Row 1, column 2 of the grid is value (0, 1) of the matrix. The typed number has more
            // digits than the grid may show afterwards, so it must be kept from the typed text.
            Model->setData(Model->index(1, 2), QStringLiteral("3.14159265358979"));
            CloseOrFail(F);
        });
        ViewValues(M, "", true);
        EXPECT_EQ(M.Values(0)[1], 3.14159265358979);
        EXPECT_EQ(M.Values(0)[0], Original.Values(0)[0]);
        EXPECT_EQ(M.Values(1)[0], Original.Values(1)[0]);
        EXPECT_EQ(M.Values(1)[1], Original.Values(1)[1]);
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(Errors.Messages.empty()) << Errors.Messages.front();
    }
}

// The menu's operations read the grid first; untouched cells must come through them unrounded,
// and so must the clipboard: Copy writes the values, not the text the grid shows.
TEST(PellaroEdit, OperationsAndCopyCarryFullPrecision) {
    Testing::TErrorRecorder Errors;  // an error must fail the test, not wait in a dialog
    TFormatScope Scope("0.00E+00");
    TMtx M = Mtx(1, 2, {5.3373488615829192, -2.0425386241});
    TOpenEditor E(M);
    EXPECT_EQ(E.Cell(1, 1), "5.34E+00");
    // Turns 1 x 2 into 2 x 1. If the grid's text were read back, the first value would come out as
    // 5.34 instead of keeping its digits.
    E.Form->ATransp->trigger();
    EXPECT_EQ(M.Values(0)[0], 5.3373488615829192);
    EXPECT_EQ(M.Values(1)[0], -2.0425386241);
    E.Form->ACopy->trigger();
    // The first number is written with fewer digits than the literal above, yet they are enough to
    // read back as the same double, as the paste below confirms.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), " 5.337348861582919\t\n-2.0425386241\t\n");
    // What Copy wrote pastes back to the same values.
    E.Form->APaste->trigger();
    EXPECT_EQ(M.Values(0)[0], 5.3373488615829192);
    EXPECT_EQ(M.Values(1)[0], -2.0425386241);
    TMtx C;
    C.SetIt(1, 1, true, {0.1, -1.0 / 3});
    TOpenEditor Complex(C);
    Complex.Form->ACopy->trigger();
    // A complex value is copied as one text, with the sign of the imaginary part joining the two,
    // so this row holds a single column.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), " 0.1-0.3333333333333333i\t\n");
}

// A format whose texts carry a blank before the number still reads back where typed over.
TEST(PellaroEdit, NegativeValuesInAPaddedFormatReadBack) {
    Testing::TErrorRecorder Errors;  // an error must fail the test, not wait in a dialog
    TFormatScope Scope(" 0.0000");
    TMtx M = Mtx(1, 2, {-0.79971, 1});
    TOpenEditor E(M);
    EXPECT_EQ(E.Cell(1, 1), " -0.7997");
    // Typed with the same leading blank the format shows. The transposition must read it as -2.5
    // and leave the untouched neighbour at -0.79971, not at the shown -0.7997.
    E.Type(2, 1, " -2.5");
    E.Form->ATransp->trigger();
    EXPECT_EQ(M.Values(0)[0], -0.79971);
    EXPECT_EQ(M.Values(1)[0], -2.5);
}

// A window that grows its values shows zeros in every new cell and keeps the old ones where they
// were, even when the memory it grows into held other values (a pasted block before).
TEST(PellaroEdit, EnlargingShowsZerosInTheNewCells) {
    Testing::TErrorRecorder Errors;  // an error must fail the test, not wait in a dialog
    TVec V = Vec({1, 2});
    TOpenEditor E(V);
    // The block has 5 x 6 = 30 values, as many as the length asked for later. Storage reused for
    // the longer vector would therefore still hold nonzero numbers wherever it was not cleared.
    QGuiApplication::clipboard()->setText("1\t2\t3\t4\t5\t6\n7\t8\t9\t10\t11\t12\n13\t14\t15\t16\t17\t18\n"
                                          "19\t20\t21\t22\t23\t24\n25\t26\t27\t28\t29\t30\n");
    E.Form->APaste->trigger();
    ASSERT_EQ(E.Form->EditedMatrix().Rows(), 5);
    E.Script.Answers = {"30"};
    E.Form->ASize->trigger();
    const TMtx& P = E.Form->EditedMatrix();
    ASSERT_EQ(P.Rows(), 30);
    // Resizing a vector leaves one column, so the other five columns of the pasted block are
    // dropped.
    ASSERT_EQ(P.Cols(), 1);
    // The first column of the block was 1, 7, 13, 19, 25, which is 1 + 6 * i. Those values must
    // stay in their rows.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(P.Values(i)[0], 1 + 6 * i) << i;
    for (int i = 5; i < 30; ++i) {
        EXPECT_EQ(P.Values(i)[0], 0) << i;
        EXPECT_EQ(E.Cell(1, i + 1), "0.0000") << i;
    }
    TMtx M = Mtx(2, 2, {1, 2, 3, 4});
    TOpenEditor Grow(M);
    Grow.Script.Answers = {"3", "5"};
    Grow.Form->ASize->trigger();
    ASSERT_EQ(M.Cols(), 5);
    // Growing in both directions moves the second row in memory: the 3 goes from index 2 to 1 * 5
    // + 0 = 5. The cells it leaves and the new ones must all read zero.
    const double Expected[3][5] = {{1, 2, 0, 0, 0}, {3, 4, 0, 0, 0}, {0, 0, 0, 0, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 5; ++j) EXPECT_EQ(M.Values(i)[j], Expected[i][j]) << i << "," << j;
}

// Every cell's text fits its column in the grid's font, in any format.
TEST(PellaroEdit, ColumnsAreWideEnoughForTheirTexts) {
    for (const char* Format : {"0.0000", "0.00E+00", "0.0000000000"}) {
        SCOPED_TRACE(Format);
        TFormatScope Scope(Format);
        // Mixes a tiny negative number with large ones, so the longest text depends on the format
        // and falls in different cells.
        TMtx M = Mtx(2, 2, {-2.0512e-5, 123456.789, -98765.4321, 1});
        TOpenEditor E(M);
        const QFontMetrics Metrics(E.Form->StringGrid1->font());
        // Both loops start at 0, so the header row and the header column are measured too. The
        // comparison is strict, leaving some room beside the text.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                EXPECT_GT(E.Form->StringGrid1->columnWidth(c), Metrics.horizontalAdvance(E.Form->StringGrid1->CellText(c, r)))
                    << E.Cell(c, r);
        // The shared width acts as a minimum: a column may grow for its texts but does not become
        // narrower than the setting.
        EXPECT_GE(E.Form->StringGrid1->columnWidth(1), EditorColumnWidth());
    }
}

// ================================================================== keys

TEST(PellaroEdit, MenuShortcuts) {
    TMtx M = Mtx(1, 1, {1});
    TOpenEditor E(M);
    // Declared after the editor because the table holds pointers to the actions of this form.
    struct TCase {
        QAction* Action;
        QKeySequence Keys;
    };
    const TCase Cases[] = {{E.Form->ALoad, QKeySequence(Qt::CTRL | Qt::Key_O)},
                           {E.Form->ASave, QKeySequence(Qt::CTRL | Qt::Key_S)},
                           {E.Form->AClose, QKeySequence(Qt::CTRL | Qt::Key_W)},
                           {E.Form->ACancel, QKeySequence(Qt::Key_Escape)},
                           {E.Form->ASize, QKeySequence(Qt::CTRL | Qt::Key_R)},
                           {E.Form->ACopy, QKeySequence(Qt::CTRL | Qt::Key_C)}};
    std::set<QString> Seen;
    for (const TCase& C : Cases) {
        EXPECT_EQ(C.Action->shortcut(), C.Keys) << C.Action->objectName().toStdString();
        // one key, one action
        EXPECT_TRUE(Seen.insert(C.Action->shortcut().toString()).second) << C.Action->objectName().toStdString();
    }
}

// Esc leaves a modal window without writing back, a cell that does not read included; Ctrl+W
// closes and writes back; "Discard typed values" drops a bad cell so the window can close.
TEST(PellaroEdit, EscapeLeavesWithoutWritingBack) {
    struct TCase {
        const char* Name;
        std::function<void(TPellaroEditForm*)> Leave;
        double Expected;
        std::size_t Errors;
    };
    // Builds a Leave function for one key sequence. The inner lambda keeps its own copy of the
    // sequence, as it runs long after this call has returned.
    auto Key = [](QKeySequence Keys) {
        return [Keys](TPellaroEditForm* F) {
            F->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(F));
            QTest::keySequence(F, Keys);
        };
    };
    // Every case types 7 and then 'x'. Esc writes nothing, so the 1 stays. Ctrl+W reports 'x' once
    // and stays open; the test then types 2 there and closes, which writes the 7. Discarding drops
    // both typed cells, the good 7 included, so closing writes the old values without an error.
    const TCase Cases[] = {
        {"Esc", Key(QKeySequence(Qt::Key_Escape)), 1, 0},
        {"Ctrl+W", Key(QKeySequence(Qt::CTRL | Qt::Key_W)), 7, 1},  // the bad cell keeps it open first
        {"discard, then close",
         [](TPellaroEditForm* F) {
             F->ADiscard->trigger();
             F->close();
         },
         1, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Testing::TErrorRecorder Errors;
        TMtx M = Mtx(1, 2, {1, 2});
        bool Closed = false;
        Testing::WhenModal([&] {
            auto* F = Testing::ShownWindow<TPellaroEditForm>();
            ASSERT_NE(F, nullptr);
            auto* Model = F->StringGrid1->model();
            Model->setData(Model->index(1, 1), QStringLiteral("7"));
            Model->setData(Model->index(1, 2), QStringLiteral("x"));
            // Leave may free the window, so visibility is asked through the guard and not through
            // F.
            QPointer<TPellaroEditForm> Guard(F);
            C.Leave(F);
            if (Guard && Guard->isVisible()) {
                // Reached when the window refused to close. The bad cell gets its old value back,
                // so the next close can read the whole grid.
                Model->setData(Model->index(1, 2), QStringLiteral("2"));
                CloseOrFail(Guard);
            }
            Closed = !Guard || !Guard->isVisible();
        });
        ViewValues(M, "", true);
        EXPECT_TRUE(Closed);
        EXPECT_EQ(M.Values1D()[0], C.Expected);
        // The same in every case: either nothing was written to this value, or the corrected cell
        // wrote 2 again.
        EXPECT_EQ(M.Values1D()[1], 2);
        EXPECT_EQ(Errors.Messages.size(), C.Errors);
    }
}

// Esc in a cell being typed cancels that cell only; the window stays.
TEST(PellaroEdit, EscapeInACellEditorCancelsTheCellOnly) {
    TMtx M = Mtx(1, 1, {1});
    TOpenEditor E(M);
    TStringGridView* View = E.Form->StringGrid1;
    E.Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(E.Form));
    View->setCurrentIndex(View->model()->index(1, 1));
    View->edit(View->currentIndex());
    // Starting an edit creates the input field as a child of the view, which is how it can be
    // found here.
    auto* Editor = View->findChild<QLineEdit*>();
    ASSERT_NE(Editor, nullptr);
    Editor->setFocus();
    QTest::keyClicks(Editor, "9");
    // Sent to the input field itself. The window has Esc as the shortcut of ACancel, so the key
    // must be used up by the cell before it gets that far.
    QTest::keyClick(Editor, Qt::Key_Escape);
    // Handles whatever the key press left queued, so a window that closes late would be noticed by
    // the checks below.
    QCoreApplication::processEvents();
    ASSERT_FALSE(E.Form.isNull());
    EXPECT_TRUE(E.Form->isVisible());
    EXPECT_EQ(E.Cell(1, 1), "1.0000");
}

// ================================================================== placement

// The chart window opens beside its editor, on the side with room, and never off the screen.
TEST(PellaroEdit, ChartWindowOpensBesideTheEditorOnScreen) {
    const QRect Room = QGuiApplication::primaryScreen()->availableGeometry();
    struct TCase {
        const char* Name;
        bool AtLeft;
    };
    for (const TCase& C : {TCase{"editor at the left", true}, TCase{"editor at the right", false}}) {
        SCOPED_TRACE(C.Name);
        TMtx M = Mtx(2, 2, {1, 2, 3, 4});
        TOpenEditor E(M);
        const QSize Size = E.Form->frameGeometry().size();
        // QRect::right() is left + width - 1, so the frame ends one pixel inside the edge: with a
        // room of 0 to 799 and a width of 200, it covers 599 to 798.
        E.Form->move(C.AtLeft ? Room.left() : Room.right() - Size.width(), Room.top() + 40);
        E.Form->AChartSerRow->trigger();
        QWidget* Chart = E.Form->ChartWindow();
        ASSERT_NE(Chart, nullptr);
        const QRect Editor = E.Form->frameGeometry();
        const QRect Placed = Chart->frameGeometry();
        EXPECT_TRUE(Room.contains(Placed)) << Placed.x() << "," << Placed.y();
        // The windows can only be kept apart where both widths and 8 pixels more fit: two windows
        // of 400 need 808. On a narrower screen the chart has only to stay on it.
        if (Room.width() >= Editor.width() + Placed.width() + 8) {
            EXPECT_FALSE(Placed.intersects(Editor));
        }
        // With the editor at the left the chart may not start further left than the editor, and
        // with it at the right not further right, so it opens toward the free side.
        if (C.AtLeft)
            EXPECT_GE(Placed.left(), Editor.left());
        else
            EXPECT_LE(Placed.left(), Editor.left());
        Chart->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ForgetGeometry();
}

// The size and place the user gives a window are the next window's; a window nobody moved
// leaves the remembered ones alone.
TEST(PellaroEdit, TheWindowsGeometryIsRemembered) {
    // Starts from nothing stored, so a place left by an earlier test cannot be taken for this
    // one's.
    ForgetGeometry();
    SetRememberEditorGeometry(true);  // headless runs leave it off
    TMtx M = Mtx(2, 2, {1, 2, 3, 4});
    const QRect Room = QGuiApplication::primaryScreen()->availableGeometry();
    // Set off from the corner of the available area, so the place depends on the screen's origin
    // and not on fixed coordinates.
    const QRect Chosen(Room.left() + 30, Room.top() + 50, 333, 222);
    {
        // Each block ends by closing its editor, so the next window opened shows what closing has
        // stored.
        TOpenEditor E(M);
        E.Form->setGeometry(Chosen);
    }
    QRect Next;
    {
        TOpenEditor E(M);
        // Copied out while the form is open, because the comparison comes after the block has
        // closed it.
        Next = E.Form->geometry();
    }
    EXPECT_EQ(Next, Chosen);
    {
        TOpenEditor E(M);  // not moved: nothing to remember
    }
    {
        // Follows a window that nobody moved. Had that one stored its own state, any difference
        // from Chosen would show here.
        TOpenEditor E(M);
        EXPECT_EQ(E.Form->geometry(), Chosen);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetRememberEditorGeometry(false);
    {
        TOpenEditor E(M);  // switched off: the window places itself and remembers nothing
        EXPECT_NE(E.Form->geometry(), Chosen);
        // Moved on purpose while remembering is off. If closing stored this place, the window
        // opened after switching it on again would appear 10 pixels further right and down than
        // Chosen.
        E.Form->setGeometry(Chosen.translated(10, 10));
    }
    SetRememberEditorGeometry(true);
    {
        TOpenEditor E(M);
        EXPECT_EQ(E.Form->geometry(), Chosen);
    }
    // The switch is shared by all editors, so it is turned off again for later tests. Pending
    // deletions run before the stored geometry is removed, so the removal is the last step.
    SetRememberEditorGeometry(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ForgetGeometry();
}

}  // namespace
}  // namespace Tesmora
