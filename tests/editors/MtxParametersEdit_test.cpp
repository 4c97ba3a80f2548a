// The component editors' frame: every way of closing tells OnBeforeClose and frees the window;
// the options toggle from their checked start without changing the window until clicked.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "EditorTestSupport.h"
#include <tesmora/MtxParametersEdit.h>

namespace Tesmora {
namespace {

// Delivers the deletions queued by deleteLater, for every receiver and no other event type.
// Without a running event loop a window that frees itself on closing stays allocated until this is
// called, so the tests call it before they expect a QPointer to be null.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Presses Keys in the active window F, as the user would.
void Keys(TParametersEditForm& F, const QKeySequence& Sequence) {
    // Shortcuts answer only in the active window, so activation is awaited before the keys are
    // sent. A failed ASSERT_TRUE leaves this helper alone; the caller runs on.
    F.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
    QTest::keySequence(&F, Sequence);
}

TEST(ParametersEditForm, EveryWayOfClosingTellsOnceAndFreesTheWindow) {
    struct TCase {
        const char* Name;
        std::function<void(TParametersEditForm&)> Close;
        bool Accepted;
    };
    // OK appears twice, as the triggered action and as a direct call of its handler. The rows that
    // do not go through OK must all leave Accepted() false.
    const TCase Cases[] = {
        {"OK", [](TParametersEditForm& F) { F.ButtonOK->trigger(); }, true},
        {"Cancel", [](TParametersEditForm& F) { F.ButtonCancel->trigger(); }, false},
        {"close box", [](TParametersEditForm& F) { F.close(); }, false},
        {"OK through its handler", [](TParametersEditForm& F) { F.ButtonOKClick(); }, true},
        {"Esc", [](TParametersEditForm& F) { Keys(F, QKeySequence(Qt::Key_Escape)); }, false},
        {"Ctrl+W", [](TParametersEditForm& F) { Keys(F, QKeySequence(Qt::CTRL | Qt::Key_W)); }, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Created with new because closing deletes it. The QPointer turns null at that moment,
        // which is what the loop checks after the flush.
        QPointer<TParametersEditForm> Form = new TParametersEditForm;
        int Calls = 0;
        // Starts as the opposite of the expected answer, so a callback that never runs cannot
        // pass: for OK it begins false and must become true.
        bool AcceptedThen = !C.Accepted;
        TParametersEditForm* Sender = nullptr;
        Form->SetOnBeforeClose([&](TParametersEditForm& S) {
            ++Calls;
            Sender = &S;
            AcceptedThen = S.Accepted();
        });
        Form->show();
        // Only the address is kept, for the comparison with Sender. By then the form should be
        // gone, so Raw is not dereferenced.
        TParametersEditForm* Raw = Form.data();
        C.Close(*Form);
        FlushDeletes();
        EXPECT_EQ(Calls, 1);
        EXPECT_EQ(Sender, Raw);
        EXPECT_EQ(AcceptedThen, C.Accepted);
        EXPECT_TRUE(Form.isNull());
        if (Form) {  // still open: closed here, so no later test finds it
            // Takes away the callback that refers to this iteration's locals before the form is
            // closed a second time.
            Form->SetOnBeforeClose({});
            Form->ButtonCancelClick();
            FlushDeletes();
        }
    }
}

TEST(ParametersEditForm, ShowModalReturnsWhetherAccepted) {
    for (const bool Ok : {true, false}) {
        SCOPED_TRACE(Ok);
        auto* Form = new TParametersEditForm;
        // Queued before ShowModal blocks, so the timer fires inside the modal loop and presses the
        // button there. Nothing else in the test would end that loop.
        Testing::WhenModal([Ok] {
            auto* F = Testing::ShownWindow<TParametersEditForm>();
            ASSERT_NE(F, nullptr);
            EXPECT_EQ(F->windowModality(), Qt::ApplicationModal);
            Ok ? F->ButtonOKClick() : F->ButtonCancelClick();
        });
        EXPECT_EQ(Form->ShowModal(), Ok);
    }
}

TEST(ParametersEditForm, ToolBarAndOptionsAsDesigned) {
    TParametersEditForm Form;
    // The form lives on the stack, so deletion on close must be off; otherwise closing would
    // delete an object that new did not create.
    Form.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(Form.size(), QSize(498, 306));
    EXPECT_EQ(Form.EditPanel->height(), 35);
    EXPECT_EQ(Form.ButtonOK->text(), "OK");
    EXPECT_EQ(Form.ButtonCancel->text(), "Cancel");
    EXPECT_EQ(Form.ButtonOptions->text(), "        Options    ");
    EXPECT_EQ(Form.EditBar->widgetForAction(Form.ButtonOK)->size(), QSize(79, 21));
    EXPECT_EQ(Form.ButtonOptions->menu(), Form.WindowEditMenu);
    EXPECT_FALSE(Form.windowIcon().isNull());
    const QList<QAction*> Items = Form.WindowEditMenu->actions();
    // Asserted rather than expected, because the lines below index the list.
    ASSERT_EQ(Items.size(), 3);
    EXPECT_EQ(Items[0]->text(), "Live");
    EXPECT_EQ(Items[1]->text(), "Stay on top");
    EXPECT_EQ(Items[2]->text(), "Dock");
    for (QAction* A : Items) EXPECT_TRUE(A->isChecked()) << A->text().toStdString();
    // Checked at start, yet the window is neither on top nor dockable.
    EXPECT_FALSE(Form.StaysOnTop());
    EXPECT_FALSE(Form.Dockable());
}

TEST(ParametersEditForm, OptionsToggleAndTheWindowFollowsTheMarks) {
    TParametersEditForm Form;
    Form.setAttribute(Qt::WA_DeleteOnClose, false);
    Form.show();
    Form.StayOnTopItem->trigger();  // the first click removes the mark and leaves the window normal
    EXPECT_FALSE(Form.StayOnTopItem->isChecked());
    EXPECT_FALSE(Form.StaysOnTop());
    Form.StayOnTopItem->trigger();
    EXPECT_TRUE(Form.StaysOnTop());
    // Qt hides a widget whose window flags change, so a toggle has to show the window again.
    EXPECT_TRUE(Form.isVisible());
    Form.LiveItem->trigger();
    EXPECT_FALSE(Form.Live());
    // Calling the handler directly flips the option as the trigger does, here from false back to
    // true.
    Form.LiveItemClick();
    EXPECT_TRUE(Form.Live());
}

TEST(ParametersEditForm, DocksIntoTheMainWindowOnlyWhileDockIsChecked) {
    QMainWindow Site;
    Site.setCentralWidget(new QWidget);
    Site.resize(800, 600);
    Site.show();
    QPointer<TParametersEditForm> Form = new TParametersEditForm;
    Form->SetDockSite(&Site);
    Form->show();
    Form->DockItem->trigger();  // unchecked: still not dockable
    EXPECT_FALSE(Form->Dockable());
    Form->DockItem->trigger();
    ASSERT_TRUE(Form->Dockable());
    EXPECT_TRUE(Form->isFloating());
    // What a drop onto the right dock area does.
    Site.addDockWidget(Qt::RightDockWidgetArea, Form);
    // addDockWidget names the area; ending the floating state puts the form into it.
    Form->setFloating(false);
    EXPECT_EQ(Site.dockWidgetArea(Form), Qt::RightDockWidgetArea);
    Form->DockBoxClick();  // unchecked: back to a window of its own
    EXPECT_TRUE(Form->isFloating());
    EXPECT_FALSE(Form->Dockable());
    // Closed while Site still lives, so a null pointer below shows that closing freed the form,
    // not the destruction of the main window.
    Form->close();
    FlushDeletes();
    EXPECT_TRUE(Form.isNull());
}

}  // namespace
}  // namespace Tesmora
