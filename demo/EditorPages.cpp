// Placing a component editor inside a page.
#include "EditorPages.h"

#include <QLayout>

namespace Tesmora {

void EmbedEditor(TfrmBasic& Page, TParametersEditForm& Editor) {
    // A child of the page instead of a floating window: no frame, no title bar with its float
    // and close buttons, nothing to drag.
    Editor.setFeatures(QDockWidget::NoDockWidgetFeatures);
    Editor.setTitleBarWidget(new QWidget(&Editor));
    Editor.setParent(&Page, Qt::Widget);
    // The editor takes the working area's place in the page's layout, so it follows the page's
    // size and its least size becomes the page's.
    delete Page.layout()->replaceWidget(Page.Panel1, &Editor);
    Page.Panel1->hide();
    Editor.ButtonOK->setVisible(false);
}

}  // namespace Tesmora
