// Painter adapter: model types to Qt types, and the image and SVG exports.
#include <tesmora/QtCanvas.h>

#include <QCoreApplication>
#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QSvgGenerator>
#include <cstdlib>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <tesmora/Math387.h>

namespace Tesmora {

namespace {

QColor ToQt(TColor C) { return QColor(RedOf(C), GreenOf(C), BlueOf(C), AlphaOf(C)); }

QFont ToQt(const TChartFont& F) {
    QFont f(QString::fromStdString(F.Name));
    f.setPixelSize(std::max(1, (F.Size * 96 + 36) / 72));
    f.setBold(F.Bold);
    f.setItalic(F.Italic);
    return f;
}

Qt::PenStyle ToQt(TPenStyle S) {
    switch (S) {
        case psSolid: return Qt::SolidLine;
        case psDash: return Qt::DashLine;
        case psDot: return Qt::DotLine;
        case psDashDot: return Qt::DashDotLine;
        case psDashDotDot: return Qt::DashDotDotLine;
        case psClear: return Qt::NoPen;
    }
    return Qt::SolidLine;
}

QPen ToQt(const TChartPen& P) {
    if (!P.Draws()) return QPen(Qt::NoPen);
    QPen pen(ToQt(P.Color()));
    pen.setWidth(P.Width());
    pen.setStyle(ToQt(P.Style()));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

}  // namespace

TQtCanvas::TQtCanvas(QPainter& Painter) : FPainter(Painter) {
    FPainter.setRenderHint(QPainter::Antialiasing, false);
    FPainter.setRenderHint(QPainter::TextAntialiasing, true);
}

void TQtCanvas::Select(const TChartPen& Pen, TColor Fill) {
    FPainter.setPen(ToQt(Pen));
    FPainter.setBrush(AlphaOf(Fill) != 0 ? QBrush(ToQt(Fill)) : QBrush(Qt::NoBrush));
}

void TQtCanvas::FillRect(const TChartRect& R, TColor Color) {
    if (AlphaOf(Color) == 0) return;
    FPainter.fillRect(QRect(R.Left, R.Top, R.Width(), R.Height()), ToQt(Color));
}

void TQtCanvas::GradientRect(const TChartRect& R, const TChartGradient& G) {
    // The end points sit on the centres of the first and last pixel rows (columns), so the
    // corners show the two colours themselves.
    QLinearGradient lg;
    if (G.Direction == gdTopBottom) {
        lg.setStart(R.Left, R.Top + 0.5);
        lg.setFinalStop(R.Left, R.Bottom - 0.5);
    } else {
        lg.setStart(R.Left + 0.5, R.Top);
        lg.setFinalStop(R.Right - 0.5, R.Top);
    }
    lg.setColorAt(0, ToQt(G.StartColor));
    lg.setColorAt(1, ToQt(G.EndColor));
    FPainter.fillRect(QRect(R.Left, R.Top, R.Width(), R.Height()), QBrush(lg));
}

void TQtCanvas::Line(double X0, double Y0, double X1, double Y1, const TChartPen& Pen) {
    if (!Pen.Draws()) return;
    FPainter.setPen(ToQt(Pen));
    FPainter.drawLine(QPointF(X0, Y0), QPointF(X1, Y1));
}

void TQtCanvas::Polyline(std::span<const TChartPoint> Points, const TChartPen& Pen) {
    if (!Pen.Draws() || Points.size() < 2) return;
    FPainter.setPen(ToQt(Pen));
    // TChartPoint and QPointF are both two doubles; a copy keeps the adapter free of layout
    // assumptions and costs little next to the rasterising.
    std::vector<QPointF> pts(Points.size());
    for (std::size_t i = 0; i < Points.size(); ++i) pts[i] = QPointF(Points[i].X, Points[i].Y);
    FPainter.drawPolyline(pts.data(), static_cast<int>(pts.size()));
}

void TQtCanvas::Rectangle(double X0, double Y0, double X1, double Y1, const TChartPen& Pen, TColor Fill) {
    Select(Pen, Fill);
    FPainter.drawRect(QRectF(QPointF(std::min(X0, X1), std::min(Y0, Y1)), QPointF(std::max(X0, X1), std::max(Y0, Y1))));
}

void TQtCanvas::Ellipse(double X0, double Y0, double X1, double Y1, const TChartPen& Pen, TColor Fill) {
    Select(Pen, Fill);
    FPainter.drawEllipse(QRectF(QPointF(std::min(X0, X1), std::min(Y0, Y1)), QPointF(std::max(X0, X1), std::max(Y0, Y1))));
}

void TQtCanvas::Polygon(std::span<const TChartPoint> Points, const TChartPen& Pen, TColor Fill) {
    Select(Pen, Fill);
    QPolygonF poly;
    for (const TChartPoint& p : Points) poly << QPointF(p.X, p.Y);
    FPainter.drawPolygon(poly);
}

void TQtCanvas::Text(double X, double Y, const std::string& S, const TChartFont& Font, int Angle) {
    if (S.empty()) return;
    const QFont f = ToQt(Font);
    FPainter.setFont(f);
    FPainter.setPen(ToQt(Font.Color));
    const double ascent = QFontMetricsF(f, FPainter.device()).ascent();
    if (Angle == 0) {
        FPainter.drawText(QPointF(X, Y + ascent), QString::fromStdString(S));
        return;
    }
    FPainter.save();
    FPainter.translate(X, Y);
    FPainter.rotate(-Angle);
    FPainter.drawText(QPointF(0, ascent), QString::fromStdString(S));
    FPainter.restore();
}

double TQtCanvas::TextWidth(const std::string& S, const TChartFont& Font) {
    return QFontMetricsF(ToQt(Font), FPainter.device()).horizontalAdvance(QString::fromStdString(S));
}

double TQtCanvas::TextHeight(const TChartFont& Font) { return QFontMetricsF(ToQt(Font), FPainter.device()).height(); }

void TQtCanvas::ClipRect(const TChartRect& R) { FPainter.setClipRect(QRect(R.Left, R.Top, R.Width() + 1, R.Height() + 1)); }

void TQtCanvas::UnClip() { FPainter.setClipping(false); }

namespace {

// A console program that draws a chart into a file has no application object, and Qt's fonts
// need one (without it they abort). The first drawing call then creates an offscreen application
// (a picture in a file needs no display) that lives until the program exits. It is deleted at
// exit, before the Qt state it created, so the font system's caches are released with it.
QGuiApplication* OwnApplication = nullptr;

void EnsureGuiApplication() {
    if (QCoreApplication::instance()) return;
    static int Argc = 3;
    static char Name[] = "tesmora", Platform[] = "-platform", Offscreen[] = "offscreen";
    static char* Argv[] = {Name, Platform, Offscreen, nullptr};
    OwnApplication = new QGuiApplication(Argc, Argv);
    std::atexit([] {
        delete OwnApplication;
        OwnApplication = nullptr;
    });
}

}  // namespace

QImage RenderChart(TChart& Chart, int W, int H) {
    EnsureGuiApplication();
    Chart.SetSize(W, H);
    QImage img(Chart.Width(), Chart.Height(), QImage::Format_ARGB32);
    img.setDotsPerMeterX(3780);  // 96 per inch
    img.setDotsPerMeterY(3780);
    img.fill(Qt::white);
    QPainter p(&img);
    TQtCanvas c(p);
    Chart.Draw(c);
    return img;
}

namespace {

// The image writer and the SVG painter write through buffered files and report success before
// the buffer reaches the disk, so a full disk passed as a written picture. The picture is
// therefore made in memory and written here: into a temporary file beside the target, every byte
// accounted for (the write calls, then the file's size on disk after fsync), closed with its
// errors checked, then renamed over the target. Whatever fails,
// the target is either the complete new picture or what it was before.
bool WriteWhole(const std::string& FileName, const QByteArray& Bytes) {
    // Written here rather than through QSaveFile, whose commit renames a file cut short by a
    // full disk over the target.
    std::string temp = FileName + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    const mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0;
    const char* data = Bytes.constData();
    std::size_t left = static_cast<std::size_t>(Bytes.size());
    while (ok && left > 0) {
        const ssize_t n = write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    struct stat st {};
    ok = ok && fsync(fd) == 0 && fstat(fd, &st) == 0 && st.st_size == static_cast<off_t>(Bytes.size());
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), FileName.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

void CheckPictureSize(const char* Routine, int W, int H) {
    if (W <= 0 || H <= 0) ERaise(std::string(Routine) + ": (W<=0) or (H<=0)");
}

}  // namespace

bool SaveChartToPNG(TChart& Chart, const std::string& FileName, int W, int H) {
    CheckPictureSize("SaveChartToPNG", W, H);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!RenderChart(Chart, W, H).save(&buffer, "PNG")) return false;
    return WriteWhole(FileName, bytes);
}

bool SaveChartToSVG(TChart& Chart, const std::string& FileName, int W, int H) {
    CheckPictureSize("SaveChartToSVG", W, H);
    EnsureGuiApplication();
    Chart.SetSize(W, H);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QSvgGenerator gen;
        gen.setOutputDevice(&buffer);
        gen.setSize(QSize(Chart.Width(), Chart.Height()));
        gen.setViewBox(QRect(0, 0, Chart.Width(), Chart.Height()));
        gen.setResolution(96);
        QPainter p;
        if (!p.begin(&gen)) return false;
        TQtCanvas c(p);
        Chart.Draw(c);
        if (!p.end()) return false;
    }
    return WriteWhole(FileName, bytes);
}

}  // namespace Tesmora
