// The component editors' frame.
#include <tesmora/MtxParametersEdit.h>

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <tesmora/ErrorDialog.h>

namespace Tesmora {

namespace {

constexpr int ButtonWidth = 79;
constexpr int ButtonHeight = 21;
constexpr int PanelHeight = 35;

// A bar button is 79 x 21, or wider when its caption needs more, so no caption is cut.
void SizeButton(QWidget* Button) {
    // The height is always 21; only the width follows the caption, so a size hint of 95 gives 95 x
    // 21 and one of 40 gives 79 x 21.
    Button->setFixedSize(std::max(ButtonWidth, Button->sizeHint().width()), ButtonHeight);
}

void SizeButton(QToolBar* Bar, QAction* Action) {
    // The bar makes a widget for an action only once the action was added to it; for any other
    // action there is none and nothing is sized.
    if (QWidget* W = Bar->widgetForAction(Action)) SizeButton(W);
}

}  // namespace

QIcon LibraryIcon() {
    // A small matrix: a framed 3 x 3 grid of cells, the first row and column shaded as headers.
    QPixmap Picture(32, 32);
    // A new pixmap's content is undefined until it is filled.
    Picture.fill(Qt::transparent);
    QPainter P(&Picture);
    P.fillRect(2, 2, 28, 28, QColor(255, 255, 255));
    P.fillRect(2, 2, 28, 9, QColor(0, 64, 128));
    P.fillRect(2, 2, 9, 28, QColor(0, 64, 128));
    P.setPen(QColor(0, 32, 64));
    // The lines fall at 2, 11, 20 and 29, which bounds three cells of 9 pixels each way inside the
    // 28 pixel square.
    for (int i = 0; i <= 3; ++i) {
        P.drawLine(2 + 9 * i, 2, 2 + 9 * i, 29);
        P.drawLine(2, 2 + 9 * i, 29, 2 + 9 * i);
    }
    // Painting has to end before the pixmap is copied into the icon.
    P.end();
    return QIcon(Picture);
}

TParametersEditForm::TParametersEditForm(QWidget* Parent) : QDockWidget(Parent) {
    // close() therefore destroys the window, and ShowModal waits for exactly that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ParametersEditForm"));
    setWindowIcon(LibraryIcon());
    setAllowedAreas(Qt::NoDockWidgetArea);
    setFloating(true);

    auto* Body = new QWidget(this);
    auto* Layout = new QVBoxLayout(Body);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    FClient = new QWidget(Body);
    FClient->setObjectName(QStringLiteral("Client"));
    // The stretch of 1 gives the client all the height that the fixed panel below does not take.
    Layout->addWidget(FClient, 1);

    EditPanel = new QWidget(Body);
    EditPanel->setObjectName(QStringLiteral("EditPanel"));
    EditPanel->setFixedHeight(PanelHeight);
    auto* PanelLayout = new QHBoxLayout(EditPanel);
    PanelLayout->setContentsMargins(4, 2, 4, 2);
    EditBar = new QToolBar(EditPanel);
    EditBar->setObjectName(QStringLiteral("EditBar"));
    EditBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    EditBar->setMovable(false);
    EditBar->setFloatable(false);
    PanelLayout->addWidget(EditBar);
    PanelLayout->addStretch();
    Layout->addWidget(EditPanel);
    setWidget(Body);

    ButtonOK = AddToolButton(QStringLiteral("OK"), QStringLiteral("Accept and close"));
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    connect(ButtonOK, &QAction::triggered, this, [this] { ButtonOKClick(); });
    ButtonCancel = AddToolButton(QStringLiteral("Cancel"), QStringLiteral("Close without accepting"));
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(ButtonCancel, &QAction::triggered, this, [this] { ButtonCancelClick(); });

    WindowEditMenu = new QMenu(this);
    WindowEditMenu->setObjectName(QStringLiteral("WindowEditMenu"));
    auto Item = [this](const char* Caption, const char* Name, void (TParametersEditForm::*Click)()) {
        QAction* A = WindowEditMenu->addAction(QString::fromUtf8(Caption));
        A->setObjectName(QString::fromUtf8(Name));
        A->setCheckable(true);
        A->setChecked(true);
        // The handler toggles the mark itself: a click runs it once, whatever sent the click.
        connect(A, &QAction::triggered, this, [this, A, Click] {
            // Qt has already flipped a checkable action when it emits triggered. Flipping it back
            // lets Click do the one real change: from checked, Qt unchecks, this line checks
            // again, and Click unchecks. A direct call of the same handler, with no click, thus
            // also toggles once.
            A->setChecked(!A->isChecked());
            (this->*Click)();
        });
        return A;
    };
    LiveItem = Item("Live", "LiveItem", &TParametersEditForm::LiveItemClick);
    StayOnTopItem = Item("Stay on top", "StayOnTopItem", &TParametersEditForm::StayOnTopBoxClick);
    DockItem = Item("Dock", "DockItem", &TParametersEditForm::DockBoxClick);
    ButtonOptions = new QToolButton(EditBar);
    ButtonOptions->setObjectName(QStringLiteral("ButtonOptions"));
    ButtonOptions->setText(QStringLiteral("        Options    "));
    ButtonOptions->setToolTip(QStringLiteral("Window options"));
    ButtonOptions->setPopupMode(QToolButton::InstantPopup);
    ButtonOptions->setMenu(WindowEditMenu);
    SizeButton(ButtonOptions);
    EditBar->addWidget(ButtonOptions);

    // Esc and Ctrl+W close a window of its own, as Cancel does; an editor that is part of another
    // window leaves the keys to that window.
    auto CloseKey = [this](const QKeySequence& Keys, const char* Name) {
        auto* A = new QAction(this);
        A->setObjectName(QString::fromUtf8(Name));
        A->setShortcut(Keys);
        // The shortcut works while the focus is in the editor or one of its children, which needs
        // the action to be added to the editor itself.
        A->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(A);
        connect(A, &QAction::triggered, this, [this] {
            if (!Embedded()) ButtonCancelClick();
        });
        return A;
    };
    CloseKey(QKeySequence(Qt::Key_Escape), "EscapeKey");
    CloseKey(QKeySequence(Qt::CTRL | Qt::Key_W), "CloseKey");

    resize(498, 306);
}

TParametersEditForm::~TParametersEditForm() = default;

QAction* TParametersEditForm::AddToolButton(const QString& Caption, const QString& Hint) {
    QAction* A = EditBar->addAction(Caption);
    A->setToolTip(Hint.isEmpty() ? Caption : Hint);
    // Sizing comes after addAction, because the button exists only from then on.
    SizeButton(EditBar, A);
    return A;
}

QAction* TParametersEditForm::AddToolButton(const QString& Caption, const QString& Hint, const char* Name,
                                            std::function<void()> Click) {
    QAction* A = AddToolButton(Caption, Hint);
    A->setObjectName(QString::fromUtf8(Name));
    connect(A, &QAction::triggered, this, Handler(std::move(Click)));
    return A;
}

bool TParametersEditForm::Live() const { return LiveItem->isChecked(); }
// This and Dockable read the window's real state, while Live reads the menu mark, which is its
// only store.
bool TParametersEditForm::StaysOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
bool TParametersEditForm::Dockable() const { return allowedAreas() != Qt::NoDockWidgetArea; }
bool TParametersEditForm::Embedded() const {
    // A floating editor is a window, and a docked one has the main window as its parent; whatever
    // is left sits inside some other widget.
    return !isWindow() && qobject_cast<QMainWindow*>(parentWidget()) == nullptr;
}

void TParametersEditForm::SetDockSite(QMainWindow* Site) { FDockSite = Site; }

QMainWindow* TParametersEditForm::DockSite() const {
    // The pointer clears itself when the site is destroyed, and the search then falls back to the
    // parent's window.
    if (FDockSite) return FDockSite.data();
    return parentWidget() ? qobject_cast<QMainWindow*>(parentWidget()->window()) : nullptr;
}

void TParametersEditForm::ButtonOKClick() {
    // Set before close(), because closeEvent passes the value on to ShowModal.
    FAccepted = true;
    close();
}

void TParametersEditForm::ButtonCancelClick() {
    FAccepted = false;
    close();
}

void TParametersEditForm::LiveItemClick() { LiveItem->setChecked(!LiveItem->isChecked()); }

void TParametersEditForm::StayOnTopBoxClick() {
    StayOnTopItem->setChecked(!StayOnTopItem->isChecked());
    if (Embedded()) return;  // part of another window, which decides what is on top
    // Read before the flag changes, so that an editor that was hidden stays hidden.
    const bool Shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, StayOnTopItem->isChecked());
    if (Shown) show();  // changing the window's flags hides it
}

void TParametersEditForm::DockBoxClick() {
    DockItem->setChecked(!DockItem->isChecked());
    // Docking or undocking would take an embedded editor out of the window it is part of.
    if (!Embedded()) ApplyDocking();
}

void TParametersEditForm::ApplyDocking() {
    if (DockItem->isChecked()) {
        setAllowedAreas(Qt::AllDockWidgetAreas);
        // A dock widget docks only into the main window it belongs to: join the site, floating
        // where the window is until the user drags it onto a dock area.
        if (QMainWindow* Site = DockSite(); Site && parentWidget() != Site) {
            // Position and visibility are noted first, since joining the site gives the window a
            // new parent and a place in the right dock area. Floating it again and restoring both
            // leaves it where the user had it.
            const QRect Where = geometry();
            const bool Shown = isVisible();
            Site->addDockWidget(Qt::RightDockWidgetArea, this);
            setFloating(true);
            setGeometry(Where);
            if (Shown) show();
        }
    } else {
        // A docked editor is taken out before docking is forbidden, as the allowed areas alone do
        // not move it.
        if (!isFloating()) setFloating(true);
        setAllowedAreas(Qt::NoDockWidgetArea);
    }
}

bool TParametersEditForm::ShowModal() {
    // The outcome lives in a shared flag because the editor is already destroyed when the last
    // line reads it; no member may be touched after the loop.
    auto Accepted = std::make_shared<bool>(false);
    FAcceptedOut = Accepted;
    QPointer<TParametersEditForm> Guard(this);
    QEventLoop Loop;
    // The loop ends on destruction rather than on closing, so the caller gets control back only
    // when the window is gone.
    connect(this, &QObject::destroyed, &Loop, &QEventLoop::quit);
    setWindowModality(Qt::ApplicationModal);
    show();
    // If the window was already destroyed during show(), its signal has passed and the loop would
    // never end.
    if (Guard) Loop.exec();
    return *Accepted;
}

void TParametersEditForm::closeEvent(QCloseEvent* Event) {
    // A further close event, such as one from a callback that calls close() itself, neither
    // notifies nor stores the outcome again.
    if (!FClosing) {
        FClosing = true;
        if (FOnBeforeClose) FOnBeforeClose(*this);
        // Stored after the callback, so the callback runs before the result is fixed. It is null
        // unless ShowModal opened the window.
        if (FAcceptedOut) *FAcceptedOut = FAccepted;
    }
    Event->accept();
    QDockWidget::closeEvent(Event);
}

}  // namespace Tesmora
