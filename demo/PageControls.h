// Small controls and conversions the example pages share: a radio group with an item index,
// and the text-to-number conversions whose errors the error dialog shows.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QTimer>
#include <QRadioButton>
#include <QString>
#include <QVBoxLayout>

#include <functional>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

namespace Tesmora {

class TStringGridView;

// A group box of radio buttons, one per item; OnClick runs when the user (or SetItemIndex)
// changes the selection.
class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const QString& Caption, std::initializer_list<const char*> Items, QWidget* Parent = nullptr);
    int ItemIndex() const { return FButtons.checkedId(); }
    void SetItemIndex(int Index);
    QRadioButton* Button(int Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
    int Count() const { return static_cast<int>(FItems.size()); }
    std::function<void()> OnClick;

private:
    QButtonGroup FButtons;
    std::vector<QRadioButton*> FItems;
};

// Applies what the user typed into a line edit once the typing is complete: on Enter, when the
// focus leaves, or after a short pause since the last change. Half-typed values ("1", "10" on
// the way to "100") never reach Apply. A text already applied is not applied again.
class TTypingCommit : public QObject {
public:
    static constexpr int PauseMs = 700;
    TTypingCommit(QLineEdit* Edit, std::function<void()> Apply);
    // Applies a pending change now (what the pause would do).
    void Flush();
    bool Pending() const { return FTimer.isActive(); }

private:
    void Commit();
    QLineEdit* FEdit;
    std::function<void()> FApply;
    QTimer FTimer;
    QString FApplied;
    bool FHasApplied = false;
};

// Marks Edit as holding a refused value: tinted, with Message as its tooltip. An empty Message
// clears the mark. Errors of typing are shown this way, never in a modal dialog.
void SetEditError(QLineEdit* Edit, const QString& Message);
// The message SetEditError left on Edit ("" when its value was accepted).
QString EditError(const QLineEdit* Edit);

// Sizes View to show every row and column of its grid without scrolling: rows as tall as the
// view's font needs, each column as wide as its widest text (at least MinColWidth), the view
// exactly as high as its rows and at least as wide as its columns; refitted whenever the grid
// changes. The window grows to a page's least size, so the whole table stays readable.
void FitGridToContents(TStringGridView* View, int MinColWidth);

// The text as a whole number; raises "'<Text>' is not a valid integer value" otherwise.
int TextToInt(const QString& Text);
// The text as a number; raises "'<Text>' is not a valid floating point value" otherwise.
double TextToFloat(const QString& Text);
// A probability formatted by a fixed-point pattern ("0.0000"), except that one too small to show
// at that precision reads "< 0.0001" rather than a zero that would look highly significant (the
// library's FormatSignificance, as a QString).
QString FormatSignificance(const char* Pattern, double P);
// Value formatted by a number pattern ("0.00").
QString FormatText(const char* Pattern, double Value);

// What a page says when its data file File could not be loaded from the current directory (Error
// the load's error): "<File> not found in <folder>" or "<File> in <folder> cannot be read: ...".
std::string DataFileProblem(const std::string& File, const std::exception& Error);

// The header block of a NIST reference file that starts with Label ("Reference:"), its lines
// joined by blanks; "" when the file has none.
std::string HeaderBlock(const std::vector<std::string>& Lines, const std::string& Label);

}  // namespace Tesmora
