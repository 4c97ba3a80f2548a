// The one exception type of the toolkit.
//
// Every failed precondition in the numeric libraries reaches the caller as this type, with a
// fixed message text that is part of the interface. Statistics routines catch it and raise it
// again with their own name in front, so the message grows a prefix per level.
#pragma once

#include <stdexcept>
#include <string>

#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// The one exception type of the toolkit, raised only through ERaise; what() is the message.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& Msg) : std::runtime_error(Msg) {}
    std::string Message() const { return what(); }
};

}  // namespace Tesmora

TESMORA_EXPORT_END
