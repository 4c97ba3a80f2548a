// Helpers of the suites that drive chart windows: mouse gestures and modal dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTimer>

#include <functional>

namespace Tesmora::Testing {

inline void SendMouse(QWidget& W, QEvent::Type Type, Qt::MouseButton Button, QPoint P) {
    const Qt::MouseButtons buttons = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Button);
    QMouseEvent e(Type, QPointF(P), W.mapToGlobal(QPointF(P)), Button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&W, &e);
}

inline void Drag(QWidget& W, Qt::MouseButton Button, QPoint From, QPoint To) {
    SendMouse(W, QEvent::MouseButtonPress, Button, From);
    SendMouse(W, QEvent::MouseMove, Button, To);
    SendMouse(W, QEvent::MouseButtonRelease, Button, To);
}

// Runs Look on the modal dialog that the next action opens, then closes it unless Look did.
// Returns a flag that tells whether a dialog was seen.
inline std::shared_ptr<bool> WhenModalOpens(std::function<void(QDialog&)> Look) {
    auto seen = std::make_shared<bool>(false);
    QTimer::singleShot(0, [Look, seen] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d == nullptr) return;
        *seen = true;
        Look(*d);
        if (d->isVisible()) d->reject();
    });
    return seen;
}

}  // namespace Tesmora::Testing
