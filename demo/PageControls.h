// Small controls and conversions the example pages share: a radio group with an item index,
// and the text-to-number conversions whose errors the error dialog shows.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QString>
#include <QVBoxLayout>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace Tesmora {

// A group box of radio buttons, one per item; OnClick runs when the user (or SetItemIndex)
// changes the selection.
class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const QString& Caption, std::initializer_list<const char*> Items, QWidget* Parent = nullptr);
    int ItemIndex() const { return FButtons.checkedId(); }
    void SetItemIndex(int Index);
    QRadioButton* Button(int Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
    int Count() const { return static_cast<int>(FItems.size()); }
    std::function<void()> OnClick;

private:
    QButtonGroup FButtons;
    std::vector<QRadioButton*> FItems;
};

// The text as a whole number; raises "'<Text>' is not a valid integer value" otherwise.
int TextToInt(const QString& Text);
// The text as a number; raises "'<Text>' is not a valid floating point value" otherwise.
double TextToFloat(const QString& Text);
// Value formatted by a number pattern ("0.00").
QString FormatText(const char* Pattern, double Value);

// The header block of a NIST reference file that starts with Label ("Reference:"), its lines
// joined by blanks; "" when the file has none.
std::string HeaderBlock(const std::vector<std::string>& Lines, const std::string& Label);

}  // namespace Tesmora
