// The unit as a whole: every component class is registered by name and created from a stream,
// several components held by one owner stream together, and the fuzz seeds and kept inputs of
// the component-stream target behave as its checks require.
#include <tesmora/StatTools.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <tesmora/ClassRegistry.h>
#include <tesmora/Math387.h>
#include "ComponentTestSupport.h"
#include <tesmora/Optimization.h>
#include "fuzz/StatToolsFuzzChecks.h"

namespace Tesmora {
namespace {

using namespace Testing;

TEST(StatTools, EveryComponentIsRegisteredAndReadsFromItsDefaults) {
    for (const char* Name : {"TMtxHypothesisTest", "TMtxMulLinReg", "TMtxNonLinReg", "TMtxAnova", "TMtxPCA"}) {
        ASSERT_TRUE(IsClassRegistered(Name)) << Name;
        const std::unique_ptr<TComponent> C = CreateComponent(Name);
        EXPECT_EQ(C->ClassName(), Name);
        const std::unique_ptr<TComponent> Back = ComponentFromText(ComponentToText(*C));
        EXPECT_EQ(Back->ClassName(), Name);
        // The setters that ran while reading leave Dirty as the stream has it; that no results
        // exist after a read is what Computed says.
        EXPECT_TRUE(StoredDifferences(*Back, *C).empty()) << Name;
        EXPECT_FALSE(static_cast<const TMtxStatBase&>(*Back).Dirty()) << Name;
        EXPECT_FALSE(static_cast<const TMtxStatBase&>(*Back).Computed()) << Name;
    }
}

// Ranged settings are refused at the setter, in the library's words, and the refused value
// changes nothing (neither the setting nor Dirty).
TEST(StatTools, OutOfRangeSettingsAreRefusedAtTheSetter) {
    const char* const AlphaMessage = "SetAlpha: (Alpha<=0) or (Alpha>=1)";
    struct TCase {
        const char* Name;
        std::function<void()> Set;
        std::string Message;
    };
    TMtxMulLinReg Reg;
    TMtxHypothesisTest HypTest;
    TMtxAnova Anova;
    TMtxPCA PCA;
    TMtxNonLinReg NonLin;
    const TCase Cases[] = {
        {"regression Alpha 1.5", [&] { Reg.SetAlpha(1.5); }, AlphaMessage},
        {"regression Alpha 2", [&] { Reg.SetAlpha(2); }, AlphaMessage},
        {"regression Alpha 0", [&] { Reg.SetAlpha(0); }, AlphaMessage},
        {"regression Alpha 1", [&] { Reg.SetAlpha(1); }, AlphaMessage},
        {"regression Alpha NaN", [&] { Reg.SetAlpha(NAN); }, AlphaMessage},
        {"test Alpha -0.1", [&] { HypTest.SetAlpha(-0.1); }, AlphaMessage},
        {"test Alpha NaN", [&] { HypTest.SetAlpha(NAN); }, AlphaMessage},
        {"test Sigma -1", [&] { HypTest.SetSigma(-1); }, "SetSigma: (Sigma<0) or (Sigma=INF) or (Sigma=NAN)"},
        {"test Sigma INF", [&] { HypTest.SetSigma(INF); }, "SetSigma: (Sigma<0) or (Sigma=INF) or (Sigma=NAN)"},
        {"test Sigma NaN", [&] { HypTest.SetSigma(NAN); }, "SetSigma: (Sigma<0) or (Sigma=INF) or (Sigma=NAN)"},
        {"test type 3", [&] { HypTest.SetHypothesisType(static_cast<THypothesisType>(3)); },
         "SetHypothesisType: HypothesisType out of range"},
        {"ANOVA Alpha 1.5", [&] { Anova.SetAlpha(1.5); }, AlphaMessage},
        {"nonlinear MaxIteration -1", [&] { NonLin.SetMaxIteration(-1); }, "SetMaxIteration: MaxIteration < 0"},
        {"nonlinear Tolerance -1", [&] { NonLin.SetTolerance(-1); }, "SetTolerance: (Tolerance<0) or (Tolerance=NAN)"},
        {"nonlinear Tolerance NaN", [&] { NonLin.SetTolerance(NAN); }, "SetTolerance: (Tolerance<0) or (Tolerance=NAN)"},
        {"nonlinear DeriveEPS 0", [&] { NonLin.SetDeriveEPS(0); }, "SetDeriveEPS: (DeriveEPS<=0) or (DeriveEPS>=1)"},
        {"nonlinear DeriveEPS NaN", [&] { NonLin.SetDeriveEPS(NAN); }, "SetDeriveEPS: (DeriveEPS<=0) or (DeriveEPS>=1)"},
        {"nonlinear method 9", [&] { NonLin.SetOptMethod(static_cast<TOptMethod>(9)); }, "SetOptMethod: OptMethod out of range"},
    };
    const std::string Before = ComponentToText(Reg) + ComponentToText(HypTest) + ComponentToText(Anova) +
                               ComponentToText(PCA) + ComponentToText(NonLin);
    for (const TCase& C : Cases) EXPECT_EQ(RaisedMessage(C.Set), C.Message) << C.Name;
    EXPECT_EQ(ComponentToText(Reg) + ComponentToText(HypTest) + ComponentToText(Anova) + ComponentToText(PCA) +
                  ComponentToText(NonLin),
              Before);
    // The edges that are in range still store.
    Reg.SetAlpha(1e-300);
    HypTest.SetSigma(0);
    NonLin.SetMaxIteration(0);
    NonLin.SetTolerance(0);
    EXPECT_EQ(Reg.Alpha(), 1e-300);
}

// A stream read and written again is the text it was: the data setters that run while reading
// leave the stored Dirty alone, whichever it is and wherever it stands.
TEST(StatTools, AStreamReadAndWrittenAgainKeepsItsDirty) {
    TMtxMulLinReg Reg;
    Reg.SetA(Mtx(3, 1, {1, 2, 3}));
    Reg.SetY(Vec({2, 4, 7}));
    Reg.SetAlpha(0.1);
    Reg.Recalc();  // Dirty False, data and a setting stored
    const std::string Clean = ComponentToText(Reg);
    EXPECT_EQ(ComponentToText(*ComponentFromText(Clean)), Clean);
    Reg.SetAlpha(0.2);  // Dirty True
    const std::string Stale = ComponentToText(Reg);
    ASSERT_NE(Stale.find("Dirty = True"), std::string::npos);
    const std::unique_ptr<TComponent> Back = ComponentFromText(Stale);
    EXPECT_EQ(ComponentToText(*Back), Stale);
    EXPECT_TRUE(static_cast<const TMtxStatBase&>(*Back).Dirty());
}

TEST(StatTools, OwnerStreamsItsComponentsTogether) {
    TComponent Form;
    Form.SetName("Form1");
    auto* HypTest = new TMtxHypothesisTest(&Form);
    HypTest->SetName("Test1");
    HypTest->SetDataVec1(Vec({1, 2, 3, 4, 5}));
    HypTest->SetSigma(1);
    HypTest->SetAutoUpdate(true);
    auto* Anova = new TMtxAnova(&Form);
    Anova->SetName("Anova1");
    Anova->SetData(Mtx(3, 2, {1, 2, 3, 4, 5, 7}));
    const std::unique_ptr<TComponent> Back = ComponentFromText(ComponentToText(Form));
    ASSERT_EQ(Back->ComponentCount(), 2);
    auto* T = dynamic_cast<TMtxHypothesisTest*>(Back->FindComponent("Test1"));
    auto* A = dynamic_cast<TMtxAnova*>(Back->FindComponent("Anova1"));
    ASSERT_TRUE(T && A);
    EXPECT_EQ(T->Owner(), Back.get());
    EXPECT_EQ(T->Significance(), HypTest->Significance()) << "recomputed by Loaded";
    EXPECT_TRUE(StoredDifferences(*A, *Anova).empty());
}

// The fuzz target's seeds and every input it ever failed on, through the target's own check
// (read, write, read back, recompute both). The seeds are saved streams: each one reads.
TEST(StatTools, FuzzSeedsAndKeptInputsBehave) {
    const std::filesystem::path Root = std::filesystem::path(TESMORA_TEST_DATA) / "..";
    const std::filesystem::path Kept = Root / "data" / "fuzz" / "component_stream";
    const std::filesystem::path Seeds = Root / ".." / "fuzz" / "corpus" / "component_stream";
    std::set<std::string> SeedClasses;
    for (const auto& Dir : {Kept, Seeds}) {
        if (!std::filesystem::is_directory(Dir)) continue;
        for (const auto& Entry : std::filesystem::directory_iterator(Dir)) {
            std::ifstream In(Entry.path(), std::ios::binary);
            const std::string Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
            EXPECT_EQ(FuzzChecks::CheckStatToolsStream(reinterpret_cast<const std::uint8_t*>(Data.data()), Data.size()), "")
                << Entry.path();
            if (Dir != Seeds) continue;
            try {
                const std::unique_ptr<TComponent> C = ComponentFromText(Data);
                SeedClasses.insert(C->ClassName());
                for (int i = 0; i < C->ComponentCount(); ++i) SeedClasses.insert(C->Components(i)->ClassName());
            } catch (const Exception& E) {
                ADD_FAILURE() << Entry.path() << " does not read: " << E.what();
            }
        }
    }
    GradEPS = DefaultGradEPS;
    for (const char* Name : {"TMtxHypothesisTest", "TMtxMulLinReg", "TMtxNonLinReg", "TMtxAnova", "TMtxPCA"})
        EXPECT_EQ(SeedClasses.count(Name), 1u) << "no seed holds a " << Name;
}

}  // namespace
}  // namespace Tesmora
