// ChartCommandBar: the strip of buttons placed above a chart widget. "Zoom" and "Pan" choose
// what a left-button drag on the chart does (a rubber band that zooms, or moving the view),
// "Reset" returns to the view before the first zoom or pan, "Edit" opens the chart editor
// dialog, "Copy" puts the picture on the clipboard, "Save" writes it as a PNG image or an SVG
// drawing and "Print" prints it. Every picture is the chart drawn at the widget's size through
// the one painter adapter, so what is copied, saved and printed is what the widget shows; the
// buttons' glyphs are drawn through the same adapter.
//
// The bar only points at its chart widget (it owns nothing of it) and forgets it when the widget
// is destroyed. Windows hide buttons they do not offer (the wizards hide "Print" and "Save").
// The questions the bar asks (a file name, a printer) and the message it shows on a failure go
// through replaceable functions, so tests drive every button without a modal dialog.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include <tesmora/ChartWidget.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

class QPrinter;
class QToolButton;

namespace Tesmora {

/// The commands of the chart command bar, in button order.
enum TChartCommand { ccZoom, ccPan, ccReset, ccEdit, ccCopy, ccSave, ccPrint };
/// The number of chart commands.
inline constexpr int ChartCommandCount = ccPrint + 1;

/// The bar of buttons over a chart widget: zoom, pan, reset, edit, copy, save and print.
class TChartCommandBar : public QWidget {
public:
    explicit TChartCommandBar(QWidget* Parent = nullptr, TChartWidget* Chart = nullptr);

    TChartWidget* ChartWidget() const { return FChart; }
    /// Points the bar at Chart (or at none); the drag-mode buttons take the widget's mode.
    void SetChartWidget(TChartWidget* Chart);

    /// The button of a command (never null), captioned "Zoom", "Pan", "Reset", "Edit", "Copy",
    /// "Save" and "Print" and named "btnZoom" … "btnPrint".
    ///@{
    QToolButton* Button(TChartCommand Command) const;
    void SetButtonVisible(TChartCommand Command, bool Visible);
    bool ButtonVisible(TChartCommand Command) const;
    ///@}

    /// The commands, as the buttons run them. Without a chart widget they do nothing (and the
    /// file commands report false).
    ///@{
    void SetDragMode(TChartDragMode Mode);
    void ResetView();
    void EditChart();
    void CopyToClipboard();
    ///@}
    /// Writes the picture to FileName: SVG when the name ends in ".svg" (any case), PNG
    /// otherwise. False, with ShowError called, when the file cannot be written.
    bool SaveToFile(const QString& FileName);
    /// Draws the chart on Printer's page, scaled to fit with its proportions kept.
    bool PrintTo(QPrinter& Printer);

    /// "Save": the file name to write, empty when the user cancels (a file dialog by default).
    std::function<QString()> AskSaveFileName;
    /// "Print": sets Printer up, false when the user cancels (the print dialog by default).
    std::function<bool(QPrinter& Printer)> AskPrinter;
    /// A failure to report (a message box by default).
    std::function<void(const QString& Message)> ShowError;

private:
    void SaveClicked();
    void PrintClicked();
    void UpdateModeButtons();
    QPointer<TChartWidget> FChart;
    QToolButton* FButtons[ChartCommandCount] = {};
};

}  // namespace Tesmora

TESMORA_EXPORT_END
