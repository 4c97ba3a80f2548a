// The command bar above a chart widget, driven through its buttons offscreen.
#include <tesmora/ChartCommandBar.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QClipboard>
#include <QFile>
#include <QPrinter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include <tesmora/ChartEditorDialog.h>
#include <tesmora/ChartSeries.h>
#include "ChartTestSupport.h"
#include "WidgetTestSupport.h"

namespace Tesmora {
namespace {

using Testing::Drag;
using Testing::WhenModalOpens;

// A window as the wizards build it: the bar over a chart of a red line from (0, 0) to (10, 10).
struct TBarWindow {
    // Window is a value member and the parent of both widgets, so it deletes them. Chart and Bar
    // are plain pointers that own nothing.
    QWidget Window;
    TChartWidget* Chart;
    TChartCommandBar* Bar;
    std::vector<QString> Errors;
    TBarWindow() {
        auto* l = new QVBoxLayout(&Window);
        Chart = new TChartWidget(&Window);
        Bar = new TChartCommandBar(&Window, Chart);
        l->addWidget(Bar);
        // The stretch factor of 1 gives spare height to the chart, while the bar keeps the height
        // it asks for.
        l->addWidget(Chart, 1);
        auto& s = Chart->Chart().NewSeries<TLineSeries>();
        s.SetSeriesColor(clRed);
        s.SetTitle("diagonal");
        for (int i = 0; i <= 10; ++i) s.AddXY(i, i);
        // Messages land in Errors instead of on the screen, so a test can count them. The hook
        // captures this, which holds because the QWidget member makes the struct impossible to
        // copy.
        Bar->ShowError = [this](const QString& Message) { Errors.push_back(Message); };
        Window.resize(480, 360);
        Window.show();
        // Drawing once here lets a test read the axis ranges and ChartRect as soon as the fixture
        // is built.
        Draw();
    }
    // Pending layout and resize events go first, so the chart is painted at its final size. The
    // grabbed picture is thrown away, since only the painting matters. Call this after a change
    // and before measuring with At.
    void Draw() {
        QApplication::processEvents();
        Chart->grab();
    }
    TChart& Model() { return Chart->Chart(); }
    // QToolButton::click() goes through the same toggling and signals as a mouse click, and it
    // does nothing on a disabled button.
    void Click(TChartCommand Command) { Bar->Button(Command)->click(); }
    // A point of the plot at fractions (FX, FY) of its width and height from the top left.
    QPoint At(double FX, double FY) {
        // The rectangle belongs to the last drawing, so fractions refer to the plot as it was
        // then. The cast drops part pixels: with Left 40 and a width of 401, FX 0.25 gives 40 +
        // 100 = 140.
        const TChartRect& r = Model().ChartRect();
        return QPoint(r.Left + static_cast<int>(FX * r.Width()), r.Top + static_cast<int>(FY * r.Height()));
    }
};

struct TRange {
    double Min, Max;
};
// The limits are copied as numbers, so a range taken before a step keeps the old values after the
// axis moves.
TRange RangeOf(const TChartAxis& A) { return {A.Minimum(), A.Maximum()}; }

TEST(ChartCommandBar, ButtonsAreCaptionedNamedAndHideOneByOne) {
    const struct {
        TChartCommand Command;
        const char* Caption;
        const char* Name;
    } Buttons[] = {
        {ccZoom, "Zoom", "btnZoom"}, {ccPan, "Pan", "btnPan"},     {ccReset, "Reset", "btnReset"},
        {ccEdit, "Edit", "btnEdit"}, {ccCopy, "Copy", "btnCopy"},  {ccSave, "Save", "btnSave"},
        {ccPrint, "Print", "btnPrint"},
    };
    TBarWindow w;
    for (const auto& b : Buttons) {
        QToolButton* button = w.Bar->Button(b.Command);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), b.Caption);
        EXPECT_EQ(button->objectName(), b.Name);
        // isVisible() is true only when the parent windows are shown too, which is why the fixture
        // shows its window.
        EXPECT_TRUE(button->isVisible()) << b.Caption;
        // The glyph is drawn: some of its pixels are opaque.
        const QImage glyph = button->icon().pixmap(16, 16).toImage();
        // The colour compared against is fully transparent with a tolerance of 0, so an icon left
        // blank counts 0 and fails. More than 20 of the 256 pixels must differ.
        EXPECT_GT(Testing::CountNot(glyph, 0, 0, 15, 15, qRgba(0, 0, 0, 0), 0), 20) << b.Caption;
    }
    // The wizards offer neither printing nor saving.
    const int wide = w.Bar->sizeHint().width();
    // The full width was measured just before. Hiding has to shrink the size hint below it, so a
    // hidden button may not leave a gap.
    w.Bar->SetButtonVisible(ccPrint, false);
    w.Bar->SetButtonVisible(ccSave, false);
    QApplication::processEvents();
    for (const auto& b : Buttons) {
        const bool hidden = b.Command == ccPrint || b.Command == ccSave;
        // The bar's own record and the real widget state are checked separately, and the five
        // remaining buttons must be unaffected.
        EXPECT_EQ(w.Bar->ButtonVisible(b.Command), !hidden) << b.Caption;
        EXPECT_EQ(w.Bar->Button(b.Command)->isVisible(), !hidden) << b.Caption;
    }
    EXPECT_LT(w.Bar->sizeHint().width(), wide);
}

// Zoom, pan and reset as a user would run them, one step after the other.
TEST(ChartCommandBar, ZoomPanAndResetChangeTheView) {
    TBarWindow w;
    const TRange x0 = RangeOf(w.Model().BottomAxis()), y0 = RangeOf(w.Model().LeftAxis());
    // The later checks allow errors of 0.1 to 0.2 axis units. That only means something while the
    // automatic range stays close to the data's span of 10.
    ASSERT_LT(x0.Max - x0.Min, 12);
    // Act changes the view through the widget. Check receives ranges read after the redraw that
    // the loop makes between the two.
    struct TStep {
        const char* Name;
        std::function<void()> Act;
        std::function<void(const TRange& X, const TRange& Y)> Check;
    };
    // The zoom step's check fills these and the pan step compares against them, so those two steps
    // must stay in this order. They are declared before Steps because the lambdas hold references
    // to them.
    TRange zoomedX{}, zoomedY{};
    const TStep Steps[] = {
        {"zoom: a rectangle over the middle narrows both axes",
         [&] {
             w.Click(ccZoom);
             // The drag covers the middle half of the plot in both directions. On a range of 0 to
             // 10 it would leave about 2.5 to 7.5, a span of 5. The tolerance absorbs rounding to
             // whole pixels.
             Drag(*w.Chart, Qt::LeftButton, w.At(0.25, 0.25), w.At(0.75, 0.75));
         },
         [&](const TRange& X, const TRange& Y) {
             EXPECT_TRUE(w.Model().Zoomed());
             EXPECT_NEAR(X.Max - X.Min, (x0.Max - x0.Min) / 2, 0.2);
             EXPECT_NEAR(Y.Max - Y.Min, (y0.Max - y0.Min) / 2, 0.2);
             EXPECT_GT(X.Min, x0.Min);
             EXPECT_LT(X.Max, x0.Max);
             zoomedX = X, zoomedY = Y;
         }},
        {"pan: a left drag to the right shows smaller values, the span kept",
         [&] {
             w.Click(ccPan);
             // The mouse travels a fifth of the plot's width. With 2.5 to 7.5 in view, that is 5 *
             // 0.2 = 1, so the axis should move to about 1.5 to 6.5. Both ends share one height,
             // so the left axis must not change at all.
             Drag(*w.Chart, Qt::LeftButton, w.At(0.3, 0.5), w.At(0.5, 0.5));
         },
         [&](const TRange& X, const TRange& Y) {
             EXPECT_TRUE(w.Bar->Button(ccPan)->isChecked());
             EXPECT_FALSE(w.Bar->Button(ccZoom)->isChecked());
             // Panning shifts both limits by the same amount, so the span may differ only by
             // floating-point noise. The shift itself comes from pixels and gets the wider
             // tolerance below.
             EXPECT_NEAR(X.Max - X.Min, zoomedX.Max - zoomedX.Min, 1e-9);
             EXPECT_NEAR(zoomedX.Min - X.Min, (zoomedX.Max - zoomedX.Min) * 0.2, 0.1);
             EXPECT_DOUBLE_EQ(Y.Min, zoomedY.Min);  // no vertical move
         }},
        {"reset: back to the automatic ranges",
         [&] { w.Click(ccReset); },
         [&](const TRange& X, const TRange& Y) {
             EXPECT_FALSE(w.Model().Zoomed());
             EXPECT_TRUE(w.Model().BottomAxis().Automatic());
             EXPECT_DOUBLE_EQ(X.Min, x0.Min);
             EXPECT_DOUBLE_EQ(X.Max, x0.Max);
             EXPECT_DOUBLE_EQ(Y.Min, y0.Min);
             EXPECT_DOUBLE_EQ(Y.Max, y0.Max);
         }},
        {"zoom again after pan mode: the zoom button brings the rubber band back",
         [&] {
             w.Click(ccZoom);
             // The reset has just restored the full range, so the result is measured against x0
             // and not zoomedX. From 0.1 to 0.4 is 0.3 of the width, about 3 units out of 10.
             Drag(*w.Chart, Qt::LeftButton, w.At(0.1, 0.1), w.At(0.4, 0.9));
         },
         [&](const TRange& X, const TRange&) {
             EXPECT_EQ(w.Chart->DragMode(), dmZoom);
             EXPECT_NEAR(X.Max - X.Min, (x0.Max - x0.Min) * 0.3, 0.2);
         }},
    };
    // The steps share one window and each starts from the view the previous one left, so they
    // cannot be reordered or run alone.
    for (const TStep& s : Steps) {
        SCOPED_TRACE(s.Name);
        s.Act();
        w.Draw();
        s.Check(RangeOf(w.Model().BottomAxis()), RangeOf(w.Model().LeftAxis()));
    }
}

// Red pixels of the diagonal line in a picture of the chart.
int RedPixels(const QImage& Img) {
    int n = 0;
    // The tolerance of 40 also counts pixels slightly off pure red, such as those at smoothed
    // edges of the line.
    for (int y = 0; y < Img.height(); ++y) n += Testing::CountInRow(Img, y, 0, Img.width() - 1, qRgb(255, 0, 0), 40);
    return n;
}

TEST(ChartCommandBar, SaveWritesPicturesThatLoad) {
    TBarWindow w;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The reference picture and size are taken before any saving, so a save that disturbed the
    // chart would show up against them.
    const QImage shown = RenderChart(w.Model(), w.Model().Width(), w.Model().Height());
    const QSize size(w.Model().Width(), w.Model().Height());
    // Without a visible line in the reference, two equally empty pictures would pass the
    // comparison below.
    ASSERT_GT(RedPixels(shown), 100);

    // The suffix picks the format whatever its case, and a name without a suffix gets PNG data.
    // Each file must exist under exactly the name given, so nothing may be appended to "chart".
    const struct {
        const char* File;
        bool Svg;
    } Cases[] = {{"chart.png", false}, {"chart.svg", true}, {"CHART.SVG", true}, {"chart", false}};
    for (const auto& c : Cases) {
        const QString file = dir.filePath(c.File);
        // The name is captured by value because the hook stays in the bar after this pass of the
        // loop has ended.
        w.Bar->AskSaveFileName = [file] { return file; };
        w.Click(ccSave);
        ASSERT_TRUE(QFile::exists(file)) << c.File;
        QImage loaded;
        if (c.Svg) {
            QSvgRenderer svg(file);
            ASSERT_TRUE(svg.isValid()) << c.File;
            EXPECT_EQ(svg.viewBox(), QRect(QPoint(0, 0), size));
            loaded = QImage(size, QImage::Format_ARGB32);
            // A new QImage has undefined contents, and rendering an SVG paints only what the file
            // draws, so the ground is filled first.
            loaded.fill(Qt::white);
            QPainter p(&loaded);
            svg.render(&p);
        } else {
            // Naming the format makes the load succeed only for real PNG data.
            ASSERT_TRUE(loaded.load(file, "PNG")) << c.File;
            EXPECT_EQ(loaded.size(), size);
        }
        // What was saved is what the widget shows.
        const auto cmp = Testing::ComparePictures(loaded, shown);
        EXPECT_TRUE(cmp.Matches()) << c.File << ": " << cmp;
        EXPECT_GT(RedPixels(loaded), 100) << c.File;
    }
    EXPECT_TRUE(w.Errors.empty());
    EXPECT_EQ(w.Model().Width(), size.width());  // saving leaves the widget's chart as it was

    // A cancelled file dialog writes nothing and says nothing; a file that cannot be written
    // is reported, not passed over as saved.
    w.Bar->AskSaveFileName = [] { return QString(); };
    // An empty name stands for a cancelled dialog.
    w.Click(ccSave);
    EXPECT_TRUE(w.Errors.empty());
    for (const char* bad : {"/nonexistent-folder/x.png", "/nonexistent-folder/x.svg"}) {
        // Clearing first lets the size check below prove that each failed save reports exactly
        // once, for both formats.
        w.Errors.clear();
        EXPECT_FALSE(w.Bar->SaveToFile(bad));
        ASSERT_EQ(w.Errors.size(), 1u) << bad;
        EXPECT_EQ(w.Errors[0], QString("Cannot write ") + bad);
    }
}

TEST(ChartCommandBar, CopyPutsThePictureOnTheClipboard) {
    TBarWindow w;
    // An image left on the clipboard earlier could otherwise pass for the copied one.
    QApplication::clipboard()->clear();
    w.Click(ccCopy);
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    const QImage shown = RenderChart(w.Model(), w.Model().Width(), w.Model().Height());
    EXPECT_EQ(copied.size(), shown.size());
    // Converting both to one pixel format leaves only the colours to compare, and these must match
    // exactly.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
}

TEST(ChartCommandBar, PrintDrawsTheChartOnThePrintersPage) {
    TBarWindow w;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("chart.pdf");
    int asked = 0;
    // The hook takes the place of the printer dialog. It sends the output to a PDF file, and its
    // result says whether to go on: true on the first call, false on the second.
    w.Bar->AskPrinter = [&](QPrinter& Printer) {
        ++asked;
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(pdf);
        return asked == 1;  // the second time the user cancels
    };
    w.Click(ccPrint);
    ASSERT_EQ(asked, 1);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF-"));
    EXPECT_GT(f.size(), 1000);
    f.close();
    // The first output has to go, or the check after the cancelled print would find the old file.
    QFile::remove(pdf);
    w.Click(ccPrint);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(w.Errors.empty());
}

TEST(ChartCommandBar, EditOpensTheChartEditorOnTheChart) {
    TBarWindow w;
    QString title;
    // The handler is set up before the click, since a modal dialog keeps the click from returning
    // until it closes. The title is copied out because the dialog may be gone afterwards.
    auto seen = WhenModalOpens([&](QDialog& d) {
        title = d.windowTitle();
        EXPECT_EQ(d.objectName(), ChartEditorDialogName);
    });
    w.Click(ccEdit);
    EXPECT_TRUE(*seen);
    EXPECT_EQ(title, "Editing Chart");
}

// From the bar through the editor to the widget: the legend switched off and a new title show
// in the grabbed widget at once.
TEST(ChartCommandBar, EditsMadeInTheEditorShowInTheWidget) {
    TBarWindow w;
    // Counts white pixels in one column 20 pixels from the right edge, which crosses the legend's
    // box.
    auto legendWhite = [&] {
        const QImage shot = w.Chart->grab().toImage();
        return Testing::CountInColumn(shot, shot.width() - 20, 0, shot.height() - 1, qRgb(255, 255, 255));
    };
    ASSERT_GT(legendWhite(), 10);
    // Counts pixels that differ from the grey ground in a strip at the top centre, about 80 pixels
    // wide. The count before the edit is the baseline, so only added ink matters.
    auto titleInk = [&] {
        const QImage shot = w.Chart->grab().toImage();
        return Testing::CountNot(shot, shot.width() / 2 - 40, 0, shot.width() / 2 + 40, 16, qRgb(240, 240, 240));
    };
    const int untitled = titleInk();
    auto seen = WhenModalOpens([](QDialog& d) {
        auto* legend = d.findChild<QCheckBox*>("LegendVisible");
        auto* title = d.findChild<QPlainTextEdit*>("ChartTitleEdit");
        ASSERT_NE(legend, nullptr);
        ASSERT_NE(title, nullptr);
        legend->setChecked(false);
        title->setPlainText("Edited");
    });
    w.Click(ccEdit);
    ASSERT_TRUE(*seen);
    QApplication::processEvents();
    EXPECT_EQ(legendWhite(), 0);
    EXPECT_EQ(w.Model().Title().Text(), std::vector<std::string>{"Edited"});
    EXPECT_GT(titleInk(), untitled + 20);
}

// A bar whose chart is gone (or was never given) does nothing, whatever is clicked.
TEST(ChartCommandBar, WithoutAChartEveryButtonIsHarmless) {
    auto w = std::make_unique<TBarWindow>();
    // Deleting a child takes it out of its parent, so Window will not delete it again.
    delete w->Chart;
    EXPECT_EQ(w->Bar->ChartWidget(), nullptr);
    bool asked = false;
    w->Bar->AskSaveFileName = [&] { asked = true; return QString("x.png"); };
    w->Bar->AskPrinter = [&](QPrinter&) { asked = true; return true; };
    // The cast relies on the commands being numbered from 0 without gaps up to ChartCommandCount.
    // The hooks set asked, so no question may reach the user when there is nothing to save or
    // print.
    for (int i = 0; i < ChartCommandCount; ++i) w->Bar->Button(static_cast<TChartCommand>(i))->click();
    EXPECT_FALSE(asked);
    EXPECT_FALSE(w->Bar->SaveToFile("x.png"));
    EXPECT_FALSE(QFile::exists("x.png"));
    // This bar never had a chart, while the one above lost its chart.
    TChartCommandBar lone;
    lone.Button(ccReset)->click();
    EXPECT_FALSE(lone.SaveToFile("x.png"));
}

}  // namespace
}  // namespace Tesmora
