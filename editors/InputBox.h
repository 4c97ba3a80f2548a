// The input box: one line of text asked of the user under a caption and a prompt.
//
// As the framework's input box, a cancelled box returns its default, so a caller cannot tell
// cancelling from accepting the default unchanged. Windows that ask keep the question behind a
// std::function seam (TInputQuery) that starts as InputBox, so a test answers in its place.
// StrToInt is the framework's integer conversion: an answer that is not an integer raises
// "'<S>' is not a valid integer value".
#pragma once

#include <QString>

#include <functional>
#include <string>

#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

class QWidget;

namespace Tesmora {

/// Asks for a text; replaces the input dialog (tests).
using TInputQuery = std::function<QString(const QString& Caption, const QString& Prompt, const QString& Default)>;

/// Asks modally over Parent; the answer, or Default when the box is cancelled.
QString InputBox(QWidget* Parent, const QString& Caption, const QString& Prompt, const QString& Default);
/// An input query that asks over Parent (which must outlive the query).
TInputQuery InputBoxQuery(QWidget* Parent);

/// Decimal integer, optionally signed, blanks around it allowed; raises "'\<S\>' is not a valid
/// integer value" for anything else, a value outside int included.
///@{
int StrToInt(const std::string& S);
inline int StrToInt(const QString& S) { return StrToInt(S.toStdString()); }
///@}

}  // namespace Tesmora

TESMORA_EXPORT_END
