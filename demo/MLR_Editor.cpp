// Regression editor: the editor of the multiple-linear-regression component, placed in the page.
//
// The page reads the observations Y from "MulLinReg_Y.vec" and, when they were read, the
// regressors A from "MulLinReg_A.mtx" (both from the current directory; a file that cannot be
// read leaves its object empty), gives them to its TMtxMulLinReg and shows the component's editor
// in its working area. Everything else happens in the editor: change the data, the weights or
// the constant term, press "Recalculate" and read the coefficients, residuals and statistics.
//
// The same editor opens as a window of its own with one call:
//     MulLinRegEdit(MtxMulLinReg, "Multiple linear regression");
#include "EditorPages.h"
#include "Forms.h"

namespace Tesmora {

namespace {
const TRegisterForm<TfrmMLREditor> Registration("TfrmMLREditor");
}  // namespace

TfrmMLREditor::TfrmMLREditor(QWidget* AOwner) : TfrmBasic(AOwner) {
    Memo1->setFixedHeight(73);
    SetDescription({"Ready to use multiple linear regression editor can be  invoked with a single  procedure call "
                    "(see the code) or  simply by dropping a TMtxMulLinReg component on the form  and then double "
                    "clicking on it.",
                    "Try changing data and parameters ..."});

    FEditor = new TMulLinRegressEditor(this);
    EmbedEditor(*this, *FEditor);
    SayDataProblem(*this, LoadRegressionSystem(MtxMulLinReg));
    FEditor->SetRegression(MtxMulLinReg);
    FEditor->show();
}

// The editor goes first: it refers to the component, which the page's members take along.
TfrmMLREditor::~TfrmMLREditor() { delete FEditor.data(); }

}  // namespace Tesmora
