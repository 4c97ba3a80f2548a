// Where Velmora finds its data files: the run folder.
//
// The pages read their data files, the function list and the NIST sets from the current
// directory. A program started elsewhere (from a shell in another folder, or the installed
// bin/velmora from anywhere) would find none of them and show empty pages, so at start the
// program moves into the first folder that holds them all: the current directory, the installed
// run folder <prefix>/share/velmora beside the executable's bin/, or the executable's own folder
// (the build tree's run folder). When none holds them, it stays where it was started and says in
// one message which files are missing and where they were looked for.
#pragma once

#include <QString>
#include <QStringList>

namespace Tesmora {

// The files (relative paths) a run folder holds for the pages.
QStringList RunFolderFiles();
// Those of Files that Folder lacks, in the order of Files.
QStringList MissingFiles(const QString& Folder, const QStringList& Files);

struct TRunFolderChoice {
    QString Folder;       // the folder to work in (the current directory when none is complete)
    QStringList Looked;   // the folders looked in, in order
    QStringList Missing;  // the files the chosen folder lacks (empty when it is complete)
};

// The first of Current, <ExecutableDir>/../share/velmora and ExecutableDir (absolute, without
// repetitions) that holds every one of Files.
TRunFolderChoice ChooseRunFolder(const QString& Current, const QString& ExecutableDir, const QStringList& Files);
// The message for a choice that found no complete folder ("" when it did).
QString MissingFilesText(const TRunFolderChoice& Choice);
// Chooses among the folders for this process (current directory, this executable's folder) and
// makes the choice the current directory; returns the message to show ("" when all is there).
QString EnterRunFolder();

}  // namespace Tesmora
