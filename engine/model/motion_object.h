// Motion objects: the run-time form of one motion of a linked motion file, reference counted. Building
// one copies the motion's key times and key data into a private block laid out for sampling (per node a
// list of tracks), so the file may be released afterwards. Everything the block holds is checked while
// it is built: a motion that would make sampling read outside its own data is refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/model/keyframe_decode.h"

namespace vqd {

struct cgs_name_table;

// Key-time arrays a motion may have: the samplers keep one key position per array on the stack.
constexpr uint32_t kMotionKeyTimeLimit = 1024;

// A track of a node track list (the cgs_motion_track the key decoders read): bits 0-15 of the header are
// the descriptor (bits 0-7 the output slot in 32-bit words of the channel record, 8-12 the key kind, 13-15
// the channel), bits 16-31 the key-time array index; then the self-relative offset to the first key.
inline uint32_t cgs_track_slot(const cgs_motion_track& t) { return t.header & 0xFF; }
inline uint32_t cgs_track_kind(const cgs_motion_track& t) { return (t.header >> 8) & 0x1F; }
inline uint32_t cgs_track_channel(const cgs_motion_track& t) { return (t.header >> 13) & 0x7; }
inline uint32_t cgs_track_key_time(const cgs_motion_track& t) { return t.header >> 16; }

// One node's tracks: the node index and track count, then the tracks.
struct cgs_motion_node_tracks {
    uint32_t node;
    uint32_t track_count;

    const cgs_motion_track* tracks() const { return reinterpret_cast<const cgs_motion_track*>(this + 1); }
};

struct cgs_motion {
    int32_t reference_count;
    uint32_t flags;           // nonzero: the motion loops by default
    uint32_t key_time_count;  // key-time arrays
    uint32_t node_count;
    int32_t length;           // frames; where a looping motion wraps
    float rate;               // multiplies every time step
    cgs_name_table* node_names;
    void* block;
    // Key-time array k (u16 count, then the frames) for k below key_time_count; entry key_time_count points
    // just past the last array.
    const uint16_t* const* key_times;
    const cgs_motion_node_tracks* const* nodes;
};

// Builds motion `index` of linked motion data of `size` bytes: null when the data is not linked motion
// data, the motion is absent or malformed, or memory runs out.
cgs_motion* cgs_motion_create(const void* data, size_t size, uint32_t index);
int32_t cgs_motion_addref(cgs_motion* motion);
// 1 when the release was handed to the deferred-release thread; else the new count (destroyed at 0).
uint32_t cgs_motion_release(cgs_motion* motion);

// Hands the deferred-release thread this library's releases of motion objects, motion resources and
// motion bindings; every creation calls it (only the first call does anything).
void cgs_motion_releases_install();

}  // namespace vqd
