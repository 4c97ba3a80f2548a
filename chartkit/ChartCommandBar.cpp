// Chart command bar: the buttons, their glyphs (drawn through the painter adapter) and the
// commands.
#include <tesmora/ChartCommandBar.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <algorithm>
#include <array>

#include <tesmora/ChartEditorDialog.h>
#include <tesmora/QtCanvas.h>

namespace Tesmora {

namespace {

// Builds a row of tool buttons from a table and turns their clicks into operations on the chart
// widget the bar points at. The table, the button array and the icon drawing share one index, the
// command's value. Zoom and Pan write the widget's drag mode and then read it back into the
// buttons. Copying, saving and printing take the chart at its current width and height. The Save
// and Print clicks first ask through replaceable functions, then call the public methods, which
// can also be called directly without a dialog.
struct TCommandLook {
    const char* Caption;
    const char* Name;
    const char* Tip;
};

// Indexed by TChartCommand, so the rows must keep the enum's order: row 3 is ccEdit, for example.
// A command added to the enum without a row here would leave null texts in the last entry.
const TCommandLook Looks[ChartCommandCount] = {
    {"Zoom", "btnZoom", "Drag a rectangle down and right to zoom in, up or left to zoom out"},
    {"Pan", "btnPan", "Drag to move the view"},
    {"Reset", "btnReset", "Show the whole chart again"},
    {"Edit", "btnEdit", "Edit the chart"},
    {"Copy", "btnCopy", "Copy the picture to the clipboard"},
    {"Save", "btnSave", "Save the picture as a PNG image or an SVG drawing"},
    {"Print", "btnPrint", "Print the chart"},
};

constexpr TColor GlyphInk = RGBColor(50, 50, 50);
constexpr TColor GlyphBlue = RGBColor(40, 110, 210);
constexpr TColor GlyphPale = RGBColor(205, 225, 250);

TChartPoint P(double X, double Y) { return {X, Y}; }

// The glyph of Command on a 16 × 16 square.
void DrawGlyph(TChartCanvas& C, TChartCommand Command) {
    const TChartPen Ink(GlyphInk), Thick(GlyphInk, 2), Heavy(GlyphInk, 3);
    switch (Command) {
        case ccZoom:  // a magnifying glass
            C.Line(9.5, 9.5, 15, 15, Heavy);
            // Drawn after the handle to cover its inner end: the circle has centre (6, 6) and
            // radius 5, and the handle starts at (9.5, 9.5), about 4.95 from the centre, just
            // inside the rim.
            C.Ellipse(1, 1, 11, 11, Thick, GlyphPale);
            break;
        case ccPan: {  // arrows to the four sides
            C.Line(8, 2, 8, 14, Thick);
            C.Line(2, 8, 14, 8, Thick);
            // Each head lists its tip first, then its base. The shafts end 2 pixels from the edge,
            // inside the heads, so their blunt ends are hidden.
            const std::array<std::array<TChartPoint, 3>, 4> heads = {{
                {P(8, 0), P(4.5, 4), P(11.5, 4)},
                {P(8, 16), P(4.5, 12), P(11.5, 12)},
                {P(0, 8), P(4, 4.5), P(4, 11.5)},
                {P(16, 8), P(12, 4.5), P(12, 11.5)},
            }};
            for (const auto& h : heads) C.Polygon(h, Ink, GlyphInk);
            break;
        }
        case ccReset: {  // a house: back home to the whole view
            const std::array<TChartPoint, 3> roof = {P(0, 8), P(8, 1), P(16, 8)};
            C.Rectangle(3, 8, 13, 15, Ink, clWhite);
            C.Polygon(roof, Ink, GlyphBlue);
            C.Rectangle(7, 11, 9, 15, Ink, GlyphInk);
            break;
        }
        case ccEdit: {  // a pencil
            const std::array<TChartPoint, 4> body = {P(4, 10), P(12, 2), P(15, 5), P(7, 13)};
            // Shares the edge (4, 10) to (7, 13) with the body, so the two polygons meet without a
            // gap.
            const std::array<TChartPoint, 3> tip = {P(1, 15), P(4, 10), P(7, 13)};
            C.Polygon(body, Ink, RGBColor(245, 200, 70));
            C.Polygon(tip, Ink, RGBColor(235, 215, 175));
            C.Line(1, 15, 2.5, 13.5, Thick);
            break;
        }
        case ccCopy:  // two sheets
            C.Rectangle(1, 1, 10, 11, Ink, clWhite);
            // The opaque white fill hides the corner of the first sheet, which makes this one lie
            // in front.
            C.Rectangle(5, 5, 14, 15, Ink, clWhite);
            C.Line(7, 8, 12, 8, TChartPen(GlyphBlue));
            C.Line(7, 10, 12, 10, TChartPen(GlyphBlue));
            C.Line(7, 12, 11, 12, TChartPen(GlyphBlue));
            break;
        case ccSave:  // a disk
            C.Rectangle(1, 1, 15, 15, Ink, GlyphBlue);
            C.Rectangle(4, 1, 12, 6, Ink, RGBColor(225, 225, 225));
            C.Rectangle(9, 2, 11, 5, Ink, GlyphInk);
            C.Rectangle(3, 9, 13, 15, Ink, clWhite);
            break;
        case ccPrint:  // a printer with its sheet
            C.Rectangle(4, 1, 12, 6, Ink, clWhite);
            C.Rectangle(1, 6, 15, 12, Ink, RGBColor(160, 160, 160));
            C.Rectangle(4, 10, 12, 15, Ink, clWhite);
            C.Line(6, 12.5, 10, 12.5, TChartPen(GlyphBlue));
            C.Rectangle(12, 7.5, 13.5, 9, TChartPen(clGreen), clGreen);
            break;
    }
}

QIcon GlyphIcon(TChartCommand Command) {
    QPixmap pix(16, 16);
    // A new pixmap has undefined content, so it is cleared before the glyph is drawn.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    TQtCanvas c(p);
    DrawGlyph(c, Command);
    // Painting has to finish before the pixmap is copied into the icon.
    p.end();
    return QIcon(pix);
}

QString DefaultSaveFileName(QWidget* Parent) {
    const QString png = QStringLiteral("PNG image (*.png)"), svg = QStringLiteral("SVG drawing (*.svg)");
    // Passed by address: it preselects PNG and comes back holding the filter the user picked.
    QString filter = png;
    QString name = QFileDialog::getSaveFileName(Parent, QStringLiteral("Save chart"), QString(), png + ";;" + svg, &filter);
    // The filter matters just for a name without a suffix: "plot" becomes "plot.svg" under the SVG
    // filter, while a typed "plot.png" stays as it is. A cancelled dialog keeps its empty name,
    // which callers take as a cancel.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += filter == svg ? ".svg" : ".png";
    return name;
}

}  // namespace

TChartCommandBar::TChartCommandBar(QWidget* Parent, TChartWidget* Chart) : QWidget(Parent) {
    setObjectName(QStringLiteral("ChartCommandBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    for (int i = 0; i < ChartCommandCount; ++i) {
        const auto command = static_cast<TChartCommand>(i);
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(Looks[i].Caption));
        b->setObjectName(QString::fromUtf8(Looks[i].Name));
        b->setToolTip(QString::fromUtf8(Looks[i].Tip));
        b->setIcon(GlyphIcon(command));
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        row->addWidget(b);
        FButtons[i] = b;
        if (i == ccPan) row->addSpacing(6);  // the modes, then the view, then the picture
        if (i == ccReset) row->addSpacing(6);
    }
    row->addStretch(1);
    // Needed before SetChartWidget below, since setChecked has no effect on a button that is not
    // checkable.
    FButtons[ccZoom]->setCheckable(true);
    FButtons[ccPan]->setCheckable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // Connected to clicked, which setChecked does not emit, so updating the buttons from code
    // cannot call back into SetDragMode.
    connect(FButtons[ccZoom], &QToolButton::clicked, this, [this] { SetDragMode(dmZoom); });
    connect(FButtons[ccPan], &QToolButton::clicked, this, [this] { SetDragMode(dmPan); });
    connect(FButtons[ccReset], &QToolButton::clicked, this, [this] { ResetView(); });
    connect(FButtons[ccEdit], &QToolButton::clicked, this, [this] { EditChart(); });
    connect(FButtons[ccCopy], &QToolButton::clicked, this, [this] { CopyToClipboard(); });
    connect(FButtons[ccSave], &QToolButton::clicked, this, [this] { SaveClicked(); });
    connect(FButtons[ccPrint], &QToolButton::clicked, this, [this] { PrintClicked(); });

    // These defaults call window() when they run, so a dialog gets the window the bar sits in at
    // that moment, even if the bar was reparented after construction.
    AskSaveFileName = [this] { return DefaultSaveFileName(window()); };
    AskPrinter = [this](QPrinter& Printer) {
        QPrintDialog d(&Printer, window());
        return d.exec() == QDialog::Accepted;
    };
    ShowError = [this](const QString& Message) { QMessageBox::warning(window(), QStringLiteral("Chart"), Message); };
    SetChartWidget(Chart);
}

void TChartCommandBar::SetChartWidget(TChartWidget* Chart) {
    FChart = Chart;
    UpdateModeButtons();
}

QToolButton* TChartCommandBar::Button(TChartCommand Command) const {
    // Out-of-range values are clamped, which keeps the result non-null: -1 gives the Zoom button
    // and 9 gives Print.
    return FButtons[std::clamp(static_cast<int>(Command), 0, ChartCommandCount - 1)];
}

void TChartCommandBar::SetButtonVisible(TChartCommand Command, bool Visible) { Button(Command)->setVisible(Visible); }

// Asks isHidden because isVisible would also be false while the window itself is not yet shown.
bool TChartCommandBar::ButtonVisible(TChartCommand Command) const { return !Button(Command)->isHidden(); }

void TChartCommandBar::UpdateModeButtons() {
    // FChart turns null when the widget is destroyed; the bar then shows Zoom as the mode.
    const TChartDragMode mode = FChart ? FChart->DragMode() : dmZoom;
    FButtons[ccZoom]->setChecked(mode == dmZoom);
    FButtons[ccPan]->setChecked(mode == dmPan);
}

void TChartCommandBar::SetDragMode(TChartDragMode Mode) {
    if (FChart) FChart->SetDragMode(Mode);
    // A click toggles a checkable button by itself, so clicking the active mode would leave it
    // unchecked. Reading the mode back restores it, and without a chart it returns the bar to
    // Zoom.
    UpdateModeButtons();
}

void TChartCommandBar::ResetView() {
    if (FChart) FChart->Chart().UndoZoom();
}

void TChartCommandBar::EditChart() {
    // The qualifier is required: inside the class, the plain name finds this method and not the
    // free function.
    if (FChart) Tesmora::EditChart(window(), FChart->Chart());
}

void TChartCommandBar::CopyToClipboard() {
    if (!FChart) return;
    TChart& c = FChart->Chart();
    QApplication::clipboard()->setImage(RenderChart(c, c.Width(), c.Height()));
}

bool TChartCommandBar::SaveToFile(const QString& FileName) {
    if (!FChart) return false;
    TChart& c = FChart->Chart();
    const std::string name = FileName.toStdString();
    // The suffix alone picks the format: "plot.SVG" is written as SVG, "plot.dat" or a bare "plot"
    // as PNG.
    const bool svg = QFileInfo(FileName).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0;
    // An empty name fails here before either writer is called, and is reported like a failed
    // write.
    const bool ok = !FileName.isEmpty() &&
                    (svg ? SaveChartToSVG(c, name, c.Width(), c.Height()) : SaveChartToPNG(c, name, c.Width(), c.Height()));
    if (!ok && ShowError) ShowError(QStringLiteral("Cannot write ") + FileName);
    return ok;
}

bool TChartCommandBar::PrintTo(QPrinter& Printer) {
    if (!FChart) return false;
    TChart& c = FChart->Chart();
    QPainter p;
    if (!p.begin(&Printer)) {
        if (ShowError) ShowError(QStringLiteral("Cannot print the chart"));
        return false;
    }
    const QRectF page = Printer.pageRect(QPrinter::DevicePixel);
    // The smaller ratio makes both sides fit. An 800 by 600 chart on a 4800 by 6600 page gives
    // min(6, 11) = 6 and prints 4800 by 3600.
    const double scale = std::min(page.width() / c.Width(), page.height() / c.Height());
    // Chart pixels would otherwise map one to one to device pixels, which is tiny at printer
    // resolution. A zero ratio would collapse the drawing, so it is not applied.
    if (scale > 0) p.scale(scale, scale);
    TQtCanvas canvas(p);
    c.Draw(canvas);
    return p.end();
}

void TChartCommandBar::SaveClicked() {
    if (!FChart || !AskSaveFileName) return;
    const QString name = AskSaveFileName();
    // An empty name means the user cancelled, so it must not reach SaveToFile, which would show an
    // error for it.
    if (!name.isEmpty()) SaveToFile(name);
}

void TChartCommandBar::PrintClicked() {
    if (!FChart || !AskPrinter) return;
    QPrinter printer(QPrinter::HighResolution);
    // The same printer object is set up by the question and then drawn on, so the user's choices
    // apply to the output.
    if (AskPrinter(printer)) PrintTo(printer);
}

}  // namespace Tesmora
