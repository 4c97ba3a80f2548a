// ChartTools: the kit's interactive tools beyond the base classes of Chart.h.
#pragma once

#include <functional>

#include <tesmora/Chart.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// A line across the plot at Value on its axis (vertical on a horizontal axis, horizontal on a
/// vertical one) that the user can drag. OnDragLine fires while it moves, OnEndDragLine when it
/// is released; both may move the line again (SetValue) without recursion.
class TDragLineTool : public TChartAxisTool {
public:
    TDragLineTool();
    double Value() const { return FValue; }
    void SetValue(double V);
    TChartPen& Pen() { return FPen; }
    bool AllowDrag = true;
    bool Dragging() const { return FDragging; }

    std::function<void(TDragLineTool&)> OnBeginDragLine;
    std::function<void(TDragLineTool&)> OnDragLine;
    std::function<void(TDragLineTool&)> OnEndDragLine;

    std::string Description() const override { return "Color Line"; }
    std::string ClassName() const override { return "TDragLineTool"; }
    void Draw(TChartCanvas& Canvas) override;
    bool MouseDown(int X, int Y) override;
    bool MouseMove(int X, int Y) override;
    bool MouseUp(int X, int Y) override;
    bool HitTest(int X, int Y) const override;

private:
    int LinePixel() const;
    double FValue = 0;
    TChartPen FPen{clRed};
    bool FDragging = false;
};

}  // namespace Tesmora

TESMORA_EXPORT_END
