// String grid model: cell addressing, resizing that keeps cells, fixed counts, notification.
#include <tesmora/StringGrid.h>

#include <gtest/gtest.h>

#include <tesmora/Exception.h>

namespace Tesmora {
namespace {

void ExpectRaises(const std::function<void()>& Call, const std::string& Message) {
    try {
        Call();
        ADD_FAILURE() << "no exception, expected \"" << Message << "\"";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), Message);
    }
}

TEST(StringGrid, DefaultsAndAddressing) {
    TStringGrid G;
    EXPECT_EQ(G.ColCount(), 5);
    EXPECT_EQ(G.RowCount(), 5);
    EXPECT_EQ(G.FixedCols(), 1);
    EXPECT_EQ(G.FixedRows(), 1);
    EXPECT_GT(G.DefaultColWidth(), 0);
    EXPECT_GT(G.DefaultRowHeight(), 0);
    G.SetCell(4, 0, "top right").SetCell(0, 4, "bottom left");
    EXPECT_EQ(G.Cells(4, 0), "top right");
    EXPECT_EQ(G.Cells(0, 4), "bottom left");
    EXPECT_EQ(G.Cells(0, 0), "");
    // outside the grid: reads are empty, writes raise and change nothing
    EXPECT_EQ(G.Cells(5, 0), "");
    EXPECT_EQ(G.Cells(-1, 0), "");
    ExpectRaises([&] { G.SetCell(5, 0, "x"); }, "Grid index out of range");
    ExpectRaises([&] { G.SetCell(0, -1, "x"); }, "Grid index out of range");
    ExpectRaises([&] { G.SetColCount(-1); }, "Grid index out of range");
}

TEST(StringGrid, ResizeKeepsCellsInside) {
    TStringGrid G(3, 3);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) G.SetCell(c, r, std::to_string(c) + "," + std::to_string(r));
    G.SetColCount(5);
    G.SetRowCount(4);
    EXPECT_EQ(G.Cells(2, 2), "2,2");
    EXPECT_EQ(G.Cells(1, 0), "1,0");
    EXPECT_EQ(G.Cells(4, 3), "");
    G.SetSize(2, 2);
    EXPECT_EQ(G.Cells(1, 1), "1,1");
    G.SetSize(3, 3);
    EXPECT_EQ(G.Cells(2, 2), "") << "cells cut off by shrinking are gone";
    EXPECT_EQ(G.Cells(0, 1), "0,1");
}

TEST(StringGrid, FixedCountsStayBelowDimensions) {
    TStringGrid G(3, 3);
    G.SetFixedCols(2).SetFixedRows(0);
    EXPECT_EQ(G.FixedCols(), 2);
    ExpectRaises([&] { G.SetFixedCols(3); }, "Fixed column count must be less than column count");
    ExpectRaises([&] { G.SetFixedRows(3); }, "Fixed row count must be less than row count");
    G.SetColCount(1);
    EXPECT_EQ(G.FixedCols(), 0);
    TStringGrid Empty(0, 0);
    EXPECT_EQ(Empty.FixedCols(), 0);
    EXPECT_EQ(Empty.Cells(0, 0), "");
}

TEST(StringGrid, ChangeNotificationIsBatched) {
    TStringGrid G(4, 4);
    int Calls = 0;
    G.OnChange = [&] { ++Calls; };
    G.SetCell(1, 1, "a");
    EXPECT_EQ(Calls, 1);
    G.SetCell(1, 1, "a");
    EXPECT_EQ(Calls, 1) << "writing the same text is no change";
    G.BeginUpdate();
    for (int c = 0; c < 4; ++c) G.SetCell(c, 2, "row");
    G.SetRowCount(6);
    G.SetDefaultColWidth(80);
    EXPECT_EQ(Calls, 1);
    G.EndUpdate();
    EXPECT_EQ(Calls, 2);
    G.ClearCells();
    EXPECT_EQ(Calls, 3);
    EXPECT_EQ(G.Cells(0, 2), "");
    G.ClearCells();
    EXPECT_EQ(Calls, 3);
}

}  // namespace
}  // namespace Tesmora
