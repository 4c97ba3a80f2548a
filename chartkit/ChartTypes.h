// ChartTypes: the small value types of the chart model (colours, pens, fonts, gradients,
// rectangles). Qt-free, so the model can be built, driven and tested without a screen; the
// painter adapter (QtCanvas.h) turns them into Qt's own types at drawing time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// 0xAARRGGBB. Alpha 0 means "no colour" (clNone): nothing is painted with it.
using TColor = std::uint32_t;

/// The opaque colour of red, green and blue 0..255.
constexpr TColor RGBColor(int R, int G, int B) {
    return 0xFF000000u | (static_cast<TColor>(R & 255) << 16) | (static_cast<TColor>(G & 255) << 8) |
           static_cast<TColor>(B & 255);
}
/// The red part of a colour.
constexpr int RedOf(TColor C) { return static_cast<int>((C >> 16) & 255); }
/// The green part of a colour.
constexpr int GreenOf(TColor C) { return static_cast<int>((C >> 8) & 255); }
/// The blue part of a colour.
constexpr int BlueOf(TColor C) { return static_cast<int>(C & 255); }
/// The alpha part of a colour.
constexpr int AlphaOf(TColor C) { return static_cast<int>((C >> 24) & 255); }

/// No colour (transparent): the series or element chooses its own.
inline constexpr TColor clNone = 0x00000000u;
/// Black.
inline constexpr TColor clBlack = RGBColor(0, 0, 0);
/// White.
inline constexpr TColor clWhite = RGBColor(255, 255, 255);
/// Red.
inline constexpr TColor clRed = RGBColor(255, 0, 0);
/// Green (0, 128, 0).
inline constexpr TColor clGreen = RGBColor(0, 128, 0);
/// Blue.
inline constexpr TColor clBlue = RGBColor(0, 0, 255);
/// Yellow.
inline constexpr TColor clYellow = RGBColor(255, 255, 0);
/// Navy.
inline constexpr TColor clNavy = RGBColor(0, 0, 128);
/// Gray.
inline constexpr TColor clGray = RGBColor(128, 128, 128);
/// Silver.
inline constexpr TColor clSilver = RGBColor(192, 192, 192);
/// The panel background (240, 240, 240).
inline constexpr TColor clPanel = RGBColor(240, 240, 240);

/// The dash pattern of a pen.
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };

/// A pen of the chart model. Every change calls OnChange (the owner marks its chart for
/// repaint); Assign copies the settings but not the owner's hook.
class TChartPen {
public:
    TChartPen() = default;
    TChartPen(TColor AColor, int AWidth = 1, TPenStyle AStyle = psSolid)
        : FColor(AColor), FWidth(AWidth), FStyle(AStyle) {}
    TChartPen(const TChartPen& Other) : FColor(Other.FColor), FWidth(Other.FWidth), FStyle(Other.FStyle), FVisible(Other.FVisible) {}
    TChartPen& operator=(const TChartPen& Other) {
        Assign(Other);
        return *this;
    }

    TColor Color() const { return FColor; }
    int Width() const { return FWidth; }
    TPenStyle Style() const { return FStyle; }
    bool Visible() const { return FVisible; }
    /// A pen draws when it is visible, has a colour and is not of the clear style.
    bool Draws() const { return FVisible && FStyle != psClear && AlphaOf(FColor) != 0; }

    void SetColor(TColor Value) { Set(FColor, Value); }
    /// Widths below 1 are drawn as 1; the stored value is clamped so no routine sees a negative width.
    ///@{
    void SetWidth(int Value) { Set(FWidth, Value < 1 ? 1 : (Value > 100 ? 100 : Value)); }
    void SetStyle(TPenStyle Value) { Set(FStyle, Value); }
    void SetVisible(bool Value) { Set(FVisible, Value); }
    void Assign(const TChartPen& Source) {
        const bool changed = FColor != Source.FColor || FWidth != Source.FWidth || FStyle != Source.FStyle ||
                             FVisible != Source.FVisible;
        FColor = Source.FColor;
        FWidth = Source.FWidth;
        FStyle = Source.FStyle;
        FVisible = Source.FVisible;
        if (changed && OnChange) OnChange();
    }
    bool operator==(const TChartPen& O) const {
        return FColor == O.FColor && FWidth == O.FWidth && FStyle == O.FStyle && FVisible == O.FVisible;
    }
    ///@}

    std::function<void()> OnChange;

private:
    template <class T>
    void Set(T& Field, T Value) {
        if (Field == Value) return;
        Field = Value;
        if (OnChange) OnChange();
    }
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    bool FVisible = true;
};

/// A font of chart text: name, size, style and colour.
struct TChartFont {
    std::string Name = "DejaVu Sans";
    int Size = 8;  ///< points; drawn at 96 pixels per inch on every device so pictures match
    TColor Color = clBlack;
    bool Bold = false;
    bool Italic = false;
    bool operator==(const TChartFont&) const = default;
};

/// The direction of a gradient fill.
enum TGradientDirection { gdTopBottom, gdLeftRight };

/// A two-colour gradient fill of a chart's background.
struct TChartGradient {
    bool Visible = false;
    TColor StartColor = clWhite;
    TColor EndColor = clYellow;
    TGradientDirection Direction = gdTopBottom;
    bool operator==(const TChartGradient&) const = default;
};

/// A rectangle in pixels, edges inclusive.
struct TChartRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Contains(int X, int Y) const { return X >= Left && X <= Right && Y >= Top && Y <= Bottom; }
    bool operator==(const TChartRect&) const = default;
};

/// A point in pixels.
struct TChartPoint {
    double X = 0, Y = 0;
};

}  // namespace Tesmora

TESMORA_EXPORT_END
