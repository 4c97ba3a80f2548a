// TfrmBasicQC: the frame of the variables and attribute control-chart pages.
//
// A confidence box and two buttons ("Edit Series", "Edit Data") beside a chart with one
// TQCSeries. The page owns a data matrix (one row per sample) and the vector of the plotted
// statistic; a derived page computes the statistic and the three lines in Recalculate. Marks
// name the out-of-control samples only.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "Basic.h"
#include "PageControls.h"
#include <tesmora/ChartWidget.h>
#include <tesmora/Pellaro.h>
#include <tesmora/StatSeries.h>

namespace Tesmora {

class TfrmBasicQC : public TfrmBasic {
public:
    explicit TfrmBasicQC(QWidget* AOwner = nullptr);

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;
    TChartWidget* Chart1;
    TQCSeries* Series1;

    TMtx& Data() { return FData; }
    const TVec& Values() const { return FValues; }
    double Confidence() const { return FConfidence; }

    virtual void Recalculate() {}
    // Applies the typed confidence (on Enter, focus leaving or a pause; see TTypingCommit). An
    // empty box changes nothing, text that is no number means 99.8; a value outside (50, 100)
    // marks the box as refused and keeps the chart as it was.
    void Edit1Change();
    TTypingCommit* Edit1Commit;
    virtual void Button2Click();

protected:
    // The column left of the chart; derived pages add their controls below the buttons.
    QVBoxLayout* LeftColumn;
    // Sets the chart's title and the series' lines, then plots the statistic (sample i at i).
    void ShowChart(const char* Title, double CL, double UCL, double LCL);
    // Runs FormShow on the first show.
    void showEvent(QShowEvent* Event) override;
    virtual void FormShow() {}

    TMtx FData;
    TVec FValues;
    double FConfidence = 99.8;
    // What the page says instead of a chart when its data file could not be loaded ("" when loaded).
    std::string FMissing;

private:
    bool FShown = false;
};

}  // namespace Tesmora
