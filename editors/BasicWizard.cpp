// The wizard frame.
#include <tesmora/BasicWizard.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

#include <tesmora/ChartCommandBar.h>
#include <tesmora/ChartWidget.h>
#include <tesmora/ErrorDialog.h>
#include <tesmora/InputBox.h>
#include <tesmora/PellaroEdit.h>
#include <tesmora/ReportDocument.h>
#include "detail/GridSizing.h"

namespace Tesmora {

namespace {
// Builds the common window of a wizard: a header strip, a stack of pages and a strip of buttons,
// with helpers that fill pages with a report view, a set of check boxes or a chart. A wizard built
// on it adds its pages in order, moves between them with GotoPage, and gives the range of its
// charts before it enters them. The chart methods share one current number and hand the drawing to
// DrawChart. The number pattern sets the width of the report's columns, so a change of pattern
// must come before the tab stops are set.
constexpr int StripHeight = 33;
constexpr int MinTabWidth = 70;
}  // namespace

void ResizedCopy(const TMtx& Src, int Rows, int Cols, TMtx& Dst) { detail::ZeroPaddedCopy(Src, Rows, Cols, Dst); }

void ResizedCopy(const TVec& Src, int Length, TVec& Dst) { detail::ZeroPaddedCopy(Src, Length, Dst); }

// Returns -1 both for a negative number and for text on which StrToInt throws, so a caller needs
// one test only. Zero is a valid size: "12" gives 12, "0" gives 0 and "-3" gives -1.
int SizeFromText(const QString& Text) {
    try {
        const int V = StrToInt(Text);
        return V >= 0 ? V : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

TEditMatrixQuery MatrixEditorQuery() {
    return [](TMtx& Mtx, const std::string& Caption) { ViewValues(Mtx, Caption, true, true); };
}

TEditVectorQuery VectorEditorQuery() {
    return [](TVec& Vec, const std::string& Caption) { ViewValues(Vec, Caption, true, true); };
}

TfrmBasicWizard::TfrmBasicWizard(QWidget* AOwner) : QWidget(AOwner) {
    setObjectName(QStringLiteral("frmBasicWizard"));
    setMinimumSize(450, 300);
    resize(475, 340);
    // The editors are held as callables, so they can be replaced after construction without
    // touching the code that calls them.
    EditMatrix = MatrixEditorQuery();
    EditVector = VectorEditorQuery();

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(StripHeight);
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setAutoFillBackground(true);
    auto* HeaderLayout = new QHBoxLayout(Panel2);
    HeaderLayout->setContentsMargins(8, 0, 8, 0);
    lblHeader = new QLabel(Panel2);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont HeaderFont = lblHeader->font();
    HeaderFont.setBold(true);
    lblHeader->setFont(HeaderFont);
    HeaderLayout->addWidget(lblHeader);
    Layout->addWidget(Panel2);

    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The stretch of 1 gives the pages all the height that the two fixed strips leave.
    Layout->addWidget(PageControl, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(StripHeight);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* Buttons = new QHBoxLayout(Panel1);
    Buttons->setContentsMargins(4, 2, 4, 2);
    auto Button = [this](const char* Caption, const char* Name) {
        auto* B = new QPushButton(QString::fromUtf8(Caption), Panel1);
        B->setObjectName(QString::fromUtf8(Name));
        B->setAutoDefault(false);
        return B;
    };
    btnHelp = Button("&Help", "btnHelp");
    btnBack = Button("< &Back", "btnBack");
    btnNext = Button("&Next >", "btnNext");
    btnCancel = Button("&Cancel", "btnCancel");
    Buttons->addWidget(btnHelp);
    Buttons->addStretch(1);
    Buttons->addWidget(btnBack);
    Buttons->addWidget(btnNext);
    Buttons->addSpacing(8);
    Buttons->addWidget(btnCancel);
    Layout->addWidget(Panel1);

    // Only Cancel is connected here; Help, Back and Next do nothing until the wizard connects
    // them.
    connect(btnCancel, &QPushButton::clicked, this, Handler([this] { btnCancelClick(); }));
    // Gives FTabWidth its first value, so a report can be laid out before the window is ever
    // shown.
    SetNumberFormat("0.0000");
}

TfrmBasicWizard::~TfrmBasicWizard() = default;

void TfrmBasicWizard::SetNumberFormat(const std::string& Value) {
    FNumberFormat = Value;
    // Measured whenever the pattern changes, not only when the window is shown, so a longer
    // pattern typed on the first page widens the report's columns.
    const QFontMetrics Metrics(font());
    // The plus sign leaves room for a sign before the number, and 10 pixels separate the columns.
    // A text 48 pixels wide gives 58, which is raised to 70; one of 90 gives 100.
    FTabWidth = std::max(MinTabWidth, Metrics.horizontalAdvance(QStringLiteral("+") + QString::fromStdString(Value)) + 10);
}

void TfrmBasicWizard::SetReportTabStops(TWizardReport& Report, int Count) const { Report.SetTabStops(Count, FTabWidth); }

void TfrmBasicWizard::UpdateButtons() { btnBack->setEnabled(ActivePageIndex() > 0); }

void TfrmBasicWizard::btnCancelClick() { close(); }

void TfrmBasicWizard::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    RunGuarded([this] { FormShow(); });
}

// Sets the same pattern again only to repeat the measuring, since the font may have changed after
// construction. It runs at every show event, so it must stay harmless when repeated.
void TfrmBasicWizard::FormShow() { SetNumberFormat(FNumberFormat); }

// The stack numbers pages in the order they are added, so that order must agree with the indexes
// given to GotoPage, TextPage and ChartPage among them.
QWidget* TfrmBasicWizard::AddPage(const char* Name) {
    auto* Page = new QWidget(PageControl);
    Page->setObjectName(QString::fromUtf8(Name));
    PageControl->addWidget(Page);
    return Page;
}

// Leaves the buttons alone; the caller runs UpdateButtons when the new page changes what Back may
// do.
void TfrmBasicWizard::GotoPage(int Index, const QString& Header) {
    PageControl->setCurrentIndex(Index);
    lblHeader->setText(Header);
}

int TfrmBasicWizard::ActivePageIndex() const { return PageControl->currentIndex(); }

QTextEdit* TfrmBasicWizard::CreateReportView(QWidget* Page) {
    auto* Layout = new QVBoxLayout(Page);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto* View = new QTextEdit(Page);
    View->setObjectName(QStringLiteral("RichEdit"));
    View->setReadOnly(true);
    View->setFrameShape(QFrame::NoFrame);
    // Wrapped lines would break the columns that the tab stops line up, so wide reports scroll
    // instead.
    View->setLineWrapMode(QTextEdit::NoWrap);
    View->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    View->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    View->setUndoRedoEnabled(false);
    Layout->addWidget(View);
    return View;
}

void TfrmBasicWizard::ShowReport(QTextEdit* View, const TWizardReport& Report) {
    // The destructor enables the view again on every way out, also when building the document
    // throws. In that case the previous report is still in place, because the swap comes later.
    struct TEnableAgain {
        QTextEdit* V;
        ~TEnableAgain() { V->setEnabled(true); }
    } Again{View};
    View->setEnabled(false);
    std::unique_ptr<QTextDocument> Doc = ReportDocument(Report, ReportFont(), View);
    // The previous report belongs to the view and goes now; the view's own first document is
    // deleted by setDocument itself.
    QTextDocument* Old = View->document();
    // The parent is read before setDocument, since Old may already be deleted after it.
    const bool OwnedHere = Old != nullptr && Old->parent() == View;
    View->setDocument(Doc.release());
    if (OwnedHere) delete Old;
}

// Both ends are included: 0 and 2 mean three charts, and equal values mean one.
void TfrmBasicWizard::SetChartRange(int First, int Last) {
    FFirstChart = FChartNumber = First;
    FLastChart = Last;
}

void TfrmBasicWizard::DrawChart(int) {}

void TfrmBasicWizard::EnterCharts(const QString& Header) {
    FChartNumber = FFirstChart;
    // Drawn before the page is turned, so a drawing that throws leaves the user on the page they
    // came from.
    DrawChart(FChartNumber);
    GotoPage(ChartPage, Header);
}

void TfrmBasicWizard::NextChart(const QString& Header) {
    if (FChartNumber >= FLastChart) return;
    // The number moves only once the chart is drawn, so a failed drawing keeps the old one.
    DrawChart(FChartNumber + 1);
    ++FChartNumber;
    lblHeader->setText(Header);
}

// Steps back one chart, or returns to the text page from the first. With the range 0 to 2 and
// chart 1 showing, one call draws chart 0; the next reaches -1, puts the number back to 0 and
// leaves the charts. TextHeader is used only in that second case.
void TfrmBasicWizard::PreviousChart(const QString& TextHeader) {
    --FChartNumber;
    if (FChartNumber >= FFirstChart) {
        DrawChart(FChartNumber);
    } else {
        FChartNumber = FFirstChart;
        GotoPage(TextPage, TextHeader);
    }
}

// The boxes come back in the order of Choices, so the caller can read them by position. They
// belong to the page through their parents, and the vector must not be used to delete them.
std::vector<QCheckBox*> TfrmBasicWizard::CreateReportChoices(QWidget* Page, const char* Title,
                                                             std::initializer_list<TReportChoice> Choices) {
    auto* Layout = new QVBoxLayout(Page);
    auto* Group = new QGroupBox(QString::fromUtf8(Title), Page);
    auto* G = new QVBoxLayout(Group);
    std::vector<QCheckBox*> Boxes;
    for (const TReportChoice& C : Choices) {
        auto* Box = new QCheckBox(QString::fromUtf8(C.Caption), Group);
        Box->setObjectName(QString::fromUtf8(C.Name));
        Box->setChecked(true);
        G->addWidget(Box);
        Boxes.push_back(Box);
    }
    Layout->addWidget(Group);
    Layout->addStretch(1);
    return Boxes;
}

TChartWidget* TfrmBasicWizard::CreateChartPane(QWidget* Page) {
    auto* Layout = new QVBoxLayout(Page);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    // Created before the command bar, which needs it, although the layout places it below.
    auto* Chart = new TChartWidget(Page);
    Chart->setObjectName(QStringLiteral("Chart"));
    // The command bar above the chart; a wizard's charts are not printed or saved from here
    // (the report's export writes them).
    auto* Bar = new TChartCommandBar(Page, Chart);
    Bar->setObjectName(QStringLiteral("ChartCommandBar"));
    Bar->SetButtonVisible(ccPrint, false);
    Bar->SetButtonVisible(ccSave, false);
    Layout->addWidget(Bar);
    Layout->addWidget(Chart, 1);
    return Chart;
}

}  // namespace Tesmora
