// The multiple-linear-regression component's editor.
#include <tesmora/StatMulLinRegEditor.h>

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

#include <tesmora/ErrorDialog.h>
#include <tesmora/FormClasses.h>
#include <tesmora/Math387.h>
#include <tesmora/NumberFormat.h>
#include <tesmora/TypedValueEdit.h>
#include "detail/GridReadBack.h"
#include "detail/GridSizing.h"

namespace Tesmora {

TMulLinRegressEditor* MulLinRegressEditor = nullptr;

namespace {

const TRegisterForm<TMulLinRegressEditor> Registration("TMulLinRegressEditor");

constexpr const char* ValueFormat = "0.0000";

QString Q(const std::string& S) { return QString::fromStdString(S); }

TStringGridView* Grid(QWidget* Parent, const char* Name, bool Editable) {
    auto* G = new TStringGridView(Parent);
    G->setObjectName(QString::fromUtf8(Name));
    G->SetEditable(Editable);
    return G;
}

// Runs Fill between one BeginUpdate/EndUpdate of View's grid, so the view resets once.
template <class TFn>
void Batch(TStringGridView* View, TFn&& Fill) {
    TStringGrid& G = View->Grid();
    G.BeginUpdate();
    try {
        Fill(G);
    } catch (...) {
        G.EndUpdate();
        throw;
    }
    G.EndUpdate();
}

}  // namespace

TMulLinRegressEditor::TMulLinRegressEditor(QWidget* Parent) : TParametersEditForm(Parent) {
    setObjectName(QStringLiteral("MulLinRegressEditor"));
    InputQuery = InputBoxQuery(this);
    CreateIt(FColumn);
    // FormCreate: the editor changes the component at once, so there is nothing to cancel.
    EditBar->removeAction(ButtonCancel);
    EditBar->addSeparator();
    ButtonDataSize = AddToolButton(QStringLiteral("A size (r x c)"), QStringLiteral("Rows and columns of A"),
                                "ButtonDataSize", [this] { ButtonDataSizeClick(); });
    ButtonRecalc = AddToolButton(QStringLiteral("Recalculate"), QStringLiteral("Read the data and recompute"),
                              "ButtonRecalc", [this] { ButtonRecalcClick(); });

    auto* Layout = new QHBoxLayout(Client());
    PageControl1 = new QTabWidget(Client());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    Layout->addWidget(PageControl1, 1);

    auto* Input = new QWidget(PageControl1);
    auto* InputLayout = new QGridLayout(Input);
    StringGridA = Grid(Input, "StringGridA", true);
    StringGridY = Grid(Input, "StringGridY", true);
    StringGridW = Grid(Input, "StringGridW", true);
    const std::pair<const char*, TStringGridView*> Inputs[] = {
        {"A : ", StringGridA}, {"Y : ", StringGridY}, {"Weights (optional) : ", StringGridW}};
    for (int i = 0; i < 3; ++i) {
        auto* L = new QLabel(QString::fromUtf8(Inputs[i].first), Input);
        L->setBuddy(Inputs[i].second);
        InputLayout->addWidget(L, 0, i);
        InputLayout->addWidget(Inputs[i].second, 1, i);
    }
    // The vector grids show their index column and their values without scrolling sideways.
    for (TStringGridView* V : {StringGridY, StringGridW}) V->setFixedWidth(V->WidthFor(2));
    // The vector grids keep the width their values need; A takes the rest of the page.
    InputLayout->setColumnStretch(0, 1);
    InputLayout->setColumnStretch(1, 0);
    InputLayout->setColumnStretch(2, 0);
    PageControl1->addTab(Input, QStringLiteral("Input values"));

    StringGridCoeff = Grid(PageControl1, "StringGridCoeff", false);
    StringGridCoeff->Grid().SetDefaultColWidth(75);
    PageControl1->addTab(StringGridCoeff, QStringLiteral("Coefficients"));
    StringGridRes = Grid(PageControl1, "StringGridRes", false);
    PageControl1->addTab(StringGridRes, QStringLiteral("Residuals"));
    StringGridDescStat = Grid(PageControl1, "StringGridDescStat", false);
    StringGridDescStat->SetColWidth(0, 100);
    PageControl1->addTab(StringGridDescStat, QStringLiteral("Descriptive stats"));

    auto* Right = new QWidget(Client());
    Right->setObjectName(QStringLiteral("StatisticsPanel"));
    auto* RightLayout = new QVBoxLayout(Right);
    RightLayout->addWidget(new QLabel(QStringLiteral("Statistical parameters : "), Right));
    auto* Values = new QFormLayout;
    auto Value = [Right, Values](const char* Caption, const char* Name) {
        auto* L = new QLabel(Right);
        L->setObjectName(QString::fromUtf8(Name));
        L->setFrameShape(QFrame::StyledPanel);
        Values->addRow(QString::fromUtf8(Caption), L);
        return L;
    };
    lblFStat = Value("F : ", "lblFStat");
    lblR2Stat = Value("R squared :", "lblR2Stat");
    lblSignif = Value("Significance : ", "lblSignif");
    lblResVar = Value("Residual var. : ", "lblResVar");
    lblAdjustedR2 = Value("Adjusted R2 :", "lblAdjustedR2");
    RightLayout->addLayout(Values);
    chkUseWeights = new QCheckBox(QStringLiteral("Use weights :"), Right);
    chkUseWeights->setObjectName(QStringLiteral("chkUseWeights"));
    chkUseWeights->setLayoutDirection(Qt::RightToLeft);
    chkConstant = new QCheckBox(QStringLiteral("Constant term : "), Right);
    chkConstant->setObjectName(QStringLiteral("chkConstant"));
    chkConstant->setLayoutDirection(Qt::RightToLeft);
    RightLayout->addWidget(chkUseWeights);
    RightLayout->addWidget(chkConstant);
    auto* AlphaRow = new QFormLayout;
    EditAlpha = new QLineEdit(Right);
    EditAlpha->setObjectName(QStringLiteral("EditAlpha"));
    AlphaRow->addRow(QStringLiteral("Alpha : "), EditAlpha);
    RightLayout->addLayout(AlphaRow);
    RightLayout->addStretch();
    Right->setFixedWidth(220);
    Layout->addWidget(Right);

    // Only what the user does reaches the component (clicked, and a typed Alpha once its typing
    // is complete: the display's own updates of the boxes write nothing back).
    connect(chkUseWeights, &QCheckBox::clicked, this, Handler([this] { chkUseWeightsClick(); }));
    connect(chkConstant, &QCheckBox::clicked, this, Handler([this] { chkConstantClick(); }));
    ConnectTypedValue(EditAlpha, [this](double V) { SetTypedAlpha(V); });
    resize(820, 420);
}

TMulLinRegressEditor::~TMulLinRegressEditor() { FreeIt(FColumn); }

void TMulLinRegressEditor::SetRegression(TMtxMulLinReg& Reg) {
    FReg = &Reg;
    FConfLevel = (1 - Reg.Alpha()) * 100;
}

void TMulLinRegressEditor::showEvent(QShowEvent* Event) {
    TParametersEditForm::showEvent(Event);
    RunGuarded([this] { UpdateDisplay(); });
}

void TMulLinRegressEditor::UpdateDisplay() {
    if (FReg == nullptr) return;
    const TMtxMulLinReg& R = *FReg;
    const TRegStatsClass& S = *R.RegressStatistics();
    const TRegResultClass& Res = *R.RegressResult();
    chkUseWeights->setChecked(R.UseWeights());
    chkConstant->setChecked(R.Constant());
    EditAlpha->setText(Q(FormatFloat("0.00", R.Alpha())));
    lblResVar->setText(Q(FormatFloat("0.000", S.ResidualVar())));
    lblR2Stat->setText(Q(FormatFloat("0.000", S.R2())));
    lblAdjustedR2->setText(Q(FormatFloat("0.000", S.AdjustedR2())));
    lblFStat->setText(Q(FormatFloat("0.000", S.F())));
    // A significance under the decimals shown reads "< 0.001"; before any fit (no coefficients)
    // there is none, and its default 0 must not read as a highly significant one.
    lblSignif->setText(Res.B().Length() == 0 ? QStringLiteral("NAN") : Q(FormatSignificance("0.000", S.SignifProb())));

    Batch(StringGridY, [&](TStringGrid& G) {
        detail::SizeGridForVector(G, R.Y().Length());
        R.Y().ValuesToGrid(G, 0, 0, ValueFormat, true, true);
    });
    Batch(StringGridW, [&](TStringGrid& G) {
        detail::SizeGridForVector(G, R.Weights().Length());
        R.Weights().ValuesToGrid(G, 0, 0, ValueFormat, true, true);
    });
    Batch(StringGridA, [&](TStringGrid& G) {
        detail::SizeGridForMatrix(G, R.A().Rows(), R.A().Cols() * (R.A().Complex() ? 2 : 1));
        R.A().ValuesToGrid(G, 0, 0, ValueFormat, true);
    });
    // What the input grids show now is what "Recalculate" compares with: only cells typed over
    // are read back.
    for (TStringGridView* V : {StringGridA, StringGridY, StringGridW}) {
        V->MarkShown();
        V->FitColumnsToContents();
    }
    // Each input grid shows its index column and up to five value columns (a vector its one)
    // without scrolling sideways, in the font it has; the window widens when it must.
    StringGridA->setMinimumWidth(StringGridA->WidthFor(6));
    for (TStringGridView* V : {StringGridY, StringGridW}) V->setFixedWidth(V->WidthFor(2));

    const int NB = Res.B().Length();
    Batch(StringGridCoeff, [&](TStringGrid& G) {
        detail::SizeGrid(G, 6, NB + 1, false, true);
        if (G.FixedRows() == 1) {
            const std::string C = FormatFloat("0.0 %", FConfLevel);
            G.SetCell(0, 0, "Coefficient");
            G.SetCell(1, 0, "StdDev");
            G.SetCell(2, 0, "Lower " + C + " CI");
            G.SetCell(3, 0, "Upper " + C + " CI");
            G.SetCell(4, 0, "t value");
            G.SetCell(5, 0, "Pr(>|t|)");
        }
        Res.B().ValuesToGrid(G, 1, 0, ValueFormat, false, true);
        Res.BStdDev().ValuesToGrid(G, 1, 1, ValueFormat, false, true);
        Res.BConfInt().ValuesToGrid(G, 1, 2, ValueFormat, false);
        Res.TValues().ValuesToGrid(G, 1, 4, ValueFormat, false, true);
        // Significances span many decades: in the exponent format, so a small one is not 0.0000.
        Res.Signif().ValuesToGrid(G, 1, 5, "0.000E+00", false, true);
    });
    // With a header row the interval columns are 85 wide, or as wide as their header needs in
    // the font the grid has.
    const bool Header = StringGridCoeff->Grid().FixedRows() == 1;
    for (int c = 2; c <= 3; ++c) {
        const int Needed = StringGridCoeff->fontMetrics().horizontalAdvance(
                               QString::fromStdString(StringGridCoeff->Grid().Cells(c, 0))) + 12;
        StringGridCoeff->SetColWidth(c, Header ? std::max(85, Needed) : -1);
    }

    const int NRes = Res.Residuals().Length();
    Batch(StringGridRes, [&](TStringGrid& G) {
        detail::SizeGrid(G, 3, NRes + 1, false, true);
        G.SetCell(0, 0, "Actual");
        G.SetCell(1, 0, "Predicted");
        G.SetCell(2, 0, "Residual");
        Res.YCalc().ValuesToGrid(G, 1, 1, ValueFormat, false, true);
        Res.Residuals().ValuesToGrid(G, 1, 2, ValueFormat, false, true);
        if (G.RowCount() == R.Y().Length() + 1) R.Y().ValuesToGrid(G, 1, 0, ValueFormat, false, true);
    });

    const int Cols = R.A().Complex() ? 0 : R.A().Cols();
    Batch(StringGridDescStat, [&](TStringGrid& G) {
        detail::SizeGrid(G, 5, Cols + 2, true, true);
        const char* Headers[] = {"Variable", "Mean", "StdDev", "Min", "Max"};
        for (int c = 0; c < 5; ++c) G.SetCell(c, 0, Headers[c]);
        // Mean, standard deviation (divisor n - 1), minimum and maximum; an empty column has none.
        auto Stats = [&G](int Row, const std::string& Name, const TVec& V) {
            G.SetCell(0, Row, Name);
            const bool Any = V.Length() > 0 && !V.Complex();
            const double Mean = Any ? V.Mean() : NAN;
            const double Values[] = {Mean, Any ? V.StdDev(Mean) : NAN, Any ? V.Min() : NAN, Any ? V.Max() : NAN};
            for (int c = 0; c < 4; ++c) G.SetCell(c + 1, Row, FormatFloat(ValueFormat, Values[c]));
        };
        for (int j = 0; j < Cols; ++j) {
            FColumn->GetCol(R.A(), j);
            Stats(j + 1, "A column " + std::to_string(j), *FColumn);
        }
        if (R.Y().Length() > 0) Stats(Cols + 1, "Y column", R.Y());
    });
}

void TMulLinRegressEditor::GetValues() {
    if (FReg == nullptr) return;
    // Every grid is read before the component changes: a cell that does not read leaves all of
    // A, Y and the weights as they were. Cells nobody typed over keep their full precision.
    TMtx A;
    TVec Y, W;
    const bool NewA = detail::ReadEdited(StringGridA->Grid(), StringGridA->EditedCells(), FReg->A(), A);
    const bool NewY = detail::ReadEdited(StringGridY->Grid(), StringGridY->EditedCells(), FReg->Y(), Y);
    const bool NewW =
        FReg->UseWeights() && detail::ReadEdited(StringGridW->Grid(), StringGridW->EditedCells(), FReg->Weights(), W);
    if (NewA) FReg->SetA(A);
    if (NewY) FReg->SetY(Y);
    if (NewW) FReg->SetWeights(W);
}

void TMulLinRegressEditor::ButtonRecalcClick() {
    if (FReg == nullptr) return;
    GetValues();
    FReg->Recalc();
    UpdateDisplay();
}

void TMulLinRegressEditor::ButtonDataSizeClick() {
    if (FReg == nullptr) return;
    try {
        const int Rows = StrToInt(InputQuery(QStringLiteral("New number of rows"), QStringLiteral("Rows:"),
                                             QString::number(FReg->A().Rows())));
        const int Cols = StrToInt(InputQuery(QStringLiteral("New number of cols"), QStringLiteral("Cols:"),
                                             QString::number(FReg->A().Cols())));
        detail::CheckTypedSize(Rows, Cols);
        // Kept values stay in their row and column; every new cell is 0.
        TMtx A;
        detail::ZeroPaddedCopy(FReg->A(), Rows, Cols, A);
        TVec Y, W;
        detail::ZeroPaddedCopy(FReg->Y(), Rows, Y);
        detail::ZeroPaddedCopy(FReg->Weights(), Rows, W);
        FReg->SetA(A);
        FReg->SetY(Y);
        FReg->SetWeights(W);
    } catch (...) {
        // A cancelled or mistyped size leaves the system as it was.
    }
    UpdateDisplay();
}

void TMulLinRegressEditor::chkUseWeightsClick() {
    if (FReg != nullptr) FReg->SetUseWeights(chkUseWeights->isChecked());
}

void TMulLinRegressEditor::chkConstantClick() {
    if (FReg != nullptr) FReg->SetConstant(chkConstant->isChecked());
}

void TMulLinRegressEditor::SetTypedAlpha(double Value) {
    if (FReg == nullptr || !isVisible()) return;
    FReg->SetAlpha(Value);
    FConfLevel = (1 - FReg->Alpha()) * 100;
}

void MulLinRegEdit(TMtxMulLinReg& Reg, const std::string& Caption) {
    auto* Editor = new TMulLinRegressEditor(nullptr);
    Editor->SetRegression(Reg);
    Editor->setWindowTitle(Q(Caption));
    Editor->ShowModal();
}

}  // namespace Tesmora
