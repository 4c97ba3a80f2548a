// The function list: the libraries' routines with one line each, read from List_Functions.txt.
#include "Forms.h"
#include "InfoPages.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <tesmora/Strings.h>

namespace Tesmora {

namespace {
const TRegisterForm<TfrmListFunc> Registration("TfrmListFunc");
}  // namespace

int FillFunctionList(TStringGrid& Grid, const std::string& FileName) {
    int Count = 0;
    Grid.BeginUpdate();
    Grid.SetFixedRows(0);
    Grid.SetColCount(3);
    Grid.SetRowCount(1);
    Grid.SetCell(0, 0, "Unit");
    Grid.SetCell(1, 0, "Name");
    Grid.SetCell(2, 0, "Description");
    TStringList Lines;
    std::error_code Error;
    bool Readable = std::filesystem::is_regular_file(FileName, Error);
    if (Readable) {
        try {
            Lines.LoadFromFile(FileName);
        } catch (const std::exception&) {
            Readable = false;  // an unreadable list is shown like a missing one
        }
    }
    if (Readable) {
        for (int k = 1; k <= Lines.Count(); ++k) {
            Grid.SetRowCount(k + 1);
            std::string Rest = Lines.Line(k - 1);
            std::string Fields[3];  // unit, name, description
            const std::size_t First = Rest.find('\t');
            const std::size_t Second = First == std::string::npos ? First : Rest.find('\t', First + 1);
            if (First == std::string::npos) {
                Fields[2] = Rest;
            } else if (Second == std::string::npos) {
                Fields[1] = Rest.substr(0, First);
                Fields[2] = Rest.substr(First + 1);
            } else {
                Fields[0] = Rest.substr(0, First);
                Fields[1] = Rest.substr(First + 1, Second - First - 1);
                Fields[2] = Rest.substr(Second + 1);
            }
            for (int c = 0; c < 3; ++c) Grid.SetCell(c, k, Fields[c]);
            if (!Fields[2].empty()) ++Count;
        }
        // With no data row there is nothing to scroll, and the header cannot be fixed.
        if (Grid.RowCount() > 1) Grid.SetFixedRows(1);
    }
    Grid.EndUpdate();
    return Count;
}

TfrmListFunc::TfrmListFunc(QWidget* AOwner) : QWidget(AOwner) {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 14);

    StringGrid1 = new TStringGridView(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setFrameShape(QFrame::NoFrame);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    StringGrid1->Grid().SetDefaultRowHeight(18);
    StringGrid1->Grid().SetColCount(3);
    StringGrid1->Grid().SetFixedCols(0);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StringGrid1->horizontalHeader()->setMinimumSectionSize(MinimumColumnWidth);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(Panel1);
    Layout->addWidget(StringGrid1, 1);

    // FormCreate
    const int Count = FillFunctionList(StringGrid1->Grid(), "List_Functions.txt");
    // The unit and name columns as wide as their longest texts.
    const TStringGrid& Grid = StringGrid1->Grid();
    const QFontMetrics Metrics = StringGrid1->fontMetrics();
    for (int c = 0; c < 2; ++c) {
        int Widest = 0;
        for (int r = 0; r < Grid.RowCount(); ++r)
            Widest = std::max(Widest, Metrics.horizontalAdvance(QString::fromStdString(Grid.Cells(c, r))));
        StringGrid1->setColumnWidth(c, std::max(MinimumColumnWidth, Widest + 12));
    }
    Label1->setText(QStringLiteral("Function list: Count = %1  (not counting overloaded functions)").arg(Count));
    // Without the list the page says why it is empty rather than counting nothing.
    if (Grid.RowCount() <= 1 && !QFileInfo::exists(QStringLiteral("List_Functions.txt")))
        Label1->setText(QStringLiteral("List_Functions.txt not found in ") +
                        QDir::toNativeSeparators(QDir::currentPath()));
    Label1->adjustSize();
    StringGrid1->viewport()->setMouseTracking(true);
    StringGrid1->viewport()->installEventFilter(this);
    FitDescription();
}

int TfrmListFunc::BorderAt(int X) const {
    for (int c = 0; c < 2; ++c) {
        const int Border = StringGrid1->columnViewportPosition(c) + StringGrid1->columnWidth(c);
        if (std::abs(X - Border) <= 3) return c;
    }
    return -1;
}

// FormResize: the description column takes whatever width the other columns leave.
void TfrmListFunc::FitDescription() {
    const int Rest = StringGrid1->viewport()->width() - StringGrid1->columnWidth(0) - StringGrid1->columnWidth(1);
    StringGrid1->setColumnWidth(2, std::max(MinimumDescriptionWidth, Rest));
}

bool TfrmListFunc::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched != StringGrid1->viewport()) return QWidget::eventFilter(Watched, Event);
    switch (Event->type()) {
        case QEvent::Resize:
            FitDescription();
            break;
        case QEvent::MouseButtonPress: {
            auto* Mouse = static_cast<QMouseEvent*>(Event);
            const int Column = Mouse->button() == Qt::LeftButton ? BorderAt(Mouse->position().toPoint().x()) : -1;
            if (Column < 0) break;
            FSizedColumn = Column;
            FDragStart = Mouse->position().toPoint().x();
            FStartWidth = StringGrid1->columnWidth(Column);
            return true;
        }
        case QEvent::MouseMove: {
            auto* Mouse = static_cast<QMouseEvent*>(Event);
            const int X = Mouse->position().toPoint().x();
            if (FSizedColumn >= 0) {
                StringGrid1->setColumnWidth(FSizedColumn, std::max(MinimumColumnWidth, FStartWidth + X - FDragStart));
                FitDescription();
                return true;
            }
            if (BorderAt(X) >= 0)
                StringGrid1->viewport()->setCursor(Qt::SplitHCursor);
            else
                StringGrid1->viewport()->unsetCursor();
            break;
        }
        case QEvent::ToolTip: {
            // A text the column cuts shows whole in a tip.
            auto* Help = static_cast<QHelpEvent*>(Event);
            const QModelIndex Cell = StringGrid1->indexAt(Help->pos());
            const QString Text = Cell.data().toString();
            const bool Cut = StringGrid1->fontMetrics().horizontalAdvance(Text) + 6 > StringGrid1->columnWidth(Cell.column());
            if (Cell.isValid() && Cut)
                QToolTip::showText(Help->globalPos(), Text, StringGrid1->viewport());
            else
                QToolTip::hideText();
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (FSizedColumn >= 0) {
                FSizedColumn = -1;
                return true;
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(Watched, Event);
}

}  // namespace Tesmora
