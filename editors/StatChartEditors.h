// Editor pages of the statistical chart classes, hosted by the chart kit's series and tool
// editor dialogs, which find them by the editor class name the series or tool reports:
// TQCSeriesEditor ("TQCSeriesEditor") edits a TQCSeries, TStatAxisEditor ("TStatAxisEditor") a
// TStatAxisLabelTool.
//
// What they edit and when they write. Both change the edited object at once and have no OK or
// Cancel of their own. The QC page writes a number typed into one of its three boxes through the
// series' setters once typing is complete (Enter, the focus leaving the box, or a short pause);
// an empty box is ignored and a text that does not parse is shown as the box's error state (no
// dialog), the series keeping its value. The Edit...Change handlers apply a pending text at once. Filling the boxes when
// the page shows writes nothing back. The edited object belongs to the chart and must outlive
// the page. The units register both classes when the library loads; RegisterStatChartEditors
// does it again for a program that wants to be sure (registering twice is harmless).
#pragma once

#include <QWidget>

#include <vector>

#include <tesmora/StatAxisLabelTool.h>
#include <tesmora/StatSeries.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Tesmora {

/// Registers the chart editor pages of the statistical series and tools.
void RegisterStatChartEditors();

/// The chart editor page of a QC series.
class TQCSeriesEditor : public QWidget {
public:
    TQCSeriesEditor(QWidget* Parent, TQCSeries& Series);
    TQCSeries& Series() const noexcept { return FSeries; }

    void EditAverageChange();
    void EditUCLChange();
    void EditLCLChange();
    void CheckBox1Click();

    QGroupBox* GroupBox1 = nullptr;
    QPushButton* ButtonPenLine = nullptr;
    QPushButton* ButtonPenAvg = nullptr;
    QPushButton* ButtonPenCtrl = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EditAverage = nullptr;
    QLineEdit* EditUCL = nullptr;
    QLineEdit* EditLCL = nullptr;

protected:
    /// FormShow: fills the boxes and, inside the kit's series editor, adds the "Pointer" page
    /// when the dialog has none.
    void showEvent(QShowEvent* Event) override;

private:
    void EditChange(double Value, void (TQCSeries::*Set)(double));
    TQCSeries& FSeries;
};

/// The chart editor page of a probability-axis label tool.
class TStatAxisEditor : public QWidget {
public:
    TStatAxisEditor(QWidget* Parent, TStatAxisLabelTool& Tool);
    TStatAxisLabelTool& Tool() const noexcept { return FTool; }

    /// Rebuilds the axis list from the tool's chart: "Left Axis", "Right Axis", then "Custom "
    /// and the custom axis' number (its position in the chart's axis list minus 5) for every
    /// vertical custom axis.
    ///@{
    void FillAxes();
    void CBVertAxesChange();
    void RGTypeClick();
    ///@}

    QComboBox* CBVertAxes = nullptr;
    QGroupBox* RGType = nullptr;
    QButtonGroup* TypeButtons = nullptr;

protected:
    /// FormShow: the list is rebuilt, so custom axes added meanwhile appear.
    void showEvent(QShowEvent* Event) override;

private:
    TStatAxisLabelTool& FTool;
    std::vector<int> FAxisOfEntry;  ///< the chart's axis index each list entry names
};

}  // namespace Tesmora

TESMORA_EXPORT_END
