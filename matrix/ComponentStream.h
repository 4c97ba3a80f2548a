// Component streams: a readable text form of a component, its stored published properties and
// the components it owns.
//
//     object MulLinReg1: TMtxMulLinReg
//       Alpha = 0.01
//       Y.Length = 3
//       Y.DataValues = {
//         0000000000004040000000000000000000000000...
//         ...}
//     end
//
// One `Property = value` line per stored property whose value differs from its default, in
// declaration order; a nested object's properties as `Object.Property = value`; the owned
// components as nested `object ... end` blocks. Values: True/False, whole numbers, numbers with a
// '.' decimal point (or NAN, INF, -INF) written so that they read back bit for bit, enumeration
// names, quoted strings ('it''s', control characters as #10 outside the quotes) and binary data
// in braces as hexadecimal digits. Vectors and matrices are written as their published
// properties plus "DataValues", their binary record (prDouble) in hexadecimal.
//
// A stream is untrusted input. Reading parses the whole text first, then creates each component
// through the class registry, marks it as loading, applies the properties through their setters
// and finally calls Loaded on every component read, in the order read. Unknown classes and
// properties, values of the wrong kind, bad numbers, a data record that disagrees with its
// published sizes, a property given twice and truncated text raise "Error reading component
// stream at line <n>: <what>". Errors raised by Loaded (a recomputation) pass unchanged. A read
// that fails destroys everything it built: no half-built component is ever returned.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include <tesmora/Component.h>
#include <tesmora/Exception.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// Writes the stream of Component (and the components it owns) to Stream.
void WriteComponent(std::ostream& Stream, const TComponent& Component);
/// The stream of Component as text.
std::string ComponentToText(const TComponent& Component);
/// Writes the stream of Component into the file FileName; raises "Cannot open file \"\<FileName\>\""
/// or "Error writing file \"\<FileName\>\"".
void SaveComponentToFile(const std::string& FileName, const TComponent& Component);

/// Reads one component, with the components it owns, from Stream.
std::unique_ptr<TComponent> ReadComponent(std::istream& Stream);
/// Reads one component, with the components it owns, from the text of its stream.
std::unique_ptr<TComponent> ComponentFromText(std::string_view Text);
/// Reads one component, with the components it owns, from the file FileName.
std::unique_ptr<TComponent> LoadComponentFromFile(const std::string& FileName);

/// Work that changes state outside the components being read (a process-wide setting that a
/// setter writes) runs at once, except while a read is in progress on this thread: then it waits
/// until the whole read has succeeded, Loaded calls included, and runs in the order it was asked
/// for; a read that fails drops it. A failed read thus changes nothing outside what it destroys.
/// Effect must not raise.
void AfterComponentRead(std::function<void()> Effect);

namespace detail {
/// ComponentFromText whose root, once created and before anything is applied to it, is handed to
/// CheckRoot, which raises to refuse it.
std::unique_ptr<TComponent> ComponentFromText(std::string_view Text,
                                              const std::function<void(const TComponent&)>& CheckRoot);
}  // namespace detail

/// Reads a component of class T (or a descendant) from the text of its stream; any other class raises
/// "Stream holds a \<class\>, not a <T's class>" before anything is read into it.
template <class T>
std::unique_ptr<T> ComponentFromTextAs(std::string_view Text) {
    std::unique_ptr<TComponent> C = detail::ComponentFromText(Text, [](const TComponent& Root) {
        if (dynamic_cast<const T*>(&Root) == nullptr)
            throw Exception("Stream holds a " + Root.ClassName() + ", not a " + T().ClassName());
    });
    return std::unique_ptr<T>(static_cast<T*>(C.release()));
}

}  // namespace Tesmora

TESMORA_EXPORT_END
