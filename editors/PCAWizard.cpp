// The principal-component wizard.
#include <tesmora/PCAWizard.h>

#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <tesmora/ChartWidget.h>
#include <tesmora/ErrorDialog.h>
#include <tesmora/FormClasses.h>
#include <tesmora/InputBox.h>
#include <tesmora/WizardCharts.h>

namespace Tesmora {

namespace {

const char* const HeaderData = "Step 1 : Define data";
const char* const HeaderReports = "Step 2 : Define PCA reports";
const char* const HeaderText = "PCA : text reports";
const char* const HeaderCharts = "PCA : Charts";

// A private copy of the small helper, local to this source through the unnamed namespace. The
// parent widget deletes the label.
QLabel* Label(const char* Text, QWidget* Parent) { return new QLabel(QString::fromUtf8(Text), Parent); }


// Ties the class to its name during static initialisation, through the constructor alone; the
// string has to match the name by which the form is asked for.
const TRegisterForm<TfrmPCAWiz> Registration("TfrmPCAWiz");

}  // namespace

// Creates all pages up front and in walking order, since the click handlers use 0 and 1 as literal
// page indexes. MtxPCA is a member and so already exists when UpdateButtons reads it at the end.
TfrmPCAWiz::TfrmPCAWiz(QWidget* AOwner) : TfrmBasicWizard(AOwner) {
    setObjectName(QStringLiteral("frmPCAWiz"));
    SetChartRange(PCAFirstChart, PCALastChart);
    setWindowTitle(QStringLiteral("PCA wizard"));

    // ---- step 1: the data
    tsInputData = AddPage("tsInputData");
    {
        auto* Page = new QVBoxLayout(tsInputData);
        auto* Group = new QGroupBox(QStringLiteral(" Define data matrix"), tsInputData);
        auto* G = new QGridLayout(Group);
        G->addWidget(Label("Number of variables (columns) : ", Group), 0, 0);
        EditCols = new QLineEdit(Group);
        EditCols->setObjectName(QStringLiteral("EditCols"));
        G->addWidget(EditCols, 0, 1);
        G->addWidget(Label("Number of observables (rows) :", Group), 1, 0);
        EditRows = new QLineEdit(Group);
        EditRows->setObjectName(QStringLiteral("EditRows"));
        G->addWidget(EditRows, 1, 1);
        G->addWidget(Label("Data : ", Group), 2, 0);
        BtnEditData = new QPushButton(QStringLiteral("Edit"), Group);
        BtnEditData->setObjectName(QStringLiteral("BtnEditData"));
        // Keeps Enter in a size box from pressing this button, as an auto-default button in a Qt
        // dialog would allow.
        BtnEditData->setAutoDefault(false);
        G->addWidget(BtnEditData, 2, 1);
        G->addWidget(Label("Matrix type : ", Group), 3, 0);
        CBoxPCAMode = new QComboBox(Group);
        CBoxPCAMode->setObjectName(QStringLiteral("CBoxPCAMode"));
        // The order of the items is part of the logic: FormShow and CBoxPCAModeChange cast between
        // the item index and TPCAMode, so the items must follow the values of that enumeration.
        CBoxPCAMode->addItems({QStringLiteral("Correlation matrix"), QStringLiteral("Variance-covariance matrix")});
        G->addWidget(CBoxPCAMode, 3, 1);
        Page->addWidget(Group);
        auto* Settings = new QGroupBox(QStringLiteral(" Additional settings "), tsInputData);
        auto* S = new QGridLayout(Settings);
        S->addWidget(Label("Format string : ", Settings), 0, 0);
        EditFmtString = new QLineEdit(Settings);
        EditFmtString->setObjectName(QStringLiteral("EditFmtString"));
        S->addWidget(EditFmtString, 0, 1);
        Page->addWidget(Settings);
        Page->addStretch(1);
    }

    // ---- step 2: the reports
    tsReportConfig = AddPage("tsReportConfig");
    // Returns one box per entry, in list order. The indexes 0 to 5 below rely on that, so the list
    // and the assignments have to change together.
    const std::vector<QCheckBox*> Reports = CreateReportChoices(tsReportConfig, "Text reports : ", {
        {"Descriptive statistics", "ChkBoxDescStat"},
        {"Correlation matrix", "ChkBoxCorrMtx"},
        {"Eigenvalues", "ChkBoxEigValues"},
        {"Principal components", "ChkBoxPrinComp"},
        {"Z Scores", "ChkBoxZScores"},
        {"Barlett test for dimensinality", "ChkBoxBarlett"},
    });
    ChkBoxDescStat = Reports[0];
    ChkBoxCorrMtx = Reports[1];
    ChkBoxEigValues = Reports[2];
    ChkBoxPrinComp = Reports[3];
    ChkBoxZScores = Reports[4];
    ChkBoxBarlett = Reports[5];

    // ---- step 3: the text report; step 4: the charts
    tsTextReport = AddPage("tsTextReport");
    RichEdit = CreateReportView(tsTextReport);
    tsChart = AddPage("tsChart");
    Chart = CreateChartPane(tsChart);
    SetupWizardChart(Chart->Chart(), true);

    connect(btnNext, &QPushButton::clicked, this, Handler([this] { btnNextClick(); }));
    connect(btnBack, &QPushButton::clicked, this, Handler([this] { btnBackClick(); }));
    // The sender is passed along because one method serves both boxes. Only typing emits
    // textEdited; the setText calls in ShowDataSize do not come back here.
    connect(EditCols, &QLineEdit::textEdited, this, Handler([this] { EditSizeChange(EditCols); }));
    connect(EditRows, &QLineEdit::textEdited, this, Handler([this] { EditSizeChange(EditRows); }));
    // When typing in a box is finished, its snapshot expires; the next size typed starts from the
    // data as they are then.
    connect(EditCols, &QLineEdit::editingFinished, this, [this] { FSizeBaseValid = false; });
    connect(EditRows, &QLineEdit::editingFinished, this, [this] { FSizeBaseValid = false; });
    connect(BtnEditData, &QPushButton::clicked, this, Handler([this] { BtnEditDataClick(); }));
    // activated reports a choice made by the user, not setCurrentIndex, so FormShow can select the
    // current mode without setting it again.
    connect(CBoxPCAMode, &QComboBox::activated, this, Handler([this] { CBoxPCAModeChange(); }));
    connect(EditFmtString, &QLineEdit::textEdited, this, Handler([this] { EditFmtStringChange(); }));
    GotoPage(0, QString::fromUtf8(HeaderData));
    UpdateButtons();
}

TfrmPCAWiz::~TfrmPCAWiz() = default;

// A fresh set of options from the boxes and the base class's number format and tab width.
// BuildTextReport asks for it on each run, so nothing has to be kept in step between runs.
TPCAReportOptions TfrmPCAWiz::ReportOptions() const {
    TPCAReportOptions O;
    O.DescStat = ChkBoxDescStat->isChecked();
    O.CorrMtx = ChkBoxCorrMtx->isChecked();
    O.EigValues = ChkBoxEigValues->isChecked();
    O.PrinComp = ChkBoxPrinComp->isChecked();
    O.ZScores = ChkBoxZScores->isChecked();
    O.Barlett = ChkBoxBarlett->isChecked();
    O.NumberFormat = NumberFormat();
    O.TabWidth = TabWidth();
    return O;
}

// Starts again at step 1 and fills the controls from MtxPCA, which may have been given data before
// the window opened. An old size snapshot would not match such data, so it is dropped.
void TfrmPCAWiz::FormShow() {
    TfrmBasicWizard::FormShow();
    FSizeBaseValid = false;
    GotoPage(0, QString::fromUtf8(HeaderData));
    UpdateButtons();
    ShowDataSize();
    EditFmtString->setText(QString::fromStdString(NumberFormat()));
    CBoxPCAMode->setCurrentIndex(static_cast<int>(MtxPCA.PCAMode()));
}

// Needed wherever the data change other than through the size boxes: on showing the window and
// after the data editor.
void TfrmPCAWiz::ShowDataSize() {
    EditRows->setText(QString::number(MtxPCA.Data().Rows()));
    EditCols->setText(QString::number(MtxPCA.Data().Cols()));
}

// Step 1 lets the user on only when both dimensions are above zero; 16 rows by 0 columns keeps
// Next disabled. On the chart page the button stays enabled while another chart follows.
void TfrmPCAWiz::UpdateButtons() {
    TfrmBasicWizard::UpdateButtons();
    const int Page = ActivePageIndex();
    if (Page == 0)
        btnNext->setEnabled(MtxPCA.Data().Rows() > 0 && MtxPCA.Data().Cols() > 0);
    else if (Page == ChartPage)
        btnNext->setEnabled(HasNextChart());
    else
        btnNext->setEnabled(true);
    btnNext->setText(Page == 1 ? QStringLiteral("&Calculate") : QStringLiteral("Next >"));
}

// The box that sent the signal supplies one dimension and the data supply the other. With 16 x 3
// data, typing "20" into EditRows gives 2 x 3 and then 20 x 3, both cut from the same 16 x 3
// snapshot.
void TfrmPCAWiz::EditSizeChange(QLineEdit* Sender) {
    // Text that gives no usable size comes back negative and leaves the data alone; 0 is accepted
    // as a size, and Next is then disabled.
    const int V = SizeFromText(Sender->text());
    if (V >= 0) {
        const TMtx& D = MtxPCA.Data();
        const int Rows = Sender == EditRows ? V : D.Rows();
        const int Cols = Sender == EditCols ? V : D.Cols();
        // The size limit is tested before the snapshot and the copy, so a size that is too large
        // changes nothing.
        if ((Rows != D.Rows() || Cols != D.Cols()) && TypedSizeFits(Rows, Cols)) {
            // Every keystroke resizes from the data as they were before the typing began, so
            // typing "20" over 16 rows passes through 2 rows without losing the other 14.
            if (!FSizeBaseValid) {
                FSizeBase.Copy(D);
                FSizeBaseValid = true;
            }
            // Resizing goes through FEditData because the snapshot must stay whole for the next
            // keystroke.
            ResizedCopy(FSizeBase, Rows, Cols, FEditData);
            MtxPCA.SetData(FEditData);
        }
    }
    UpdateButtons();
}

void TfrmPCAWiz::BtnEditDataClick() {
    // The destructor runs on a normal return and on an exception alike, so the size boxes and
    // buttons match the data even if the editor fails.
    struct TAfter {
        TfrmPCAWiz* W;
        ~TAfter() {
            W->ShowDataSize();
            W->UpdateButtons();
        }
    } After{this};
    // Ends the typing run: a later keystroke has to resize the edited data, not the snapshot taken
    // before the edit.
    FSizeBaseValid = false;
    // The editor gets a copy, and SetData is reached only if EditMatrix returns without throwing.
    FEditData.Copy(MtxPCA.Data());
    EditMatrix(FEditData, "Editinig data...");
    MtxPCA.SetData(FEditData);
}

void TfrmPCAWiz::CBoxPCAModeChange() {
    const int i = CBoxPCAMode->currentIndex();
    // currentIndex is -1 when nothing is selected, which matches no mode.
    if (i >= 0) MtxPCA.SetPCAMode(static_cast<TPCAMode>(i));
}

void TfrmPCAWiz::EditFmtStringChange() { SetNumberFormat(EditFmtString->text().toStdString()); }

// Needs the results of a preceding Recalc. FReport is kept as a member so that Report() can return
// what the page shows.
void TfrmPCAWiz::BuildTextReport() {
    FReport = PCAReport(MtxPCA, ReportOptions());
    ShowReport(RichEdit, FReport);
}

void TfrmPCAWiz::DrawChart(int Number) { DrawPCAChart(Chart->Chart(), MtxPCA, Number); }

// Each case does the work of leaving its page and then shows the next. On step 2 an exception from
// Recalc or from the report leaves the user there, able to change the settings and try again.
void TfrmPCAWiz::btnNextClick() {
    const TButtonsUpdate After{this};
    switch (ActivePageIndex()) {
        case 0: GotoPage(1, QString::fromUtf8(HeaderReports)); break;
        case 1:
            // The page changes only once the analysis and its report are complete.
            MtxPCA.Recalc();
            BuildTextReport();
            GotoPage(TextPage, QString::fromUtf8(HeaderText));
            break;
        case TextPage: EnterCharts(QString::fromUtf8(HeaderCharts)); break;
        case ChartPage: NextChart(QString::fromUtf8(HeaderCharts)); break;
        default: break;
    }
}

// Recomputes nothing: the earlier report stays in place until "Calculate" replaces it.
// PreviousChart receives the text report's header, unlike NextChart, which takes the chart header.
void TfrmPCAWiz::btnBackClick() {
    const TButtonsUpdate After{this};
    switch (ActivePageIndex()) {
        case 1: GotoPage(0, QString::fromUtf8(HeaderData)); break;
        case TextPage: GotoPage(1, QString::fromUtf8(HeaderReports)); break;
        case ChartPage: PreviousChart(QString::fromUtf8(HeaderText)); break;
        default: break;
    }
}

}  // namespace Tesmora
