#include "RunFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Tesmora {

QStringList RunFolderFiles() {
    // Written by the build from the lists of the project file (Velmora.cmake).
    return QString::fromUtf8(TESMORA_VELMORA_RUN_FILES).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QStringList MissingFiles(const QString& Folder, const QStringList& Files) {
    QStringList Missing;
    const QDir Dir(Folder);
    for (const QString& File : Files)
        if (!QFileInfo(Dir.filePath(File)).isFile()) Missing << File;
    return Missing;
}

TRunFolderChoice ChooseRunFolder(const QString& Current, const QString& ExecutableDir, const QStringList& Files) {
    TRunFolderChoice Choice;
    const QDir Executable(ExecutableDir);
    for (const QString& Candidate :
         {Current, Executable.filePath(QStringLiteral("../share/velmora")), Executable.absolutePath()}) {
        const QString Folder = QDir::cleanPath(QDir(Candidate).absolutePath());
        if (Choice.Looked.contains(Folder)) continue;
        Choice.Looked << Folder;
        if (MissingFiles(Folder, Files).isEmpty()) {
            Choice.Folder = Folder;
            return Choice;
        }
    }
    Choice.Folder = Choice.Looked.front();
    Choice.Missing = MissingFiles(Choice.Folder, Files);
    return Choice;
}

QString MissingFilesText(const TRunFolderChoice& Choice) {
    if (Choice.Missing.isEmpty()) return {};
    QStringList Looked;
    for (const QString& Folder : Choice.Looked) Looked << QDir::toNativeSeparators(Folder);
    return QStringLiteral("Velmora cannot find its data files, so the examples that read them stay empty.\n\n"
                          "Missing: %1\n\nLooked for in: %2")
        .arg(Choice.Missing.join(QStringLiteral(", ")), Looked.join(QStringLiteral(", ")));
}

QString EnterRunFolder() {
    const TRunFolderChoice Choice =
        ChooseRunFolder(QDir::currentPath(), QCoreApplication::applicationDirPath(), RunFolderFiles());
    QDir::setCurrent(Choice.Folder);
    return MissingFilesText(Choice);
}

}  // namespace Tesmora
