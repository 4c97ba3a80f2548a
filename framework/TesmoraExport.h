// What the shared libraries export. They are built with hidden visibility, so only what a public
// header declares between TESMORA_EXPORT_BEGIN and TESMORA_EXPORT_END is part of a library's
// interface; the detail code of the sources stays inside the library.
#pragma once

/// Starts the declarations a library exports (every public header, after its includes).
#define TESMORA_EXPORT_BEGIN _Pragma("GCC visibility push(default)")
/// Ends them (every public header, at its end).
#define TESMORA_EXPORT_END _Pragma("GCC visibility pop")
