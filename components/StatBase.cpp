#include <tesmora/StatBase.h>

namespace Tesmora {

void TMtxStatBase::SetAutoUpdate(bool Value) {
    FAutoUpdate = Value;
    if (Value && !Loading()) Recalc();
}

void TMtxStatBase::Loaded() {
    TComponent::Loaded();
    if (FAutoUpdate) Recalc();
}

}  // namespace Tesmora
