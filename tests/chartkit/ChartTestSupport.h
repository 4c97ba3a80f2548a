// Helpers of the chart suites: reading pictures the way a reader would look at them.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <tesmora/QtCanvas.h>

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

// Compares a picture with another in 8 × 8 blocks averaged: text drawn by another font version
// moves by a pixel or two and changes a few scattered blocks a little, while a missing axis, line
// or title changes a run of neighbouring blocks. A block differs when its average moves by more
// than BlockTolerance in any channel; the pictures match when at most MaxBadBlocks differ and no
// run of differing blocks (touching at an edge or a corner) is longer than MaxRun. The limits
// are absolute: a missing element of a few dozen blocks fails however large the picture is.
struct TImageComparison {
    bool SizeMatches = false;
    bool Updated = false;  // the reference was rewritten: nothing was compared
    int BadBlocks = 0;
    int LargestRun = 0;
    bool Matches(int MaxBadBlocks = 6, int MaxRun = 3) const {
        return SizeMatches && !Updated && BadBlocks <= MaxBadBlocks && LargestRun <= MaxRun;
    }
};

inline std::ostream& operator<<(std::ostream& Out, const TImageComparison& C) {
    if (C.Updated) return Out << "the reference was rewritten (TESMORA_UPDATE_CHART_REFS): compare again without it";
    if (!C.SizeMatches) return Out << "the sizes differ or the reference is missing";
    return Out << C.BadBlocks << " blocks differ, the largest run of them " << C.LargestRun;
}

inline TImageComparison ComparePictures(const QImage& Img, const QImage& Ref, int BlockTolerance = 24) {
    TImageComparison r;
    if (Ref.isNull() || Ref.size() != Img.size()) return r;
    r.SizeMatches = true;
    const QImage a = Img.convertToFormat(QImage::Format_RGB32), b = Ref.convertToFormat(QImage::Format_RGB32);
    const int Cols = a.width() / 8, Rows = a.height() / 8;
    std::vector<char> Bad(static_cast<std::size_t>(Cols) * static_cast<std::size_t>(Rows), 0);
    for (int j = 0; j < Rows; ++j)
        for (int i = 0; i < Cols; ++i) {
            long sa[3] = {0, 0, 0}, sb[3] = {0, 0, 0};
            for (int y = 8 * j; y < 8 * j + 8; ++y)
                for (int x = 8 * i; x < 8 * i + 8; ++x) {
                    const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
                    sa[0] += qRed(pa), sa[1] += qGreen(pa), sa[2] += qBlue(pa);
                    sb[0] += qRed(pb), sb[1] += qGreen(pb), sb[2] += qBlue(pb);
                }
            for (int c = 0; c < 3; ++c)
                if (std::abs(sa[c] - sb[c]) / 64 > BlockTolerance) {
                    Bad[static_cast<std::size_t>(j * Cols + i)] = 1;
                    ++r.BadBlocks;
                    break;
                }
        }
    // Runs: connected groups of differing blocks, each flooded once.
    std::vector<int> Stack;
    for (int Start = 0; Start < Cols * Rows; ++Start) {
        if (Bad[static_cast<std::size_t>(Start)] != 1) continue;
        int Size = 0;
        Stack.assign(1, Start);
        Bad[static_cast<std::size_t>(Start)] = 2;
        while (!Stack.empty()) {
            const int k = Stack.back();
            Stack.pop_back();
            ++Size;
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di) {
                    const int i = k % Cols + di, j = k / Cols + dj;
                    if (i < 0 || j < 0 || i >= Cols || j >= Rows) continue;
                    char& Cell = Bad[static_cast<std::size_t>(j * Cols + i)];
                    if (Cell == 1) {
                        Cell = 2;
                        Stack.push_back(j * Cols + i);
                    }
                }
        }
        r.LargestRun = std::max(r.LargestRun, Size);
    }
    return r;
}

// Compares a picture with a reference kept in the tree. With the environment variable
// TESMORA_UPDATE_CHART_REFS set, the reference is (re)written and the comparison reports
// Updated, so a run that writes references never passes as a run that checked them.
inline TImageComparison CompareWithReference(const QImage& Img, const std::string& RefFile, int BlockTolerance = 24) {
    if (std::getenv("TESMORA_UPDATE_CHART_REFS")) {
        Img.save(QString::fromStdString(RefFile), "PNG");
        TImageComparison r;
        r.Updated = true;
        return r;
    }
    return ComparePictures(Img, QImage(QString::fromStdString(RefFile)), BlockTolerance);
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
