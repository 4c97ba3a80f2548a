// The example browser: the tree, stepping with "<" and ">", hosting of pages, what each page shows.
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "InfoPages.h"
#include "Main.h"
#include "NotBuilt.h"
#include "PageHooks.h"
#include "TestSupport.h"
#include "VelmoraTest.h"

namespace Tesmora {
namespace {

using Testing::VelmoraTest;

struct TEntryCase {
    int Level;
    const char* Caption;
    const char* FormClass;  // "" for a group heading
    const char* Source;
};

// The example table as a person reads the tree.
const TEntryCase Entries[] = {
    {0, "Welcome to Statistics v1", "TfrmWelcome", ""},
    {0, "Function List", "TfrmListFunc", ""},
    {0, "Random number generators", "TfrmRandomGen", "Random_Generator"},
    {0, "Hypothesis testing", "", ""},
    {1, "Hypothesis testing editor", "TfrmHypTest", "Hypothesis_Test"},
    {0, "Multivariante Analysis", "", ""},
    {1, "PCA Wizard", "TfrmShowPCAWizard", "Wizard_PCA"},
    {0, "ANOVA (Analysis of variance)", "", ""},
    {1, "Doing one way ANOVA", "TfrmANOVA1Box", "ANOVA1_Box"},
    {0, "Regression", "", ""},
    {1, "Regression Wizard", "TfrmShowMLRWizard", "Wizard_MLReg"},
    {1, "Regression editor", "TfrmMLREditor", "MLR_Editor"},
    {1, "Non-linear regression", "TfrmNonLinTest", "NLin_Tests"},
    {0, "NIST Statistical Tests", "TfrmNISTIntro", ""},
    {1, "Non-linear regression tests", "TfrmNonLinTest", "NLin_Tests"},
    {1, "Analysis of variance", "TfrmANOVATest", "ANOVA_Tests"},
    {0, "Quality Control Charts", "", ""},
    {1, "Variables Control Charts", "TfrmQCXR", "QC_XR"},
    {1, "Attribute Charts", "TfrmQCAttr", "QC_Attr"},
    {1, "CP and CPK Charts", "TfrmQCCP", "QC_CP"},
    {0, "Special statistical plots", "", ""},
    {1, "Quantile-Quantile plot", "TfrmQQPlot", "QQPlot"},
    {1, "Normal plot", "TfrmNormalProb", "NormalProbPlot"},
    {1, "Weibull plot", "TfrmWeibullProb", "WeibullProbPlot"},
    {0, "Chart series", "", ""},
    {1, "Box Plot Chart", "TfrmANOVA1Box", "ANOVA1_Box"},
    {1, "Histogram", "TfrmRandomGen", "Random_Generator"},
    {1, "Using TDragLineTool", "TfrmQCCP", "QC_CP"},
    {1, "New custom series", "", ""},
    {2, "TStatSpecialSeries", "TfrmQQPlot", "QQPlot"},
    {2, "TQCSeries", "TfrmQCXR", "QC_XR"},
    {0, "Quick Start", "TfrmQuickStart", ""},
    {0, "Your data", "TfrmYourData", ""},
    {0, "Two-sample tests", "TfrmTwoSample", "Two_Sample"},
};
constexpr int EntryCount = static_cast<int>(std::size(Entries));

int LevelOf(const QTreeWidgetItem* Item) {
    int Level = 0;
    for (const QTreeWidgetItem* P = Item->parent(); P != nullptr; P = P->parent()) ++Level;
    return Level;
}

// What the hosted page of entry Index shows, checked against the page's own texts.
void ExpectPageShows(const TfrmMain& Window, int Index) {
    const TEntryCase& Entry = Entries[Index];
    QWidget* Page = Window.HostedForm();
    ASSERT_NE(Page, nullptr) << Entry.Caption;
    EXPECT_EQ(Page->parentWidget(), Window.TabForm) << Entry.Caption;
    EXPECT_TRUE(Page->isVisible()) << Entry.Caption;
    const std::string Class = Entry.FormClass;
    if (Class == "TfrmWelcome") {
        auto* Welcome = dynamic_cast<TfrmWelcome*>(Page);
        ASSERT_NE(Welcome, nullptr);
        const QString Text = Welcome->RichEdit1->toPlainText();
        EXPECT_TRUE(Text.startsWith("Welcome to Statistics v1\n\n"));
        EXPECT_TRUE(Text.contains("\n- 16 different distributions random generators\n"));
        EXPECT_TRUE(Text.endsWith("experience it's unmatched  performance and ease of use."));
    } else if (Class == "TfrmListFunc") {
        auto* List = dynamic_cast<TfrmListFunc*>(Page);
        ASSERT_NE(List, nullptr);
        EXPECT_TRUE(List->Label1->text().startsWith("Function list: Count = "));
        EXPECT_GT(List->StringGrid1->Grid().RowCount(), 10);
    } else if (Class == "TfrmNISTIntro") {
        auto* Intro = dynamic_cast<TfrmNISTIntro*>(Page);
        ASSERT_NE(Intro, nullptr);
        const QStringList Lines = Intro->Memo1->toPlainText().split('\n');
        ASSERT_EQ(Lines.size(), 7);
        EXPECT_TRUE(Lines[0].startsWith("Taken from NIST introduction ("));
        EXPECT_TRUE(Lines[2].startsWith('"'));
        EXPECT_TRUE(Lines[6].endsWith('"'));
    } else if (Class == "TfrmQuickStart") {
        auto* Quick = dynamic_cast<TfrmQuickStart*>(Page);
        ASSERT_NE(Quick, nullptr);
        EXPECT_TRUE(Quick->Memo1->toPlainText().startsWith("Doing multiple linear regression\n---"));
        EXPECT_TRUE(Quick->Memo1->toPlainText().contains("Other thing to try:"));
    } else if (auto* NotBuilt = dynamic_cast<TfrmNotBuilt*>(Page)) {
        EXPECT_EQ(NotBuilt->Label1->text(), "This example is not built yet") << Entry.Caption;
    }
}

class ShellTest : public VelmoraTest {};

TEST_F(ShellTest, TreeFollowsTheExampleTable) {
    TfrmMain Window;
    ASSERT_EQ(static_cast<int>(Window.Entries().size()), EntryCount);
    for (int i = 0; i < EntryCount; ++i) {
        const QTreeWidgetItem* Item = Window.Entries()[static_cast<std::size_t>(i)];
        SCOPED_TRACE(Entries[i].Caption);
        EXPECT_EQ(Item->text(0).toStdString(), Entries[i].Caption);
        EXPECT_EQ(LevelOf(Item), Entries[i].Level);
        const TExampleInfo* Info = Window.Info(Item);
        if (*Entries[i].FormClass == 0) {
            EXPECT_EQ(Info, nullptr);
        } else {
            ASSERT_NE(Info, nullptr);
            EXPECT_EQ(Info->ClassRef->Name, Entries[i].FormClass);
            EXPECT_EQ(Info->Source.toStdString(), Entries[i].Source);
        }
    }
    EXPECT_EQ(Window.windowTitle(), "Tesmora: Statistics v1.0 demo");
    EXPECT_EQ(Window.PageControl1->tabText(0), "Example");
    EXPECT_EQ(Window.PageControl1->tabText(1), "Source code");
    EXPECT_EQ(Window.btnConfig->text(), "Configure");
    EXPECT_EQ(Window.btnClose->text(), "&Close");
    EXPECT_EQ(Window.Label3->text(), QString::fromLatin1(ProjectAddress));
}

TEST_F(ShellTest, OpensOnTheWelcomePage) {
    TfrmMain Window;
    EXPECT_EQ(Window.SelectedIndex(), 0);
    EXPECT_NE(dynamic_cast<TfrmWelcome*>(Window.HostedForm()), nullptr);
    EXPECT_EQ(Window.PageControl1->currentWidget(), Window.TabForm);
    EXPECT_FALSE(Window.btnPrevious->isEnabled());
    EXPECT_TRUE(Window.btnNext->isEnabled());
}

// Steps through the whole tree with ">" and back with "<"; at each entry the banner, the status
// bar, the buttons, the source tab and the hosted page follow the selection.
TEST_F(ShellTest, WalksTheWholeTreeWithTheButtons) {
    TfrmMain Window;
    Window.resize(770, 600);
    Window.show();
    auto Check = [&](int Index) {
        SCOPED_TRACE(Entries[Index].Caption);
        ASSERT_EQ(Window.SelectedIndex(), Index);
        const QString Caption = QString::fromUtf8(Entries[Index].Caption);
        EXPECT_EQ(Window.Label1->text(), Caption);
        EXPECT_EQ(Window.StatusText->text(), Caption);
        EXPECT_EQ(Window.btnPrevious->isEnabled(), Index > 0);
        EXPECT_EQ(Window.btnNext->isEnabled(), Index < EntryCount - 1);
        EXPECT_EQ(Window.SourceTabVisible(), *Entries[Index].Source != 0);
        EXPECT_EQ(Window.PageControl1->currentWidget(), Window.TabForm);
        for (QTreeWidgetItem* P = Window.Entries()[static_cast<std::size_t>(Index)]->parent(); P; P = P->parent())
            EXPECT_TRUE(P->isExpanded());
        // A group heading keeps the page before it, so the page always belongs to the last
        // entry at or before this one that has a class.
        int Owner = Index;
        while (*Entries[Owner].FormClass == 0) --Owner;
        ExpectPageShows(Window, Owner);
    };
    Check(0);
    for (int i = 1; i < EntryCount; ++i) {
        Window.btnNext->click();
        Check(i);
    }
    Window.btnNext->click();  // disabled on the last entry: nothing moves
    EXPECT_EQ(Window.SelectedIndex(), EntryCount - 1);
    for (int i = EntryCount - 2; i >= 0; --i) {
        Window.btnPrevious->click();
        ASSERT_EQ(Window.SelectedIndex(), i);
        EXPECT_EQ(Window.StatusText->text().toStdString(), Entries[i].Caption);
    }
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(ShellTest, GroupHeadingKeepsThePageAndHidesTheSource) {
    TfrmMain Window;
    Window.SelectEntry(2);  // "Random number generators"
    QPointer<QWidget> Page = Window.HostedForm();
    ASSERT_TRUE(Window.SourceTabVisible());
    Window.SelectEntry(3);  // "Hypothesis testing"
    EXPECT_EQ(Window.HostedForm(), Page.data());
    EXPECT_FALSE(Page.isNull());
    EXPECT_EQ(Window.Label1->text(), "Hypothesis testing");
    EXPECT_EQ(Window.StatusText->text(), "Hypothesis testing");
    EXPECT_FALSE(Window.SourceTabVisible());
}

TEST_F(ShellTest, EachOpeningCreatesAFreshPage) {
    TfrmMain Window;
    Window.SelectEntry(2);  // "Random number generators"
    QPointer<QWidget> First = Window.HostedForm();
    Window.SelectEntry(26);  // "Histogram", the same class
    EXPECT_TRUE(First.isNull());  // the previous page was destroyed
    ASSERT_NE(Window.HostedForm(), nullptr);
    EXPECT_EQ(Window.HostedForm()->parentWidget(), Window.TabForm);
}

TEST_F(ShellTest, ButtonsStepIntoCollapsedBranches) {
    TfrmMain Window;
    for (QTreeWidgetItem* Item : Window.Entries()) Item->setExpanded(false);
    Window.SelectEntry(27);  // "Using TDragLineTool"
    Window.btnNext->click();
    Window.btnNext->click();
    ASSERT_EQ(Window.SelectedIndex(), 29);  // "TStatSpecialSeries", two levels down
    EXPECT_TRUE(Window.Entries()[28]->isExpanded());
    EXPECT_TRUE(Window.Entries()[24]->isExpanded());
}

TEST_F(ShellTest, UnregisteredClassIsNotFound) {
    EXPECT_EQ(Testing::RaisedMessage([] { GetFormClass("TfrmMissing"); }), "Class TfrmMissing not found");
    for (const TEntryCase& Entry : Entries) {
        if (*Entry.FormClass != 0) {
            EXPECT_NE(FindFormClass(Entry.FormClass), nullptr) << Entry.FormClass;
        }
    }
}

TEST_F(ShellTest, FailingPageIsReportedAndTheSelectionStillShows) {
    const TFormClass Saved = GetFormClass("TfrmQCAttr");
    RegisterFormClass("TfrmQCAttr", [](QWidget*) -> QWidget* { throw Exception("cannot open"); });
    {
        TfrmMain Window;
        Window.SelectEntry(18);  // "Attribute Charts"
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0], "cannot open");
        EXPECT_EQ(Window.HostedForm(), nullptr);
        EXPECT_EQ(Window.StatusText->text(), "Attribute Charts");
        EXPECT_TRUE(Window.btnNext->isEnabled());
    }
    RegisterFormClass(Saved.Name, Saved.Create);
}

}  // namespace
}  // namespace Tesmora

namespace Tesmora {
namespace {

// ---------------------------------------------------------------- keyboard and shell

void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Help (the button and F1) shows the selected entry's caption and the page's own description;
// a group heading has none of its own.
TEST_F(ShellTest, HelpShowsTheShownPagesDescription) {
    std::vector<std::string> Shown;
    const TMessageHandler Previous = SetMessageHandler([&](const std::string& Text) { Shown.push_back(Text); });
    TfrmMain Window;
    Window.show();
    Window.activateWindow();
    Settle();
    struct TCase {
        const char* Caption;
        const char* Says;  // a line of the description, or null for a heading
    };
    const TCase Cases[] = {
        {"Variables Control Charts", "By using TQCSeries you can easily plot all Quality Control Charts."},
        {"Welcome to Statistics v1", "- 16 different distributions random generators"},
        {"Quick Start", "Doing multiple linear regression"},
        {"Quality Control Charts", nullptr},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Caption);
        int Index = -1;
        for (int i = 0; i < static_cast<int>(Window.Entries().size()); ++i)
            if (Window.Entries()[static_cast<std::size_t>(i)]->text(0) == Case.Caption) Index = i;
        ASSERT_GE(Index, 0);
        Window.SelectEntry(Index);
        Shown.clear();
        Window.btnHelp->click();
        QTest::keyClick(&Window, Qt::Key_F1);
        ASSERT_EQ(Shown.size(), 2u) << "the button and F1";
        EXPECT_EQ(Shown[0], Shown[1]);
        EXPECT_EQ(QString::fromStdString(Shown[0]).split('\n').front(), Case.Caption);
        if (Case.Says != nullptr)
            EXPECT_NE(Shown[0].find(Case.Says), std::string::npos) << Shown[0];
        else
            EXPECT_EQ(Shown[0], Case.Caption);
    }
    SetMessageHandler(Previous);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// A caption the tree's width cuts off carries its full text as a tooltip; one shown whole does
// not, and widening the tree takes the tooltips away again.
TEST_F(ShellTest, CutTreeCaptionsCarryTheirTextAsATooltip) {
    TfrmMain Window;
    Window.resize(770, 600);
    Window.show();
    Settle();
    Window.TreeView1->expandAll();
    auto Tipped = [&] {
        QStringList Texts;
        for (const QTreeWidgetItem* Item : Window.Entries())
            if (!Item->toolTip(0).isEmpty()) {
                EXPECT_EQ(Item->toolTip(0), Item->text(0));
                Texts << Item->text(0);
            }
        return Texts;
    };
    Window.Splitter1->setSizes({Window.TreeWidthForCaptions() + 40, 600});
    Settle();
    EXPECT_EQ(Tipped(), QStringList());
    Window.Splitter1->setSizes({TfrmMain::MinimumTreeWidth, 800});
    Settle();
    const QStringList Narrow = Tipped();
    EXPECT_TRUE(Narrow.contains("Hypothesis testing editor")) << Narrow.join(", ").toStdString();
    EXPECT_FALSE(Narrow.contains("Regression")) << Narrow.join(", ").toStdString();
    Window.Splitter1->setSizes({Window.TreeWidthForCaptions() + 40, 600});
    Settle();
    EXPECT_EQ(Tipped(), QStringList());
}

// The window opens where the user left it: size and position, the tree's width as dragged.
TEST_F(ShellTest, WindowSizeAndPlaceAreRememberedAcrossRuns) {
    QRect Left;
    {
        TfrmMain Window;
        Window.show();
        Settle();
        Window.setGeometry(QRect(60, 70, 1010, 730));
        Settle();
        Left = Window.geometry();
        Window.close();
    }
    {
        TfrmMain Window;
        Window.show();
        Settle();
        EXPECT_EQ(Window.geometry(), Left);
    }
    // A store that holds no geometry leaves the default size.
    QSettings(QStringLiteral("Tesmora"), QStringLiteral("Velmora")).setValue(QStringLiteral("WindowGeometry"), QByteArray("junk"));
    TfrmMain Fresh;
    EXPECT_EQ(Fresh.size(), QSize(770, 600));
}

}  // namespace
}  // namespace Tesmora
