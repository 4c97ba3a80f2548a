#include <tesmora/Component.h>

#include <algorithm>
#include <cctype>

#include <tesmora/Exception.h>

namespace Tesmora {

namespace {

bool IsValidIdent(const std::string& S) noexcept {
    if (S.empty()) return true;
    auto Alpha = [](unsigned char c) { return std::isalpha(c) || c == '_'; };
    if (!Alpha(static_cast<unsigned char>(S[0]))) return false;
    return std::all_of(S.begin(), S.end(), [&](char c) { return Alpha(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)); });
}

bool SameText(const std::string& A, const std::string& B) noexcept {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Last owned first, so later components may still refer to earlier ones while they go.
    while (!FComponents.empty()) {
        TComponent* Last = FComponents.back();
        FComponents.pop_back();
        Last->FOwner = nullptr;
        delete Last;
    }
    if (FOwner) FOwner->RemoveComponent(this);
}

const TPropertyList& TComponent::Properties() const {
    using T = TComponent;
    static const TPropertyList List{
        Property("Tag", &T::Tag, &T::SetTag).Default(0),
    };
    return List;
}

void TComponent::CheckName(const std::string& Value, const TComponent* Ignore) const {
    if (Value.empty()) return;
    for (const TComponent* C : FComponents)
        if (C != Ignore && SameText(C->FName, Value)) throw Exception("A component named " + Value + " already exists");
}

void TComponent::SetName(const std::string& Value) {
    if (Value == FName) return;
    if (!IsValidIdent(Value)) throw Exception("'" + Value + "' is not a valid component name");
    if (FOwner) FOwner->CheckName(Value, this);
    FName = Value;
}

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || Index >= ComponentCount())
        throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
    return FComponents[static_cast<std::size_t>(Index)];
}

TComponent* TComponent::FindComponent(const std::string& AName) const noexcept {
    if (AName.empty()) return nullptr;
    for (TComponent* C : FComponents)
        if (SameText(C->FName, AName)) return C;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->FOwner == this) return;
    for (const TComponent* O = this; O; O = O->FOwner)
        if (O == AComponent) throw Exception("A component cannot own itself");
    CheckName(AComponent->FName, nullptr);
    FComponents.reserve(FComponents.size() + 1);
    if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* AComponent) noexcept {
    if (!AComponent || AComponent->FOwner != this) return;
    FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), AComponent), FComponents.end());
    AComponent->FOwner = nullptr;
}

void TComponent::Loaded() { FLoading = false; }

}  // namespace Tesmora
