// The segment-cast ring. Records are claimed with an atomic fetch-add on the cursor; each record's state
// word is the hand-over between the filing thread, the thread that runs the cast and any waiter:
//   9 (pending)  written with release once the request is complete,
//   1 (claimed)  taken by exactly one runner with a compare-exchange from 9,
//   0 (done)     written with release once the whole result is in place.
// A request filed right at the batch point can be seen both by the batch and by its own job; the claim
// makes sure only one of them casts it.
#include "src/scene/segment_casts.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/collision/hit_result.h"
#include "engine/collision/world_queries.h"
#include "engine/system/debug_output.h"
#include "engine/system/job.h"
#include "engine/system/time.h"
#include "src/scene/pickup_batch.h"

namespace {
namespace segment_ring {

constexpr uint64_t kStatePending = 9;
constexpr uint64_t kStateClaimed = 1;
constexpr uint64_t kStateDone = 0;
constexpr uint32_t kBatchJobs = 6;
constexpr uint32_t kSpinsPerYield = 0x2000000;

// One 128-byte record in the frame-task form (kind 9, payload size 8: the payload starts at byte 64).
struct alignas(128) CastRecord {
    uint8_t unused0[10];
    uint16_t zero10;
    uint32_t jobTicket;  // offset 12: the job of a request filed after the batch point (0: the batch's)
    uint64_t state;  // offset 16
    uint32_t zero24;
    uint32_t marker;  // 0x18000400
    uint32_t stamp;  // offset 32: the ticket of the request the record holds
    uint32_t payloadSize;  // 8
    uint64_t unused40;
    uint8_t body[80];  // offset 48: the result; before the cast, bytes 16-79 of it hold the request
};
static_assert(sizeof(CastRecord) == 128);

// The request as it lies at offset 64 of the record.
struct Request {
    uint32_t zero;
    uint32_t layerMask;
    int32_t handle;
    uint32_t pad;
    ct::segment segment;
};
static_assert(sizeof(Request) == 64);
constexpr size_t kRequestOffset = 16;  // inside body

struct Ring {
    CastRecord* base = nullptr;
    std::atomic<uint32_t> half{0};
    std::atomic<uint32_t> cursor{0};  // records taken from the current half (may pass 1,024: refused)
    std::atomic<uint32_t> generation{1};
    std::atomic<uint32_t> running{0};
    std::atomic<uint32_t> batchCursor{0};
    std::atomic<uint32_t> batchTicket{0};
    std::atomic<uint32_t> refusalsReported{0};
};
Ring g_ring;

std::atomic_ref<uint64_t> StateOf(CastRecord* r) { return std::atomic_ref<uint64_t>(r->state); }

// Runs the record's cast unless another runner has claimed it; the state turns 0 only when the whole
// result is written. The stamp tells this use of the record from the previous one: until the filing
// thread has published the request under this ticket, the runner waits.
void RunRecord(CastRecord* r, uint32_t ticket) {
    while (std::atomic_ref<uint32_t>(r->stamp).load(std::memory_order_acquire) != ticket) vqd::sleep(0);
    uint64_t expected = kStatePending;
    if (!StateOf(r).compare_exchange_strong(expected, kStateClaimed, std::memory_order_acquire,
                                            std::memory_order_relaxed))
        return;  // another runner has it
    Request req;
    std::memcpy(&req, r->body + kRequestOffset, sizeof req);
    ct::hit_result result;
    if (req.handle == kSegmentCastAllSets)
        ct::segment_cast(&result, req.segment, req.layerMask);
    else
        ct::segment_cast_handle(&result, req.segment, req.layerMask, static_cast<uint32_t>(req.handle));
    std::memcpy(r->body, &result, sizeof result);
    StateOf(r).store(kStateDone, std::memory_order_release);
}

void RunBatch(uint32_t count, uint32_t firstIndex, uint32_t generation) {
    for (;;) {
        const uint32_t k = g_ring.batchCursor.fetch_add(1, std::memory_order_relaxed);
        if (k >= count) return;
        const uint32_t index = firstIndex + k;
        RunRecord(g_ring.base + index, (generation << 16) | (index + 1));
    }
}

}  // namespace segment_ring
}  // namespace

bool SegmentCastRing::Init() {
    using namespace segment_ring;
    Shutdown();
    void* memory = std::aligned_alloc(128, sizeof(CastRecord) * kSegmentCastRingRecords);
    if (memory == nullptr) return false;
    std::memset(memory, 0, sizeof(CastRecord) * kSegmentCastRingRecords);
    g_ring.base = static_cast<CastRecord*>(memory);
    g_ring.half.store(0);
    g_ring.cursor.store(0);
    g_ring.generation.store(1);
    g_ring.running.store(0);
    g_ring.batchCursor.store(0);
    g_ring.refusalsReported.store(0);
    // The pick-up batch shares the frame's start: it begins closed at its first generation.
    ResetPickupBatch();
    return true;
}

void SegmentCastRing::Shutdown() {
    using namespace segment_ring;
    std::free(g_ring.base);
    g_ring.base = nullptr;
}

void SegmentCastRing::Flip() {
    using namespace segment_ring;
    g_ring.running.store(0, std::memory_order_seq_cst);
    if (g_ring.cursor.load() == 0) return;
    g_ring.generation.store((g_ring.generation.load() + 1) & 0xFFFF);
    g_ring.half.store(g_ring.half.load() ^ 1u);
    g_ring.cursor.store(0);
    g_ring.refusalsReported.store(0);
}

uint32_t SegmentCastRing::Generation() { return segment_ring::g_ring.generation.load(); }
uint32_t SegmentCastRing::Half() { return segment_ring::g_ring.half.load(); }
uint32_t SegmentCastRing::FiledThisFrame() {
    const uint32_t n = segment_ring::g_ring.cursor.load();
    return n < kSegmentCastHalfRecords ? n : kSegmentCastHalfRecords;
}
bool SegmentCastRing::Running() { return segment_ring::g_ring.running.load() != 0; }

uint32_t RequestSegmentCast(const ct::segment& segment, uint32_t layerMask, int32_t handle) {
    using namespace segment_ring;
    if (g_ring.base == nullptr) return 0;
    const uint32_t k = g_ring.cursor.fetch_add(1, std::memory_order_seq_cst);
    if (k >= kSegmentCastHalfRecords) {
        // The other half still holds last frame's readable results: refuse rather than overwrite.
        if (g_ring.refusalsReported.fetch_add(1) == 0)
            vqd::debug_printf_raw("segment casts: more than %u requests this frame, request refused\n",
                                  kSegmentCastHalfRecords);
        return 0;
    }
    const uint32_t half = g_ring.half.load(std::memory_order_relaxed);
    const uint32_t index = half * kSegmentCastHalfRecords + k;
    CastRecord* r = g_ring.base + index;
    r->zero10 = 0;
    r->zero24 = 0;
    r->marker = 0x18000400;
    r->payloadSize = 8;
    Request req{};
    req.layerMask = layerMask;
    req.handle = handle;
    req.segment = segment;
    std::memset(r->body, 0, kRequestOffset);
    std::memcpy(r->body + kRequestOffset, &req, sizeof req);
    const uint32_t ticket = (g_ring.generation.load(std::memory_order_relaxed) << 16) | (index + 1);
    StateOf(r).store(kStatePending, std::memory_order_relaxed);
    vqd::csl_job::function_t* slot = nullptr;
    uint32_t jobTicket = 0;
    const bool ownJob = g_ring.running.load(std::memory_order_seq_cst) != 0;
    if (ownJob && vqd::job_system_running() != 0) slot = vqd::job_alloc_slot(&jobTicket);
    r->jobTicket = slot != nullptr ? jobTicket : 0;
    std::atomic_ref<uint32_t>(r->stamp).store(ticket, std::memory_order_release);
    if (slot != nullptr) {
        *slot = [r, ticket] { RunRecord(r, ticket); };
        vqd::job_add_pending_wake();
    } else if (ownJob) {
        RunRecord(r, ticket);  // no job to be had: cast on the filing thread
    }
    return ticket;
}

void RunPendingSegmentCasts() {
    using namespace segment_ring;
    if (g_ring.base == nullptr) return;
    // Running first, then the cursor: a request that still saw running 0 is counted by the batch.
    g_ring.running.exchange(1, std::memory_order_seq_cst);
    const uint32_t filed = g_ring.cursor.load(std::memory_order_seq_cst);
    const uint32_t n = filed < kSegmentCastHalfRecords ? filed : kSegmentCastHalfRecords;
    if (n == 0) return;
    g_ring.batchCursor.store(0, std::memory_order_relaxed);
    const uint32_t first = g_ring.half.load() * kSegmentCastHalfRecords;
    const uint32_t generation = g_ring.generation.load();
    uint32_t jobTicket = 0;
    vqd::csl_job::function_t* slots =
        vqd::job_system_running() != 0 ? vqd::job_alloc_slots(&jobTicket, kBatchJobs) : nullptr;
    g_ring.batchTicket.store(jobTicket, std::memory_order_release);
    if (slots == nullptr) {
        RunBatch(n, first, generation);
        return;
    }
    for (uint32_t i = 0; i < kBatchJobs; ++i) slots[i] = [n, first, generation] { RunBatch(n, first, generation); };
    vqd::job_wake_batch(jobTicket);
}

const ct::hit_result* WaitSegmentCast(uint32_t ticket) {
    using namespace segment_ring;
    if (ticket == 0 || g_ring.base == nullptr) return nullptr;
    const uint32_t index = ticket & 0xFFFF;
    if (index == 0 || index > kSegmentCastRingRecords) return nullptr;
    CastRecord* r = g_ring.base + (index - 1);
    const uint32_t g = ticket >> 16;
    const uint32_t current = g_ring.generation.load(std::memory_order_acquire);
    if (g == current) {
        if (index - 1 < g_ring.half.load() * kSegmentCastHalfRecords ||
            index - 1 >= (g_ring.half.load() + 1) * kSegmentCastHalfRecords)
            return nullptr;
        if (g_ring.running.load(std::memory_order_acquire) == 0) return nullptr;
        // Help with the jobs first (this also runs them when no worker is running), then wait for the state.
        const uint32_t job = r->jobTicket != 0 ? r->jobTicket : g_ring.batchTicket.load(std::memory_order_acquire);
        if (StateOf(r).load(std::memory_order_acquire) != kStateDone && job != 0) vqd::job_wait_batch(job);
        uint32_t spins = 0;
        while (StateOf(r).load(std::memory_order_acquire) != kStateDone) {
            if (++spins == kSpinsPerYield) {
                vqd::sleep(0);
                spins = 0;
            }
        }
        return reinterpret_cast<const ct::hit_result*>(r->body);
    }
    if (((g + 1) & 0xFFFF) == current) return reinterpret_cast<const ct::hit_result*>(r->body);
    return nullptr;
}
