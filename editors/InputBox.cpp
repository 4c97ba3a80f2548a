// The input box on QInputDialog, and the framework's integer conversion.
#include <tesmora/InputBox.h>

#include <QInputDialog>
#include <QLineEdit>

#include <charconv>

#include <tesmora/Math387.h>

namespace Tesmora {

// An accepted answer is returned as typed, so a box that was emptied and accepted gives an empty
// text, not Default.
QString InputBox(QWidget* Parent, const QString& Caption, const QString& Prompt, const QString& Default) {
    bool Accepted = false;
    const QString Answer = QInputDialog::getText(Parent, Caption, Prompt, QLineEdit::Normal, Default, &Accepted);
    return Accepted ? Answer : Default;
}

TInputQuery InputBoxQuery(QWidget* Parent) {
    return [Parent](const QString& Caption, const QString& Prompt, const QString& Default) {
        return InputBox(Parent, Caption, Prompt, Default);
    };
}

int StrToInt(const std::string& S) {
    std::size_t First = 0, Last = S.size();
    while (First < Last && (S[First] == ' ' || S[First] == '\t')) ++First;
    while (Last > First && (S[Last - 1] == ' ' || S[Last - 1] == '\t')) --Last;
    // "+5" is parsed as "5". "+-5" keeps its plus, so from_chars rejects it, and a lone "+" leaves
    // an empty range.
    if (First < Last && S[First] == '+' && (Last - First == 1 || S[First + 1] != '-')) ++First;  // from_chars takes '-' only
    int Value = 0;
    const char* Begin = S.data() + First;
    const char* End = S.data() + Last;
    const auto [Ptr, Error] = std::from_chars(Begin, End, Value);
    // The Ptr test rejects "12a", where the conversion stops at the "a"; Error catches 2147483648,
    // one above the int range. The message quotes S with its blanks.
    if (Begin == End || Error != std::errc() || Ptr != End) ERaise("'" + S + "' is not a valid integer value");
    return Value;
}

}  // namespace Tesmora
