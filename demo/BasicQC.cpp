// The frame of the control-chart pages.
#include "BasicQC.h"

#include <QHBoxLayout>

#include <tesmora/ChartEditors.h>
#include "Forms.h"
#include "PageControls.h"
#include "PageHooks.h"
#include <tesmora/PellaroTee.h>

namespace Tesmora {

TfrmBasicQC::TfrmBasicQC(QWidget* AOwner) : TfrmBasic(AOwner) {
    Label1 = new QLabel(QStringLiteral("Confidence (%): "), Panel1);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(60);
    Button1 = new QPushButton(QStringLiteral("Edit Series"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Edit Data"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Chart1 = new TChartWidget(Panel1);
    Chart1->setObjectName(QStringLiteral("Chart1"));

    auto* ConfidenceRow = new QHBoxLayout;
    ConfidenceRow->addWidget(Label1);
    ConfidenceRow->addWidget(Edit1);
    ConfidenceRow->addStretch(1);
    LeftColumn = new QVBoxLayout;
    LeftColumn->addLayout(ConfidenceRow);
    LeftColumn->addWidget(Button1);
    LeftColumn->addWidget(Button2);
    auto* Layout = new QHBoxLayout(Panel1);
    Layout->setContentsMargins(6, 6, 6, 6);
    Layout->addLayout(LeftColumn);
    Layout->addWidget(Chart1, 1);
    // The derived pages' controls go between the buttons and this stretch.
    LeftColumn->addStretch(1);

    TChart& Chart = Chart1->Chart();
    Chart.Title().SetText("Quality Control Chart");
    Chart.Legend().SetVisible(false);
    Chart.SetView3D(false);
    Chart.SetColor(clWhite);
    Series1 = &Chart.NewSeries<TQCSeries>();
    Series1->SetSeriesColor(clBlue);
    Series1->Pointer().SetStyle(psRectangle);
    Series1->Pointer().SetVisible(true);
    Series1->ControlLimitPen().SetColor(clRed);
    Series1->ControlLimitPen().SetStyle(psDot);
    Series1->ControlLimitPen().SetWidth(2);
    Series1->CLPen().SetColor(clBlue);
    Series1->CLPen().SetWidth(2);
    // Only samples outside the limits are labelled, with their index.
    Series1->OnGetMarkText = [this](TChartSeries&, int ValueIndex, std::string& MarkText) {
        const double Value = Series1->YValues().Value(ValueIndex);
        MarkText = Value > Series1->UCL() || Value < Series1->LCL() ? std::to_string(ValueIndex) : std::string();
    };

    FConfidence = 99.8;
    Edit1->setText(FormatText("0.00", FConfidence));

    Edit1Commit = new TTypingCommit(Edit1, [this] { Edit1Change(); });
    connect(Button1, &QPushButton::clicked, this, Handler([this] { EditSeries(this, *Series1); }));
    connect(Button2, &QPushButton::clicked, this, Handler([this] { Button2Click(); }));
}

void TfrmBasicQC::Edit1Change() {
    if (!isVisible() || Edit1->text().isEmpty()) return;
    double Value = 99.8;
    try {
        Value = TextToFloat(Edit1->text());
    } catch (const Exception&) {
        Value = 99.8;
    }
    // Two-sided limits hold more than half of the samples between them: at 50 % and below the
    // upper limit would fall below the lower one.
    if (!(Value > 50 && Value < 100)) {
        SetEditError(Edit1, QStringLiteral("The confidence must lie between 50 and 100 % (both excluded)"));
        return;
    }
    SetEditError(Edit1, QString());
    FConfidence = Value;
    Recalculate();
}

void TfrmBasicQC::Button2Click() {
    ShowValues(this, FData, FData.Caption, true);
    Recalculate();
}

void TfrmBasicQC::ShowChart(const char* Title, double CL, double UCL, double LCL) {
    Chart1->Chart().Title().SetText(Title);
    Series1->SetCL(CL);
    Series1->SetUCL(UCL);
    Series1->SetLCL(LCL);
    DrawValues(FValues, *Series1, false, 1);
}

void TfrmBasicQC::showEvent(QShowEvent* Event) {
    TfrmBasic::showEvent(Event);
    if (FShown) return;
    FShown = true;
    RunGuarded([this] { FormShow(); });
}

}  // namespace Tesmora
