// The error dialog: a critical message box over the active window, unless a handler is installed.
#include <tesmora/ErrorDialog.h>

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace Tesmora {

namespace {

TExceptionHandler& InstalledHandler() {
    static TExceptionHandler Handler;
    return Handler;
}

}  // namespace

QWidget* ErrorDialogOwner() {
    if (QWidget* Modal = QApplication::activeModalWidget()) return Modal;
    if (QWidget* Active = QApplication::activeWindow()) return Active;
    // No window has the focus (it went to another program): a window that stays on top would
    // still cover a box of its own, so the box goes to the one shown last.
    QWidget* OnTop = nullptr;
    for (QWidget* W : QApplication::topLevelWidgets())
        if (W->isVisible() && W->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) OnTop = W;
    return OnTop;
}

void ShowException(const std::string& Message) {
    if (InstalledHandler()) {
        InstalledHandler()(Message);
        return;
    }
    QWidget* Owner = ErrorDialogOwner();
    QMessageBox Box(QMessageBox::Critical, QApplication::applicationDisplayName(), QString::fromStdString(Message),
                    QMessageBox::Ok, Owner);
    Box.setObjectName(QStringLiteral("ErrorDialog"));
    // A box behind a window that stays on top would leave that window looking hung: the box
    // stays on top as well.
    if (Owner != nullptr && Owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        Box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Box.exec();
}

TExceptionHandler SetExceptionHandler(TExceptionHandler Handler) {
    return std::exchange(InstalledHandler(), std::move(Handler));
}

}  // namespace Tesmora
