// The multiple-linear-regression wizard.
#include <tesmora/MulLinRegWizard.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include <tesmora/ChartWidget.h>
#include <tesmora/ErrorDialog.h>
#include <tesmora/FormClasses.h>
#include <tesmora/InputBox.h>
#include <tesmora/Math387.h>
#include <tesmora/TypedValueEdit.h>
#include <tesmora/WizardCharts.h>

namespace Tesmora {

namespace {

// Page headers handed to GotoPage and the chart navigation. HeaderText serves two routes: forward
// from "Calculate" and back from the charts, where btnBackClick passes it to PreviousChart.
const char* const HeaderSystem = "Step 1 : Define system of linear equations";
const char* const HeaderReports = "Step 2 : Define regression reports";
const char* const HeaderText = "Regression results : text report";
const char* const HeaderCharts = "Regression results : Charts";

// The label belongs to Parent through Qt's object tree, so callers keep no pointer and delete
// nothing.
QLabel* Label(const char* Text, QWidget* Parent) { return new QLabel(QString::fromUtf8(Text), Parent); }


// Built for the effect of its constructor; nothing below refers to it. The unnamed namespace gives
// it internal linkage, so the PCA wizard can use the same name without a clash at link time.
const TRegisterForm<TfrmMulLinRegWiz> Registration("TfrmMulLinRegWiz");

}  // namespace

// Builds the pages in the order the user walks through them: btnNextClick and btnBackClick name
// the first two by the literal indexes 0 and 1, so a page added in front would shift both. Signals
// are connected only after every widget they touch exists.
TfrmMulLinRegWiz::TfrmMulLinRegWiz(QWidget* AOwner) : TfrmBasicWizard(AOwner) {
    setObjectName(QStringLiteral("frmMulLinRegWiz"));
    // DrawChart later receives a number and hands it unchanged to DrawMulLinRegChart, so this
    // range has to be the one that function understands.
    SetChartRange(MulLinRegFirstChart, MulLinRegLastChart);
    setWindowTitle(QStringLiteral("Multiple linear regression wizard"));
    // The component is the source of truth for Alpha: FormShow formats this value into Edit3,
    // where it reads "0.05".
    MtxMulLinReg.SetAlpha(0.05);

    // ---- step 1: the system
    tsInputData = AddPage("tsInputData");
    {
        // Seven rows of controls: kept tight so the page fits the window's design size.
        auto* Page = new QVBoxLayout(tsInputData);
        Page->setContentsMargins(6, 4, 6, 4);
        Page->setSpacing(4);
        auto* Group = new QGroupBox(QStringLiteral("Equations : "), tsInputData);
        auto* G = new QGridLayout(Group);
        G->setContentsMargins(6, 4, 6, 4);
        G->setVerticalSpacing(2);
        auto Button = [&](const char* Name) {
            auto* B = new QPushButton(QStringLiteral("Edit"), Group);
            B->setObjectName(QString::fromUtf8(Name));
            // Enter in a Qt dialog can press an auto-default button; with this off, Enter in a
            // size box does not open a data editor.
            B->setAutoDefault(false);
            return B;
        };
        // Unlike Button, this takes the parent as an argument, because the line edits are spread
        // over two group boxes.
        auto Edit = [&](QWidget* Parent, const char* Name) {
            auto* E = new QLineEdit(Parent);
            E->setObjectName(QString::fromUtf8(Name));
            return E;
        };
        G->addWidget(Label("Independent variables : ", Group), 0, 0);
        BitBtnA = Button("BitBtnA");
        G->addWidget(BitBtnA, 0, 1);
        G->addWidget(Label("Dependent variable :  ", Group), 1, 0);
        BitBtnY = Button("BitBtnY");
        G->addWidget(BitBtnY, 1, 1);
        G->addWidget(Label("Weights (optional) : ", Group), 2, 0);
        BitBtnW = Button("BitBtnW");
        G->addWidget(BitBtnW, 2, 1);
        G->addWidget(Label("Number of observables : ", Group), 3, 0);
        Edit1 = Edit(Group, "Edit1");
        G->addWidget(Edit1, 3, 1);
        G->addWidget(Label("Number of independent variables : ", Group), 4, 0);
        Edit2 = Edit(Group, "Edit2");
        G->addWidget(Edit2, 4, 1);
        Page->addWidget(Group);

        auto* Settings = new QGroupBox(QStringLiteral("Additional settings : "), tsInputData);
        auto* S = new QGridLayout(Settings);
        S->setContentsMargins(6, 4, 6, 4);
        S->setVerticalSpacing(2);
        S->addWidget(Label("Alpha  : ", Settings), 0, 0);
        Edit3 = Edit(Settings, "Edit3");
        S->addWidget(Edit3, 0, 1);
        S->addWidget(Label("Format string : ", Settings), 1, 0);
        Edit4 = Edit(Settings, "Edit4");
        S->addWidget(Edit4, 1, 1);
        ChkBoxUseWeights = new QCheckBox(QStringLiteral("Use weights ?"), Settings);
        ChkBoxUseWeights->setObjectName(QStringLiteral("ChkBoxUseWeights"));
        S->addWidget(ChkBoxUseWeights, 0, 2);
        ChkBoxRemoveInt = new QCheckBox(QStringLiteral("Remove intercept ?"), Settings);
        ChkBoxRemoveInt->setObjectName(QStringLiteral("ChkBoxRemoveInt"));
        S->addWidget(ChkBoxRemoveInt, 1, 2);
        Page->addWidget(Settings);
        // The stretch takes the spare height, so the two groups stay together at the top when the
        // window grows.
        Page->addStretch(1);
    }

    // ---- step 2: the reports
    tsReportConfig = AddPage("tsReportConfig");
    // The boxes come back in the order of this list, and the assignments below pick them by
    // position. An entry added, moved or removed here needs the same change there.
    const std::vector<QCheckBox*> Reports = CreateReportChoices(tsReportConfig, "Text report : ", {
        {"Correlation matrix", "ChkBoxCorr"},
        {"Descriptive statistics", "ChkBoxDescStat"},
        {"Regression coefficients", "ChkBoxRegCoeff"},
        {"Residuals", "ChkBoxRes"},
        {"Basic regression statistic", "ChkBoxRegStats"},
        {"Serial correlation", "ChkBoxSerCorr"},
    });
    // Position decides the meaning: if "Residuals" and "Basic regression statistic" changed places
    // in the list alone, Reports[3] would still go to ChkBoxRes and ReportOptions would switch on
    // the wrong section.
    ChkBoxCorr = Reports[0];
    ChkBoxDescStat = Reports[1];
    ChkBoxRegCoeff = Reports[2];
    ChkBoxRes = Reports[3];
    ChkBoxRegStats = Reports[4];
    ChkBoxSerCorr = Reports[5];

    tsTextReport = AddPage("tsTextReport");
    RichEdit = CreateReportView(tsTextReport);
    tsChart = AddPage("tsChart");
    Chart1 = CreateChartPane(tsChart);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    SetupWizardChart(Chart1->Chart(), false);

    connect(btnNext, &QPushButton::clicked, this, Handler([this] { btnNextClick(); }));
    connect(btnBack, &QPushButton::clicked, this, Handler([this] { btnBackClick(); }));
    // textEdited fires for the user's typing but not for setText, so ShowSystemSize can fill both
    // boxes without starting a resize.
    connect(Edit1, &QLineEdit::textEdited, this, Handler([this] { Edit1Change(Edit1); }));
    connect(Edit2, &QLineEdit::textEdited, this, Handler([this] { Edit1Change(Edit2); }));
    // Enter or loss of focus ends one run of typing. Clearing the flag makes the next keystroke
    // take a new snapshot in Edit1Change instead of resizing from the old one.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { FSizeBaseValid = false; });
    connect(Edit2, &QLineEdit::editingFinished, this, [this] { FSizeBaseValid = false; });
    // Alpha is applied once its typing is complete ("0.0" on the way to "0.05" is never used);
    // a text that does not read tints the box, with no dialog in the middle of typing.
    ConnectTypedValue(Edit3, [this](double V) { MtxMulLinReg.SetAlpha(V); });
    connect(Edit4, &QLineEdit::textEdited, this, Handler([this] { Edit4Change(); }));
    connect(BitBtnA, &QPushButton::clicked, this, Handler([this] { BitBtnAClick(BitBtnA); }));
    connect(BitBtnY, &QPushButton::clicked, this, Handler([this] { BitBtnAClick(BitBtnY); }));
    connect(BitBtnW, &QPushButton::clicked, this, Handler([this] { BitBtnAClick(BitBtnW); }));
    // clicked, unlike toggled, is not emitted by setChecked, so FormShow can load the boxes
    // without writing back to the component.
    connect(ChkBoxUseWeights, &QCheckBox::clicked, this, Handler([this] { ChkBoxUseWeightsClick(); }));
    connect(ChkBoxRemoveInt, &QCheckBox::clicked, this, Handler([this] { ChkBoxRemoveIntClick(); }));
    GotoPage(0, QString::fromUtf8(HeaderSystem));
    UpdateButtons();
}

TfrmMulLinRegWiz::~TfrmMulLinRegWiz() = default;

// Reads the boxes at the moment of the call. btnNextClick calls it right after Recalc, so a box
// changed later shows in the report only after another "Calculate".
TMulLinRegReportOptions TfrmMulLinRegWiz::ReportOptions() const {
    TMulLinRegReportOptions O;
    O.Corr = ChkBoxCorr->isChecked();
    O.DescStat = ChkBoxDescStat->isChecked();
    O.RegCoeff = ChkBoxRegCoeff->isChecked();
    O.Res = ChkBoxRes->isChecked();
    O.RegStats = ChkBoxRegStats->isChecked();
    O.SerCorr = ChkBoxSerCorr->isChecked();
    O.NumberFormat = NumberFormat();
    O.TabWidth = TabWidth();
    return O;
}

// Loads the controls from the component, which is public and may have been filled before the
// window is shown. The size snapshot is dropped first, because it could describe an earlier
// system.
void TfrmMulLinRegWiz::FormShow() {
    TfrmBasicWizard::FormShow();
    FSizeBaseValid = false;
    GotoPage(0, QString::fromUtf8(HeaderSystem));
    UpdateButtons();
    ShowSystemSize();
    Edit3->setText(QString::fromStdString(FormatFloat("0.00", MtxMulLinReg.Alpha())));
    Edit4->setText(QString::fromStdString(NumberFormat()));
    SetNumberFormat(Edit4->text().toStdString());
    // The check boxes show what the component holds.
    ChkBoxUseWeights->setChecked(MtxMulLinReg.UseWeights());
    // The box and the component have opposite senses: a checked "Remove intercept" stands for
    // Constant() being false. ChkBoxRemoveIntClick applies the same inversion on the way back.
    ChkBoxRemoveInt->setChecked(!MtxMulLinReg.Constant());
}

// Both numbers come from A; Y and Weights are expected to have as many elements as A has rows.
void TfrmMulLinRegWiz::ShowSystemSize() {
    Edit1->setText(QString::number(MtxMulLinReg.A().Rows()));
    Edit2->setText(QString::number(MtxMulLinReg.A().Cols()));
}

// Next depends on the page: a valid system on step 1, a further chart on the chart page, no
// condition elsewhere. Anything that changes the page or the system has to lead here again, or the
// button keeps its old state.
void TfrmMulLinRegWiz::UpdateButtons() {
    TfrmBasicWizard::UpdateButtons();
    const int Page = ActivePageIndex();
    if (Page == 0)
        btnNext->setEnabled(MtxMulLinReg.ValidSystem());
    else if (Page == ChartPage)
        btnNext->setEnabled(HasNextChart());
    else
        btnNext->setEnabled(true);
    // One button serves all pages, so its caption is set both ways; only on page 1 does pressing
    // it run the regression.
    btnNext->setText(Page == 1 ? QStringLiteral("&Calculate") : QStringLiteral("Next >"));
}

// Sender tells which dimension was typed; the other is taken from the component. Edit2 changes
// only A, while Edit1 also changes Y and Weights, whose length is the number of rows.
void TfrmMulLinRegWiz::Edit1Change(QLineEdit* Sender) {
    // A negative result means the text gives no usable size. The system then stays as it is and
    // only the buttons are refreshed.
    const int V = SizeFromText(Sender->text());
    const TMtx& A0 = MtxMulLinReg.A();
    // With no columns yet, the row count is still checked as if there were one, since Y and
    // Weights grow to that length too: 500 typed over a 0 x 0 system is tested as 500 x 1, not 500
    // x 0.
    if (V >= 0 && TypedSizeFits(Sender == Edit1 ? V : A0.Rows(), Sender == Edit2 ? V : std::max(A0.Cols(), 1))) {
        TMtxMulLinReg& M = MtxMulLinReg;
        // Every keystroke resizes from the system as it was before the typing began, so typing
        // "20" over 16 observations passes through 2 without losing the other 14.
        if (!FSizeBaseValid) {
            // The three parts are saved together because one flag vouches for all of them; a base
            // of A without its matching Y and Weights would mix two states of the system.
            FBaseA.Copy(M.A());
            FBaseY.Copy(M.Y());
            FBaseW.Copy(M.Weights());
            FSizeBaseValid = true;
        }
        const int Rows = Sender == Edit1 ? V : M.A().Rows();
        const int Cols = Sender == Edit2 ? V : M.A().Cols();
        // Retyping the current size, such as 16 over 16 rows, leaves A untouched.
        if (Rows != M.A().Rows() || Cols != M.A().Cols()) {
            ResizedCopy(FBaseA, Rows, Cols, FEditA);
            M.SetA(FEditA);
        }
        if (Sender == Edit1) {
            // Y and Weights are compared on their own, not through A's change, since the vector
            // editors can leave either with a length that differs from A's rows.
            if (M.Y().Length() != V) {
                ResizedCopy(FBaseY, V, FEditVec);
                M.SetY(FEditVec);
            }
            if (M.Weights().Length() != V) {
                ResizedCopy(FBaseW, V, FEditVec);
                M.SetWeights(FEditVec);
            }
        }
    }
    UpdateButtons();
}

void TfrmMulLinRegWiz::Edit3Change() { ApplyTypedValue(Edit3); }

void TfrmMulLinRegWiz::Edit4Change() { SetNumberFormat(Edit4->text().toStdString()); }

// Each button edits a copy and hands it to the component after the editor returns, so an exception
// from the editor leaves that part unchanged. After is declared first and so is destroyed last,
// once the new values are in place.
void TfrmMulLinRegWiz::BitBtnAClick(QPushButton* Sender) {
    const TButtonsUpdate After{this};
    // The editor may change the values. With an old snapshot still valid, the next digit in a size
    // box would resize from it and undo those edits.
    FSizeBaseValid = false;
    if (Sender == BitBtnA) {
        FEditA.Copy(MtxMulLinReg.A());
        EditMatrix(FEditA, "Independent variables");
        MtxMulLinReg.SetA(FEditA);
        ShowSystemSize();
        // The row count may have changed in the editor, so Y and Weights follow it. They are
        // resized from their current contents, not from the typing snapshot: going from 16 to 20
        // rows keeps all 16 weights.
        const int n = FEditA.Rows();
        if (MtxMulLinReg.Y().Length() != n) {
            ResizedCopy(MtxMulLinReg.Y(), n, FEditVec);
            MtxMulLinReg.SetY(FEditVec);
        }
        if (MtxMulLinReg.Weights().Length() != n) {
            ResizedCopy(MtxMulLinReg.Weights(), n, FEditVec);
            MtxMulLinReg.SetWeights(FEditVec);
        }
    } else if (Sender == BitBtnY) {
        // A new length for Y does not resize A. The two may then disagree, which is left to
        // ValidSystem to judge when the buttons are refreshed.
        FEditVec.Copy(MtxMulLinReg.Y());
        EditVector(FEditVec, "Dependent variable");
        MtxMulLinReg.SetY(FEditVec);
    } else if (Sender == BitBtnW) {
        FEditVec.Copy(MtxMulLinReg.Weights());
        EditVector(FEditVec, "Weights");
        MtxMulLinReg.SetWeights(FEditVec);
    }
}

void TfrmMulLinRegWiz::ChkBoxUseWeightsClick() {
    MtxMulLinReg.SetUseWeights(ChkBoxUseWeights->isChecked());
    UpdateButtons();
}

void TfrmMulLinRegWiz::ChkBoxRemoveIntClick() { MtxMulLinReg.SetConstant(!ChkBoxRemoveInt->isChecked()); }

// Called through the base class's chart navigation; no method here calls it directly.
void TfrmMulLinRegWiz::DrawChart(int Number) { DrawMulLinRegChart(Chart1->Chart(), MtxMulLinReg, Number); }

// Moves one step forward from the active page. The work happens on leaving a page, so each case
// finishes its step before the page changes.
void TfrmMulLinRegWiz::btnNextClick() {
    const TButtonsUpdate After{this};
    switch (ActivePageIndex()) {
        case 0:
            // An Alpha still being typed counts as complete when the user moves on.
            ApplyTypedValue(Edit3);
            // The button is disabled then; a click that still arrives never reaches Recalc.
            if (MtxMulLinReg.ValidSystem()) GotoPage(1, QString::fromUtf8(HeaderReports));
            break;
        case 1:
            // Recalc has to come before the report, which reads its results. If either throws,
            // GotoPage is not reached: the user stays on step 2 and FReport keeps the previous
            // report.
            MtxMulLinReg.Recalc();
            FReport = MulLinRegReport(MtxMulLinReg, ReportOptions());
            ShowReport(RichEdit, FReport);
            GotoPage(TextPage, QString::fromUtf8(HeaderText));
            break;
        case TextPage: EnterCharts(QString::fromUtf8(HeaderCharts)); break;
        case ChartPage: NextChart(QString::fromUtf8(HeaderCharts)); break;
        default: break;
    }
}

// Going back only changes what is shown. The component, its results and FReport stay as they are
// until the next "Calculate".
void TfrmMulLinRegWiz::btnBackClick() {
    const TButtonsUpdate After{this};
    switch (ActivePageIndex()) {
        case 1: GotoPage(0, QString::fromUtf8(HeaderSystem)); break;
        case TextPage: GotoPage(1, QString::fromUtf8(HeaderReports)); break;
        case ChartPage: PreviousChart(QString::fromUtf8(HeaderText)); break;
        default: break;
    }
}

}  // namespace Tesmora
