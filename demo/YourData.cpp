// The "Your data" page (see YourData.h).
#include "YourData.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QSplitter>
#include <QTextDocumentWriter>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include <tesmora/ChartSeries.h>
#include <tesmora/ChartWidget.h>
#include "Forms.h"
#include <tesmora/MissingValues.h>
#include <tesmora/MulLinRegWizard.h>
#include <tesmora/PCAWizard.h>
#include <tesmora/PellaroTee.h>
#include <tesmora/QtCanvas.h>
#include <tesmora/Regress.h>
#include <tesmora/StatSeries.h>
#include <tesmora/Statistics.h>
#include <tesmora/StringGridView.h>

namespace Tesmora {

namespace {

const TRegisterForm<TfrmYourData> Registration("TfrmYourData");

const QString FolderKey = QStringLiteral("YourDataFolder");
// The grid shows this many rows at most; the analyses use them all.
constexpr int GridRows = 10000;
constexpr double QCConfidence = 0.998;

struct TSessionData {
    TDataTable Table;
    QString FileName;
};
TSessionData& Session() {
    static TSessionData Data;
    return Data;
}

QSettings PageSettings() { return QSettings(QStringLiteral("Tesmora"), QStringLiteral("Velmora")); }

QString Html(const std::string& Text) { return QString::fromStdString(Text).toHtmlEscaped(); }

std::string Num(double v) {
    if (v != v) return "NA";
    char Buffer[32];
    std::snprintf(Buffer, sizeof Buffer, "%.6g", v);
    return Buffer;
}

// The column named in a "column \"name\": ... is not a number" message, or "".
std::string TextColumnOf(const std::string& Message) {
    const std::string Start = ", column \"";
    const std::size_t From = Message.find(Start);
    if (From == std::string::npos || Message.find("is not a number") == std::string::npos) return "";
    const std::size_t NameStart = From + Start.size();
    const std::size_t NameEnd = Message.find("\": \"", NameStart);
    return NameEnd == std::string::npos ? "" : Message.substr(NameStart, NameEnd - NameStart);
}

QString TableRow(std::initializer_list<std::string> Cells, bool Header = false) {
    QString Row = QStringLiteral("<tr>");
    for (const auto& Cell : Cells)
        Row += (Header ? QStringLiteral("<th>") : QStringLiteral("<td>")) + Html(Cell) +
               (Header ? QStringLiteral("</th>") : QStringLiteral("</td>"));
    return Row + QStringLiteral("</tr>");
}

QString Note(int LeftOut) {
    const std::string Text = LeftOut > 0 ? std::to_string(LeftOut) + (LeftOut == 1 ? " row" : " rows") +
                                               " with missing values left out"
                                         : "no rows with missing values";
    return QStringLiteral("<p><i>") + Html(Text) + QStringLiteral("</i></p>");
}

void StyleChart(TChart& Chart, const std::string& Title, const std::string& Bottom, const std::string& Left) {
    Chart.FreeAllSeries();
    Chart.OnGetAxisLabel = nullptr;
    Chart.SetView3D(false);
    Chart.Legend().SetVisible(false);
    Chart.Title().SetText(Title);
    Chart.BottomAxis().SetTitle(Bottom);
    Chart.LeftAxis().SetTitle(Left);
}

}  // namespace

void ReadUserData(const std::string& FileName, TDataTable& Table) {
    TDelimitedOptions Options;
    // Each refusal of a text column names it; the read is repeated with it a factor. Every
    // round adds a column, so the loop ends.
    for (;;) {
        try {
            ReadDelimited(FileName, Table, Options);
            return;
        } catch (const Exception& E) {
            const std::string Column = TextColumnOf(E.what());
            if (Column.empty() || std::find(Options.FactorColumns.begin(), Options.FactorColumns.end(), Column) !=
                                      Options.FactorColumns.end())
                throw;
            Options.FactorColumns.push_back(Column);
        }
    }
}

TfrmYourData::TfrmYourData(QWidget* AOwner)
    : TfrmBasic(AOwner), FTable(Session().Table), FFileName(Session().FileName) {
    Memo1->setFixedHeight(60);
    SetDescription({"Your own data: open a CSV (or tab- or semicolon-separated) file with a header line, choose "
                    "columns on the left and run an analysis. Rows with a missing value are left out of it, and "
                    "the report says how many."});

    auto* Left = new QWidget(Panel1);
    Left->setFixedWidth(190);
    auto* LeftLayout = new QVBoxLayout(Left);
    LeftLayout->setContentsMargins(4, 4, 4, 4);
    btnOpen = new QPushButton(QString::fromUtf8("Open data\u2026"), Left);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    LeftLayout->addWidget(btnOpen);
    LeftLayout->addWidget(new QLabel(QStringLiteral("Variables:"), Left));
    lstColumns = new QListWidget(Left);
    lstColumns->setObjectName(QStringLiteral("lstColumns"));
    LeftLayout->addWidget(lstColumns, 1);
    auto* Form = new QFormLayout;
    cbValue = new QComboBox(Left);
    cbValue->setObjectName(QStringLiteral("cbValue"));
    cbFactor = new QComboBox(Left);
    cbFactor->setObjectName(QStringLiteral("cbFactor"));
    spSubgroup = new QSpinBox(Left);
    spSubgroup->setObjectName(QStringLiteral("spSubgroup"));
    spSubgroup->setRange(2, 25);
    spSubgroup->setValue(5);
    Form->addRow(QStringLiteral("Y / value:"), cbValue);
    Form->addRow(QStringLiteral("Factor:"), cbFactor);
    Form->addRow(QStringLiteral("Subgroup:"), spSubgroup);
    LeftLayout->addLayout(Form);
    auto AddButton = [&](const char* Name, const char* Caption) {
        auto* Button = new QPushButton(QString::fromUtf8(Caption), Left);
        Button->setObjectName(QString::fromLatin1(Name));
        LeftLayout->addWidget(Button);
        return Button;
    };
    btnDescribe = AddButton("btnDescribe", "Describe");
    btnRegression = AddButton("btnRegression", "Regression...");
    btnPCA = AddButton("btnPCA", "PCA...");
    btnAnova = AddButton("btnAnova", "One-way ANOVA");
    btnXR = AddButton("btnXR", "X\u0304/R chart");
    btnNormal = AddButton("btnNormal", "Normal plot");
    btnSaveReport = AddButton("btnSaveReport", "Save report...");
    btnSaveChart = AddButton("btnSaveChart", "Save chart...");

    grdData = new TStringGridView(Panel1);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->verticalHeader()->setDefaultSectionSize(18);
    grdData->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Report = new QTextEdit(Panel1);
    Report->setObjectName(QStringLiteral("Report"));
    Report->setReadOnly(true);
    Chart1 = new TChartWidget(Panel1);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart2 = new TChartWidget(Panel1);
    Chart2->setObjectName(QStringLiteral("Chart2"));
    Chart2->hide();

    auto* Results = new QSplitter(Qt::Vertical, Panel1);
    Results->addWidget(grdData);
    Results->addWidget(Report);
    auto* Charts = new QWidget(Results);
    // The X-bar and R charts side by side: each keeps the full height.
    auto* ChartLayout = new QHBoxLayout(Charts);
    ChartLayout->setContentsMargins(0, 0, 0, 0);
    ChartLayout->addWidget(Chart1);
    ChartLayout->addWidget(Chart2);
    Results->addWidget(Charts);
    Results->setStretchFactor(0, 2);
    Results->setStretchFactor(1, 2);
    Results->setStretchFactor(2, 3);
    // Room for a table of six columns and a chart beside the column panel: the window widens.
    Results->setMinimumSize(600, 440);
    auto* Layout = new QHBoxLayout(Panel1);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Left);
    Layout->addWidget(Results, 1);

    AskOpenFileName = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Open data"), StoredFolder(),
                                            QStringLiteral("Delimited text (*.csv *.tsv *.txt);;All files (*)"));
    };
    AskSaveFileName = [this](const QString& Filter) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Save"), StoredFolder(), Filter);
    };

    connect(btnOpen, &QPushButton::clicked, this, Handler([this] { OpenData(); }));
    connect(btnDescribe, &QPushButton::clicked, this, Handler([this] { Describe(); }));
    connect(btnRegression, &QPushButton::clicked, this, Handler([this] { RunRegression(); }));
    connect(btnPCA, &QPushButton::clicked, this, Handler([this] { RunPCA(); }));
    connect(btnAnova, &QPushButton::clicked, this, Handler([this] { RunAnova(); }));
    connect(btnXR, &QPushButton::clicked, this, Handler([this] { DrawXR(); }));
    connect(btnNormal, &QPushButton::clicked, this, Handler([this] { DrawNormalPlot(); }));
    connect(btnSaveReport, &QPushButton::clicked, this, Handler([this] {
                const QString Name = AskSaveFileName(QStringLiteral("HTML (*.html);;Text (*.txt)"));
                if (!Name.isEmpty() && !SaveReport(Name)) ERaise("Cannot write \"" + Name.toStdString() + "\"");
            }));
    connect(btnSaveChart, &QPushButton::clicked, this, Handler([this] {
                const QString Name = AskSaveFileName(QStringLiteral("PNG image (*.png);;SVG drawing (*.svg)"));
                if (!Name.isEmpty() && !SaveChart(Name)) ERaise("Cannot write \"" + Name.toStdString() + "\"");
            }));
    if (FTable.Cols() > 0)
        ShowTable();
    else
        SetReport(QStringLiteral("<p>No data yet: <b>Open data&hellip;</b> reads a file.</p>"));
}

TfrmYourData::~TfrmYourData() = default;

QString TfrmYourData::StoredFolder() { return PageSettings().value(FolderKey).toString(); }

bool TfrmYourData::OpenFile(const QString& Name) {
    return RunGuarded([&] {
        TDataTable Read;
        ReadUserData(Name.toStdString(), Read);
        std::swap(FTable.Names, Read.Names);
        std::swap(FTable.Levels, Read.Levels);
        std::swap(FTable.Warnings, Read.Warnings);
        FTable.Values.SwapStorage(Read.Values);
        FFileName = Name;
        QSettings Settings = PageSettings();
        Settings.setValue(FolderKey, QFileInfo(Name).absolutePath());
        Settings.sync();
        ShowTable();
    });
}

void TfrmYourData::OpenData() {
    const QString Name = AskOpenFileName ? AskOpenFileName() : QString();
    if (!Name.isEmpty()) OpenFile(Name);
}

void TfrmYourData::ShowTable() {
    TStringGrid& Grid = grdData->Grid();
    const int Rows = std::min(FTable.Rows(), GridRows);
    Grid.BeginUpdate();
    Grid.SetColCount(FTable.Cols() + 1).SetRowCount(Rows + 1);
    Grid.SetCell(0, 0, "");
    for (int c = 0; c < FTable.Cols(); ++c) Grid.SetCell(c + 1, 0, FTable.Names[static_cast<std::size_t>(c)]);
    for (int r = 0; r < Rows; ++r) {
        Grid.SetCell(0, r + 1, std::to_string(r + 1));
        for (int c = 0; c < FTable.Cols(); ++c) {
            const std::string Text = FTable.CellText(r, c);
            Grid.SetCell(c + 1, r + 1, Text.empty() ? "NA" : Text);
        }
    }
    Grid.EndUpdate();

    lstColumns->clear();
    cbValue->clear();
    cbFactor->clear();
    for (int c = 0; c < FTable.Cols(); ++c) {
        const QString Name = QString::fromStdString(FTable.Names[static_cast<std::size_t>(c)]);
        if (FTable.IsFactor(c)) {
            cbFactor->addItem(Name, c);
            continue;
        }
        auto* Item = new QListWidgetItem(Name, lstColumns);
        Item->setData(Qt::UserRole, c);
        Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
        Item->setCheckState(Qt::Unchecked);
        cbValue->addItem(Name, c);
    }
    QString Text = QStringLiteral("<p><b>") + Html(QFileInfo(FFileName).fileName().toStdString()) +
                   QStringLiteral("</b>: ") + QString::number(FTable.Rows()) + QStringLiteral(" rows, ") +
                   QString::number(FTable.Cols()) + QStringLiteral(" columns");
    if (FTable.Rows() > GridRows) Text += QStringLiteral(" (the grid shows the first ") + QString::number(GridRows) + ")";
    Text += QStringLiteral("</p>");
    for (const auto& Warning : FTable.Warnings) Text += QStringLiteral("<p>") + Html(Warning) + QStringLiteral("</p>");
    SetReport(Text);
}

void TfrmYourData::CheckColumns(const std::vector<std::string>& Names) {
    for (int i = 0; i < lstColumns->count(); ++i) {
        QListWidgetItem* Item = lstColumns->item(i);
        const bool On = std::find(Names.begin(), Names.end(), Item->text().toStdString()) != Names.end();
        Item->setCheckState(On ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmYourData::SetValueColumn(const std::string& Name) { cbValue->setCurrentText(QString::fromStdString(Name)); }
void TfrmYourData::SetFactorColumn(const std::string& Name) { cbFactor->setCurrentText(QString::fromStdString(Name)); }

std::vector<int> TfrmYourData::CheckedColumns() const {
    std::vector<int> Columns;
    for (int i = 0; i < lstColumns->count(); ++i)
        if (lstColumns->item(i)->checkState() == Qt::Checked) Columns.push_back(lstColumns->item(i)->data(Qt::UserRole).toInt());
    return Columns;
}

int TfrmYourData::ValueColumn() const {
    if (cbValue->currentIndex() < 0) ERaise("Choose a column for Y / value");
    return cbValue->currentData().toInt();
}

int TfrmYourData::FactorColumn() const {
    if (cbFactor->currentIndex() < 0) ERaise("Choose a factor column (a column of labels)");
    return cbFactor->currentData().toInt();
}

void TfrmYourData::SetReport(const QString& Body) {
    Report->setHtml(QStringLiteral("<html><body>") + Body + QStringLiteral("</body></html>"));
}

void TfrmYourData::ShowOneChart() { Chart2->hide(); }

namespace {
// Columns Index of Table, complete rows only.
int CompleteColumns(const TDataTable& Table, const std::vector<int>& Index, TMtx& Kept) {
    TMtx All;
    All.Size(Table.Rows(), static_cast<int>(Index.size()), false);
    for (int r = 0; r < Table.Rows(); ++r)
        for (std::size_t k = 0; k < Index.size(); ++k) All.Values(r)[k] = Table.Values.Values(r)[Index[k]];
    CompleteCases(All, Kept);
    return All.Rows() - Kept.Rows();
}
}  // namespace

void TfrmYourData::Describe() {
    if (FTable.Cols() == 0) ERaise("Open a data file first");
    QString Text = TableRow({"Column", "n", "missing", "mean", "SD", "Q1", "median", "Q3"}, true);
    for (int c = 0; c < FTable.Cols(); ++c) {
        TVec Column;
        Column.GetCol(FTable.Values, c);
        TColumnSummary S;
        Tesmora::Describe(Column, S);
        const std::string& Name = FTable.Names[static_cast<std::size_t>(c)];
        if (FTable.IsFactor(c))
            Text += TableRow({Name, std::to_string(S.Count), std::to_string(S.Missing),
                              std::to_string(FTable.Levels[static_cast<std::size_t>(c)].size()) + " labels", "", "", "", ""});
        else
            Text += TableRow({Name, std::to_string(S.Count), std::to_string(S.Missing), Num(S.Mean), Num(S.StdDev), Num(S.Q1),
                              Num(S.Median), Num(S.Q3)});
    }
    SetReport(QStringLiteral("<h3>Columns</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">") + Text +
              QStringLiteral("</table>"));
}

void TfrmYourData::RunRegression() {
    const int Y = ValueColumn();
    std::vector<int> Index = {Y};
    for (int c : CheckedColumns())
        if (c != Y) Index.push_back(c);
    if (Index.size() < 2) ERaise("Check at least one variable besides Y for the regression");
    TMtx Kept;
    const int LeftOut = CompleteColumns(FTable, Index, Kept);
    TVec YKept;
    YKept.GetCol(Kept, 0);
    TMtx A;
    A.Size(Kept.Rows(), Kept.Cols() - 1, false);
    if (Kept.Rows() > 0) A.Copy(Kept, 0, 1, 0, 0, Kept.Rows(), Kept.Cols() - 1);
    auto Wizard = std::make_unique<TfrmMulLinRegWiz>(nullptr);
    Wizard->MtxMulLinReg.SetA(A);
    Wizard->MtxMulLinReg.SetY(YKept);
    Wizard->MtxMulLinReg.Recalc();
    const TVec& B = Wizard->MtxMulLinReg.RegressResult()->B();
    QString Rows = TableRow({"Term", "coefficient"}, true);
    Rows += TableRow({"intercept", Num(B[0])});
    for (std::size_t k = 1; k < Index.size(); ++k)
        Rows += TableRow({FTable.Names[static_cast<std::size_t>(Index[k])], Num(B[static_cast<int>(k)])});
    Rows += TableRow({"R²", Num(Wizard->MtxMulLinReg.RegressStatistics()->R2())});
    SetReport(QStringLiteral("<h3>Regression of ") + Html(FTable.Names[static_cast<std::size_t>(Y)]) +
              QStringLiteral("</h3>") + Note(LeftOut) +
              QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">") + Rows + QStringLiteral("</table>"));
    Wizard->setWindowTitle(QStringLiteral("Regression wizard: ") + QString::fromStdString(FTable.Names[static_cast<std::size_t>(Y)]));
    Wizard->show();
    FRegressionWizard = std::move(Wizard);
}

void TfrmYourData::RunPCA() {
    const std::vector<int> Index = CheckedColumns();
    if (Index.size() < 2) ERaise("Check at least two variables for the PCA");
    TMtx Kept;
    const int LeftOut = CompleteColumns(FTable, Index, Kept);
    auto Wizard = std::make_unique<TfrmPCAWiz>(nullptr);
    Wizard->MtxPCA.SetData(Kept);
    Wizard->MtxPCA.Recalc();
    const TVec& Eig = Wizard->MtxPCA.EigValues();
    const TVec& Pct = Wizard->MtxPCA.TotalVarPct();
    QString Rows = TableRow({"Component", "eigenvalue", "% of variance"}, true);
    for (int k = 0; k < Eig.Length(); ++k)
        Rows += TableRow({"PC" + std::to_string(k + 1), Num(Eig[k]), k < Pct.Length() ? Num(Pct[k]) : "NA"});
    SetReport(QStringLiteral("<h3>Principal components</h3>") + Note(LeftOut) +
              QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">") + Rows + QStringLiteral("</table>"));
    Wizard->setWindowTitle(QStringLiteral("PCA wizard"));
    Wizard->show();
    FPCAWizard = std::move(Wizard);
}

void TfrmYourData::RunAnova() {
    const int V = ValueColumn();
    const int F = FactorColumn();
    TMtx Kept;
    const int LeftOut = CompleteColumns(FTable, {V, F}, Kept);
    TVec Values, Groups;
    Values.GetCol(Kept, 0);
    Groups.GetCol(Kept, 1);
    double P = NAN;
    const TAnova1Table T = ANOVA1(Values, Groups, P, 0.05);
    QString Rows = TableRow({"Source", "Sum Sqr.", "Deg. Free.", "Mean Sqr.", "F-ratio", "Prob."}, true);
    Rows += TableRow({"Between grp.", Num(T.SSBetween), Num(T.DFBetween), Num(T.MSBetween), Num(T.F), Num(P)});
    Rows += TableRow({"Within grp.", Num(T.SSWithin), Num(T.DFWithin), Num(T.MSWithin), "", ""});
    Rows += TableRow({"Total", Num(T.SSTotal), Num(T.DFTotal), "", "", ""});
    const std::string& Value = FTable.Names[static_cast<std::size_t>(V)];
    const std::string& Factor = FTable.Names[static_cast<std::size_t>(F)];
    SetReport(QStringLiteral("<h3>One-way ANOVA of ") + Html(Value) + QStringLiteral(" by ") + Html(Factor) +
              QStringLiteral("</h3>") + Note(LeftOut) +
              QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">") + Rows + QStringLiteral("</table>"));

    ShowOneChart();
    TChart& Chart = Chart1->Chart();
    StyleChart(Chart, "One-way ANOVA: " + Value + " by " + Factor, Value, Factor);
    const auto& Labels = FTable.Levels[static_cast<std::size_t>(F)];
    // The group axis names the groups: a whole position is a label, the ticks between say nothing.
    TChartAxis* GroupAxis = &Chart.LeftAxis();
    Chart.OnGetAxisLabel = [Labels, GroupAxis](TChartAxis& Axis, TChartSeries*, int, std::string& Text) {
        if (&Axis != GroupAxis) return;
        int Position = -1;
        const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Position);
        const bool Whole = Error == std::errc{} && End == Text.data() + Text.size();
        Text = Whole && Position >= 0 && Position < static_cast<int>(Labels.size()) ? Labels[static_cast<std::size_t>(Position)] : "";
    };
    for (std::size_t g = 0; g < Labels.size(); ++g) {
        TVec Group;
        Group.Size(Values.Length(), false);
        int n = 0;
        for (int i = 0; i < Values.Length(); ++i)
            if (Groups[i] == static_cast<double>(g)) Group.Values()[n++] = Values[i];
        if (n == 0) continue;
        Group.Resize(n);
        Group.SortAscend();
        auto& Box = Chart.NewSeries<THorizBoxSeries>();
        Box.SetPosition(static_cast<double>(g));
        Box.SetBoxColor(clYellow);
        Box.Pen().SetColor(clRed);
        Box.SetSeriesColor(clRed);
        Box.SetTitle(Labels[g]);
        DrawValues(Group, Box, false, 0);
    }
}

void TfrmYourData::DrawXR() {
    const int V = ValueColumn();
    const int Size = spSubgroup->value();
    TVec Column, Values;
    Column.GetCol(FTable.Values, V);
    int LeftOut = 0;
    Values.Size(Column.Length(), false);
    int n = 0;
    for (int i = 0; i < Column.Length(); ++i)
        if (Column[i] == Column[i]) Values.Values()[n++] = Column[i];
        else ++LeftOut;
    const int Samples = n / Size;
    if (Samples < 2) ERaise("Too few values for two subgroups of " + std::to_string(Size));
    TMtx Data;
    Data.Size(Samples, Size, false);
    std::copy_n(Values.Values(), static_cast<std::size_t>(Samples) * Size, Data.Values1D());
    const std::string& Name = FTable.Names[static_cast<std::size_t>(V)];
    Chart2->show();
    if (QWidget* Window = window(); Window != nullptr && Window != this) {
        if (Window->layout() != nullptr) Window->layout()->activate();
        Window->resize(Window->width(), std::max(Window->height(), Window->minimumSizeHint().height()));
    }
    struct {
        TChartWidget* Widget;
        void (*Compute)(const TMtx&, TVec&, double&, double&, double&, double);
        const char* Title;
    } Parts[] = {{Chart1, QCXChart, "X\u0304 chart of "}, {Chart2, QCRChart, "R chart of "}};
    QString Rows = TableRow({"Chart", "CL", "LCL", "UCL"}, true);
    for (const auto& Part : Parts) {
        TVec Stat;
        double CL = 0, UCL = 0, LCL = 0;
        Part.Compute(Data, Stat, CL, UCL, LCL, QCConfidence);
        TChart& Chart = Part.Widget->Chart();
        StyleChart(Chart, Part.Title + Name + " (subgroups of " + std::to_string(Size) + ")", "Subgroup", Name);
        auto& Series = Chart.NewSeries<TQCSeries>();
        Series.SetSeriesColor(clBlue);
        Series.Pointer().SetStyle(psRectangle);
        Series.Pointer().SetVisible(true);
        Series.ControlLimitPen().SetColor(clRed);
        Series.SetCL(CL);
        Series.SetUCL(UCL);
        Series.SetLCL(LCL);
        DrawValues(Stat, Series, false, 1);
        Rows += TableRow({Part.Title + Name, Num(CL), Num(LCL), Num(UCL)});
    }
    const int Unused = n - Samples * Size;
    SetReport(QStringLiteral("<h3>X\u0304/R chart of ") + Html(Name) + QStringLiteral("</h3>") + Note(LeftOut) +
              (Unused > 0 ? QStringLiteral("<p>") + QString::number(Unused) +
                                QStringLiteral(" values after the last whole subgroup are not charted</p>")
                          : QString()) +
              QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">") + Rows + QStringLiteral("</table>"));
}

void TfrmYourData::DrawNormalPlot() {
    const int V = ValueColumn();
    TVec Column, Values, X, Y;
    Column.GetCol(FTable.Values, V);
    Values.Size(Column.Length(), false);
    int n = 0;
    for (int i = 0; i < Column.Length(); ++i)
        if (Column[i] == Column[i]) Values.Values()[n++] = Column[i];
    Values.Resize(n);
    if (n < 2) ERaise("Too few values for a normal probability plot");
    TSlopeLine Line;
    StatNormalPlot(Values, X, Y, Line, false);
    const std::string& Name = FTable.Names[static_cast<std::size_t>(V)];
    ShowOneChart();
    TChart& Chart = Chart1->Chart();
    StyleChart(Chart, "Normal probability plot of " + Name, Name, "Standard normal quantile");
    auto& Series = Chart.NewSeries<TStatSpecialSeries>();
    Series.SetSeriesColor(clBlue);
    Series.Pointer().SetStyle(psCircle);
    Series.SlopeLine = Line;
    DrawValues(X, Y, Series, false);
    SetReport(QStringLiteral("<h3>Normal probability plot of ") + Html(Name) + QStringLiteral("</h3>") +
              Note(Column.Length() - n));
}

bool TfrmYourData::SaveReport(const QString& Name) const {
    const bool AsHtml = Name.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
                        Name.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive);
    std::ofstream File(Name.toStdString(), std::ios::binary | std::ios::trunc);
    if (!File) return false;
    File << (AsHtml ? Report->toHtml() : Report->toPlainText()).toStdString();
    if (!AsHtml) File << '\n';
    File.close();
    return static_cast<bool>(File);
}

bool TfrmYourData::SaveChart(const QString& Name) const {
    // With the X-bar/R charts both go into one picture: the X-bar chart, then the R chart below it.
    const bool Svg = Name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
    const int W = std::max(Chart1->width(), 640), H = std::max(Chart1->height(), 400);
    if (!Chart2->isVisible()) {
        return Svg ? SaveChartToSVG(Chart1->Chart(), Name.toStdString(), W, H)
                   : SaveChartToPNG(Chart1->Chart(), Name.toStdString(), W, H);
    }
    if (Svg) {
        // One file per chart would split the pair; the SVG holds the X-bar chart and the R chart
        // goes beside it with "-R" in its name.
        QString Second = Name;
        Second.insert(Name.size() - 4, QStringLiteral("-R"));
        return SaveChartToSVG(Chart1->Chart(), Name.toStdString(), W, H) &&
               SaveChartToSVG(Chart2->Chart(), Second.toStdString(), W, H);
    }
    QImage Both(W, 2 * H, QImage::Format_ARGB32);
    Both.fill(Qt::white);
    {
        QPainter Painter(&Both);
        Painter.drawImage(0, 0, RenderChart(Chart1->Chart(), W, H));
        Painter.drawImage(0, H, RenderChart(Chart2->Chart(), W, H));
    }
    return Both.save(Name, "PNG");
}

}  // namespace Tesmora
