// The editor of the hypothesis-test component: data grids, method, hypothesis type and
// parameters on two pages, the results on the right.
//
// What it edits and when it writes. The editor works on the component itself: a choice of
// method or type and every keystroke in the Alpha, Mean and Variance boxes go to the component
// at once (a text that does not parse is shown as the box's error state, no dialog, and the
// component keeps its value; an empty box is ignored), so there is nothing to cancel and the frame's "Cancel" is
// removed. Typed data reach the component on "Recalculate", which reads both grids back, runs
// the test and shows the results: only cells typed over are read, at full precision, and a
// cell that does not read is named in the error dialog, both vectors keeping their values. The window frees itself when it closes; the component belongs
// to the caller and must outlive it. The boxes are filled from the component without writing
// back: showing a value rounded to the box's format never changes the component.
#pragma once

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <string>

#include <tesmora/InputBox.h>
#include <tesmora/MtxHypothesisTest.h>
#include <tesmora/MtxParametersEdit.h>
#include <tesmora/StringGridView.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// The parameter editor of a TMtxHypothesisTest component.
class THypothesisTestEditor : public TParametersEditForm {
public:
    explicit THypothesisTestEditor(QWidget* Parent = nullptr);

    /// The component shown; set before the window is shown.
    ///@{
    void SetTest(TMtxHypothesisTest& Test) { FTest = &Test; }
    TMtxHypothesisTest* Test() const noexcept { return FTest; }
    ///@}

    void UpdateDisplay();
    void GetValues();
    void ButtonRecalcClick();
    void ButtonDataSizeClick();
    void ComboBox1Change();
    void RadioGroupHypTypeClick();

    /// The question "Data size" asks; tests answer it in place of the input box.
    TInputQuery InputQuery;

    QAction* ButtonDataSize = nullptr;
    QAction* ButtonRecalc = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QGroupBox* RadioGroupHypType = nullptr;
    QButtonGroup* HypTypeButtons = nullptr;
    QGroupBox* GroupBoxPars = nullptr;
    QLineEdit* EditPar0 = nullptr;
    QLabel* lblPar1 = nullptr;
    QLineEdit* EditPar1 = nullptr;
    QLabel* lblData1 = nullptr;
    TStringGridView* StringGridData1 = nullptr;
    QLabel* lblData2 = nullptr;
    TStringGridView* StringGridData2 = nullptr;
    QLineEdit* EditAlpha = nullptr;
    QLabel* lblConfInt = nullptr;
    QLabel* STConfInt = nullptr;
    QLabel* STHypResult = nullptr;
    QLabel* STSignif = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void EditChange(double Value, void (TMtxHypothesisTest::*Set)(double));
    TMtxHypothesisTest* FTest = nullptr;
};

/// Declared for designers that keep one editor at hand; the opening routine does not use it.
extern THypothesisTestEditor* HypothesisTestEditor;

/// Opens the editor on Test, titled Caption, modally; returns once it has closed.
void HypothesisTestEdit(TMtxHypothesisTest& Test, const std::string& Caption);

}  // namespace Tesmora

TESMORA_EXPORT_END
