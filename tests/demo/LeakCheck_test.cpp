// The leak check sees our leaks under Qt's frames: every page handler runs inside Qt's signal
// delivery, so a suppression of a whole Qt library would hide all of them. This test leaks on
// purpose from a button handler on a page; it is disabled in the ordinary runs, and the
// sanitizer build runs it alone (tests/demo/CMakeLists.txt) and passes only when LeakSanitizer,
// with the suite's own suppressions, reports the leak.
#include <gtest/gtest.h>

#include <QObject>
#include <QPushButton>
#include <QVBoxLayout>

#include "Basic.h"

namespace Tesmora {
namespace {

TEST(LeakCheck, DISABLED_ALeakInAPageHandlerIsReported) {
    TfrmBasic Page;
    auto* Button = new QPushButton(QStringLiteral("Leak"), Page.Panel1);
    QObject::connect(Button, &QPushButton::clicked, [] {
        // Named, so the allocation has an effect the compiler cannot drop; then unreachable.
        auto* Leaked = new QObject();
        Leaked->setObjectName(QStringLiteral("leaked by a page handler"));
    });
    Button->click();
    SUCCEED();
}

}  // namespace
}  // namespace Tesmora
