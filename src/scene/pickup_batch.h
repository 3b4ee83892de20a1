// The pick-up candidate batch: every object lying in the world that can be picked up files a query each
// frame; twelve jobs (six query kernels, a barrier, six rank kernels) work out which fighters can reach
// each object and, per fighter, the eight best objects in reach. Results of a batch are read in the
// frame after it, once the frame close has waited for its jobs and closed it.
#pragma once

#include <cstdint>

constexpr uint32_t kPickupQueryCapacity = 1024;
constexpr uint32_t kPickupFighterCapacity = 32;
constexpr uint32_t kPickupCandidateCount = 8;
constexpr uint32_t kPickupJobsPerPhase = 6;

// Per query: bit s of reach and near for fighter slot s; bit s + 32 of near: within the object's radius.
struct PickupResult {
    uint64_t reach;
    uint64_t nearMask;
};

// One entry of a fighter's list: entity id (-1 none) and kind (0 none, 1 reachable, 2 near).
struct PickupCandidate {
    int32_t entityId;
    int32_t kind;
};

// A fighter gathered for a batch: root position and slot number (-1 for an empty entry).
struct PickupFighter {
    float position[3];
    int32_t slot;
};

// Files a query for an object at position with its bounding radius plus the reach margin; returns its
// ticket (query index | batch generation << 16), or 0 when the frame's 1,024 queries or task records are
// used up (refused and reported once a frame).
uint32_t AddPickupQuery(const float* position, int32_t entityId, float radius);
// The result of a query of the batch closed last frame; the empty result (both masks 0) for any other
// ticket, including one of the batch still open.
const PickupResult* GetPickupResult(uint32_t ticket);
// The eight candidates of a fighter slot (0-31) from the batch closed last; all empty for another slot.
const PickupCandidate* GetPickupCandidates(int32_t slot);

// Once a frame after the visibility pass: gathers the fighters of the fighter manager and starts the
// batch; nothing when no query was filed.
void SubmitPickupBatch();
// The same with the fighters given (at most 32; a slot number outside 0-31 is left out).
void SubmitPickupBatchWith(const PickupFighter* fighters, uint32_t count);
// Runs the twelve jobs over the query records (on the calling thread when no job can be had).
void RunPickupBatch(uint8_t* const* queries, int32_t count);
// At the frame close: the open batch's results become readable and a new generation begins.
void ClosePickupBatch();

// Back to the start state (generation 1, ticket base 0x10000, no query open, nothing readable); run when
// the frame task table starts.
void ResetPickupBatch();

// The batch state, for the frame's diagnostics and tests.
uint32_t PickupBatchGeneration();
int32_t PickupQueryCount();
