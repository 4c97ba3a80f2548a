// Helpers shared by the test suites.
#pragma once

#include <functional>
#include <string>

#include "Exception.h"

namespace Tesmora::Testing {

// Runs f and returns the library exception's message, or "" when nothing was raised.
inline std::string RaisedMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace Tesmora::Testing
