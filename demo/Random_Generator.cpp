// Random generators: a sample of one of sixteen distributions, its histogram, and the parameters
// estimated back from the sample. The histogram goes into the chart with one DrawValues call, so
// even a long sample redraws at once.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>

#include "Basic.h"
#include <tesmora/ChartSeries.h>
#include <tesmora/ChartWidget.h>
#include "Forms.h"
#include "PageControls.h"
#include "PageHooks.h"
#include <tesmora/PellaroTee.h>
#include <tesmora/Statistics.h>

namespace Tesmora {

class TfrmRandomGen : public TfrmBasic {
public:
    explicit TfrmRandomGen(QWidget* AOwner);

    QComboBox* CBRandomG;
    QSpinBox* EditNumber;  // the edit box with its spin control UpDown1
    QSpinBox* Edit4;       // the edit box with its spin control UpDown2
    QLabel* lblPar1;
    QLabel* lblPar2;
    QLabel* lblPar3;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QPushButton* SpeedButton1;  // "Generate"
    QPushButton* Button1;       // "Estimate"
    TChartWidget* Chart1;
    THistogramSeries* Series1;

    const TVec& Sample() const { return FSample; }
    void CBRandomGChange();
    void SpeedButton1Click() { Generate(EditNumber->value()); }
    // "Generate" with Count values.
    void Generate(int Count);
    void Button1Click();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TVec FSample, FCounts, FCentres;
    bool FShown = false;
};

namespace {
const TRegisterForm<TfrmRandomGen> Registration("TfrmRandomGen");

// One parameter box: its label, default text and whether it is read as an integer.
struct TParameter {
    const char* Label;
    const char* Default;  // integer default as shown; empty for real parameters
    double Value;         // real default
    bool Integer;
};

struct TDistribution {
    const char* Name;
    int Count;
    TParameter Parameters[3];
};

const TDistribution Distributions[] = {
    {"Beta", 2, {{"a", "", 1.5, false}, {"b", "", 0.9, false}, {}}},
    {"Binomial", 2, {{"N", "10", 0, true}, {"p", "", 0.4, false}, {}}},
    {"Chi-Squared", 1, {{"Nu", "4", 0, true}, {}, {}}},
    {"Exponential", 1, {{"Mu", "", 1.8, false}, {}, {}}},
    {"F (Fisher)", 2, {{"Nu1", "3", 0, true}, {"Nu2", "8", 0, true}, {}}},
    {"Gamma", 2, {{"a", "", 2.1, false}, {"b", "", 0.3, false}, {}}},
    {"Geometric", 1, {{"P", "", 0.7, false}, {}, {}}},
    {"Hypergeometric", 3, {{"M", "50", 0, true}, {"K", "30", 0, true}, {"N", "20", 0, true}}},
    {"Negative Binomial", 2, {{"R", "15", 0, true}, {"p", "", 0.65, false}, {}}},
    {"Normal", 2, {{"mu", "", 5.0, false}, {"sigma (std. dev.)", "", 0.2, false}, {}}},
    {"Poisson", 1, {{"Lambda", "", 7.2, false}, {}, {}}},
    {"Rayleigh", 1, {{"b", "", 0.2, false}, {}, {}}},
    {"Student", 1, {{"Nu", "4", 0, true}, {}, {}}},
    {"Uniform (continuous)", 2, {{"a", "", -2.5, false}, {"b", "", 3.9, false}, {}}},
    {"Uniform (discrete)", 1, {{"N", "20", 0, true}, {}, {}}},
    {"Weibull", 2, {{"a", "", 1.5, false}, {"b", "", 2.3, false}, {}}},
};

// Every fit takes 500 iterations and tolerance 1e-8 where it iterates.
constexpr int FitMaxIter = 500;
constexpr double FitTol = 1e-8;

}  // namespace

TfrmRandomGen::TfrmRandomGen(QWidget* AOwner) : TfrmBasic(AOwner) {
    SetDescription({"The Statistics unit offers random generators for 16 distributions. Generating random "
                    "numbers is easy:",
                    "  TVec Data;  Data.Size(100);  RandomBeta(2, 2.5, Data);  // 100 beta values, a = 2, b = 2.5",
                    "Press \"Generate\" to draw a sample and show its histogram, then \"Estimate\" to fit the "
                    "distribution's parameters back to it."});

    auto* Left = new QWidget(Panel1);
    Left->setFixedWidth(241);
    auto* LeftLayout = new QGridLayout(Left);
    LeftLayout->setContentsMargins(6, 4, 6, 4);
    LeftLayout->setVerticalSpacing(3);
    LeftLayout->addWidget(new QLabel(QStringLiteral("Random generator : "), Left), 0, 0, 1, 2);
    CBRandomG = new QComboBox(Left);
    CBRandomG->setObjectName(QStringLiteral("CBRandomG"));
    for (const TDistribution& D : Distributions) CBRandomG->addItem(QString::fromUtf8(D.Name));
    LeftLayout->addWidget(CBRandomG, 1, 0, 1, 2);
    LeftLayout->addWidget(new QLabel(QStringLiteral("How many numbers ? "), Left), 2, 0);
    EditNumber = new QSpinBox(Left);
    EditNumber->setObjectName(QStringLiteral("EditNumber"));
    EditNumber->setRange(10, 10000);
    EditNumber->setSingleStep(100);
    EditNumber->setValue(1000);
    LeftLayout->addWidget(EditNumber, 2, 1);
    LeftLayout->addWidget(new QLabel(QStringLiteral("Histogram bins : "), Left), 3, 0);
    Edit4 = new QSpinBox(Left);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setRange(20, 150);
    Edit4->setSingleStep(5);
    Edit4->setValue(70);
    LeftLayout->addWidget(Edit4, 3, 1);

    auto* Parameters = new QGroupBox(QStringLiteral("Distribution parameters : "), Left);
    auto* Grid = new QGridLayout(Parameters);
    Grid->setContentsMargins(6, 2, 6, 2);
    Grid->setVerticalSpacing(2);
    QLabel** Labels[] = {&lblPar1, &lblPar2, &lblPar3};
    QLineEdit** Edits[] = {&Edit1, &Edit2, &Edit3};
    for (int i = 0; i < 3; ++i) {
        *Labels[i] = new QLabel(Parameters);
        (*Labels[i])->setObjectName(QStringLiteral("lblPar%1").arg(i + 1));
        *Edits[i] = new QLineEdit(Parameters);
        (*Edits[i])->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        Grid->addWidget(*Labels[i], i, 0);
        Grid->addWidget(*Edits[i], i, 1);
    }
    LeftLayout->addWidget(Parameters, 4, 0, 1, 2);
    SpeedButton1 = new QPushButton(QStringLiteral("Generate"), Left);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFlat(true);
    Button1 = new QPushButton(QStringLiteral("Estimate"), Left);
    Button1->setObjectName(QStringLiteral("Button1"));
    LeftLayout->addWidget(SpeedButton1, 5, 0);
    LeftLayout->addWidget(Button1, 5, 1);
    LeftLayout->setRowStretch(6, 1);

    Chart1 = new TChartWidget(Panel1);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    auto* Layout = new QHBoxLayout(Panel1);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Left);
    Layout->addWidget(Chart1, 1);

    TChart& Chart = Chart1->Chart();
    Chart.SetGradient(TChartGradient{true, RGBColor(0, 128, 255), RGBColor(0, 64, 128), gdTopBottom});
    Chart.Legend().SetVisible(false);
    Chart.Title().SetText("Histogram");
    TChartFont White = Chart.Title().Font();
    White.Color = clWhite;
    Chart.Title().SetFont(White);
    Chart.SetView3D(false);
    Chart.LeftAxis().SetTitle("Count");
    Chart.LeftAxis().SetAutomaticMinimum(false);
    Chart.LeftAxis().SetMinimum(0);
    for (TChartAxis* Axis : {&Chart.LeftAxis(), &Chart.BottomAxis()}) {
        TChartFont AxisFont = Axis->LabelsFont();
        AxisFont.Color = clWhite;
        Axis->SetLabelsFont(AxisFont);
        Axis->SetTitleFont(AxisFont);
    }
    Series1 = &Chart.NewSeries<THistogramSeries>();
    Series1->SetSeriesColor(clYellow);
    Series1->LinesPen().SetColor(RGBColor(255, 128, 128));
    Series1->LinePen().SetVisible(false);
    Series1->Pen().SetVisible(false);

    connect(CBRandomG, &QComboBox::currentIndexChanged, this, Handler([this] { CBRandomGChange(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, Handler([this] { SpeedButton1Click(); }));
    connect(Button1, &QPushButton::clicked, this, Handler([this] { Button1Click(); }));
}

void TfrmRandomGen::showEvent(QShowEvent* Event) {
    TfrmBasic::showEvent(Event);
    if (FShown) return;
    FShown = true;
    RunGuarded([this] {
        CBRandomG->setCurrentIndex(5);
        CBRandomGChange();
        SpeedButton1Click();
    });
}

// Labels, visibility and default texts of the selected distribution; a hidden box keeps its text.
void TfrmRandomGen::CBRandomGChange() {
    const int Index = CBRandomG->currentIndex();
    if (Index < 0) return;
    const TDistribution& D = Distributions[Index];
    QLabel* Labels[] = {lblPar1, lblPar2, lblPar3};
    QLineEdit* Edits[] = {Edit1, Edit2, Edit3};
    for (int i = 0; i < 3; ++i) {
        const bool Used = i < D.Count;
        Labels[i]->setVisible(Used);
        Edits[i]->setVisible(Used);
        if (!Used) continue;
        const TParameter& P = D.Parameters[i];
        Labels[i]->setText(QString::fromUtf8(P.Label));
        Edits[i]->setText(P.Integer ? QString::fromUtf8(P.Default) : FormatText("0.00", P.Value));
    }
}

void TfrmRandomGen::Generate(int Count) {
    const int Index = CBRandomG->currentIndex();
    if (Index < 0) return;
    const QLineEdit* Edits[] = {Edit1, Edit2, Edit3};
    double Real[3] = {0, 0, 0};
    int Whole[3] = {0, 0, 0};
    // Every box is read before anything is generated, so a bad text leaves the chart as it was.
    for (int i = 0; i < Distributions[Index].Count; ++i) {
        if (Distributions[Index].Parameters[i].Integer)
            Whole[i] = TextToInt(Edits[i]->text());
        else
            Real[i] = TextToFloat(Edits[i]->text());
    }
    TVec Fresh;
    Fresh.Size(Count, false);
    switch (Index) {
        case 0: RandomBeta(Real[0], Real[1], Fresh); break;
        case 1: RandomBinom(Whole[0], Real[1], Fresh); break;
        case 2: RandomChiSquare(Whole[0], Fresh); break;
        case 3: RandomExponent(Real[0], Fresh); break;
        case 4: RandomF(Whole[0], Whole[1], Fresh); break;
        case 5: RandomGamma(Real[0], Real[1], Fresh); break;
        case 6: RandomGeometric(Real[0], Fresh); break;
        case 7: RandomHypGeometric(Whole[0], Whole[1], Whole[2], Fresh); break;
        case 8: RandomNegBinom(Whole[0], Real[1], Fresh); break;
        case 9: RandomNormal(Real[0], Real[1], Fresh); break;
        case 10: RandomPoisson(Real[0], Fresh); break;
        case 11: RandomRayleigh(Real[0], Fresh); break;
        case 12: RandomStudent(Whole[0], Fresh); break;
        case 13: RandomUniform(Real[0], Real[1], Fresh); break;
        case 14: RandomUniformD(Whole[0], Fresh); break;
        default: RandomWeibull(Real[0], Real[1], Fresh); break;
    }
    TVec Counts, Centres;
    Histogram(Fresh, Edit4->value(), Counts, Centres, true);
    FSample = std::move(Fresh);
    FCounts = std::move(Counts);
    FCentres = std::move(Centres);
    DrawValues(FCentres, FCounts, *Series1, false);
}

// Fits the distribution now selected to the sample last generated.
void TfrmRandomGen::Button1Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString Message;
    try {
        auto Value = [](const char* Label, double V) { return QString::fromUtf8(Label) + FormatText("0.0000", V); };
        auto Two = [&](const char* L1, double V1, const char* L2, double V2) {
            return Value(L1, V1) + QChar(10) + Value(L2, V2);
        };
        double A = 0, B = 0;
        switch (CBRandomG->currentIndex()) {
            case 0: BetaFit(FSample, A, B, FitMaxIter, FitTol); Message = Two("a = ", A, "b = ", B); break;
            case 3: ExponentFit(FSample, A); Message = Value("mu = ", A); break;
            case 5: GammaFit(FSample, A, B, FitMaxIter, FitTol); Message = Two("a = ", A, "b = ", B); break;
            case 6: GeometricFit(FSample, A); Message = Value("P = ", A); break;
            case 9: NormalFit(FSample, A, B); Message = Two("mu = ", A, "sigma = ", B); break;
            case 10: PoissonFit(FSample, A); Message = Value("lambda = ", A); break;
            case 11: RayleighFit(FSample, A); Message = Value("b = ", A); break;
            case 13: UniformFit(FSample, A, B); Message = Two("a = ", A, "b = ", B); break;
            case 15: WeibullFit(FSample, A, B, FitMaxIter, FitTol); Message = Two("a = ", A, "b = ", B); break;
            default: Message = QStringLiteral("Not yet supported"); break;
        }
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    ShowMessage(this, Message.toStdString());
}

}  // namespace Tesmora
