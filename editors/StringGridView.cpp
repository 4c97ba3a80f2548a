#include "StringGridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QPalette>

namespace Tesmora {

TStringGridModel::TStringGridModel(TStringGrid& AGrid, QObject* AParent, std::function<void()> AChanged)
    : QAbstractTableModel(AParent), FGrid(AGrid), FChanged(std::move(AChanged)) {
    FGrid.OnChange = [this] {
        if (FWriting) return;
        beginResetModel();
        endResetModel();
        if (FChanged) FChanged();
    };
}

TStringGridModel::~TStringGridModel() { FGrid.OnChange = nullptr; }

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
    for (const auto& [Col, Width] : FColWidths)
        if (Col < FGrid.ColCount()) horizontalHeader()->resizeSection(Col, Width);
}

void TStringGridView::SetColWidth(int ACol, int AWidth) {
    if (ACol < 0) return;
    if (AWidth < 0) {
        FColWidths.erase(ACol);
        if (ACol < FGrid.ColCount()) horizontalHeader()->resizeSection(ACol, FGrid.DefaultColWidth());
        return;
    }
    FColWidths[ACol] = AWidth;
    if (ACol < FGrid.ColCount()) horizontalHeader()->resizeSection(ACol, AWidth);
}

int TStringGridView::ColWidth(int ACol) const { return columnWidth(ACol); }

QString TStringGridView::CellText(int ACol, int ARow) const {
    return FModel.data(FModel.index(ARow, ACol)).toString();
}

void TStringGridView::SetEditable(bool Value) {
    FModel.Editable = Value;
    setEditTriggers(Value ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                          : QAbstractItemView::NoEditTriggers);
}

}  // namespace Tesmora
