// The vector and matrix editor: a window that shows a TMtx or a TVec in a string grid and lets
// the user edit, load, save, copy and paste the values, resize them and apply a few whole-matrix
// operations, and plot the rows or columns in a chart window.
//
// What it edits and when it writes back. A matrix window works on the caller's matrix itself:
// the menu's operations change it at once (after first reading the grid back, so typed edits
// survive). A vector window works on a pool matrix of Length rows and one column. Typed edits
// reach the edited matrix when the window closes only if it was shown modally; a vector then
// receives every value of that matrix, row after row. A window shown non-modally discards typed
// edits, and a vector it shows never changes. The window frees itself when it closes; the
// object it shows belongs to the caller and must outlive it. Errors of an action go to the one
// error dialog and the window stays open.
//
// Viewing never changes a value. Reading the grid back takes only the cells whose text was typed
// over since the values were shown, at full precision; every other value keeps all its digits,
// whatever format the grid shows. Copy writes the values themselves (the shortest text that
// reads back exactly), not the shown text. Esc closes without reading anything back, so a cell
// that does not read can always be left; Edit › "Discard typed values" drops what was typed.
// Keys: Ctrl+O load, Ctrl+S save, Ctrl+W close, Ctrl+R size, Ctrl+I zero, Ctrl+C/Ctrl+V. The
// size and place the user gives a window are remembered for the next one (per program, in the
// user's settings "Tesmora/<application name>.ini"); chart windows open beside their editor, on
// screen.
//
// Two settings are shared by every editor window of the process: the column width (64 pixels
// at start) and the number format of the values ("0.0000" at start).
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <string>

#include <tesmora/InputBox.h>
#include <tesmora/Pellaro.h>
#include <tesmora/StringGridView.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

class QAction;
class QMenu;

namespace Tesmora {

/// The column width of the vector and matrix editor, in pixels.
int EditorColumnWidth();
/// Sets the editor's column width, in pixels.
void SetEditorColumnWidth(int Value);
/// The number format pattern the editor shows values with.
std::string EditorNumberFormat();
/// Sets the editor's number format pattern.
void SetEditorNumberFormat(const std::string& Value);
/// Whether editor windows remember the size and place the user gives them (QSettings).
///
/// On by default on a real display, off on the headless platforms ("offscreen", "minimal"), so
/// test and rendering runs neither follow nor change what a user chose. Raises nothing.
/// Value: true to remember, false to leave every window where it places itself.
void SetRememberEditorGeometry(bool Value);

/// The file dialogs' filter entries (FilterIndex 1, 2, 3): matrix files, vector files, text files.
inline constexpr const char* ValuesFileFilter = "Mtx files (*.mtx)|*.MTX|Vec files (*.vec)|*.VEC|text file (*.txt)|*.TXT";

/// Asks for a file to open (Save false) or to save; FilterIndex (1 to 3) comes preselected and
/// returns the entry chosen. False when the dialog was cancelled.
using TFileQuery = std::function<bool(bool Save, QString& FileName, int& FilterIndex)>;
/// A file query on QFileDialog over Parent, with the filter above and the default extension "mtx".
TFileQuery FileDialogQuery(QWidget* Parent);

/// The vector and matrix editor window.
class TPellaroEditForm : public QMainWindow {
public:
    explicit TPellaroEditForm(QWidget* Parent = nullptr);
    ~TPellaroEditForm() override;

    /// Binds the window to the caller's matrix, or to a pool matrix holding the vector's values.
    /// Call one of them once, before showing.
    ///@{
    void EditMatrix(TMtx& Mtx);
    void EditVector(TVec& Vec);
    ///@}
    /// Whether closing reads the grid back (set by ViewValues from its Modal argument).
    bool CommitOnClose = false;

    bool VectorMode() const noexcept { return FVec != nullptr; }
    /// The matrix the grid shows: the caller's, or the pool matrix of a vector window.
    ///@{
    TMtx& EditedMatrix() noexcept { return *FMtx; }
    const std::string& Delimiter() const noexcept { return FDelimiter; }
    ///@}

    /// Writes the edited matrix into the grid and sizes grid and window to it.
    void ShowValues();
    /// Reads the grid back into the edited matrix (a cell that does not parse raises, and the
    /// matrix keeps its values).
    void Commit();

    /// The questions the window asks; tests answer them in place of the dialogs.
    ///@{
    TInputQuery InputQuery;
    TFileQuery FileQuery;
    ///@}

    TStringGridView* StringGrid1 = nullptr;
    QMenu* FileMenu = nullptr;
    QMenu* EditMenu = nullptr;
    QMenu* OperationsMenu = nullptr;
    QMenu* OptionsMenu = nullptr;
    QMenu* ChartMenu = nullptr;
    QAction* ALoad = nullptr;
    QAction* ASave = nullptr;
    QAction* AClose = nullptr;
    /// Esc: closes the window without reading the grid back.
    QAction* ACancel = nullptr;
    /// Edit › "Discard typed values": shows the values again, dropping what was typed.
    ///@{
    QAction* ADiscard = nullptr;
    QAction* ACopy = nullptr;
    QAction* ACopyReal = nullptr;
    QAction* APaste = nullptr;
    QAction* APasteComplex = nullptr;
    QAction* ASize = nullptr;
    QAction* ASetZero = nullptr;
    QAction* ATransp = nullptr;
    QAction* AAdjung = nullptr;
    QAction* ARealPart = nullptr;
    QAction* AImagPart = nullptr;
    QAction* AMag = nullptr;
    QAction* AColWidth = nullptr;
    QAction* AStrFmt = nullptr;
    QAction* ASetDelimiter = nullptr;
    QAction* AChartSerRow = nullptr;
    QAction* AChartSerCol = nullptr;
    ///@}

    /// The chart window the last "Chart" action opened (it frees itself when closed), or null.
    QWidget* ChartWindow() const { return FChartWindow.data(); }

    /// Closes the window without reading the grid back, even when it is modal.
    void CloseWithoutCommit();
    /// Gives the window the size and place the user last gave one (QSettings), when that is
    /// still on a screen. False when there is none, and the window keeps its geometry.
    bool RestoreGeometry();
    /// Takes the current geometry as the window's own: closing remembers the geometry only when
    /// the user changed it since.
    void MarkPlaced();

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void CreateActions();
    void UpdateActions();
    void Load();
    void Save();
    void CopyText(bool AsReal);
    void Paste(bool AsComplex);
    void AskSize();
    void ComplexParts(int Part);
    void AskColumnWidth();
    void AskNumberFormat();
    void AskDelimiter();
    void OpenChart(bool SeriesInRows);
    std::string ValuesText(const TMtx& Mtx) const;
    void PlaceBeside(QWidget* Window) const;
    void SaveGeometry();

    TMtx* FMtx = nullptr;
    TVec* FVec = nullptr;       ///< the caller's vector (vector mode)
    TMtx* FPoolMtx = nullptr;   ///< the pool matrix holding it
    std::string FDelimiter = "\t";
    QPointer<QWidget> FChartWindow;
    bool FDiscardOnClose = false;
    bool FPlaced = false;
    QRect FPlacedGeometry;
};

/// Open the editor on Mtx or Vec, titled Caption (the object's own Caption when empty), on top of
/// other windows when StayOnTop. Modal: returns after the window closed (then null); otherwise
/// returns the open window at once.
///@{
TPellaroEditForm* ViewValues(TMtx& Mtx, const std::string& Caption = "", bool Modal = true, bool StayOnTop = false);
TPellaroEditForm* ViewValues(TVec& Vec, const std::string& Caption = "", bool Modal = true, bool StayOnTop = false);
///@}

}  // namespace Tesmora

TESMORA_EXPORT_END
