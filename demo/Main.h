// TfrmMain: the example browser.
//
// A tree of example entries on the left; on the right a page control whose "Example" tab hosts
// the page of the selected entry and whose "Source code" tab shows that example's source. The
// tree is built from the example table: caption, then optionally ";" and the class name of the
// page, then optionally ";" and the base name of its source file; leading blanks give the level.
// Entries without a class are group headings.
//
// Layout. The tree starts as wide as its longest caption needs (every branch expanded) and a
// splitter lets the user change that; the width the user chose is a per-user setting
// (organization "Tesmora", application "Velmora", key "TreeWidth"), kept apart from the source
// folder's settings, which are removed whole when the folder is lost. The "Example" tab gives a
// page at least MinimumPageSize and the tree keeps MinimumTreeWidth, so the window cannot be made
// smaller than a page needs; a page that needs more (its layout's minimum) makes the window's
// minimum larger while it is shown.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Forms.h"

namespace Tesmora {

class TSourceViewer;
class TfrmYourData;

// The record of a tree entry that opens a page.
struct TExampleInfo {
    const TFormClass* ClassRef = nullptr;
    QString Source;  // base name of the example's source file; empty when it has none
};

// The example table, one line per entry, in tree order.
const std::vector<std::string>& ExampleTable();

// The caption of the product's web address on the banner.
inline constexpr const char* ProjectAddress = "https://tesmora.org/statistics";

// The tree width the user chose last, or 0 when none is stored (or the stored value is no width).
int StoredTreeWidth();
void StoreTreeWidth(int Width);

class TfrmMain : public QMainWindow {
public:
    static constexpr QSize MinimumPageSize{480, 340};
    static constexpr int MinimumTreeWidth = 120;

    // Builds the tree; raises "Class <Name> not found" when an entry names an unregistered class.
    explicit TfrmMain(QWidget* AParent = nullptr);
    ~TfrmMain() override;

    // Controls, named as on the form.
    QWidget* Panel2;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label3;
    QTreeWidget* TreeView1;
    QSplitter* Splitter1;
    QTabWidget* PageControl1;
    QWidget* TabForm;
    QWidget* TabSource;
    QPushButton* btnConfig;
    QWidget* Panel1;
    QPushButton* btnPrevious;
    QPushButton* btnNext;
    QPushButton* btnClose;
    QPushButton* btnHelp;  // and F1: the shown page's description
    QLabel* StatusText;  // the status bar's one panel

    // The width the tree needs to show every caption whole, all branches expanded.
    int TreeWidthForCaptions() const;

    // Entries in fully expanded (pre-)order.
    const std::vector<QTreeWidgetItem*>& Entries() const noexcept { return FEntries; }
    // The entry's record, or null for a group heading.
    const TExampleInfo* Info(const QTreeWidgetItem* Item) const;
    int SelectedIndex() const;
    void SelectEntry(int Index);

    // The hosted page and the source viewer, or null.
    QWidget* HostedForm() const noexcept { return FHostedForm; }
    TSourceViewer* SourceViewer() const noexcept { return FSourceViewer; }
    const QString& ShownSource() const noexcept { return FShownSource; }
    bool SourceTabVisible() const;
    // Makes the "Source code" tab the active one (as a click on it does).
    void ShowSourceTab();

    // Asks for the source folder; "" when the user cancels. Replaceable for tests.
    std::function<QString()> AskFolder;

    // Event handlers.
    void TreeView1Change();
    void PageControl1Change();
    void btnConfigClick();
    void btnPreviousClick();
    void btnNextClick();
    void Label3Click();
    void btnHelpClick();

    // What Help shows for the hosted page: the selected entry's caption, then the page's own
    // description (its description box), or only the caption for a page without one.
    QString HelpText() const;
    // Gives every tree caption that the tree's width cuts off its full text as a tooltip (and
    // takes it away from captions shown whole).
    void UpdateTreeToolTips();

    // File > Open data...: selects "Your data" and asks its page for a file.
    QAction* actOpenData = nullptr;
    void OpenDataClick();
    // Selects the "Your data" entry and returns its page (null when the tree has none).
    TfrmYourData* ShowYourData();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void BuildTree();
    void HostForm(const TFormClass& Class);
    void KeepTreeWidth();
    void DestroySourceViewer();
    QString AskFolderWithDialog();
    void StoreWindowGeometry() const;

    std::vector<QTreeWidgetItem*> FEntries;
    std::vector<std::unique_ptr<TExampleInfo>> FInfos;
    QWidget* FHostedForm = nullptr;
    int FTreeWidth = 0;  // as wide as the captions need at start, then as the user drags it
    TSourceViewer* FSourceViewer = nullptr;
    QString FShownSource;
    bool FSettingTab = false;
    // Compared with, never dereferenced, in eventFilter: events may come while the window's
    // children are being destroyed.
    QObject* FTreeViewport = nullptr;
};

}  // namespace Tesmora
