// ChartWidget: a Qt widget that shows a TChart it owns. Repaint requests of the model become
// one QWidget::update, which Qt coalesces; the widget itself never paints inside a setter.
// Mouse: a tool under the cursor takes the left button (dragging a line); otherwise the left
// button draws a rubber band that zooms when dragged right-down and undoes the zoom when dragged
// left or up, or, in the pan mode the command bar switches to, moves the view; the right button
// always pans.
#pragma once

#include <QWidget>

#include <tesmora/Chart.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// What a left-button drag on the chart does when no tool takes it.
enum TChartDragMode { dmZoom, dmPan };

/// A window that shows a chart and lets the user zoom and pan it.
class TChartWidget : public QWidget {
public:
    explicit TChartWidget(QWidget* Parent = nullptr);
    ~TChartWidget() override;
    TChart& Chart() { return FChart; }
    TChartDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TChartDragMode Value) { FDragMode = Value; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    enum class TGesture { None, Tool, Zoom, Pan };
    TChart FChart;
    TGesture FGesture = TGesture::None;
    TChartDragMode FDragMode = dmZoom;
    TChartTool* FDragTool = nullptr;
    QPoint FStart, FLast;
};

}  // namespace Tesmora

TESMORA_EXPORT_END
