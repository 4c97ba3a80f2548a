// The window as a user sizes it: the smallest size at which every page is usable, the tree wide
// enough for its captions, and the splitter the user drags, remembered between runs.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QPushButton>
#include <QSettings>
#include <QTextEdit>

#include "Basic.h"
#include <tesmora/ChartWidget.h>
#include "Main.h"
#include <tesmora/StringGridView.h>
#include "VelmoraTest.h"

namespace Tesmora {
namespace {

using Testing::VelmoraTest;

void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The widgets a user works with on a page.
std::vector<QWidget*> Controls(QWidget* Page) {
    std::vector<QWidget*> Found;
    for (QWidget* W : Page->findChildren<QWidget*>()) {
        if (!W->isVisibleTo(Page)) continue;
        if (qobject_cast<QAbstractButton*>(W) || qobject_cast<QLineEdit*>(W) || qobject_cast<QComboBox*>(W) ||
            qobject_cast<QAbstractSpinBox*>(W))
            if (qobject_cast<QLineEdit*>(W->parentWidget()) == nullptr &&
                qobject_cast<QComboBox*>(W->parentWidget()) == nullptr &&
                qobject_cast<QAbstractSpinBox*>(W->parentWidget()) == nullptr)
                Found.push_back(W);
    }
    return Found;
}

// The charts on a page (TChartWidget has no meta-object of its own, so findChildren cannot tell
// them from other widgets).
std::vector<TChartWidget*> Charts(QWidget* Page) {
    std::vector<TChartWidget*> Found;
    for (QWidget* W : Page->findChildren<QWidget*>())
        if (auto* Chart = dynamic_cast<TChartWidget*>(W); Chart != nullptr && Chart->isVisibleTo(Page))
            Found.push_back(Chart);
    return Found;
}

QRect InPage(QWidget* W, QWidget* Page) { return QRect(W->mapTo(Page, QPoint(0, 0)), W->size()); }

// What makes a page usable at the size it has: it is not squeezed below what its layout needs;
// its controls lie inside it, whole, apart from each other and from the description (with its
// scroll bar); its charts keep their least height.
void ExpectUsable(QWidget* Page, const QString& Caption) {
    SCOPED_TRACE(Caption.toStdString());
    ASSERT_NE(Page, nullptr);
    EXPECT_GE(Page->width(), Page->minimumSizeHint().width());
    EXPECT_GE(Page->height(), Page->minimumSizeHint().height());
    const QRect PageRect = Page->rect();
    std::vector<QRect> Taken;
    if (auto* Basic = dynamic_cast<TfrmBasic*>(Page)) {
        Taken.push_back(InPage(Basic->Memo1, Page));
        EXPECT_TRUE(PageRect.contains(InPage(Basic->Memo1->verticalScrollBar(), Page)));
    }
    for (QWidget* Control : Controls(Page)) {
        const QRect R = InPage(Control, Page);
        const std::string Name = Control->objectName().toStdString();
        EXPECT_TRUE(PageRect.contains(R)) << Name;
        EXPECT_GE(Control->width(), Control->minimumSizeHint().width()) << Name;
        for (const QRect& Other : Taken) EXPECT_FALSE(R.intersects(Other)) << Name;
        Taken.push_back(R);
    }
    for (TChartWidget* Chart : Charts(Page)) {
        EXPECT_GE(Chart->height(), TfrmBasic::MinimumChartHeight);
        EXPECT_TRUE(PageRect.contains(InPage(Chart, Page)));
        for (const QRect& Other : Taken) EXPECT_FALSE(InPage(Chart, Page).intersects(Other));
    }
}

class LayoutTest : public VelmoraTest {};

TEST_F(LayoutTest, EveryPageIsUsableAtTheWindowsSmallestSize) {
    TfrmMain Window;
    Window.show();
    Settle();
    QSize Smallest;
    for (int i = 0; i < static_cast<int>(Window.Entries().size()); ++i) {
        if (Window.Info(Window.Entries()[static_cast<std::size_t>(i)]) == nullptr) continue;
        Window.SelectEntry(i);
        const QString Caption = Window.Entries()[static_cast<std::size_t>(i)]->text(0);
        for (const QSize Asked : {QSize(1, 1), QSize(400, 300)}) {
            Window.resize(Asked);
            Settle();
            Smallest = Smallest.expandedTo(Window.size());
            EXPECT_GE(Window.TreeView1->width(), TfrmMain::MinimumTreeWidth) << Caption.toStdString();
            EXPECT_GE(Window.TabForm->width(), TfrmMain::MinimumPageSize.width());
            EXPECT_GE(Window.TabForm->height(), TfrmMain::MinimumPageSize.height());
            ExpectUsable(Window.HostedForm(), Caption);
            // The button row of the window stays whole too.
            EXPECT_TRUE(Window.Panel1->rect().contains(Window.btnClose->geometry()));
        }
    }
    // The window's least size is the tree's and the page's, not the few pixels of its banner.
    EXPECT_GE(Smallest.width(), TfrmMain::MinimumTreeWidth + TfrmMain::MinimumPageSize.width());
    EXPECT_GE(Smallest.height(), 81 + 31 + TfrmMain::MinimumPageSize.height());
}

// The probability pages at the smallest window: the chart keeps its height below the buttons.
TEST_F(LayoutTest, ChartKeepsItsHeightBelowTheButtons) {
    TfrmMain Window;
    Window.show();
    Window.SelectEntry(22);  // "Normal plot"
    Window.resize(1, 1);
    Settle();
    auto* Page = dynamic_cast<TfrmBasic*>(Window.HostedForm());
    ASSERT_NE(Page, nullptr);
    ASSERT_EQ(Charts(Page).size(), 1u);
    TChartWidget* Chart = Charts(Page)[0];
    auto* Generate = Page->findChild<QAbstractButton*>("btnGenerate");
    ASSERT_NE(Generate, nullptr);
    EXPECT_GE(Chart->height(), TfrmBasic::MinimumChartHeight);
    EXPECT_LE(InPage(Page->Memo1, Page).bottom(), InPage(Generate, Page).top());
    EXPECT_LE(InPage(Generate, Page).bottom(), InPage(Chart, Page).top());
    // The chart draws its frame inside the height it has: its lower part is not blank. A band of
    // rows, not one pixel: the page draws a fresh random sample, so where the axis labels fall
    // along the bottom changes from run to run.
    const QImage Picture = Chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    bool Drawn = false;
    for (int y = Picture.height() - 40; y <= Picture.height() - 20 && !Drawn; ++y)
        for (int x = 0; x < Picture.width() && !Drawn; ++x) Drawn = Picture.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(Drawn);
}

// ---------------------------------------------------------------- tree and splitter

void DragHandle(QSplitter* Splitter, int By) {
    QSplitterHandle* Handle = Splitter->handle(1);
    const QPoint From(Handle->width() / 2, Handle->height() / 2);
    const QPoint Origin = Handle->mapToGlobal(QPoint(0, 0));  // where the handle was pressed
    auto Send = [&](QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons) {
        // Positions relative to the handle as it lies now, which follows the drag.
        const QPoint Global = Origin + At;
        QMouseEvent Event(Type, Handle->mapFromGlobal(Global), Global,
                          Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Buttons, Qt::NoModifier);
        QApplication::sendEvent(Handle, &Event);
    };
    Send(QEvent::MouseButtonPress, From, Qt::LeftButton);
    Send(QEvent::MouseMove, From + QPoint(By / 2, 0), Qt::LeftButton);
    Send(QEvent::MouseMove, From + QPoint(By, 0), Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, From + QPoint(By, 0), Qt::NoButton);
}

TEST_F(LayoutTest, TreeStartsWideEnoughForEveryCaption) {
    TfrmMain Window;
    Window.resize(770, 600);
    Window.show();
    Settle();
    const int Width = Window.TreeView1->width();
    Window.TreeView1->expandAll();
    Settle();
    // Qt's own measure of the widest entry, indentation included, against the room it has.
    const int Needed = static_cast<const QAbstractItemView*>(Window.TreeView1)->sizeHintForColumn(0);
    EXPECT_GE(Window.TreeView1->viewport()->width(), Needed);
    EXPECT_LE(Width, Needed + 60);  // and not much wider
    // "ANOVA (Analysis of variance)" is the widest of the captions seen cut before.
    const QRect Row = Window.TreeView1->visualItemRect(Window.Entries()[7]);
    EXPECT_LE(Row.left() + Window.TreeView1->fontMetrics().horizontalAdvance("ANOVA (Analysis of variance)"),
              Window.TreeView1->viewport()->width());
}

// A page wider than the room beside the tree (the embedded editors) widens the window; the tree
// keeps the width it had, so its captions stay whole, unless the window is already as wide as
// the screen (the offscreen screen of the tests is 800 pixels wide).
TEST_F(LayoutTest, AWidePageWidensTheWindowAndLeavesTheTree) {
    TfrmMain Window;
    Window.resize(770, 600);
    Window.show();
    Settle();
    const int Tree = Window.TreeView1->width();
    for (int i = 0; i < static_cast<int>(Window.Entries().size()); ++i) {
        const TExampleInfo* Info = Window.Info(Window.Entries()[static_cast<std::size_t>(i)]);
        if (Info == nullptr || (Info->ClassRef->Name != "TfrmHypTest" && Info->ClassRef->Name != "TfrmMLREditor"))
            continue;
        SCOPED_TRACE(Info->ClassRef->Name);
        Window.SelectEntry(i);
        Settle();
        const int ScreenWidth = Window.screen()->availableGeometry().width();
        EXPECT_TRUE(Window.TreeView1->width() == Tree || Window.width() >= ScreenWidth)
            << "tree " << Window.TreeView1->width() << " of " << Tree << ", window " << Window.width() << " of "
            << ScreenWidth;
        EXPECT_GE(Window.HostedForm()->width(), Window.HostedForm()->minimumSizeHint().width());
    }
    EXPECT_GT(Window.width(), 770);
}

TEST_F(LayoutTest, DraggedSplitterIsRememberedAcrossRuns) {
    int Dragged = 0;
    {
        TfrmMain Window;
        Window.resize(1000, 700);  // room for a wider tree beside the page
        Window.show();
        Settle();
        const int Before = Window.TreeView1->width();
        DragHandle(Window.Splitter1, 80);
        Settle();
        Dragged = Window.TreeView1->width();
        EXPECT_NEAR(Dragged, Before + 80, 2);  // the handle overlaps the tree by a pixel
        EXPECT_EQ(StoredTreeWidth(), Dragged);
    }
    {
        TfrmMain Window;
        Window.resize(1000, 700);  // room for a wider tree beside the page
        Window.show();
        Settle();
        EXPECT_EQ(Window.TreeView1->width(), Dragged);
        // The tree cannot be dragged away: it keeps its least width.
        DragHandle(Window.Splitter1, -Dragged);
        Settle();
        EXPECT_EQ(Window.TreeView1->width(), TfrmMain::MinimumTreeWidth);
        EXPECT_EQ(StoredTreeWidth(), TfrmMain::MinimumTreeWidth);
    }
}

int EntryOf(const TfrmMain& Window, const char* Caption) {
    for (int i = 0; i < static_cast<int>(Window.Entries().size()); ++i)
        if (Window.Entries()[static_cast<std::size_t>(i)]->text(0) == QString::fromUtf8(Caption)) return i;
    ADD_FAILURE() << Caption;
    return 0;
}

// Every cell of a grid lies inside its viewport: the table reads without scrolling.
void ExpectWholeTable(const TStringGridView* Grid) {
    const QRect Viewport = Grid->viewport()->rect();
    for (int r = 0; r < Grid->Grid().RowCount(); ++r)
        for (int c = 0; c < Grid->Grid().ColCount(); ++c) {
            const QRect Cell = Grid->visualRect(Grid->model()->index(r, c));
            EXPECT_TRUE(Viewport.contains(Cell)) << "cell " << c << "," << r << " of " << Grid->Grid().Cells(c, r);
        }
}

// The ANOVA tables at the window's default, smallest and maximised sizes, before and after a result with
// long numbers: the "Total" row and the last column are in view, and the data-set description
// keeps room for more than a couple of lines.
TEST_F(LayoutTest, AnovaTablesShowEveryRowWithoutScrolling) {
    struct TCase {
        const char* Entry;
        const char* Button;  // computes the table
    };
    const TCase Cases[] = {{"Doing one way ANOVA", "Button2"}, {"Analysis of variance", "SpeedButton1"}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Entry);
        for (const char* Size : {"default", "smallest", "maximised"}) {
            SCOPED_TRACE(Size);
            TfrmMain Window;
            if (std::string(Size) == "maximised") {
                Window.showMaximized();
            } else {
                Window.resize(std::string(Size) == "default" ? QSize(770, 600) : QSize(1, 1));
                Window.show();
            }
            Window.SelectEntry(EntryOf(Window, Case.Entry));
            Settle();
            auto* Grid = Window.HostedForm()->findChild<TStringGridView*>(QStringLiteral("StringGrid1"));
            ASSERT_NE(Grid, nullptr);
            ExpectWholeTable(Grid);
            Window.HostedForm()->findChild<QPushButton*>(QString::fromUtf8(Case.Button))->click();
            Settle();
            EXPECT_EQ(Grid->Grid().Cells(0, 3), "Total");
            EXPECT_NE(Grid->Grid().Cells(1, 3), "");
            ExpectWholeTable(Grid);
            if (auto* Description = Window.HostedForm()->findChild<QTextEdit*>(QStringLiteral("RichEdit1"))) {
                EXPECT_GE(Description->viewport()->height(), 10 * Description->fontMetrics().lineSpacing());
            }
        }
    }
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(LayoutTest, StoredWidthThatIsNoWidthIsIgnored) {
    int Fresh = 0;
    {
        TfrmMain Window;
        Fresh = Window.TreeWidthForCaptions();
    }
    struct TCase {
        QVariant Stored;
        int Expected;  // 0: the width of the captions
    };
    const TCase Cases[] = {{QStringLiteral("wide"), 0}, {-40, 0}, {0, 0}, {5, TfrmMain::MinimumTreeWidth}, {300, 300}};
    for (const TCase& Case : Cases) {
        QSettings(QStringLiteral("Tesmora"), QStringLiteral("Velmora")).setValue(QStringLiteral("TreeWidth"), Case.Stored);
        TfrmMain Window;
        Window.resize(1000, 700);  // room for a wider tree beside the page
        Window.show();
        Settle();
        EXPECT_EQ(Window.TreeView1->width(), Case.Expected == 0 ? Fresh : Case.Expected) << Case.Stored.toString().toStdString();
    }
    // The source folder's settings are another store: forgetting the folder keeps the width.
    StoreTreeWidth(250);
    QSettings(QStringLiteral("Tesmora"), QStringLiteral("Statistics")).clear();
    EXPECT_EQ(StoredTreeWidth(), 250);
}

}  // namespace
}  // namespace Tesmora
