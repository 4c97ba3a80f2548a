// The frame shared by the analysis components.
//
// A component owns its input and result objects; a data setter copies the values in (it never
// adopts the object handed to it) and never recomputes. Dirty tells that the results may not
// match the inputs: every parameter setter sets it to "the value changed", Recalc clears it, and
// its own setter just stores. While a stream is read the setters leave Dirty alone: it is the
// stream's own property, so a stream read and written again carries the Dirty it had. With AutoUpdate, a changed scalar parameter recomputes at once,
// except while the component is being loaded from a stream; Loaded then recomputes once.
// Errors of the analyses propagate out of Recalc and so out of the setter or Loaded that
// triggered it; the other properties keep their values.
#pragma once

#include <tesmora/Component.h>
#include <tesmora/Math387.h>
#include <tesmora/TesmoraExport.h>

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
    /// Whether the results come from a Recalc that finished (false for a new component, for one
    /// only assigned or read from a stream, and for one whose Recalc had nothing to work on), so
    /// a report can say "not computed" instead of showing zeros as results.
    bool Computed() const noexcept { return FComputed; }
    /// Ends loading, then recomputes when AutoUpdate is set.
    void Loaded() override;

protected:
    /// A setter's range check: raises Message unless Valid, before anything changes, so a refused
    /// value leaves the component (and Dirty) as it was.
    static void CheckSetting(bool Valid, const char* Message) {
        if (!Valid) ERaise(Message);
    }
    /// The level of a test or an interval: inside (0, 1); NaN is refused as well.
    static void CheckAlpha(double Value) { CheckSetting(Value > 0 && Value < 1, "SetAlpha: (Alpha<=0) or (Alpha>=1)"); }
    /// The end of a Recalc that computed the results: clears Dirty and marks them computed.
    void MarkComputed() noexcept {
        FDirty = false;
        FComputed = true;
    }
    /// Assign copies AutoUpdate without the recomputation its setter would start.
    void StoreAutoUpdate(bool Value) noexcept { FAutoUpdate = Value; }
    /// Dirty := changed; store. Returns whether the value changed.
    template <class V>
    bool ChangeParameter(V& Field, const V& Value) {
        const bool Changed = Field != Value;
        if (!Loading()) FDirty = Changed;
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
    /// owned one), except while loading. Never recomputes.
    template <class D>
    void SetDataObject(D& Owned, const D& Given) {
        if (&Owned != &Given) Owned.Assign(Given);
        if (!Loading()) FDirty = &Owned != &Given;
    }

private:
    bool FDirty = false;
    bool FAutoUpdate = false;
    bool FComputed = false;
};

}  // namespace Tesmora

TESMORA_EXPORT_END
