// Variables control charts: X-bar, R and S charts of the samples in "QC_XR.mtx", one sample per
// row. A routine computes the plotted statistic and the centre and control lines; the series
// takes the lines and the statistic goes in through DrawValues.
#include "BasicQC.h"
#include "Forms.h"
#include <tesmora/Math387.h>
#include "PageControls.h"

namespace Tesmora {

class TfrmQCXR : public TfrmBasicQC {
public:
    explicit TfrmQCXR(QWidget* AOwner);

    TRadioGroup* RadioGroup1;
    void Recalculate() override;

protected:
    void FormShow() override { Recalculate(); }
};

namespace {
const TRegisterForm<TfrmQCXR> Registration("TfrmQCXR");
}  // namespace

TfrmQCXR::TfrmQCXR(QWidget* AOwner) : TfrmBasicQC(AOwner) {
    SetDescription({"By using TQCSeries you can easily plot all Quality Control Charts.",
                    " This example shows you how to construct <X>, R and S Variable Control Charts Most TQCSeries "
                    "properties are fuly customizable. To change them , click on the \"Edit Series\" button."});
    // A missing or unreadable file leaves the matrix empty; the first recalculation says which
    // file and where it was looked for.
    try {
        FData.LoadFromFile("QC_XR.mtx");
        // "Edit Data" titles its window with the matrix's caption; the file keeps none.
        if (FData.Caption.empty()) FData.Caption = "QC_XR";
    } catch (const std::exception& E) {
        FData.Size(0, 0);
        FMissing = DataFileProblem("QC_XR.mtx", E);
    }
    RadioGroup1 = new TRadioGroup(QStringLiteral(" Type "), {"X Chart", "R Chart", "S Chart"}, Panel1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    LeftColumn->insertWidget(3, RadioGroup1);
    RadioGroup1->OnClick = [this] { Recalculate(); };

    Series1->Marks().SetVisible(true);
    Series1->Marks().SetArrowVisible(false);
    TChartFont Bold = Series1->Marks().Font();
    Bold.Bold = true;
    Series1->Marks().SetFont(Bold);
}

void TfrmQCXR::Recalculate() {
    // Data typed in with "Edit Data" make the page whole again.
    if (FData.Rows() == 0 && !FMissing.empty()) ERaise(FMissing);
    double CL = 0, UCL = 0, LCL = 0;
    const double Level = FConfidence * 0.01;
    switch (RadioGroup1->ItemIndex()) {
        case 0:
            QCXChart(FData, FValues, CL, UCL, LCL, Level);
            ShowChart("<X> Chart", CL, UCL, LCL);
            break;
        case 1:
            QCRChart(FData, FValues, CL, UCL, LCL, Level);
            ShowChart("R Chart", CL, UCL, LCL);
            break;
        default:
            QCSChart(FData, FValues, CL, UCL, LCL, Level);
            ShowChart("S Chart", CL, UCL, LCL);
            break;
    }
}

}  // namespace Tesmora
