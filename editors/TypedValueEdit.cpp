// Number boxes that apply what is typed when typing is complete and show a refused text in place.
#include <tesmora/TypedValueEdit.h>

#include <QTimer>
#include <QVariant>

#include <exception>

#include <tesmora/Math387.h>

namespace Tesmora {

namespace {

const char* const RefusedProperty = "refusedValue";

// The state a connected box keeps: its pause timer and setter.
class TTypedValue : public QObject {
public:
    TTypedValue(QLineEdit* Edit, std::function<void(double)> Apply, TTypedApply When)
        : QObject(Edit), FEdit(Edit), FApply(std::move(Apply)), FWhen(When) {
        setObjectName(QStringLiteral("TypedValue"));
        FPause.setSingleShot(true);
        FPause.setInterval(TypingPauseMs);
        connect(&FPause, &QTimer::timeout, this, [this] { Complete(); });
        connect(Edit, &QLineEdit::textEdited, this, [this](const QString& Text) {
            FPending = true;
            FTyped = Text;
            if (FWhen == TTypedApply::EachKeystroke)
                Complete();
            else
                FPause.start();
        });
        connect(Edit, &QLineEdit::editingFinished, this, [this] { Complete(); });
        // A text put in by the program is the value itself: nothing pending, nothing refused.
        connect(Edit, &QLineEdit::textChanged, this, [this](const QString& Text) {
            if (Text == FTyped) return;
            FPending = false;
            FPause.stop();
            SetRefused({});
        });
    }

    void Complete() {
        FPause.stop();
        if (!FPending) return;
        FPending = false;
        const std::string Text = FEdit->text().trimmed().toStdString();
        if (Text.empty()) {
            SetRefused({});
            return;
        }
        try {
            FApply(StrToVal(Text));
            SetRefused({});
        } catch (const std::exception& E) {
            SetRefused(QString::fromUtf8(E.what()));
        }
    }

private:
    void SetRefused(const QString& Why) {
        const bool Refused = !Why.isEmpty();
        if (FEdit->property(RefusedProperty).toBool() == Refused && FEdit->toolTip() == Why) return;
        FEdit->setProperty(RefusedProperty, Refused);
        FEdit->setToolTip(Why);
        FEdit->setStyleSheet(Refused ? QStringLiteral("QLineEdit { background: #ffd7d7; border: 1px solid #c00000; }") : QString());
    }

    QLineEdit* FEdit;
    std::function<void(double)> FApply;
    TTypedApply FWhen;
    QTimer FPause;
    bool FPending = false;  // typed and not handed on yet
    QString FTyped;         // the text as the user last left it
};

}  // namespace

void ConnectTypedValue(QLineEdit* Edit, std::function<void(double)> Apply, TTypedApply When) {
    new TTypedValue(Edit, std::move(Apply), When);
}

bool ShowsRefusedValue(const QLineEdit* Edit) { return Edit->property(RefusedProperty).toBool(); }

void ApplyTypedValue(QLineEdit* Edit) {
    for (QObject* Child : Edit->children())
        if (auto* State = dynamic_cast<TTypedValue*>(Child)) State->Complete();
}

}  // namespace Tesmora
