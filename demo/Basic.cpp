// TfrmBasic: description memo over a working area.
#include "Basic.h"

#include <QVBoxLayout>

#include <tesmora/ChartWidget.h>

namespace Tesmora {

QFont DemoFont(int PointSize) {
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPointSize(PointSize);
    return Font;
}

TfrmBasic::TfrmBasic(QWidget* AOwner) : QWidget(AOwner) {
    resize(497, 439);
    setFont(DemoFont());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFixedHeight(129);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette MemoPalette = Memo1->palette();
    MemoPalette.setColor(QPalette::Text, QColor(0, 0, 128));
    Memo1->setPalette(MemoPalette);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(Memo1);
    Layout->addWidget(Panel1, 1);
}

void TfrmBasic::showEvent(QShowEvent* Event) {
    // TChartWidget has no meta-object of its own, so the charts are told apart by their type.
    for (QWidget* Child : findChildren<QWidget*>())
        if (dynamic_cast<TChartWidget*>(Child) != nullptr && Child->minimumHeight() < MinimumChartHeight)
            Child->setMinimumHeight(MinimumChartHeight);
    QWidget::showEvent(Event);
}

void TfrmBasic::SetDescription(std::initializer_list<const char*> Lines) {
    Memo1->clear();
    for (const char* Line : Lines) Memo1->appendPlainText(QString::fromUtf8(Line));
}

}  // namespace Tesmora
