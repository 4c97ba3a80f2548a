// Drag-line tool: drawing, hit testing (3 pixels either side of the line) and dragging.
#include <tesmora/ChartTools.h>

#include <cmath>
#include <cstdlib>

namespace Tesmora {

TDragLineTool::TDragLineTool() { FPen.OnChange = [this] { Repaint(); }; }

void TDragLineTool::SetValue(double V) {
    if (FValue == V) return;
    FValue = V;
    Repaint();
}

int TDragLineTool::LinePixel() const { return Axis() ? Axis()->CalcPosValue(FValue) : 0; }

void TDragLineTool::Draw(TChartCanvas& Canvas) {
    TChart* c = ParentChart();
    if (!c || !Axis() || !std::isfinite(FValue)) return;
    const TChartRect& r = c->ChartRect();
    const int p = LinePixel();
    Canvas.ClipRect(r);
    if (Axis()->Horizontal()) Canvas.Line(p, r.Top, p, r.Bottom, FPen);
    else Canvas.Line(r.Left, p, r.Right, p, FPen);
    Canvas.UnClip();
}

bool TDragLineTool::HitTest(int X, int Y) const {
    TChart* c = ParentChart();
    if (!c || !Axis() || !Active() || !AllowDrag) return false;
    if (!c->ChartRect().Contains(X, Y)) return false;
    const int p = LinePixel();
    const int tolerance = 3 + FPen.Width() / 2;
    return Axis()->Horizontal() ? std::abs(X - p) <= tolerance : std::abs(Y - p) <= tolerance;
}

bool TDragLineTool::MouseDown(int X, int Y) {
    if (!HitTest(X, Y)) return false;
    FDragging = true;
    if (OnBeginDragLine) OnBeginDragLine(*this);
    return true;
}

bool TDragLineTool::MouseMove(int X, int Y) {
    if (!FDragging || !Axis()) return false;
    const double v = Axis()->CalcPosPoint(Axis()->Horizontal() ? X : Y);
    if (std::isfinite(v)) SetValue(v);
    if (OnDragLine) OnDragLine(*this);
    return true;
}

bool TDragLineTool::MouseUp(int X, int Y) {
    if (!FDragging) return false;
    MouseMove(X, Y);
    FDragging = false;
    if (OnEndDragLine) OnEndDragLine(*this);
    return true;
}

}  // namespace Tesmora
