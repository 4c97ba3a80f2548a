// Chart editor dialog: four pages over one chart, each control writing its setting at once.
#include <tesmora/ChartEditorDialog.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <optional>

#include <tesmora/ChartEditors.h>
#include <tesmora/Exception.h>
#include <tesmora/Math387.h>
#include <tesmora/NumberFormat.h>

namespace Tesmora {

namespace {

// Builds the window that edits a chart from four tabs and wires the controls to the chart through
// signal handlers that hold a reference to it. CreateChartEditor assembles the tabs: two form
// pages for the chart and its axes, and one list page used twice, for series and for tools,
// through callbacks that take an index. Controls are filled before their signals are connected, or
// under a flag or signal blocker, so that showing a value does not write it back. Typed numbers
// pass through one parser before they reach an axis. EditChart runs that dialog modally.
QString Q(const std::string& S) { return QString::fromStdString(S); }

// A typed number, or nothing when the text is not one (yet): a half-typed "-" or "1e" is no
// reason to move an axis.
std::optional<double> TypedNumber(const QString& Text) {
    try {
        const double v = StrToVal(Text.trimmed().toStdString());
        // An infinity or a NaN may parse but cannot bound an axis, so it falls through to nullopt
        // just like text that throws.
        if (std::isfinite(v)) return v;
    } catch (const Exception&) {
    }
    return std::nullopt;
}

QCheckBox* Check(QWidget* Parent, const char* Name, const char* Caption) {
    auto* c = new QCheckBox(QString::fromUtf8(Caption), Parent);
    c->setObjectName(QString::fromUtf8(Name));
    return c;
}

QLineEdit* Edit(QWidget* Parent, const char* Name) {
    auto* e = new QLineEdit(Parent);
    e->setObjectName(QString::fromUtf8(Name));
    return e;
}

// ------------------------------------------------------------------ "Chart"

QWidget* ChartPage(QWidget* Parent, TChart& Chart) {
    auto* w = new QWidget(Parent);
    auto* f = new QFormLayout(w);
    auto* title = new QPlainTextEdit(w);
    title->setObjectName(QStringLiteral("ChartTitleEdit"));
    QStringList lines;
    for (const std::string& l : Chart.Title().Text()) lines << Q(l);
    title->setPlainText(lines.join('\n'));
    title->setFixedHeight(title->fontMetrics().lineSpacing() * 3 + 12);
    // Connected after setPlainText, so building the page does not rewrite the title. The handler
    // passes the whole list of lines on every edit, not just the line that changed.
    QObject::connect(title, &QPlainTextEdit::textChanged, w, [title, &Chart] {
        std::vector<std::string> text;
        const QString all = title->toPlainText();
        // Splitting an empty string yields one empty string, so without this test a cleared box
        // would give the title one blank line instead of no lines.
        if (!all.isEmpty())
            for (const QString& l : all.split('\n')) text.push_back(l.toStdString());
        Chart.Title().SetLines(text);
    });
    f->addRow(QStringLiteral("Title:"), title);

    auto* titleVisible = Check(w, "TitleVisible", "Show title");
    titleVisible->setChecked(Chart.Title().Visible());
    QObject::connect(titleVisible, &QCheckBox::toggled, w, [&Chart](bool on) { Chart.Title().SetVisible(on); });
    f->addRow(titleVisible);

    auto* legend = Check(w, "LegendVisible", "Show legend");
    legend->setChecked(Chart.Legend().Visible());
    f->addRow(legend);
    auto* position = new QComboBox(w);
    position->setObjectName(QStringLiteral("LegendPosition"));
    position->addItems({QStringLiteral("Right"), QStringLiteral("Top")});
    position->setCurrentIndex(Chart.Legend().AtTop() ? 1 : 0);
    position->setEnabled(Chart.Legend().Visible());
    f->addRow(QStringLiteral("Legend position:"), position);
    QObject::connect(legend, &QCheckBox::toggled, w, [&Chart, position](bool on) {
        Chart.Legend().SetVisible(on);
        position->setEnabled(on);
    });
    QObject::connect(position, &QComboBox::currentIndexChanged, w, [&Chart](int i) {
        // Row 0 is Right and row 1 is Top, so the test depends on the order of addItems above. An
        // index of -1 means no row is selected and leaves the legend alone.
        if (i >= 0) Chart.Legend().SetAtTop(i == 1);
    });
    return w;
}

// ------------------------------------------------------------------ "Axes"

class TAxisPage : public QWidget {
public:
    // Fills the axis list before connecting it: the first addItem on an empty combo box changes
    // its current index, and Load would then use controls that do not exist yet. The closing Load
    // shows the first entry, the left axis.
    TAxisPage(QWidget* Parent, TChart& Chart) : QWidget(Parent), FChart(Chart) {
        auto* f = new QFormLayout(this);
        FList = new QComboBox(this);
        FList->setObjectName(QStringLiteral("AxisList"));
        // The axes a reader looks at first come first; the depth axis is never drawn.
        for (int i : {0, 3, 2, 1}) FList->addItem(AxisName(i), i);
        // Index 4 falls between the two loops and so stays out of the list. With an AxisCount of 7
        // this loop adds axes 5 and 6. The axis index is stored as item data because it differs
        // from the row: row 1 holds axis 3.
        for (int i = 5; i < Chart.AxisCount(); ++i) FList->addItem(AxisName(i), i);
        f->addRow(QStringLiteral("Axis:"), FList);

        FVisible = Check(this, "AxisVisible", "Visible");
        f->addRow(FVisible);
        FAutomatic = Check(this, "AxisAutomatic", "Automatic range");
        f->addRow(FAutomatic);
        FMinimum = Edit(this, "AxisMinimum");
        f->addRow(QStringLiteral("Minimum:"), FMinimum);
        FMaximum = Edit(this, "AxisMaximum");
        f->addRow(QStringLiteral("Maximum:"), FMaximum);
        FLogarithmic = Check(this, "AxisLogarithmic", "Logarithmic");
        f->addRow(FLogarithmic);
        FTitle = Edit(this, "AxisTitle");
        f->addRow(QStringLiteral("Title:"), FTitle);
        FFormat = Edit(this, "AxisFormat");
        FFormat->setToolTip(QStringLiteral("Number pattern of the labels, e.g. 0.00 or #,##0.###; ~ in front for probabilities"));
        f->addRow(QStringLiteral("Label format:"), FFormat);

        connect(FList, &QComboBox::currentIndexChanged, this, [this] { Load(); });
        connect(FVisible, &QCheckBox::toggled, this, [this](bool on) { Apply([on](TChartAxis& a) { a.SetVisible(on); }); });
        connect(FAutomatic, &QCheckBox::toggled, this, [this](bool on) { AutomaticToggled(on); });
        connect(FMinimum, &QLineEdit::textChanged, this, [this] { RangeTyped(); });
        connect(FMaximum, &QLineEdit::textChanged, this, [this] { RangeTyped(); });
        connect(FLogarithmic, &QCheckBox::toggled, this, [this](bool on) { Apply([on](TChartAxis& a) { a.SetLogarithmic(on); }); });
        // The inner lambda may capture the text by reference because Apply runs it before
        // returning and does not keep it.
        connect(FTitle, &QLineEdit::textChanged, this, [this](const QString& t) {
            Apply([&t](TChartAxis& a) { a.SetTitle(t.toStdString()); });
        });
        connect(FFormat, &QLineEdit::textChanged, this, [this](const QString& t) {
            Apply([&t](TChartAxis& a) { a.SetAxisValuesFormat(t.toStdString()); });
        });
        Load();
    }

private:
    // Custom axes are numbered from 0, so index 5 reads "Custom 0" and index 7 reads "Custom 2".
    static QString AxisName(int Index) {
        switch (Index) {
            case 0: return QStringLiteral("Left Axis");
            case 1: return QStringLiteral("Top Axis");
            case 2: return QStringLiteral("Right Axis");
            case 3: return QStringLiteral("Bottom Axis");
            default: return QStringLiteral("Custom ") + QString::number(Index - 5);
        }
    }

    // Looks the axis up afresh on each call, so no axis pointer is kept between events. The row
    // test matters because missing item data converts to 0, which would otherwise pass for the
    // left axis. Callers must handle nullptr.
    TChartAxis* Current() {
        const int i = FList->currentData().toInt();
        return FList->currentIndex() >= 0 && i >= 0 && i < FChart.AxisCount() ? &FChart.Axis(i) : nullptr;
    }

    // Writes a setting, unless the page is only showing the axis' settings.
    void Apply(const std::function<void(TChartAxis&)>& Set) {
        if (FLoading) return;
        if (TChartAxis* a = Current()) Set(*a);
    }

    // Call with FLoading set, since setText raises textChanged at once. Going from a fixed 0..10
    // to an axis fixed at 2..5, the first setText would otherwise let RangeTyped pair the new 2
    // with the old 10 and write 2..10 to the axis being shown.
    void ShowRange(const TChartAxis& A) {
        FMinimum->setText(Q(FloatToStrG(A.Minimum())));
        FMaximum->setText(Q(FloatToStrG(A.Maximum())));
        FMinimum->setEnabled(!A.Automatic());
        FMaximum->setEnabled(!A.Automatic());
    }

    void Load() {
        TChartAxis* a = Current();
        setEnabled(a != nullptr);
        FList->setEnabled(true);
        if (!a) return;
        // An automatic axis shows the range its data give it now, also before the first drawing.
        if (a->AutomaticMinimum() || a->AutomaticMaximum()) a->AdjustMaxMin();
        // From here to the reset, the setters below raise the same signals as a user's edit; the
        // flag makes their handlers return without touching the axis.
        FLoading = true;
        FVisible->setChecked(a->Visible());
        FAutomatic->setChecked(a->Automatic());
        ShowRange(*a);
        FLogarithmic->setChecked(a->Logarithmic());
        FTitle->setText(Q(a->Title()));
        FFormat->setText(Q(a->AxisValuesFormat()));
        FLoading = false;
    }

    // Fixing the range starts from the range the axis shows now.
    void AutomaticToggled(bool On) {
        if (FLoading) return;
        TChartAxis* a = Current();
        if (!a) return;
        if (On) {
            a->SetAutomatic(true);
            a->AdjustMaxMin();
        } else {
            // Brings an automatic range up to date before it is frozen, so the fixed range matches
            // the present data and not an earlier calculation.
            if (a->Automatic()) a->AdjustMaxMin();
            // No separate call turns automatic off: this branch relies on SetMinMax for that, and
            // ShowRange then enables the two boxes according to what Automatic() reports.
            a->SetMinMax(a->Minimum(), a->Maximum());
        }
        // The check box is already clear when the user switches to a fixed range, so without the
        // flag the new texts would go through RangeTyped and back into the axis.
        FLoading = true;
        ShowRange(*a);
        FLoading = false;
    }

    // Reads both boxes on every keystroke and applies them as a pair. Changing 0..10 to 20..30,
    // minimum first: "2" gives 2..10, "20" is held back because it is not below 10, "3" in the
    // maximum is held back too, and "30" finally applies 20..30.
    void RangeTyped() {
        if (FLoading || FAutomatic->isChecked()) return;
        const auto lo = TypedNumber(FMinimum->text()), hi = TypedNumber(FMaximum->text());
        if (lo && hi && *lo < *hi) Apply([&](TChartAxis& a) { a.SetMinMax(*lo, *hi); });
    }

    TChart& FChart;
    // True while axis values are being copied into the controls. Apply, AutomaticToggled and
    // RangeTyped return early on it, so any new code that sets these controls needs to raise it as
    // well.
    bool FLoading = false;
    QComboBox* FList;
    QCheckBox *FVisible, *FAutomatic, *FLogarithmic;
    QLineEdit *FMinimum, *FMaximum, *FTitle, *FFormat;
};

// ------------------------------------------------------------------ "Series" and "Tools"

// A checkable list of the chart's series or tools with an "Edit..." button that opens the
// item's own editor dialog; a double click opens it too.
QWidget* ListPage(QWidget* Parent, const char* ListName, const char* ButtonName, std::function<int()> Count,
                  std::function<QString(int)> Name, std::function<bool(int)> Active, std::function<void(int, bool)> SetActive,
                  std::function<void(QWidget*, int)> Open) {
    auto* w = new QWidget(Parent);
    auto* row = new QHBoxLayout(w);
    auto* list = new QListWidget(w);
    list->setObjectName(QString::fromUtf8(ListName));
    row->addWidget(list, 1);
    auto* buttons = new QVBoxLayout;
    auto* edit = new QPushButton(QStringLiteral("&Edit..."), w);
    edit->setObjectName(QString::fromUtf8(ButtonName));
    buttons->addWidget(edit);
    buttons->addStretch(1);
    row->addLayout(buttons);

    // Rebuilds the list from the chart. The blocker is needed because setCheckState on an item
    // already in the list raises itemChanged, which would call SetActive for every row. The
    // callbacks are captured by value since they outlive this function's parameters.
    auto fill = [list, Count, Name, Active] {
        const QSignalBlocker quiet(list);
        // Read before clear(), which loses the current row.
        const int keep = list->currentRow();
        list->clear();
        for (int i = 0; i < Count(); ++i) {
            auto* item = new QListWidgetItem(Name(i), list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Active(i) ? Qt::Checked : Qt::Unchecked);
        }
        // Keeps the old row if it still exists, else takes the first, or none in an empty list:
        // row 2 stays 2 with three items, becomes 0 with two, and -1 with none.
        list->setCurrentRow(keep >= 0 && keep < list->count() ? keep : (list->count() > 0 ? 0 : -1));
    };
    fill();
    edit->setEnabled(list->count() > 0);
    // itemChanged reports any change to an item, not just its check mark. The row doubles as the
    // series or tool index, so the list must stay in chart order; the count test ignores a row the
    // chart no longer has.
    QObject::connect(list, &QListWidget::itemChanged, w, [list, Count, SetActive](QListWidgetItem* item) {
        const int i = list->row(item);
        if (i >= 0 && i < Count()) SetActive(i, item->checkState() == Qt::Checked);
    });
    // Shared by the button and the double click. It acts on the current row and does nothing if
    // there is none or the chart has fewer items by now.
    auto open = [w, list, Count, Open, fill] {
        const int i = list->currentRow();
        if (i < 0 || i >= Count()) return;
        Open(w->window(), i);
        fill();  // the editor may have renamed or hidden it
    };
    QObject::connect(edit, &QPushButton::clicked, w, open);
    QObject::connect(list, &QListWidget::itemDoubleClicked, w, open);
    return w;
}

QString SeriesCaption(const TChartSeries& S) { return Q(S.Title().empty() ? S.ClassName() : S.Title()); }

}  // namespace

// The result belongs to Parent if there is one; the caller may delete it sooner, as EditChart
// does, and must do so when Parent is null.
QDialog* CreateChartEditor(QWidget* Parent, TChart& Chart) {
    auto* d = new QDialog(Parent);
    d->setObjectName(ChartEditorDialogName);
    d->setWindowTitle(QStringLiteral("Editing Chart"));
    auto* l = new QVBoxLayout(d);
    auto* pages = new QTabWidget(d);
    pages->setObjectName(QStringLiteral("Pages"));
    l->addWidget(pages);
    pages->addTab(ChartPage(pages, Chart), QStringLiteral("Chart"));
    pages->addTab(new TAxisPage(pages, Chart), QStringLiteral("Axes"));
    // The callbacks fetch the series by index each time they run, so the page holds no series
    // pointer that could go stale, just the reference to the chart.
    pages->addTab(ListPage(
                      pages, "SeriesList", "EditSeries", [&Chart] { return Chart.SeriesCount(); },
                      [&Chart](int i) { return SeriesCaption(Chart.Series(i)); }, [&Chart](int i) { return Chart.Series(i).Active(); },
                      [&Chart](int i, bool on) { Chart.Series(i).SetActive(on); },
                      [&Chart](QWidget* Owner, int i) { EditSeries(Owner, Chart.Series(i)); }),
                  QStringLiteral("Series"));
    pages->addTab(ListPage(
                      pages, "ToolList", "EditTool", [&Chart] { return Chart.ToolCount(); },
                      [&Chart](int i) { return Q(Chart.Tool(i).Description()); }, [&Chart](int i) { return Chart.Tool(i).Active(); },
                      [&Chart](int i, bool on) { Chart.Tool(i).SetActive(on); },
                      [&Chart](QWidget* Owner, int i) { EditTool(Owner, Chart.Tool(i)); }),
                  QStringLiteral("Tools"));
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, d);
    // A Close button has the reject role, so it arrives as rejected. Nothing is rolled back by
    // that, because the edits are already in the chart.
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    l->addWidget(box);
    return d;
}

void EditChart(QWidget* Parent, TChart& Chart) {
    QDialog* d = CreateChartEditor(Parent, Chart);
    d->exec();
    // Without this the closed dialog would live on as a child of Parent, with handlers still
    // referring to the chart.
    delete d;
}

}  // namespace Tesmora
