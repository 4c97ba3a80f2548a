// ChartEditors: the kit's dialogs in Qt Widgets. The series editor shows general pages (format,
// pointer, marks) and, first, the page of the series' own editor class, found by the name the
// series reports (TChartSeries::EditorClassName) in the editor registry, so later units add
// their editors by registering a factory under that name. Tool editors work the same way. Every
// page changes the edited object at once; the dialogs have no undo.
#pragma once

#include <functional>
#include <string>

#include <QString>

#include <tesmora/Chart.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

class QDialog;
class QPushButton;
class QWidget;

namespace Tesmora {

class TSeriesPointer;

/// Object names that let an embedded editor find the dialog it sits in.
///@{
inline constexpr const char* SeriesEditorDialogName = "SeriesEditorDialog";
inline constexpr const char* ToolEditorDialogName = "ToolEditorDialog";
///@}

/// Creates the editor page of a series class.
using TSeriesEditorFactory = std::function<QWidget*(QWidget* Parent, TChartSeries& Series)>;
/// Creates the editor page of a tool class.
using TToolEditorFactory = std::function<QWidget*(QWidget* Parent, TChartTool& Tool)>;
/// Registers the editor page the chart editor shows for a series class.
void RegisterSeriesEditorClass(const std::string& ClassName, TSeriesEditorFactory Factory);
/// Registers the editor page the chart editor shows for a tool class.
void RegisterToolEditorClass(const std::string& ClassName, TToolEditorFactory Factory);
/// Removes the editor page registered for a class.
void UnregisterEditorClass(const std::string& ClassName);
/// True when an editor page is registered for a class.
bool EditorClassRegistered(const std::string& ClassName);

/// The dialogs, built but not shown (tests drive them offscreen); Edit* runs them modally.
/// The series editor is titled "Editing " and the series' title (its class name when it has none).
///@{
QDialog* CreateSeriesEditor(QWidget* Parent, TChartSeries& Series);
void EditSeries(QWidget* Parent, TChartSeries& Series);
QDialog* CreateToolEditor(QWidget* Parent, TChartTool& Tool);
void EditTool(QWidget* Parent, TChartTool& Tool);
///@}
/// The pen dialog changes Pen only when accepted; it is titled with the pen's Name. Its colour
/// button opens the "Select Color" dialog ("ColorDialog"), which keeps the normal look: only
/// the button's swatch shows the colour.
///@{
QDialog* CreatePenDialog(QWidget* Parent, TChartPen& Pen, const QString& Name = QStringLiteral("Pen"));
bool EditPen(QWidget* Parent, TChartPen& Pen, const QString& Name = QStringLiteral("Pen"));
///@}
/// A button that opens the pen dialog on Pen (which must outlive the button), named after the
/// caption without its accelerator and dots ("Slope pen..." edits the "Slope pen").
QPushButton* CreatePenButton(QWidget* Parent, const QString& Caption, TChartPen& Pen);
/// The pointer page on its own, for editors that add it to the dialog they sit in.
QWidget* CreatePointerEditor(QWidget* Parent, TSeriesPointer& Pointer);

}  // namespace Tesmora

TESMORA_EXPORT_END
