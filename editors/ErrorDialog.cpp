// The error dialog: a critical message box over the active window, unless a handler is installed.
#include "ErrorDialog.h"

#include <QApplication>
#include <QMessageBox>

namespace Tesmora {

namespace {

TExceptionHandler& InstalledHandler() {
    static TExceptionHandler Handler;
    return Handler;
}

}  // namespace

void ShowException(const std::string& Message) {
    if (InstalledHandler()) {
        InstalledHandler()(Message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                          QString::fromStdString(Message));
}

TExceptionHandler SetExceptionHandler(TExceptionHandler Handler) {
    return std::exchange(InstalledHandler(), std::move(Handler));
}

}  // namespace Tesmora
