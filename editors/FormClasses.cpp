// Registry of window classes by name.
#include <tesmora/FormClasses.h>

#include <map>

#include <tesmora/Math387.h>

namespace Tesmora {

namespace {

// Function-local so that classes registering themselves from static objects in other units
// always find it constructed.
std::map<std::string, TFormClass>& Registry() {
    static std::map<std::string, TFormClass> Classes;
    return Classes;
}

}  // namespace

void RegisterFormClass(const std::string& Name, TFormFactory Create) {
    Registry()[Name] = TFormClass{Name, std::move(Create)};
}

void UnregisterFormClass(const std::string& Name) { Registry().erase(Name); }

const TFormClass* FindFormClass(const std::string& Name) {
    auto It = Registry().find(Name);
    return It == Registry().end() ? nullptr : &It->second;
}

const TFormClass& GetFormClass(const std::string& Name) {
    const TFormClass* Class = FindFormClass(Name);
    if (Class == nullptr) ERaise("Class " + Name + " not found");
    return *Class;
}

std::vector<std::string> RegisteredFormClasses() {
    std::vector<std::string> Names;
    for (const auto& Entry : Registry()) Names.push_back(Entry.first);
    return Names;
}

}  // namespace Tesmora
