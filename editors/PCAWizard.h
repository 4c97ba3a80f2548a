// TfrmPCAWiz: the principal-component wizard on TMtxPCA.
//
// Step 1 defines the data matrix (its size, its values in the data editor, correlation or
// covariance mode) and the number format; step 2 chooses the text reports; "Calculate" runs the
// analysis and shows the report; then the box plot of the columns and the scree plot.
//
// The wizard owns MtxPCA (raw data, one row per observation). Size boxes resize the data at
// once, keeping the values that fit; the data editor works on a copy that goes back into the
// component when the editor closes. Going back and changing the data takes effect at the next
// "Calculate".
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <tesmora/BasicWizard.h>
#include <tesmora/MtxPCA.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// The principal component analysis wizard on a TMtxPCA.
class TfrmPCAWiz : public TfrmBasicWizard {
public:
    explicit TfrmPCAWiz(QWidget* AOwner = nullptr);
    ~TfrmPCAWiz() override;

    TMtxPCA MtxPCA;

    QWidget* tsInputData = nullptr;
    QWidget* tsReportConfig = nullptr;
    QWidget* tsTextReport = nullptr;
    QWidget* tsChart = nullptr;
    QLineEdit* EditCols = nullptr;
    QLineEdit* EditRows = nullptr;
    QPushButton* BtnEditData = nullptr;
    QComboBox* CBoxPCAMode = nullptr;
    QLineEdit* EditFmtString = nullptr;
    QCheckBox* ChkBoxDescStat = nullptr;
    QCheckBox* ChkBoxCorrMtx = nullptr;
    QCheckBox* ChkBoxEigValues = nullptr;
    QCheckBox* ChkBoxPrinComp = nullptr;
    QCheckBox* ChkBoxZScores = nullptr;
    QCheckBox* ChkBoxBarlett = nullptr;
    QTextEdit* RichEdit = nullptr;
    TChartWidget* Chart = nullptr;

    /// The report options the pages hold.
    TPCAReportOptions ReportOptions() const;
    /// The report last shown.
    const TWizardReport& Report() const noexcept { return FReport; }

    void UpdateButtons() override;
    void btnNextClick();
    void btnBackClick();
    void EditSizeChange(QLineEdit* Sender);
    void BtnEditDataClick();
    void CBoxPCAModeChange();
    void EditFmtStringChange();

protected:
    void FormShow() override;

private:
    void ShowDataSize();
    void BuildTextReport();
    void DrawChart(int Number) override;

    TMtx FEditData;  ///< the copy the data editor works on
    TMtx FSizeBase;  ///< the data before the size boxes were typed into
    bool FSizeBaseValid = false;
    TWizardReport FReport;
};

}  // namespace Tesmora

TESMORA_EXPORT_END
