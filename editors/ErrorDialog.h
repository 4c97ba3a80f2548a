// The one error dialog, and the guards that route what an event handler raises into it.
//
// Errors that escape an event handler end in one place, ShowException, which shows the error
// dialog. Handlers are connected through Handler(...) (or run inside RunGuarded), which routes
// what they raise there, so no handler catches and shows on its own. Tests and the headless
// renderer replace the dialog with SetExceptionHandler.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

class QWidget;

#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// Shows an error message; replaces the error dialog (tests, console programs).
using TExceptionHandler = std::function<void(const std::string& Message)>;

/// Shows Message in the error dialog, or hands it to the installed handler.
void ShowException(const std::string& Message);
/// The window the error dialog belongs to: the active modal window, else the active window,
/// else the visible stay-on-top window shown last (null when there is none). The dialog opens
/// over it, and stays on top itself when its owner does.
QWidget* ErrorDialogOwner();
/// Installs Handler in place of the dialog (an empty handler restores the dialog) and returns
/// the previous one.
TExceptionHandler SetExceptionHandler(TExceptionHandler Handler);

/// Runs Fn; an exception it raises goes to ShowException. Returns false when one did.
template <class TFn>
bool RunGuarded(TFn&& Fn) {
    try {
        std::forward<TFn>(Fn)();
        return true;
    } catch (const std::exception& E) {
        ShowException(E.what());
    } catch (...) {
        ShowException("Unknown error");
    }
    return false;
}

/// Wraps an event handler for connect(): its exceptions go to ShowException. The signal's
/// arguments, if any, are passed on to Fn when it takes them.
template <class TFn>
auto Handler(TFn Fn) {
    return [Fn = std::move(Fn)](auto&&... Args) {
        RunGuarded([&] {
            if constexpr (std::is_invocable_v<TFn&, decltype(Args)...>)
                Fn(std::forward<decltype(Args)>(Args)...);
            else
                Fn();
        });
    };
}

}  // namespace Tesmora

TESMORA_EXPORT_END
