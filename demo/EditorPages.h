// The pages that embed the component editors and the wizards: TfrmHypTest shows the
// hypothesis-test editor on a hypothesis-test component of the page, TfrmMLREditor the
// multiple-regression editor on a regression component of the page; the wizard pages use the
// same embedding and data files.
//
// What a page owns and how long. The page holds the component and the editor; the editor is a
// child of the page, without border, title or "OK", filling the working area below the
// description, shown non-modally. It edits the page's component in place, and it is destroyed
// with the page, before the component it edits. The page itself does nothing after its
// creation: every further change happens in the editor.
#pragma once

#include <QPointer>

#include <string>

#include "Basic.h"
#include <tesmora/BasicWizard.h>
#include <tesmora/MtxHypothesisTest.h>
#include <tesmora/MtxRegression.h>
#include <tesmora/StatHypTestEditor.h>
#include <tesmora/StatMulLinRegEditor.h>

namespace Tesmora {

// Puts Editor into Page in place of the working area (Panel1): a child of the page without the
// frame, title bar and buttons of a floating window, and without its "OK" button, since closing
// it would leave the page empty.
void EmbedEditor(TfrmBasic& Page, TParametersEditForm& Editor);
// Puts Wizard into Page's working area: a plain child without a border, its "&Cancel" hidden,
// since closing it would leave the page empty.
void EmbedWizard(TfrmBasic& Page, TfrmBasicWizard& Wizard);
// The regression pages' system from the current directory: Y from "MulLinReg_Y.vec" and, only
// when that was read, A from "MulLinReg_A.mtx" (a design without its observations is no
// system); a file that is missing or cannot be read leaves its object as it was. Returns what
// the page says about a file that did not load ("" when both did).
std::string LoadRegressionSystem(TMtxMulLinReg& Regression);
// Adds Problem (a data file that did not load) below the page's description, so the page says
// in words why it is empty; nothing when Problem is empty.
void SayDataProblem(TfrmBasic& Page, const std::string& Problem);

// Hypothesis testing editor: 50 normal values about 5 and 50 about 3 (standard deviation 0.2
// each, new each time the page opens), tested against the mean 5 with sigma 0.2.
class TfrmHypTest : public TfrmBasic {
public:
    explicit TfrmHypTest(QWidget* AOwner = nullptr);
    ~TfrmHypTest() override;

    TMtxHypothesisTest MtxHypTest;
    THypothesisTestEditor* Editor() const { return FEditor.data(); }

private:
    QPointer<THypothesisTestEditor> FEditor;
};

// Regression editor: Y from "MulLinReg_Y.vec" and, only when that was read, A from
// "MulLinReg_A.mtx", both in the current directory; a file that is missing or cannot be read
// leaves its object empty.
class TfrmMLREditor : public TfrmBasic {
public:
    explicit TfrmMLREditor(QWidget* AOwner = nullptr);
    ~TfrmMLREditor() override;

    TMtxMulLinReg MtxMulLinReg;
    TMulLinRegressEditor* Editor() const { return FEditor.data(); }

private:
    QPointer<TMulLinRegressEditor> FEditor;
};

}  // namespace Tesmora
