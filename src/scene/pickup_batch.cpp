// The pick-up candidate batch. Queries live in frame task records laid out the way every task record is
// (self-describing: the payload follows a header whose size the record states); the kernels read the
// object through that layout. Results and candidate lists are kept twice, so that the batch running this
// frame never writes what the fighters read from the last one.
#include "src/scene/pickup_batch.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/collision/world_queries.h"
#include "engine/system/debug_output.h"
#include "engine/system/job.h"
#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter.h"
#include "src/scene/frame_jobs.h"

namespace {
namespace pickup_batch {

constexpr uint64_t kQueryKind = 10;
constexpr uint32_t kQueryFlags = 0x18000400;
constexpr float kReachDistanceSq = 16.0f;   // 4 units: casts only within
constexpr float kNearDistanceSq = 3.0625f;  // 1.75 units with a clear line
constexpr float kShortenBy = 1.4f;
constexpr float kMinLength = 1.0f / 65536.0f;
constexpr float kStackedSq = 0.25f;  // objects within 0.5 of each other are ranked by height

struct Batch {
    uint32_t generation = 1;
    uint32_t ticketBase = 1u << 16;
    std::atomic<int32_t> queryCount{0};
    std::atomic<int32_t> refusals{0};
    int32_t fighterCount = 0;
    uint8_t* queries[kPickupQueryCapacity] = {};
    PickupResult results[2][kPickupQueryCapacity] = {};
    PickupFighter fighters[kPickupFighterCapacity] = {};
    PickupCandidate candidates[2][kPickupFighterCapacity][kPickupCandidateCount] = {};
    // The buffer the open batch writes, and the generation of the one last closed (0: none yet).
    uint32_t write = 0;
    uint32_t closedGeneration = 0;
    std::atomic<int32_t> queryCursor{0};
    std::atomic<int32_t> fighterCursor{0};
};
Batch g_batch;
const PickupResult kEmptyResult = {0, 0};
const PickupCandidate kNoCandidates[kPickupCandidateCount] = {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0},
                                                                {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}};

uint32_t NextGeneration(uint32_t g) {
    g = (g + 1) & 0xFFFF;
    return g == 0 ? 1 : g;
}

template <typename T>
T Read(const uint8_t* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
template <typename T>
void Write(uint8_t* at, T v) {
    std::memcpy(at, &v, sizeof v);
}

// Where a task record's payload starts: 48 + 8k, k = (header word + payload size) / 8 + 1, made even.
const uint8_t* Payload(const uint8_t* record) {
    const uint32_t k = ((uint32_t(Read<uint16_t>(record + 10)) + Read<uint32_t>(record + 36)) / 8 + 1) & ~1u;
    return record + 48 + 8 * k;
}

float HorizontalSq(const float* a, const float* b) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return dx * dx + dz * dz;
}

bool SegmentClear(const float* from, const float* direction, float length, uint32_t mask) {
    ct::segment s{};
    s.start = ct::vec4{from[0], from[1], from[2], 0.0f};
    s.direction = ct::vec4{direction[0], direction[1], direction[2], 0.0f};
    s.end = ct::vec4{from[0] + direction[0] * length, from[1] + direction[1] * length, from[2] + direction[2] * length, length};
    ct::hit_result hit{};
    return ct::segment_cast(&hit, s, mask) == 0;
}

void QueryOne(const uint8_t* record) {
    const uint8_t* p = Payload(record);
    const uint32_t layerA = p[4], layerB = p[5];
    const float radius = Read<float>(p + 8);
    auto* result = reinterpret_cast<PickupResult*>(static_cast<uintptr_t>(Read<uint64_t>(p + 16)));
    const float position[3] = {Read<float>(p + 32), Read<float>(p + 36), Read<float>(p + 40)};
    uint64_t reach = 0, nearMask = 0;
    for (const PickupFighter& f : g_batch.fighters) {
        if (f.slot < 0) continue;
        const uint32_t s = uint32_t(f.slot);
        const float h = HorizontalSq(f.position, position);
        if (h < kReachDistanceSq) {
            float d[3] = {position[0] - f.position[0], position[1] - f.position[1], position[2] - f.position[2]};
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (length > 0.0f)
                for (float& c : d) c /= length;
            if (SegmentClear(f.position, d, length, layerA < 32 ? 1u << layerA : 0u)) {
                if (h < kNearDistanceSq) {
                    nearMask |= uint64_t{1} << s;
                    reach |= uint64_t{1} << s;
                } else {
                    // The last stretch to the object is what a hand would cross: test it on the second layer.
                    const float shortened = length - kShortenBy;
                    if (shortened <= kMinLength || SegmentClear(f.position, d, shortened, layerB < 32 ? 1u << layerB : 0u))
                        reach |= uint64_t{1} << s;
                }
            }
        }
        if (h < radius * radius) nearMask |= uint64_t{1} << (s + 32);
    }
    if (result != nullptr) *result = {reach, nearMask};
}

void QueryKernel(int32_t count) {
    for (int32_t i = g_batch.queryCursor.fetch_add(1); i < count; i = g_batch.queryCursor.fetch_add(1))
        QueryOne(g_batch.queries[i]);
}

struct Ranked {
    float position[3];
    int32_t entityId;
    float h;
    int32_t kind;
};

void RankOne(const PickupFighter& f, int32_t queryCount) {
    Ranked list[kPickupCandidateCount];
    uint32_t used = 0;
    const uint64_t bit = uint64_t{1} << uint32_t(f.slot);
    for (int32_t i = 0; i < queryCount; ++i) {
        const uint8_t* p = Payload(g_batch.queries[i]);
        const auto* result = reinterpret_cast<const PickupResult*>(static_cast<uintptr_t>(Read<uint64_t>(p + 16)));
        if (result == nullptr || ((result->reach | result->nearMask) & bit) == 0) continue;
        Ranked c{{Read<float>(p + 32), Read<float>(p + 36), Read<float>(p + 40)}, Read<int32_t>(p + 44), 0.0f,
                 (result->nearMask & bit) != 0 ? 2 : 1};
        c.h = HorizontalSq(f.position, c.position);
        uint32_t at = used;
        for (uint32_t k = 0; k < used; ++k) {
            const Ranked& e = list[k];
            const bool before = HorizontalSq(c.position, e.position) < kStackedSq
                                    ? (c.position[1] > e.position[1] || (c.position[1] == e.position[1] && e.h > c.h))
                                    : e.h > c.h;
            if (before) {
                at = k;
                break;
            }
        }
        if (at >= kPickupCandidateCount) continue;
        const uint32_t last = used < kPickupCandidateCount ? used : kPickupCandidateCount - 1;
        for (uint32_t k = last; k > at; --k) list[k] = list[k - 1];
        list[at] = c;
        if (used < kPickupCandidateCount) ++used;
    }
    PickupCandidate* out = g_batch.candidates[g_batch.write][f.slot];
    for (uint32_t k = 0; k < kPickupCandidateCount; ++k)
        out[k] = k < used ? PickupCandidate{list[k].entityId, list[k].kind} : PickupCandidate{-1, 0};
}

void RankKernel(int32_t fighterCount, int32_t queryCount) {
    for (int32_t i = g_batch.fighterCursor.fetch_add(1); i < fighterCount; i = g_batch.fighterCursor.fetch_add(1))
        RankOne(g_batch.fighters[i], queryCount);
}

}  // namespace pickup_batch
}  // namespace

uint32_t AddPickupQuery(const float* position, int32_t entityId, float radius) {
    using namespace pickup_batch;
    const int32_t index = g_batch.queryCount.fetch_add(1);
    uint32_t taskTicket = 0;
    uint8_t* record = index < int32_t(kPickupQueryCapacity) ? AllocFrameTask(&taskTicket) : nullptr;
    if (record == nullptr) {
        // The count stays as it was, so the batch reads only the queries that were filed.
        g_batch.queryCount.fetch_sub(1);
        if (g_batch.refusals.fetch_add(1) == 0)
            vqd::debug_printf_raw("pick-up queries: query %d of this frame refused\n", index + 1);
        return 0;
    }
    std::memset(record, 0, kFrameTaskRecordBytes);
    Write<uint16_t>(record + 10, 0);
    Write<uint64_t>(record + 16, kQueryKind);
    Write<uint32_t>(record + 28, kQueryFlags);
    Write<uint32_t>(record + 36, 16);
    record[68] = 10;
    record[69] = 0;
    Write<float>(record + 72, radius);
    Write<uint64_t>(record + 80, reinterpret_cast<uintptr_t>(&g_batch.results[g_batch.write][index]));
    Write<float>(record + 96, position[0]);
    Write<float>(record + 100, position[1]);
    Write<float>(record + 104, position[2]);
    Write<int32_t>(record + 108, entityId);
    g_batch.queries[index] = record;
    return uint32_t(index) | g_batch.ticketBase;
}

const PickupResult* GetPickupResult(uint32_t ticket) {
    using namespace pickup_batch;
    const uint32_t generation = ticket >> 16, index = ticket & 0xFFFF;
    if (generation == 0 || generation != g_batch.closedGeneration || NextGeneration(generation) != g_batch.generation ||
        index >= kPickupQueryCapacity)
        return &kEmptyResult;
    return &g_batch.results[g_batch.write ^ 1][index];
}

const PickupCandidate* GetPickupCandidates(int32_t slot) {
    using namespace pickup_batch;
    if (slot < 0 || slot >= int32_t(kPickupFighterCapacity) || g_batch.closedGeneration == 0) return kNoCandidates;
    return g_batch.candidates[g_batch.write ^ 1][slot];
}

void SubmitPickupBatch() {
    using namespace pickup_batch;
    if (g_batch.queryCount.load() == 0) return;
    PickupFighter fighters[kPickupFighterCapacity];
    uint32_t n = 0;
    if (CActionFighterManager* manager = GetFighterManager()) {
        for (int32_t slot = 0; slot < int32_t(kPickupFighterCapacity); ++slot) {
            Fighter* f = manager->GetFighter(slot);
            if (f == nullptr) continue;
            float root[4];
            f->GetRootPosition(root);
            fighters[n++] = {{root[0], root[1], root[2]}, f->GetSlot() & 0xFF};
        }
    }
    SubmitPickupBatchWith(fighters, n);
}

void SubmitPickupBatchWith(const PickupFighter* fighters, uint32_t count) {
    using namespace pickup_batch;
    if (g_batch.queryCount.load() == 0) return;
    int32_t n = 0;
    for (uint32_t i = 0; i < count && n < int32_t(kPickupFighterCapacity); ++i) {
        // The slot number is a bit of the 32-bit masks and an index of the candidate table.
        if (fighters[i].slot < 0 || fighters[i].slot >= int32_t(kPickupFighterCapacity)) continue;
        g_batch.fighters[n++] = fighters[i];
    }
    g_batch.fighterCount = n;
    for (int32_t i = n; i < int32_t(kPickupFighterCapacity); ++i) g_batch.fighters[i] = {{0, 0, 0}, -1};
    RunPickupBatch(g_batch.queries, g_batch.queryCount.load());
}

void RunPickupBatch(uint8_t* const* queries, int32_t count) {
    using namespace pickup_batch;
    if (count > int32_t(kPickupQueryCapacity)) count = int32_t(kPickupQueryCapacity);
    for (auto& list : g_batch.candidates[g_batch.write])
        for (PickupCandidate& c : list) c = {-1, 0};
    if (queries != g_batch.queries)
        for (int32_t i = 0; i < count; ++i) g_batch.queries[i] = queries[i];
    g_batch.queryCursor.store(0);
    g_batch.fighterCursor.store(0);
    const int32_t fighters = g_batch.fighterCount;
    uint32_t ticket = 0;
    vqd::csl_job::function_t* slots =
        vqd::job_system_running() != 0 ? vqd::job_alloc_slots(&ticket, kPickupJobsPerPhase) : nullptr;
    if (slots == nullptr) {
        QueryKernel(count);
        RankKernel(fighters, count);
        return;
    }
    for (uint32_t j = 0; j < kPickupJobsPerPhase; ++j) slots[j] = [count] { QueryKernel(count); };
    vqd::job_wake_batch(ticket);
    const uint32_t queryTicket = ticket;
    // Every result is complete before any rank kernel reads one.
    vqd::job_barrier();
    slots = vqd::job_alloc_slots(&ticket, kPickupJobsPerPhase);
    if (slots == nullptr) {
        // Only the query jobs need to be done: waiting for every job would wait for the one this runs in,
        // when a job runs the batch (its slots are then refused while the barrier just posted is open).
        vqd::job_wait_batch(queryTicket);
        RankKernel(fighters, count);
        return;
    }
    // A rank job must not run its kernel before the queries are done: the barrier holds only the workers,
    // and a barrier job the full arena refused holds nothing, so each rank job checks the query ticket too.
    // A rank job the full arena refuses is not run where it is assigned (the queries may still be running):
    // this thread waits for them and then ranks, sharing the cursor with the rank jobs that were placed.
    bool refused = false;
    for (uint32_t j = 0; j < kPickupJobsPerPhase; ++j)
        if (!slots[j].place([fighters, count, queryTicket] {
                // Every query job was taken before this one (jobs are taken in order): only their ends are awaited.
                while (vqd::job_batch_done(queryTicket) == 0) std::this_thread::yield();
                RankKernel(fighters, count);
            }))
            refused = true;
    vqd::job_wake_batch(ticket);
    if (refused) {
        vqd::job_wait_batch(queryTicket);
        RankKernel(fighters, count);
    }
}

void ClosePickupBatch() {
    using namespace pickup_batch;
    if (g_batch.queryCount.load() == 0) return;
    g_batch.closedGeneration = g_batch.generation;
    g_batch.write ^= 1;
    g_batch.generation = NextGeneration(g_batch.generation);
    g_batch.ticketBase = g_batch.generation << 16;
    g_batch.queryCount.store(0);
    g_batch.refusals.store(0);
}

void ResetPickupBatch() {
    using namespace pickup_batch;
    g_batch.generation = 1;
    g_batch.ticketBase = 1u << 16;
    g_batch.queryCount.store(0);
    g_batch.refusals.store(0);
    g_batch.fighterCount = 0;
    g_batch.write = 0;
    g_batch.closedGeneration = 0;
}

uint32_t PickupBatchGeneration() { return pickup_batch::g_batch.generation; }
int32_t PickupQueryCount() { return pickup_batch::g_batch.queryCount.load(); }
