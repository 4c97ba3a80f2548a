// Helpers of the chart suites: reading pictures the way a reader would look at them.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <string>
#include <vector>

#include "QtCanvas.h"

namespace Tesmora::Testing {

inline bool SameColor(QRgb A, QRgb B, int Tolerance = 0) {
    return std::abs(qRed(A) - qRed(B)) <= Tolerance && std::abs(qGreen(A) - qGreen(B)) <= Tolerance &&
           std::abs(qBlue(A) - qBlue(B)) <= Tolerance;
}

// Pixels of Color in row Y between columns X0 and X1.
inline int CountInRow(const QImage& Img, int Y, int X0, int X1, QRgb Color, int Tolerance = 0) {
    int n = 0;
    if (Y < 0 || Y >= Img.height()) return 0;
    for (int x = std::max(0, X0); x <= std::min(Img.width() - 1, X1); ++x) n += SameColor(Img.pixel(x, Y), Color, Tolerance);
    return n;
}

inline int CountInColumn(const QImage& Img, int X, int Y0, int Y1, QRgb Color, int Tolerance = 0) {
    int n = 0;
    if (X < 0 || X >= Img.width()) return 0;
    for (int y = std::max(0, Y0); y <= std::min(Img.height() - 1, Y1); ++y) n += SameColor(Img.pixel(X, y), Color, Tolerance);
    return n;
}

// Pixels in a rectangle that are not the background colour (text, marks, lines).
inline int CountNot(const QImage& Img, int X0, int Y0, int X1, int Y1, QRgb Background, int Tolerance = 40) {
    int n = 0;
    for (int y = std::max(0, Y0); y <= std::min(Img.height() - 1, Y1); ++y)
        for (int x = std::max(0, X0); x <= std::min(Img.width() - 1, X1); ++x) n += !SameColor(Img.pixel(x, y), Background, Tolerance);
    return n;
}

// Compares a picture with a reference kept in the tree, in 8 × 8 blocks averaged: text drawn by
// another font version moves by a pixel or two and changes a few blocks a little, while a
// missing line, a wrong colour or a shifted plot changes many. Fails when more than MaxBadShare
// of the blocks differ by more than BlockTolerance in any channel. With the environment
// variable TESMORA_UPDATE_CHART_REFS set, the reference is (re)written instead.
struct TImageComparison {
    bool SizeMatches = false;
    double BadShare = 1;
};

inline TImageComparison CompareWithReference(const QImage& Img, const std::string& RefFile, int BlockTolerance = 24) {
    TImageComparison r;
    if (std::getenv("TESMORA_UPDATE_CHART_REFS")) Img.save(QString::fromStdString(RefFile), "PNG");
    QImage ref(QString::fromStdString(RefFile));
    if (ref.isNull() || ref.size() != Img.size()) return r;
    r.SizeMatches = true;
    const QImage a = Img.convertToFormat(QImage::Format_RGB32), b = ref.convertToFormat(QImage::Format_RGB32);
    int bad = 0, blocks = 0;
    for (int by = 0; by + 8 <= a.height(); by += 8)
        for (int bx = 0; bx + 8 <= a.width(); bx += 8) {
            long sa[3] = {0, 0, 0}, sb[3] = {0, 0, 0};
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) {
                    const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
                    sa[0] += qRed(pa), sa[1] += qGreen(pa), sa[2] += qBlue(pa);
                    sb[0] += qRed(pb), sb[1] += qGreen(pb), sb[2] += qBlue(pb);
                }
            ++blocks;
            for (int c = 0; c < 3; ++c)
                if (std::abs(sa[c] - sb[c]) / 64 > BlockTolerance) {
                    ++bad;
                    break;
                }
        }
    r.BadShare = blocks ? static_cast<double>(bad) / blocks : 1;
    return r;
}

// Every text the chart writes, with the box it takes: labels that a reader would see cut show
// up as boxes reaching outside the picture.
struct TDrawnText {
    std::string Text;
    double Left, Top, Width, Height;
    int Angle;
};

class TTextRecorder : public TQtCanvas {
public:
    using TQtCanvas::TQtCanvas;
    void Text(double X, double Y, const std::string& S, const TChartFont& Font, int Angle = 0) override {
        Texts.push_back({S, X, Y, TextWidth(S, Font), TextHeight(Font), Angle});
        TQtCanvas::Text(X, Y, S, Font, Angle);
    }
    std::vector<TDrawnText> Texts;
};

// Draws Chart at W × H and returns the texts it wrote.
inline std::vector<TDrawnText> DrawnTexts(TChart& Chart, int W, int H) {
    QImage img(W, H, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    TTextRecorder c(p);
    Chart.SetSize(W, H);
    Chart.Draw(c);
    return c.Texts;
}

}  // namespace Tesmora::Testing
