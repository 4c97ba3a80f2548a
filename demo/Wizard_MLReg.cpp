// The regression wizard embedded in a page: the page holds the wizard, the wizard its own
// component, whose Y comes from "MulLinReg_Y.vec" and, only when that was read, A from
// "MulLinReg_A.mtx" (a design without its observations would be no system).
#include "EditorPages.h"
#include "Forms.h"
#include <tesmora/MulLinRegWizard.h>

namespace Tesmora {

class TfrmShowMLRWizard : public TfrmBasic {
public:
    explicit TfrmShowMLRWizard(QWidget* AOwner);

    TfrmMulLinRegWiz* Wizard;
};

namespace {
const TRegisterForm<TfrmShowMLRWizard> Registration("TfrmShowMLRWizard");
}  // namespace

TfrmShowMLRWizard::TfrmShowMLRWizard(QWidget* AOwner) : TfrmBasic(AOwner) {
    Memo1->setFixedHeight(81);
    SetDescription({"By using TMtxMulLinReg component you can easiliy perform multiple linear regression. Just add "
                    "a matrix of independent variables, vector of dependent variable and (optionally) weights and "
                    "let Statistics regression routines do the rest."});
    Wizard = new TfrmMulLinRegWiz(Panel1);
    EmbedWizard(*this, *Wizard);
    SayDataProblem(*this, LoadRegressionSystem(Wizard->MtxMulLinReg));
    Wizard->show();
}

}  // namespace Tesmora
