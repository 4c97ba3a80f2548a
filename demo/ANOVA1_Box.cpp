// One-way ANOVA with box plots: the ANOVA component computes the table of the groups in
// "ANOVA1_Data.mtx" (one group per column) into the grid, and each group gets a horizontal box
// plot; the chart derives median, quartiles, whiskers and outliers from the values.
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Basic.h"
#include <tesmora/ChartSeries.h>
#include <tesmora/ChartWidget.h>
#include "Forms.h"
#include <tesmora/MtxAnova.h>
#include "PageControls.h"
#include "PageHooks.h"
#include <tesmora/PellaroTee.h>
#include <tesmora/StringGridView.h>

namespace Tesmora {

class TfrmANOVA1Box : public TfrmBasic {
public:
    explicit TfrmANOVA1Box(QWidget* AOwner);

    QLineEdit* Edit1;
    QPushButton* Button2;  // "Recalculate"
    QPushButton* Button1;  // "&Edit data"
    QPushButton* Button3;  // "Edit Chart"
    TChartWidget* Chart1;
    TStringGridView* StringGrid1;
    TMtxAnova MtxAnova;

    void Edit1Change();
    void Button2Click();
    void Button1Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    bool FShown = false;
    std::string FMissing;  // why the data file did not load ("" when it did)
};

namespace {
const TRegisterForm<TfrmANOVA1Box> Registration("TfrmANOVA1Box");
}  // namespace

TfrmANOVA1Box::TfrmANOVA1Box(QWidget* AOwner) : TfrmBasic(AOwner) {
    Memo1->setFixedHeight(105);
    SetDescription({"TMtxANOVA component - Analysis of variance in one step", "",
                    "Just drop the TMtxANOVA component on the form, define data, connect it to TStringGrid and "
                    ".... that's it",
                    "The chart layer's series can also visualise the results of the ANOVA. Most properties of the "
                    "chart can be edited with the \"Edit Chart\" button."});

    auto* Left = new QWidget(Panel1);
    Left->setFixedWidth(113);
    auto* LeftLayout = new QVBoxLayout(Left);
    LeftLayout->addWidget(new QLabel(QStringLiteral("Alpha : "), Left));
    Edit1 = new QLineEdit(Left);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    LeftLayout->addWidget(Edit1);
    Button2 = new QPushButton(QStringLiteral("Recalculate"), Left);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("&Edit data"), Left);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button3 = new QPushButton(QStringLiteral("Edit Chart"), Left);
    Button3->setObjectName(QStringLiteral("Button3"));
    LeftLayout->addWidget(Button2);
    LeftLayout->addWidget(Button1);
    LeftLayout->addWidget(Button3);
    LeftLayout->addStretch(1);
    Chart1 = new TChartWidget(Panel1);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    StringGrid1 = new TStringGridView(Panel1);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    // Columns 60 pixels wide, or as wide as their numbers need; every row in view.
    FitGridToContents(StringGrid1, 60);

    auto* Middle = new QHBoxLayout;
    Middle->addWidget(Left);
    Middle->addWidget(Chart1, 1);
    auto* Layout = new QVBoxLayout(Panel1);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addLayout(Middle, 1);
    Layout->addWidget(StringGrid1);

    TChart& Chart = Chart1->Chart();
    Chart.SetGradient(TChartGradient{true, RGBColor(0, 128, 255), RGBColor(0, 64, 128), gdTopBottom});
    Chart.Legend().SetVisible(false);
    Chart.Title().SetText("One-way ANOVA (Box plot)");
    TChartFont White = Chart.Title().Font();
    White.Color = clWhite;
    Chart.Title().SetFont(White);
    Chart.SetView3D(false);
    Chart.BottomAxis().SetTitle("Values");
    Chart.LeftAxis().SetTitle("Group");
    for (TChartAxis* Axis : {&Chart.LeftAxis(), &Chart.BottomAxis()}) {
        TChartFont Labels = Axis->LabelsFont();
        Labels.Color = clWhite;
        Axis->SetLabelsFont(Labels);
        Axis->SetTitleFont(Labels);
    }

    MtxAnova.SetAlpha(0.05);
    MtxAnova.SetFmtString("0.0000");
    MtxAnova.SetResultDest(&StringGrid1->Grid());
    // Without its file the page starts without data and says so at the first "Recalculate".
    try {
        TMtx Data;
        Data.LoadFromFile("ANOVA1_Data.mtx");
        MtxAnova.SetData(Data);
    } catch (const std::exception& E) {
        MtxAnova.SetData(TMtx());
        FMissing = DataFileProblem("ANOVA1_Data.mtx", E);
    }

    connect(Edit1, &QLineEdit::textChanged, this, Handler([this] { Edit1Change(); }));
    connect(Button2, &QPushButton::clicked, this, Handler([this] { Button2Click(); }));
    connect(Button1, &QPushButton::clicked, this, Handler([this] { Button1Click(); }));
    connect(Button3, &QPushButton::clicked, this, Handler([this] { Button3Click(); }));
}

void TfrmANOVA1Box::showEvent(QShowEvent* Event) {
    TfrmBasic::showEvent(Event);
    if (FShown) return;
    FShown = true;
    RunGuarded([this] {
        {
            const QSignalBlocker Quiet(Edit1);
            Edit1->setText(FormatText("0.00", MtxAnova.Alpha()));
        }
        Button2Click();
    });
}

// Alpha takes effect at the next "Recalculate"; a text that is no number is ignored.
void TfrmANOVA1Box::Edit1Change() {
    try {
        MtxAnova.SetAlpha(TextToFloat(Edit1->text()));
    } catch (const Exception&) {
    }
}

void TfrmANOVA1Box::Button2Click() {
    try {
        MtxAnova.Recalc();
    } catch (const Exception&) {
        // No data because the file is missing: name the file rather than the empty matrix.
        if (!FMissing.empty() && MtxAnova.Data().Rows() == 0) ERaise(FMissing);
        throw;
    }
    // A probability below the table's precision reads "< 0.0001", not a zero.
    StringGrid1->Grid().SetCell(4, 1, FormatSignificance(MtxAnova.FmtString().c_str(), MtxAnova.P()).toStdString());
    TChart& Chart = Chart1->Chart();
    Chart.FreeAllSeries();
    const TMtx& Data = MtxAnova.Data();
    TVecTemp Column;
    for (int j = 0; j < Data.Cols(); ++j) {
        auto& Box = Chart.NewSeries<THorizBoxSeries>();
        Column->GetCol(Data, 0, j, Data.Rows());
        Box.SetPosition(j);
        Box.SetBoxColor(clYellow);
        Box.Pen().SetColor(clRed);
        Box.SetSeriesColor(clRed);
        Box.SetTitle("Column " + std::to_string(j));
        Column->SortAscend();
        DrawValues(*Column, Box, false, 0);
    }
}

// The result changes only at the next "Recalculate".
void TfrmANOVA1Box::Button1Click() {
    TMtx Data(MtxAnova.Data());
    ShowValues(this, Data, "Editing data ...", true);
    MtxAnova.SetData(Data);
}

void TfrmANOVA1Box::Button3Click() { EditChart(this, Chart1->Chart()); }

}  // namespace Tesmora
