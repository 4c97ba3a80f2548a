// The class registry: component classes by name, so that a stream can name the class of each
// object it holds and a reader can create it.
//
// TComponent itself is always registered. Names compare without regard to case. Registering the same class twice is harmless; another
// class under a name already taken raises "A class named <Name> already exists". Asking for a
// name nobody registered raises "Class <Name> not found". Thread-safe.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <tesmora/Component.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// Creates a fresh component of one registered class.
using TComponentFactory = std::function<std::unique_ptr<TComponent>()>;

/// Registers a component class under Name with its type and factory, so streams can create it by name.
void RegisterClass(const std::string& Name, std::type_index Type, TComponentFactory Factory);
/// Registers T under the name its ClassName() gives.
///@{
template <class T>
void RegisterClass() {
    RegisterClass(T().ClassName(), typeid(T), [] { return std::unique_ptr<TComponent>(std::make_unique<T>()); });
}
void UnRegisterClass(const std::string& Name) noexcept;
///@}

/// True when a class is registered under Name.
bool IsClassRegistered(const std::string& Name);
/// The registered names, in the order of registration.
std::vector<std::string> RegisteredClasses();
/// A new, unowned component of the class registered under Name.
std::unique_ptr<TComponent> CreateComponent(const std::string& Name);

}  // namespace Tesmora

TESMORA_EXPORT_END
