// The pages that embed the PCA and regression wizards: the wizard fills the page without its
// Cancel button, lives as long as the page, and starts on the run folder's data files.
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>

#include "Basic.h"
#include <tesmora/MulLinRegWizard.h>
#include <tesmora/PCAWizard.h>
#include "VelmoraTest.h"

namespace Tesmora {
namespace {

using Testing::VelmoraTest;

// The wizard the page holds (the wizards have no meta-object of their own, so findChildren
// cannot tell them from other widgets).
template <class TWizard>
TWizard* EmbeddedWizard(QWidget* Page) {
    for (QWidget* Child : Page->findChildren<QWidget*>())
        if (auto* Wizard = dynamic_cast<TWizard*>(Child)) return Wizard;
    return nullptr;
}

std::unique_ptr<QWidget> OpenPage(const char* Class) {
    std::unique_ptr<QWidget> Page(GetFormClass(Class).Create(nullptr));
    Page->resize(560, 520);
    Page->show();
    QApplication::processEvents();
    return Page;
}

bool SameValues(const TVec& U, const TVec& V) {
    return U.Length() == V.Length() && U.Complex() == V.Complex() &&
           std::equal(U.Values(), U.Values() + U.DoubleCount(), V.Values());
}
bool SameValues(const TMtx& U, const TMtx& V) {
    return U.Rows() == V.Rows() && U.Cols() == V.Cols() && U.Complex() == V.Complex() &&
           std::equal(U.Values1D(), U.Values1D() + U.DoubleCount(), V.Values1D());
}

template <class TWizard>
void ExpectEmbedded(QWidget* Page, TWizard* Wizard) {
    ASSERT_NE(Wizard, nullptr);
    auto* Basic = dynamic_cast<TfrmBasic*>(Page);
    ASSERT_NE(Basic, nullptr);
    EXPECT_FALSE(Wizard->isWindow());
    EXPECT_EQ(Wizard->parentWidget(), Basic->Panel1);
    EXPECT_EQ(Wizard->geometry(), Basic->Panel1->rect());
    EXPECT_TRUE(Wizard->isVisible());
    EXPECT_FALSE(Wizard->btnCancel->isVisible());
    EXPECT_TRUE(Wizard->btnNext->isVisible());
}

TEST_F(VelmoraTest, WizardPagesEmbedTheirWizardWithTheRunFoldersData) {
    TMtx PCAData, A;
    TVec Y;
    PCAData.LoadFromFile("PCA_Data.mtx");
    A.LoadFromFile("MulLinReg_A.mtx");
    Y.LoadFromFile("MulLinReg_Y.vec");
    {
        auto Page = OpenPage("TfrmShowPCAWizard");
        auto* Wizard = EmbeddedWizard<TfrmPCAWiz>(Page.get());
        ExpectEmbedded(Page.get(), Wizard);
        EXPECT_TRUE(SameValues(Wizard->MtxPCA.Data(), PCAData));
        QPointer<QWidget> Alive(Wizard);
        Page.reset();
        EXPECT_TRUE(Alive.isNull()) << "the wizard outlived its page";
    }
    {
        auto Page = OpenPage("TfrmShowMLRWizard");
        auto* Wizard = EmbeddedWizard<TfrmMulLinRegWiz>(Page.get());
        ExpectEmbedded(Page.get(), Wizard);
        EXPECT_TRUE(SameValues(Wizard->MtxMulLinReg.Y(), Y));
        EXPECT_TRUE(SameValues(Wizard->MtxMulLinReg.A(), A));
        EXPECT_TRUE(Wizard->btnNext->isEnabled()) << "the run folder's system is a valid one";
    }
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// The observations are read first: a design without them is skipped, a missing design keeps them.
TEST_F(VelmoraTest, RegressionWizardPageReadsTheDesignOnlyAfterTheObservations) {
    TMtx A;
    TVec Y;
    A.LoadFromFile("MulLinReg_A.mtx");
    Y.LoadFromFile("MulLinReg_Y.vec");
    struct TCase {
        const char* Name;
        bool WithY, WithA;
        int YLength, ARows;
    };
    const TCase Cases[] = {
        {"only the design", false, true, 0, 0},
        {"only the observations", true, false, Y.Length(), 0},
        {"neither", false, false, 0, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        QTemporaryDir Folder;
        ASSERT_TRUE(QDir::setCurrent(Folder.path()));
        if (C.WithY) Y.SaveToFile("MulLinReg_Y.vec");
        if (C.WithA) A.SaveToFile("MulLinReg_A.mtx");
        auto Page = OpenPage("TfrmShowMLRWizard");
        auto* Wizard = EmbeddedWizard<TfrmMulLinRegWiz>(Page.get());
        ASSERT_NE(Wizard, nullptr);
        EXPECT_EQ(Wizard->MtxMulLinReg.Y().Length(), C.YLength);
        EXPECT_EQ(Wizard->MtxMulLinReg.A().Rows(), C.ARows);
        EXPECT_FALSE(Wizard->btnNext->isEnabled()) << "no system to solve";
        Page.reset();
        ASSERT_TRUE(QDir::setCurrent(Testing::RunFolder()));
    }
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

}  // namespace
}  // namespace Tesmora
