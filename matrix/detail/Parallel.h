// Work sharing for long vectors: the library's own small pool of persistent worker threads.
//
// What: RunTasks runs Task(0) ... Task(Count - 1) on the calling thread and up to
// NumThreads() - 1 workers, each task exactly once, and returns when all are done. ForPieces
// cuts an elementwise loop into such tasks when the data are long enough to pay for it.
//
// Method: one job at a time. The caller publishes the job (a function, its context and the task
// count) under a new generation number, wakes the workers, and takes tasks itself from a shared
// counter; a worker that arrives while tasks are left enters the job (at most NumThreads() - 1
// do) and takes tasks the same way. The caller then closes the job and waits only for the
// workers that entered it, which are running their last task: a worker still asleep never
// holds the caller up. A second job that arrives while the pool is busy (another thread's, or a
// call from inside a task) runs all its tasks on its own thread instead, so nothing nests and
// nothing waits on a lock. Workers spin for a few microseconds after a job, since chains of
// whole-vector operations come in quick succession, then sleep on a condition variable.
//
// Results never depend on the thread count: a task writes only its own part of the output (or
// its own slot of partial results), the caller combines partial results in task order, and the
// split into tasks depends on the length alone wherever the split changes the rounding
// (reductions), so one thread, two or eight give the same bits. Workers take over the caller's
// SSE control register (rounding, flush-to-zero) for every job.
//
// Workers never call BLAS, never take pool temporaries and never touch a vector's random
// streams: the tasks are the plain loops of detail/Kernels and detail/Reduce, and the pieces of
// a long uniform fill, each on its own copy of the generator jumped to the piece's start.
#pragma once

#include <cstddef>

#include <tesmora/TesmoraExport.h>

namespace Tesmora::detail {

// Total doubles from which elementwise loops and reductions are shared among threads. Below it
// no thread is woken: a hand-off costs one to three microseconds, as much as a whole pass over
// 10^4 doubles. Measured on Scale, Sum and the three-operand Add by length (2^12 to 2^20
// doubles, 2 and 15 threads against 1): sharing starts to pay between 2^16 and 2^17 doubles.
inline constexpr std::size_t ParallelMinDoubles = std::size_t{1} << 17;
// Length of the pieces a reduction is cut into above that threshold (in terms): fixed, so the
// rounding of a sum never depends on how many threads ran it.
inline constexpr std::size_t ReducePiece = std::size_t{1} << 16;

// The thread count a setting's text asks for: a whole number from 1 on (at most 256), nothing
// else around it; anything else (missing, empty, 0, negative, not a number) gives Default.
int ParseThreadCount(const char* Text, int Default) noexcept;

using TTaskFunction = void (*)(void* Context, std::size_t Task) noexcept;

// The two entry points are exported for the upper libraries' own elementwise loops (the random
// variates' rejection passes); the rest of the pool stays inside this library.
TESMORA_EXPORT_BEGIN
// Threads that may work on one job, the caller included (NumThreads()).
std::size_t WorkerLimit() noexcept;

// Runs Function(Context, t) for every t < Tasks; see the header comment. At most Threads
// threads take part (0: as many as WorkerLimit() allows); thread s of them starts with the s-th
// of that many equal runs of consecutive tasks.
void RunTasks(std::size_t Tasks, TTaskFunction Function, void* Context, std::size_t Threads = 0) noexcept;
TESMORA_EXPORT_END

template <class F>
void RunTasks(std::size_t Tasks, F& Task, std::size_t Threads = 0) noexcept {
    RunTasks(
        Tasks, [](void* context, std::size_t t) noexcept { (*static_cast<F*>(context))(t); }, &Task, Threads);
}

// Body(begin, end) over consecutive ranges of [0, Count) elements of Width doubles each; the
// ranges start at multiples of Align elements (so chunked kernels keep their chunks). Weight is
// what one double costs against a plain pass over it: costly functions are shared from shorter
// arrays. Short data, or one allowed thread, run Body(0, Count) directly.
//
// The split depends on the length and the thread count, not on the weight: thread s takes the
// s-th of equal slices of the array whatever the operation, so a chain of operations on one
// vector finds each slice in the cache of the core that wrote it. Each slice is cut in four
// pieces, so the others can take over the rest of a slice whose thread was slow to start.
template <class F>
inline void ForPieces(std::size_t Count, std::size_t Width, std::size_t Weight, std::size_t Align,
                      F&& Body) noexcept {
    const std::size_t doubles = Count * Width;
    if (doubles * Weight < ParallelMinDoubles) {
        Body(std::size_t{0}, Count);
        return;
    }
    const std::size_t threads = WorkerLimit();
    if (threads <= 1) {
        Body(std::size_t{0}, Count);
        return;
    }
    // No slice shorter than 2^15 doubles, whose hand-off would cost more than it saves.
    std::size_t slices = doubles >> 15;
    if (slices > threads) slices = threads;
    if (slices < 2) slices = 2;
    const std::size_t pieces = 4 * slices;
    std::size_t length = (Count + pieces - 1) / pieces;
    length = (length + Align - 1) / Align * Align;
    const std::size_t tasks = (Count + length - 1) / length;
    auto task = [&](std::size_t t) noexcept {
        const std::size_t begin = t * length;
        const std::size_t end = begin + length < Count ? begin + length : Count;
        Body(begin, end);
    };
    RunTasks(tasks, task, slices);
}

}  // namespace Tesmora::detail
