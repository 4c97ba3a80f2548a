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
// streams: the tasks are the plain loops of detail/Kernels and detail/Reduce.
#pragma once

#include <cstddef>

namespace Tesmora::detail {

// Total doubles from which elementwise loops and reductions are shared among threads. Below it
// no thread is woken: a hand-off costs some microseconds, as much as the whole loop on 10^4
// doubles. Measured (bench/pellaro/arith_bench.cpp, VecScale and VecSum by length): sharing pays
// from about 2^17 doubles on the development machines.
inline constexpr std::size_t ParallelMinDoubles = std::size_t{1} << 18;
// Length of the pieces a reduction is cut into above that threshold (in terms): fixed, so the
// rounding of a sum never depends on how many threads ran it.
inline constexpr std::size_t ReducePiece = std::size_t{1} << 16;

// The thread count a setting's text asks for: a whole number from 1 on (at most 256), nothing
// else around it; anything else (missing, empty, 0, negative, not a number) gives Default.
int ParseThreadCount(const char* Text, int Default) noexcept;

using TTaskFunction = void (*)(void* Context, std::size_t Task) noexcept;

// Threads that may work on one job, the caller included (NumThreads()).
std::size_t WorkerLimit() noexcept;

// Runs Function(Context, t) for every t < Tasks; see the header comment.
void RunTasks(std::size_t Tasks, TTaskFunction Function, void* Context) noexcept;

template <class F>
void RunTasks(std::size_t Tasks, F& Task) noexcept {
    RunTasks(
        Tasks, [](void* context, std::size_t t) noexcept { (*static_cast<F*>(context))(t); }, &Task);
}

// Body(begin, end) over consecutive ranges of [0, Count) elements of Width doubles each; the
// ranges start at multiples of Align elements (so chunked kernels keep their chunks). Short
// data, or one allowed thread, run Body(0, Count) directly.
template <class F>
inline void ForPieces(std::size_t Count, std::size_t Width, std::size_t Align, F&& Body) noexcept {
    if (Count * Width < ParallelMinDoubles) {
        Body(std::size_t{0}, Count);
        return;
    }
    const std::size_t threads = WorkerLimit();
    if (threads <= 1) {
        Body(std::size_t{0}, Count);
        return;
    }
    // A few pieces per thread, so a thread slowed by other work on the machine takes fewer; none
    // shorter than 2^15 doubles, whose hand-off would cost more than it saves.
    std::size_t pieces = Count * Width / (std::size_t{1} << 15);
    if (pieces > 4 * threads) pieces = 4 * threads;
    if (pieces < 2) pieces = 2;
    std::size_t length = (Count + pieces - 1) / pieces;
    length = (length + Align - 1) / Align * Align;
    const std::size_t tasks = (Count + length - 1) / length;
    auto task = [&](std::size_t t) noexcept {
        const std::size_t begin = t * length;
        const std::size_t end = begin + length < Count ? begin + length : Count;
        Body(begin, end);
    };
    RunTasks(tasks, task);
}

}  // namespace Tesmora::detail
