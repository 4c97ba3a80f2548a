// Two-sample tests: do two samples come from the same population?
//
// Sample 1 holds 40 values about 5 with standard deviation 1, sample 2 holds 30 values about
// 5 + shift with standard deviation 2 (normal quantiles of evenly spaced probabilities, so the
// page shows the same numbers every time). "Recalculate" runs four tests on them at the level
// 1 − Alpha and lists each test's statistic, significance and decision:
//     tTest2(X, Y, Result, Signif, ConfInt);                 // Welch: the variances may differ
//     tTest2(X, Y, Result, Signif, ConfInt, true);           // pooled variance
//     MannWhitney(X, Y, W, Result, Signif);                  // ranks only: no normality needed
//     KSTest2(X, Y, D, Signif);                              // any difference of the distributions
// With the default shift 0.8 the two t tests disagree at 5 %: the pooled one takes one common
// spread for both samples, too small for the mean of the smaller, wider sample 2, and rejects;
// Welch's does not.
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

#include "Basic.h"
#include "Forms.h"
#include "PageControls.h"
#include <tesmora/Probabilities.h>
#include <tesmora/Statistics.h>
#include <tesmora/StringGridView.h>
#include <tesmora/NumberFormat.h>

namespace Tesmora {

class TfrmTwoSample : public TfrmBasic {
public:
    explicit TfrmTwoSample(QWidget* AOwner);

    QLineEdit* EditShift;
    QLineEdit* EditAlpha;
    QPushButton* ButtonRecalc;  // "Recalculate"
    TStringGridView* StringGrid1;
    TVec X, Y;

    void Recalculate();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    bool FShown = false;
};

namespace {
const TRegisterForm<TfrmTwoSample> Registration("TfrmTwoSample");

// n normal quantiles of the probabilities (i + ½)/n, in an order that is not sorted.
TVec Sample(int n, double Mean, double Sigma) {
    TVec v;
    v.Size(n, false);
    for (int i = 0; i < n; ++i) {
        const int k = (i * 7) % n;  // 7 is prime to both sizes used: a permutation
        v.Values()[i] = NormalCDFInv((k + 0.5) / n, Mean, Sigma);
    }
    return v;
}

std::string Decision(THypothesisResult R) {
    return R == hrReject ? "different" : R == hrNotReject ? "not different" : "no decision";
}
}  // namespace

TfrmTwoSample::TfrmTwoSample(QWidget* AOwner) : TfrmBasic(AOwner) {
    Memo1->setFixedHeight(80);
    SetDescription({"Two-sample tests: Welch's and the pooled t test, the Mann-Whitney rank-sum test and the "
                    "two-sample Kolmogorov-Smirnov test, each in one call (see the code).",
                    "Sample 1: 40 values about 5 (deviation 1); sample 2: 30 values about 5 + shift (deviation 2). "
                    "Change the shift or Alpha and press \"Recalculate\"."});
    auto* Top = new QHBoxLayout;
    Top->addWidget(new QLabel(QStringLiteral("Shift of sample 2 : "), Panel1));
    EditShift = new QLineEdit(QStringLiteral("0.8"), Panel1);
    EditShift->setObjectName(QStringLiteral("EditShift"));
    EditShift->setFixedWidth(70);
    Top->addWidget(EditShift);
    Top->addSpacing(12);
    Top->addWidget(new QLabel(QStringLiteral("Alpha : "), Panel1));
    EditAlpha = new QLineEdit(QStringLiteral("0.05"), Panel1);
    EditAlpha->setObjectName(QStringLiteral("EditAlpha"));
    EditAlpha->setFixedWidth(70);
    Top->addWidget(EditAlpha);
    Top->addSpacing(12);
    ButtonRecalc = new QPushButton(QStringLiteral("Recalculate"), Panel1);
    ButtonRecalc->setObjectName(QStringLiteral("ButtonRecalc"));
    Top->addWidget(ButtonRecalc);
    Top->addStretch(1);

    StringGrid1 = new TStringGridView(Panel1);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    StringGrid1->Grid().SetSize(5, 5).SetFixedRows(1).SetFixedCols(0);

    auto* Layout = new QVBoxLayout(Panel1);
    Layout->addLayout(Top);
    Layout->addWidget(StringGrid1, 1);
    connect(ButtonRecalc, &QPushButton::clicked, this, Handler([this] { Recalculate(); }));
}

void TfrmTwoSample::showEvent(QShowEvent* Event) {
    TfrmBasic::showEvent(Event);
    if (FShown) return;
    FShown = true;
    RunGuarded([this] { Recalculate(); });
}

void TfrmTwoSample::Recalculate() {
    const double Shift = TextToFloat(EditShift->text());
    const double Alpha = TextToFloat(EditAlpha->text());
    X = Sample(40, 5, 1);
    Y = Sample(30, 5 + Shift, 2);
    TStringGrid& G = StringGrid1->Grid();
    G.BeginUpdate();
    const char* const Header[] = {"Test", "Statistic", "Value", "Significance", "Samples are"};
    for (int c = 0; c < 5; ++c) G.SetCell(c, 0, Header[c]);
    auto Row = [&](int r, const char* Name, const char* Stat, double Value, double P, THypothesisResult R) {
        G.SetCell(0, r, Name);
        G.SetCell(1, r, Stat);
        G.SetCell(2, r, FormatFloat("0.0000", Value));
        G.SetCell(3, r, FormatFloat("0.00000", P));
        G.SetCell(4, r, Decision(R));
    };
    THypothesisResult R;
    double P, Stat;
    std::array<double, 2> Ci{};
    tTest2(X, Y, R, P, Ci, false, htTwoTailed, Alpha);
    Row(1, "Welch t test", "mean difference", X.Mean() - Y.Mean(), P, R);
    tTest2(X, Y, R, P, Ci, true, htTwoTailed, Alpha);
    Row(2, "Pooled t test", "mean difference", X.Mean() - Y.Mean(), P, R);
    MannWhitney(X, Y, Stat, R, P, htTwoTailed, Alpha);
    Row(3, "Mann-Whitney", "W", Stat, P, R);
    KSTest2(X, Y, Stat, P);
    Row(4, "Kolmogorov-Smirnov", "D", Stat, P, P <= Alpha ? hrReject : hrNotReject);
    G.EndUpdate();
}

}  // namespace Tesmora
