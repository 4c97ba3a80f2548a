// TfrmYourData: the "Your data" page, the user's own delimited file and the analyses on it.
//
// "Open data..." (on the page, and File > Open data... in the main window) reads a CSV, tab or
// semicolon file with ReadDelimited; a column of labels is taken as a factor (the read is
// repeated with that column named, until every text column is one). The grid shows the table
// under its column names. The panel on the left chooses the columns: the checked ones are the
// variables (the regressors, the PCA's columns), "Y / value" the response, the one-way ANOVA's
// values and the column of the charts, "Factor" the ANOVA's groups, "Subgroup" the X-bar/R
// chart's sample size. Each analysis writes the report on the right (and draws its chart):
// Describe, Regression (the regression wizard on the complete rows of Y and the checked
// columns), PCA (the PCA wizard on the complete rows of the checked columns), One-way ANOVA with
// a box plot per group, X-bar/R chart, normal probability plot. Rows with a missing value are
// left out of an analysis, and the report says how many.
//
// A file that cannot be read shows the reader's message in the one error dialog and leaves the
// data shown before. The data stay for the session: coming back to the page shows them again. The folder of the last file opened is remembered (organization "Tesmora",
// application "Velmora", key "YourDataFolder"). The file dialogs are seams a test replaces.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

#include <functional>
#include <memory>

#include "Basic.h"
#include <tesmora/DataTable.h>

namespace Tesmora {

class TChartWidget;
class TStringGridView;
class TfrmMulLinRegWiz;
class TfrmPCAWiz;

class TfrmYourData : public TfrmBasic {
public:
    explicit TfrmYourData(QWidget* AOwner);
    ~TfrmYourData() override;

    QPushButton* btnOpen;
    QListWidget* lstColumns;  // checkable: the variables
    QComboBox* cbValue;       // "Y / value"
    QComboBox* cbFactor;
    QSpinBox* spSubgroup;
    QPushButton* btnDescribe;
    QPushButton* btnRegression;
    QPushButton* btnPCA;
    QPushButton* btnAnova;
    QPushButton* btnXR;
    QPushButton* btnNormal;
    QPushButton* btnSaveReport;
    QPushButton* btnSaveChart;
    TStringGridView* grdData;
    QTextEdit* Report;
    TChartWidget* Chart1;
    TChartWidget* Chart2;  // the R chart below the X-bar chart; hidden otherwise

    // The file to open, "" when the user cancels; a file dialog in the remembered folder by default.
    std::function<QString()> AskOpenFileName;
    // The file to save to (Filter: the dialog's filter), "" when cancelled.
    std::function<QString(const QString& Filter)> AskSaveFileName;

    // Reads FileName and shows it; false when it could not be read (the message went to the
    // error dialog and the previous data stay).
    bool OpenFile(const QString& FileName);
    // Asks for a file and opens it.
    void OpenData();
    const TDataTable& Table() const noexcept { return FTable; }
    const QString& FileName() const noexcept { return FFileName; }

    // The analyses, as the buttons run them; each raises when the columns it needs are not chosen.
    void Describe();
    void RunRegression();
    void RunPCA();
    void RunAnova();
    void DrawXR();
    void DrawNormalPlot();
    // The report as HTML (".htm", ".html") or plain text (any other name); the charts as SVG
    // (".svg") or PNG. False when the file cannot be written.
    bool SaveReport(const QString& FileName) const;
    bool SaveChart(const QString& FileName) const;

    // The wizards the last Regression and PCA opened (windows of their own), or null.
    TfrmMulLinRegWiz* RegressionWizard() const noexcept { return FRegressionWizard.get(); }
    TfrmPCAWiz* PCAWizard() const noexcept { return FPCAWizard.get(); }

    // Checks the columns called Names (and unchecks the others).
    void CheckColumns(const std::vector<std::string>& Names);
    void SetValueColumn(const std::string& Name);
    void SetFactorColumn(const std::string& Name);

    // The remembered folder of the last file opened ("" when none).
    static QString StoredFolder();

private:
    void ShowTable();
    std::vector<int> CheckedColumns() const;
    int ValueColumn() const;
    int FactorColumn() const;
    void SetReport(const QString& Html);
    void ShowOneChart();

    // The data of the session: a page made afresh (the tree makes one each time its entry is
    // chosen) shows what the last one opened.
    TDataTable& FTable;
    QString& FFileName;
    std::unique_ptr<TfrmMulLinRegWiz> FRegressionWizard;
    std::unique_ptr<TfrmPCAWiz> FPCAWizard;
};

// Reads FileName as ReadDelimited does, taking every column of labels for a factor.
void ReadUserData(const std::string& FileName, TDataTable& Table);

}  // namespace Tesmora
