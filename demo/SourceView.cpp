// Source folder setting, C++ highlighting and the source viewer.
#include "SourceView.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <string_view>

#include "Basic.h"
#include <tesmora/Strings.h>

namespace Tesmora {

namespace {

const QString DemoPathKey = QStringLiteral("DemoPath");

QSettings DemoSettings() { return QSettings(QStringLiteral("Tesmora"), QStringLiteral("Statistics")); }

// The keywords of C++20 that can be words under the scanner's rule (letters and "_" only, so
// char8_t, char16_t and char32_t are left out: a digit ends the word "char", which is listed).
// Sorted for the binary search.
constexpr std::array<std::string_view, 89> ReservedWords = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "class", "co_await", "co_return", "co_yield", "compl", "concept", "const", "const_cast",
    "consteval", "constexpr", "constinit", "continue", "decltype", "default", "delete", "do", "double",
    "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
    "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr",
    "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast", "requires",
    "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch",
    "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union",
    "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};
static_assert(std::is_sorted(ReservedWords.begin(), ReservedWords.end()));

bool IsWordStart(QChar C) {
    const char16_t U = C.unicode();
    return (U >= u'A' && U <= u'Z') || (U >= u'a' && U <= u'z') || U == u'_';
}

}  // namespace

QString StoredSourceFolder() { return DemoSettings().value(DemoPathKey).toString(); }

void StoreSourceFolder(const QString& Folder) {
    QSettings Settings = DemoSettings();
    Settings.setValue(DemoPathKey, Folder);
    Settings.sync();
}

void ForgetSourceFolder() {
    QSettings Settings = DemoSettings();
    Settings.clear();
    Settings.sync();
}

bool HoldsMarker(const QString& Folder) {
    return !Folder.isEmpty() && QFileInfo(QDir(Folder).filePath(QString::fromLatin1(VelmoraMarkerFile))).isFile();
}

QString FindSourceFolder() {
    QString Folder = StoredSourceFolder();
    if (Folder.isEmpty() && HoldsMarker(QDir::currentPath())) Folder = QDir::currentPath();
    return Folder;
}

QString SourceFilePath(const QString& Folder, const QString& Name) {
    return QDir(Folder).filePath(Name + QString::fromLatin1(VelmoraSourceExt));
}

bool IsReservedWord(const QString& Word) {
    if (Word.isEmpty() || Word.size() > 16) return false;
    const std::string Latin = Word.toStdString();
    return std::binary_search(ReservedWords.begin(), ReservedWords.end(), std::string_view(Latin));
}

std::vector<THighlightSpan> ScanSource(const QString& Text) {
    std::vector<THighlightSpan> Spans;
    const int Length = static_cast<int>(Text.size());
    int Pos = 0;
    while (Pos < Length) {
        const QChar C = Text[Pos];
        if (IsWordStart(C)) {
            int End = Pos + 1;
            while (End < Length && IsWordStart(Text[End])) ++End;
            if (IsReservedWord(Text.mid(Pos, End - Pos))) Spans.push_back({Pos, End - Pos, hkReservedWord});
            Pos = End + 1;
        } else if (C == u'/' && Pos + 1 < Length && Text[Pos + 1] == u'/') {
            int End = static_cast<int>(Text.indexOf(u'\n', Pos + 2));
            if (End < 0) End = Length;
            Spans.push_back({Pos, End - Pos, hkComment});
            Pos = End;
        } else if (C == u'/' && Pos + 1 < Length && Text[Pos + 1] == u'*') {
            int Close = static_cast<int>(Text.indexOf(QStringLiteral("*/"), Pos + 2));
            const int End = Close < 0 ? Length : Close + 2;
            Spans.push_back({Pos, End - Pos, hkComment});
            Pos = End;
        } else {
            ++Pos;
        }
    }
    return Spans;
}

void HighlightSource(QTextDocument& Document) {
    const std::vector<THighlightSpan> Spans = ScanSource(Document.toPlainText());
    QTextCharFormat Bold;
    Bold.setFontWeight(QFont::Bold);
    QTextCharFormat Comment;
    Comment.setFontItalic(true);
    Comment.setForeground(QColor(0, 0, 128));
    QTextCursor Cursor(&Document);
    Cursor.beginEditBlock();
    for (const THighlightSpan& Span : Spans) {
        Cursor.setPosition(Span.Start);
        Cursor.setPosition(Span.Start + Span.Length, QTextCursor::KeepAnchor);
        Cursor.mergeCharFormat(Span.Kind == hkReservedWord ? Bold : Comment);
    }
    Cursor.endEditBlock();
}

TSourceViewer::TSourceViewer(QWidget* AParent) : QTextEdit(AParent) {
    setObjectName(QStringLiteral("SourceViewer"));
    setReadOnly(true);
    setLineWrapMode(QTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont Font(QStringLiteral("DejaVu Sans Mono"));
    Font.setStyleHint(QFont::Monospace);
    Font.setPointSize(9);
    setFont(Font);
    document()->setDefaultFont(Font);
}

void TSourceViewer::LoadSource(const QString& FileName) {
    clear();
    TStringList Lines;
    Lines.LoadFromFile(FileName.toStdString());
    QString Text = QString::fromStdString(Lines.Text());
    if (Text.endsWith(u'\n')) Text.chop(1);
    setPlainText(Text);
    HighlightSource(*document());
    QTextCursor Start(document());
    setTextCursor(Start);
}

}  // namespace Tesmora
