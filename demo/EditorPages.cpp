// Placing a component editor or a wizard inside a page, and the regression pages' data files.
#include "EditorPages.h"

#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

#include "PageControls.h"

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

void EmbedWizard(TfrmBasic& Page, TfrmBasicWizard& Wizard) {
    Wizard.setParent(Page.Panel1, Qt::Widget);
    Wizard.btnCancel->hide();
    auto* Layout = new QVBoxLayout(Page.Panel1);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(&Wizard);
}

std::string LoadRegressionSystem(TMtxMulLinReg& Regression) {
    const char* File = "MulLinReg_Y.vec";
    try {
        TVec Y;
        Y.LoadFromFile(File);
        Regression.SetY(Y);
        File = "MulLinReg_A.mtx";
        TMtx A;
        A.LoadFromFile(File);
        Regression.SetA(A);
    } catch (const std::exception& E) {
        return DataFileProblem(File, E);
    }
    return {};
}

void SayDataProblem(TfrmBasic& Page, const std::string& Problem) {
    if (Problem.empty()) return;
    Page.Memo1->appendPlainText(QString());
    Page.Memo1->appendPlainText(QString::fromStdString(Problem));
}

}  // namespace Tesmora
