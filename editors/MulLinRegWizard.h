// TfrmMulLinRegWiz: the multiple-linear-regression wizard on TMtxMulLinReg.
//
// Step 1 defines the system A·b = y (the independent variables, the dependent variable and
// optional weights, each in the data editor; the number of observables and of variables; alpha,
// the number format, weighting and the intercept); step 2 chooses the text reports; "Calculate"
// runs the regression and shows the report; then four residual charts: the histogram, the normal
// probability plot, the lag-1 scatter and the residuals against the predicted values.
//
// The wizard owns MtxMulLinReg. "Next" leaves step 1 only while ValidSystem holds, so an empty or
// inconsistent system never reaches Recalc. The size boxes resize A, Y and Weights at once,
// keeping the values that fit; the editors work on copies that go back into the component when
// they close. A singular design reaches the error dialog and the wizard stays on step 2.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <tesmora/BasicWizard.h>
#include <tesmora/MtxRegression.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// The multiple linear regression wizard on a TMtxMulLinReg.
class TfrmMulLinRegWiz : public TfrmBasicWizard {
public:
    explicit TfrmMulLinRegWiz(QWidget* AOwner = nullptr);
    ~TfrmMulLinRegWiz() override;

    TMtxMulLinReg MtxMulLinReg;

    QWidget* tsInputData = nullptr;
    QWidget* tsReportConfig = nullptr;
    QWidget* tsTextReport = nullptr;
    QWidget* tsChart = nullptr;
    QPushButton* BitBtnA = nullptr;
    QPushButton* BitBtnY = nullptr;
    QPushButton* BitBtnW = nullptr;
    QLineEdit* Edit1 = nullptr;  ///< number of observables
    QLineEdit* Edit2 = nullptr;  ///< number of independent variables
    QLineEdit* Edit3 = nullptr;  ///< alpha
    QLineEdit* Edit4 = nullptr;  ///< number format
    QCheckBox* ChkBoxUseWeights = nullptr;
    QCheckBox* ChkBoxRemoveInt = nullptr;
    QCheckBox* ChkBoxCorr = nullptr;
    QCheckBox* ChkBoxDescStat = nullptr;
    QCheckBox* ChkBoxRegCoeff = nullptr;
    QCheckBox* ChkBoxRes = nullptr;
    QCheckBox* ChkBoxRegStats = nullptr;
    QCheckBox* ChkBoxSerCorr = nullptr;
    QTextEdit* RichEdit = nullptr;
    TChartWidget* Chart1 = nullptr;

    TMulLinRegReportOptions ReportOptions() const;
    const TWizardReport& Report() const noexcept { return FReport; }

    void UpdateButtons() override;
    void btnNextClick();
    void btnBackClick();
    void Edit1Change(QLineEdit* Sender);
    /// Hands an Alpha still being typed in Edit3 on at once, as Enter would.
    ///@{
    void Edit3Change();
    void Edit4Change();
    void BitBtnAClick(QPushButton* Sender);
    void ChkBoxUseWeightsClick();
    void ChkBoxRemoveIntClick();
    ///@}

protected:
    void FormShow() override;

private:
    void ShowSystemSize();
    void DrawChart(int Number) override;

    TMtx FEditA;  ///< the copies the data editor works on
    TVec FEditVec;
    TMtx FBaseA;  ///< the system before the size boxes were typed into
    TVec FBaseY;
    TVec FBaseW;
    bool FSizeBaseValid = false;
    TWizardReport FReport;
};

}  // namespace Tesmora

TESMORA_EXPORT_END
