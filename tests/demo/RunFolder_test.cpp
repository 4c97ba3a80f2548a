// The program's choice of run folder: where it looks for its data files and what it says when
// they are nowhere.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "RunFolder.h"
#include "VelmoraTest.h"

namespace Tesmora {
namespace {

// Checks how ChooseRunFolder picks a folder out of three: the current one, the share folder beside
// the executable's and the executable's own, in that order. MakeFolder builds each of them in a
// temporary directory with a chosen subset of these names, so a case is described by what each
// folder holds. The last test turns from this short list to the real one, RunFolderFiles, and the
// folder the build made.
const QStringList Files = {"QC_XR.mtx", "List_Functions.txt", "nist/SmLs01.dat"};

// Creates Folder (below Root) holding the given files.
QString MakeFolder(const QTemporaryDir& Root, const QString& Folder, const QStringList& Holding) {
    const QString Path = QDir(Root.path()).filePath(Folder);
    QDir().mkpath(Path);
    for (const QString& File : Holding) {
        // A name such as nist/SmLs01.dat needs its subfolder first, since QFile::open creates the
        // file but no directories. The file stays empty: only its presence counts.
        QDir().mkpath(QFileInfo(QDir(Path).filePath(File)).path());
        QFile F(QDir(Path).filePath(File));
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    }
    return QDir::cleanPath(Path);
}

TEST(RunFolder, TakesTheFirstFolderThatHoldsEveryFile) {
    struct TCase {
        const char* Name;
        QStringList Current, Installed, Executable;  // what each folder holds
        const char* Chosen;                          // "cwd", "share" or "bin"
    };
    const QStringList Some = {"QC_XR.mtx", "List_Functions.txt"};
    const TCase Cases[] = {
        {"started in the run folder", Files, Files, Files, "cwd"},
        {"installed, started elsewhere", {}, Files, {}, "share"},
        {"installed, started in a folder with some of the files", Some, Files, {}, "share"},
        {"the build tree's run folder holds the executable", {}, {}, Files, "bin"},
        {"the installed folder lacks a file", {}, Some, Files, "bin"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A new root for each case keeps files of an earlier case from completing a folder of this
        // one.
        QTemporaryDir Root;
        const QString Current = MakeFolder(Root, "work", Case.Current);
        const QString Bin = MakeFolder(Root, "prefix/bin", Case.Executable);
        const QString Share = MakeFolder(Root, "prefix/share/velmora", Case.Installed);
        // The share folder is not passed in: it is found from Bin, as prefix/bin leads to
        // prefix/share/velmora.
        const TRunFolderChoice Choice = ChooseRunFolder(Current, Bin, Files);
        const QString Expected = std::string(Case.Chosen) == "cwd" ? Current : std::string(Case.Chosen) == "share" ? Share : Bin;
        EXPECT_EQ(Choice.Folder, Expected);
        EXPECT_TRUE(Choice.Missing.isEmpty());
        EXPECT_EQ(MissingFilesText(Choice), "");
    }
}

TEST(RunFolder, NamesTheMissingFilesAndTheFoldersLookedIn) {
    QTemporaryDir Root;
    const QString Current = MakeFolder(Root, "work", {"List_Functions.txt"});
    const QString Bin = MakeFolder(Root, "prefix/bin", {});
    const QString Share = MakeFolder(Root, "prefix/share/velmora", {"QC_XR.mtx"});
    const TRunFolderChoice Choice = ChooseRunFolder(Current, Bin, Files);
    // No folder is complete, so the choice falls back to the current one and Missing is counted
    // against it alone: QC_XR.mtx is listed although the share folder has it.
    EXPECT_EQ(Choice.Folder, Current);
    EXPECT_EQ(Choice.Looked, (QStringList{Current, Share, Bin}));
    EXPECT_EQ(Choice.Missing, (QStringList{"QC_XR.mtx", "nist/SmLs01.dat"}));
    const QString Text = MissingFilesText(Choice);
    EXPECT_TRUE(Text.contains("Missing: QC_XR.mtx, nist/SmLs01.dat")) << Text.toStdString();
    EXPECT_TRUE(Text.contains("Looked for in: " + Current + ", " + Share + ", " + Bin)) << Text.toStdString();

    // A folder named twice is looked in once.
    const TRunFolderChoice Same = ChooseRunFolder(Bin, Bin, Files);
    EXPECT_EQ(Same.Looked, (QStringList{Bin, Share}));
}

// The list the program looks for is the run folder the build assembles.
TEST(RunFolder, TheBuildsRunFolderHoldsEveryFileLookedFor) {
    const QStringList Needed = RunFolderFiles();
    for (const char* File : {"QC_XR.mtx", "QC_Attribute.vec", "ANOVA1_Data.mtx", "List_Functions.txt", "nist/SmLs01.dat"})
        EXPECT_TRUE(Needed.contains(File)) << File;
    // This looks at the real folder, so it fails when the build stops copying a listed file.
    EXPECT_EQ(MissingFiles(Testing::RunFolder(), Needed), QStringList());
}

}  // namespace
}  // namespace Tesmora
