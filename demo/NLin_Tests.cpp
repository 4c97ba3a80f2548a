// Nonlinear regression on five of NIST's reference problems. Data, NIST's first start and the
// certified values come from the run folder's nist/ files through the StRD reader; the
// nonlinear-regression component fits the model with the method, iteration limit, tolerance and
// derivative step the page shows, and the page sets the fitted coefficients beside the certified
// ones with the number of digits that agree (log relative error), and beside them how the fit
// ended: converged, iteration limit or failed, its iterations and its residual sum of squares.
#include <algorithm>
#include <QComboBox>
#include <QHeaderView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

#include "Basic.h"
#include <tesmora/ChartSeries.h>
#include <tesmora/ChartWidget.h>
#include "Forms.h"
#include <tesmora/MtxRegression.h>
#include <tesmora/Optimization.h>
#include "PageControls.h"
#include "PageHooks.h"
#include <tesmora/PellaroTee.h>
#include <tesmora/StRD.h>
#include <tesmora/StringGridView.h>
#include <tesmora/TypedValueEdit.h>

namespace Tesmora {

class TfrmNonLinTest : public TfrmBasic {
public:
    explicit TfrmNonLinTest(QWidget* AOwner);
    ~TfrmNonLinTest() override;

    QComboBox* ComboBox1;
    QSpinBox* Edit1;  // the iteration box with its spin control UpDown1
    QComboBox* ComboBox2;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QPushButton* SpeedButton1;  // "Recalculate"
    QPushButton* SpeedButton2;  // "Coefficients"
    QPlainTextEdit* Memo2;
    TChartWidget* Chart1;
    TPointSeries* Series1;
    TLineSeries* Series2;
    // Certified against fitted coefficients, with their log relative errors.
    TStringGridView* StringGrid1 = nullptr;
    // How the last fit ended, its iterations and its residual sum of squares.
    QLabel* FitOutcome;
    QLabel* FitIterations;
    QLabel* FitRSS;
    TMtxNonLinReg MtxNonLinReg;

    void ComboBox1Change();
    void UpDown1Changing();
    void ComboBox2Change();
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void ShowComparison(const TStRD& D);
    void ShowOutcome();
    // The grid as tall as its rows, whose height follows the font.
    void FitGridToRows();
    bool FShown = false;
    double FGradEPS;  // the process's derivative step before the page changed it
};

namespace {
const TRegisterForm<TfrmNonLinTest> Registration("TfrmNonLinTest");

struct TNonLinSet {
    const char* Name;
    TRegressFunction Model;
    const char* Description;  // null: the file's own description
    const char* Response;
    const char* Predictor;
    const char* Observations;
    bool Generated;
    const char* Difficulty;
    const char* Class;
    const char* Parameters;
    const char* Formula;
    const char* Formula2;  // second formula line, or null
};

double Sqr(double x) { return x * x; }

const TNonLinSet Sets[] = {
    {"Eckerle4",
     [](std::span<const double> B, double X) { return B[0] / B[1] * std::exp(-0.5 * Sqr((X - B[2]) / B[1])); },
     "These data are the result of a NIST study involving circular interference transmittance.  The response "
     "variable is transmittance, and the predictor variable is wavelength.",
     "1 Response Variable  (y = transmittance)", "1 Predictor Variable (x = wavelength)", "35 Observations", false,
     "Higher Level of Difficulty", "Exponential Class", "3 Parameters (b[0] to b[2])",
     "Y = B[0]/B[1] * Exp(-0.5*Sqr((X-B[2])/B[1]))", nullptr},
    {"Thurber",
     [](std::span<const double> B, double X) {
         return (B[0] + B[1] * X + B[2] * X * X + B[3] * X * X * X) / (1.0 + B[4] * X + B[5] * X * X + B[6] * X * X * X);
     },
     "These data are the result of a NIST study involving semiconductor electron mobility.  The response variable "
     "is a measure of electron mobility, and the predictor variable is the natural log of the density.",
     "1 Response Variable  (y = electron mobility)", "1 Predictor Variable (x = ln[density])", "37 Observations",
     false, "Higher Level of Difficulty", "Rational Class (cubic/cubic)", "7 Parameters (b[0] to b[6])",
     "Y = (B[0] + B[1]*X + B[2]*Sqr(X) + B[3]*IntPower(X,3)) / ",
     "(1.0 + B[4]*X + B[5]*Sqr(X) + B[6]*IntPower(X,3))"},
    {"Rat42", [](std::span<const double> B, double X) { return B[0] / (1.0 + std::exp(B[1] - B[2] * X)); }, nullptr,
     "1 Response Variable  (y = pasture yield)", "1 Predictor Variable (x = growing time)", "9 Observations", false,
     "Higher Level of Difficulty", "Exponential Class", "3 Parameters (b[0] to b[2])",
     "Y = B[0] / (1.0 + Exp(B[1]-B[2]*X))", nullptr},
    {"Misra1c", [](std::span<const double> B, double X) { return B[0] * (1 - std::pow(1 + 2 * B[1] * X, -0.5)); },
     "These data are the result of a NIST study regarding dental research in monomolecular adsorption. The "
     "response variable is volume, and the predictor variable is pressure",
     "1 Response Variable  (y = volume)", "1 Predictor Variable (x = pressure)", "14 Observations", false,
     "Average Level of Difficulty", "Miscellaneous Class", "2 Parameters (b[0] and b[1])",
     "Y = B[0]*(1-Power(1+2*B[1]*X,-0.5))", nullptr},
    {"MGH09",
     [](std::span<const double> B, double X) { return B[0] * (X * X + X * B[1]) / (X * X + X * B[2] + B[3]); },
     "This problem was found to be difficult for some very good algorithms. There is a local minimum at "
     "(+inf,-14.07..., -inf, -inf) with final sum of squares 0.00102734....",
     "1 Response Variable  (y)", "1 Predictor Variable (x)", "11 Observations", true, "Higher Level of Difficulty",
     "Rational Class (linear/quadratic)", "4 Parameters (b[0] to b[3])",
     "Y = B[0]*(Sqr(X) + X*B[1]) / (Sqr(X) + X*B[2]+B[3])", nullptr},
};

std::string SetPath(const TNonLinSet& Set) { return std::string("nist/") + Set.Name + ".dat"; }

// A certified value as NIST prints it: its significant digits in fixed notation.
QString CertifiedText(const TStRDValue& V) {
    if (!std::isfinite(V.Value) || V.Value == 0 || V.Digits <= 0) return QString::number(V.Value, 'g', 11);
    const int Exponent = static_cast<int>(std::floor(std::log10(std::fabs(V.Value))));
    const int Decimals = std::max(0, std::min(40, V.Digits - 1 - Exponent));
    return QString::number(V.Value, 'f', Decimals);
}

const QString Indent(15, QChar(u' '));

// The relative step of the numeric derivatives: about √eps, the classical forward-difference step,
// which leaves about eight correct digits in the derivatives. A step of 1e-12 leaves four, and the
// fits of Misra1c and MGH09 then stop two to four digits short of NIST's values.
constexpr double DeriveStep = 1.5e-8;

}  // namespace

TfrmNonLinTest::TfrmNonLinTest(QWidget* AOwner) : TfrmBasic(AOwner), FGradEPS(GradEPS.load()) {
    std::string Rat42;
    try {
        Rat42 = HeaderBlock(ReadStRD(SetPath(Sets[2])).Lines, "Description:");
    } catch (const std::exception&) {
    }
    Memo1->clear();
    for (const QString& Line :
         {QStringLiteral("NIST non-linear regression tests : "), QString(), QString(),
          QStringLiteral("Eckerle4 : These data are the result of a NIST study involving circular interference "
                         "transmittance.  The response variable is transmittance, and the predictor variable is "
                         "wavelength. (Higher level of difficulty)"),
          QString(),
          QStringLiteral("Thurber : These data are the result of a NIST study involving semiconductor electron "
                         "mobility.  The response variable is a measure of electron mobility, and the predictor "
                         "variable is the natural log of the density (Higher level of diffuculty)."),
          QString(), QStringLiteral("Rat42 : ") + QString::fromStdString(Rat42) + " (Average level of difficulty).",
          QString(),
          QStringLiteral("Misra1C : These data are the result of a NIST study regarding dental research in "
                         "monomolecular adsorption. The response variable is volume, and the predictor variable is "
                         "pressure (Average level of difficulty)."),
          QString(),
          QStringLiteral("MHG09 : This problem was found to be difficult for some very good algorithms. There is a "
                         "local minimum at (+inf,-14.07..., -inf, -inf) with final sum of squares 0.00102734... "
                         "(Higher level of difficulty)."),
          QString()})
        Memo1->appendPlainText(Line);
    Memo1->moveCursor(QTextCursor::Start);

    // The component's stored settings.
    MtxNonLinReg.SetMaxIteration(300);
    MtxNonLinReg.SetTolerance(1e-12);
    MtxNonLinReg.SetDeriveEPS(DeriveStep);
    MtxNonLinReg.SetDirty(true);

    auto* Left = new QWidget(Panel1);
    auto* L = new QVBoxLayout(Left);
    L->addWidget(new QLabel(QStringLiteral("Optimization method : "), Left));
    ComboBox1 = new QComboBox(Left);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("Simplex (Nelder-Mead)"), QStringLiteral("BFGS"), QStringLiteral("Marquardt"),
                         QStringLiteral("Trust region")});
    L->addWidget(ComboBox1);
    L->addWidget(new QLabel(QStringLiteral("Max. number of iterations : "), Left));
    Edit1 = new QSpinBox(Left);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setRange(1, 1000);
    Edit1->setSingleStep(50);
    Edit1->setValue(500);
    L->addWidget(Edit1);
    L->addWidget(new QLabel(QStringLiteral("Regression test : "), Left));
    ComboBox2 = new QComboBox(Left);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("Eckerle4 (high difficulty)"), QStringLiteral("Thurber (high difficulty)"),
                         QStringLiteral("Rat42 (average difficulty)"), QStringLiteral("Misra1c (average difficulty)"),
                         QStringLiteral("MGH09 (high difficulty)")});
    L->addWidget(ComboBox2);
    auto* Boxes = new QGridLayout;
    Boxes->addWidget(new QLabel(QStringLiteral("Tolerance : "), Left), 0, 0);
    Edit2 = new QLineEdit(QStringLiteral("1e-12"), Left);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Boxes->addWidget(Edit2, 0, 1);
    Boxes->addWidget(new QLabel(QStringLiteral("Derive EPS : "), Left), 1, 0);
    Edit3 = new QLineEdit(FormatText("0.0E-0", DeriveStep), Left);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Boxes->addWidget(Edit3, 1, 1);
    L->addLayout(Boxes);
    SpeedButton1 = new QPushButton(QStringLiteral("Recalculate"), Left);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFlat(true);
    SpeedButton2 = new QPushButton(QStringLiteral("Coefficients"), Left);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setFlat(true);
    L->addWidget(SpeedButton1);
    L->addWidget(SpeedButton2);
    L->addStretch(1);
    // How the fit ended, at the foot of the column: beside the grid, which sits at the foot of
    // the other one.
    FitOutcome = new QLabel(Left);
    FitOutcome->setObjectName(QStringLiteral("FitOutcome"));
    FitIterations = new QLabel(Left);
    FitIterations->setObjectName(QStringLiteral("FitIterations"));
    FitRSS = new QLabel(Left);
    FitRSS->setObjectName(QStringLiteral("FitRSS"));
    for (QLabel* Label : {FitOutcome, FitIterations, FitRSS}) {
        Label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        L->addWidget(Label);
    }
    // At least 170 pixels, and as wide as the longest method or data-set name needs.
    Left->setFixedWidth(std::max(170, L->minimumSize().width()));

    Memo2 = new QPlainTextEdit(Panel1);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Chart1 = new TChartWidget(Panel1);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    StringGrid1 = new TStringGridView(Panel1);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->Grid().SetFixedCols(0);
    StringGrid1->Grid().SetSize(4, 1);
    const char* Headers[] = {"Coefficient", "Certified", "Fitted", "LRE"};
    for (int c = 0; c < 4; ++c) StringGrid1->Grid().SetCell(c, 0, Headers[c]);
    FitGridToRows();

    auto* Right = new QVBoxLayout;
    Memo2->setFixedHeight(72);
    Right->addWidget(Memo2);
    Right->addWidget(Chart1, 1);
    Right->addWidget(StringGrid1, 0, Qt::AlignLeft);
    auto* Layout = new QHBoxLayout(Panel1);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Left);
    Layout->addLayout(Right, 1);

    TChart& Chart = Chart1->Chart();
    Chart.Legend().SetAtTop(true);
    Chart.Title().SetVisible(false);
    Chart.SetView3D(false);
    Series1 = &Chart.NewSeries<TPointSeries>();
    Series1->SetTitle("Data");
    Series1->SetSeriesColor(RGBColor(0, 0, 160));
    Series1->Pointer().SetStyle(psDiagCross);
    Series1->Pointer().SetHorizSize(2);
    Series1->Pointer().SetVertSize(2);
    Series2 = &Chart.NewSeries<TLineSeries>();
    Series2->SetTitle("Fitted values");
    Series2->SetSeriesColor(clRed);
    Series2->LinePen().SetStyle(psDot);
    Series2->Pointer().SetVisible(false);
    // The curve is drawn from left to right whatever the order of the observations.
    Series2->XValues().Order = loAscending;

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, Handler([this] { ComboBox1Change(); }));
    connect(Edit1, &QSpinBox::valueChanged, this, Handler([this] { UpDown1Changing(); }));
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, Handler([this] { ComboBox2Change(); }));
    // A value the component refuses (a Derive EPS of 0 or 1, a negative tolerance) shows as the
    // box's error state and is not used; the fit keeps the last accepted one.
    ConnectTypedValue(
        Edit2,
        [this](double Value) {
            MtxNonLinReg.SetTolerance(Value);
            SpeedButton1->setEnabled(true);
        },
        TTypedApply::EachKeystroke);
    ConnectTypedValue(
        Edit3,
        [this](double Value) {
            MtxNonLinReg.SetDeriveEPS(Value);
            SpeedButton1->setEnabled(true);
        },
        TTypedApply::EachKeystroke);
    connect(SpeedButton1, &QPushButton::clicked, this, Handler([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, Handler([this] { SpeedButton2Click(); }));
}

// The derivative step is the process's: the page hands back the one it found.
TfrmNonLinTest::~TfrmNonLinTest() { GradEPS = FGradEPS; }

// The page shows Marquardt and 500 iterations, and those are what the first fit uses.
void TfrmNonLinTest::showEvent(QShowEvent* Event) {
    TfrmBasic::showEvent(Event);
    if (FShown) return;
    FShown = true;
    RunGuarded([this] {
        {
            const QSignalBlocker Quiet(ComboBox1);
            ComboBox1->setCurrentIndex(static_cast<int>(optMarquardt));
        }
        {
            const QSignalBlocker Quiet(ComboBox2);
            ComboBox2->setCurrentIndex(0);
        }
        MtxNonLinReg.SetOptMethod(static_cast<TOptMethod>(ComboBox1->currentIndex()));
        MtxNonLinReg.SetMaxIteration(Edit1->value());
        ComboBox2Change();
    });
}

// A new font resizes the grid's rows and columns with it.
void TfrmNonLinTest::changeEvent(QEvent* Event) {
    TfrmBasic::changeEvent(Event);
    if (Event->type() == QEvent::FontChange && StringGrid1 != nullptr) FitGridToRows();
}

void TfrmNonLinTest::ComboBox1Change() {
    if (ComboBox1->currentIndex() < 0) return;
    MtxNonLinReg.SetOptMethod(static_cast<TOptMethod>(ComboBox1->currentIndex()));
    SpeedButton1->setEnabled(true);
}

void TfrmNonLinTest::UpDown1Changing() {
    MtxNonLinReg.SetMaxIteration(Edit1->value());
    SpeedButton1->setEnabled(true);
}

void TfrmNonLinTest::ComboBox2Change() {
    const int Index = ComboBox2->currentIndex();
    if (Index < 0) return;
    const TNonLinSet& Set = Sets[Index];
    MtxNonLinReg.SetRegressFunction(Set.Model);
    SpeedButton1->setEnabled(true);

    TStRD D;
    try {
        D = ReadStRD(SetPath(Set));
    } catch (const std::exception&) {
    }
    Memo2->clear();
    QStringList Lines = {QStringLiteral("Description :"),
                         Set.Description != nullptr ? QString::fromUtf8(Set.Description)
                                                    : QString::fromStdString(HeaderBlock(D.Lines, "Description:")),
                         QString(), QStringLiteral("Data :"), Indent + QString::fromUtf8(Set.Response),
                         Indent + QString::fromUtf8(Set.Predictor), Indent + QString::fromUtf8(Set.Observations)};
    if (Set.Generated) Lines << Indent + QStringLiteral("Generated data");
    Lines << Indent + QString::fromUtf8(Set.Difficulty) << QStringLiteral("Model:") << Indent + QString::fromUtf8(Set.Class)
          << Indent + QString::fromUtf8(Set.Parameters) << Indent + QString::fromUtf8(Set.Formula);
    if (Set.Formula2 != nullptr) Lines << QString(19, QChar(u' ')) + QString::fromUtf8(Set.Formula2);
    Lines << QString() << QStringLiteral("Certified values :");
    for (std::size_t i = 0; i < D.Parameters.size(); ++i)
        Lines << Indent + QStringLiteral("b[%1] = ").arg(i) + CertifiedText(D.Parameters[i].Estimate);
    for (const QString& Line : Lines) Memo2->appendPlainText(Line);
    Memo2->moveCursor(QTextCursor::Start);
}

// Every fit starts again from NIST's first start, so repeating it repeats the same fit.
void TfrmNonLinTest::SpeedButton1Click() {
    const int Index = ComboBox2->currentIndex();
    if (Index < 0) return;
    const TStRD D = ReadStRD(SetPath(Sets[Index]));
    TVec X, Y, B;
    const std::vector<double> Response = D.Column(0), Predictor = D.Column(1);
    Y.CopyFromArray(Response);
    X.CopyFromArray(Predictor);
    std::vector<double> Start;
    for (const TStRDParameter& P : D.Parameters) Start.push_back(P.Start1.Value);
    B.CopyFromArray(Start);
    MtxNonLinReg.SetX(X);
    MtxNonLinReg.SetY(Y);
    MtxNonLinReg.SetB(B);
    MtxNonLinReg.Recalc();
    DrawValues(MtxNonLinReg.X(), MtxNonLinReg.Y(), *Series1, false);
    DrawValues(MtxNonLinReg.X(), MtxNonLinReg.YCalc(), *Series2, false);
    ShowComparison(D);
    ShowOutcome();
    SpeedButton1->setEnabled(false);
}

void TfrmNonLinTest::FitGridToRows() {
    // A line of the view's font with the cell's margins, for every row of the grid; each column
    // as wide as its widest text.
    const QFontMetrics Metrics = StringGrid1->fontMetrics();
    const int Row = Metrics.height() + 6;
    TStringGrid& Grid = StringGrid1->Grid();
    if (Grid.DefaultRowHeight() != Row) Grid.SetDefaultRowHeight(Row);
    StringGrid1->setFixedHeight(Grid.RowCount() * Row + 2 * StringGrid1->frameWidth());
    int Width = 2 * StringGrid1->frameWidth();
    for (int c = 0; c < Grid.ColCount(); ++c) {
        int Column = 0;
        for (int r = 0; r < Grid.RowCount(); ++r)
            Column = std::max(Column, Metrics.horizontalAdvance(QString::fromStdString(Grid.Cells(c, r))));
        Column += 2 * Metrics.averageCharWidth() + 4;
        StringGrid1->SetColWidth(c, Column);
        Width += Column;
    }
    StringGrid1->setFixedWidth(Width);
}

// Converged (and on what), the iteration limit, stopped where no step lowers the sum of squares
// any more (at the rounding level, or in a flat valley: the LRE tells which), or failed: a fit
// without finite values or derivatives has no coefficients to show.
void TfrmNonLinTest::ShowOutcome() {
    const TMinOutcome& O = MtxNonLinReg.Outcome();
    QString Text;
    if (O.Converged())
        Text = QStringLiteral("converged\n%1").arg(QString::fromUtf8(MinStopCaption(O.Stop)).mid(10));
    else if (O.Stop == msIterationLimit)
        Text = QStringLiteral("iteration limit");
    else if (O.Stop == msNoProgress)
        Text = QStringLiteral("stopped\nno step lowers the sum");
    else
        Text = QStringLiteral("failed\nnon-finite values");
    FitOutcome->setText(QStringLiteral("Fit : ") + Text);
    FitIterations->setText(QStringLiteral("Iterations : %1").arg(O.Iterations));
    FitRSS->setText(QStringLiteral("Residual sum of squares :\n") + QString::number(O.FMin, 'g', 8));
    FitGridToRows();
}

void TfrmNonLinTest::ShowComparison(const TStRD& D) {
    TStringGrid& Grid = StringGrid1->Grid();
    const int n = static_cast<int>(D.Parameters.size());
    Grid.BeginUpdate();
    Grid.SetRowCount(n + 1);
    for (int i = 0; i < n; ++i) {
        const TStRDValue& Certified = D.Parameters[static_cast<std::size_t>(i)].Estimate;
        const double Fitted = i < MtxNonLinReg.B().Length() ? MtxNonLinReg.B().Values()[i] : NAN;
        Grid.SetCell(0, i + 1, "b[" + std::to_string(i) + "]");
        Grid.SetCell(1, i + 1, CertifiedText(Certified).toStdString());
        Grid.SetCell(2, i + 1, QString::number(Fitted, 'g', 11).toStdString());
        Grid.SetCell(3, i + 1, FormatFloat("0.0", LogRelativeError(Fitted, Certified)));
    }
    Grid.EndUpdate();
    FitGridToRows();
}

void TfrmNonLinTest::SpeedButton2Click() {
    ShowValues(this, const_cast<TVec&>(MtxNonLinReg.B()), "Coefficients", false, true);
}

}  // namespace Tesmora
