// The windows a page opens on its objects: the vector/matrix editor and the chart editor.
//
// Pages call these instead of naming a window class, so the windows behind them can change
// without touching the pages. The object shown belongs to the caller; a non-modal window must
// not outlive it, so it is parented to the page and goes with it.
#pragma once

#include <functional>
#include <string>

#include <tesmora/Chart.h>
#include <tesmora/ChartEditorDialog.h>
#include <tesmora/Pellaro.h>

class QWidget;

namespace Tesmora {

// Opens the editor on M (or V) titled Caption; Modal waits until it is closed. StayOnTop keeps
// a non-modal window above the main window.
void ShowValues(QWidget* Parent, TMtx& M, const std::string& Caption, bool Modal, bool StayOnTop = false);
void ShowValues(QWidget* Parent, TVec& V, const std::string& Caption, bool Modal, bool StayOnTop = false);
// The chart editor: EditChart(Parent, Chart) of ChartEditorDialog.h, modal.

// Shows Text in the plain message box, or hands it to the installed handler (tests, rendering).
void ShowMessage(QWidget* Parent, const std::string& Text);
using TMessageHandler = std::function<void(const std::string& Text)>;
// Installs Handler in place of the message box (empty: the box again); returns the previous one.
TMessageHandler SetMessageHandler(TMessageHandler Handler);

// The window ShowValues opened last (null when none is open), for tests that read it.
QWidget* LastValuesWindow();

}  // namespace Tesmora
