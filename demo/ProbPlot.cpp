// The frame of the probability-plot pages.
#include "ProbPlot.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <tesmora/ChartEditors.h>
#include "Forms.h"
#include <tesmora/InputBox.h>
#include <tesmora/Math387.h>
#include <tesmora/NumberFormat.h>

namespace Tesmora {

namespace {

// The answer as a number, or Default when it is none.
double NumberOr(const QString& Answer, double Default) {
    try {
        return StrToVal(Answer.trimmed().toStdString());
    } catch (const Exception&) {
        return Default;
    }
}

TChartFont WhiteFont(const TChartFont& Font) {
    TChartFont White = Font;
    White.Color = clWhite;
    return White;
}

}  // namespace

TfrmProbPlot::TfrmProbPlot(QWidget* AOwner, const TProbPlotLook& Look) : TfrmBasic(AOwner), FLook(Look) {
    InputQuery = InputBoxQuery(this);

    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(49);
    Chart1 = new TChartWidget(Panel1);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    auto* Layout = new QVBoxLayout(Panel1);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(Panel2);
    Layout->addWidget(Chart1, 1);

    TChart& Chart = Chart1->Chart();
    Chart.SetGradient(TChartGradient{true, RGBColor(0, 128, 255), RGBColor(0, 64, 128), gdTopBottom});
    Chart.Legend().SetVisible(false);
    Chart.Title().SetText(Look.Title);
    Chart.Title().SetFont(WhiteFont(Chart.Title().Font()));
    Chart.Title().SetShadow(true, clGray);
    Chart.SetView3D(false);
    for (TChartAxis* Axis : {&Chart.LeftAxis(), &Chart.BottomAxis()}) {
        Axis->SetLabelsFont(WhiteFont(Axis->LabelsFont()));
        Axis->SetTitleFont(WhiteFont(Axis->TitleFont()));
    }
    Chart.LeftAxis().SetLabelsSize(30);
    Chart.BottomAxis().SetTitle(Look.BottomTitle);
    Chart.LeftAxis().SetTitle(Look.LeftTitle);

    Series1 = &Chart.NewSeries<TStatSpecialSeries>();
    Series1->SetSeriesColor(clYellow);
    Series1->Pointer().SetStyle(Look.Marker);
    Series1->Pointer().SetHorizSize(3);
    Series1->Pointer().SetVertSize(3);
    Series1->Pointer().Pen().SetVisible(Look.MarkerOutline);
    Series1->Marks().SetVisible(false);
    Series1->XValues().Order = loAscending;
    Series1->SlopePen().SetColor(clWhite);
    Series1->SlopePen().SetStyle(psDot);
    Series1->SlopePen().SetWidth(Look.SlopeWidth);

    ChartTool1 = &AddProbabilityAxisLabels(Chart, Chart.LeftAxis(), Look.SeriesType);

    btnEdit = new QPushButton(QStringLiteral("&Edit"), Panel2);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnSlopePen = CreatePenButton(Panel2, QString::fromUtf8(Look.SlopePenCaption), Series1->SlopePen());
    btnSlopePen->setObjectName(QStringLiteral("btnSlopePen"));
    btnGenerate = new QPushButton(QStringLiteral("Generate data"), Panel2);
    btnGenerate->setObjectName(QStringLiteral("btnGenerate"));
    auto* Buttons = new QHBoxLayout(Panel2);
    Buttons->setContentsMargins(8, 12, 8, 12);
    Buttons->addWidget(btnEdit);
    Buttons->addWidget(btnSlopePen);
    Buttons->addStretch(1);
    Buttons->addWidget(btnGenerate);

    connect(btnEdit, &QPushButton::clicked, this, Handler([this] { EditSeries(this, *Series1); }));
    connect(btnGenerate, &QPushButton::clicked, this, Handler([this] { btnGenerateClick(); }));
}

void TfrmProbPlot::btnGenerateClick() {
    bool IsInteger = false;
    int Size = InputQuery(QStringLiteral("Data size"), QStringLiteral("Number of points to be generated : "),
                          QStringLiteral("100"))
                   .trimmed()
                   .toInt(&IsInteger);
    if (!IsInteger) Size = 100;
    const double P1 = NumberOr(InputQuery(QString::fromUtf8(FLook.FirstTitle), QString::fromUtf8(FLook.FirstPrompt),
                                          QString::fromStdString(FormatFloat("0.00", 3.5))),
                               3.5);
    const double P2 = NumberOr(InputQuery(QString::fromUtf8(FLook.SecondTitle),
                                          QString::fromUtf8(FLook.SecondPrompt),
                                          QString::fromStdString(FormatFloat("0.00", 0.1))),
                               0.1);
    CheckMemory(Size, BytesPerPoint(), "points");
    if (!RunLongWork(this, QStringLiteral("Generate data"), FormatCount(Size) + " points",
                     [&](TLongWork& Work) { Generate(Size, P1, P2, Work); }))
        return;
    Plot();
}

}  // namespace Tesmora
