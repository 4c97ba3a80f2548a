// The chart widget and the kit's dialogs, driven offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <functional>

#include <tesmora/ChartEditors.h>
#include <tesmora/ChartSeries.h>
#include <tesmora/ChartTools.h>
#include <tesmora/ChartWidget.h>

namespace Tesmora {
namespace {

void Mouse(QWidget& W, QEvent::Type Type, Qt::MouseButton Button, QPoint P) {
    const Qt::MouseButtons buttons = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Button);
    QMouseEvent e(Type, QPointF(P), W.mapToGlobal(QPointF(P)), Button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&W, &e);
}

// Runs Look on the modal dialog that the next action opens, then closes it unless Look did.
void OnNextModal(std::function<void(QDialog&)> Look) {
    QTimer::singleShot(0, [Look] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d == nullptr) {
            ADD_FAILURE() << "no modal dialog opened";
            return;
        }
        Look(*d);
        if (d->isVisible()) d->reject();
    });
}

// Share of the picture's pixels that have (nearly) colour C.
double ShareOf(const QImage& Img, QColor C) {
    long n = 0;
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x) {
            const QColor p = Img.pixelColor(x, y);
            n += std::abs(p.red() - C.red()) + std::abs(p.green() - C.green()) + std::abs(p.blue() - C.blue()) < 30;
        }
    return Img.isNull() ? 1 : static_cast<double>(n) / (static_cast<double>(Img.width()) * Img.height());
}

TEST(ChartWidget, ManyChangesGiveOnePaint) {
    TChartWidget w;
    w.resize(400, 300);
    w.show();
    QApplication::processEvents();
    const int before = w.Chart().PaintCount();
    auto& s = w.Chart().NewSeries<TLineSeries>();
    for (int i = 0; i < 50; ++i) s.AddXY(i, i * i);
    w.Chart().Title().SetText("t");
    w.Chart().LeftAxis().SetTitle("y");
    EXPECT_EQ(w.Chart().PaintCount(), before);
    w.grab();  // paints now, as the queued update would
    QApplication::processEvents();
    EXPECT_LE(w.Chart().PaintCount(), before + 2);
    EXPECT_GE(w.Chart().PaintCount(), before + 1);
}

TEST(ChartWidget, MouseDragsToolsZoomsAndUndoes) {
    TChartWidget w;
    w.resize(400, 300);
    w.show();
    TChart& c = w.Chart();
    auto& s = c.NewSeries<TLineSeries>();
    for (int i = 0; i <= 10; ++i) s.AddXY(i, i);
    auto& tool = c.NewTool<TDragLineTool>();
    tool.SetAxis(&c.BottomAxis());
    tool.SetValue(5);
    w.grab();
    ASSERT_GT(c.PaintCount(), 0);
    ASSERT_EQ(c.Width(), 400);
    const int y = (c.ChartRect().Top + c.ChartRect().Bottom) / 2;
    const QPoint on(c.BottomAxis().CalcPosValue(5), y), to(c.BottomAxis().CalcPosValue(8), y);
    Mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, on);
    Mouse(w, QEvent::MouseMove, Qt::LeftButton, to);
    Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, to);
    EXPECT_NEAR(tool.Value(), 8, 0.1);
    EXPECT_FALSE(c.Zoomed());

    const QPoint a(c.BottomAxis().CalcPosValue(1), c.LeftAxis().CalcPosValue(4)),
        b(c.BottomAxis().CalcPosValue(3), c.LeftAxis().CalcPosValue(2));
    Mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, a);
    Mouse(w, QEvent::MouseMove, Qt::LeftButton, b);
    Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, b);
    EXPECT_TRUE(c.Zoomed());
    EXPECT_NEAR(c.BottomAxis().Minimum(), 1, 0.1);
    EXPECT_NEAR(c.BottomAxis().Maximum(), 3, 0.1);
    w.grab();
    // Dragging up-left undoes the zoom.
    Mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, b);
    Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, a);
    EXPECT_FALSE(c.Zoomed());
    EXPECT_TRUE(c.BottomAxis().Automatic());
}

TEST(SeriesEditor, GeneralPagesAndTheSeriesOwnPageFoundByName) {
    struct TEditedSeries : TLineSeries {
        std::string EditorClassName() const override { return "TTestSeriesEditor"; }
    };
    TChart chart;
    auto& s = chart.NewSeries<TEditedSeries>();
    TChartSeries* seen = nullptr;
    RegisterSeriesEditorClass("TTestSeriesEditor", [&](QWidget* Parent, TChartSeries& Series) {
        seen = &Series;
        auto* page = new QLabel("own page", Parent);
        page->setWindowTitle("Own");
        return page;
    });
    std::unique_ptr<QDialog> d(CreateSeriesEditor(nullptr, s));
    EXPECT_EQ(d->objectName(), SeriesEditorDialogName);
    auto* pages = d->findChild<QTabWidget*>("Pages");
    ASSERT_NE(pages, nullptr);
    QStringList titles;
    for (int i = 0; i < pages->count(); ++i) titles << pages->tabText(i);
    EXPECT_EQ(titles, (QStringList{"Own", "Format", "Pointer", "Marks"}));
    EXPECT_EQ(seen, &s);
    // Pages change the series at once.
    auto* style = d->findChild<QComboBox*>("PointerStyle");
    ASSERT_NE(style, nullptr);
    style->setCurrentIndex(psDiamond);
    EXPECT_EQ(s.Pointer().Style(), psDiamond);
    UnregisterEditorClass("TTestSeriesEditor");
    std::unique_ptr<QDialog> plain(CreateSeriesEditor(nullptr, s));
    EXPECT_EQ(plain->findChild<QTabWidget*>("Pages")->count(), 3);
}

// The colour chosen shows on the button's swatch only: the "Select Color" dialog opened again
// keeps its own light look instead of turning into a field of the edited colour.
TEST(PenDialog, ColourDialogKeepsItsOwnLookAfterAColourIsChosen) {
    for (const QColor chosen : {QColor(0, 0, 0), QColor(255, 255, 0)}) {
        TChartPen pen(clRed);
        std::unique_ptr<QDialog> d(CreatePenDialog(nullptr, pen, "Slope pen"));
        d->show();
        auto* button = d->findChild<QPushButton*>("ColorButton");
        ASSERT_NE(button, nullptr);
        OnNextModal([&](QDialog& Dialog) {
            auto* colours = qobject_cast<QColorDialog*>(&Dialog);
            ASSERT_NE(colours, nullptr);
            colours->setCurrentColor(chosen);
            colours->accept();
        });
        button->click();
        const QImage swatch = button->icon().pixmap(button->iconSize()).toImage();
        EXPECT_EQ(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2), chosen) << chosen.name().toStdString();
        QImage shot;
        QString title;
        OnNextModal([&](QDialog& Dialog) {
            title = Dialog.windowTitle();
            shot = Dialog.grab().toImage();
        });
        button->click();
        EXPECT_EQ(title, "Select Color");
        EXPECT_LT(ShareOf(shot, chosen), 0.25) << chosen.name().toStdString();
        EXPECT_LT(ShareOf(d->grab().toImage(), chosen), 0.25) << "pen dialog, " << chosen.name().toStdString();
        d->reject();
        EXPECT_EQ(pen.Color(), clRed);  // rejected: the pen is unchanged
    }
}

TEST(PenDialog, TitledWithThePensName) {
    const std::pair<const char*, const char*> cases[] = {
        {"Slope pen...", "Slope pen"}, {"Slope pen ...", "Slope pen"}, {"&Border...", "Border"}, {"...", "Pen"}};
    for (const auto& [caption, title] : cases) {
        QWidget host;
        TChartPen pen;
        QPushButton* b = CreatePenButton(&host, caption, pen);
        QString seen;
        OnNextModal([&](QDialog& d) { seen = d.windowTitle(); });
        b->click();
        EXPECT_EQ(seen, title) << caption;
    }
}

TEST(SeriesEditor, TitledWithTheSeriesName) {
    TChart chart;
    auto& s = chart.NewSeries<TPointSeries>();
    std::unique_ptr<QDialog> untitled(CreateSeriesEditor(nullptr, s));
    EXPECT_EQ(untitled->windowTitle(), "Editing TPointSeries");
    s.SetTitle("Residuals");
    std::unique_ptr<QDialog> titled(CreateSeriesEditor(nullptr, s));
    EXPECT_EQ(titled->windowTitle(), "Editing Residuals");
}

TEST(PenDialog, ChangesThePenOnlyWhenAccepted) {
    TChartPen pen(clBlack, 1, psSolid);
    {
        std::unique_ptr<QDialog> d(CreatePenDialog(nullptr, pen));
        d->findChild<QSpinBox*>("PenWidth")->setValue(4);
        d->reject();
    }
    EXPECT_EQ(pen.Width(), 1);
    {
        std::unique_ptr<QDialog> d(CreatePenDialog(nullptr, pen));
        d->findChild<QSpinBox*>("PenWidth")->setValue(4);
        d->findChild<QComboBox*>("PenStyle")->setCurrentIndex(psDot);
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
    EXPECT_EQ(pen.Width(), 4);
    EXPECT_EQ(pen.Style(), psDot);
}

}  // namespace
}  // namespace Tesmora
