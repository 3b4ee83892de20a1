// The engine's 32-bit lock words, taken by busy waiting, and the spin-waits on a counter.
//
//   plain spin lock      0 free, 1 held
//   reader/writer        bit 31 writer, bits 0-30 reader count
//   shared/recursive     high 16 bits owner thread index (0 none), low 16 bits depth or shared count
//
// Inline, so that the engine's base code takes them without a call. Every wait pauses on each spin and
// gives up the time slice once every 65,537 spins with the engine's alertable yield, so that calls queued
// to a waiting thread run while it waits; releases are a full fence and a store of 0. Words are plain
// uint32_t so that they can live in any record (the library context keeps them as plain data and does not
// include this header).
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/system/thread_block.h"

namespace vqd {

// The caller's engine thread index, registering the thread first when needed (defined in thread_index.h).
inline uint32_t thread_current_index();
// Gives up the rest of the time slice with an alertable sleep of 0 ms (defined in time.cpp).
void yield();

namespace lock_detail {

constexpr uint32_t kSpinsBeforeYield = 0x10000;
constexpr uint32_t kWriterBit = 0x80000000u;

inline std::atomic_ref<uint32_t> word(uint32_t* w) { return std::atomic_ref<uint32_t>(*w); }

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// One spin of a wait: pause, and give up the time slice when the count would pass 0x10000.
inline void spin(uint32_t& count) {
    if (++count > kSpinsBeforeYield) {
        vqd::yield();
        count = 0;
    }
    pause();
}

// A full memory fence. ThreadSanitizer does not model fences; there an exchange on a private word gives
// the same ordering in a form it understands.
inline void full_fence() {
#if defined(__SANITIZE_THREAD__)
    uint32_t scratch = 0;
    word(&scratch).exchange(0, std::memory_order_seq_cst);
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    uint32_t scratch = 0;
    word(&scratch).exchange(0, std::memory_order_seq_cst);
#else
    std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
#else
    std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
}

inline uint32_t load(uint32_t* w) { return word(w).load(std::memory_order_relaxed); }

inline bool cas(uint32_t* w, uint32_t expected, uint32_t desired) {
    return word(w).compare_exchange_strong(expected, desired, std::memory_order_acq_rel,
                                           std::memory_order_relaxed);
}

// Full fence, then store: everything written under the lock is visible before the word reads free.
inline void release_store(uint32_t* w, uint32_t value) { word(w).store(value, std::memory_order_seq_cst); }

// The owner's own change of a word whose high half holds its index: nobody else writes it meanwhile.
inline void owner_store(uint32_t* w, uint32_t value) { word(w).store(value, std::memory_order_relaxed); }

// Owner numbers for threads that get no thread index because all 4,096 are in use: the numbers above the
// thread table that fit the owner half of a word, each held by one live thread and given back when it
// ends, so that a recursive word still tells its owner from every other thread. A thread keeps the
// number it took for its whole life, so that its owner value never changes while it holds a word.
constexpr uint32_t kFirstSpareOwner = 4097;
constexpr uint32_t kSpareOwnerCount = 0xFFFF - kFirstSpareOwner + 1;
inline std::atomic<uint64_t> g_spare_owner_bits[(kSpareOwnerCount + 63) / 64];
inline thread_local uint32_t t_spare_owner = 0;

struct spare_owner_return {
    ~spare_owner_return() {
        if (t_spare_owner == 0) return;
        const uint32_t bit = t_spare_owner - kFirstSpareOwner;
        g_spare_owner_bits[bit / 64].fetch_and(~(uint64_t{1} << (bit % 64)), std::memory_order_release);
    }
};

// Takes a spare owner number for the calling thread; 0 only when every one is held.
inline uint32_t take_spare_owner() {
    for (uint32_t w = 0; w < (kSpareOwnerCount + 63) / 64; ++w) {
        uint64_t bits = g_spare_owner_bits[w].load(std::memory_order_relaxed);
        while (~bits != 0) {
            const uint32_t bit = static_cast<uint32_t>(__builtin_ctzll(~bits));
            if (w * 64 + bit >= kSpareOwnerCount) break;
            const uint64_t mask = uint64_t{1} << bit;
            bits = g_spare_owner_bits[w].fetch_or(mask, std::memory_order_acquire);
            if ((bits & mask) == 0) {
                thread_local spare_owner_return give_back;  // made on this first take only
                (void)give_back;
                return t_spare_owner = kFirstSpareOwner + w * 64 + bit;
            }
        }
    }
    return 0;
}

// The owner value of the calling thread in a shared/recursive word: its thread index, or a spare owner
// number when it could get no index.
inline uint32_t owner_index() {
    for (;;) {
        if (t_spare_owner != 0) return t_spare_owner;
        uint32_t index = t_thread_block.thread_index;
        if (index != 0) return index;
        index = thread_current_index();
        if (index != 0) return index;
        index = take_spare_owner();
        if (index != 0) return index;
        vqd::yield();  // 65,535 threads hold an owner value: wait for one to end
    }
}

inline uint32_t with_depth(uint32_t owner, uint32_t v) { return (owner << 16) | ((v + 1) & 0xFFFF); }

}  // namespace lock_detail

// ---- plain spin lock

inline void spin_lock(uint32_t* w) {
    using namespace lock_detail;
    uint32_t count = 0;
    for (;;) {
        while (load(w) != 0) spin(count);
        if (cas(w, 0, 1)) return;
    }
}

inline void spin_unlock(uint32_t* w) { lock_detail::release_store(w, 0); }

// ---- reader/writer lock

inline uint32_t rw_lock_read(uint32_t* w) {
    using namespace lock_detail;
    uint32_t count = 0;
    for (;;) {
        uint32_t v = load(w);
        while (v & kWriterBit) {
            spin(count);
            v = load(w);
        }
        if (cas(w, v, v + 1)) return v;
    }
}

inline bool rw_try_lock_read(uint32_t* w) {
    using namespace lock_detail;
    uint32_t v = load(w);
    while (!(v & kWriterBit)) {
        if (cas(w, v, v + 1)) return true;
        v = load(w);
    }
    return false;
}

// Leaves a reader/writer word as a reader, or a shared/recursive word as a shared holder.
inline uint32_t spin_unlock_read(uint32_t* w) { return lock_detail::word(w).fetch_sub(1, std::memory_order_acq_rel); }

inline void rw_lock_write(uint32_t* w) {
    using namespace lock_detail;
    uint32_t count = 0;
    for (;;) {
        while (load(w) != 0) spin(count);
        if (cas(w, 0, kWriterBit)) return;
    }
}

inline bool rw_try_lock_write(uint32_t* w) {
    using namespace lock_detail;
    return load(w) == 0 && cas(w, 0, kWriterBit);
}

inline void rw_unlock_write(uint32_t* w) { lock_detail::release_store(w, 0); }

// Turns a held write lock into one read lock without letting another writer in between.
inline void rw_downgrade_write(uint32_t* w) { lock_detail::release_store(w, 1); }

// ---- shared/recursive lock

inline uint32_t spin_lock_shared(uint32_t* w) {
    using namespace lock_detail;
    uint32_t count = 0;
    for (;;) {
        uint32_t v = load(w);
        while (v >> 16) {
            spin(count);
            v = load(w);
        }
        if (cas(w, v, (v & 0xFFFF) + 1)) return v;
    }
}

inline bool spin_try_lock_shared(uint32_t* w) {
    using namespace lock_detail;
    uint32_t v = load(w);
    while ((v >> 16) == 0) {
        if (cas(w, v, (v & 0xFFFF) + 1)) return true;
        v = load(w);
    }
    return false;
}

// Exclusive and re-entrant: waits while shared holders or another owner hold the word.
inline uint32_t spin_lock_recursive(uint32_t* w) {
    using namespace lock_detail;
    const uint32_t me = owner_index();
    uint32_t count = 0;
    for (;;) {
        uint32_t v = load(w);
        while (v != 0 && (v >> 16) != me) {
            spin(count);
            v = load(w);
        }
        if ((v >> 16) == me) {
            owner_store(w, with_depth(me, v));
            return v;
        }
        if (cas(w, v, with_depth(me, v))) return v;
    }
}

inline bool recursive_lock_try_acquire(uint32_t* w) {
    using namespace lock_detail;
    const uint32_t me = owner_index();
    const uint32_t v = load(w);
    if (v == 0) return cas(w, 0, with_depth(me, 0));
    if ((v >> 16) != me) return false;
    owner_store(w, with_depth(me, v));
    return true;
}

// Leaves one level; the last level clears the word. Returns the new value.
inline uint32_t spin_unlock_recursive(uint32_t* w) {
    using namespace lock_detail;
    const uint32_t v = load(w);
    if (((v & 0xFFFF) - 1) & 0xFFFF) {
        const uint32_t next = (v & 0xFFFF0000u) | (((v & 0xFFFF) - 1) & 0xFFFF);
        owner_store(w, next);
        return next;
    }
    release_store(w, 0);
    return 0;
}

// ---- recursive lock (a shared/recursive word that is never taken shared)

inline uint32_t recursive_lock_acquire(uint32_t* w) {
    using namespace lock_detail;
    const uint32_t me = owner_index();
    uint32_t count = 0;
    for (;;) {
        uint32_t v = load(w);
        while ((v >> 16) != 0 && (v >> 16) != me) {
            spin(count);
            v = load(w);
        }
        if ((v >> 16) == me) {
            owner_store(w, with_depth(me, v));
            return v;
        }
        if (cas(w, v, with_depth(me, v))) return v;
    }
}

inline bool recursive_lock_try(uint32_t* w) {
    using namespace lock_detail;
    const uint32_t me = owner_index();
    const uint32_t v = load(w);
    const uint32_t owner = v >> 16;
    if (owner != 0 && owner != me) return false;
    if (owner == me) {
        owner_store(w, with_depth(me, v));
        return true;
    }
    return cas(w, v, with_depth(me, v));
}

inline uint32_t recursive_lock_release(uint32_t* w) { return spin_unlock_recursive(w); }

// ---- spin-waits on a counter (unsigned comparisons; each ends with a full fence)

namespace lock_detail {
template <typename Done>
inline uint32_t spin_wait(const uint32_t* counter, Done done) {
    // Acquire loads: a thread that sees the counter reach its value sees what was written before it.
    auto c = word(const_cast<uint32_t*>(counter));
    uint32_t count = 0;
    uint32_t v = c.load(std::memory_order_acquire);
    while (!done(v)) {
        spin(count);
        v = c.load(std::memory_order_acquire);
    }
    full_fence();
    return v;
}
}  // namespace lock_detail

inline uint32_t spin_wait_equal(const uint32_t* c, uint32_t value) {
    return lock_detail::spin_wait(c, [value](uint32_t v) { return v == value; });
}
inline uint32_t spin_wait_not_equal(const uint32_t* c, uint32_t value) {
    return lock_detail::spin_wait(c, [value](uint32_t v) { return v != value; });
}
inline uint32_t spin_wait_at_least(const uint32_t* c, uint32_t value) {
    return lock_detail::spin_wait(c, [value](uint32_t v) { return v >= value; });
}
inline uint32_t spin_wait_above(const uint32_t* c, uint32_t value) {
    return lock_detail::spin_wait(c, [value](uint32_t v) { return v > value; });
}
inline uint32_t spin_wait_at_most(const uint32_t* c, uint32_t value) {
    return lock_detail::spin_wait(c, [value](uint32_t v) { return v <= value; });
}
inline uint32_t spin_wait_below(const uint32_t* c, uint32_t value) {
    return lock_detail::spin_wait(c, [value](uint32_t v) { return v < value; });
}

}  // namespace vqd

// The thread-table registration behind thread_current_index (header-only as well).
#include "engine/system/thread_index.h"

namespace vqd {

static_assert(lock_detail::kFirstSpareOwner == kThreadTableCapacity + 1, "spare owners start above the thread table");

// The buffer stripe lock (a shared/recursive word of the library context) chosen by the low six bits of
// an object's index.
inline uint32_t* lock_stripe(uint32_t index) { return &g_library_context->buffer_locks[index & (kLockStripeCount - 1)]; }

}  // namespace vqd
