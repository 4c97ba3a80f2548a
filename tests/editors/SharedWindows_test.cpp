// The pieces every window shares: the string-grid view over its model, the error guard, the
// integer conversion of input-box answers and the window-class registry.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QTest>

#include <tesmora/ErrorDialog.h>
#include <tesmora/FormClasses.h>
#include <tesmora/InputBox.h>
#include <tesmora/Math387.h>
#include <tesmora/StringGridView.h>
#include "TestSupport.h"

namespace Tesmora {
namespace {

TEST(StringGridView, FollowsTheModelAndKeepsFixedCellsReadOnly) {
    TStringGridView View;
    View.Grid().SetSize(3, 3).SetCell(1, 1, "a").SetCell(0, 0, "h");
    EXPECT_EQ(View.model()->rowCount(), 3);
    EXPECT_EQ(View.CellText(1, 1), "a");
    View.SetEditable(true);
    const QModelIndex Fixed = View.model()->index(0, 0);
    const QModelIndex Free = View.model()->index(2, 1);
    EXPECT_FALSE(View.model()->flags(Fixed) & Qt::ItemIsEditable);
    ASSERT_TRUE(View.model()->flags(Free) & Qt::ItemIsEditable);
    // Typing goes into the model; a fixed cell refuses it.
    EXPECT_TRUE(View.model()->setData(Free, QStringLiteral("2.5")));
    EXPECT_FALSE(View.model()->setData(Fixed, QStringLiteral("x")));
    EXPECT_EQ(View.Grid().Cells(1, 2), "2.5");
    EXPECT_EQ(View.Grid().Cells(0, 0), "h");
}

TEST(StringGridView, TypingThroughTheKeyboardReachesTheModel) {
    TStringGridView View;
    View.Grid().SetSize(2, 2);
    View.SetEditable(true);
    View.show();
    View.setCurrentIndex(View.model()->index(1, 1));
    View.edit(View.currentIndex());  // as a double click or F2 would
    auto* Editor = View.findChild<QLineEdit*>();
    ASSERT_NE(Editor, nullptr);
    QTest::keyClicks(Editor, "7");
    QTest::keyClick(Editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits from the event queue
    EXPECT_EQ(View.Grid().Cells(1, 1), "7");
}

TEST(StringGridView, ColumnWidthsSurviveAResizeOfTheGrid) {
    TStringGridView View;
    View.Grid().SetSize(4, 2).SetDefaultColWidth(50);
    View.SetColWidth(2, 85);
    View.Grid().SetRowCount(10);
    EXPECT_EQ(View.columnWidth(0), 50);
    EXPECT_EQ(View.columnWidth(2), 85);
}

// MarkShown remembers the shown texts; a cell counts as edited when its text differs, whether
// typed, pasted or set by a caller, and a grown grid's new cells only once they hold text.
TEST(StringGridView, CellsTypedOverSinceTheyWereShownCountAsEdited) {
    TStringGridView View;
    View.SetEditable(true);
    View.Grid().SetSize(3, 2).SetCell(1, 1, "1.0000").SetCell(2, 1, "2.0000");
    EXPECT_TRUE(View.CellEdited(1, 1));  // nothing shown yet
    View.MarkShown();
    EXPECT_FALSE(View.AnyCellEdited());
    ASSERT_TRUE(View.model()->setData(View.model()->index(1, 2), QStringLiteral("2.5")));
    EXPECT_TRUE(View.CellEdited(2, 1));
    EXPECT_FALSE(View.CellEdited(1, 1));
    ASSERT_TRUE(View.model()->setData(View.model()->index(1, 2), QStringLiteral("2.0000")));
    EXPECT_FALSE(View.CellEdited(2, 1));  // typed back to what was shown
    View.Grid().SetCell(1, 1, "3");
    EXPECT_TRUE(View.CellEdited(1, 1));
    View.Grid().SetRowCount(3);
    EXPECT_FALSE(View.CellEdited(1, 2));
    View.Grid().SetCell(1, 2, "4");
    EXPECT_TRUE(View.CellEdited(1, 2));
    View.MarkShown();
    EXPECT_FALSE(View.AnyCellEdited());
}

// The error dialog opens over the window the user works in, and a window that stays on top keeps
// its dialog above it.
TEST(ErrorDialog, OpensOverAStayOnTopWindowAndStaysAboveIt) {
    struct TCase {
        const char* Name;
        bool OnTop;
    };
    for (const TCase& C : {TCase{"stays on top", true}, TCase{"ordinary", false}}) {
        SCOPED_TRACE(C.Name);
        QWidget Window;
        Window.setWindowFlag(Qt::WindowStaysOnTopHint, C.OnTop);
        Window.show();
        Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        EXPECT_EQ(ErrorDialogOwner(), &Window);
        bool Seen = false;
        QTimer::singleShot(0, [&] {
            auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(Box, nullptr);
            Seen = true;
            EXPECT_EQ(Box->parentWidget(), &Window);
            EXPECT_EQ(Box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), C.OnTop);
            EXPECT_EQ(Box->text(), "It failed");
            Box->accept();
        });
        ShowException("It failed");
        EXPECT_TRUE(Seen);
    }
}

TEST(ErrorGuard, RoutesRaisedErrorsToTheInstalledHandler) {
    std::vector<std::string> Shown;
    const TExceptionHandler Saved = SetExceptionHandler([&Shown](const std::string& M) { Shown.push_back(M); });
    EXPECT_TRUE(RunGuarded([] {}));
    EXPECT_FALSE(RunGuarded([] { ERaise("first"); }));
    auto Wrapped = Handler([] { throw std::runtime_error("second"); });
    Wrapped(true);  // a signal's argument the handler does not take
    auto WithArgument = Handler([&Shown](int Index) { Shown.push_back(std::to_string(Index)); });
    WithArgument(4);
    SetExceptionHandler(Saved);
    EXPECT_EQ(Shown, (std::vector<std::string>{"first", "second", "4"}));
}

TEST(StrToInt, AcceptsDecimalIntegersOnly) {
    struct TCase {
        const char* Text;
        int Value;  // when valid
        bool Valid;
    };
    const TCase Cases[] = {{"12", 12, true},         {" -3 ", -3, true},     {"+7", 7, true},
                           {"2147483647", 2147483647, true},                {"2147483648", 0, false},
                           {"", 0, false},           {"1.5", 0, false},      {"abc", 0, false},
                           {"+-5", 0, false},        {"5x", 0, false},       {"+", 0, false}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        if (C.Valid) {
            EXPECT_EQ(StrToInt(std::string(C.Text)), C.Value);
        } else {
            EXPECT_EQ(Testing::RaisedMessage([&] { StrToInt(std::string(C.Text)); }),
                      std::string("'") + C.Text + "' is not a valid integer value");
        }
    }
}

TEST(FormClasses, RegisteredByNameAndRemovable) {
    RegisterFormClass("TTestWindow", [](QWidget* Owner) { return new QWidget(Owner); });
    ASSERT_NE(FindFormClass("TTestWindow"), nullptr);
    std::unique_ptr<QWidget> W(GetFormClass("TTestWindow").Create(nullptr));
    EXPECT_NE(W, nullptr);
    UnregisterFormClass("TTestWindow");
    EXPECT_EQ(FindFormClass("TTestWindow"), nullptr);
    EXPECT_EQ(Testing::RaisedMessage([] { GetFormClass("TTestWindow"); }), "Class TTestWindow not found");
}

}  // namespace
}  // namespace Tesmora
