#include <tesmora/StatTools.h>

#include <tesmora/ClassRegistry.h>

namespace Tesmora {

void RegisterStatTools() {
    RegisterClass<TMtxHypothesisTest>();
    RegisterClass<TMtxMulLinReg>();
    RegisterClass<TMtxNonLinReg>();
    RegisterClass<TMtxAnova>();
    RegisterClass<TMtxPCA>();
}

namespace {
// Start-up registration, so that a stream naming a component class reads without further setup.
const bool Registered = (RegisterStatTools(), true);
}  // namespace

}  // namespace Tesmora
