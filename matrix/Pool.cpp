// The process-wide pool of temporary vectors and matrices.
//
// Each pool is a stack of slots handed out from the bottom. Releasing in reverse order of
// acquisition (the normal pattern of nested routines) keeps it a stack; out-of-order releases
// leave holes that are compacted away once the top is reached. When every slot is in use a
// fresh object outside the pool is returned, and FreeIt destroys it. One mutex guards both
// pools; the multi-object forms hold it across all their objects.
#include <algorithm>
#include <memory>
#include <iterator>
#include <mutex>
#include <type_traits>

#include <tesmora/ForkSafe.h>
#include <tesmora/Pellaro.h>

namespace Tesmora {

struct TPoolAccess {
    template <class T>
    static void SetIndex(T& Obj, int Index) noexcept {
        Obj.FPoolIndex = Index;
    }
    template <class T>
    static void Reset(T& Obj) {
        Obj.ResetForPool();
    }
};

void TVec::ResetForPool() {
    SetComplex(false);
    SetLength(0);  // keeps the default 1024-double block, releases a larger one
    ConditionCheck = DefaultConditionCheck;
    FUniform.Initialized = false;
    FGauss.Initialized = false;
    Caption.clear();
    Alpha = C_ONE;
    Beta = C_ZERO;
}

void TMtx::ResetForPool() {
    SetComplex(false);
    FRows = 0;
    FCols = 0;
    UpdateFlags();
    if (FActualRows != MtxDefaultCapacity || FActualCols != MtxDefaultCapacity)
        SetShapeCapacity(MtxDefaultCapacity, MtxDefaultCapacity, FComplex, 0);
    TriangleForm = tfUpper;
    ConditionNumber = cnNone;
    Balance = btFull;
    ConditionCheck = DefaultConditionCheck;
    AutoMtxType = false;
    EigGenType = etAzBz;
    SetRefineSolution(false);
    TriangleUnit = false;
    SubDiag = 0;
    SuperDiag = 0;
    Caption.clear();
    FLastMessage.clear();
    FStatus = 0;
    Alpha = C_ONE;
    Beta = C_ZERO;
}

namespace {

template <class T, int N>
class TObjectPool {
public:
    TObjectPool() {
        for (int i = 0; i < N; ++i) {
            FSlots[i].Obj = new T();
            Prepare(*FSlots[i].Obj);
            TPoolAccess::SetIndex(*FSlots[i].Obj, i);
        }
    }
    ~TObjectPool() {
        for (auto& slot : FSlots) delete slot.Obj;
    }

    T* Acquire() {
        if (FNextFree == N) {
            if (FInUse == N) return new T();  // exhausted: an object outside the pool
            Compact();
        }
        TSlot& slot = FSlots[FNextFree];
        slot.InUse = true;
        ++FNextFree;
        ++FInUse;
        return slot.Obj;
    }

    void Release(T*& Obj) {
        if (Obj == nullptr) return;
        const int index = Obj->PoolIndex();
        if (index < 0 || index >= N || FSlots[index].Obj != Obj) {
            delete Obj;
        } else {
            TPoolAccess::Reset(*Obj);
            FSlots[index].InUse = false;
            --FInUse;
            if (index == FNextFree - 1) --FNextFree;
        }
        Obj = nullptr;
    }

    int InUse() const noexcept { return FInUse; }
    int NextFree() const noexcept { return FNextFree; }
    bool IndicesConsistent() const noexcept {
        for (int i = 0; i < N; ++i)
            if (FSlots[i].Obj->PoolIndex() != i) return false;
        return true;
    }

private:
    struct TSlot {
        T* Obj = nullptr;
        bool InUse = false;
    };

    static void Prepare(TVec& V) { V.SetLength(VecDefaultCapacity).SetLength(0); }
    static void Prepare(TMtx& M) { M.Size(MtxDefaultCapacity, MtxDefaultCapacity, false).Size(0, 0, false); }

    // In-use slots move down in their old order; free slots fill from the top slot downward.
    void Compact() {
        TSlot old[N];
        std::copy(std::begin(FSlots), std::end(FSlots), old);
        int low = 0;
        int high = N - 1;
        for (const TSlot& slot : old) {
            if (slot.InUse)
                FSlots[low++] = slot;
            else
                FSlots[high--] = slot;
        }
        FNextFree = low;
        for (int i = 0; i < N; ++i) TPoolAccess::SetIndex(*FSlots[i].Obj, i);
    }

    TSlot FSlots[N];
    int FNextFree = 0;
    int FInUse = 0;
};

struct TPools {
    std::mutex Lock;
    TObjectPool<TVec, VecPoolSize> Vectors;
    TObjectPool<TMtx, MtxPoolSize> Matrices;
};

std::mutex& PoolLock();

TPools& Pools() {
    // Whoever holds the lock when another thread forks, the child's pools are free to use.
    static TPools pools;
    static const bool forkSafe = detail::MakeForkSafe<PoolLock>();
    (void)forkSafe;
    return pools;
}

std::mutex& PoolLock() { return Pools().Lock; }

// Built when the library loads, so the first caller does not pay for it.
const bool PoolsBuilt = (Pools(), true);

}  // namespace

// One lock for the whole group: acquisition in argument order, release in reverse order so that
// a group taken together leaves the pool a stack.
template <class T, class... Ptr>
void AcquireGroup(T& Pool, Ptr&... Objects) {
    std::lock_guard guard(Pools().Lock);
    ((Objects = Pool.Acquire()), ...);
}

template <class T, class... Ptr>
void ReleaseGroup(T& Pool, Ptr&... Objects) {
    std::lock_guard guard(Pools().Lock);
    std::common_type_t<Ptr...>* group[] = {&Objects...};
    for (auto it = std::rbegin(group); it != std::rend(group); ++it) Pool.Release(**it);
}

void CreateIt(TVec*& A) { AcquireGroup(Pools().Vectors, A); }
void CreateIt(TVec*& A, TVec*& B) { AcquireGroup(Pools().Vectors, A, B); }
void CreateIt(TVec*& A, TVec*& B, TVec*& C) { AcquireGroup(Pools().Vectors, A, B, C); }
void CreateIt(TVec*& A, TVec*& B, TVec*& C, TVec*& D) { AcquireGroup(Pools().Vectors, A, B, C, D); }
void CreateIt(TMtx*& A) { AcquireGroup(Pools().Matrices, A); }
void CreateIt(TMtx*& A, TMtx*& B) { AcquireGroup(Pools().Matrices, A, B); }
void CreateIt(TMtx*& A, TMtx*& B, TMtx*& C) { AcquireGroup(Pools().Matrices, A, B, C); }

void FreeIt(TVec*& A) { ReleaseGroup(Pools().Vectors, A); }
void FreeIt(TVec*& A, TVec*& B) { ReleaseGroup(Pools().Vectors, A, B); }
void FreeIt(TVec*& A, TVec*& B, TVec*& C) { ReleaseGroup(Pools().Vectors, A, B, C); }
void FreeIt(TVec*& A, TVec*& B, TVec*& C, TVec*& D) { ReleaseGroup(Pools().Vectors, A, B, C, D); }
void FreeIt(TMtx*& A) { ReleaseGroup(Pools().Matrices, A); }
void FreeIt(TMtx*& A, TMtx*& B) { ReleaseGroup(Pools().Matrices, A, B); }
void FreeIt(TMtx*& A, TMtx*& B, TMtx*& C) { ReleaseGroup(Pools().Matrices, A, B, C); }

TPoolStats PoolStats() {
    auto& p = Pools();
    std::lock_guard guard(p.Lock);
    return TPoolStats{p.Vectors.InUse(), p.Vectors.NextFree(), p.Matrices.InUse(), p.Matrices.NextFree()};
}

bool PoolIndicesConsistent() {
    auto& p = Pools();
    std::lock_guard guard(p.Lock);
    return p.Vectors.IndicesConsistent() && p.Matrices.IndicesConsistent();
}

}  // namespace Tesmora
