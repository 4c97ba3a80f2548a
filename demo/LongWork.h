// Long work on a page: the memory check before anything is allocated, and a progress dialog with
// Cancel while the work runs.
//
// A page that generates or loads data of a size the user chooses goes through three steps:
//   1. CheckMemory(Count, BytesPerItem, "points") before it allocates anything: a size that does
//      not fit into the memory the system has available raises a message naming the size, the
//      memory it needs and the memory there is, and the page keeps what it shows;
//   2. RunLongWork(Page, Title, Work): Work computes the new data into storage of its own (never
//      into what the page shows) on a worker thread, reporting its progress through the
//      TLongWork it is given; the window is not frozen meanwhile. A dialog with a progress bar
//      (or a busy bar) and "Cancel" appears when the work lasts longer than about half a second;
//      until then, and while it is shown, the user cannot touch the page. Cancel raises inside
//      Work at its next Progress or CheckCancel, so everything Work allocated is released on the
//      way out and RunLongWork returns false;
//   3. when RunLongWork returned true, the page shows the new data (widgets only on the window's
//      thread, after the work).
// An exception Work raises is raised again by RunLongWork on the window's thread, after all of
// Work's storage is gone; running out of memory becomes the message "Not enough memory for
// <What>".
#pragma once

#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include <tesmora/Pellaro.h>

namespace Tesmora {

// ---------------------------------------------------------------- memory

// Bytes the process can still take: the system's available memory, bounded by the limit of the
// process' control group and by its address-space limit. Reads the probe installed by
// SetAvailableMemoryProbe when there is one.
std::uint64_t AvailableMemory();
// Replaces the measurement (tests); an empty probe restores it. Returns the previous probe.
using TMemoryProbe = std::function<std::uint64_t()>;
TMemoryProbe SetAvailableMemoryProbe(TMemoryProbe Probe);

// "12.5 MB", "59.6 GB" (binary multiples).
std::string FormatBytes(double Bytes);
// "1,000,000"
std::string FormatCount(double Count);

// Raises "<Count> <Items> need <bytes> of memory, but only <available> are available" when
// Count items of BytesPerItem bytes each do not fit into AvailableMemory(). Counts below 1 pass:
// the routine that gets them judges them. A NaN or infinite count raises
// "CheckMemory: (Count=NAN) or (Count=INF)", and bytes per item that are not a positive finite
// number raise "CheckMemory: (BytesPerItem<=0) or (BytesPerItem=INF) or (BytesPerItem=NAN)".
void CheckMemory(double Count, double BytesPerItem, const std::string& Items);

// ---------------------------------------------------------------- progress

class TLongWork {
public:
    // Work run in place (at a page's creation): no dialog, never cancelled.
    TLongWork() = default;
    TLongWork(const TLongWork&) = delete;
    TLongWork& operator=(const TLongWork&) = delete;

    // Done of Total units are complete; raises the cancellation when Cancel was asked for.
    void Progress(double Done, double Total);
    // A step whose progress cannot be told (a sort): the dialog shows a busy bar and Text.
    void Busy(const QString& Text);
    // Raises the cancellation when Cancel was asked for.
    void CheckCancel();

    // Asks the work to stop at its next Progress, Busy or CheckCancel (any thread).
    void Cancel() noexcept { FCancel = true; }
    bool CancelRequested() const noexcept { return FCancel; }

    // What the dialog shows: progress in thousandths, or -1 for busy, and the step's text.
    int Permille() const noexcept { return FPermille; }
    QString Text() const;

private:
    std::atomic<bool> FCancel{false};
    std::atomic<int> FPermille{0};
    mutable std::mutex FTextLock;
    QString FText;
};

// Runs Work(Progress) on a worker thread while the window's events go on (see above). Title
// heads the dialog; What names the data in the out-of-memory message ("1,000,000 points").
// Returns false when the user cancelled.
bool RunLongWork(QWidget* Parent, const QString& Title, const std::string& What,
                 const std::function<void(TLongWork&)>& Work);

// Fills V (already sized) in pieces of about a million values through Fill, which fills the
// piece it is given (a vector of its own, so the random streams of one piece vector run on from
// piece to piece), and reports the progress from From to To (fractions of the whole work).
void FillInPieces(TVec& V, TLongWork& Work, const std::function<void(TVec& Piece)>& Fill, double From = 0,
                  double To = 1);

// ---------------------------------------------------------------- test seams

// Milliseconds of work before the dialog appears (500 unless a test sets another); returns the
// previous value.
int SetLongWorkDelay(int Milliseconds);
// Called with the work's progress object at every Progress, Busy and CheckCancel, on the worker
// thread (a test cancels from it); an empty observer removes it. Returns the previous one.
using TLongWorkObserver = std::function<void(TLongWork&)>;
TLongWorkObserver SetLongWorkObserver(TLongWorkObserver Observer);

}  // namespace Tesmora
