// Chart widget: painting through the adapter, and the zoom, pan and tool gestures.
#include <tesmora/ChartWidget.h>

#include <QMouseEvent>
#include <QPainter>

#include <tesmora/QtCanvas.h>

namespace Tesmora {

TChartWidget::TChartWidget(QWidget* Parent) : QWidget(Parent) {
    setMouseTracking(true);
    FChart.OnInvalidate = [this] { update(); };
    FChart.SetSize(width(), height());
}

TChartWidget::~TChartWidget() { FChart.OnInvalidate = nullptr; }

void TChartWidget::resizeEvent(QResizeEvent*) { FChart.SetSize(width(), height()); }

void TChartWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    TQtCanvas c(p);
    FChart.Draw(c);
    if (FGesture == TGesture::Zoom) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(FStart, FLast).normalized());
    }
}

void TChartWidget::mousePressEvent(QMouseEvent* Event) {
    const QPoint pos = Event->position().toPoint();
    FStart = FLast = pos;
    if (Event->button() == Qt::LeftButton) {
        for (int i = FChart.ToolCount() - 1; i >= 0; --i) {
            TChartTool& t = FChart.Tool(i);
            if (t.Active() && t.MouseDown(pos.x(), pos.y())) {
                FGesture = TGesture::Tool;
                FDragTool = &t;
                return;
            }
        }
        if (FDragMode == dmPan) {
            if (FChart.AllowPan != pmNone) FGesture = TGesture::Pan;
        } else if (FChart.AllowZoom) {
            FGesture = TGesture::Zoom;
        }
    } else if (Event->button() == Qt::RightButton && FChart.AllowPan != pmNone) {
        FGesture = TGesture::Pan;
    }
}

void TChartWidget::mouseMoveEvent(QMouseEvent* Event) {
    const QPoint pos = Event->position().toPoint();
    switch (FGesture) {
        case TGesture::Tool: FDragTool->MouseMove(pos.x(), pos.y()); break;
        case TGesture::Zoom: update(); break;
        case TGesture::Pan: FChart.Pan(pos.x() - FLast.x(), pos.y() - FLast.y()); break;
        case TGesture::None: {
            bool hot = false;
            for (int i = 0; i < FChart.ToolCount() && !hot; ++i) hot = FChart.Tool(i).Active() && FChart.Tool(i).HitTest(pos.x(), pos.y());
            setCursor(hot ? Qt::SizeHorCursor : (FDragMode == dmPan ? Qt::OpenHandCursor : Qt::ArrowCursor));
            break;
        }
    }
    FLast = pos;
}

void TChartWidget::mouseReleaseEvent(QMouseEvent* Event) {
    const QPoint pos = Event->position().toPoint();
    const TGesture g = FGesture;
    FGesture = TGesture::None;
    if (g == TGesture::Tool) {
        FDragTool->MouseUp(pos.x(), pos.y());
        FDragTool = nullptr;
    } else if (g == TGesture::Zoom) {
        if (pos.x() < FStart.x() || pos.y() < FStart.y()) FChart.UndoZoom();
        else FChart.ZoomRect(FStart.x(), FStart.y(), pos.x(), pos.y());
        update();
    }
}

}  // namespace Tesmora
