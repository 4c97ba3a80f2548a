// Window classes registered by name.
//
// Demo pages, editor windows and wizards register their class by name when the program starts
// (a TRegisterForm object in the class's own unit); a caller that knows only the name (the demo's
// example tree, a designer hook) finds the class and creates a fresh window from it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

class QWidget;

namespace Tesmora {

/// Creates a window; AOwner is the widget that will host it (null for a top-level window).
using TFormFactory = std::function<QWidget*(QWidget* AOwner)>;

/// A window class registered by name, with its factory.
struct TFormClass {
    std::string Name;
    TFormFactory Create;
};

/// Registers (or replaces) the class Name.
void RegisterFormClass(const std::string& Name, TFormFactory Create);
/// Removes the class Name (nothing happens when there is none).
void UnregisterFormClass(const std::string& Name);
/// The class registered as Name, or null.
const TFormClass* FindFormClass(const std::string& Name);
/// The class registered as Name; raises "Class \<Name\> not found" when there is none.
const TFormClass& GetFormClass(const std::string& Name);
/// The names of every registered class, sorted.
std::vector<std::string> RegisteredFormClasses();

/// Registers TForm as Name for the life of this object (a static object of the class's unit:
/// registered at start-up, unregistered at shutdown).
template <class TForm>
struct TRegisterForm {
    explicit TRegisterForm(const char* Name) : FName(Name) {
        RegisterFormClass(Name, [](QWidget* AOwner) -> QWidget* { return new TForm(AOwner); });
    }
    ~TRegisterForm() { UnregisterFormClass(FName); }
    TRegisterForm(const TRegisterForm&) = delete;
    TRegisterForm& operator=(const TRegisterForm&) = delete;

private:
    std::string FName;
};

}  // namespace Tesmora

TESMORA_EXPORT_END
