// The unit as a whole: every component class is registered by name and created from a stream,
// several components held by one owner stream together, and the fuzz seeds and kept inputs of
// the component-stream target behave as its checks require.
#include "StatTools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "ClassRegistry.h"
#include "ComponentTestSupport.h"
#include "Optimization.h"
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
        // the data setters ran while reading: results are not streamed, so they are not current
        EXPECT_EQ(StoredDifferences(*Back, *C), (std::vector<std::string>{"Dirty"})) << Name;
        EXPECT_TRUE(static_cast<const TMtxStatBase&>(*Back).Dirty()) << Name;
    }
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
