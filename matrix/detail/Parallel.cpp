// The worker pool of detail/Parallel.h and the process-wide thread count.
//
// Job protocol (all in one static object, so a late worker never reads a caller's stack):
//   FState = generation << 32 | closed bit << 31 | number of workers that entered.
//   Caller: writes the function, its context and the task slots (slot s holds the tasks from
//   Tasks·s/Slots on), resets FLeft, stores a new generation (release), wakes sleepers, runs
//   its slot and then whatever is left in the others, sets the closed bit (which also reads how
//   many entered) and waits until FLeft equals that number.
//   Worker w: sees a new generation, enters by a compare-and-swap (which fails once the job is
//   closed, or when the job has no slot w), runs slot w and then the others' leftovers, and
//   counts itself out in FLeft.
// The busy flag makes the pool one job at a time; a caller that finds it set runs its tasks
// alone. The child of a fork() has no workers and runs every job on its caller.
#include "Parallel.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <tesmora/Pellaro.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TESMORA_HAS_MXCSR 1
#endif

namespace Tesmora {

namespace {

constexpr int MaxThreads = 256;

inline void CpuRelax() noexcept {
#ifdef TESMORA_HAS_MXCSR
    _mm_pause();
#endif
}

// The cores this process may run on.
int AffinityCount() noexcept {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? static_cast<int>(hw) : 1;
}

int InitialThreads() noexcept {
    return detail::ParseThreadCount(std::getenv("TESMORA_NUM_THREADS"), AffinityCount());
}

std::atomic<int>& ThreadSetting() noexcept {
    static std::atomic<int> setting{InitialThreads()};
    return setting;
}

class TWorkerPool {
public:
    ~TWorkerPool() {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        for (auto& w : FWorkers) w.join();
    }

    void Run(std::size_t tasks, detail::TTaskFunction function, void* context, std::size_t threads) noexcept {
        if (FBusy.exchange(true, std::memory_order_acquire)) {
            for (std::size_t t = 0; t < tasks; ++t) function(context, t);
            return;
        }
        const std::size_t helpers = std::min(threads, tasks) - 1;
        Grow(helpers);
        FFunction = function;
        FContext = context;
        const std::size_t slots = std::min(helpers, FWorkers.size()) + 1;
        FSlots = slots;
        for (std::size_t s = 0; s < slots; ++s) {
            FSlot[s].Next.store(tasks * s / slots, std::memory_order_relaxed);
            FSlot[s].End = tasks * (s + 1) / slots;
        }
        FHelpers.store(static_cast<std::uint32_t>(slots - 1), std::memory_order_relaxed);
#ifdef TESMORA_HAS_MXCSR
        FControl = _mm_getcsr();
#endif
        FLeft.store(0, std::memory_order_relaxed);
        ++FGeneration;
        // Sequentially consistent, with the load of FSleepers after it and the sleepers' own
        // count-then-check: either the caller sees a sleeper and wakes it, or the sleeper sees
        // the new generation before it sleeps.
        FState.store(FGeneration << 32, std::memory_order_seq_cst);
        if (FSleepers.load(std::memory_order_seq_cst) > 0) {
            std::lock_guard<std::mutex> lock(FMutex);
            FWake.notify_all();
        }
        RunTasks(0);
        const std::uint64_t closed = FState.fetch_or(ClosedBit, std::memory_order_acq_rel);
        const std::uint32_t entered = static_cast<std::uint32_t>(closed & EnteredMask);
        // The workers still in are on their last tasks; should one have lost its core to
        // another process, yielding lets it have this one.
        for (int round = 0; FLeft.load(std::memory_order_acquire) != entered; ++round) {
            if (round < 4096)
                CpuRelax();
            else
                std::this_thread::yield();
        }
        FBusy.store(false, std::memory_order_release);
    }

private:
    static constexpr std::uint64_t ClosedBit = std::uint64_t{1} << 31;
    static constexpr std::uint64_t EnteredMask = ClosedBit - 1;

    // The tasks of one's own slot first, then what is left in the others'.
    void RunTasks(std::size_t slot) noexcept {
        for (std::size_t k = 0; k < FSlots; ++k) {
            TSlot& s = FSlot[(slot + k) % FSlots];
            for (;;) {
                const std::size_t t = s.Next.fetch_add(1, std::memory_order_relaxed);
                if (t >= s.End) break;
                FFunction(FContext, t);
            }
        }
    }

    // Starts workers until there are `count` (as many as the system lets us start).
    void Grow(std::size_t count) noexcept {
        if (FWorkers.size() >= count) return;
        std::lock_guard<std::mutex> lock(FMutex);
        try {
            // A new worker counts the current generation as seen, so it joins the job that is
            // about to be published.
            while (FWorkers.size() < count)
                FWorkers.emplace_back([this, g = FGeneration, slot = FWorkers.size() + 1] { Work(g, slot); });
        } catch (...) {
            // No more threads to be had: the jobs share what exists.
        }
    }

    // FHelpers may already be the next job's when read here; the compare-and-swap then fails,
    // since that job's generation is published only after this one is closed.
    bool TryEnter(std::uint64_t generation, std::size_t slot) noexcept {
        std::uint64_t s = FState.load(std::memory_order_acquire);
        for (;;) {
            if ((s >> 32) != generation || (s & ClosedBit) != 0) return false;
            if (slot > FHelpers.load(std::memory_order_relaxed)) return false;
            if (FState.compare_exchange_weak(s, s + 1, std::memory_order_acq_rel, std::memory_order_acquire))
                return true;
        }
    }

    void Work(std::uint64_t seen, std::size_t slot) noexcept {
        seen &= 0xffffffffu;
        for (;;) {
            std::uint64_t generation = 0;
            if (!WaitForJob(seen, generation)) return;
            seen = generation;
            if (!TryEnter(generation, slot)) continue;
#ifdef TESMORA_HAS_MXCSR
            if (_mm_getcsr() != FControl) _mm_setcsr(FControl);
#endif
            RunTasks(slot);
            FLeft.fetch_add(1, std::memory_order_release);
        }
    }

    // Waits for a generation other than `seen` (returned in `generation`); false when the pool
    // stops.
    bool WaitForJob(std::uint64_t seen, std::uint64_t& generation) noexcept {
        // A short spin first: the next whole-vector operation usually follows at once.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        for (int round = 0;; ++round) {
            const std::uint64_t g = FState.load(std::memory_order_acquire) >> 32;
            if (g != seen) {
                generation = g;
                return true;
            }
            if ((round & 63) == 63) {
                if (std::chrono::steady_clock::now() > until) break;
                // Spinning, but not in the way of other work on a busy machine.
                std::this_thread::yield();
            }
            CpuRelax();
        }
        std::unique_lock<std::mutex> lock(FMutex);
        FSleepers.fetch_add(1, std::memory_order_seq_cst);
        FWake.wait(lock, [&] {
            generation = FState.load(std::memory_order_seq_cst) >> 32;
            return FStop || generation != seen;
        });
        FSleepers.fetch_sub(1, std::memory_order_relaxed);
        return !FStop;
    }

    std::atomic<bool> FBusy{false};
    std::atomic<std::uint64_t> FState{0};
    std::atomic<std::uint32_t> FLeft{0};
    std::atomic<int> FSleepers{0};
    std::uint64_t FGeneration = 0;  // the caller's copy; only the holder of FBusy writes it
    detail::TTaskFunction FFunction = nullptr;
    void* FContext = nullptr;
    // Worker w works on slot w first (the caller on slot 0), so the same piece of a vector goes
    // to the same thread call after call and stays in that core's cache; a slot whose thread
    // is late is emptied by the others.
    struct alignas(64) TSlot {
        std::atomic<std::size_t> Next{0};
        std::size_t End = 0;
    };
    TSlot FSlot[MaxThreads];
    std::size_t FSlots = 1;
    std::atomic<std::uint32_t> FHelpers{0};
    unsigned FControl = 0;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStop = false;
    std::vector<std::thread> FWorkers;
};

// Set in the child of a fork(): it has none of the workers, and its pool's lock may have been
// held by one of them at the fork. The child runs every job on its caller and never joins the
// workers at exit (joining a thread that does not exist would wait for ever).
std::atomic<bool>& Forked() noexcept {
    static std::atomic<bool> forked{false};
    return forked;
}

// The pool lives until exit, where its workers are stopped and joined, except in a forked child,
// which leaves it as it is.
class TPoolOwner {
public:
    TPoolOwner() : FPool(new (std::nothrow) TWorkerPool) {
        pthread_atfork(nullptr, nullptr, [] { Forked().store(true, std::memory_order_relaxed); });
    }
    ~TPoolOwner() {
        if (!Forked().load(std::memory_order_relaxed)) delete FPool;
    }
    TPoolOwner(const TPoolOwner&) = delete;
    TPoolOwner& operator=(const TPoolOwner&) = delete;
    TWorkerPool* Pool() const noexcept { return FPool; }  // null when it could not be made

private:
    TWorkerPool* FPool;
};

TWorkerPool* Pool() noexcept {
    static TPoolOwner owner;
    return owner.Pool();
}

}  // namespace

int NumThreads() noexcept { return ThreadSetting().load(std::memory_order_relaxed); }

int DefaultNumThreads() noexcept {
    const int n = AffinityCount();
    return n > MaxThreads ? MaxThreads : n;
}

void SetNumThreads(int Count) noexcept {
    if (Count <= 0) Count = DefaultNumThreads();
    ThreadSetting().store(Count > MaxThreads ? MaxThreads : Count, std::memory_order_relaxed);
}

namespace detail {

int ParseThreadCount(const char* Text, int Default) noexcept {
    const int fallback = Default < 1 ? 1 : (Default > MaxThreads ? MaxThreads : Default);
    if (Text == nullptr) return fallback;
    // Digits only: strtol alone would also take leading blanks and a '+', which the documented
    // form (a whole number) does not have.
    if (*Text == '\0') return fallback;
    for (const char* c = Text; *c != '\0'; ++c)
        if (*c < '0' || *c > '9') return fallback;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(Text, &end, 10);
    if (end == Text || *end != '\0' || errno != 0 || n < 1) return fallback;
    return n > MaxThreads ? MaxThreads : static_cast<int>(n);
}

std::size_t WorkerLimit() noexcept { return static_cast<std::size_t>(NumThreads()); }

void RunTasks(std::size_t Tasks, TTaskFunction Function, void* Context, std::size_t Threads) noexcept {
    std::size_t threads = WorkerLimit();
    if (Threads != 0 && Threads < threads) threads = Threads;
    if (Tasks <= 1 || threads <= 1 || Forked().load(std::memory_order_relaxed)) {
        for (std::size_t t = 0; t < Tasks; ++t) Function(Context, t);
        return;
    }
    if (TWorkerPool* pool = Pool()) {
        pool->Run(Tasks, Function, Context, threads);
        return;
    }
    for (std::size_t t = 0; t < Tasks; ++t) Function(Context, t);
}

}  // namespace detail

}  // namespace Tesmora
