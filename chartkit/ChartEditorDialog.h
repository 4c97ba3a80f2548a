// ChartEditorDialog: the dialog that edits a whole chart. Its pages: "Chart" (title lines, title
// and legend shown or hidden, legend position), "Axes" (one axis at a time, chosen from a list:
// shown or hidden, automatic or fixed range, logarithmic, title, label format), "Series" (the
// chart's series, each shown or hidden by its check box and opened in the series editor with
// its own registered pages) and "Tools" (the chart's tools, opened in the tool editor).
//
// Like the kit's other dialogs it changes the chart at once and has no undo; the chart redraws
// once per change through its own invalidation. A typed number that does not parse, is not
// finite or would leave the fixed range empty (minimum not below maximum) is not applied: the
// axis keeps its range until the text makes sense. The chart must outlive the dialog.
#pragma once

#include <tesmora/Chart.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

class QDialog;
class QWidget;

namespace Tesmora {

/// Object name of the dialog, so pages embedded in it can find it.
inline constexpr const char* ChartEditorDialogName = "ChartEditorDialog";

/// The dialog, built but not shown (tests drive it offscreen), titled "Editing Chart".
QDialog* CreateChartEditor(QWidget* Parent, TChart& Chart);
/// Runs the dialog modally on Chart (the demo's "Edit Chart" buttons, the command bar's "Edit").
void EditChart(QWidget* Parent, TChart& Chart);

}  // namespace Tesmora

TESMORA_EXPORT_END
