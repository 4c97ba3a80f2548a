// The windows the pages open: the vector/matrix editor and the chart editor dialog.
#include "PageHooks.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <tesmora/ChartEditorDialog.h>
#include <tesmora/PellaroEdit.h>

#include <utility>

namespace Tesmora {

namespace {

TMessageHandler& InstalledMessageHandler() {
    static TMessageHandler Handler;
    return Handler;
}

QPointer<QWidget>& LastWindow() {
    static QPointer<QWidget> Window;
    return Window;
}

// A non-modal editor shows the page's own object: parented to the page (as a window of its own),
// it is closed and freed with the page and never outlives what it shows.
void Adopt(QWidget* Parent, TPellaroEditForm* Form) {
    LastWindow() = Form;
    if (Form == nullptr || Parent == nullptr) return;
    Form->setParent(Parent, Form->windowFlags() | Qt::Window);
    Form->show();
}

}  // namespace

void ShowValues(QWidget* Parent, TMtx& M, const std::string& Caption, bool Modal, bool StayOnTop) {
    Adopt(Parent, ViewValues(M, Caption, Modal, StayOnTop));
}

void ShowValues(QWidget* Parent, TVec& V, const std::string& Caption, bool Modal, bool StayOnTop) {
    Adopt(Parent, ViewValues(V, Caption, Modal, StayOnTop));
}

void ShowMessage(QWidget* Parent, const std::string& Text) {
    if (InstalledMessageHandler()) {
        InstalledMessageHandler()(Text);
        return;
    }
    QMessageBox::information(Parent, QApplication::applicationDisplayName(), QString::fromStdString(Text));
}

TMessageHandler SetMessageHandler(TMessageHandler Handler) {
    return std::exchange(InstalledMessageHandler(), std::move(Handler));
}

QWidget* LastValuesWindow() { return LastWindow().data(); }

}  // namespace Tesmora
