// The "Your data" page on the example CSV, driven headless: File > Open data... through the
// file seam, the grid under the column names, every analysis with its report (numbers as R
// gives them on this file, see tests/data/your_data_ref.txt) and chart, exports, a bad file.
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>

#include <fstream>
#include <functional>

#include <tesmora/ChartWidget.h>
#include "Main.h"
#include <tesmora/MulLinRegWizard.h>
#include <tesmora/PCAWizard.h>
#include <tesmora/StringGridView.h>
#include "VelmoraTest.h"
#include "YourData.h"

using namespace Tesmora;
using namespace Tesmora::Testing;

namespace {

const QString Houses = QStringLiteral(TESMORA_EXAMPLE_DATA "/houses.csv");

class YourDataTest : public VelmoraTest {};

TfrmYourData* OpenHouses(TfrmMain& Window) {
    TfrmYourData* Page = Window.ShowYourData();
    if (Page == nullptr) return nullptr;
    Page->AskOpenFileName = [] { return Houses; };
    Window.actOpenData->trigger();
    return Page;
}

TEST_F(YourDataTest, FileOpenDataShowsTheTableUnderItsNames) {
    TfrmMain Window;
    TfrmYourData* Page = OpenHouses(Window);
    ASSERT_NE(Page, nullptr);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(Window.Label1->text(), QStringLiteral("Your data"));
    EXPECT_EQ(Window.actOpenData->text(), QString::fromUtf8("Open data\u2026"));
    EXPECT_EQ(Page->btnOpen->text(), QString::fromUtf8("Open data\u2026"));
    const TStringGrid& Grid = Page->grdData->Grid();
    ASSERT_EQ(Grid.ColCount(), 6);
    ASSERT_EQ(Grid.RowCount(), 61);
    const char* Names[] = {"price", "area (m², living)", "rooms", "age, years", "district"};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(Grid.Cells(c + 1, 0), Names[c]);
    EXPECT_EQ(Grid.Cells(1, 1), "389300");
    EXPECT_EQ(Grid.Cells(5, 1), "East");
    EXPECT_EQ(Grid.Cells(2, 5), "NA") << "a missing field";
    // The column of labels became a factor; the others are the variables to choose.
    EXPECT_EQ(Page->cbFactor->count(), 1);
    EXPECT_EQ(Page->cbFactor->itemText(0), QStringLiteral("district"));
    EXPECT_EQ(Page->lstColumns->count(), 4);
    EXPECT_EQ(TfrmYourData::StoredFolder(), QStringLiteral(TESMORA_EXAMPLE_DATA));
}

TEST_F(YourDataTest, EveryAnalysisReportsAndDraws) {
    TfrmMain Window;
    TfrmYourData* Page = OpenHouses(Window);
    ASSERT_NE(Page, nullptr);
    struct {
        const char* Name;
        std::function<void()> Run;
        std::vector<const char*> ReportHolds;
        int Series1;  // series on the first chart
        bool SecondChart;
    } Cases[] = {
        {"describe", [&] { Page->Describe(); }, {"257754", "104118", "190125", "330350", "4 labels"}, -1, false},
        {"regression",
         [&] {
             Page->SetValueColumn("price");
             Page->CheckColumns({"area (m², living)", "rooms", "age, years"});
             Page->RunRegression();
         },
         {"6 rows with missing values left out", "57324.3", "2185.17", "6177.35", "-1010.02", "0.95779"}, -1, false},
        {"pca",
         [&] {
             Page->CheckColumns({"price", "area (m², living)", "rooms"});
             Page->RunPCA();
         },
         {"Principal components", "4 rows with missing values left out", "PC3"}, -1, false},
        {"anova",
         [&] {
             Page->SetValueColumn("price");
             Page->SetFactorColumn("district");
             Page->RunAnova();
         },
         {"One-way ANOVA of price by district", "3 rows with missing values left out", "Between grp."}, 4, false},
        {"x-bar and R", [&] { Page->SetValueColumn("area (m², living)"); Page->DrawXR(); },
         {"3 rows with missing values left out", "R chart of area", "2 values after the last whole subgroup"}, 1, true},
        {"normal plot", [&] { Page->SetValueColumn("age, years"); Page->DrawNormalPlot(); },
         {"Normal probability plot of age, years", "2 rows with missing values left out"}, 1, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ASSERT_TRUE(RunGuarded(Case.Run));
        const std::string Text = Page->Report->toPlainText().toStdString();
        for (const char* Expected : Case.ReportHolds) {
            EXPECT_NE(Text.find(Expected), std::string::npos) << Expected << "\n" << Text;
        }
        if (Case.Series1 >= 0) {
            EXPECT_EQ(Page->Chart1->Chart().SeriesCount(), Case.Series1);
        }
        EXPECT_EQ(Page->Chart2->isVisibleTo(Page), Case.SecondChart);
    }
    // The wizards got the complete rows of the chosen columns.
    ASSERT_NE(Page->RegressionWizard(), nullptr);
    EXPECT_EQ(Page->RegressionWizard()->MtxMulLinReg.A().Rows(), 54);
    EXPECT_EQ(Page->RegressionWizard()->MtxMulLinReg.A().Cols(), 3);
    ASSERT_NE(Page->PCAWizard(), nullptr);
    EXPECT_EQ(Page->PCAWizard()->MtxPCA.Data().Rows(), 56);
    EXPECT_EQ(Page->PCAWizard()->MtxPCA.Data().Cols(), 3);
}

TEST_F(YourDataTest, ReportAndChartsExport) {
    TfrmMain Window;
    Window.show();
    TfrmYourData* Page = OpenHouses(Window);
    ASSERT_NE(Page, nullptr);
    QTemporaryDir Dir;
    Page->SetValueColumn("price");
    Page->SetFactorColumn("district");
    ASSERT_TRUE(RunGuarded([&] { Page->RunAnova(); }));
    ASSERT_TRUE(Page->SaveReport(Dir.filePath("r.html")));
    ASSERT_TRUE(Page->SaveReport(Dir.filePath("r.txt")));
    ASSERT_TRUE(Page->SaveChart(Dir.filePath("c.png")));
    ASSERT_TRUE(Page->SaveChart(Dir.filePath("c.svg")));
    auto Read = [&](const char* Name) {
        QFile File(Dir.filePath(Name));
        File.open(QIODevice::ReadOnly);
        return File.readAll().toStdString();
    };
    EXPECT_NE(Read("r.html").find("<table"), std::string::npos);
    EXPECT_EQ(Read("r.txt").find("<table"), std::string::npos);
    EXPECT_NE(Read("r.txt").find("Between grp."), std::string::npos);
    EXPECT_NE(Read("c.svg").find("<svg"), std::string::npos);
    const QImage Png(Dir.filePath("c.png"));
    EXPECT_FALSE(Png.isNull());
    EXPECT_GE(Png.width(), 640);
    // The X-bar/R pair goes into one picture, the R chart below.
    ASSERT_TRUE(RunGuarded([&] { Page->DrawXR(); }));
    ASSERT_TRUE(Page->SaveChart(Dir.filePath("xr.png")));
    EXPECT_EQ(QImage(Dir.filePath("xr.png")).height(), 2 * Png.height());
    EXPECT_FALSE(Page->SaveReport(Dir.filePath("no/such/dir/r.txt")));
}

TEST_F(YourDataTest, ABadFileShowsTheReadersMessageAndKeepsTheData) {
    TfrmMain Window;
    TfrmYourData* Page = OpenHouses(Window);
    ASSERT_NE(Page, nullptr);
    QTemporaryDir Dir;
    const QString Bad = Dir.filePath("bad.csv");
    std::ofstream(Bad.toStdString()) << "a,b\n1,2\n3\n";
    EXPECT_FALSE(Page->OpenFile(Bad));
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], "ReadDelimited: line 3 has 1 fields, but the header has 2");
    EXPECT_EQ(Page->Table().Rows(), 60);
    EXPECT_EQ(Page->FileName(), Houses);
    EXPECT_EQ(Page->grdData->Grid().Cells(1, 0), "price");
    EXPECT_FALSE(Page->OpenFile(Dir.filePath("none.csv")));
    ASSERT_EQ(Errors.size(), 2u);
    EXPECT_EQ(Errors[1].rfind("ReadDelimited: cannot read \"", 0), 0u) << Errors[1];
    // Another entry and back: a fresh page, the same data.
    Window.SelectEntry(0);
    TfrmYourData* Again = Window.ShowYourData();
    ASSERT_NE(Again, nullptr);
    ASSERT_NE(Again, Page);
    Page = Again;
    EXPECT_EQ(Page->Table().Rows(), 60);
    EXPECT_EQ(Page->grdData->Grid().Cells(1, 0), "price");
    EXPECT_EQ(Page->lstColumns->count(), 4);
    // A cancelled dialog changes nothing.
    Page->AskOpenFileName = [] { return QString(); };
    Window.actOpenData->trigger();
    EXPECT_EQ(Errors.size(), 2u);
    EXPECT_EQ(Page->Table().Rows(), 60);
}

}  // namespace
