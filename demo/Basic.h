// TfrmBasic: the base of the example pages.
//
// A description memo along the top and a working area below it. A derived page's constructor
// (its creation handler) runs this one first, then replaces the memo's lines with its description
// and builds its charts, grids and buttons on Panel1.
//
// Every chart on a page keeps at least MinimumChartHeight pixels: when the page is shown, a chart
// with a smaller minimum gets that one, so the page's minimum size (and with it the window's)
// leaves room for it, however small the window is made.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>

#include <initializer_list>

namespace Tesmora {

class TfrmBasic : public QWidget {
public:
    explicit TfrmBasic(QWidget* AOwner = nullptr);

    QPlainTextEdit* Memo1;
    QWidget* Panel1;

    // The least height of a chart on a page.
    static constexpr int MinimumChartHeight = 200;

protected:
    void showEvent(QShowEvent* Event) override;
    // Clears the memo and adds Lines, one paragraph each.
    void SetDescription(std::initializer_list<const char*> Lines);
};

// Font of the demo's windows and pages.
QFont DemoFont(int PointSize = 8);

}  // namespace Tesmora
