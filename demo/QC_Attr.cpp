// Attribute control charts: P, NP, U and C charts of the counts in "QC_Attribute.vec", one count
// per sample of "Sample size" items.
#include <QHBoxLayout>

#include "BasicQC.h"
#include "Forms.h"
#include <tesmora/Math387.h>
#include "PageControls.h"
#include "PageHooks.h"

namespace Tesmora {

class TfrmQCAttr : public TfrmBasicQC {
public:
    explicit TfrmQCAttr(QWidget* AOwner);

    QLabel* Label2;
    QLineEdit* Edit2;
    TRadioGroup* RadioGroup1;

    TVec& AttrData() { return FAttrData; }
    int SampleSize() const { return FSampleSize; }
    void Recalculate() override;
    // Applies the typed sample size once the typing is complete; a text that is no whole number
    // above 0, or a size the chart refuses (fewer items than a sample's count), marks the box as
    // refused and keeps the chart and the previous size.
    void Edit2Change();
    TTypingCommit* Edit2Commit;
    void Button2Click() override;

protected:
    void FormShow() override;

private:
    TVec FAttrData;
    int FSampleSize = 100;
};

namespace {
const TRegisterForm<TfrmQCAttr> Registration("TfrmQCAttr");
}  // namespace

TfrmQCAttr::TfrmQCAttr(QWidget* AOwner) : TfrmBasicQC(AOwner) {
    SetDescription({"By using TQCSeries you can easily plot Attribute Quality Control Charts.",
                    " This example shows you how to construct P and U Attribute Control Charts Data comes from 20 "
                    "samples, each of size 100. Most TQCSeries properties are fuly customizable. To change them , "
                    "click on the \"Edit Series\" button."});
    try {
        FAttrData.LoadFromFile("QC_Attribute.vec");
    } catch (const std::exception& E) {
        FAttrData.SetLength(0);
        FMissing = DataFileProblem("QC_Attribute.vec", E);
    }
    FSampleSize = 100;

    Label2 = new QLabel(QStringLiteral("Sample size : "), Panel1);
    Edit2 = new QLineEdit(Panel1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setFixedWidth(60);
    auto* SizeRow = new QHBoxLayout;
    SizeRow->addWidget(Label2);
    SizeRow->addWidget(Edit2);
    SizeRow->addStretch(1);
    LeftColumn->insertLayout(3, SizeRow);
    RadioGroup1 = new TRadioGroup(QStringLiteral(" Type : "), {"P Chart", "NP Chart", "U Chart", "C Chart"}, Panel1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    LeftColumn->insertWidget(4, RadioGroup1);
    RadioGroup1->OnClick = [this] { Recalculate(); };
    Edit2Commit = new TTypingCommit(Edit2, [this] { Edit2Change(); });

    Series1->SetTitle("TQCSeries");
    Series1->Marks().SetVisible(true);
    Series1->Marks().SetArrowVisible(false);
}

void TfrmQCAttr::FormShow() {
    {
        const QSignalBlocker Quiet(Edit2);
        Edit2->setText(QString::number(FSampleSize));
    }
    Recalculate();
}

void TfrmQCAttr::Edit2Change() {
    if (!isVisible() || Edit2->text().isEmpty()) return;
    int Value = 0;
    try {
        Value = TextToInt(Edit2->text());
        if (Value <= 0) ERaise("The sample size must be a whole number above 0");
    } catch (const Exception& E) {
        SetEditError(Edit2, QString::fromUtf8(E.what()));
        return;
    }
    const int Previous = FSampleSize;
    FSampleSize = Value;
    try {
        Recalculate();
    } catch (const Exception& E) {
        FSampleSize = Previous;
        // Without data the page's own message goes to the dialog; the size is not at fault.
        if (FAttrData.Length() == 0) throw;
        SetEditError(Edit2, QString::fromUtf8(E.what()));
        return;
    }
    SetEditError(Edit2, QString());
}

// Edited counts show at the next recalculation.
void TfrmQCAttr::Button2Click() { ShowValues(this, FAttrData, "Data vector", true); }

void TfrmQCAttr::Recalculate() {
    if (FAttrData.Length() == 0 && !FMissing.empty()) ERaise(FMissing);
    double CL = 0, UCL = 0, LCL = 0;
    const double Level = FConfidence * 0.01;
    switch (RadioGroup1->ItemIndex()) {
        case 0:
            QCPChart(FAttrData, FSampleSize, FValues, CL, UCL, LCL, Level);
            ShowChart("P Chart", CL, UCL, LCL);
            break;
        case 1:
            QCNPChart(FAttrData, FSampleSize, FValues, CL, UCL, LCL, Level);
            ShowChart("NP Chart", CL, UCL, LCL);
            break;
        case 2:
            QCUChart(FAttrData, FSampleSize, FValues, CL, UCL, LCL, Level);
            ShowChart("U Chart", CL, UCL, LCL);
            break;
        default:
            QCCChart(FAttrData, FValues, CL, UCL, LCL, Level);
            ShowChart("C Chart", CL, UCL, LCL);
            break;
    }
}

}  // namespace Tesmora
