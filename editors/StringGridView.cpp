/*
 * Shows a TStringGrid in a Qt table view by way of a thin table model that reads cells on demand
 * and stores none itself. A change made by the program reaches the model through the grid's
 * OnChange, resets the view and then lets the view restore its section sizes; a cell typed by the
 * user goes the other way, through setData, and refreshes that cell alone. Column widths come from
 * three sources, the grid's default, a width set for one column and a width fitted to the texts,
 * which FollowSizes combines. The view also keeps a snapshot of the texts, taken by MarkShown,
 * against which later edits are told apart.
 */
#include <tesmora/StringGridView.h>

#include <QApplication>
#include <QHeaderView>
#include <QPalette>
#include <QStyle>

#include <algorithm>

namespace Tesmora {

TStringGridModel::TStringGridModel(TStringGrid& AGrid, QObject* AParent, std::function<void()> AChanged)
    : QAbstractTableModel(AParent), FGrid(AGrid), FChanged(std::move(AChanged)) {
    // The handler captures this model, so the grid must outlive it and the destructor has to clear
    // the handler. FChanged runs after the reset, when the header already has the new number of
    // sections.
    FGrid.OnChange = [this] {
        // setData reports its own cell; a full reset here would drop the selection and current
        // cell on each edit.
        if (FWriting) return;
        beginResetModel();
        endResetModel();
        if (FChanged) FChanged();
    };
}

TStringGridModel::~TStringGridModel() { FGrid.OnChange = nullptr; }

// A valid parent means a child of a cell; a flat table has none, so the answer is 0.
int TStringGridModel::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : FGrid.RowCount(); }

int TStringGridModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : FGrid.ColCount();
}

QVariant TStringGridModel::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid()) return {};
    const bool Fixed = Index.row() < FGrid.FixedRows() || Index.column() < FGrid.FixedCols();
    switch (Role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // The grid addresses a cell as column, row, the reverse of Qt's order.
            return QString::fromStdString(FGrid.Cells(Index.column(), Index.row()));
        case Qt::BackgroundRole:
            if (Fixed) return QApplication::palette().button();
            return {};
        default:
            return {};
    }
}

bool TStringGridModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
    if (!Index.isValid() || Role != Qt::EditRole || !(flags(Index) & Qt::ItemIsEditable)) return false;
    FWriting = true;
    FGrid.SetCell(Index.column(), Index.row(), Value.toString().toStdString());
    FWriting = false;
    emit dataChanged(Index, Index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags TStringGridModel::flags(const QModelIndex& Index) const {
    if (!Index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool Fixed = Index.row() < FGrid.FixedRows() || Index.column() < FGrid.FixedCols();
    if (Editable && !Fixed) Flags |= Qt::ItemIsEditable;
    return Flags;
}

TStringGridView::TStringGridView(QWidget* AParent)
    : QTableView(AParent), FGrid(2, 1), FModel(FGrid, nullptr, [this] { FollowSizes(); }) {
    setModel(&FModel);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The header's minimum is lowered because it would otherwise hold back small row heights and
    // column widths from the grid.
    verticalHeader()->setMinimumSectionSize(8);
    horizontalHeader()->setMinimumSectionSize(8);
    FollowSizes();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// The model is a member and goes before the view's base; the view lets go of it first.
TStringGridView::~TStringGridView() { setModel(nullptr); }

void TStringGridView::FollowSizes() {
    if (verticalHeader()->defaultSectionSize() != FGrid.DefaultRowHeight())
        verticalHeader()->setDefaultSectionSize(FGrid.DefaultRowHeight());
    if (horizontalHeader()->defaultSectionSize() != FGrid.DefaultColWidth())
        horizontalHeader()->setDefaultSectionSize(FGrid.DefaultColWidth());
    // A set width is skipped where the fitted one is larger. With 85 set and 100 fitted, the
    // second loop gives 100; with 60 fitted, this loop gives 85.
    for (const auto& [Col, Width] : FColWidths)
        if (Col < FGrid.ColCount() && (Col >= static_cast<int>(FFitWidths.size()) || FFitWidths[Col] <= Width))
            horizontalHeader()->resizeSection(Col, Width);
    const int Fitted = std::min(FGrid.ColCount(), static_cast<int>(FFitWidths.size()));
    for (int Col = 0; Col < Fitted; ++Col) {
        const auto Own = FColWidths.find(Col);
        const int Base = Own == FColWidths.end() ? FGrid.DefaultColWidth() : Own->second;
        if (FFitWidths[Col] > Base) horizontalHeader()->resizeSection(Col, FFitWidths[Col]);
    }
}

void TStringGridView::FitColumnsToContents() {
    // The first rows tell the width: a grid of a million cells is shown at once, not measured.
    constexpr long long MeasuredCells = 200000;
    // The row limit shrinks as columns grow: 10 columns give 20000, capped at 2000; 1000 columns
    // give 200; 5000 give 40, raised to 50. The max avoids a division by zero in a grid with no
    // columns.
    const long long PerColumn = MeasuredCells / std::max(1, FGrid.ColCount());
    const int Rows = static_cast<int>(std::min<long long>(FGrid.RowCount(), std::clamp<long long>(PerColumn, 50, 2000)));
    const QFontMetrics Metrics(font());
    // The item's text margins on both sides, and a pixel for the grid line.
    const int Padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    FFitWidths.assign(static_cast<std::size_t>(FGrid.ColCount()), 0);
    for (int c = 0; c < FGrid.ColCount(); ++c) {
        // Only the longest texts can be the widest (digits are as wide as each other in the
        // usual fonts; one character of slack covers a narrow '1' or '.'), and texts of one
        // length differ little: a few of each of the two longest lengths are measured.
        constexpr int SamplesPerLength = 8;
        std::size_t Longest = 0;
        for (int r = 0; r < Rows; ++r) Longest = std::max(Longest, FGrid.Cells(c, r).size());
        // A column without text keeps a fitted width of 0, which never exceeds its base width.
        if (Longest == 0) continue;
        int Widest = 0;
        int Sampled[2] = {0, 0};
        for (int r = 0; r < Rows; ++r) {
            const std::string& Text = FGrid.Cells(c, r);
            // With a longest text of 9, only lengths 9 and 8 pass, so at most 16 texts per column
            // are measured.
            if (Text.size() + 1 < Longest) continue;
            int& Count = Sampled[Text.size() == Longest ? 0 : 1];
            if (Count >= SamplesPerLength) continue;
            ++Count;
            Widest = std::max(Widest, Metrics.horizontalAdvance(QString::fromStdString(Text)));
        }
        FFitWidths[static_cast<std::size_t>(c)] = Widest + Padding;
    }
    FollowSizes();
}

// Adds up the widths the columns have now, so fit or set them first; columns beyond the grid add
// nothing.
int TStringGridView::WidthFor(int ACols) const {
    int Width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2;
    for (int c = 0; c < std::min(ACols, FGrid.ColCount()); ++c) Width += columnWidth(c);
    return Width;
}

void TStringGridView::SetColWidth(int ACol, int AWidth) {
    if (ACol < 0) return;
    if (AWidth < 0) {
        FColWidths.erase(ACol);
        if (ACol < FGrid.ColCount()) horizontalHeader()->resizeSection(ACol, FGrid.DefaultColWidth());
        return;
    }
    // Stored even for a column the grid doesn't have yet; FollowSizes applies it once the grid has
    // grown.
    FColWidths[ACol] = AWidth;
    if (ACol < FGrid.ColCount()) horizontalHeader()->resizeSection(ACol, AWidth);
}

int TStringGridView::ColWidth(int ACol) const { return columnWidth(ACol); }

void TStringGridView::MarkShown() {
    FShownCols = FGrid.ColCount();
    FShownRows = FGrid.RowCount();
    FShown.assign(static_cast<std::size_t>(FShownCols) * static_cast<std::size_t>(FShownRows), std::string());
    for (int r = 0; r < FShownRows; ++r)
        for (int c = 0; c < FShownCols; ++c)
            FShown[static_cast<std::size_t>(r) * static_cast<std::size_t>(FShownCols) + static_cast<std::size_t>(c)] =
                FGrid.Cells(c, r);
}

bool TStringGridView::CellEdited(int ACol, int ARow) const {
    const std::string& Text = FGrid.Cells(ACol, ARow);
    // The snapshot's own column count is used for the index, since the grid may have been resized:
    // with 3 columns shown, column 1 of row 2 is entry 7.
    if (ACol < 0 || ARow < 0 || ACol >= FShownCols || ARow >= FShownRows) return !Text.empty();
    return Text != FShown[static_cast<std::size_t>(ARow) * static_cast<std::size_t>(FShownCols) + static_cast<std::size_t>(ACol)];
}

bool TStringGridView::AnyCellEdited() const {
    for (int r = 0; r < FGrid.RowCount(); ++r)
        for (int c = 0; c < FGrid.ColCount(); ++c)
            if (CellEdited(c, r)) return true;
    return false;
}

QString TStringGridView::CellText(int ACol, int ARow) const {
    return FModel.data(FModel.index(ARow, ACol)).toString();
}

// Both settings are needed: the model's flag makes cells editable and lets setData accept them,
// the triggers let the user open an editor.
void TStringGridView::SetEditable(bool Value) {
    FModel.Editable = Value;
    setEditTriggers(Value ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                          : QAbstractItemView::NoEditTriggers);
}

}  // namespace Tesmora
