// Persistent objects and their published properties.
//
// TPersistent is the base of everything a component stream can hold: it copies itself through
// Assign and describes its published properties in one table per class. A property is declared
// once, in one line, from its getter and setter:
//
//     Property("Alpha", &T::Alpha, &T::SetAlpha).Default(0.05),
//     Property("DataVec1", &T::DataVec1, &T::SetDataVec1),
//     Property("YCalc", &T::YCalc, &T::SetYCalc).NotStored(),
//
// The kind follows from the getter's type: bool, int, double, std::string, an enumeration (its
// value names come from an EnumNames(E) overload found next to the enumeration), const TVec&,
// const TMtx& (vector and matrix data objects, streamed with their values), or a pointer to a
// TPersistent (a nested object whose own properties are streamed in place). One generic streamer
// (ComponentStream.h) writes and reads any object through these tables, always through the
// setters, so a stream can never put an object into a state its setters would not allow.
#pragma once

#include <concepts>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

class TVec;
class TMtx;
class TPersistent;

/// The kind of a published property: a scalar, a vector, a matrix or an owned object.
enum class TPropertyKind { Boolean, Integer, Double, String, Enumeration, Vector, Matrix, Object };

/// The value of a scalar property; an enumeration travels as its ordinal (int).
using TPropertyValue = std::variant<bool, int, double, std::string>;

/// One published property of a class: name, kind, whether it is stored, its default and its accessors.
struct TPropertyInfo {
    std::string Name;
    TPropertyKind Kind = TPropertyKind::Integer;
    bool Stored = true;
    /// A scalar equal to its default is not written.
    ///@{
    std::optional<TPropertyValue> DefaultValue;
    std::span<const char* const> EnumNames;
    ///@}

    /// Scalars.
    ///@{
    std::function<TPropertyValue(const TPersistent&)> GetValue;
    std::function<void(TPersistent&, const TPropertyValue&)> SetValue;
    ///@}
    /// Data objects: the setter copies the values in.
    ///@{
    std::function<const TVec&(const TPersistent&)> GetVector;
    std::function<void(TPersistent&, const TVec&)> SetVector;
    std::function<const TMtx&(const TPersistent&)> GetMatrix;
    std::function<void(TPersistent&, const TMtx&)> SetMatrix;
    ///@}
    /// Nested objects: read and written in place; may be null.
    std::function<TPersistent*(const TPersistent&)> GetObject;

    // ---------------------------------------------------------------- declaration helpers
    TPropertyInfo&& NotStored() && {
        Stored = false;
        return std::move(*this);
    }
    template <class V>
    TPropertyInfo&& Default(V Value) && {
        if constexpr (std::is_enum_v<V>)
            SetDefaultInteger(static_cast<int>(Value));
        else if constexpr (std::is_same_v<V, bool>)
            SetDefaultBoolean(Value);
        else if constexpr (std::is_arithmetic_v<V>)
            SetDefaultNumber(static_cast<double>(Value));
        else
            SetDefaultString(Value);
        return std::move(*this);
    }

private:
    /// Out of line: the variant's assignment, inlined into every declaration, trips the
    /// compiler's uninitialized-use analysis.
    ///@{
    void SetDefaultBoolean(bool Value);
    void SetDefaultInteger(int Value);
    void SetDefaultNumber(double Value);  ///< as the property's kind: double or integer
    void SetDefaultString(const std::string& Value);
    ///@}
};

/// The published properties of a class: its ancestors' first, in declaration order.
class TPropertyList {
public:
    TPropertyList() = default;
    TPropertyList(std::initializer_list<TPropertyInfo> Own) : FItems(Own) {}
    TPropertyList(const TPropertyList& Inherited, std::initializer_list<TPropertyInfo> Own);

    const std::vector<TPropertyInfo>& Items() const noexcept { return FItems; }
    /// The property of that name (names compare without regard to case), or null.
    const TPropertyInfo* Find(std::string_view Name) const noexcept;

private:
    std::vector<TPropertyInfo> FItems;
};

/// Text of an enumeration ordinal and back; an unknown ordinal or name gives nothing.
std::optional<int> EnumOrdinal(std::span<const char* const> Names, std::string_view Name) noexcept;

/// An object with a table of published properties that the component streams read and write.
class TPersistent {
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    virtual ~TPersistent() = default;

    virtual std::string ClassName() const { return "TPersistent"; }
    /// Copies what Source's class and this class agree on. The base hands over to Source's
    /// AssignTo; when neither side knows the pair it raises "Cannot assign a <Source class> to a
    /// <this class>".
    ///@{
    virtual void Assign(const TPersistent& Source);
    virtual const TPropertyList& Properties() const;
    ///@}

protected:
    virtual void AssignTo(TPersistent& Dest) const;
    [[noreturn]] void AssignError(const TPersistent& Source) const;
};

// ================================================================== declaration of properties

namespace detail {

template <class T>
inline constexpr bool IsPersistentPointer =
    std::is_pointer_v<T> && std::derived_from<std::remove_cv_t<std::remove_pointer_t<T>>, TPersistent>;

template <class T>
using TBare = std::remove_cvref_t<T>;

}  // namespace detail

/// A published property from its getter and setter (member functions of the class or of an
/// ancestor). The setter may take its argument by value or by const reference. Data objects and
/// nested objects are read through their getters; a nested object's setter is not called.
template <class CG, class CS, class R, class A>
TPropertyInfo Property(std::string Name, R (CG::*Get)() const, void (CS::*Set)(A)) {
    using C = CS;
    using V = detail::TBare<R>;
    using S = detail::TBare<A>;
    TPropertyInfo Info;
    Info.Name = std::move(Name);
    if constexpr (std::is_same_v<V, TVec>) {
        static_assert(std::is_same_v<S, TVec>, "a vector property's setter takes a TVec");
        Info.Kind = TPropertyKind::Vector;
        Info.GetVector = [Get](const TPersistent& P) -> const TVec& { return (static_cast<const CG&>(P).*Get)(); };
        Info.SetVector = [Set](TPersistent& P, const TVec& Vec) { (static_cast<C&>(P).*Set)(Vec); };
    } else if constexpr (std::is_same_v<V, TMtx>) {
        static_assert(std::is_same_v<S, TMtx>, "a matrix property's setter takes a TMtx");
        Info.Kind = TPropertyKind::Matrix;
        Info.GetMatrix = [Get](const TPersistent& P) -> const TMtx& { return (static_cast<const CG&>(P).*Get)(); };
        Info.SetMatrix = [Set](TPersistent& P, const TMtx& M) { (static_cast<C&>(P).*Set)(M); };
    } else if constexpr (detail::IsPersistentPointer<V>) {
        Info.Kind = TPropertyKind::Object;
        Info.GetObject = [Get](const TPersistent& P) -> TPersistent* { return (static_cast<const CG&>(P).*Get)(); };
        /// the setter of a nested object is the class's own business (often it ignores writes)
        (void)Set;
    } else {
        static_assert(std::is_same_v<V, S>, "getter and setter disagree on the property's type");
        if constexpr (std::is_same_v<V, bool>)
            Info.Kind = TPropertyKind::Boolean;
        else if constexpr (std::is_same_v<V, int>)
            Info.Kind = TPropertyKind::Integer;
        else if constexpr (std::is_same_v<V, double>)
            Info.Kind = TPropertyKind::Double;
        else if constexpr (std::is_same_v<V, std::string>)
            Info.Kind = TPropertyKind::String;
        else if constexpr (std::is_enum_v<V>) {
            Info.Kind = TPropertyKind::Enumeration;
            Info.EnumNames = EnumNames(V{});
        } else
            static_assert(std::is_same_v<V, bool>, "unsupported property type");

        Info.GetValue = [Get](const TPersistent& P) -> TPropertyValue {
            if constexpr (std::is_enum_v<V>)
                return static_cast<int>((static_cast<const CG&>(P).*Get)());
            else
                return TPropertyValue((static_cast<const CG&>(P).*Get)());
        };
        Info.SetValue = [Set](TPersistent& P, const TPropertyValue& Value) {
            if constexpr (std::is_enum_v<V>)
                (static_cast<C&>(P).*Set)(static_cast<V>(std::get<int>(Value)));
            else
                (static_cast<C&>(P).*Set)(std::get<V>(Value));
        };
    }
    return Info;
}

}  // namespace Tesmora

TESMORA_EXPORT_END
