// The editor of the multiple-linear-regression component: data grids, coefficients, residuals
// and column statistics on four pages, the regression statistics on the right.
//
// What it edits and when it writes. The editor works on the component itself: the two check
// boxes and every keystroke in the Alpha box go to the component at once (a text that does not
// parse is shown as the box's error state, no dialog; an empty box is ignored), so the frame's
// "Cancel" is removed. Typed data reach the component on "Recalculate", which reads the grids
// back (the weights only while "Use weights" is checked), recomputes and shows the results: only
// cells typed over are read, at full precision, and a cell that does not read is named in the
// error dialog, the data keeping their values. The confidence level of
// the coefficient headers is remembered from the last Alpha typed and shown at the next display.
// The window frees itself when it closes; the component belongs to the caller and must outlive
// it.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <string>

#include <tesmora/InputBox.h>
#include <tesmora/MtxParametersEdit.h>
#include <tesmora/MtxRegression.h>
#include <tesmora/StringGridView.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// The parameter editor of a TMtxMulLinReg component.
class TMulLinRegressEditor : public TParametersEditForm {
public:
    explicit TMulLinRegressEditor(QWidget* Parent = nullptr);
    ~TMulLinRegressEditor() override;

    /// The component shown; set before the window is shown.
    ///@{
    void SetRegression(TMtxMulLinReg& Reg);
    TMtxMulLinReg* Regression() const noexcept { return FReg; }
    ///@}
    /// (1 - Alpha) * 100 of the last Alpha given.
    double ConfidenceLevel() const noexcept { return FConfLevel; }

    void UpdateDisplay();
    void GetValues();
    void ButtonRecalcClick();
    void ButtonDataSizeClick();
    void chkUseWeightsClick();
    void chkConstantClick();

    /// The questions "A size (r x c)" asks; tests answer them in place of the input boxes.
    TInputQuery InputQuery;

    QAction* ButtonDataSize = nullptr;
    QAction* ButtonRecalc = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TStringGridView* StringGridA = nullptr;
    TStringGridView* StringGridY = nullptr;
    TStringGridView* StringGridW = nullptr;
    TStringGridView* StringGridCoeff = nullptr;
    TStringGridView* StringGridRes = nullptr;
    TStringGridView* StringGridDescStat = nullptr;
    QLabel* lblFStat = nullptr;
    QLabel* lblR2Stat = nullptr;
    QLabel* lblSignif = nullptr;
    QLabel* lblResVar = nullptr;
    QLabel* lblAdjustedR2 = nullptr;
    QCheckBox* chkUseWeights = nullptr;
    QCheckBox* chkConstant = nullptr;
    QLineEdit* EditAlpha = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void SetTypedAlpha(double Value);
    TMtxMulLinReg* FReg = nullptr;
    double FConfLevel = 95;
    TVec* FColumn = nullptr;  ///< scratch of the column statistics
};

/// Declared for designers that keep one editor at hand; the opening routine does not use it.
extern TMulLinRegressEditor* MulLinRegressEditor;

/// Opens the editor on Reg, titled Caption, modally; returns once it has closed.
void MulLinRegEdit(TMtxMulLinReg& Reg, const std::string& Caption);

}  // namespace Tesmora

TESMORA_EXPORT_END
