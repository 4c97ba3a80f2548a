#include "PageControls.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Forms.h"
#include "Math387.h"
#include "NumberFormat.h"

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
