#include "Render.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include "Main.h"

namespace Tesmora {

QString PictureName(int Index, const QString& Caption, bool Source) {
    QString Name;
    for (QChar C : Caption) Name += C.isLetterOrNumber() ? C : QChar(u'_');
    return QStringLiteral("%1-%2%3.png").arg(Index + 1, 2, 10, QChar(u'0')).arg(Name, Source ? "-source" : "");
}

TRenderResult RenderAllPages(TfrmMain& Window, const QString& Folder) {
    TRenderResult Result;
    QString Failure;
    const TExceptionHandler Previous = SetExceptionHandler([&](const std::string& Message) {
        if (!Failure.isEmpty()) Failure += QStringLiteral("; ");
        Failure += QString::fromStdString(Message);
    });
    QDir().mkpath(Folder);
    const QDir Out(Folder);

    auto Save = [&](int Index, const QString& Caption, bool Source) {
        // A page that needs more room than the window has raises the window's minimum; the window
        // takes that size a round of events after the layout asked for it.
        for (int Round = 0; Round < 3; ++Round) QApplication::processEvents();
        const QString File = Out.filePath(PictureName(Index, Caption, Source));
        if (!Failure.isEmpty()) {
            Result.Failures.push_back(QStringLiteral("%1 \"%2\"%3: %4")
                                          .arg(Index + 1)
                                          .arg(Caption, Source ? " (source)" : "", Failure)
                                          .toStdString());
            Failure.clear();
        }
        if (Window.grab().save(File))
            Result.Pictures.push_back(File);
        else
            Result.Failures.push_back(("cannot write " + File).toStdString());
    };

    for (int Index = 0; Index < static_cast<int>(Window.Entries().size()); ++Index) {
        Window.SelectEntry(Index);
        const QString Caption = Window.Entries()[static_cast<std::size_t>(Index)]->text(0);
        Save(Index, Caption, false);
        if (Window.SourceTabVisible()) {
            Window.ShowSourceTab();
            Save(Index, Caption, true);
        }
    }
    SetExceptionHandler(Previous);
    return Result;
}

}  // namespace Tesmora
