// Locks that survive fork(): a child has only the thread that forked, so a lock another thread
// held at that moment would stay taken in the child for ever, and its first use would hang.
#pragma once

#include <mutex>
#include <new>

#include <pthread.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora::detail {

/// Makes the mutex that Lock returns safe across fork(): it is taken before the fork (so no other
/// thread is inside it), released in the parent and reset to a fresh unlocked mutex in the child.
/// Call once, when the mutex is built (as a function-local static, say).
/// @tparam Lock a function returning the mutex; it must not take any lock of its own.
/// Returns true when the fork handlers were installed (pthread_atfork can only fail for memory).
template <std::mutex& (*Lock)()>
bool MakeForkSafe() noexcept {
    return pthread_atfork([] { Lock().lock(); }, [] { Lock().unlock(); },
                          [] {
                              /// The child's only thread holds it; a fresh mutex is the same as released.
                              new (&Lock()) std::mutex;
                          }) == 0;
}

}  // namespace Tesmora::detail

TESMORA_EXPORT_END
