// The windows the pages open: a read-only table of values, and the series editor of a chart's
// first series as its editor.
#include "PageHooks.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

#include "ChartEditors.h"
#include "StringGridView.h"

namespace Tesmora {

namespace {

QPointer<QWidget>& LastWindow() {
    static QPointer<QWidget> Window;
    return Window;
}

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

QWidget* LastValuesWindow() { return LastWindow().data(); }

}  // namespace Tesmora
