// One-way analysis of variance on three of NIST's reference sets, read from the run folder's
// nist/ folder with the StRD reader: SmLs01 (lower difficulty), AtmWtAg (average) and SmLs07
// (higher: thirteen constant leading digits). The ANOVA component writes its table into the grid.
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Basic.h"
#include "Forms.h"
#include <tesmora/MtxAnova.h>
#include "PageControls.h"
#include <tesmora/StRD.h>
#include <tesmora/StringGridView.h>

namespace Tesmora {

class TfrmANOVATest : public TfrmBasic {
public:
    explicit TfrmANOVATest(QWidget* AOwner);

    QComboBox* ComboBox1;
    QPushButton* SpeedButton1;  // "Recalculate"
    QTextEdit* RichEdit1;
    TStringGridView* StringGrid1;
    TMtxAnova MtxAnova;

    void ComboBox1Change();
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    bool FShown = false;
};

namespace {
const TRegisterForm<TfrmANOVATest> Registration("TfrmANOVATest");

struct TAnovaSet {
    const char* File;
    const char* Counts[3];  // treatments, replicates, observations
    const char* Digits;
    const char* Difficulty;
    const char* Kind;
    const char* Parameters;
    int T4, T5;  // the fourth and fifth tab stops, in points
    const char* Between[5];
    const char* Within[4];
};

const TAnovaSet Sets[] = {
    {"SmLs01", {"9 Treatments", "21 Replicates/Cell", "189 Observations"}, "1 Constant Leading Digits",
     "Lower Level of Difficulty", "Generated Data", "10 Parameters (mu, tau_1, ..., tau_9)", 120, 180,
     {"Bewteen", "8", "1.68", "2.1E-01", "2.1E+01"}, {"Within", "180", "1.8", "1.0E-02"}},
    {"AtmWtAg", {"2 Treatments", "24 Replicates/Cell", "48 Observations"}, "7 Constant Leading Digits",
     "Average Level of Difficulty", "Observed Data", "3 Parameters (mu, tau_1, tau_2)", 160, 260,
     {"Bewteen", "1", "3.63834187500000E-09", "3.63834187500000E-09", "1.59467335677930E+01"},
     {"Within", "46", "1.04951729166667E-08", "2.28155932971014E-10"}},
    {"SmLs07", {"9 Treatments", "21 Replicates/Cell", "189 Observations"}, "13 Constant Leading Digits",
     "Higher Level of Difficulty", "Generated Data", "10 Parameters (mu, tau_1, ..., tau_9)", 120, 180,
     {"Bewteen", "8", "1.68", "2.1E-01", "2.1E+01"}, {"Within", "180", "1.8", "1.0E-02"}},
};

std::string SetPath(const TAnovaSet& Set) { return std::string("nist/") + Set.File + ".dat"; }

// The publication a data set comes from, as its file cites it, on one line ("" without the file).
std::string Reference(const TAnovaSet& Set) {
    TStRD D;
    try {
        D = ReadStRD(SetPath(Set));
    } catch (const std::exception&) {
        return {};
    }
    return HeaderBlock(D.Lines, "Reference:");
}

}  // namespace

TfrmANOVATest::TfrmANOVATest(QWidget* AOwner) : TfrmBasic(AOwner) {
    const char* Levels[] = {"(Lower level of difficulty)", "(Average level of difficulty)",
                            "(Higher level of difficulty)"};
    Memo1->clear();
    Memo1->appendPlainText(QStringLiteral("NIST ANOVA tests : "));
    Memo1->appendPlainText(QString());
    Memo1->appendPlainText(QString());
    for (int i = 0; i < 3; ++i) {
        Memo1->appendPlainText(QString::fromUtf8(Sets[i].File) + QStringLiteral(" : ") +
                               QString::fromStdString(Reference(Sets[i])) + QChar(u' ') + QString::fromUtf8(Levels[i]));
        Memo1->appendPlainText(QString());
    }
    Memo1->moveCursor(QTextCursor::Start);

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("SmLs01 (lower difficulty)"), QStringLiteral("tmWtAg (avg. difficulty)"),
                         QStringLiteral("SmLs07 (higher difficulty)")});
    SpeedButton1 = new QPushButton(QStringLiteral("Recalculate"), Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFlat(true);
    RichEdit1 = new QTextEdit(Panel1);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setFont(DemoFont());
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Room for the reference and the data block at the font's own line spacing, never squeezed
    // to a couple of lines by the table below it.
    RichEdit1->setMinimumHeight(12 * QFontMetrics(RichEdit1->font()).lineSpacing() +
                                2 * (RichEdit1->frameWidth() + static_cast<int>(RichEdit1->document()->documentMargin())));
    StringGrid1 = new TStringGridView(Panel1);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    // Columns 75 pixels wide, or as wide as their numbers need; every row in view.
    FitGridToContents(StringGrid1, 75);

    auto* Left = new QVBoxLayout;
    Left->addWidget(new QLabel(QStringLiteral("Test : "), Panel1));
    Left->addWidget(ComboBox1);
    Left->addWidget(SpeedButton1);
    Left->addStretch(1);
    auto* Top = new QHBoxLayout;
    Top->addLayout(Left);
    Top->addWidget(RichEdit1, 1);
    auto* Layout = new QVBoxLayout(Panel1);
    Layout->setContentsMargins(6, 6, 6, 6);
    Layout->addLayout(Top, 1);
    Layout->addWidget(new QLabel(QStringLiteral("Analysis of variance : "), Panel1));
    Layout->addWidget(StringGrid1);

    MtxAnova.SetAlpha(0.05);
    MtxAnova.SetFmtString("0.0000");
    MtxAnova.SetResultDest(&StringGrid1->Grid());

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, Handler([this] { ComboBox1Change(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, Handler([this] { SpeedButton1Click(); }));
}

void TfrmANOVATest::showEvent(QShowEvent* Event) {
    TfrmBasic::showEvent(Event);
    if (FShown) return;
    FShown = true;
    RunGuarded([this] {
        const QSignalBlocker Quiet(ComboBox1);
        ComboBox1->setCurrentIndex(0);
        ComboBox1Change();
    });
}

// The description of the selected set; the data and the table stay as they are.
void TfrmANOVATest::ComboBox1Change() {
    const int Index = ComboBox1->currentIndex();
    if (Index < 0) return;
    const TAnovaSet& Set = Sets[Index];
    RichEdit1->clear();
    QStringList Lines = {QStringLiteral("Reference:"), QString::fromStdString(Reference(Set)), QString(),
                         QStringLiteral("Data:"), QStringLiteral("1 Factor")};
    for (const char* Count : Set.Counts) Lines << QString::fromUtf8(Count);
    Lines << QString::fromUtf8(Set.Digits) << QString::fromUtf8(Set.Difficulty) << QString::fromUtf8(Set.Kind)
          << QString() << QStringLiteral("Model:") << QString::fromUtf8(Set.Parameters)
          << QStringLiteral("y_{ij} = mu + tau_i + epsilon_{ij}") << QString() << QStringLiteral("Certified values:");
    Lines << QStringLiteral("Source of\t \tSums of\tMean")
          << QStringLiteral("Variation\tdf\tSquares\tSquares\tF Statistic");
    QStringList Between, Within;
    for (const char* Cell : Set.Between) Between << QString::fromUtf8(Cell);
    for (const char* Cell : Set.Within) Within << QString::fromUtf8(Cell);
    Lines << Between.join(QChar(u'\t')) << Within.join(QChar(u'\t'));
    // Tab stops at 0, 40, 60, T4 and T5 points.
    QTextOption Option = RichEdit1->document()->defaultTextOption();
    QList<QTextOption::Tab> Tabs;
    for (int Points : {0, 40, 60, Set.T4, Set.T5}) Tabs << QTextOption::Tab(Points * 96.0 / 72.0, QTextOption::LeftTab);
    Option.setTabs(Tabs);
    RichEdit1->document()->setDefaultTextOption(Option);
    RichEdit1->setPlainText(Lines.join(QChar(u'\n')));
}

// Loads the selected set (one column per treatment, one row per replicate) and recomputes.
void TfrmANOVATest::SpeedButton1Click() {
    const int Index = ComboBox1->currentIndex();
    if (Index < 0) return;
    MtxAnova.SetFmtString("0.000000E+00");
    TStRD D;
    try {
        D = ReadStRD(SetPath(Sets[Index]));
    } catch (const std::exception& E) {
        // Name the file and the folder it was looked for in.
        ERaise(DataFileProblem(SetPath(Sets[Index]), E));
    }
    int Groups = 0;
    std::vector<int> Counts;
    for (const std::vector<double>& Row : D.Data) {
        if (Row.size() < 2 || !std::isfinite(Row[0]) || Row[0] < 1 || Row[0] > 1000) ERaise("StRD: bad treatment in " + D.Name);
        const int Group = static_cast<int>(Row[0]) - 1;
        Groups = std::max(Groups, Group + 1);
        if (static_cast<int>(Counts.size()) < Groups) Counts.resize(static_cast<std::size_t>(Groups), 0);
        ++Counts[static_cast<std::size_t>(Group)];
    }
    const int Replicates = Counts.empty() ? 0 : *std::max_element(Counts.begin(), Counts.end());
    TMtx Data;
    Data.Size(Replicates, Groups, false);
    Data.SetVal(NAN);
    std::vector<int> Filled(static_cast<std::size_t>(Groups), 0);
    for (const std::vector<double>& Row : D.Data) {
        const int Group = static_cast<int>(Row[0]) - 1;
        Data.Values(Filled[static_cast<std::size_t>(Group)]++)[Group] = Row[1];
    }
    MtxAnova.SetData(Data);
    MtxAnova.Recalc();
}

}  // namespace Tesmora
