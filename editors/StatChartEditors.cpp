// The QC series page and the stat axis tool page of the chart kit's editor dialogs.
#include <tesmora/StatChartEditors.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <tesmora/ChartEditors.h>
#include <tesmora/ChartSeries.h>
#include <tesmora/ErrorDialog.h>
#include <tesmora/Math387.h>
#include <tesmora/NumberFormat.h>
#include <tesmora/TypedValueEdit.h>

namespace Tesmora {

namespace {

// Two editor pages, one for a QC series and one for a stat axis tool, with a factory for each
// registered under the page's class name. A page keeps a reference to the object it edits and has
// no copy of its values. Data flows in when the page is shown, as showEvent loads the controls
// from the object, and out through the control handlers, which call the object's setters directly.
// The axis page also keeps a list that maps its combo entries to chart axis indices, and FillAxes
// must rebuild both together.
QString Q(const std::string& S) { return QString::fromStdString(S); }

// The registrations live as long as the library.
struct TRegistration {
    TRegistration() { RegisterStatChartEditors(); }
    // The registered lambdas are code of this library, so their names have to leave the registry
    // before the library is unloaded.
    ~TRegistration() {
        UnregisterEditorClass("TQCSeriesEditor");
        UnregisterEditorClass("TStatAxisEditor");
    }
};
// Nothing reads this object; constructing it is what registers the pages. That happens during
// static initialisation, so the registry must already work at that point.
const TRegistration Registration;

// The page control of the kit's series editor dialog that Page sits in, or null.
QTabWidget* SeriesEditorPages(QWidget* Page) {
    QWidget* Dialog = Page->window();
    // The dialog is recognised by its object name, so a page hosted in some other window gets null
    // and showEvent adds no tab there.
    if (Dialog == nullptr || Dialog->objectName() != QLatin1String(SeriesEditorDialogName)) return nullptr;
    // QTabWidget keeps its pages inside an internal stacked widget, so the direct parent of a page
    // is not the tab widget and the whole parent chain is climbed. The nearest tab widget wins.
    for (QWidget* W = Page->parentWidget(); W != nullptr; W = W->parentWidget())
        if (auto* Pages = qobject_cast<QTabWidget*>(W)) return Pages;
    return nullptr;
}

}  // namespace

void RegisterStatChartEditors() {
    RegisterSeriesEditorClass("TQCSeriesEditor", [](QWidget* Parent, TChartSeries& Series) -> QWidget* {
        auto* QC = dynamic_cast<TQCSeries*>(&Series);
        // A series of another class fails the cast and yields null instead of a page bound to the
        // wrong type.
        return QC ? new TQCSeriesEditor(Parent, *QC) : nullptr;
    });
    RegisterToolEditorClass("TStatAxisEditor", [](QWidget* Parent, TChartTool& Tool) -> QWidget* {
        auto* Axis = dynamic_cast<TStatAxisLabelTool*>(&Tool);
        return Axis ? new TStatAxisEditor(Parent, *Axis) : nullptr;
    });
}

// ================================================================== TQCSeriesEditor

TQCSeriesEditor::TQCSeriesEditor(QWidget* Parent, TQCSeries& Series) : QWidget(Parent), FSeries(Series) {
    setObjectName(QStringLiteral("QCSeriesEditor"));
    setWindowTitle(QStringLiteral("Quality Control Chart Editor"));
    resize(351, 176);
    setMinimumSize(351, 176);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(8, 4, 335, 164);
    ButtonPenLine = CreatePenButton(GroupBox1, QStringLiteral("Line..."), Series.LinePen());
    ButtonPenAvg = CreatePenButton(GroupBox1, QStringLiteral("Center..."), Series.CLPen());
    ButtonPenCtrl = CreatePenButton(GroupBox1, QStringLiteral("Control..."), Series.ControlLimitPen());
    ButtonPenLine->setObjectName(QStringLiteral("ButtonPenLine"));
    ButtonPenAvg->setObjectName(QStringLiteral("ButtonPenAvg"));
    ButtonPenCtrl->setObjectName(QStringLiteral("ButtonPenCtrl"));
    QPushButton* Pens[] = {ButtonPenLine, ButtonPenAvg, ButtonPenCtrl};
    // Tops at 16, 48 and 80, the same 32 pixel step that Row uses, so each pen button lines up
    // with the value box beside it.
    for (int i = 0; i < 3; ++i) Pens[i]->setGeometry(12, 16 + 32 * i, 97, 25);
    CheckBox1 = new QCheckBox(QStringLiteral("Show lines text"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setLayoutDirection(Qt::RightToLeft);  // caption at the left
    CheckBox1->setGeometry(12, 118, 120, 21);

    // Creates one caption and box pair and stores both through the reference parameters, so the
    // members are set only once Row has run for them. The tab order and the typed-value
    // connections below need them.
    auto Row = [this](int i, const char* Caption, const char* EditName, QLabel*& Label, QLineEdit*& Edit) {
        Label = new QLabel(QString::fromUtf8(Caption), GroupBox1);
        Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label->setGeometry(120, 16 + 32 * i, 150, 25);
        Edit = new QLineEdit(GroupBox1);
        Edit->setObjectName(QString::fromUtf8(EditName));
        Edit->setGeometry(274, 16 + 32 * i, 49, 25);
        Label->setBuddy(Edit);
    };
    Row(0, "Center value :  ", "EditAverage", Label1, EditAverage);
    Row(1, "Upper control limit : ", "EditUCL", Label2, EditUCL);
    Row(2, "Lower control limit : ", "EditLCL", Label3, EditLCL);
    setTabOrder(ButtonPenLine, ButtonPenAvg);
    setTabOrder(ButtonPenAvg, ButtonPenCtrl);
    setTabOrder(ButtonPenCtrl, CheckBox1);
    setTabOrder(CheckBox1, EditAverage);
    setTabOrder(EditAverage, EditUCL);
    setTabOrder(EditUCL, EditLCL);

    // Only what the user types or clicks is written to the series, and a typed number only when
    // it is complete (Enter, leaving the box, a pause): "100" never passes through lines at 1
    // and 10, and a text that does not read tints its box instead of opening a dialog.
    ConnectTypedValue(EditAverage, [this](double V) { EditChange(V, &TQCSeries::SetCL); });
    ConnectTypedValue(EditUCL, [this](double V) { EditChange(V, &TQCSeries::SetUCL); });
    ConnectTypedValue(EditLCL, [this](double V) { EditChange(V, &TQCSeries::SetLCL); });
    // Qt emits clicked for user clicks but not for setChecked, so loading the box in showEvent
    // does not call the handler.
    connect(CheckBox1, &QCheckBox::clicked, this, Handler([this] { CheckBox1Click(); }));
}

void TQCSeriesEditor::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    if (QTabWidget* Pages = SeriesEditorPages(this)) {
        bool HasPointer = false;
        // The page can be shown many times while the dialog is open; looking for the caption first
        // keeps a second show from adding a second tab. This waits for showEvent because the page
        // must already sit in the dialog for its tab widget to be found.
        for (int i = 0; i < Pages->count(); ++i) HasPointer = HasPointer || Pages->tabText(i) == QLatin1String("Pointer");
        if (!HasPointer) Pages->addTab(CreatePointerEditor(Pages, FSeries.Pointer()), QStringLiteral("Pointer"));
    }
    // The box gets two decimals only: a center value of 1.2345 reads 1.23 while the series still
    // holds 1.2345.
    EditAverage->setText(Q(FormatFloat("0.00", FSeries.CL())));
    EditUCL->setText(Q(FormatFloat("0.00", FSeries.UCL())));
    EditLCL->setText(Q(FormatFloat("0.00", FSeries.LCL())));
    CheckBox1->setChecked(FSeries.ShowText());
}

void TQCSeriesEditor::EditChange(double Value, void (TQCSeries::*Set)(double)) {
    // The member pointer picks the setter, so the three boxes share this check. A value that
    // arrives while the page is hidden is dropped.
    if (isVisible()) (FSeries.*Set)(Value);
}

void TQCSeriesEditor::EditAverageChange() { ApplyTypedValue(EditAverage); }
void TQCSeriesEditor::EditUCLChange() { ApplyTypedValue(EditUCL); }
void TQCSeriesEditor::EditLCLChange() { ApplyTypedValue(EditLCL); }

void TQCSeriesEditor::CheckBox1Click() {
    // By the time clicked is emitted the box has already flipped, so isChecked is the new state.
    if (isVisible()) FSeries.SetShowText(CheckBox1->isChecked());
}

// ================================================================== TStatAxisEditor

TStatAxisEditor::TStatAxisEditor(QWidget* Parent, TStatAxisLabelTool& Tool) : QWidget(Parent), FTool(Tool) {
    setObjectName(QStringLiteral("StatAxisEditor"));
    setWindowTitle(QStringLiteral("StatAxisEditor"));
    resize(229, 184);
    auto* Layout = new QVBoxLayout(this);
    CBVertAxes = new QComboBox(this);
    CBVertAxes->setObjectName(QStringLiteral("CBVertAxes"));
    Layout->addWidget(CBVertAxes);
    RGType = new QGroupBox(QStringLiteral("Series type : "), this);
    RGType->setObjectName(QStringLiteral("RGType"));
    auto* TypeLayout = new QVBoxLayout(RGType);
    TypeButtons = new QButtonGroup(RGType);
    const char* Types[] = {"Normal Series", "Weibull Series", "QQ Series"};
    for (int i = 0; i < 3; ++i) {
        auto* B = new QRadioButton(QString::fromUtf8(Types[i]), RGType);
        // The button id is the numeric value of TStatSeriesType: showEvent casts the enum to an id
        // and RGTypeClick casts it back. The order of Types must therefore follow the enum.
        TypeButtons->addButton(B, i);
        TypeLayout->addWidget(B);
    }
    Layout->addWidget(RGType);
    Layout->addStretch();
    // Unlike currentIndexChanged, activated is not emitted when FillAxes clears and refills the
    // list, so rebuilding it cannot change the tool's axis.
    connect(CBVertAxes, &QComboBox::activated, this, Handler([this] { CBVertAxesChange(); }));
    connect(TypeButtons, &QButtonGroup::idClicked, this, Handler([this] { RGTypeClick(); }));
}

void TStatAxisEditor::FillAxes() {
    CBVertAxes->clear();
    // Entry e of the combo box stands for axis FAxisOfEntry[e], so every addItem needs its
    // push_back.
    FAxisOfEntry.clear();
    CBVertAxes->addItem(QStringLiteral("Left Axis"));
    FAxisOfEntry.push_back(0);
    CBVertAxes->addItem(QStringLiteral("Right Axis"));
    FAxisOfEntry.push_back(2);
    TChart* Chart = FTool.ParentChart();
    // Without a chart the two fixed entries remain; choosing one then clears the tool's axis in
    // CBVertAxesChange.
    if (Chart == nullptr) return;
    // Skipped horizontal axes still use up a number. With 8 axes of which number 6 is horizontal,
    // the list ends in "Custom 0" and "Custom 2" and the map is 0, 2, 5, 7.
    for (int i = 5; i < Chart->AxisCount(); ++i) {
        if (Chart->Axis(i).Horizontal()) continue;
        CBVertAxes->addItem(QStringLiteral("Custom ") + QString::number(i - 5));
        FAxisOfEntry.push_back(i);
    }
}

void TStatAxisEditor::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    FillAxes();
    // Stays -1, which leaves the combo box without a selection, when the tool has no chart or axis
    // or when its axis is not in the list, such as a horizontal one.
    int Selected = -1;
    if (TChart* Chart = FTool.ParentChart(); Chart && FTool.Axis()) {
        const int Index = Chart->AxisIndex(FTool.Axis());
        for (std::size_t e = 0; e < FAxisOfEntry.size(); ++e)
            if (FAxisOfEntry[e] == Index) Selected = static_cast<int>(e);
    }
    CBVertAxes->setCurrentIndex(Selected);
    if (QAbstractButton* B = TypeButtons->button(static_cast<int>(FTool.StatSeriesType()))) B->setChecked(true);
}

void TStatAxisEditor::CBVertAxesChange() {
    const int Entry = CBVertAxes->currentIndex();
    TChart* Chart = FTool.ParentChart();
    // The chart may have lost axes since the list was filled, so the stored index is checked
    // against the current count before Axis is called.
    if (Entry < 0 || Chart == nullptr || Entry >= static_cast<int>(FAxisOfEntry.size()) ||
        FAxisOfEntry[static_cast<std::size_t>(Entry)] >= Chart->AxisCount()) {
        FTool.SetAxis(nullptr);
        return;
    }
    FTool.SetAxis(&Chart->Axis(FAxisOfEntry[static_cast<std::size_t>(Entry)]));
}

void TStatAxisEditor::RGTypeClick() {
    const int Id = TypeButtons->checkedId();
    // checkedId is -1 when no button is checked; the range test keeps such a value out of the
    // enum.
    if (Id >= 0 && Id <= 2) FTool.SetStatSeriesType(static_cast<TStatSeriesType>(Id));
}

}  // namespace Tesmora
