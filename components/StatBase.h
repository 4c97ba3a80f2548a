// The frame shared by the analysis components.
//
// A component owns its input and result objects; a data setter copies the values in (it never
// adopts the object handed to it) and never recomputes. Dirty tells that the results may not
// match the inputs: every parameter setter sets it to "the value changed", Recalc clears it, and
// its own setter just stores. With AutoUpdate, a changed scalar parameter recomputes at once,
// except while the component is being loaded from a stream; Loaded then recomputes once.
// Errors of the analyses propagate out of Recalc and so out of the setter or Loaded that
// triggered it; the other properties keep their values.
#pragma once

#include "Component.h"
#include "TesmoraExport.h"

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// The frame of the analysis components: owned data copies, Dirty, AutoUpdate, Recalc and Loaded.
class TMtxStatBase : public TComponent {
public:
    using TComponent::TComponent;

    bool Dirty() const noexcept { return FDirty; }
    void SetDirty(bool Value) noexcept { FDirty = Value; }
    bool AutoUpdate() const noexcept { return FAutoUpdate; }
    /// Stores; when True and not loading, recomputes.
    void SetAutoUpdate(bool Value);

    /// Computes every result from the current inputs and clears Dirty.
    virtual void Recalc() = 0;
    /// Ends loading, then recomputes when AutoUpdate is set.
    void Loaded() override;

protected:
    /// Assign copies AutoUpdate without the recomputation its setter would start.
    void StoreAutoUpdate(bool Value) noexcept { FAutoUpdate = Value; }
    /// Dirty := changed; store. Returns whether the value changed.
    template <class V>
    bool ChangeParameter(V& Field, const V& Value) {
        const bool Changed = Field != Value;
        FDirty = Changed;
        Field = Value;
        return Changed;
    }
    /// The scalar pattern: Dirty := changed; store; recompute when changed, AutoUpdate is set and
    /// the component is not loading.
    template <class V>
    void SetParameter(V& Field, const V& Value) {
        if (ChangeParameter(Field, Value) && FAutoUpdate && !Loading()) Recalc();
    }
    /// The data pattern: copy the values into the owned object; Dirty := (given object is not the
    /// owned one). Never recomputes.
    template <class D>
    void SetDataObject(D& Owned, const D& Given) {
        if (&Owned != &Given) Owned.Assign(Given);
        FDirty = &Owned != &Given;
    }

private:
    bool FDirty = false;
    bool FAutoUpdate = false;
};

}  // namespace Tesmora

TESMORA_EXPORT_END
