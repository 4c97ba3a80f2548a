#include <tesmora/Persistent.h>

#include <algorithm>
#include <cctype>

#include <tesmora/Exception.h>

namespace Tesmora {

namespace {

bool SameText(std::string_view A, std::string_view B) noexcept {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void TPropertyInfo::SetDefaultBoolean(bool Value) { DefaultValue.emplace(std::in_place_type<bool>, Value); }
void TPropertyInfo::SetDefaultInteger(int Value) { DefaultValue.emplace(std::in_place_type<int>, Value); }
void TPropertyInfo::SetDefaultNumber(double Value) {
    if (Kind == TPropertyKind::Double)
        DefaultValue.emplace(std::in_place_type<double>, Value);
    else
        DefaultValue.emplace(std::in_place_type<int>, static_cast<int>(Value));
}
void TPropertyInfo::SetDefaultString(const std::string& Value) {
    DefaultValue.emplace(std::in_place_type<std::string>, Value);
}

TPropertyList::TPropertyList(const TPropertyList& Inherited, std::initializer_list<TPropertyInfo> Own)
    : FItems(Inherited.FItems) {
    FItems.insert(FItems.end(), Own.begin(), Own.end());
}

const TPropertyInfo* TPropertyList::Find(std::string_view Name) const noexcept {
    for (const TPropertyInfo& Info : FItems)
        if (SameText(Info.Name, Name)) return &Info;
    return nullptr;
}

std::optional<int> EnumOrdinal(std::span<const char* const> Names, std::string_view Name) noexcept {
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (SameText(Names[i], Name)) return static_cast<int>(i);
    return std::nullopt;
}

void TPersistent::Assign(const TPersistent& Source) { Source.AssignTo(*this); }

void TPersistent::AssignTo(TPersistent& Dest) const { Dest.AssignError(*this); }

void TPersistent::AssignError(const TPersistent& Source) const {
    throw Exception("Cannot assign a " + Source.ClassName() + " to a " + ClassName());
}

const TPropertyList& TPersistent::Properties() const {
    static const TPropertyList None;
    return None;
}

}  // namespace Tesmora
