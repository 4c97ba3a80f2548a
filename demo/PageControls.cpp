#include "PageControls.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPalette>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <utility>

#include "Forms.h"
#include <tesmora/Math387.h>
#include <tesmora/NumberFormat.h>
#include <tesmora/StringGridView.h>

namespace Tesmora {

TRadioGroup::TRadioGroup(const QString& Caption, std::initializer_list<const char*> Items, QWidget* Parent)
    : QGroupBox(Caption, Parent) {
    auto* Layout = new QVBoxLayout(this);
    int Id = 0;
    for (const char* Item : Items) {
        auto* Button = new QRadioButton(QString::fromUtf8(Item), this);
        FButtons.addButton(Button, Id++);
        FItems.push_back(Button);
        Layout->addWidget(Button);
    }
    if (!FItems.empty()) FItems.front()->setChecked(true);
    connect(&FButtons, &QButtonGroup::idClicked, this, Handler([this] {
                if (OnClick) OnClick();
            }));
}

void TRadioGroup::SetItemIndex(int Index) {
    if (Index < 0 || Index >= Count() || Index == ItemIndex()) return;
    FItems[static_cast<std::size_t>(Index)]->setChecked(true);
    if (OnClick) OnClick();
}

TTypingCommit::TTypingCommit(QLineEdit* Edit, std::function<void()> Apply)
    : QObject(Edit), FEdit(Edit), FApply(std::move(Apply)) {
    FTimer.setSingleShot(true);
    FTimer.setInterval(PauseMs);
    connect(&FTimer, &QTimer::timeout, this, [this] { Commit(); });
    connect(Edit, &QLineEdit::textChanged, this, [this] { FTimer.start(); });
    connect(Edit, &QLineEdit::editingFinished, this, [this] { Commit(); });
}

void TTypingCommit::Flush() {
    if (FTimer.isActive()) Commit();
}

void TTypingCommit::Commit() {
    FTimer.stop();
    const QString Text = FEdit->text();
    if (FHasApplied && Text == FApplied) return;
    FApplied = Text;
    FHasApplied = true;
    RunGuarded([this] { FApply(); });
}

void SetEditError(QLineEdit* Edit, const QString& Message) {
    Edit->setProperty("EditError", Message);
    Edit->setToolTip(Message);
    QPalette Palette = Edit->parentWidget() ? Edit->parentWidget()->palette() : QApplication::palette();
    if (!Message.isEmpty()) {
        Palette.setColor(QPalette::Base, QColor(255, 214, 214));
        Palette.setColor(QPalette::Text, QColor(128, 0, 0));
    }
    Edit->setPalette(Palette);
}

QString EditError(const QLineEdit* Edit) { return Edit->property("EditError").toString(); }

std::string DataFileProblem(const std::string& File, const std::exception& Error) {
    const QDir Folder = QDir::current();
    const std::string Where = QDir::toNativeSeparators(Folder.absolutePath()).toStdString();
    if (!QFileInfo::exists(Folder.filePath(QString::fromStdString(File)))) return File + " not found in " + Where;
    return File + " in " + Where + " cannot be read: " + Error.what();
}

void FitGridToContents(TStringGridView* View, int MinColWidth) {
    View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    View->Grid().SetDefaultRowHeight(QFontMetrics(View->font()).height() + 8);
    auto Fit = [View, MinColWidth] {
        const TStringGrid& Grid = View->Grid();
        const QFontMetrics Metrics(View->font());
        const int Frame = 2 * View->frameWidth();
        int Width = Frame;
        for (int c = 0; c < Grid.ColCount(); ++c) {
            int Column = MinColWidth;
            for (int r = 0; r < Grid.RowCount(); ++r)
                Column = std::max(Column, Metrics.horizontalAdvance(QString::fromStdString(Grid.Cells(c, r))) + 14);
            if (View->ColWidth(c) != Column) View->SetColWidth(c, Column);
            Width += Column;
        }
        View->setMinimumWidth(Width);
        View->setFixedHeight(Frame + Grid.RowCount() * Grid.DefaultRowHeight());
    };
    QObject::connect(View->model(), &QAbstractItemModel::modelReset, View, Fit);
    QObject::connect(View->model(), &QAbstractItemModel::dataChanged, View, Fit);
    Fit();
}

int TextToInt(const QString& Text) {
    const std::string S = Text.trimmed().toStdString();
    char* End = nullptr;
    errno = 0;
    const long Value = S.empty() ? 0 : std::strtol(S.c_str(), &End, 10);
    if (S.empty() || End == nullptr || *End != '\0' || errno == ERANGE || Value < INT_MIN || Value > INT_MAX)
        ERaise("'" + Text.toStdString() + "' is not a valid integer value");
    return static_cast<int>(Value);
}

double TextToFloat(const QString& Text) { return StrToVal(Text.trimmed().toStdString()); }

QString FormatSignificance(const char* Pattern, double P) {
    return QString::fromStdString(Tesmora::FormatSignificance(std::string(Pattern), P));
}

QString FormatText(const char* Pattern, double Value) { return QString::fromStdString(FormatFloat(Pattern, Value)); }

std::string HeaderBlock(const std::vector<std::string>& Lines, const std::string& Label) {
    std::string Text;
    bool Inside = false;
    for (const std::string& Line : Lines) {
        const std::size_t First = Line.find_first_not_of(" \t");
        const std::size_t Last = Line.find_last_not_of(" \t\r");
        std::string Trimmed = First == std::string::npos ? std::string() : Line.substr(First, Last - First + 1);
        if (!Inside && Trimmed.rfind(Label, 0) == 0) {
            Inside = true;
            Trimmed.erase(0, Label.size());
            const std::size_t Start = Trimmed.find_first_not_of(" \t");
            Trimmed = Start == std::string::npos ? std::string() : Trimmed.substr(Start);
        } else if (Inside && Trimmed.empty()) {
            break;
        }
        if (!Inside || Trimmed.empty()) continue;
        if (!Text.empty()) Text += ' ';
        Text += Trimmed;
    }
    return Text;
}

}  // namespace Tesmora
