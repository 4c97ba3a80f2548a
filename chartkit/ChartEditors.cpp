// Series, tool and pen dialogs, and the editor registry (name -> factory, under a mutex).
#include <tesmora/ChartEditors.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <map>
#include <mutex>

#include <tesmora/ChartSeries.h>
#include <tesmora/ForkSafe.h>

namespace Tesmora {

namespace {

struct TEditorRegistry {
    std::mutex Lock;
    std::map<std::string, TSeriesEditorFactory> Series;
    std::map<std::string, TToolEditorFactory> Tools;
};

std::mutex& RegistryLock();

TEditorRegistry& Registry() {
    static TEditorRegistry* r = new TEditorRegistry;  // lives for the process: units unregister late
    static const bool forkSafe = detail::MakeForkSafe<RegistryLock>();
    (void)forkSafe;
    return *r;
}

std::mutex& RegistryLock() { return Registry().Lock; }

// Built (and made fork-safe) when the library loads, while it has one thread: built on first use
// instead, a fork in another thread could come between the first lock and the fork handlers.
const bool RegistryBuilt = (Registry(), true);

QColor ToQColor(TColor C) { return QColor(RedOf(C), GreenOf(C), BlueOf(C), AlphaOf(C)); }
TColor FromQColor(const QColor& C) { return (static_cast<TColor>(C.alpha()) << 24) | (RGBColor(C.red(), C.green(), C.blue()) & 0xFFFFFF); }

// The colour shows as the button's icon, a framed swatch. A style sheet or palette would do
// too, but both pass to the widget's children, and the colour dialog would take the edited
// colour as its own background.
void PaintSwatch(QPushButton* B, TColor C) {
    QPixmap swatch(32, 14);
    swatch.fill(ToQColor(C));
    QPainter p(&swatch);
    p.setPen(Qt::darkGray);
    p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    p.end();
    B->setIconSize(swatch.size());
    B->setIcon(QIcon(swatch));
}

QPushButton* ColorButton(QWidget* Parent, std::function<TColor()> Get, std::function<void(TColor)> Set) {
    auto* b = new QPushButton(Parent);
    b->setObjectName("ColorButton");
    PaintSwatch(b, Get());
    QObject::connect(b, &QPushButton::clicked, b, [b, Get, Set] {
        // Owned by the button's window, not by the button: nothing of the button's look passes on.
        QColorDialog d(ToQColor(Get()), b->window());
        d.setObjectName("ColorDialog");
        d.setWindowTitle("Select Color");
        d.setOption(QColorDialog::DontUseNativeDialog);
        if (d.exec() != QDialog::Accepted || !d.selectedColor().isValid()) return;
        Set(FromQColor(d.selectedColor()));
        PaintSwatch(b, Get());
    });
    return b;
}

// "Slope pen..." and "&Border..." name the pens "Slope pen" and "Border".
QString PenName(const QString& Caption) {
    QString name = Caption;
    name.remove('&');
    while (name.endsWith('.') || name.endsWith(' ')) name.chop(1);
    return name.isEmpty() ? QStringLiteral("Pen") : name;
}

QWidget* FormatPage(QWidget* Parent, TChartSeries& S) {
    auto* w = new QWidget(Parent);
    auto* f = new QFormLayout(w);
    auto* title = new QLineEdit(QString::fromStdString(S.Title()), w);
    title->setObjectName("TitleEdit");
    QObject::connect(title, &QLineEdit::textChanged, w, [&S](const QString& t) { S.SetTitle(t.toStdString()); });
    f->addRow("Title:", title);
    f->addRow("Color:", ColorButton(w, [&S] { return S.SeriesColor(); }, [&S](TColor c) { S.SetSeriesColor(c); }));
    auto* active = new QCheckBox("Visible", w);
    active->setChecked(S.Active());
    QObject::connect(active, &QCheckBox::toggled, w, [&S](bool on) { S.SetActive(on); });
    f->addRow(active);
    if (auto* cs = dynamic_cast<TCustomSeries*>(&S)) f->addRow("Line:", CreatePenButton(w, "Border...", cs->LinePen()));
    return w;
}

QWidget* MarksPage(QWidget* Parent, TSeriesMarks& M) {
    auto* w = new QWidget(Parent);
    auto* l = new QVBoxLayout(w);
    auto add = [&](const char* caption, bool value, std::function<void(bool)> set) {
        auto* c = new QCheckBox(caption, w);
        c->setChecked(value);
        QObject::connect(c, &QCheckBox::toggled, w, set);
        l->addWidget(c);
    };
    add("Visible", M.Visible(), [&M](bool on) { M.SetVisible(on); });
    add("Arrows", M.ArrowVisible(), [&M](bool on) { M.SetArrowVisible(on); });
    add("Transparent", M.Transparent(), [&M](bool on) { M.SetTransparent(on); });
    l->addStretch();
    return w;
}

QDialog* NewDialog(QWidget* Parent, const char* Name, const QString& Caption, QTabWidget*& Pages) {
    auto* d = new QDialog(Parent);
    d->setObjectName(Name);
    d->setWindowTitle(Caption);
    auto* l = new QVBoxLayout(d);
    Pages = new QTabWidget(d);
    Pages->setObjectName("Pages");
    l->addWidget(Pages);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, d);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    l->addWidget(box);
    return d;
}

}  // namespace

void RegisterSeriesEditorClass(const std::string& ClassName, TSeriesEditorFactory Factory) {
    auto& r = Registry();
    std::lock_guard<std::mutex> l(r.Lock);
    r.Series[ClassName] = std::move(Factory);
}
void RegisterToolEditorClass(const std::string& ClassName, TToolEditorFactory Factory) {
    auto& r = Registry();
    std::lock_guard<std::mutex> l(r.Lock);
    r.Tools[ClassName] = std::move(Factory);
}
void UnregisterEditorClass(const std::string& ClassName) {
    auto& r = Registry();
    std::lock_guard<std::mutex> l(r.Lock);
    r.Series.erase(ClassName);
    r.Tools.erase(ClassName);
}
bool EditorClassRegistered(const std::string& ClassName) {
    auto& r = Registry();
    std::lock_guard<std::mutex> l(r.Lock);
    return r.Series.count(ClassName) != 0 || r.Tools.count(ClassName) != 0;
}

QWidget* CreatePointerEditor(QWidget* Parent, TSeriesPointer& P) {
    auto* w = new QWidget(Parent);
    w->setObjectName("PointerEditor");
    auto* f = new QFormLayout(w);
    auto* vis = new QCheckBox("Visible", w);
    vis->setChecked(P.Visible());
    QObject::connect(vis, &QCheckBox::toggled, w, [&P](bool on) { P.SetVisible(on); });
    f->addRow(vis);
    auto* style = new QComboBox(w);
    style->setObjectName("PointerStyle");
    style->addItems({"Rectangle", "Circle", "Triangle", "Down Triangle", "Cross", "Diagonal Cross", "Star", "Diamond", "Small Dot"});
    style->setCurrentIndex(P.Style());
    QObject::connect(style, &QComboBox::currentIndexChanged, w, [&P](int i) { if (i >= 0) P.SetStyle(static_cast<TPointerStyle>(i)); });
    f->addRow("Style:", style);
    auto* hs = new QSpinBox(w);
    hs->setRange(0, 100);
    hs->setValue(P.HorizSize());
    QObject::connect(hs, &QSpinBox::valueChanged, w, [&P](int v) { P.SetHorizSize(v); });
    f->addRow("Width:", hs);
    auto* vs = new QSpinBox(w);
    vs->setRange(0, 100);
    vs->setValue(P.VertSize());
    QObject::connect(vs, &QSpinBox::valueChanged, w, [&P](int v) { P.SetVertSize(v); });
    f->addRow("Height:", vs);
    return w;
}

QString SeriesName(const TChartSeries& Series) {
    return QString::fromStdString(Series.Title().empty() ? Series.ClassName() : Series.Title());
}

QDialog* CreateSeriesEditor(QWidget* Parent, TChartSeries& Series) {
    QTabWidget* pages = nullptr;
    QDialog* d = NewDialog(Parent, SeriesEditorDialogName, "Editing " + SeriesName(Series), pages);
    TSeriesEditorFactory own;
    {
        auto& r = Registry();
        std::lock_guard<std::mutex> l(r.Lock);
        auto it = r.Series.find(Series.EditorClassName());
        if (it != r.Series.end()) own = it->second;
    }
    if (own) {
        QWidget* page = own(pages, Series);
        if (page) pages->addTab(page, page->windowTitle().isEmpty() ? QString::fromStdString(Series.EditorClassName()) : page->windowTitle());
    }
    pages->addTab(FormatPage(pages, Series), "Format");
    if (auto* cs = dynamic_cast<TCustomSeries*>(&Series)) pages->addTab(CreatePointerEditor(pages, cs->Pointer()), "Pointer");
    pages->addTab(MarksPage(pages, Series.Marks()), "Marks");
    return d;
}

void EditSeries(QWidget* Parent, TChartSeries& Series) {
    QDialog* d = CreateSeriesEditor(Parent, Series);
    d->exec();
    delete d;
}

QDialog* CreateToolEditor(QWidget* Parent, TChartTool& Tool) {
    QTabWidget* pages = nullptr;
    QDialog* d = NewDialog(Parent, ToolEditorDialogName, QString::fromStdString(Tool.Description()), pages);
    auto* general = new QWidget(pages);
    auto* l = new QVBoxLayout(general);
    auto* active = new QCheckBox("Active", general);
    active->setChecked(Tool.Active());
    QObject::connect(active, &QCheckBox::toggled, general, [&Tool](bool on) { Tool.SetActive(on); });
    l->addWidget(active);
    l->addStretch();
    TToolEditorFactory own;
    {
        auto& r = Registry();
        std::lock_guard<std::mutex> lk(r.Lock);
        auto it = r.Tools.find(Tool.EditorClassName());
        if (it != r.Tools.end()) own = it->second;
    }
    if (own) {
        QWidget* page = own(pages, Tool);
        if (page) pages->addTab(page, page->windowTitle().isEmpty() ? QString::fromStdString(Tool.EditorClassName()) : page->windowTitle());
    }
    pages->addTab(general, "General");
    return d;
}

void EditTool(QWidget* Parent, TChartTool& Tool) {
    QDialog* d = CreateToolEditor(Parent, Tool);
    d->exec();
    delete d;
}

QDialog* CreatePenDialog(QWidget* Parent, TChartPen& Pen, const QString& Name) {
    auto* d = new QDialog(Parent);
    d->setObjectName("PenDialog");
    d->setWindowTitle(Name.isEmpty() ? QStringLiteral("Pen") : Name);
    // The dialog edits a copy; Pen changes only on OK.
    auto* work = new TChartPen(Pen);
    QObject::connect(d, &QObject::destroyed, [work] { delete work; });
    auto* f = new QFormLayout(d);
    auto* vis = new QCheckBox("Visible", d);
    vis->setObjectName("PenVisible");
    vis->setChecked(work->Visible());
    QObject::connect(vis, &QCheckBox::toggled, d, [work](bool on) { work->SetVisible(on); });
    f->addRow(vis);
    f->addRow("Color:", ColorButton(d, [work] { return work->Color(); }, [work](TColor c) { work->SetColor(c); }));
    auto* width = new QSpinBox(d);
    width->setObjectName("PenWidth");
    width->setRange(1, 100);
    width->setValue(work->Width());
    QObject::connect(width, &QSpinBox::valueChanged, d, [work](int v) { work->SetWidth(v); });
    f->addRow("Width:", width);
    auto* style = new QComboBox(d);
    style->setObjectName("PenStyle");
    style->addItems({"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot", "Clear"});
    style->setCurrentIndex(work->Style());
    QObject::connect(style, &QComboBox::currentIndexChanged, d, [work](int i) { if (i >= 0) work->SetStyle(static_cast<TPenStyle>(i)); });
    f->addRow("Style:", style);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    QObject::connect(box, &QDialogButtonBox::accepted, d, [d, work, &Pen] {
        Pen.Assign(*work);
        d->accept();
    });
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    f->addRow(box);
    return d;
}

bool EditPen(QWidget* Parent, TChartPen& Pen, const QString& Name) {
    QDialog* d = CreatePenDialog(Parent, Pen, Name);
    const bool ok = d->exec() == QDialog::Accepted;
    delete d;
    return ok;
}

QPushButton* CreatePenButton(QWidget* Parent, const QString& Caption, TChartPen& Pen) {
    auto* b = new QPushButton(Caption, Parent);
    QObject::connect(b, &QPushButton::clicked, b, [b, &Pen, Caption] { EditPen(b->window(), Pen, PenName(Caption)); });
    return b;
}

}  // namespace Tesmora
