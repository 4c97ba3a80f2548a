// Number boxes that take what the user types without interrupting the typing.
//
// A box connected here hands its number to the editor's setter, and a text that does not read
// or that the setter refuses is shown as the box's error state (a tinted box whose tool tip
// gives the reason), never as a modal dialog: a dialog per keystroke would interrupt every
// number on its way ("1", "10" before "100"). An empty box is ignored. Filling the box from the
// program (setText) writes nothing back.
#pragma once

#include <QLineEdit>

#include <functional>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// When a connected box hands its number on.
enum class TTypedApply {
    /// When typing is complete: Enter, the focus leaving the box, or a pause of TypingPauseMs.
    OnCompletion,
    /// At every keystroke whose text reads, for a caller that must follow the typing itself.
    EachKeystroke,
};

/// The pause after the last keystroke after which a box counts its typing as complete.
inline constexpr int TypingPauseMs = 700;

/// Connects Edit so that the numbers the user types reach Apply.
/// Edit: the box; the connection lives as long as it.
/// Apply: the setter; what it raises becomes the box's error state with its message.
/// When: OnCompletion or EachKeystroke.
void ConnectTypedValue(QLineEdit* Edit, std::function<void(double)> Apply, TTypedApply When = TTypedApply::OnCompletion);

/// Whether Edit shows a refused text (its error state).
bool ShowsRefusedValue(const QLineEdit* Edit);

/// Hands Edit's pending text on at once, as Enter would (for a window about to close).
void ApplyTypedValue(QLineEdit* Edit);

}  // namespace Tesmora

TESMORA_EXPORT_END
