// Asynchronous segment casts against the collision world. A caller files a request from any thread and
// gets a ticket; requests filed before the frame's batch point run together in six jobs, later ones each
// as a job of their own. Results live in a ring of 2,048 records in two halves that swap every frame, so a
// result stays readable through the next frame.
#pragma once

#include <cstdint>

namespace ct {
struct segment;
struct hit_result;
}  // namespace ct

constexpr uint32_t kSegmentCastRingRecords = 2048;
constexpr uint32_t kSegmentCastHalfRecords = 1024;
constexpr int32_t kSegmentCastAllSets = -1;  // handle that casts against every collision set

struct SegmentCastRing {
    // Allocates the ring (zero-filled) and resets it: half 0, generation 1, not running. False when the
    // ring cannot be had.
    static bool Init();
    static void Shutdown();
    // After every job of the frame has finished: clears running; when the current half was used, advances
    // the generation and switches to the other half.
    static void Flip();

    static uint32_t Generation();
    static uint32_t Half();
    static uint32_t FiledThisFrame();  // records taken from the current half (at most 1,024)
    static bool Running();
};

// Files a cast of the segment with the layer mask, against one collision handle or against every set
// (kSegmentCastAllSets). Returns the ticket: generation << 16 | (ring index + 1); 0 when the ring is not set
// up or this frame's half is full (reported; readable results are never overwritten).
uint32_t RequestSegmentCast(const ct::segment& segment, uint32_t layerMask, int32_t handle);
// Once a frame after the actions' post-update: starts the six batch jobs over the requests filed so far;
// every later request runs as its own job.
void RunPendingSegmentCasts();
// The 80-byte result of a ticket or null: null for 0, for an unknown or too old ticket, and for one of the
// current frame before the batch point; a current-frame ticket after it waits for its cast; a ticket of
// the previous frame is read at once.
const ct::hit_result* WaitSegmentCast(uint32_t ticket);
