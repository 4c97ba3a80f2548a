// TfrmBasicWizard: the frame of the analysis wizards.
//
// A header strip that names the current step, pages whose tabs are hidden (the buttons are the
// only navigation), and a button strip: "&Help", "< &Back", "&Next >" and "&Cancel". A wizard
// derives from it, builds its pages in its constructor and extends UpdateButtons and the
// show handler.
//
// What a wizard edits, when it writes back, what it owns. A wizard owns its analysis component;
// the data a user edits are copied into a scratch object, shown in the data editor (modal), and
// copied back into the component when the editor closes. Reports and charts are built from the
// component's results only after "Calculate" succeeded: the report document is built whole and
// then shown, and each chart is redrawn from the results when it is shown. Errors of an event
// handler go to the one error dialog, and the page that was asked for is not shown.
//
// The number format is the pattern of every number in the text report ("0.0000" at creation);
// the tab width, the distance between the report's tab stops, is the larger of 70 pixels and
// the width of "+" followed by the number format in the window's font, plus 10.
#pragma once

#include <QWidget>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <tesmora/Pellaro.h>
#include <tesmora/WizardReports.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTextEdit;

namespace Tesmora {

class TChartWidget;

/// Opens the data editor on an object under a caption and returns when the user closed it. The
/// wizards' default opens the vector/matrix editor modally and on top.
///@{
using TEditMatrixQuery = std::function<void(TMtx& Mtx, const std::string& Caption)>;
using TEditVectorQuery = std::function<void(TVec& Vec, const std::string& Caption)>;
TEditMatrixQuery MatrixEditorQuery();
TEditVectorQuery VectorEditorQuery();
///@}

/// Dst := Src resized to Rows x Cols (Length): the values that fit stay where they were, the new
/// ones are zero.
///@{
void ResizedCopy(const TMtx& Src, int Rows, int Cols, TMtx& Dst);
void ResizedCopy(const TVec& Src, int Length, TVec& Dst);
///@}

/// The whole number a size box holds, or -1 when its text is not one of at least 0.
int SizeFromText(const QString& Text);
/// The most values a size typed into a wizard's size boxes may give its data (1 GiB of doubles):
/// a larger size is ignored like text that is not a number, so a slip of the keyboard (a row
/// count of 10^9) cannot exhaust the memory. Data handed to the component directly are not bound.
///@{
inline constexpr long long MaxTypedValues = 1LL << 27;
inline bool TypedSizeFits(long long Rows, long long Cols) { return Rows * Cols <= MaxTypedValues; }
///@}

/// The frame of the analysis wizards: data, report choices, the report and the charts on one window.
class TfrmBasicWizard : public QWidget {
public:
    explicit TfrmBasicWizard(QWidget* AOwner = nullptr);
    ~TfrmBasicWizard() override;

    QFrame* Panel2 = nullptr;  ///< header strip
    QLabel* lblHeader = nullptr;
    QStackedWidget* PageControl = nullptr;
    QFrame* Panel1 = nullptr;  ///< button strip
    QPushButton* btnHelp = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCancel = nullptr;

    const std::string& NumberFormat() const noexcept { return FNumberFormat; }
    /// Stores the pattern (no check) and measures the tab width for it.
    ///@{
    void SetNumberFormat(const std::string& Value);
    int TabWidth() const noexcept { return FTabWidth; }
    ///@}
    /// Count tab stops into Report: the first at 0, every further one a tab width to the right.
    void SetReportTabStops(TWizardReport& Report, int Count) const;

    /// Enables and captions the buttons for the active page; descendants extend it.
    ///@{
    virtual void UpdateButtons();
    void btnCancelClick();
    ///@}

    /// The chart shown on the chart page.
    int ChartNumber() const noexcept { return FChartNumber; }

    /// The questions the wizard asks; tests answer them in place of the modal editor.
    ///@{
    TEditMatrixQuery EditMatrix;
    TEditVectorQuery EditVector;
    ///@}

protected:
    void showEvent(QShowEvent* Event) override;
    /// The show handler: measures the tab width; descendants call it first, then set up their pages.
    virtual void FormShow();

    /// A new page at the end of PageControl, named Name.
    QWidget* AddPage(const char* Name);
    /// Shows page Index under Header.
    ///@{
    void GotoPage(int Index, const QString& Header);
    int ActivePageIndex() const;
    ///@}
    /// The report page: a group titled Title holding one checked box per choice (caption, object
    /// name), in order; returns the boxes in that order.
    struct TReportChoice {
        const char* Caption;
        const char* Name;
    };
    std::vector<QCheckBox*> CreateReportChoices(QWidget* Page, const char* Title,
                                                std::initializer_list<TReportChoice> Choices);
    /// A read-only rich-text control filling Page (no border, scroll bars, no word wrap).
    QTextEdit* CreateReportView(QWidget* Page);
    /// Shows Report in View. The view is disabled while the document is put in, and enabled again
    /// afterwards whatever happens.
    void ShowReport(QTextEdit* View, const TWizardReport& Report);
    /// A chart widget filling Page. The chart's command bar goes above it here (without "Print"
    /// and "Save", which the wizards do not offer).
    TChartWidget* CreateChartPane(QWidget* Page);

    /// The chart page (ChartPage, after the text report on TextPage) shows the charts First …
    /// Last one at a time, each drawn by DrawChart.
    ///@{
    static constexpr int TextPage = 2;
    static constexpr int ChartPage = 3;
    void SetChartRange(int First, int Last);
    virtual void DrawChart(int Number);
    bool HasNextChart() const noexcept { return FChartNumber >= FFirstChart && FChartNumber < FLastChart; }
    ///@}
    /// Next from the text report: the first chart, on the chart page under Header.
    void EnterCharts(const QString& Header);
    /// Next on the chart page: the following chart (none after the last).
    void NextChart(const QString& Header);
    /// Back on the chart page: the chart before, or the text report under TextHeader before the first.
    void PreviousChart(const QString& TextHeader);

    /// Runs UpdateButtons when it goes out of scope, however the handler it guards ends.
    struct TButtonsUpdate {
        TfrmBasicWizard* Wizard;
        ~TButtonsUpdate() { Wizard->UpdateButtons(); }
    };

private:
    std::string FNumberFormat;
    int FTabWidth = 70;
    int FFirstChart = 0, FLastChart = 0, FChartNumber = 0;
};

}  // namespace Tesmora

TESMORA_EXPORT_END
