// Memory check and progress dialog of the pages' long work.
//
// The work runs on a worker thread so the window keeps painting and the dialog's Cancel can be
// pressed even while one long library call (a sort of 10^8 values) runs; that call cannot be
// interrupted, so a cancellation takes effect at the work's next progress report. The window's
// thread meanwhile runs a local event loop: user input stays queued until the dialog is up, and
// the dialog is application-modal, so no click can reach (or destroy) the page whose storage the
// worker uses.
#include "LongWork.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <new>
#include <iterator>
#include <thread>
#include <utility>

#include <tesmora/Math387.h>

namespace Tesmora {

namespace {

// Raised inside the work by a cancelled progress report; caught by RunLongWork only.
struct TWorkCancelled {};

std::mutex SeamLock;
TMemoryProbe& Probe() {
    static TMemoryProbe Installed;
    return Installed;
}
TLongWorkObserver& Observer() {
    static TLongWorkObserver Installed;
    return Installed;
}
std::atomic<int> DialogDelay{500};

constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();

// The number after Key in a "Key: value kB" file such as /proc/meminfo, in bytes.
std::uint64_t MemInfoBytes(const char* Key) {
    QFile File(QStringLiteral("/proc/meminfo"));
    if (!File.open(QIODevice::ReadOnly)) return Unlimited;
    const QByteArray Prefix = QByteArray(Key) + ':';
    for (const QByteArray& Line : File.readAll().split('\n')) {
        if (!Line.startsWith(Prefix)) continue;
        bool Ok = false;
        const QByteArray Number = Line.mid(Prefix.size()).trimmed().split(' ').value(0);
        const qulonglong KiB = Number.toULongLong(&Ok);
        return Ok ? static_cast<std::uint64_t>(KiB) * 1024 : Unlimited;
    }
    return Unlimited;
}

QByteArray ReadSmallFile(const QString& Path) {
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.read(4096).trimmed() : QByteArray();
}

// The room left under the control group's memory limit (cgroup v2), or Unlimited.
std::uint64_t CGroupRoom() {
    QByteArray Group;
    for (const QByteArray& Line : ReadSmallFile(QStringLiteral("/proc/self/cgroup")).split('\n'))
        if (Line.startsWith("0::")) Group = Line.mid(3);
    if (Group.isEmpty()) return Unlimited;
    const QString Folder = QStringLiteral("/sys/fs/cgroup") + QString::fromUtf8(Group);
    bool MaxOk = false, CurrentOk = false;
    const qulonglong Max = ReadSmallFile(Folder + QStringLiteral("/memory.max")).toULongLong(&MaxOk);
    const qulonglong Current = ReadSmallFile(Folder + QStringLiteral("/memory.current")).toULongLong(&CurrentOk);
    if (!MaxOk || !CurrentOk) return Unlimited;  // "max" or no such files: no limit
    return Max > Current ? Max - Current : 0;
}

// The room left under the address-space limit, or Unlimited.
std::uint64_t AddressSpaceRoom() {
    rlimit Limit{};
    if (getrlimit(RLIMIT_AS, &Limit) != 0 || Limit.rlim_cur == RLIM_INFINITY) return Unlimited;
    bool Ok = false;
    const qulonglong Pages = ReadSmallFile(QStringLiteral("/proc/self/statm")).split(' ').value(0).toULongLong(&Ok);
    if (!Ok) return Unlimited;
    const std::uint64_t InUse = static_cast<std::uint64_t>(Pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    return Limit.rlim_cur > InUse ? Limit.rlim_cur - InUse : 0;
}

void Notify(TLongWork& Work) {
    TLongWorkObserver Copy;
    {
        std::lock_guard Guard(SeamLock);
        Copy = Observer();
    }
    if (Copy) Copy(Work);
}

// The dialog of a running work. Escape, the window's close button and "Cancel" all ask the work
// to stop; the dialog stays until the work has returned.
class TLongWorkDialog : public QDialog {
public:
    TLongWorkDialog(QWidget* Parent, const QString& Title, TLongWork& Work) : QDialog(Parent), FWork(Work) {
        setObjectName(QStringLiteral("LongWorkDialog"));
        setWindowTitle(Title);
        setWindowModality(Qt::ApplicationModal);
        Label = new QLabel(this);
        Label->setObjectName(QStringLiteral("lblStep"));
        Label->setMinimumWidth(280);
        Bar = new QProgressBar(this);
        Bar->setObjectName(QStringLiteral("Progress"));
        Bar->setRange(0, 1000);
        btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        auto* Layout = new QVBoxLayout(this);
        Layout->addWidget(Label);
        Layout->addWidget(Bar);
        Layout->addWidget(btnCancel, 0, Qt::AlignRight);
        connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
        Update();
    }

    void Update() {
        const int Permille = FWork.Permille();
        if (Permille < 0) {
            Bar->setRange(0, 0);  // a busy bar
        } else {
            Bar->setRange(0, 1000);
            Bar->setValue(Permille);
        }
        Label->setText(FWork.CancelRequested() ? QStringLiteral("Cancelling...") : FWork.Text());
        btnCancel->setEnabled(!FWork.CancelRequested());
    }

    void reject() override {
        FWork.Cancel();
        Update();
    }

    QLabel* Label;
    QProgressBar* Bar;
    QPushButton* btnCancel;

private:
    TLongWork& FWork;
};

}  // namespace

// ---------------------------------------------------------------- memory

TMemoryProbe SetAvailableMemoryProbe(TMemoryProbe NewProbe) {
    std::lock_guard Guard(SeamLock);
    return std::exchange(Probe(), std::move(NewProbe));
}

std::uint64_t AvailableMemory() {
    {
        std::lock_guard Guard(SeamLock);
        if (Probe()) return Probe()();
    }
    return std::min({MemInfoBytes("MemAvailable"), CGroupRoom(), AddressSpaceRoom()});
}

std::string FormatBytes(double Bytes) {
    static const char* const Units[] = {"bytes", "KB", "MB", "GB", "TB", "PB"};
    int Unit = 0;
    while (Bytes >= 1024 && Unit + 1 < static_cast<int>(std::size(Units))) {
        Bytes /= 1024;
        ++Unit;
    }
    char Text[64];
    if (Unit == 0)
        std::snprintf(Text, sizeof Text, "%.0f bytes", Bytes);
    else
        std::snprintf(Text, sizeof Text, "%.1f %s", Bytes, Units[Unit]);
    return Text;
}

std::string FormatCount(double Count) {
    if (!std::isfinite(Count)) return Count > 0 ? "INF" : Count < 0 ? "-INF" : "NAN";
    char Digits[64];
    std::snprintf(Digits, sizeof Digits, "%.0f", std::fabs(Count));
    std::string Plain = Digits, Grouped;
    for (std::size_t i = 0; i < Plain.size(); ++i) {
        if (i > 0 && (Plain.size() - i) % 3 == 0) Grouped += ',';
        Grouped += Plain[i];
    }
    return Count < 0 ? "-" + Grouped : Grouped;
}

void CheckMemory(double Count, double BytesPerItem, const std::string& Items) {
    // NaN compares false with everything, so without these checks it would pass as "fits".
    if (!(Count == Count) || Count == INF) ERaise("CheckMemory: (Count=NAN) or (Count=INF)");
    if (!(BytesPerItem > 0 && BytesPerItem < INF))
        ERaise("CheckMemory: (BytesPerItem<=0) or (BytesPerItem=INF) or (BytesPerItem=NAN)");
    if (Count < 1) return;
    const double Need = Count * BytesPerItem;
    const double Available = static_cast<double>(AvailableMemory());
    if (Need > Available)
        ERaise(FormatCount(Count) + " " + Items + " need " + FormatBytes(Need) + " of memory, but only " +
               FormatBytes(Available) + " are available");
}

// ---------------------------------------------------------------- progress

void TLongWork::Progress(double Done, double Total) {
    const double Fraction = Total > 0 && Done >= 0 ? std::min(Done / Total, 1.0) : 0.0;
    FPermille = static_cast<int>(Fraction * 1000);
    CheckCancel();
}

void TLongWork::Busy(const QString& Step) {
    {
        std::lock_guard Guard(FTextLock);
        FText = Step;
    }
    FPermille = -1;
    CheckCancel();
}

void TLongWork::CheckCancel() {
    Notify(*this);
    if (FCancel) throw TWorkCancelled{};
}

QString TLongWork::Text() const {
    std::lock_guard Guard(FTextLock);
    return FText;
}

int SetLongWorkDelay(int Milliseconds) { return DialogDelay.exchange(std::max(0, Milliseconds)); }

TLongWorkObserver SetLongWorkObserver(TLongWorkObserver NewObserver) {
    std::lock_guard Guard(SeamLock);
    return std::exchange(Observer(), std::move(NewObserver));
}

bool RunLongWork(QWidget* Parent, const QString& Title, const std::string& What,
                 const std::function<void(TLongWork&)>& Work) {
    TLongWork State;
    std::exception_ptr Error;
    bool Cancelled = false;
    std::atomic<bool> Finished{false};
    std::thread Worker([&] {
        MaskFPUExceptions();  // the library relies on masked exceptions in every thread
        try {
            Work(State);
        } catch (const TWorkCancelled&) {
            Cancelled = true;
        } catch (...) {
            Error = std::current_exception();
        }
        Finished = true;
    });

    QEventLoop Loop;
    QTimer Poll;
    Poll.setInterval(15);
    QElapsedTimer Clock;
    Clock.start();
    std::unique_ptr<TLongWorkDialog> Dialog;
    QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
        if (Finished) {
            Loop.quit();
        } else if (Dialog) {
            Dialog->Update();
        } else if (Clock.elapsed() >= DialogDelay) {
            Loop.quit();  // to show the dialog and let user input through to it
        }
    });
    Poll.start();
    // Until the dialog is up, user input waits in the queue.
    if (!Finished) Loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!Finished) {
        Dialog = std::make_unique<TLongWorkDialog>(Parent, Title, State);
        Dialog->show();
        Loop.exec();
    }
    Worker.join();
    Dialog.reset();

    if (Error) {
        try {
            std::rethrow_exception(Error);
        } catch (const std::bad_alloc&) {
            ERaise("Not enough memory for " + What);
        }
    }
    return !Cancelled;
}

void FillInPieces(TVec& V, TLongWork& Work, const std::function<void(TVec& Piece)>& Fill, double From, double To) {
    constexpr int PieceLength = 1 << 20;
    const int Length = V.Length();
    if (Length <= PieceLength) {
        Fill(V);
        Work.Progress(To, 1);
        return;
    }
    TVec Piece;
    for (int Start = 0; Start < Length; Start += PieceLength) {
        const int Count = std::min(PieceLength, Length - Start);
        Piece.SetLength(Count);
        Fill(Piece);
        std::copy(Piece.Values(), Piece.Values() + Count, V.Values() + Start);
        Work.Progress(From + (To - From) * (static_cast<double>(Start) + Count) / Length, 1);
    }
}

}  // namespace Tesmora
