// Helpers of the editor suites: scripted answers for input boxes, a recorder in place of the
// error dialog, temporary files named by process and test, and a way to act inside a modal
// window's event loop.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <tesmora/ErrorDialog.h>
#include <tesmora/InputBox.h>

namespace Tesmora::Testing {

// Answers input boxes in order; records what was asked. A box asked beyond the script is
// answered with its default, as a cancelled box would be.
struct TScriptedAnswers {
    std::deque<QString> Answers;
    std::vector<QString> Asked;  // "Caption|Prompt|Default"
    TInputQuery Query() {
        return [this](const QString& Caption, const QString& Prompt, const QString& Default) {
            Asked.push_back(Caption + "|" + Prompt + "|" + Default);
            if (Answers.empty()) return Default;
            QString A = Answers.front();
            Answers.pop_front();
            return A;
        };
    }
};

// Collects what would reach the error dialog while it lives.
class TErrorRecorder {
public:
    TErrorRecorder() {
        FSaved = SetExceptionHandler([this](const std::string& M) { Messages.push_back(M); });
    }
    ~TErrorRecorder() { SetExceptionHandler(FSaved); }
    std::vector<std::string> Messages;

private:
    TExceptionHandler FSaved;
};

inline std::string TempFileName(const std::string& Stem) {
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string Test = Info ? std::string(Info->test_suite_name()) + "_" + Info->name() : "none";
    std::string Name = "tesmora_editors_" + std::to_string(::getpid()) + "_" + Test + "_" + Stem;
    for (char& c : Name)
        if (c == '/') c = '_';
    return (std::filesystem::temp_directory_path() / Name).string();
}

// Runs Fn once the event loop that a modal window starts is running (or the next one).
inline void WhenModal(std::function<void()> Fn) { QTimer::singleShot(0, qApp, std::move(Fn)); }

// The top-level window of class T that is shown, or null.
template <class T>
T* ShownWindow() {
    for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* F = dynamic_cast<T*>(W); F && F->isVisible()) return F;
    return nullptr;
}

}  // namespace Tesmora::Testing
