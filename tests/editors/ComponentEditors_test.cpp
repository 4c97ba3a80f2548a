// The component editors, driven headless: what each shows of its component, which controls the
// method makes visible, what typing and the tool buttons write to the component.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>

#include "EditorTestSupport.h"
#include <tesmora/FormClasses.h>
#include <tesmora/NumberFormat.h>
#include <tesmora/StatHypTestEditor.h>
#include <tesmora/StatMulLinRegEditor.h>
#include "TestSupport.h"
#include <tesmora/TypedValueEdit.h>

namespace Tesmora {
namespace {

using Testing::Mtx;
using Testing::Vec;

std::string Text(const QLabel* L) { return L->text().toStdString(); }
std::string Text(const QLineEdit* E) { return E->text().toStdString(); }
std::string Cell(const TStringGridView* G, int Col, int Row) { return G->CellText(Col, Row).toStdString(); }

void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

bool HasAction(const QToolBar* Bar, const QString& Text) {
    for (const QAction* A : Bar->actions())
        if (A->text() == Text) return true;
    return false;
}

// ================================================================== hypothesis test

struct THypEditor : ::testing::Test {
    THypEditor() {
        Hyp.SetDataVec1(Vec({4.1, 5.2, 6.3, 5.5, 4.9}));
        Hyp.SetDataVec2(Vec({3.9, 5.0, 6.8, 5.1, 4.4}));
        Form = new THypothesisTestEditor;
        Form->SetTest(Hyp);
        Form->InputQuery = Script.Query();
        Form->show();
    }
    ~THypEditor() override {
        if (Form) Form->close();
        FlushDeletes();
    }
    void ChooseMethod(int Index) {
        Form->ComboBox1->setCurrentIndex(Index);
        emit Form->ComboBox1->activated(Index);  // as a choice of the user
    }
    TMtxHypothesisTest Hyp;
    Testing::TScriptedAnswers Script;
    QPointer<THypothesisTestEditor> Form;
};

TEST_F(THypEditor, ToolBarHasNoCancelButDataSizeAndRecalculate) {
    EXPECT_FALSE(HasAction(Form->EditBar, "Cancel"));
    EXPECT_TRUE(HasAction(Form->EditBar, "OK"));
    EXPECT_TRUE(HasAction(Form->EditBar, "Data size"));
    EXPECT_TRUE(HasAction(Form->EditBar, "Recalculate"));
    EXPECT_EQ(Form->ComboBox1->count(), 10);
    EXPECT_EQ(Form->ComboBox1->itemText(6), "t Test (two-sample pooled)");
    EXPECT_EQ(Form->ComboBox1->itemText(hmTTest2Welch), "t Test (two-sample Welch)");
    EXPECT_EQ(Form->ComboBox1->itemText(hmMannWhitney), "Mann-Whitney rank sum test (two-sample)");
    EXPECT_EQ(Form->PageControl1->tabText(0), "Settings");
    EXPECT_EQ(Form->PageControl1->tabText(1), "Data");
}

TEST_F(THypEditor, MethodDecidesWhatIsVisible) {
    struct TCase {
        int Method;
        bool Data2, Pars, Variance;
    };
    const TCase Cases[] = {{0, false, true, false}, {1, true, false, false}, {2, false, true, false},
                           {3, true, false, false}, {4, false, true, true},  {5, false, true, false},
                           {6, true, false, false}, {7, true, false, false}, {8, true, false, false},
                           {9, true, false, false}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(Form->ComboBox1->itemText(C.Method).toStdString());
        ChooseMethod(C.Method);
        EXPECT_EQ(static_cast<int>(Hyp.HypothesisMethod()), C.Method);
        EXPECT_EQ(!Form->StringGridData2->isHidden(), C.Data2);
        EXPECT_EQ(!Form->lblData2->isHidden(), C.Data2);
        EXPECT_EQ(!Form->GroupBoxPars->isHidden(), C.Pars);
        EXPECT_EQ(!Form->EditPar1->isHidden(), C.Variance);
        EXPECT_EQ(!Form->lblPar1->isHidden(), C.Variance);
    }
    // The Z test's known spread is Sigma, a standard deviation, and its label says so.
    EXPECT_EQ(Text(Form->lblPar1), "Standard deviation : ");
}

TEST_F(THypEditor, ResultsAsTheComponentHasThem) {
    // Before any recalculation the result is hrNan.
    EXPECT_EQ(Text(Form->STHypResult), "NAN");
    EXPECT_EQ(Text(Form->STSignif), "NAN");  // not "< 0.0001": no test has been run
    EXPECT_EQ(Text(Form->lblConfInt), "95.00 % confidence interval");
    EXPECT_EQ(Text(Form->STConfInt), "[NAN , NAN]");
    EXPECT_EQ(Text(Form->EditAlpha), "0.050");
    ChooseMethod(hmTTest1);
    Form->ButtonRecalc->trigger();
    ASSERT_NE(Hyp.Result(), hrNan);
    EXPECT_EQ(Text(Form->STHypResult), Hyp.Result() == hrReject ? "Hypothesis rejected" : "Hypothesis not rejected");
    EXPECT_EQ(Text(Form->STSignif), FormatFloat("0.0000", Hyp.Significance()));
    EXPECT_EQ(Text(Form->STConfInt), "[" + FormatFloat("0.0000", Hyp.ConfLower()) + " , " +
                                         FormatFloat("0.0000", Hyp.ConfUpper()) + "]");
}

TEST_F(THypEditor, TwoSampleWelchAndMannWhitneyRunOnBothDataVectors) {
    struct TCase {
        THypothesisMethod Method;
        bool Interval;
    };
    for (const TCase C : {TCase{hmTTest2Welch, true}, TCase{hmMannWhitney, false}}) {
        SCOPED_TRACE(Form->ComboBox1->itemText(C.Method).toStdString());
        ChooseMethod(C.Method);
        Form->ButtonRecalc->trigger();
        THypothesisResult R = hrNan;
        double S = NAN;
        std::array<double, 2> Ci{NAN, NAN};
        if (C.Method == hmTTest2Welch)
            tTest2(Hyp.DataVec1(), Hyp.DataVec2(), R, S, Ci, false, Hyp.HypothesisType(), Hyp.Alpha());
        else
            MannWhitney(Hyp.DataVec1(), Hyp.DataVec2(), R, S, Hyp.HypothesisType(), Hyp.Alpha());
        ASSERT_FALSE(std::isnan(S));
        EXPECT_EQ(Hyp.Significance(), S);
        EXPECT_EQ(Text(Form->STSignif), FormatFloat("0.0000", S));
        EXPECT_EQ(Text(Form->STHypResult), R == hrReject ? "Hypothesis rejected" : "Hypothesis not rejected");
        EXPECT_EQ(Text(Form->STConfInt), C.Interval ? "[" + FormatFloat("0.0000", Ci[0]) + " , " + FormatFloat("0.0000", Ci[1]) + "]"
                                                    : std::string("[NAN , NAN]"));
    }
}

TEST_F(THypEditor, RadioGroupSetsTheHypothesisType) {
    auto* Right = qobject_cast<QRadioButton*>(Form->HypTypeButtons->button(1));
    ASSERT_NE(Right, nullptr);
    EXPECT_EQ(Right->text(), "Right tailed (Alt. hyp. : data mean is more than value)");
    QTest::mouseClick(Right, Qt::LeftButton);
    EXPECT_EQ(Hyp.HypothesisType(), htRightTailed);
}

TEST_F(THypEditor, TypedValuesAreWrittenOnEnterEmptyIsIgnoredGarbageTintsTheBox) {
    Testing::TErrorRecorder Errors;
    auto Enter = [](QLineEdit* E) { QTest::keyClick(E, Qt::Key_Return); };
    Form->EditAlpha->clear();  // programmatic: nothing written
    EXPECT_EQ(Hyp.Alpha(), 0.05);
    QTest::keyClicks(Form->EditAlpha, "0.1");
    Enter(Form->EditAlpha);
    EXPECT_EQ(Hyp.Alpha(), 0.1);
    QTest::keyClick(Form->EditAlpha, Qt::Key_Backspace);
    QTest::keyClick(Form->EditAlpha, Qt::Key_Backspace);
    Enter(Form->EditAlpha);
    EXPECT_EQ(Hyp.Alpha(), 0.1);  // "0": a level outside (0, 1), refused in the box
    EXPECT_TRUE(ShowsRefusedValue(Form->EditAlpha));
    QTest::keyClick(Form->EditAlpha, Qt::Key_Backspace);  // empty: ignored
    Enter(Form->EditAlpha);
    EXPECT_EQ(Hyp.Alpha(), 0.1);
    EXPECT_TRUE(Errors.Messages.empty());
    QTest::keyClicks(Form->EditPar0, "x");
    Enter(Form->EditPar0);
    EXPECT_TRUE(Errors.Messages.empty());  // no dialog in the middle of typing
    EXPECT_TRUE(ShowsRefusedValue(Form->EditPar0));
    EXPECT_EQ(Hyp.Mean(), 0.0);
    Form->EditPar0->selectAll();
    QTest::keyClicks(Form->EditPar0, "4");
    Enter(Form->EditPar0);
    EXPECT_FALSE(ShowsRefusedValue(Form->EditPar0));
    EXPECT_EQ(Hyp.Mean(), 4.0);
    ChooseMethod(hmZTest);
    Form->EditPar1->selectAll();
    QTest::keyClicks(Form->EditPar1, "2.5");
    Enter(Form->EditPar1);
    EXPECT_EQ(Hyp.Sigma(), 2.5);
}

// A number reaches the component once its typing is complete, so "0.0" on the way to "0.05"
// never tests at alpha 0 and "-" on the way to "-3" is never refused; Enter and the focus
// leaving the box complete it.
TEST_F(THypEditor, ABoxBeingTypedIntoLeavesTheComponentAlone) {
    Testing::TErrorRecorder Errors;
    ChooseMethod(hmZTest);
    using TGet = double (TMtxHypothesisTest::*)() const;
    struct TCase {
        QLineEdit* Box;
        TGet Get;
        const char* Typed;
        double Value;
        bool Enter;  // otherwise the focus leaves
    };
    const TCase Cases[] = {
        {Form->EditAlpha, &TMtxHypothesisTest::Alpha, "0.05", 0.05, true},
        {Form->EditAlpha, &TMtxHypothesisTest::Alpha, "0.01", 0.01, false},
        {Form->EditPar0, &TMtxHypothesisTest::Mean, "-3", -3, true},
        {Form->EditPar1, &TMtxHypothesisTest::Sigma, "0.25", 0.25, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Box->objectName().toStdString() + " " + C.Typed);
        C.Box->setText(QStringLiteral("7"));  // a value the program shows: written nowhere
        const double Before = (Hyp.*C.Get)();
        C.Box->selectAll();
        QTest::keyClick(C.Box, Qt::Key_Backspace);
        for (const char* Ch = C.Typed; *Ch != '\0'; ++Ch) {
            QTest::keyClicks(C.Box, QString(QChar::fromLatin1(*Ch)));
            EXPECT_EQ((Hyp.*C.Get)(), Before) << "after \"" << C.Box->text().toStdString() << "\"";
            EXPECT_FALSE(ShowsRefusedValue(C.Box));
        }
        if (C.Enter) {
            QTest::keyClick(C.Box, Qt::Key_Return);
        } else {
            QFocusEvent Out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(C.Box, &Out);
        }
        EXPECT_EQ((Hyp.*C.Get)(), C.Value);
    }
    EXPECT_TRUE(Errors.Messages.empty());
}

// A significance under the four decimals shown reads "< 0.0001", never "0.0000", which would
// say the hypothesis cannot be true at all.
TEST_F(THypEditor, ASignificanceUnderTheShownDecimalsReadsLessThan) {
    struct TCase {
        TVec Data;
        const char* Shown;  // "" for the value in four decimals
    };
    const TCase Cases[] = {
        {Vec({100.1, 100.2, 99.9, 100.0, 100.3, 99.8}), "< 0.0001"},
        {Vec({4.1, 5.2, 6.3, 5.5, 4.9}), ""},
    };
    ChooseMethod(hmTTest1);
    for (const TCase& C : Cases) {
        Hyp.SetDataVec1(C.Data);
        Form->UpdateDisplay();
        Form->ButtonRecalc->trigger();
        ASSERT_FALSE(std::isnan(Hyp.Significance()));
        const std::string Expected = *C.Shown != '\0' ? std::string(C.Shown) : FormatFloat("0.0000", Hyp.Significance());
        EXPECT_EQ(Text(Form->STSignif), Expected) << Hyp.Significance();
        EXPECT_EQ(Text(Form->STHypResult), Hyp.Result() == hrReject ? "Hypothesis rejected" : "Hypothesis not rejected");
    }
}

TEST_F(THypEditor, ShowingRoundedValuesDoesNotChangeTheComponent) {
    Hyp.SetAlpha(0.0125);
    Hyp.SetMean(0.125);
    Form->UpdateDisplay();
    EXPECT_EQ(Text(Form->EditAlpha), "0.013");
    EXPECT_EQ(Text(Form->EditPar0), "0.13");
    Form->ButtonRecalc->trigger();
    EXPECT_EQ(Hyp.Alpha(), 0.0125);
    EXPECT_EQ(Hyp.Mean(), 0.125);
}

TEST_F(THypEditor, RecalculateReadsTheTypedData) {
    auto* Model = Form->StringGridData1->model();
    ASSERT_EQ(Form->StringGridData1->Grid().RowCount(), 6);
    EXPECT_EQ(Cell(Form->StringGridData1, 1, 1), " 4.1000");
    Model->setData(Model->index(1, 1), QStringLiteral("40"));
    Form->ButtonRecalc->trigger();
    EXPECT_EQ(Hyp.DataVec1().Values()[0], 40);
    EXPECT_EQ(Cell(Form->StringGridData1, 1, 1), " 40.0000");
}

TEST_F(THypEditor, DataSizeResizesBothVectorsAndIgnoresBadAnswers) {
    Testing::TErrorRecorder Errors;
    Script.Answers = {"7"};
    Form->ButtonDataSize->trigger();
    EXPECT_EQ(Script.Asked[0], "Data vector length|Length:|5");
    EXPECT_EQ(Hyp.DataVec1().Length(), 7);
    EXPECT_EQ(Hyp.DataVec2().Length(), 7);
    EXPECT_EQ(Hyp.DataVec1().Values()[4], 4.9);
    EXPECT_EQ(Form->StringGridData2->Grid().RowCount(), 8);
    for (const char* Bad : {"many", "-1", "100000000"}) {
        Script.Answers = {Bad};
        Form->ButtonDataSize->trigger();
        EXPECT_EQ(Hyp.DataVec1().Length(), 7) << Bad;
    }
    EXPECT_TRUE(Errors.Messages.empty());
}

TEST(HypothesisTestEdit, OpensModallyWithTheCaptionAndIsRegistered) {
    EXPECT_NE(FindFormClass("THypothesisTestEditor"), nullptr);
    TMtxHypothesisTest Component;
    Component.SetAlpha(0.1);
    std::string Seen;
    Testing::WhenModal([&Seen] {
        auto* F = Testing::ShownWindow<THypothesisTestEditor>();
        ASSERT_NE(F, nullptr);
        Seen = F->windowTitle().toStdString() + "|" + Text(F->lblConfInt);
        F->ButtonOKClick();
    });
    HypothesisTestEdit(Component, "Test editor");
    EXPECT_EQ(Seen, "Test editor|90.00 % confidence interval");
    EXPECT_EQ(Testing::ShownWindow<THypothesisTestEditor>(), nullptr);
}

// ================================================================== multiple linear regression

struct TRegEditor : ::testing::Test {
    TRegEditor() {
        Reg.SetA(Mtx(6, 2, {1, 2, 2, 1, 3, 5, 4, 3, 5, 6, 6, 4}));
        Reg.SetY(Vec({3.1, 3.9, 8.2, 7.1, 11.3, 10.2}));
        Reg.SetWeights(Vec({1, 1, 1, 1, 1, 1}));
        Form = new TMulLinRegressEditor;
        Form->SetRegression(Reg);
        Form->InputQuery = Script.Query();
        Form->show();
    }
    ~TRegEditor() override {
        if (Form) Form->close();
        FlushDeletes();
    }
    TMtxMulLinReg Reg;
    Testing::TScriptedAnswers Script;
    QPointer<TMulLinRegressEditor> Form;
};

TEST_F(TRegEditor, ToolBarAndInputGrids) {
    EXPECT_FALSE(HasAction(Form->EditBar, "Cancel"));
    EXPECT_TRUE(HasAction(Form->EditBar, "A size (r x c)"));
    EXPECT_TRUE(HasAction(Form->EditBar, "Recalculate"));
    const TStringGrid& A = Form->StringGridA->Grid();
    EXPECT_EQ(A.RowCount(), 7);
    EXPECT_EQ(A.ColCount(), 3);
    EXPECT_EQ(A.FixedRows(), 1);
    EXPECT_EQ(A.FixedCols(), 1);
    EXPECT_EQ(Cell(Form->StringGridA, 2, 3), "5.0000");
    EXPECT_EQ(Cell(Form->StringGridY, 1, 6), "10.2000");
    EXPECT_EQ(Text(Form->EditAlpha), "0.05");
    EXPECT_EQ(Text(Form->lblSignif), "NAN");  // no fit yet: not "< 0.001"
    EXPECT_TRUE(Form->chkConstant->isChecked());
    EXPECT_FALSE(Form->chkUseWeights->isChecked());
}

TEST_F(TRegEditor, RecalculateFillsCoefficientsResidualsAndStatistics) {
    Form->ButtonRecalc->trigger();
    const TRegResultClass& Q = *Reg.RegressResult();
    ASSERT_EQ(Q.B().Length(), 3);
    const TStringGridView* C = Form->StringGridCoeff;
    EXPECT_EQ(C->Grid().RowCount(), 4);
    EXPECT_EQ(C->Grid().FixedCols(), 0);
    EXPECT_EQ(Cell(C, 0, 0), "Coefficient");
    EXPECT_EQ(Cell(C, 1, 0), "StdDev");
    EXPECT_EQ(Cell(C, 2, 0), "Lower 95.0 % CI");
    EXPECT_EQ(Cell(C, 3, 0), "Upper 95.0 % CI");
    EXPECT_GE(C->columnWidth(2), 85);
    EXPECT_GE(C->columnWidth(2), C->fontMetrics().horizontalAdvance("Lower 95.0 % CI"));
    EXPECT_EQ(C->columnWidth(0), 75);
    EXPECT_EQ(Cell(C, 0, 2), FormatFloat("0.0000", Q.B().Values()[1]));
    EXPECT_EQ(Cell(C, 1, 3), FormatFloat("0.0000", Q.BStdDev().Values()[2]));
    EXPECT_EQ(Cell(C, 3, 1), FormatFloat("0.0000", Q.BConfInt().Values(0)[1]));
    // t value and Pr(>|t|) per coefficient, as a regression summary lists them.
    EXPECT_EQ(Cell(C, 4, 0), "t value");
    EXPECT_EQ(Cell(C, 5, 0), "Pr(>|t|)");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Cell(C, 4, i + 1), FormatFloat("0.0000", Q.B().Values()[i] / Q.BStdDev().Values()[i])) << i;
        EXPECT_EQ(Cell(C, 5, i + 1), FormatFloat("0.000E+00", Q.Signif().Values()[i])) << i;
    }
    EXPECT_GT(Q.Signif().Values()[1], 0);
    const TStringGridView* R = Form->StringGridRes;
    EXPECT_EQ(Cell(R, 0, 0), "Actual");
    EXPECT_EQ(Cell(R, 2, 0), "Residual");
    EXPECT_EQ(Cell(R, 0, 1), "3.1000");
    EXPECT_EQ(Cell(R, 1, 6), FormatFloat("0.0000", Q.YCalc().Values()[5]));
    const TStringGridView* D = Form->StringGridDescStat;
    EXPECT_EQ(D->Grid().RowCount(), 4);
    EXPECT_EQ(D->columnWidth(0), 100);
    EXPECT_EQ(Cell(D, 0, 0), "Variable");
    EXPECT_EQ(Cell(D, 0, 1), "A column 0");
    EXPECT_EQ(Cell(D, 1, 1), "3.5000");  // mean of 1..6
    EXPECT_EQ(Cell(D, 2, 1), "1.8708");  // standard deviation with divisor n - 1
    EXPECT_EQ(Cell(D, 3, 2), "1.0000");
    EXPECT_EQ(Cell(D, 4, 2), "6.0000");
    EXPECT_EQ(Cell(D, 0, 3), "Y column");
    const TRegStatsClass& S = *Reg.RegressStatistics();
    EXPECT_EQ(Text(Form->lblR2Stat), FormatFloat("0.000", S.R2()));
    EXPECT_EQ(Text(Form->lblFStat), FormatFloat("0.000", S.F()));
    EXPECT_EQ(Text(Form->lblResVar), FormatFloat("0.000", S.ResidualVar()));
}

TEST_F(TRegEditor, AlphaReachesTheHeadersAtTheNextDisplay) {
    Form->ButtonRecalc->trigger();
    Form->EditAlpha->selectAll();
    QTest::keyClicks(Form->EditAlpha, "0.1");
    QTest::keyClick(Form->EditAlpha, Qt::Key_Return);
    EXPECT_EQ(Reg.Alpha(), 0.1);
    EXPECT_DOUBLE_EQ(Form->ConfidenceLevel(), 90);
    EXPECT_EQ(Cell(Form->StringGridCoeff, 2, 0), "Lower 95.0 % CI");
    Form->UpdateDisplay();
    EXPECT_EQ(Cell(Form->StringGridCoeff, 2, 0), "Lower 90.0 % CI");
}

// Alpha reaches the regression once its typing is complete: "0.0" on the way to "0.05" is never
// applied, and a text that does not read tints the box without a dialog.
TEST_F(TRegEditor, AlphaIsWrittenWhenItsTypingIsComplete) {
    Testing::TErrorRecorder Errors;
    Form->EditAlpha->selectAll();
    QTest::keyClick(Form->EditAlpha, Qt::Key_Backspace);
    for (const char* Prefix : {"0", "0.", "0.0"}) {
        Form->EditAlpha->selectAll();
        QTest::keyClicks(Form->EditAlpha, Prefix);
        EXPECT_EQ(Reg.Alpha(), 0.05) << Prefix;
    }
    QTest::keyClicks(Form->EditAlpha, "1");
    QTest::keyClick(Form->EditAlpha, Qt::Key_Return);
    EXPECT_EQ(Reg.Alpha(), 0.01);
    QTest::keyClicks(Form->EditAlpha, "x");
    QTest::keyClick(Form->EditAlpha, Qt::Key_Return);
    EXPECT_EQ(Reg.Alpha(), 0.01);
    EXPECT_TRUE(ShowsRefusedValue(Form->EditAlpha));
    EXPECT_TRUE(Errors.Messages.empty());
}

// A fit whose significance is under the three decimals shown says "< 0.001", not "0.000"; the
// coefficients' Pr(>|t|) keep their digits in the exponent format.
TEST_F(TRegEditor, SignificancesUnderTheShownDecimalsReadLessThan) {
    // y = 1 + 2 a + 3 b with small disturbances: every test is far beyond 0.001.
    Reg.SetY(Vec({9.01, 8.02, 21.97, 18.03, 29.0, 24.98}));
    Form->ButtonRecalc->trigger();
    const TRegStatsClass& S = *Reg.RegressStatistics();
    ASSERT_LT(S.SignifProb(), 0.0005);
    EXPECT_EQ(Text(Form->lblSignif), "< 0.001");
    const TRegResultClass& Q = *Reg.RegressResult();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(Cell(Form->StringGridCoeff, 5, i + 1), "0.000E+00") << i;
        EXPECT_EQ(Cell(Form->StringGridCoeff, 5, i + 1), FormatFloat("0.000E+00", Q.Signif().Values()[i])) << i;
    }
    // An ordinary significance keeps its three decimals.
    Reg.SetY(Vec({5, 2, 7, 1, 6, 4}));
    Form->ButtonRecalc->trigger();
    ASSERT_GT(S.SignifProb(), 0.001);
    EXPECT_EQ(Text(Form->lblSignif), FormatFloat("0.000", S.SignifProb()));
}

TEST_F(TRegEditor, WeightsAreReadBackOnlyWhileUsed) {
    auto* Model = Form->StringGridW->model();
    Model->setData(Model->index(1, 1), QStringLiteral("5"));
    Form->ButtonRecalc->trigger();
    EXPECT_EQ(Reg.Weights().Values()[0], 1);
    Form->chkUseWeights->click();
    ASSERT_TRUE(Reg.UseWeights());
    Model->setData(Model->index(1, 1), QStringLiteral("5"));
    Form->ButtonRecalc->trigger();
    EXPECT_EQ(Reg.Weights().Values()[0], 5);
    Form->chkConstant->click();
    EXPECT_FALSE(Reg.Constant());
}

TEST_F(TRegEditor, SizeResizesAYAndWeightsKeepingValues) {
    Testing::TErrorRecorder Errors;
    Script.Answers = {"8", "3"};
    Form->ButtonDataSize->trigger();
    EXPECT_EQ(Script.Asked[0], "New number of rows|Rows:|6");
    EXPECT_EQ(Script.Asked[1], "New number of cols|Cols:|2");
    EXPECT_EQ(Reg.A().Rows(), 8);
    EXPECT_EQ(Reg.A().Cols(), 3);
    EXPECT_EQ(Reg.A().Values(2)[1], 5);
    EXPECT_EQ(Reg.Y().Length(), 8);
    EXPECT_EQ(Reg.Weights().Length(), 8);
    EXPECT_EQ(Reg.Y().Values()[5], 10.2);
    EXPECT_EQ(Form->StringGridA->Grid().ColCount(), 4);
    Script.Answers = {"3", "x"};
    Form->ButtonDataSize->trigger();
    EXPECT_EQ(Reg.A().Rows(), 8);
    EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(TRegEditor, AFailedRecalculationShowsTheErrorAndKeepsTheOldResults) {
    Testing::TErrorRecorder Errors;
    Form->ButtonRecalc->trigger();
    const std::string Before = Cell(Form->StringGridCoeff, 0, 1);
    Reg.SetY(Vec({1, 2}));  // no longer fits A
    Form->ButtonRecalc->trigger();
    EXPECT_EQ(Errors.Messages.size(), 1u);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Cell(Form->StringGridCoeff, 0, 1), Before);
}

TEST(MulLinRegEdit, OpensModallyWithTheCaptionAndIsRegistered) {
    EXPECT_NE(FindFormClass("TMulLinRegressEditor"), nullptr);
    TMtxMulLinReg Reg;
    std::string Seen;
    Testing::WhenModal([&Seen] {
        auto* F = Testing::ShownWindow<TMulLinRegressEditor>();
        ASSERT_NE(F, nullptr);
        Seen = F->windowTitle().toStdString();
        F->close();
    });
    MulLinRegEdit(Reg, "Regression");
    EXPECT_EQ(Seen, "Regression");
}

// ================================================================== what the editors read back

// "Recalculate" with nothing typed leaves every value as the component holds it, to the last
// digit; a typed cell is read as typed, and only it changes.
TEST_F(TRegEditor, RecalculateKeepsUntypedValuesToTheLastDigit) {
    TMtx A = Mtx(6, 2, {1.23456789012, 2, 2, 1.00000000001, 3, 5, 4, 3, 5, 6, 6, 4.44444444444});
    TVec Y = Vec({5.3373488615829192, 3.9, 8.2, 7.1, 11.3, 10.2});
    Reg.SetA(A);
    Reg.SetY(Y);
    Form->UpdateDisplay();
    EXPECT_EQ(Cell(Form->StringGridY, 1, 1), "5.3373");
    Form->ButtonRecalc->trigger();
    EXPECT_EQ(Reg.Y().Values()[0], 5.3373488615829192);
    EXPECT_EQ(Reg.A().Values(0)[0], 1.23456789012);
    EXPECT_EQ(Reg.A().Values(5)[1], 4.44444444444);
    const double B0 = Reg.RegressResult()->B().Values()[0];
    Form->ButtonRecalc->trigger();
    EXPECT_EQ(Reg.RegressResult()->B().Values()[0], B0);
    auto* Model = Form->StringGridA->model();
    Model->setData(Model->index(2, 1), QStringLiteral("2.0425386241123"));
    Form->ButtonRecalc->trigger();
    EXPECT_EQ(Reg.A().Values(1)[0], 2.0425386241123);
    EXPECT_EQ(Reg.A().Values(0)[0], 1.23456789012);
    EXPECT_EQ(Reg.Y().Values()[0], 5.3373488615829192);
}

// A cell that does not read is named in the error dialog and nothing changes: not the other
// grid's typed cells either.
TEST_F(TRegEditor, ACellThatDoesNotReadIsNamedAndNothingChanges) {
    Testing::TErrorRecorder Errors;
    auto* AModel = Form->StringGridA->model();
    auto* YModel = Form->StringGridY->model();
    AModel->setData(AModel->index(1, 1), QStringLiteral("100"));
    YModel->setData(YModel->index(3, 1), QStringLiteral("1,2,3"));
    Form->ButtonRecalc->trigger();
    ASSERT_EQ(Errors.Messages.size(), 1u);
    EXPECT_EQ(Errors.Messages[0], "Value 2: '1,2,3' is not a valid floating point value");
    EXPECT_EQ(Reg.A().Values(0)[0], 1);
    EXPECT_EQ(Reg.Y().Values()[2], 8.2);
}

// "A size (r x c)" keeps every value in its row and column and shows 0 in every new cell, in A,
// Y and the weights alike.
TEST_F(TRegEditor, EnlargingShowsZerosInTheNewCells) {
    Script.Answers = {"32", "5"};
    Form->ButtonDataSize->trigger();
    ASSERT_EQ(Reg.A().Rows(), 32);
    ASSERT_EQ(Reg.A().Cols(), 5);
    const double Old[6][2] = {{1, 2}, {2, 1}, {3, 5}, {4, 3}, {5, 6}, {6, 4}};
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 5; ++j) {
            const double Expected = i < 6 && j < 2 ? Old[i][j] : 0;
            EXPECT_EQ(Reg.A().Values(i)[j], Expected) << i << "," << j;
            EXPECT_EQ(Cell(Form->StringGridA, j + 1, i + 1), FormatFloat("0.0000", Expected)) << i << "," << j;
        }
    for (int i = 6; i < 32; ++i) {
        EXPECT_EQ(Reg.Y().Values()[i], 0) << i;
        EXPECT_EQ(Reg.Weights().Values()[i], 0) << i;
        EXPECT_EQ(Cell(Form->StringGridW, 1, i + 1), "0.0000") << i;
    }
    EXPECT_EQ(Reg.Weights().Values()[5], 1);
}

// The input grids show whole values: each column is wider than its widest text, and the A grid
// shows its index column and its value columns (up to five) without scrolling sideways.
TEST_F(TRegEditor, InputGridsAreSizedFromTheirTexts) {
    Reg.SetA(Mtx(2, 2, {-12345.6789, 9.7534, 4.2920, -0.5}));
    Reg.SetY(Vec({-98765.4321, 1}));
    Form->UpdateDisplay();
    for (const TStringGridView* G : {Form->StringGridA, Form->StringGridY}) {
        const QFontMetrics Metrics(G->font());
        for (int c = 0; c < G->Grid().ColCount(); ++c)
            for (int r = 0; r < G->Grid().RowCount(); ++r)
                EXPECT_GT(G->columnWidth(c), Metrics.horizontalAdvance(G->CellText(c, r))) << Cell(G, c, r);
    }
    const TStringGridView* A = Form->StringGridA;
    EXPECT_GE(A->width(), A->columnWidth(0) + A->columnWidth(1) + A->columnWidth(2));
}

TEST_F(THypEditor, NegativeDataReadBackAndOnlyTypedCellsChange) {
    Hyp.SetDataVec1(Vec({-0.79971234, 5.2, -6.3}));
    Form->UpdateDisplay();
    EXPECT_EQ(Cell(Form->StringGridData1, 1, 1), " -0.7997");
    auto* Model = Form->StringGridData1->model();
    Model->setData(Model->index(2, 1), QStringLiteral("4.75"));
    Form->ButtonRecalcClick();
    EXPECT_EQ(Hyp.DataVec1().Values()[0], -0.79971234);
    EXPECT_EQ(Hyp.DataVec1().Values()[1], 4.75);
    EXPECT_EQ(Hyp.DataVec1().Values()[2], -6.3);
    // What the grid shows for a negative value reads back when typed over as it stands.
    Model->setData(Model->index(3, 1), Form->StringGridData1->CellText(1, 1));
    Form->ButtonRecalcClick();
    EXPECT_EQ(Hyp.DataVec1().Values()[2], -0.7997);
}

TEST_F(THypEditor, ACellThatDoesNotReadIsNamedAndTheDataStay) {
    Testing::TErrorRecorder Errors;
    auto* Model = Form->StringGridData1->model();
    Model->setData(Model->index(1, 1), QStringLiteral("40"));
    Model->setData(Model->index(2, 1), QStringLiteral("- 5"));
    Form->ButtonRecalc->trigger();
    ASSERT_EQ(Errors.Messages.size(), 1u);
    EXPECT_EQ(Errors.Messages[0], "Value 1: '- 5' is not a valid floating point value");
    EXPECT_EQ(Hyp.DataVec1().Values()[0], 4.1);
}

}  // namespace
}  // namespace Tesmora
