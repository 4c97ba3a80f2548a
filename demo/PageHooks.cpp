// The windows the pages open: a read-only table of values, and the series editor of a chart's
// first series as its editor.
#include "PageHooks.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>

#include "ChartEditors.h"
#include "StringGridView.h"

#include <utility>

namespace Tesmora {

namespace {

TMessageHandler& InstalledMessageHandler() {
    static TMessageHandler Handler;
    return Handler;
}

QPointer<QWidget>& LastWindow() {
    static QPointer<QWidget> Window;
    return Window;
}

// Cells for the values with a row of column numbers and a column of row numbers in front; a
// complex element takes two cells.
void SizeGrid(TStringGrid& Grid, const TVec& V) { Grid.SetSize(V.Complex() ? 3 : 2, V.Length() + 1); }
void SizeGrid(TStringGrid& Grid, const TMtx& M) { Grid.SetSize(M.Cols() * (M.Complex() ? 2 : 1) + 1, M.Rows() + 1); }

template <class TValues>
void OpenValues(QWidget* Parent, TValues& Values, const std::string& Caption, bool Modal, bool StayOnTop) {
    auto* Dialog = new QDialog(Parent);
    Dialog->setObjectName(QStringLiteral("ValuesWindow"));
    Dialog->setAttribute(Qt::WA_DeleteOnClose);
    Dialog->setWindowTitle(QString::fromStdString(Caption));
    if (StayOnTop) Dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* Grid = new TStringGridView(Dialog);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The values with their row and column numbers in the fixed cells.
    SizeGrid(Grid->Grid(), Values);
    Values.ValuesToGrid(Grid->Grid(), 0, 0, "0.######", true);
    auto* Layout = new QVBoxLayout(Dialog);
    Layout->addWidget(Grid);
    Dialog->resize(360, 300);
    LastWindow() = Dialog;
    if (Modal) {
        Dialog->exec();
    } else {
        Dialog->show();
    }
}

}  // namespace

void ShowValues(QWidget* Parent, TMtx& M, const std::string& Caption, bool Modal, bool StayOnTop) {
    OpenValues(Parent, M, Caption, Modal, StayOnTop);
}

void ShowValues(QWidget* Parent, TVec& V, const std::string& Caption, bool Modal, bool StayOnTop) {
    OpenValues(Parent, V, Caption, Modal, StayOnTop);
}

void EditChart(QWidget* Parent, TChart& Chart) {
    if (Chart.SeriesCount() > 0) EditSeries(Parent, Chart.Series(0));
}

void ShowMessage(QWidget* Parent, const std::string& Text) {
    if (InstalledMessageHandler()) {
        InstalledMessageHandler()(Text);
        return;
    }
    QMessageBox::information(Parent, QApplication::applicationDisplayName(), QString::fromStdString(Text));
}

TMessageHandler SetMessageHandler(TMessageHandler Handler) {
    return std::exchange(InstalledMessageHandler(), std::move(Handler));
}

QWidget* LastValuesWindow() { return LastWindow().data(); }

}  // namespace Tesmora
