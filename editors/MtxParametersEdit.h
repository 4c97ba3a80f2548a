// The frame of the component editors: a window with a bottom tool bar ("OK", "Cancel" and an
// "Options" drop-down with "Live", "Stay on top" and "Dock"), a notification before it closes,
// and self-destruction on close. Descendants put their pages into Client() and add their own
// tool buttons to EditBar.
//
// What the frame owns and when it tells. The window frees itself whenever it closes (OK,
// Cancel, the close box, close()), so a caller that shows it modally must not free it
// afterwards, and one that shows it non-modally keeps no valid reference after it closed.
// Esc and Ctrl+W close a window of its own as "Cancel" does.
// OnBeforeClose runs on every way of closing, before anything is freed: it is the last moment
// at which a caller can read the editor's state. OnUpdate is stored for descendants; the frame
// never raises it. "Accepted" tells whether the window was closed with OK.
//
// The window is a dock widget that floats as a window of its own. It starts neither on top nor
// dockable, although all three options start checked: each click toggles its option, and the
// window stays on top exactly while "Stay on top" is checked and docks into its dock site (a
// main window) exactly while "Dock" is checked. An editor placed inside another widget (not
// floating and not in a dock area: Embedded) keeps its place: the two options then only toggle
// their marks.
#pragma once

#include <QDockWidget>
#include <QPointer>

#include <functional>
#include <memory>

#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace Tesmora {

class TParametersEditForm;
/// Called with the editor that changed.
using TNotifyEvent = std::function<void(TParametersEditForm& Sender)>;

/// The frame of the component parameter editors: a docked window of parameter rows.
class TParametersEditForm : public QDockWidget {
public:
    explicit TParametersEditForm(QWidget* Parent = nullptr);
    ~TParametersEditForm() override;

    /// The area above the tool bar that descendants fill.
    QWidget* Client() const noexcept { return FClient; }

    QWidget* EditPanel = nullptr;
    QToolBar* EditBar = nullptr;
    QAction* ButtonOK = nullptr;
    QAction* ButtonCancel = nullptr;
    QToolButton* ButtonOptions = nullptr;
    QMenu* WindowEditMenu = nullptr;
    QAction* LiveItem = nullptr;
    QAction* StayOnTopItem = nullptr;
    QAction* DockItem = nullptr;

    /// Adds a tool button to EditBar, 79 x 21 like the others (wider when its caption needs it).
    QAction* AddToolButton(const QString& Caption, const QString& Hint = {});
    /// The same, named Name, running Click when pressed (its errors go to the one error dialog).
    QAction* AddToolButton(const QString& Caption, const QString& Hint, const char* Name, std::function<void()> Click);

    const TNotifyEvent& OnBeforeClose() const noexcept { return FOnBeforeClose; }
    void SetOnBeforeClose(TNotifyEvent Value) { FOnBeforeClose = std::move(Value); }
    const TNotifyEvent& OnUpdate() const noexcept { return FOnUpdate; }
    void SetOnUpdate(TNotifyEvent Value) { FOnUpdate = std::move(Value); }

    bool Accepted() const noexcept { return FAccepted; }
    bool Live() const;
    bool StaysOnTop() const;
    bool Dockable() const;
    bool Embedded() const;

    /// The main window the editor docks into while "Dock" is checked: the one given, or else the
    /// main window the editor's parent belongs to. Null: nowhere to dock.
    ///@{
    void SetDockSite(QMainWindow* Site);
    QMainWindow* DockSite() const;
    ///@}

    /// Shows the window modally and returns once it has closed (and freed itself), with whether
    /// it was accepted.
    bool ShowModal();

    /// The handlers of the frame, public so that descendants and tests can run them.
    ///@{
    void ButtonOKClick();
    void ButtonCancelClick();
    void LiveItemClick();
    void StayOnTopBoxClick();
    void DockBoxClick();
    ///@}

protected:
    /// FormClose: raises OnBeforeClose, then lets the window free itself.
    void closeEvent(QCloseEvent* Event) override;

private:
    void ApplyDocking();
    QWidget* FClient = nullptr;
    TNotifyEvent FOnBeforeClose;
    TNotifyEvent FOnUpdate;
    bool FAccepted = false;
    bool FClosing = false;
    QPointer<QMainWindow> FDockSite;
    std::shared_ptr<bool> FAcceptedOut;  ///< where ShowModal reads the outcome
};

/// The library's window icon.
QIcon LibraryIcon();

}  // namespace Tesmora

TESMORA_EXPORT_END
