// The common frame of the three probability-plot pages: a button row over a chart that holds one
// probability-plot series and the axis label tool.
//
// A page derives from TfrmProbPlot, owns its data vectors, and supplies two steps: refilling its
// data with new random values and computing its plot (a plot routine), and showing the plot (the
// line into the series, the points through DrawValues).
#pragma once

#include <QPushButton>
#include <QWidget>

#include <functional>

#include "Basic.h"
#include "LongWork.h"
#include <tesmora/ChartWidget.h>
#include <tesmora/StatAxisLabelTool.h>
#include <tesmora/StatSeries.h>

namespace Tesmora {

// What distinguishes the three pages' charts.
struct TProbPlotLook {
    const char* Title;
    const char* BottomTitle;
    const char* LeftTitle;
    TPointerStyle Marker;
    bool MarkerOutline;
    TStatSeriesType SeriesType;
    int SlopeWidth;
    const char* SlopePenCaption;
    // The two distribution parameters asked for by "Generate data": titles and prompts.
    const char* FirstTitle;
    const char* FirstPrompt;
    const char* SecondTitle;
    const char* SecondPrompt;
};

class TfrmProbPlot : public TfrmBasic {
public:
    TfrmProbPlot(QWidget* AOwner, const TProbPlotLook& Look);

    QWidget* Panel2;
    QPushButton* btnEdit;
    QPushButton* btnSlopePen;
    QPushButton* btnGenerate;
    TChartWidget* Chart1;
    TStatSpecialSeries* Series1;
    TStatAxisLabelTool* ChartTool1;

    // Asks one question (title, prompt, default answer) and returns the answer; a cancelled
    // question answers its default. The framework's input box unless a test replaces it.
    std::function<QString(const QString& Title, const QString& Prompt, const QString& Default)> InputQuery;

    // "Generate data": asks for the size and the two parameters, checks that the points fit into
    // the available memory, generates and plots them (with a progress dialog when that takes a
    // while). A refused size, an error or Cancel leave the page's data and chart as they were.
    void btnGenerateClick();

protected:
    // Bytes one point of the page's data takes: its vectors, the plot routine's scratch and the
    // chart's copy of the points. "Generate data" checks the size against it before it allocates.
    virtual double BytesPerPoint() const = 0;
    // Generates Size random values of the page's distribution with parameters P1, P2 and computes
    // their plot, into storage of its own; the page's data is replaced at the end, only when all
    // of it succeeded, so an error or a cancellation leaves the page as it was. During "Generate
    // data" it runs on a worker thread (see LongWork.h): it touches no widget and reports its
    // progress through Work.
    virtual void Generate(int Size, double P1, double P2, TLongWork& Work) = 0;
    // Shows the page's data: the reference line into the series, the points through DrawValues.
    virtual void Plot() = 0;

private:
    const TProbPlotLook& FLook;
};

}  // namespace Tesmora
