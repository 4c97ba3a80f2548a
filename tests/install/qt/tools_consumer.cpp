// The installed PellaroTools: a string-grid view shows its model, and the error guard routes
// a raised error to the installed handler.
#include <tesmora/ErrorDialog.h>
#include <tesmora/Math387.h>
#include <tesmora/StringGridView.h>

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Tesmora::TStringGridView view;
    view.Grid().SetSize(3, 2).SetCell(2, 1, "x");
    std::string shown;
    Tesmora::SetExceptionHandler([&shown](const std::string& m) { shown = m; });
    Tesmora::RunGuarded([] { Tesmora::ERaise("raised"); });
    return view.CellText(2, 1) == "x" && shown == "raised" ? 0 : 1;
}
