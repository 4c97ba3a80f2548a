// The PCA wizard embedded in a page: the page holds the wizard, the wizard its own component,
// whose data come from "PCA_Data.mtx" in the run folder.
#include <exception>

#include "EditorPages.h"
#include "Forms.h"
#include <tesmora/PCAWizard.h>
#include "PageControls.h"

namespace Tesmora {

class TfrmShowPCAWizard : public TfrmBasic {
public:
    explicit TfrmShowPCAWizard(QWidget* AOwner);

    TfrmPCAWiz* Wizard;
};

namespace {
const TRegisterForm<TfrmShowPCAWizard> Registration("TfrmShowPCAWizard");
}  // namespace

TfrmShowPCAWizard::TfrmShowPCAWizard(QWidget* AOwner) : TfrmBasic(AOwner) {
    Memo1->setFixedHeight(113);
    SetDescription({"Principal Component Analysis (PCA)", "", "PCA can be done with only one procedure call :",
                    "PCA(Data,PrinCom,EigValues,ZScores,VarPercent);",
                    "This form demonstrates how you can use basic and advanced  Statistics procedures. In this "
                    "case PCA data is pre-loaded. But you can test this with your data - just press the \"Edit\"  "
                    "button..."});
    // The wizard lives in the page, without a border and without its Cancel button: it goes when
    // the page goes.
    Wizard = new TfrmPCAWiz(Panel1);
    EmbedWizard(*this, *Wizard);
    // Without its file the wizard starts without data, and the page says why.
    try {
        TMtx Data;
        Data.LoadFromFile("PCA_Data.mtx");
        Wizard->MtxPCA.SetData(Data);
    } catch (const std::exception& E) {
        SayDataProblem(*this, DataFileProblem("PCA_Data.mtx", E));
    }
    Wizard->show();
}

}  // namespace Tesmora
