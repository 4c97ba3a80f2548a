// The quick-start page: a short tutorial on multiple linear regression with the component.
#include "Forms.h"
#include "InfoPages.h"

#include <QVBoxLayout>

namespace Tesmora {

namespace {
const TRegisterForm<TfrmQuickStart> Registration("TfrmQuickStart");

constexpr char Tutorial[] = R"(Doing multiple linear regression
---------------------------------------------------------------

1) Make the libraries available to your program: link it with
   Tesmora::PellaroTools (which brings the components, Korrib and
   Pellaro along) and include "StatTools.h", "StatMulLinRegEditor.h"
   and "PellaroEdit.h".

2) Put a TMtxMulLinReg component (say a member MtxMulLinReg of your
   window) and a button on your window.

3) Open the component's editor with one call:

     MulLinRegEdit(MtxMulLinReg, "Regression");

4) Define Y, A and optionally Weights, either in the editor's grids
   or at run time (MtxMulLinReg.SetY and MtxMulLinReg.SetA), and
   close the editor.

5) In the button's click handler recalculate the component and show
   the regression coefficients:

     MtxMulLinReg.Recalc();
     TVec B;
     B.Copy(MtxMulLinReg.RegressResult()->B());
     ViewValues(B, "Regression coefficients", true, false);

   (the vector viewer opens modally and does not stay on top).

Other thing to try:

- Read YCalc() and Residuals() from the component's RegressResult()
  and plot them with DrawValues.
- Copy Y and A from a spreadsheet, paste them into the vector and
  matrix viewer (ViewValues, Edit > Paste) and give them to the
  component with SetY and SetA.
- Load Y and A from a text file: read it into a TStringList
  (LoadFromFile) and convert it with TMtx::StringsToValues (for Y,
  then TVec::CopyMtx).
)";
}  // namespace

TfrmQuickStart::TfrmQuickStart(QWidget* AOwner) : QWidget(AOwner) {
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPixelSize(13);
    Memo1->setFont(Font);
    Memo1->setPlainText(QString::fromUtf8(Tutorial));
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Memo1);
}

}  // namespace Tesmora
