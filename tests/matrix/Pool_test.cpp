// Pool of temporaries: stack discipline, exhaustion, compaction, reset of returned objects and
// thread safety, also beside long-vector work shared with the worker threads (this suite also
// runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <tesmora/ClassRegistry.h>
#include <tesmora/Pellaro.h>

using namespace Tesmora;

TEST(Pool, ObjectsArriveResetAndReturn) {
    const TPoolStats before = PoolStats();
    TVec* v = nullptr;
    CreateIt(v);
    ASSERT_NE(v, nullptr);
    EXPECT_GE(v->PoolIndex(), 0);
    EXPECT_EQ(v->Capacity(), 1024);  // the pooled block is kept between uses
    v->Size(10, true);
    v->Caption = "scratch";
    v->ConditionCheck = false;
    v->Alpha = TCplx{2, 0};
    FreeIt(v);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(PoolStats().VecInUse, before.VecInUse);

    CreateIt(v);
    EXPECT_FALSE(v->Complex());
    EXPECT_EQ(v->Length(), 0);
    EXPECT_TRUE(v->Caption.empty());
    EXPECT_TRUE(v->ConditionCheck);
    EXPECT_EQ(v->Alpha.Re, 1);
    FreeIt(v);

    TMtx* m = nullptr;
    CreateIt(m);
    m->Size(100, 100, true);
    m->TriangleForm = tfLower;
    FreeIt(m);
    CreateIt(m);
    EXPECT_EQ(m->Rows(), 0);
    EXPECT_FALSE(m->Complex());
    EXPECT_EQ(m->TriangleForm, tfUpper);
    EXPECT_EQ(m->ActualRows(), 32);
    EXPECT_EQ(m->ActualCols(), 32);
    FreeIt(m);
}

TEST(Pool, ExhaustedPoolHandsOutFreshObjectsThatFreeItDestroys) {
    const TPoolStats before = PoolStats();
    std::vector<TVec*> held(VecPoolSize - before.VecInUse, nullptr);
    for (auto& v : held) CreateIt(v);
    TVec* extra = nullptr;
    CreateIt(extra);
    EXPECT_EQ(extra->PoolIndex(), -1);
    FreeIt(extra);
    EXPECT_EQ(extra, nullptr);
    for (auto it = held.rbegin(); it != held.rend(); ++it) FreeIt(*it);
    EXPECT_EQ(PoolStats().VecInUse, before.VecInUse);
    EXPECT_EQ(PoolStats().VecNextFree, before.VecNextFree);
}

TEST(Pool, OutOfOrderReleaseCompactsWhenTheTopIsReached) {
    const TPoolStats before = PoolStats();
    ASSERT_EQ(before.VecInUse, 0);
    std::vector<TVec*> held(VecPoolSize, nullptr);
    for (auto& v : held) CreateIt(v);
    // Free every other one: holes below the top, next-free stays at the top.
    for (std::size_t i = 0; i + 1 < held.size(); i += 2) FreeIt(held[i]);
    EXPECT_EQ(PoolStats().VecNextFree, VecPoolSize);
    TVec* again = nullptr;
    CreateIt(again);  // triggers compaction instead of a fresh object
    EXPECT_GE(again->PoolIndex(), 0);
    EXPECT_EQ(again->PoolIndex(), VecPoolSize / 2);
    EXPECT_TRUE(PoolIndicesConsistent());
    FreeIt(again);
    for (auto& v : held)
        if (v) FreeIt(v);
    EXPECT_EQ(PoolStats().VecInUse, 0);
    EXPECT_TRUE(PoolIndicesConsistent());
}

TEST(Pool, MultiObjectFormsAndRaiiHolders) {
    const TPoolStats before = PoolStats();
    TVec *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    CreateIt(a, b, c, d);
    EXPECT_EQ(b->PoolIndex(), a->PoolIndex() + 1);
    EXPECT_EQ(d->PoolIndex(), a->PoolIndex() + 3);
    FreeIt(a, b, c, d);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(d, nullptr);
    TMtx *x = nullptr, *y = nullptr, *z = nullptr;
    CreateIt(x, y, z);
    FreeIt(x, y, z);
    EXPECT_EQ(PoolStats().VecNextFree, before.VecNextFree);
    EXPECT_EQ(PoolStats().MtxNextFree, before.MtxNextFree);

    try {
        TVecTemp t1;
        TMtxTemp t2;
        t1->Size(5, false);
        EXPECT_EQ(PoolStats().VecInUse, before.VecInUse + 1);
        ERaise("boom");
    } catch (const Exception&) {
    }
    EXPECT_EQ(PoolStats().VecInUse, before.VecInUse);
    EXPECT_EQ(PoolStats().MtxInUse, before.MtxInUse);
}

TEST(Pool, ConcurrentTakeAndReturnKeepsThePoolConsistent) {
    constexpr int Threads = 4;
    constexpr int Rounds = 2000;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([t] {
            for (int r = 0; r < Rounds; ++r) {
                TVec *a = nullptr, *b = nullptr;
                CreateIt(a, b);
                a->Size(8 + t, false).SetVal(t);
                b->Copy(*a);
                TMtxTemp m;
                m->Size(3, 3, false).SetVal(r);
                if (b->Sum() != (8 + t) * t) std::abort();
                FreeIt(a, b);
            }
        });
    for (auto& w : workers) w.join();
    const TPoolStats after = PoolStats();
    EXPECT_EQ(after.VecInUse, 0);
    EXPECT_EQ(after.MtxInUse, 0);
    EXPECT_TRUE(PoolIndicesConsistent());
}

// A child forked while other threads hold the pool's lock (or the class registry's) has only the
// forking thread: the locks must be free in it, or its first temporary waits for ever.
TEST(Pool, AChildForkedWhileOtherThreadsHoldTheLocksCanUseThem) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> churn;
    for (int t = 0; t < 3; ++t)
        churn.emplace_back([&stop, t] {
            while (!stop.load(std::memory_order_relaxed)) {
                TVecTemp v;
                v->Size(4 + t, false);
                if (t == 0) (void)IsClassRegistered("TComponent");
            }
        });
    int hung = 0;
    int failed = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(3);  // a hung child ends itself, so the parent sees the hang and not a wait
            TVec* a = nullptr;
            CreateIt(a);
            a->Size(3, false).SetVal(2);
            const bool ok = a->Sum() == 6 && IsClassRegistered("TComponent");
            FreeIt(a);
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) ++hung;
        else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
        if (hung + failed > 0) break;
    }
    stop = true;
    for (auto& w : churn) w.join();
    EXPECT_EQ(hung, 0) << "children that waited for a lock held by a thread they do not have";
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(PoolIndicesConsistent());
}

TEST(Pool, SharedLongVectorWorkBesideTemporariesAndRandomStreams) {
    // Callers on three threads fill pooled vectors from their own random streams and run
    // elementwise operations and reductions long enough to be shared with the workers (one
    // caller has the workers at a time, the others compute alone); every result must equal the
    // one-thread result on the same values.
    const int savedThreads = NumThreads();
    SetNumThreads(4);
    constexpr int Length = (1 << 18) + 1000;
    struct TResult {
        std::vector<double> Values;
        std::uint64_t Sum = 0, Corr = 0;
    };
    auto compute = [](const TVec& x, TResult& out) {
        TVecTemp y, r;
        y->Copy(x);
        y->Exp().Scale(0.5).Offset(-1);
        y->Mul(x);
        r->AutoCorrNormal(*y, 3);
        out.Sum = std::bit_cast<std::uint64_t>(y->Sum() + y->StdDev(y->Mean()) + y->Max() - y->Min());
        out.Corr = std::bit_cast<std::uint64_t>(r->Values()[1]);
    };
    constexpr int Callers = 3;
    constexpr int Rounds = 3;
    std::vector<TResult> results(Callers * Rounds);
    std::vector<std::thread> callers;
    for (int c = 0; c < Callers; ++c)
        callers.emplace_back([&, c] {
            TVecTemp x;
            x->Size(Length, false);
            for (int r = 0; r < Rounds; ++r) {
                TResult& out = results[c * Rounds + r];
                x->RandGauss(1, 2);  // the vector's own stream, continued from round to round
                out.Values.assign(x->Values(), x->Values() + Length);
                compute(*x, out);
            }
        });
    for (auto& t : callers) t.join();
    EXPECT_EQ(PoolStats().VecInUse, 0);
    EXPECT_TRUE(PoolIndicesConsistent());
    SetNumThreads(1);
    for (std::size_t k = 0; k < results.size(); ++k) {
        TVec x;
        x.Size(Length, false);
        std::copy(results[k].Values.begin(), results[k].Values.end(), x.Values());
        TResult alone;
        compute(x, alone);
        EXPECT_EQ(results[k].Sum, alone.Sum) << "draw " << k;
        EXPECT_EQ(results[k].Corr, alone.Corr) << "draw " << k;
        // A stream continued from round to round gives new values each time.
        if (k % Rounds != 0) {
            EXPECT_NE(results[k].Values, results[k - 1].Values) << "draw " << k;
        }
    }
    SetNumThreads(savedThreads);
}
