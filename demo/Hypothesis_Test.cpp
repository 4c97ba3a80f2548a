// Hypothesis testing editor: the editor of the hypothesis-test component, placed in the page.
//
// The page makes two samples of 50 normal values, about 5 and about 3 (standard deviation 0.2),
// gives them to its TMtxHypothesisTest with the hypothesised mean 5 and sigma 0.2, and shows the
// component's editor in its working area. Everything else happens in the editor: pick a method
// and a hypothesis type, change the data or the parameters, press "Recalculate".
//
// The same editor opens as a window of its own with one call:
//     HypothesisTestEdit(MtxHypTest, "Hypothesis test");
#include "EditorPages.h"
#include "Forms.h"

namespace Tesmora {

namespace {
const TRegisterForm<TfrmHypTest> Registration("TfrmHypTest");
}  // namespace

TfrmHypTest::TfrmHypTest(QWidget* AOwner) : TfrmBasic(AOwner) {
    Memo1->setFixedHeight(65);
    SetDescription({"Ready-to use hypothesis testing editor can be invoked with a single  procedure call (see the "
                    "code) or simply by dropping a TMtxHypothesisTest  component on the form and then double "
                    "clicking on it.",
                    "Try changing data, hypothesis type and hypothesis method..."});

    TVec Data1, Data2;
    Data1.Size(50, false);
    Data1.RandGauss(5, 0.2);
    Data2.Size(50, false);
    Data2.RandGauss(3, 0.2);
    MtxHypTest.SetDataVec1(Data1);
    MtxHypTest.SetDataVec2(Data2);
    MtxHypTest.SetMean(5);
    MtxHypTest.SetSigma(0.2);

    FEditor = new THypothesisTestEditor(this);
    EmbedEditor(*this, *FEditor);
    FEditor->SetTest(MtxHypTest);
    FEditor->show();
}

// The editor goes first: it refers to the component, which the page's members take along.
TfrmHypTest::~TfrmHypTest() { delete FEditor.data(); }

}  // namespace Tesmora
