// Components, persistent assignment and the class registry: ownership, names, loading state,
// the assignment error and creation by name.
#include <tesmora/Component.h>

#include <gtest/gtest.h>

#include <tesmora/ClassRegistry.h>
#include "TestSupport.h"
#include "fuzz/ComponentFuzzChecks.h"

namespace Tesmora {
namespace {

using FuzzChecks::TProbeSettings;
using FuzzChecks::TStreamProbe;
using Testing::RaisedMessage;

// Reports its destruction, so a test can see who freed it.
class TWatched : public TComponent {
public:
    TWatched(TComponent* AOwner, int& Destroyed) : TComponent(AOwner), FDestroyed(Destroyed) {}
    ~TWatched() override { ++FDestroyed; }

private:
    int& FDestroyed;
};

TEST(Component, OwnerFreesWhatItOwnsAndChildLeavesOwnerWhenFreedFirst) {
    int Destroyed = 0;
    auto* Owner = new TComponent;
    auto* A = new TWatched(Owner, Destroyed);
    auto* B = new TWatched(Owner, Destroyed);
    new TWatched(A, Destroyed);  // owned by A, freed with it
    EXPECT_EQ(Owner->ComponentCount(), 2);
    EXPECT_EQ(A->Owner(), Owner);
    delete B;
    EXPECT_EQ(Destroyed, 1);
    EXPECT_EQ(Owner->ComponentCount(), 1);
    EXPECT_EQ(Owner->Components(0), A);
    EXPECT_EQ(RaisedMessage([&] { Owner->Components(1); }), "List index out of bounds (1)");
    delete Owner;
    EXPECT_EQ(Destroyed, 3);
}

TEST(Component, InsertMovesOwnershipAndRemoveGivesItBack) {
    TComponent First;
    TComponent Second;
    auto* C = new TComponent(&First);
    Second.InsertComponent(C);
    EXPECT_EQ(First.ComponentCount(), 0);
    EXPECT_EQ(C->Owner(), &Second);
    Second.RemoveComponent(C);
    EXPECT_EQ(C->Owner(), nullptr);
    EXPECT_EQ(Second.ComponentCount(), 0);
    // a component cannot end up owning itself
    EXPECT_EQ(RaisedMessage([&] { C->InsertComponent(C); }), "A component cannot own itself");
    auto* Child = new TComponent(C);
    EXPECT_EQ(RaisedMessage([&] { Child->InsertComponent(C); }), "A component cannot own itself");
    delete C;
}

TEST(Component, NamesAreIdentifiersUniqueAmongSiblings) {
    TComponent Owner;
    auto* A = new TComponent(&Owner);
    auto* B = new TComponent(&Owner);
    A->SetName("Anova1");
    EXPECT_EQ(Owner.FindComponent("ANOVA1"), A);
    EXPECT_EQ(Owner.FindComponent("Other"), nullptr);
    EXPECT_EQ(RaisedMessage([&] { B->SetName("anova1"); }), "A component named anova1 already exists");
    for (const char* Bad : {"1x", "a b", "a.b", "é"})
        EXPECT_EQ(RaisedMessage([&] { B->SetName(Bad); }), "'" + std::string(Bad) + "' is not a valid component name");
    EXPECT_EQ(B->Name(), "");
    B->SetName("_b2");
    A->SetName("Anova1");  // its own name again
    // a named component cannot join an owner that has the name already
    auto* Stray = new TComponent;
    Stray->SetName("_B2");
    EXPECT_EQ(RaisedMessage([&] { Owner.InsertComponent(Stray); }), "A component named _B2 already exists");
    delete Stray;
}

TEST(Component, LoadingStateEndsWithLoaded) {
    TStreamProbe P;
    EXPECT_FALSE(P.Loading());
    P.BeginLoading();
    EXPECT_TRUE(P.Loading());
    P.Loaded();
    EXPECT_FALSE(P.Loading());
    EXPECT_EQ(P.LoadedCalls, 1);
}

TEST(Persistent, AssignOfAnUnsupportedPairNamesBothClasses) {
    TStreamProbe Probe;
    TProbeSettings Settings;
    EXPECT_EQ(RaisedMessage([&] { Settings.Assign(Probe); }), "Cannot assign a TStreamProbe to a TProbeSettings");
    EXPECT_EQ(RaisedMessage([&] { Probe.Assign(Settings); }), "Cannot assign a TProbeSettings to a TStreamProbe");
}

TEST(ClassRegistry, CreatesByNameAndRejectsUnknownAndClashingNames) {
    FuzzChecks::RegisterProbe();
    FuzzChecks::RegisterProbe();  // twice is harmless
    EXPECT_TRUE(IsClassRegistered("tstreamprobe"));
    const std::unique_ptr<TComponent> C = CreateComponent("TStreamProbe");
    EXPECT_EQ(C->ClassName(), "TStreamProbe");
    EXPECT_NE(dynamic_cast<TStreamProbe*>(C.get()), nullptr);
    EXPECT_EQ(RaisedMessage([] { CreateComponent("TNoSuchThing"); }), "Class TNoSuchThing not found");
    EXPECT_EQ(CreateComponent("TComponent")->ClassName(), "TComponent");  // the owner of a stream of several
    EXPECT_EQ(RaisedMessage([] { RegisterClass("TStreamProbe", typeid(TComponent), [] { return std::make_unique<TComponent>(); }); }),
              "A class named TStreamProbe already exists");
    RegisterClass("TTemporary", typeid(TComponent), [] { return std::make_unique<TComponent>(); });
    EXPECT_TRUE(IsClassRegistered("TTemporary"));
    UnRegisterClass("TTemporary");
    EXPECT_FALSE(IsClassRegistered("TTemporary"));
}

}  // namespace
}  // namespace Tesmora
