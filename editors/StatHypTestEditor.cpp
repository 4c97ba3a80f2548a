// The hypothesis-test component's editor.
#include <tesmora/StatHypTestEditor.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <tesmora/ErrorDialog.h>
#include <tesmora/FormClasses.h>
#include <tesmora/Math387.h>
#include <tesmora/NumberFormat.h>
#include <tesmora/TypedValueEdit.h>
#include "detail/GridReadBack.h"
#include "detail/GridSizing.h"

namespace Tesmora {

// A form that edits a hypothesis-test component in place, with settings and data grids on tabs and
// the result beside them. FTest points to the component, and the handlers return early while it is
// null. Method, type and typed numbers go straight to the component, but grid cells reach it only
// through GetValues, which ButtonRecalcClick calls before Recalc. UpdateDisplay is the way back:
// it reloads the controls from the component and marks the grids as shown, which starts a new
// round of cell edits. HypothesisTestEdit creates the form, hands it the component and then shows
// it.
THypothesisTestEditor* HypothesisTestEditor = nullptr;

namespace {

const TRegisterForm<THypothesisTestEditor> Registration("THypothesisTestEditor");

QString Q(const std::string& S) { return QString::fromStdString(S); }

// The two-sample methods: the second data vector is used, the hypothesis parameters are not.
bool TwoSample(int Method) {
    // A method not named here counts as one-sample. A new two-sample method has to be added, or
    // UpdateDisplay hides its second grid and shows the parameter box instead.
    return Method == hmSignTestPaired || Method == hmWilcoxonSignPaired || Method == hmTTest2Pooled ||
           Method == hmTTest2Paired || Method == hmTTest2Welch || Method == hmMannWhitney;
}

TStringGridView* DataGrid(QWidget* Parent, const char* Name) {
    auto* G = new TStringGridView(Parent);
    G->setObjectName(QString::fromUtf8(Name));
    G->Grid().SetDefaultColWidth(60);
    // Only a starting size; ShowVector fits the grid to its vector each time the form is
    // refreshed.
    G->Grid().SetSize(2, 1);
    G->SetEditable(true);
    return G;
}

// A vector into its grid: sized, then the values from the first cell with headers, vertical.
void ShowVector(TStringGridView* View, const TVec& V, const char* Format) {
    TStringGrid& G = View->Grid();
    // Every BeginUpdate needs its EndUpdate, so the failure path below closes the update as well
    // before it passes the exception on to the caller.
    G.BeginUpdate();
    try {
        // The grid is sized first, so that the cells exist when the values are written.
        detail::SizeGridForVector(G, V.Length());
        V.ValuesToGrid(G, 0, 0, Format, true, true);
    } catch (...) {
        G.EndUpdate();
        throw;
    }
    G.EndUpdate();
}

}  // namespace

THypothesisTestEditor::THypothesisTestEditor(QWidget* Parent) : TParametersEditForm(Parent) {
    setObjectName(QStringLiteral("HypothesisTestEditor"));
    // The size prompt is a callable member, and ButtonDataSizeClick asks through whatever is
    // assigned here.
    InputQuery = InputBoxQuery(this);
    // FormCreate: the editor changes the component at once, so there is nothing to cancel.
    EditBar->removeAction(ButtonCancel);
    EditBar->addSeparator();
    ButtonDataSize = AddToolButton(QStringLiteral("Data size"), QStringLiteral("Length of the data vectors"),
                                "ButtonDataSize", [this] { ButtonDataSizeClick(); });
    ButtonRecalc = AddToolButton(QStringLiteral("Recalculate"), QStringLiteral("Read the data and run the test"),
                              "ButtonRecalc", [this] { ButtonRecalcClick(); });

    auto* Layout = new QHBoxLayout(Client());
    PageControl1 = new QTabWidget(Client());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    Layout->addWidget(PageControl1, 1);

    // ---------------------------------------------------------------- Settings
    auto* Settings = new QWidget(PageControl1);
    auto* SettingsLayout = new QVBoxLayout(Settings);
    auto* MethodRow = new QHBoxLayout;
    auto* MethodLabel = new QLabel(QStringLiteral("Hypothesis method : "), Settings);
    ComboBox1 = new QComboBox(Settings);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The position of an entry is the numeric value of its THypothesisMethod: ComboBox1Change
    // casts the index to the enum and UpdateDisplay casts it back. "Z test (one-sample)" is entry
    // 4, for instance, so hmZTest has to be 4. Reordering or inserting entries without changing
    // the enum would select the wrong test.
    ComboBox1->addItems({QStringLiteral("Sign test (one-sample)"), QStringLiteral("Sign test (two-sample paired)"),
                         QStringLiteral("Wilcoxon rank sum test (one-sample)"),
                         QStringLiteral("Wilcoxon rank sum test (two-sample paired)"), QStringLiteral("Z test (one-sample)"),
                         QStringLiteral("t Test (one-sample)"), QStringLiteral("t Test (two-sample pooled)"),
                         QStringLiteral("t Test (two-sample paired)"), QStringLiteral("t Test (two-sample Welch)"),
                         QStringLiteral("Mann-Whitney rank sum test (two-sample)")});
    MethodLabel->setBuddy(ComboBox1);
    MethodRow->addWidget(MethodLabel);
    MethodRow->addWidget(ComboBox1, 1);
    SettingsLayout->addLayout(MethodRow);
    // Qt emits activated for a choice by the user but not for setCurrentIndex, so UpdateDisplay
    // can select the current method without writing it back to the component.
    connect(ComboBox1, &QComboBox::activated, this, Handler([this] { ComboBox1Change(); }));

    RadioGroupHypType = new QGroupBox(QStringLiteral(" Hypothesis type "), Settings);
    RadioGroupHypType->setObjectName(QStringLiteral("RadioGroupHypType"));
    auto* TypeLayout = new QVBoxLayout(RadioGroupHypType);
    HypTypeButtons = new QButtonGroup(RadioGroupHypType);
    const char* Types[] = {"Two tailed (Alt. hyp: data mean is not equal to value)",
                           "Right tailed (Alt. hyp. : data mean is more than value)",
                           "Left tailed (Alt. hyp. : data mean is less than value)"};
    for (int i = 0; i < 3; ++i) {
        auto* B = new QRadioButton(QString::fromUtf8(Types[i]), RadioGroupHypType);
        // The id is the numeric value of THypothesisType, used in both directions by UpdateDisplay
        // and RadioGroupHypTypeClick, so Types must keep the order of the enum.
        HypTypeButtons->addButton(B, i);
        TypeLayout->addWidget(B);
    }
    // idClicked does not follow from setChecked, so checking the current type in UpdateDisplay
    // does not come back here as a change.
    connect(HypTypeButtons, &QButtonGroup::idClicked, this, Handler([this] { RadioGroupHypTypeClick(); }));
    SettingsLayout->addWidget(RadioGroupHypType);

    GroupBoxPars = new QGroupBox(QStringLiteral(" Test hypothesis parameters "), Settings);
    GroupBoxPars->setObjectName(QStringLiteral("GroupBoxPars"));
    auto* ParsLayout = new QFormLayout(GroupBoxPars);
    EditPar0 = new QLineEdit(GroupBoxPars);
    EditPar0->setObjectName(QStringLiteral("EditPar0"));
    ParsLayout->addRow(QStringLiteral("Mean : "), EditPar0);
    EditPar1 = new QLineEdit(GroupBoxPars);
    EditPar1->setObjectName(QStringLiteral("EditPar1"));
    // The value is the known standard deviation of the Z test (Sigma), and the label says so.
    lblPar1 = new QLabel(QStringLiteral("Standard deviation : "), GroupBoxPars);
    // The label is kept as a member because UpdateDisplay hides it together with its box for
    // methods other than the Z test.
    lblPar1->setBuddy(EditPar1);
    ParsLayout->addRow(lblPar1, EditPar1);
    SettingsLayout->addWidget(GroupBoxPars);
    SettingsLayout->addStretch();
    PageControl1->addTab(Settings, QStringLiteral("Settings"));

    // ---------------------------------------------------------------- Data
    auto* Data = new QWidget(PageControl1);
    auto* DataLayout = new QHBoxLayout(Data);
    auto* Column1 = new QVBoxLayout;
    lblData1 = new QLabel(QStringLiteral("Data (1) : "), Data);
    StringGridData1 = DataGrid(Data, "StringGridData1");
    lblData1->setBuddy(StringGridData1);
    Column1->addWidget(lblData1);
    Column1->addWidget(StringGridData1, 1);
    auto* Column2 = new QVBoxLayout;
    lblData2 = new QLabel(QStringLiteral("Data (2) : "), Data);
    lblData2->setObjectName(QStringLiteral("lblData2"));
    StringGridData2 = DataGrid(Data, "StringGridData2");
    lblData2->setBuddy(StringGridData2);
    Column2->addWidget(lblData2);
    Column2->addWidget(StringGridData2, 1);
    DataLayout->addLayout(Column1, 1);
    DataLayout->addLayout(Column2, 1);
    PageControl1->addTab(Data, QStringLiteral("Data"));

    // ---------------------------------------------------------------- results
    auto* Right = new QWidget(Client());
    Right->setObjectName(QStringLiteral("ResultPanel"));
    auto* RightLayout = new QVBoxLayout(Right);
    auto* AlphaRow = new QFormLayout;
    EditAlpha = new QLineEdit(Right);
    EditAlpha->setObjectName(QStringLiteral("EditAlpha"));
    AlphaRow->addRow(QStringLiteral("Alpha : "), EditAlpha);
    RightLayout->addLayout(AlphaRow);
    auto* Result = new QGroupBox(QStringLiteral(" Hypothesis test result : "), Right);
    auto* ResultLayout = new QVBoxLayout(Result);
    lblConfInt = new QLabel(QStringLiteral("Confidence interval : "), Result);
    lblConfInt->setObjectName(QStringLiteral("lblConfInt"));
    STConfInt = new QLabel(Result);
    STConfInt->setObjectName(QStringLiteral("STConfInt"));
    STConfInt->setFrameShape(QFrame::StyledPanel);
    STHypResult = new QLabel(Result);
    STHypResult->setObjectName(QStringLiteral("STHypResult"));
    STHypResult->setFrameShape(QFrame::StyledPanel);
    STSignif = new QLabel(Result);
    STSignif->setObjectName(QStringLiteral("STSignif"));
    STSignif->setFrameShape(QFrame::StyledPanel);
    ResultLayout->addWidget(lblConfInt);
    ResultLayout->addWidget(STConfInt);
    ResultLayout->addWidget(new QLabel(QStringLiteral("Result : "), Result));
    ResultLayout->addWidget(STHypResult);
    ResultLayout->addWidget(new QLabel(QStringLiteral("Significance : "), Result));
    ResultLayout->addWidget(STSignif);
    RightLayout->addWidget(Result);
    RightLayout->addStretch();
    // With a fixed width here, extra room in a wider window goes to the tabs, where the grids are.
    Right->setFixedWidth(230);
    Layout->addWidget(Right);

    // Only what the user types is written to the component, once the typing is complete: "0.0"
    // on the way to "0.05" is never applied. A text that does not read, or that the component
    // refuses, tints its box instead of opening a dialog in the middle of typing.
    ConnectTypedValue(EditAlpha, [this](double V) { EditChange(V, &TMtxHypothesisTest::SetAlpha); });
    ConnectTypedValue(EditPar0, [this](double V) { EditChange(V, &TMtxHypothesisTest::SetMean); });
    ConnectTypedValue(EditPar1, [this](double V) { EditChange(V, &TMtxHypothesisTest::SetSigma); });

    resize(700, 380);
}

void THypothesisTestEditor::showEvent(QShowEvent* Event) {
    TParametersEditForm::showEvent(Event);
    // Qt does not support exceptions that leave an event handler, and filling the grids can throw,
    // as ShowVector passes errors on. The refresh therefore runs through RunGuarded.
    RunGuarded([this] { UpdateDisplay(); });
}

void THypothesisTestEditor::UpdateDisplay() {
    if (FTest == nullptr) return;
    // The const reference keeps this method to reading: showing the component must not change it.
    const TMtxHypothesisTest& T = *FTest;
    // Cells show four decimals, so their text can hold less than the vector does. That is why
    // GetValues works from the edited cells and the current vector, not from the text of the whole
    // grid.
    ShowVector(StringGridData1, T.DataVec1(), " 0.0000");
    // The second grid is filled even when the method hides it, so it already holds its data when a
    // two-sample method is chosen.
    ShowVector(StringGridData2, T.DataVec2(), " 0.0000");
    // "Recalculate" reads back only the cells typed over after this.
    for (TStringGridView* V : {StringGridData1, StringGridData2}) {
        V->MarkShown();
        V->FitColumnsToContents();
    }
    EditAlpha->setText(Q(FormatFloat("0.000", T.Alpha())));
    const int Method = static_cast<int>(T.HypothesisMethod());
    ComboBox1->setCurrentIndex(Method);
    // button returns null for an id it does not know, in which case the checked button stays as it
    // is.
    if (QAbstractButton* B = HypTypeButtons->button(static_cast<int>(T.HypothesisType()))) B->setChecked(true);
    const bool Two = TwoSample(Method);
    // The second grid and the parameter box exclude each other: a two-sample method shows the
    // grid, a one-sample method shows the box.
    StringGridData2->setVisible(Two);
    lblData2->setVisible(Two);
    GroupBoxPars->setVisible(!Two);
    EditPar0->setText(Q(FormatFloat("0.00", T.Mean())));
    EditPar1->setText(Q(FormatFloat("0.00", T.Sigma())));
    // The Z test is a one-sample method, so the box around this row is visible whenever the row
    // is. The other one-sample methods show the mean alone.
    lblPar1->setVisible(Method == hmZTest);
    EditPar1->setVisible(Method == hmZTest);
    // Alpha is a fraction and the caption a percentage: 0.05 gives (1 - 0.05) * 100, shown as
    // 95.00.
    lblConfInt->setText(Q(FormatFloat("0.00 %", (1 - T.Alpha()) * 100) + " confidence interval"));
    STConfInt->setText(Q("[" + FormatFloat("0.0000", T.ConfLower()) + " , " + FormatFloat("0.0000", T.ConfUpper()) + "]"));
    // A significance under the last decimal reads "< 0.0001", not a zero that looks certain; a
    // test without a result (not run yet, or degenerate data) has no significance to show.
    STSignif->setText(T.Result() == hrNan ? QStringLiteral("NAN") : Q(FormatSignificance("0.0000", T.Significance())));
    switch (T.Result()) {
        case hrNotReject: STHypResult->setText(QStringLiteral("Hypothesis not rejected")); break;
        case hrReject: STHypResult->setText(QStringLiteral("Hypothesis rejected")); break;
        // Takes hrNan as well, so this label and the significance label both read NAN when there
        // is no result.
        default: STHypResult->setText(QStringLiteral("NAN")); break;
    }
}

void THypothesisTestEditor::GetValues() {
    if (FTest == nullptr) return;
    // Both grids are read before the component changes, so a cell that does not read (it is
    // named in the error) leaves both vectors as they were. Cells nobody typed over keep their
    // full precision.
    TVec V1, V2;
    // ReadEdited gets the edited cells together with the component's present vector. Its return
    // value decides below whether the component's vector is replaced by V1 or left alone.
    const bool New1 = detail::ReadEdited(StringGridData1->Grid(), StringGridData1->EditedCells(), FTest->DataVec1(), V1);
    // The second grid is read whatever the method is, so its edits are kept even if it is hidden
    // at the moment.
    const bool New2 = detail::ReadEdited(StringGridData2->Grid(), StringGridData2->EditedCells(), FTest->DataVec2(), V2);
    if (New1) FTest->SetDataVec1(V1);
    if (New2) FTest->SetDataVec2(V2);
}

void THypothesisTestEditor::ButtonRecalcClick() {
    if (FTest == nullptr) return;
    // The order matters: Recalc must see the typed cells, and UpdateDisplay must come last because
    // it rewrites the grids from the component. If a cell does not read, the exception leaves
    // here, so the test is not run and the typed text stays in the grid for correction.
    GetValues();
    FTest->Recalc();
    UpdateDisplay();
}

void THypothesisTestEditor::ButtonDataSizeClick() {
    if (FTest == nullptr) return;
    try {
        // The prompt starts from the length of the first vector, but the answer applies to both,
        // so vectors of different lengths become equally long.
        const int Length = StrToInt(InputQuery(QStringLiteral("Data vector length"), QStringLiteral("Length:"),
                                               QString::number(FTest->DataVec1().Length())));
        // The length is checked before any vector is sized with it.
        detail::CheckTypedSize(Length, 1);
        // Both vectors become real vectors of that length, keeping the values they had.
        auto Resized = [Length](const TVec& Source) {
            TVec V;
            V.Size(Length, false);
            // Clears the whole vector first, because the loop below fills only the kept part.
            // Growing from 5 to 8 values gives the 5 old ones and 3 zeros.
            V.SetZero();
            // The shorter of the two lengths bounds the copy, so neither vector is indexed past
            // its end. Shrinking from 5 to 3 keeps the first 3 values.
            const int Keep = std::min(Length, Source.Length());
            // The target is real, so a complex source gives only its real parts and the imaginary
            // parts are dropped.
            for (int i = 0; i < Keep; ++i) V.Values()[i] = Source.Complex() ? Source.CValues()[i].Re : Source.Values()[i];
            return V;
        };
        // Both resized copies are finished before the first one is set, so a failure while
        // building them leaves the component with its old pair.
        const TVec V1 = Resized(FTest->DataVec1());
        const TVec V2 = Resized(FTest->DataVec2());
        FTest->SetDataVec1(V1);
        FTest->SetDataVec2(V2);
    } catch (...) {
    }
    // Stands outside the try block, so the form is refreshed from the component whether or not the
    // size was changed.
    UpdateDisplay();
}

void THypothesisTestEditor::ComboBox1Change() {
    // The index is -1 when nothing is selected, which is no method and must not be cast to one.
    if (FTest == nullptr || ComboBox1->currentIndex() < 0) return;
    FTest->SetHypothesisMethod(static_cast<THypothesisMethod>(ComboBox1->currentIndex()));
    // The method decides which grid, label and parameter rows are visible, so the form is
    // refreshed right after the change.
    UpdateDisplay();
}

void THypothesisTestEditor::RadioGroupHypTypeClick() {
    // checkedId is -1 while no button is checked.
    if (FTest == nullptr || HypTypeButtons->checkedId() < 0) return;
    FTest->SetHypothesisType(static_cast<THypothesisType>(HypTypeButtons->checkedId()));
    UpdateDisplay();
}

void THypothesisTestEditor::EditChange(double Value, void (TMtxHypothesisTest::*Set)(double)) {
    // Unlike the method and type handlers, this one does not call UpdateDisplay itself, so it does
    // not reformat the box the user is working in. A value that arrives while the form is hidden
    // is ignored.
    if (FTest == nullptr || !isVisible()) return;
    (FTest->*Set)(Value);
}

void HypothesisTestEdit(TMtxHypothesisTest& Test, const std::string& Caption) {
    auto* Editor = new THypothesisTestEditor(nullptr);
    // The component has to be set before the form is shown: showEvent calls UpdateDisplay, which
    // returns at once without one and would leave the controls empty. The form works on Test
    // itself, not on a copy, so Test must stay alive as long as the form uses it.
    Editor->SetTest(Test);
    Editor->setWindowTitle(Q(Caption));
    Editor->ShowModal();
}

}  // namespace Tesmora
