#include <tesmora/ClassRegistry.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include <tesmora/Exception.h>
#include <tesmora/ForkSafe.h>

namespace Tesmora {

namespace {

struct TEntry {
    std::string Name;
    std::type_index Type;
    TComponentFactory Factory;
};

struct TRegistry {
    std::mutex Lock;
    std::vector<TEntry> Entries;
};

std::mutex& RegistryLock();

TRegistry& Registry() {
    // The plain component is always there: it is the owner a stream of several components needs.
    static TRegistry R{{}, {{"TComponent", typeid(TComponent), [] { return std::make_unique<TComponent>(); }}}};
    static const bool forkSafe = detail::MakeForkSafe<RegistryLock>();
    (void)forkSafe;
    return R;
}

std::mutex& RegistryLock() { return Registry().Lock; }

// Built (and made fork-safe) when the library loads, while it has one thread: built on first use
// instead, a fork in another thread could come between the first lock and the fork handlers.
const bool RegistryBuilt = (Registry(), true);

bool SameText(const std::string& A, const std::string& B) noexcept {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::vector<TEntry>::iterator FindEntry(std::vector<TEntry>& Entries, const std::string& Name) {
    return std::find_if(Entries.begin(), Entries.end(), [&](const TEntry& E) { return SameText(E.Name, Name); });
}

}  // namespace

void RegisterClass(const std::string& Name, std::type_index Type, TComponentFactory Factory) {
    TRegistry& R = Registry();
    std::lock_guard Guard(R.Lock);
    const auto It = FindEntry(R.Entries, Name);
    if (It != R.Entries.end()) {
        if (It->Type == Type) return;
        throw Exception("A class named " + Name + " already exists");
    }
    R.Entries.push_back({Name, Type, std::move(Factory)});
}

void UnRegisterClass(const std::string& Name) noexcept {
    TRegistry& R = Registry();
    std::lock_guard Guard(R.Lock);
    const auto It = FindEntry(R.Entries, Name);
    if (It != R.Entries.end()) R.Entries.erase(It);
}

bool IsClassRegistered(const std::string& Name) {
    TRegistry& R = Registry();
    std::lock_guard Guard(R.Lock);
    return FindEntry(R.Entries, Name) != R.Entries.end();
}

std::vector<std::string> RegisteredClasses() {
    TRegistry& R = Registry();
    std::lock_guard Guard(R.Lock);
    std::vector<std::string> Names;
    for (const TEntry& E : R.Entries) Names.push_back(E.Name);
    return Names;
}

std::unique_ptr<TComponent> CreateComponent(const std::string& Name) {
    TComponentFactory Factory;
    {
        TRegistry& R = Registry();
        std::lock_guard Guard(R.Lock);
        const auto It = FindEntry(R.Entries, Name);
        if (It == R.Entries.end()) throw Exception("Class " + Name + " not found");
        Factory = It->Factory;
    }
    // the constructor runs outside the lock: it may register or look up classes itself
    return Factory();
}

}  // namespace Tesmora
