// Velmora: the demo program, an example browser over the statistics libraries.
//
//   velmora              opens the window
//   velmora --render DIR opens every page in turn, saves a picture of each into DIR and exits;
//                        the status is 1 when a page failed to open. Without a display it draws
//                        offscreen.
//   --size WxH           with --render: the window's size (made no smaller than its least size),
//                        so the pages can be looked at as a small window shows them.
//
// Data files, the function list and the example sources are read from the run folder the program
// chooses at start (RunFolder.h): the current directory when it holds them, else the installed
// or built run folder beside the executable.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Basic.h"
#include "Forms.h"
#include "Main.h"
#include "Render.h"
#include "RunFolder.h"

namespace {

bool HasDisplay() {
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// Offscreen drawing warns that windows cannot be sized by hints; rendering does not need them.
void QuietOffscreenWarnings(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
    if (Message.contains(QStringLiteral("propagateSizeHints"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(Type, Context, Message)));
}

int Usage() {
    std::fprintf(stderr, "usage: velmora [--render FOLDER [--size WIDTHxHEIGHT]]\n");
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    QString RenderFolder;
    QSize RenderSize;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--render") == 0 && i + 1 < argc) {
            RenderFolder = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            const QStringList Parts = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char('x'));
            bool WidthOk = false, HeightOk = false;
            if (Parts.size() == 2) RenderSize = QSize(Parts[0].toInt(&WidthOk), Parts[1].toInt(&HeightOk));
            if (!WidthOk || !HeightOk || RenderSize.width() < 1 || RenderSize.height() < 1) return Usage();
        } else if (std::strcmp(argv[i], "--help") == 0) {
            return Usage();
        }
    }
    if (!RenderFolder.isEmpty() && !HasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    if (!RenderFolder.isEmpty()) qInstallMessageHandler(QuietOffscreenWarnings);
    QApplication Application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Statistics v1.0 demo"));
    QApplication::setFont(Tesmora::DemoFont());

    // Rendering reports errors on the console: a dialog would wait for a click nobody can give.
    if (!RenderFolder.isEmpty())
        Tesmora::SetExceptionHandler([](const std::string& Message) { std::fprintf(stderr, "velmora: %s\n", Message.c_str()); });

    // Started outside its run folder the program would show empty pages: it moves there, or says
    // once which files it could not find.
    const QString Missing = Tesmora::EnterRunFolder();
    if (!Missing.isEmpty()) Tesmora::ShowException(Missing.toStdString());

    std::unique_ptr<Tesmora::TfrmMain> Window;
    if (!Tesmora::RunGuarded([&] { Window = std::make_unique<Tesmora::TfrmMain>(); })) return 1;

    if (!RenderFolder.isEmpty()) {
        Window->show();
        if (RenderSize.isValid()) Window->resize(RenderSize);
        const Tesmora::TRenderResult Result = Tesmora::RenderAllPages(*Window, RenderFolder);
        for (const std::string& Failure : Result.Failures) std::fprintf(stderr, "velmora: %s\n", Failure.c_str());
        std::printf("velmora: %zu pictures in %s\n", Result.Pictures.size(), qPrintable(RenderFolder));
        return Result.Failures.empty() ? 0 : 1;
    }
    Window->show();
    return QApplication::exec();
}
