// The information pages of the demo: welcome text, function list, quick start and the
// introduction to the NIST tests. They compute nothing after their creation.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <string>

#include <tesmora/StringGridView.h>

namespace Tesmora {

class TfrmWelcome : public QWidget {
public:
    explicit TfrmWelcome(QWidget* AOwner = nullptr);
    QTextEdit* RichEdit1;
};

// Fills Grid from the function-list file FileName and returns the number of listed routines.
// The grid gets three columns, the header row "Unit", "Name", "Description" and one row per line
// of the file. A line holds the unit, a tab, the routine's name, a tab and its description; a
// line with one tab only has no unit, a line without a tab only a description, and tabs beyond
// the second stay in the description. A row counts when its description is not empty. A file
// that is missing or cannot be read, or that is empty, leaves the header row alone and counts 0;
// otherwise the header row becomes fixed.
int FillFunctionList(TStringGrid& Grid, const std::string& FileName);

// The function list. The unit and name columns start as wide as their longest text, the
// description takes the rest of the width (at least MinimumDescriptionWidth, with a horizontal
// scroll bar beyond); the user widens or narrows a column by dragging its right border, anywhere
// along the grid, as in a spreadsheet. A text its column cuts shows whole in a tip.
class TfrmListFunc : public QWidget {
public:
    explicit TfrmListFunc(QWidget* AOwner = nullptr);
    QWidget* Panel1;
    QLabel* Label1;
    TStringGridView* StringGrid1;

    static constexpr int MinimumColumnWidth = 32;
    static constexpr int MinimumDescriptionWidth = 120;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The column whose right border lies under X (viewport pixels), or -1.
    int BorderAt(int X) const;
    void FitDescription();

    int FSizedColumn = -1;  // the column being dragged wider or narrower
    int FDragStart = 0;
    int FStartWidth = 0;
};

class TfrmQuickStart : public QWidget {
public:
    explicit TfrmQuickStart(QWidget* AOwner = nullptr);
    QPlainTextEdit* Memo1;
};

class TfrmNISTIntro : public QWidget {
public:
    explicit TfrmNISTIntro(QWidget* AOwner = nullptr);
    QPlainTextEdit* Memo1;
};

}  // namespace Tesmora
