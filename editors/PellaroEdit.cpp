// The vector and matrix editor window.
#include <tesmora/PellaroEdit.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include <tesmora/ChartSeries.h>
#include <tesmora/ChartWidget.h>
#include <tesmora/ErrorDialog.h>
#include <tesmora/Math387.h>
#include <tesmora/PellaroTee.h>
#include <tesmora/Strings.h>
#include "detail/GridReadBack.h"
#include "detail/GridSizing.h"

namespace Tesmora {

namespace {

// The shared settings live for the process; windows read them when they show their values.
std::atomic<int> SharedColumnWidth{64};
// A string cannot be read and replaced atomically like the column width, so it needs a lock.
std::mutex FormatLock;
// A local static is built on first use, so code that runs during static initialisation finds it
// ready. The reference may be used only while FormatLock is held.
std::string& SharedFormat() {
    static std::string Format = "0.0000";
    return Format;
}

constexpr int RowHeight = 18;
// These limits apply to the size ShowValues chooses. A geometry the user saved is restored
// afterwards and may be larger.
constexpr int MaxWidth = 600;
constexpr int MaxHeight = 400;
constexpr int MinWidth = 180;
// A column width beyond this would only push every other column out of reach.
constexpr int MaxColumnWidth = 4096;

// Text exchange formats: the real and imaginary patterns of saved and copied values.
constexpr const char* TextReFormat = " 0.###;-0.###";
// Each pattern writes its own sign, so the two parts join without a separator, as in " 1.5+2i".
// Save uses them for text files, keeping at most three decimals; CopyText goes through ValuesText
// at full precision instead.
constexpr const char* TextImFormat = "+0.###i;-0.###i";

QString Q(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

int EditorColumnWidth() { return SharedColumnWidth.load(); }
// A value outside 1 to 4096 is ignored and the old width stays: 0 and 5000 change nothing, 4096 is
// accepted. Open windows pick up a new width at their next ShowValues.
void SetEditorColumnWidth(int Value) {
    if (Value >= 1 && Value <= MaxColumnWidth) SharedColumnWidth.store(Value);
}
// Returns a copy made while the lock is held; a reference would let the caller read the string
// while another thread replaces it.
std::string EditorNumberFormat() {
    std::lock_guard<std::mutex> Lock(FormatLock);
    return SharedFormat();
}
void SetEditorNumberFormat(const std::string& Value) {
    std::lock_guard<std::mutex> Lock(FormatLock);
    SharedFormat() = Value;
}

// Wraps the file dialog in a callable for Load and Save. FilterIndex counts from 1 in both
// directions: 1 is a matrix file, 2 a vector file, 3 text, the numbers both methods switch on.
// Parent is captured as a pointer, so it must outlive the callable.
TFileQuery FileDialogQuery(QWidget* Parent) {
    return [Parent](bool Save, QString& FileName, int& FilterIndex) {
        const QStringList Filters = {QStringLiteral("Mtx files (*.mtx *.MTX)"), QStringLiteral("Vec files (*.vec *.VEC)"),
                                     QStringLiteral("text file (*.txt *.TXT)")};
        QFileDialog Dialog(Parent);
        Dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        Dialog.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        Dialog.setNameFilters(Filters);
        Dialog.setDefaultSuffix(QStringLiteral("mtx"));
        // Out-of-range indexes are pulled in before the step to a zero-based list: 0 becomes 1 and
        // selects item 0, 7 becomes 3 and selects item 2.
        Dialog.selectNameFilter(Filters.value(std::clamp(FilterIndex, 1, 3) - 1));
        // On cancel, neither FileName nor FilterIndex has been written.
        if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return false;
        FileName = Dialog.selectedFiles().first();
        // indexOf gives -1 for a filter that is not in the list, which becomes 0 here and is then
        // raised to 1, the matrix format.
        FilterIndex = static_cast<int>(Filters.indexOf(Dialog.selectedNameFilter())) + 1;
        if (FilterIndex < 1) FilterIndex = 1;
        return true;
    };
}

// ================================================================== the window

TPellaroEditForm::TPellaroEditForm(QWidget* Parent) : QMainWindow(Parent) {
    // The window deletes itself after closing, so it has to be created with new. Open relies on
    // this too: its modal wait ends when the form is destroyed.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("PellaroEditForm"));
    setWindowTitle(QStringLiteral("View values"));
    setMinimumWidth(MinWidth);
    StringGrid1 = new TStringGridView(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->Grid().SetDefaultRowHeight(RowHeight);
    StringGrid1->SetEditable(true);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setShowGrid(true);
    setCentralWidget(StringGrid1);
    InputQuery = InputBoxQuery(this);
    FileQuery = FileDialogQuery(this);
    // The actions must exist before the clipboard signal is connected, because UpdateActions
    // enables and disables them.
    CreateActions();
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateActions(); });
}

// Only EditVector takes a matrix from the pool, so the pointer is still null for a window that
// edited matrices alone.
TPellaroEditForm::~TPellaroEditForm() {
    if (FPoolMtx != nullptr) FreeIt(FPoolMtx);
}

// Keeps a pointer, not a copy: commits and menu operations change the caller's matrix directly, so
// it must live as long as the window is open. The null FVec tells closeEvent that there is no
// vector to write back.
void TPellaroEditForm::EditMatrix(TMtx& Mtx) {
    FMtx = &Mtx;
    FVec = nullptr;
}

// A vector is edited as a one-column matrix from the pool, so the rest of the window handles only
// matrices. A complex vector of length 5 becomes 5 x 1 complex. Edits collect in that matrix, and
// closeEvent copies them to Vec.
void TPellaroEditForm::EditVector(TVec& Vec) {
    FVec = &Vec;
    if (FPoolMtx == nullptr) CreateIt(FPoolMtx);
    FPoolMtx->Size(Vec.Length(), 1, Vec.Complex());
    // An empty vector skips the copy, since memcpy requires valid pointers even for zero bytes.
    if (Vec.DoubleCount() > 0)
        std::memcpy(FPoolMtx->Values1D(), Vec.Values(), sizeof(double) * static_cast<std::size_t>(Vec.DoubleCount()));
    FMtx = FPoolMtx;
}

// Builds the menus and connects the actions. The operations are connected through Handler; Close
// and Esc are connected directly, as closeEvent does its own guarding around the commit.
void TPellaroEditForm::CreateActions() {
    // For actions that map to a member function without arguments: the member pointer is stored in
    // the connection and called on this window.
    auto Action = [this](QMenu* Menu, const char* Caption, void (TPellaroEditForm::*Slot)(), const char* Name,
                         QKeySequence Shortcut = {}) {
        QAction* A = Menu->addAction(QString::fromUtf8(Caption));
        A->setObjectName(QString::fromUtf8(Name));
        if (!Shortcut.isEmpty()) {
            A->setShortcut(Shortcut);
            A->setShortcutContext(Qt::WindowShortcut);
        }
        connect(A, &QAction::triggered, this, Handler([this, Slot] { (this->*Slot)(); }));
        return A;
    };
    // Adds a redraw after Fn. If Fn throws, as when Commit meets a cell it cannot read, ShowValues
    // is not reached and the typed text stays in the grid to be corrected.
    auto Do = [this](std::function<void()> Fn) {
        return [this, Fn = std::move(Fn)] {
            Fn();
            ShowValues();
        };
    };
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    ALoad = Action(FileMenu, "Load", &TPellaroEditForm::Load, "ALoad", QKeySequence(Qt::CTRL | Qt::Key_O));
    ASave = Action(FileMenu, "Save", &TPellaroEditForm::Save, "ASave", QKeySequence(Qt::CTRL | Qt::Key_S));
    FileMenu->addSeparator();
    AClose = FileMenu->addAction(QStringLiteral("Close"));
    AClose->setObjectName(QStringLiteral("AClose"));
    AClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    AClose->setShortcutContext(Qt::WindowShortcut);
    // Writes nothing itself: close() leads to closeEvent, where the commit happens, so the menu
    // and the window's close button behave alike.
    connect(AClose, &QAction::triggered, this, [this] { close(); });
    // Esc leaves without writing anything back, whatever the grid holds (a cell that does not
    // read included); a cell editor open in the grid takes its own Esc first.
    ACancel = new QAction(QStringLiteral("Close without saving"), this);
    ACancel->setObjectName(QStringLiteral("ACancel"));
    ACancel->setShortcut(QKeySequence(Qt::Key_Escape));
    ACancel->setShortcutContext(Qt::WindowShortcut);
    // The action is in no menu, so it must be added to the window for its shortcut to work.
    addAction(ACancel);
    connect(ACancel, &QAction::triggered, this, [this] { CloseWithoutCommit(); });

    EditMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    ACopy = EditMenu->addAction(QStringLiteral("&Copy"));
    ACopy->setObjectName(QStringLiteral("ACopy"));
    ACopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(ACopy, &QAction::triggered, this, Handler([this] { CopyText(false); }));
    ACopyReal = EditMenu->addAction(QStringLiteral("Copy as real"));
    ACopyReal->setObjectName(QStringLiteral("ACopyReal"));
    connect(ACopyReal, &QAction::triggered, this, Handler([this] { CopyText(true); }));
    EditMenu->addSeparator();
    APaste = EditMenu->addAction(QStringLiteral("Paste"));
    APaste->setObjectName(QStringLiteral("APaste"));
    APaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    connect(APaste, &QAction::triggered, this, Handler([this] { Paste(false); }));
    APasteComplex = EditMenu->addAction(QStringLiteral("Paste as complex"));
    APasteComplex->setObjectName(QStringLiteral("APasteComplex"));
    connect(APasteComplex, &QAction::triggered, this, Handler([this] { Paste(true); }));
    EditMenu->addSeparator();
    // Typed values that do not read (or that the user thinks better of) are dropped: the grid
    // shows the values again.
    ADiscard = EditMenu->addAction(QStringLiteral("Discard typed values"));
    ADiscard->setObjectName(QStringLiteral("ADiscard"));
    // Redrawing is enough to discard: ShowValues fills the grid from the matrix and marks the
    // cells as shown, so none counts as edited any more.
    connect(ADiscard, &QAction::triggered, this, Handler([this] { ShowValues(); }));
    EditMenu->addSeparator();
    ASize = Action(EditMenu, "&Size", &TPellaroEditForm::AskSize, "ASize", QKeySequence(Qt::CTRL | Qt::Key_R));
    ASetZero = EditMenu->addAction(QStringLiteral("Initialize to zero"));
    ASetZero->setObjectName(QStringLiteral("ASetZero"));
    ASetZero->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    // No Commit first: every value is replaced by zero, so typed text need not be read, not even
    // text that would fail.
    connect(ASetZero, &QAction::triggered, this, Handler(Do([this] { FMtx->SetZero(); })));

    OperationsMenu = EditMenu->addMenu(QStringLiteral("Operations"));
    ATransp = OperationsMenu->addAction(QStringLiteral("Transp"));
    ATransp->setObjectName(QStringLiteral("ATransp"));
    connect(ATransp, &QAction::triggered, this, Handler(Do([this] {
                // Typed values have to be in the matrix before it is transposed; the redraw that
                // follows would otherwise drop them.
                Commit();
                FMtx->Transp();
            })));
    AAdjung = OperationsMenu->addAction(QStringLiteral("Adjung"));
    AAdjung->setObjectName(QStringLiteral("AAdjung"));
    connect(AAdjung, &QAction::triggered, this, Handler(Do([this] {
                Commit();
                FMtx->Adjung();
            })));
    ARealPart = OperationsMenu->addAction(QStringLiteral("Real part"));
    ARealPart->setObjectName(QStringLiteral("ARealPart"));
    // The argument selects a case in ComplexParts: 0 real part, 1 imaginary part, 2 magnitude.
    // That method redraws the grid itself, so Do is not needed.
    connect(ARealPart, &QAction::triggered, this, Handler([this] { ComplexParts(0); }));
    AImagPart = OperationsMenu->addAction(QStringLiteral("Imag part"));
    AImagPart->setObjectName(QStringLiteral("AImagPart"));
    connect(AImagPart, &QAction::triggered, this, Handler([this] { ComplexParts(1); }));
    AMag = OperationsMenu->addAction(QStringLiteral("Mag"));
    AMag->setObjectName(QStringLiteral("AMag"));
    connect(AMag, &QAction::triggered, this, Handler([this] { ComplexParts(2); }));

    OptionsMenu = menuBar()->addMenu(QStringLiteral("&Options"));
    AColWidth = Action(OptionsMenu, "Column width", &TPellaroEditForm::AskColumnWidth, "AColWidth");
    AStrFmt = Action(OptionsMenu, "String format", &TPellaroEditForm::AskNumberFormat, "AStrFmt");
    // The caption doubles as a display of the current setting, and AskDelimiter rewrites it. "#9"
    // is the tab, character code 9.
    ASetDelimiter = Action(OptionsMenu, "Delimiter = #9", &TPellaroEditForm::AskDelimiter, "ASetDelimiter");

    ChartMenu = menuBar()->addMenu(QStringLiteral("C&hart"));
    AChartSerRow = ChartMenu->addAction(QStringLiteral("Series in rows"));
    AChartSerRow->setObjectName(QStringLiteral("AChartSerRow"));
    connect(AChartSerRow, &QAction::triggered, this, Handler([this] { OpenChart(true); }));
    AChartSerCol = ChartMenu->addAction(QStringLiteral("Series in columns"));
    AChartSerCol->setObjectName(QStringLiteral("AChartSerCol"));
    connect(AChartSerCol, &QAction::triggered, this, Handler([this] { OpenChart(false); }));
    // The clipboard may change behind the window's back (another program): check when the menu opens.
    connect(EditMenu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
}

// Can be called by the clipboard signal at any time, hence the null test: no matrix is set before
// EditMatrix or EditVector, and a closed matrix window has let go of its own.
void TPellaroEditForm::UpdateActions() {
    if (FMtx == nullptr) return;
    const bool Cplx = FMtx->Complex();
    const bool HasText = !QGuiApplication::clipboard()->text().isEmpty();
    ACopyReal->setEnabled(Cplx);
    APaste->setEnabled(HasText);
    APasteComplex->setEnabled(HasText);
    // The window treats a vector as one column, and AskSize offers Rows() as its length.
    // Transposed, a vector of 5 would be 1 x 5 and its length would read 1.
    ATransp->setEnabled(!VectorMode());
    AAdjung->setEnabled(!VectorMode());
    ARealPart->setEnabled(Cplx);
    AImagPart->setEnabled(Cplx);
    AMag->setEnabled(Cplx);
    // A line needs at least two points. Series in rows have one point per column, series in
    // columns one per row.
    AChartSerRow->setEnabled(FMtx->Cols() > 1);
    AChartSerCol->setEnabled(FMtx->Rows() > 1);
}

// Rebuilds the whole grid from the matrix, sizes the window and refreshes the actions. Text typed
// since the last redraw is lost, so operations that should keep it call Commit first.
void TPellaroEditForm::ShowValues() {
    if (FMtx == nullptr) return;
    const TMtx& M = *FMtx;
    TStringGrid& G = StringGrid1->Grid();
    const int ColWidth = EditorColumnWidth();
    // A complex value takes two grid columns, and one more holds the row headings: 3 complex
    // columns give 3 * 2 + 1 = 7. The arithmetic is in long long so that doubling a large count
    // cannot overflow int.
    const long long ColCount = static_cast<long long>(M.Cols()) * (M.Complex() ? 2 : 1) + 1;
    const long long RowCount = static_cast<long long>(M.Rows()) + 1;
    G.BeginUpdate();
    try {
        // The fixed counts go to zero first, so the new size never conflicts with old headings.
        // They return only when at least two rows or columns exist, which leaves one that is not
        // fixed; an empty matrix gives a 1 x 1 grid with no headings.
        G.SetFixedRows(0).SetFixedCols(0);
        G.ClearCells();
        G.SetDefaultColWidth(ColWidth);
        G.SetSize(static_cast<int>(ColCount), static_cast<int>(RowCount));
        G.SetFixedRows(RowCount >= 2 ? 1 : 0).SetFixedCols(ColCount >= 2 ? 1 : 0);
        G.SetCell(0, 0, std::to_string(M.Rows()) + "x" + std::to_string(M.Cols()));
        M.ValuesToGrid(G, 0, 0, EditorNumberFormat(), true);
    } catch (...) {
        // BeginUpdate must be matched even on failure, or the grid would stay in its update state;
        // the exception then goes on to the caller.
        G.EndUpdate();
        throw;
    }
    G.EndUpdate();
    // Closing and the menu's operations read back only the cells typed over after this; the
    // columns are as wide as their texts need in the grid's font (the shared width at least).
    StringGrid1->MarkShown();
    StringGrid1->FitColumnsToContents();
    // The window fits the grid up to 600 x 400 pixels; beyond that the grid scrolls.
    const long long Frame = menuBar()->sizeHint().height() + 2 * StringGrid1->frameWidth();
    long long GridWidth = 0;
    // Stops adding once the limit is passed, so a matrix with thousands of columns costs only a
    // few steps. The extra pixel per column is for the grid line.
    for (long long c = 0; c < ColCount && GridWidth <= MaxWidth; ++c)
        GridWidth += StringGrid1->columnWidth(static_cast<int>(c)) + 1;
    const long long W = std::min<long long>(GridWidth + 15, MaxWidth);
    // Each row counts 19 pixels. Five rows give 19 * 7 = 133 plus Frame less 13; a hundred rows
    // give 19 * 102 = 1938, which is cut to 400.
    const long long H = std::min<long long>((RowHeight + 1LL) * (M.Rows() + 2LL) + Frame - 13, MaxHeight);
    resize(static_cast<int>(std::max<long long>(W, MinWidth)), static_cast<int>(std::max<long long>(H, 1)));
    UpdateActions();
}

// Moves typed cells into the matrix, or throws and leaves the matrix as it was. The cells stay
// marked as edited until the next ShowValues, so a second Commit reads the same text again.
void TPellaroEditForm::Commit() {
    if (FMtx == nullptr) return;
    // Only cells typed over are read, at full precision: a value the user did not touch keeps
    // every digit, whatever format the grid shows it in. All are read before the matrix changes.
    TMtxTemp Read;
    // Starts from the current values because only edited cells are overwritten in it. The copy
    // back is reached only once all of them have been read.
    Read->Copy(*FMtx);
    detail::ReadEditedCells(StringGrid1->Grid(), StringGrid1->EditedCells(), *Read);
    FMtx->Copy(*Read);
}

// close() runs closeEvent before it returns, so the flag covers just this one attempt. The object
// is still there to reset it, since deletion waits for the event loop.
void TPellaroEditForm::CloseWithoutCommit() {
    FDiscardOnClose = true;
    close();
    FDiscardOnClose = false;
}

// Commits when asked to, then remembers the geometry and lets go of the caller's objects. Open
// sets CommitOnClose for modal windows only, so closing a modeless one drops text not yet
// committed.
void TPellaroEditForm::closeEvent(QCloseEvent* Event) {
    if (CommitOnClose && !FDiscardOnClose && FMtx != nullptr) {
        // A cell that does not parse keeps the window open, so what was typed is not lost.
        const bool Read = RunGuarded([this] {
            Commit();
            if (FVec != nullptr) {
                // Load or Paste may have left the matrix with several columns, so the length is
                // the product: 3 x 2 values become a vector of 6.
                FVec->Size(FMtx->Rows() * FMtx->Cols(), FMtx->Complex());
                if (FMtx->DoubleCount() > 0)
                    std::memcpy(FVec->Values(), FMtx->Values1D(), sizeof(double) * static_cast<std::size_t>(FMtx->DoubleCount()));
            }
        });
        if (!Read) {
            // Refusing the event keeps the window open and a modal caller waiting. The geometry
            // and pointers are untouched, so the user can correct the cell or leave with Esc.
            Event->ignore();
            return;
        }
    }
    Event->accept();
    SaveGeometry();
    // Closed, the window frees itself later, when the event loop next runs; the caller's object
    // may be gone by then (it need only outlive the open window), so nothing reaches it any more.
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
    // In vector mode FMtx is the window's own pool matrix, which lives until the destructor frees
    // it. In matrix mode it belongs to the caller and is dropped here.
    if (FPoolMtx == nullptr || FMtx != FPoolMtx) FMtx = nullptr;
    FVec = nullptr;
}

// The delimiter follows the last value of a row too: with a tab, the real row 1, -2.5 becomes "
// 1", tab, "-2.5", tab and a line feed.
std::string TPellaroEditForm::ValuesText(const TMtx& Mtx) const {
    // Every value as the shortest text that reads back exactly (not the grid's rounded text),
    // laid out as the text files are: a blank before a non-negative real part, the imaginary
    // part with its sign and "i", each value followed by the delimiter.
    std::string Text;
    for (int i = 0; i < Mtx.Rows(); ++i) {
        for (int j = 0; j < Mtx.Cols(); ++j) {
            const double Re = Mtx.Complex() ? Mtx.CValues(i)[j].Re : Mtx.Values(i)[j];
            const std::string ReText = FloatToStrR(Re);
            if (ReText.front() != '-') Text += ' ';
            Text += ReText;
            if (Mtx.Complex()) {
                const std::string ImText = FloatToStrR(Mtx.CValues(i)[j].Im);
                // A negative number brings its own sign; others need the plus, which also
                // separates the two parts: 3 and 4 are written " 3+4i".
                if (ImText.front() != '-') Text += '+';
                Text += ImText + "i";
            }
            Text += FDelimiter;
        }
        Text += '\n';
    }
    return Text;
}

void TPellaroEditForm::Load() {
    QString FileName;
    int Filter = 1;
    if (FileQuery && FileQuery(false, FileName, Filter)) {
        const std::string Name = FileName.toStdString();
        switch (Filter) {
            case 2: {
                // Reading into temporaries first means that a vector file that fails to load
                // leaves the matrix unchanged. The values then become a single column, the layout
                // EditVector uses.
                TVecTemp V;
                V->LoadFromFile(Name);
                TMtxTemp Column;
                Column->Size(V->Length(), 1, V->Complex());
                if (V->DoubleCount() > 0)
                    std::memcpy(Column->Values1D(), V->Values(), sizeof(double) * static_cast<std::size_t>(V->DoubleCount()));
                FMtx->Copy(*Column);
                break;
            }
            case 3: {
                TStringList Lines;
                Lines.LoadFromFile(Name);
                // The text is split with the delimiter set in this window, so a file separated by
                // semicolons needs ";" or "#59" chosen beforehand.
                FMtx->StringsToValues(Lines, FDelimiter);
                break;
            }
            default:
                FMtx->LoadFromFile(Name);
        }
    }
    ShowValues();
}

// The name is asked for first, so cancelling commits nothing. Commit comes before any writing: a
// cell that cannot be read stops the save before the file is touched.
void TPellaroEditForm::Save() {
    QString FileName;
    int Filter = 1;
    if (!FileQuery || !FileQuery(true, FileName, Filter)) return;
    Commit();
    const std::string Name = FileName.toStdString();
    switch (Filter) {
        case 2: {
            TVecTemp V;
            // A vector file has no rows and columns, so a 3 x 2 matrix is stored as 6 values and
            // loads again as a column of 6.
            V->Size(FMtx->Rows() * FMtx->Cols(), FMtx->Complex());
            if (FMtx->DoubleCount() > 0)
                std::memcpy(V->Values(), FMtx->Values1D(), sizeof(double) * static_cast<std::size_t>(FMtx->DoubleCount()));
            V->SaveToFile(Name);
            break;
        }
        case 3: {
            TStringList Lines;
            FMtx->ValuesToStrings(Lines, FDelimiter, TextReFormat, TextImFormat);
            Lines.SaveToFile(Name);
            break;
        }
        default:
            FMtx->SaveToFile(Name);
    }
}

// Puts all the values on the clipboard, whatever is selected in the grid. Commit comes first, so
// typed cells are included.
void TPellaroEditForm::CopyText(bool AsReal) {
    Commit();
    std::string Text;
    if (AsReal) {
        TMtxTemp Real;
        // The type is changed on a copy, so the matrix in the window stays complex.
        Real->Copy(*FMtx);
        Real->SetComplex(false);
        Text = ValuesText(*Real);
    } else {
        Text = ValuesText(*FMtx);
    }
    QGuiApplication::clipboard()->setText(Q(Text));
}

// Replaces the whole matrix, size included. The text is parsed into a temporary and checked before
// FMtx changes, so text that fails leaves the values and typed cells alone.
void TPellaroEditForm::Paste(bool AsComplex) {
    TStringList Lines;
    Lines.SetText(QGuiApplication::clipboard()->text().toStdString());
    TMtxTemp Parsed;
    Parsed->StringsToValues(Lines, FDelimiter);
    // Real and imaginary parts come in pairs of columns; an odd last column would be dropped.
    if (AsComplex && Parsed->Cols() % 2 != 0) ERaise("Paste as complex: the text has an odd number of columns");
    FMtx->Copy(*Parsed);
    // Adjacent columns pair up as real and imaginary parts: 2 rows of 4 numbers become a 2 x 2
    // complex matrix.
    if (AsComplex) FMtx->SetComplex(true);
    ShowValues();
}

// Asks, checks, commits, then resizes. An answer that is not a number or a size that is refused
// throws before Commit, so nothing has changed by then.
void TPellaroEditForm::AskSize() {
    if (VectorMode()) {
        const int Length = StrToInt(InputQuery(QStringLiteral("New vector length"), QStringLiteral("Length:"),
                                               QString::number(FMtx->Rows())));
        // The last argument counts the numbers per element, 2 for complex values, so the limit
        // reflects the real storage.
        detail::CheckTypedSize(Length, 1, FMtx->Complex() ? 2 : 1);
        Commit();
        TMtxTemp Resized;
        // The result goes to a temporary because the old values must stay readable while the new
        // layout is filled. A vector cut from 5 to 3 keeps its first three values; grown to 8, it
        // gets three zeros.
        detail::ZeroPaddedCopy(*FMtx, Length, 1, *Resized);
        FMtx->Copy(*Resized);
    } else {
        const int Rows = StrToInt(InputQuery(QStringLiteral("New number of rows"), QStringLiteral("Rows:"),
                                             QString::number(FMtx->Rows())));
        const int Cols = StrToInt(InputQuery(QStringLiteral("New number of cols"), QStringLiteral("Cols:"),
                                             QString::number(FMtx->Cols())));
        detail::CheckTypedSize(Rows, Cols, FMtx->Complex() ? 2 : 1);
        // Typed values survive the resize; kept values keep their row and column, new ones are 0.
        Commit();
        TMtxTemp Resized;
        detail::ZeroPaddedCopy(*FMtx, Rows, Cols, *Resized);
        FMtx->Copy(*Resized);
    }
    ShowValues();
}

// Replaces the complex matrix with one derived from it. The result is built apart from its source,
// since each part is computed from the values it is about to replace. The redraw then disables the
// three complex operations if the matrix is real.
void TPellaroEditForm::ComplexParts(int Part) {
    Commit();
    TMtxTemp Result;
    switch (Part) {
        case 0: Result->RealPart(*FMtx); break;
        case 1: Result->ImagPart(*FMtx); break;
        default: Result->Mag(*FMtx); break;
    }
    FMtx->Copy(*Result);
    ShowValues();
}

void TPellaroEditForm::AskColumnWidth() {
    const int Width = StrToInt(InputQuery(QStringLiteral("Column width selection"), QStringLiteral("New column width:"),
                                          QString::number(EditorColumnWidth())));
    // The width is shared by the process, but only this window is redrawn now. A number outside
    // the permitted range is ignored by the setter.
    SetEditorColumnWidth(Width);
    ShowValues();
}

void TPellaroEditForm::AskNumberFormat() {
    const QString Format = InputQuery(QStringLiteral("String format selection"), QStringLiteral("New string format:"),
                                      Q(EditorNumberFormat()));
    SetEditorNumberFormat(Format.toStdString());
    ShowValues();
}

// Accepts either a character code after "#" or the delimiter itself: "#59" and ";" both give a
// semicolon. An invalid answer sets the tab, not the delimiter used before.
void TPellaroEditForm::AskDelimiter() {
    const QString Answer = InputQuery(QStringLiteral("Set new delimiter"), QStringLiteral("Delimiter:"), QStringLiteral("#9"));
    const std::string Text = Answer.toStdString();
    ASetDelimiter->setText(QStringLiteral("Delimiter = ") + Answer);
    // Any "#" in the answer selects the code form, and text in front of it is ignored. To use "#"
    // itself as the delimiter, enter its code, "#35".
    const std::size_t Hash = Text.find('#');
    bool Valid = true;
    if (Hash != std::string::npos) {
        // "#59" names the character by its code: a semicolon.
        try {
            const int Code = StrToInt(Text.substr(Hash + 1));
            // Keeps to ASCII without the null character: each such code is one byte and a complete
            // character in UTF-8. "#200" is refused.
            Valid = Code >= 1 && Code <= 127;
            if (Valid) FDelimiter = std::string(1, static_cast<char>(Code));
        } catch (const Exception&) {
            Valid = false;
        }
    } else {
        // An empty delimiter would split nothing: it counts as no answer.
        Valid = !Text.empty();
        if (Valid) FDelimiter = Text;
    }
    if (!Valid) {
        // The caption was set to the answer above, before it was checked, so it has to be put
        // right together with the delimiter.
        ASetDelimiter->setText(QStringLiteral("Delimiter = #9"));
        FDelimiter = "\t";
    }
    ShowValues();
}

// Draws the committed values in a separate window, one line per row or per column. The values are
// taken from a copy made now.
void TPellaroEditForm::OpenChart(bool SeriesInRows) {
    Commit();
    const TMtx& M = *FMtx;
    // Without a parent the chart is a window of its own: it stays open when the editor closes and
    // deletes itself when it is closed.
    auto* Window = new QWidget(nullptr, Qt::Window);
    Window->setAttribute(Qt::WA_DeleteOnClose);
    Window->setObjectName(QStringLiteral("ValuesChart"));
    Window->setWindowTitle(windowTitle() + (SeriesInRows ? QStringLiteral(" - Series in rows") : QStringLiteral(" - Series in columns")));
    auto* Layout = new QVBoxLayout(Window);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto* ChartView = new TChartWidget(Window);
    ChartView->setObjectName(QStringLiteral("Chart"));
    Layout->addWidget(ChartView);
    TChart& Chart = ChartView->Chart();
    Chart.Legend().SetVisible(true);
    // A complex matrix plots its real parts: one series per row (column) either way.
    TMtxTemp Real;
    if (M.Complex())
        Real->RealPart(M);
    else
        Real->Copy(M);
    // A 3 x 4 matrix gives 3 series of 4 points by rows, or 4 series of 3 points by columns. The
    // titles count from 0.
    const int Count = SeriesInRows ? Real->Rows() : Real->Cols();
    const int Length = SeriesInRows ? Real->Cols() : Real->Rows();
    TVecTemp Values;
    Values->Size(Length, false);
    for (int s = 0; s < Count; ++s) {
        for (int i = 0; i < Length; ++i)
            Values->Values()[i] = SeriesInRows ? Real->Values(s)[i] : Real->Values(i)[s];
        auto& Series = Chart.NewSeries<TLineSeries>();
        Series.SetTitle((SeriesInRows ? "Row " : "Column ") + std::to_string(s));
        DrawValues(*Values, Series);
    }
    // The size has to be set before PlaceBeside, which measures the window, and the move comes
    // before show so that the window does not jump.
    Window->resize(480, 320);
    PlaceBeside(Window);
    Window->show();
    FChartWindow = Window;
}

void TPellaroEditForm::PlaceBeside(QWidget* Window) const {
    const QRect Editor = frameGeometry();
    const QScreen* Screen = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    // The available area leaves out taskbars and docks. With no screen at all, a nominal 1024 x
    // 768 area keeps the arithmetic meaningful.
    const QRect Room = Screen != nullptr ? Screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QRect Frame(QPoint(0, 0), Window->frameGeometry().size().expandedTo(Window->size()));
    // Right of the editor when there is room, else left of it, else over it; always on screen.
    constexpr int Gap = 8;
    // With the editor's right edge at 599 and a chart 480 wide, 599 + 8 + 480 = 1087 fits a screen
    // ending at 1919, so the chart starts at x = 607.
    if (Editor.right() + Gap + Frame.width() <= Room.right())
        Frame.moveTopLeft(QPoint(Editor.right() + Gap, Editor.top()));
    else if (Editor.left() - Gap - Frame.width() >= Room.left())
        Frame.moveTopLeft(QPoint(Editor.left() - Gap - Frame.width(), Editor.top()));
    else
        Frame.moveTopLeft(Editor.topLeft() + QPoint(2 * Gap, 2 * Gap));
    // The inner max keeps the upper bound from falling below the lower one when the window is
    // wider than the screen, a case std::clamp does not allow. The window then starts at the
    // screen's left edge.
    Frame.moveLeft(std::clamp(Frame.left(), Room.left(), std::max(Room.left(), Room.right() - Frame.width())));
    Frame.moveTop(std::clamp(Frame.top(), Room.top(), std::max(Room.top(), Room.bottom() - Frame.height())));
    Window->move(Frame.topLeft());
}

// ================================================================== remembered geometry

namespace {

// Each program keeps its own: a window placed in one program says nothing about another's.
QSettings EditorSettings() {
    const QString Program = QCoreApplication::applicationName();
    // QSettings cannot be copied; returning it directly from the expression builds it in the
    // caller's place.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tesmora"),
                     Program.isEmpty() ? QStringLiteral("PellaroTools") : Program);
}
const QString GeometryKey = QStringLiteral("ValuesEditor/Geometry");

}  // namespace

namespace {

// Headless runs (tests, renderers) have no user whose choices to keep: they neither read nor
// write the remembered geometry unless told to.
std::atomic<int> RememberGeometry{-1};  // -1: by the platform

// An explicit choice of 0 or 1 wins over the platform test; only the initial -1 leaves the
// decision to the platform name.
bool RemembersGeometry() {
    const int Setting = RememberGeometry.load();
    if (Setting >= 0) return Setting != 0;
    const QString Platform = QGuiApplication::platformName();
    return Platform != QLatin1String("offscreen") && Platform != QLatin1String("minimal");
}

}  // namespace

void SetRememberEditorGeometry(bool Value) { RememberGeometry.store(Value ? 1 : 0); }

void TPellaroEditForm::SaveGeometry() {
    // Only a place or size the user chose is remembered: the one the window gave itself to fit
    // its values says nothing about where the user wants the next one.
    if (!RemembersGeometry() || !FPlaced || geometry() == FPlacedGeometry) return;
    EditorSettings().setValue(GeometryKey, geometry());
}

// Returns false whenever no usable place is remembered, and Open then centres the window.
bool TPellaroEditForm::RestoreGeometry() {
    if (!RemembersGeometry()) return false;
    // A key that was never written yields a null rectangle, which isValid rejects.
    const QRect Saved = EditorSettings().value(GeometryKey).toRect();
    if (!Saved.isValid()) return false;
    // A remembered place that is no longer on any screen (a monitor gone) is not used.
    bool OnScreen = false;
    // Any overlap with a screen is enough, so a window left partly off the edge returns to that
    // same place.
    for (const QScreen* S : QGuiApplication::screens()) OnScreen = OnScreen || S->availableGeometry().intersects(Saved);
    if (!OnScreen) return false;
    setGeometry(Saved);
    return true;
}

// Records where the program put the window, so SaveGeometry can tell whether the user moved or
// resized it. It must follow all placing, or that placing would count as the user's choice.
void TPellaroEditForm::MarkPlaced() {
    FPlaced = true;
    FPlacedGeometry = geometry();
}

// ================================================================== opening routines

namespace {

// Prepares and shows a form that already has its values. A modeless form is returned at once; a
// modal one is waited for and gone by the time this returns, hence the null result.
TPellaroEditForm* Open(TPellaroEditForm* Form, const std::string& Caption, const std::string& OwnCaption, bool Modal,
                       bool StayOnTop) {
    // Set before the window is shown, because changing window flags hides a visible Qt window.
    if (StayOnTop) Form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // With neither caption the window keeps its own title, "View values".
    const std::string& Title = Caption.empty() ? OwnCaption : Caption;
    if (!Title.empty()) Form->setWindowTitle(Q(Title));
    Form->CommitOnClose = Modal;
    // ShowValues chooses a size to fit the values, so it comes before RestoreGeometry, which
    // overrides that size with the remembered one.
    Form->ShowValues();
    if (!Form->RestoreGeometry()) {
        if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
            QRect Frame = Form->frameGeometry();
            Frame.moveCenter(Screen->availableGeometry().center());
            Form->move(Frame.topLeft());
        }
    }
    Form->MarkPlaced();
    if (!Modal) {
        Form->show();
        return Form;
    }
    QPointer<TPellaroEditForm> Guard(Form);
    QEventLoop Loop;
    // The wait ends on destruction, not on the close itself. By then closeEvent has accepted the
    // close and written the values back, and a refused close keeps the loop running.
    QObject::connect(Form, &QObject::destroyed, &Loop, &QEventLoop::quit);
    Form->setWindowModality(Qt::ApplicationModal);
    Form->show();
    // If the form were already gone, its destroyed signal would have passed and the loop would
    // have nothing to end it.
    if (Guard) Loop.exec();
    return nullptr;
}

}  // namespace

// Modal calls return null after the window has closed. A modeless call returns the open window,
// which refers to Mtx itself, so Mtx must outlive it; the window deletes itself, and the caller
// must not.
TPellaroEditForm* ViewValues(TMtx& Mtx, const std::string& Caption, bool Modal, bool StayOnTop) {
    auto* Form = new TPellaroEditForm(nullptr);
    Form->EditMatrix(Mtx);
    return Open(Form, Caption, Mtx.Caption, Modal, StayOnTop);
}

// Unlike the matrix version, the window works on a copy, and only closing a modal window writes it
// to Vec. Operations in a modeless one change the copy alone.
TPellaroEditForm* ViewValues(TVec& Vec, const std::string& Caption, bool Modal, bool StayOnTop) {
    auto* Form = new TPellaroEditForm(nullptr);
    Form->EditVector(Vec);
    return Open(Form, Caption, Vec.Caption, Modal, StayOnTop);
}

}  // namespace Tesmora
