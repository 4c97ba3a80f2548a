// Re-raising with a routine's prefix (see detail/Guard.h).
#include "detail/Guard.h"

#include <exception>
#include <string>

#include <tesmora/Math387.h>

namespace Tesmora::detail {

void RaisePrefixed(const char* Prefix) {
    std::string message;
    try {
        throw;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "unknown error";
    }
    ERaise(std::string(Prefix) + message);
}

}  // namespace Tesmora::detail
