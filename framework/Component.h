// Components: named persistent objects that own other components and know when they are being
// loaded from a stream.
//
// An owner frees the components it owns when it is destroyed; a component destroyed first leaves
// its owner's list. A component with an owner must therefore be created with new (or handed to
// the owner with InsertComponent) and never deleted through any other path than its owner or an
// explicit delete.
//
// Loading: a reader calls BeginLoading, applies the streamed properties through their setters and
// then calls Loaded, which ends the loading state. Setters that would do work at once (recompute,
// redraw) check Loading() and leave that work to Loaded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <tesmora/Persistent.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// A named object with an owner that frees what it owns, and the loading state of the component streams.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    ~TComponent() override;

    std::string ClassName() const override { return "TComponent"; }
    const TPropertyList& Properties() const override;

    // ---------------------------------------------------------------- identity
    const std::string& Name() const noexcept { return FName; }
    /// An identifier (letter or underscore, then letters, digits, underscores) or empty; unique
    /// among the owner's components, without regard to case. Raises "'\<Name\>' is not a valid
    /// component name" and "A component named \<Name\> already exists".
    ///@{
    void SetName(const std::string& Value);
    int Tag() const noexcept { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    ///@}

    // ---------------------------------------------------------------- ownership
    TComponent* Owner() const noexcept { return FOwner; }
    int ComponentCount() const noexcept { return static_cast<int>(FComponents.size()); }
    /// Index outside 0..ComponentCount-1 raises "List index out of bounds (\<Index\>)".
    TComponent* Components(int Index) const;
    /// The owned component of that name (without regard to case), or null.
    TComponent* FindComponent(const std::string& AName) const noexcept;
    /// Takes ownership of AComponent (removing it from a previous owner); its name must be unique here.
    void InsertComponent(TComponent* AComponent);
    /// Gives ownership of AComponent back to the caller.
    void RemoveComponent(TComponent* AComponent) noexcept;

    // ---------------------------------------------------------------- loading state
    bool Loading() const noexcept { return FLoading; }
    void BeginLoading() noexcept { FLoading = true; }
    /// End of loading: clears the loading state. Descendants run this first, then their own work.
    virtual void Loaded();

private:
    void CheckName(const std::string& Value, const TComponent* Ignore) const;

    std::string FName;
    int FTag = 0;
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    bool FLoading = false;
};

}  // namespace Tesmora

TESMORA_EXPORT_END
