// The error-wrapping rule of every Korrib routine, said once.
//
// A routine checks its preconditions first and raises their messages unchanged. Its
// computation then runs inside Guarded(Prefix, body): whatever the body throws (the matrix
// core, a probability function, a nested statistics routine, a caller's callback) leaves as the
// library exception with Prefix in front of the caught message. A nested routine's error thus
// carries one prefix per level on its way out, innermost last.
//
//   double MeanG(const TVec& X) {
//       if (X.Complex()) ERaise("MeanGData.Complex = true");
//       return detail::Guarded("MeanG : ", [&] { ... });
//   }
#pragma once

#include <utility>

namespace Tesmora::detail {

// Must be called from inside a catch block: raises the exception being handled again with
// Prefix in front of its message (an exception that carries no message reads "unknown error").
// Exported although detail: the libraries above Korrib guard their routines with it too.
[[noreturn]] __attribute__((visibility("default"))) void RaisePrefixed(const char* Prefix);

template <class Body>
decltype(auto) Guarded(const char* Prefix, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        RaisePrefixed(Prefix);
    }
}

}  // namespace Tesmora::detail
