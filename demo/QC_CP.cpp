// Process capability: a histogram of the measurements in "QC_XR.mtx" with two draggable lines,
// the lower and upper specification limits. Releasing a line recomputes the expected fraction
// outside the limits (p) and the indices Cp and Cpk with their confidence intervals.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <cmath>

#include "Basic.h"
#include <tesmora/ChartSeries.h>
#include <tesmora/ChartTools.h>
#include <tesmora/ChartWidget.h>
#include "Forms.h"
#include <tesmora/Math387.h>
#include "PageControls.h"
#include <tesmora/PellaroTee.h>
#include <tesmora/StatSeries.h>
#include <tesmora/Statistics.h>

namespace Tesmora {

class TfrmQCCP : public TfrmBasic {
public:
    explicit TfrmQCCP(QWidget* AOwner);

    QLabel* Label2;
    QLineEdit* Edit1;
    QLabel* Label1;  // p
    QLabel* Label3;  // CP
    QLabel* Label4;  // CP CI
    QLabel* Label5;  // CPK
    QLabel* Label6;  // CPK CI
    QLabel* Label7;  // LSL, the left line's value
    QLabel* Label8;  // USL, the right line's value
    QLabel* Label9;  // what p is
    TChartWidget* Chart1;
    THistogramSeries* Series1;
    TDragLineTool* ChartTool1;
    TDragLineTool* ChartTool2;

    const TVec& Data() const { return FData; }
    double Alpha() const { return FAlpha; }
    void Calculate();
    // Applies the typed Alpha once the typing is complete; text that is no number in (0, 1)
    // marks the box as refused and keeps the results.
    void Edit1Change();
    TTypingCommit* Edit1Commit;
    void ChartTool1EndDragLine();
    void ChartTool2EndDragLine();

private:
    // The drag in progress: a line cannot leave the axis range, and of two lines on one pixel the
    // one on the side the mouse goes moves, so they come apart in either direction.
    void BeginDrag(TDragLineTool& Tool);
    void FollowDrag(TDragLineTool& Tool);
    void EndDrag(TDragLineTool& Tool);
    double Clamped(double V) const;
    TDragLineTool* FMoving = nullptr;  // the line that follows the mouse
    double FPress1 = 0, FPress2 = 0;   // the lines' values at the press
    bool FCoincident = false;          // the lines shared a pixel at the press

    TVec FData;
    double FAlpha = 0.05;
    double Fp = 0, FCp = 0, FCpk = 0;
    std::array<double, 2> FCpCI{}, FCpkCI{};
};

namespace {
const TRegisterForm<TfrmQCCP> Registration("TfrmQCCP");

// The lines keep their order: a line released on or past the other one stops just short of it.
// The step is 2.22e-16, or one representable value where that step is below the spacing of the
// numbers (any limit above 1), so the two never coincide.
double Below(double V) {
    const double Nudged = V - 2.220446049250313e-16;
    return Nudged < V ? Nudged : std::nextafter(V, -INFINITY);
}
double Above(double V) {
    const double Nudged = V + 2.220446049250313e-16;
    return Nudged > V ? Nudged : std::nextafter(V, INFINITY);
}
}  // namespace

TfrmQCCP::TfrmQCCP(QWidget* AOwner) : TfrmBasic(AOwner) {
    Label2 = new QLabel(QStringLiteral("Alpha  = "), Panel1);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(60);
    QLabel** Results[] = {&Label7, &Label8, &Label1, &Label9, &Label3, &Label4, &Label5, &Label6};
    const char* Names[] = {"Label7", "Label8", "Label1", "Label9", "Label3", "Label4", "Label5", "Label6"};
    for (int i = 0; i < 8; ++i) {
        *Results[i] = new QLabel(QStringLiteral("p = "), Panel1);
        (*Results[i])->setObjectName(QString::fromUtf8(Names[i]));
    }
    Label7->setText(QStringLiteral("LSL = "));
    Label8->setText(QStringLiteral("USL = "));
    Label9->setText(QStringLiteral("(p: expected fraction outside [LSL, USL])"));
    Label9->setWordWrap(true);
    QFont Note = Label9->font();
    Note.setItalic(true);
    Label9->setFont(Note);
    Chart1 = new TChartWidget(Panel1);
    Chart1->setObjectName(QStringLiteral("Chart1"));

    auto* Left = new QVBoxLayout;
    auto* AlphaRow = new QHBoxLayout;
    AlphaRow->addWidget(Label2);
    AlphaRow->addWidget(Edit1);
    AlphaRow->addStretch(1);
    Left->addLayout(AlphaRow);
    for (QLabel** Result : Results) Left->addWidget(*Result);
    Left->addStretch(1);
    auto* Layout = new QHBoxLayout(Panel1);
    Layout->setContentsMargins(6, 6, 6, 6);
    Layout->addLayout(Left);
    Layout->addWidget(Chart1, 1);

    TChart& Chart = Chart1->Chart();
    Chart.Title().SetText("CP/CPK Chart");
    Chart.Legend().SetVisible(false);
    Chart.SetView3D(false);
    Chart.AllowPan = pmHorizontal;
    Chart.AllowZoom = false;
    Series1 = &Chart.NewSeries<THistogramSeries>();
    Series1->SetSeriesColor(clBlue);
    ChartTool1 = &Chart.NewTool<TDragLineTool>();
    ChartTool2 = &Chart.NewTool<TDragLineTool>();
    for (TDragLineTool* Tool : {ChartTool1, ChartTool2}) {
        Tool->SetAxis(&Chart.BottomAxis());
        Tool->Pen().SetColor(clRed);
        Tool->Pen().SetWidth(2);
    }
    ChartTool1->SetValue(1);
    ChartTool2->SetValue(5);
    for (TDragLineTool* Tool : {ChartTool1, ChartTool2}) {
        Tool->OnBeginDragLine = [this](TDragLineTool& T) { BeginDrag(T); };
        Tool->OnDragLine = [this](TDragLineTool& T) { FollowDrag(T); };
        Tool->OnEndDragLine = [this](TDragLineTool& T) { EndDrag(T); };
    }

    // The histogram stands on 0.
    Chart.LeftAxis().SetAutomaticMinimum(false);
    Chart.LeftAxis().SetMinimum(0);
    FAlpha = 0.05;
    Edit1->setText(FormatText("0.000", FAlpha));
    SetDescription({"CP and CPK charts",
                    "By using the chart layer's TDragLineTool you can easily do Process Capability Charts. Try "
                    "dragging upper and  lower control limit (red lines) - p, CP and CPK coefficients  and their "
                    "confidence intervals (CI) are recalculated automatically."});

    // Without its file the page stays empty.
    try {
        TMtx Samples;
        Samples.LoadFromFile("QC_XR.mtx");
        FData.CopyMtx(Samples);
        TVec Counts, Centres;
        Histogram(FData, 10, Counts, Centres, true);
        Chart.BottomAxis().SetAutomatic(false);
        Chart.BottomAxis().SetMinMax(FData.Min() - 10, FData.Max() + 10);
        DrawValues(Centres, Counts, *Series1, false);
        ChartTool1->SetValue(Centres.Min() + 1);
        ChartTool2->SetValue(Centres.Max() - 1);
        Calculate();
    } catch (const std::exception& E) {
        FData.SetLength(0);
        Series1->Clear();
        // The result labels say why there is nothing to show.
        Label1->setText(QString::fromStdString(DataFileProblem("QC_XR.mtx", E)));
        Label1->setWordWrap(true);
        for (QLabel* Result : {Label3, Label4, Label5, Label6, Label7, Label8, Label9}) Result->clear();
    }
    Edit1Commit = new TTypingCommit(Edit1, [this] { Edit1Change(); });
}

void TfrmQCCP::Calculate() {
    QCCapability(FData, ChartTool1->Value(), ChartTool2->Value(), Fp, FCp, FCpk, FCpCI, FCpkCI, FAlpha);
    auto Number = [](double V) { return FormatText("0.0000", V); };
    Label7->setText(QStringLiteral("LSL = ") + Number(ChartTool1->Value()));
    Label8->setText(QStringLiteral("USL = ") + Number(ChartTool2->Value()));
    Label1->setText(QStringLiteral("p = ") + FormatSignificance("0.0000", Fp));
    Label3->setText(QStringLiteral("CP = ") + Number(FCp));
    Label4->setText(QStringLiteral("CP CI = [") + Number(FCpCI[0]) + QStringLiteral(" ; ") + Number(FCpCI[1]) + "]");
    Label5->setText(QStringLiteral("CPK = ") + Number(FCpk));
    Label6->setText(QStringLiteral("CPK CI = [") + Number(FCpkCI[0]) + QStringLiteral(" ; ") + Number(FCpkCI[1]) +
                    "]");
}

double TfrmQCCP::Clamped(double V) const {
    const TChartAxis& Axis = Chart1->Chart().BottomAxis();
    const double Low = Axis.Minimum(), High = Axis.Maximum();
    if (!(Low < High)) return V;
    return std::clamp(V, Low, High);
}

void TfrmQCCP::BeginDrag(TDragLineTool& Tool) {
    FMoving = &Tool;
    FPress1 = ChartTool1->Value();
    FPress2 = ChartTool2->Value();
    const TChartAxis& Axis = Chart1->Chart().BottomAxis();
    FCoincident = std::abs(Axis.CalcPosValue(FPress1) - Axis.CalcPosValue(FPress2)) <= 1;
}

void TfrmQCCP::FollowDrag(TDragLineTool& Tool) {
    const double V = Clamped(Tool.Value());
    if (!FCoincident) {
        Tool.SetValue(V);
        return;
    }
    // The mouse took whichever line of the pair lies on top; the side it goes to says which one
    // the user means: leftwards the left line, rightwards the right one. The other stays put.
    const double Pressed = &Tool == ChartTool1 ? FPress1 : FPress2;
    const bool Leftwards = V < Pressed;
    FMoving = Leftwards ? ChartTool1 : ChartTool2;
    (Leftwards ? ChartTool2 : ChartTool1)->SetValue(Leftwards ? FPress2 : FPress1);
    FMoving->SetValue(V);
}

// The release has moved the line once more (FollowDrag), so only the order is left to keep.
void TfrmQCCP::EndDrag(TDragLineTool& Tool) {
    TDragLineTool* Moved = FMoving != nullptr ? FMoving : &Tool;
    FMoving = nullptr;
    FCoincident = false;
    RunGuarded([&] {
        if (Moved == ChartTool1)
            ChartTool1EndDragLine();
        else
            ChartTool2EndDragLine();
    });
}

void TfrmQCCP::ChartTool1EndDragLine() {
    if (ChartTool1->Value() >= ChartTool2->Value()) ChartTool1->SetValue(Below(ChartTool2->Value()));
    Calculate();
}

void TfrmQCCP::ChartTool2EndDragLine() {
    if (ChartTool2->Value() <= ChartTool1->Value()) ChartTool2->SetValue(Above(ChartTool1->Value()));
    Calculate();
}

void TfrmQCCP::Edit1Change() {
    if (!isVisible()) return;
    double Value = 0;
    try {
        Value = TextToFloat(Edit1->text());
        if (!(Value > 0 && Value < 1)) ERaise("Alpha must lie between 0 and 1 (both excluded)");
    } catch (const Exception& E) {
        SetEditError(Edit1, QString::fromUtf8(E.what()));
        return;
    }
    SetEditError(Edit1, QString());
    FAlpha = Value;
    if (FData.Length() > 0) Calculate();
}

}  // namespace Tesmora
