// The collision world: 32 collision-set slots, 64 instances that place a handle by a rigid transform, and
// the run-time primitives (primitive_pool.h), all addressed by one 32-bit handle family, plus the scratch
// block the polygon collectors and the primitive tree work in. Global tables and free functions; changes
// run on the main thread between queries, queries only read.
#pragma once

#include <cstdint>

#include "engine/collision/hit_result.h"
#include "engine/collision/shape_records.h"

namespace vqd {
class csl_buffer;
}

namespace ct {

// Handle word: flag byte in bits 0-7, slot in bits 8-19, generation in bits 20-31.
constexpr uint32_t kInvalidHandle = 0xFFFFFFFF;
constexpr uint32_t kHandleOff = 0x80;        // switched off: only in a set slot's stored word
constexpr uint32_t kHandlePrimitive = 0x40;
constexpr uint32_t kHandleInstance = 0x20;
constexpr uint32_t kGenerationStep = 0x100000;
constexpr int32_t kWorldFail = int32_t(0x80004005);  // E_FAIL

constexpr int kSetSlots = 32;
constexpr int kInstanceNodes = 64;
constexpr uint32_t kScratchRecordSize = 128;
constexpr uint32_t kScratchTailSize = 16384;

inline uint32_t handle_slot(uint32_t handle) { return (handle >> 8) & 0xFFF; }
// The word with its generation advanced by one, wrapping from 0xFFF to 1.
inline uint32_t next_generation(uint32_t word) {
    const uint32_t w = word + kGenerationStep;
    return w < kGenerationStep ? (w & 0xFFFFF) | kGenerationStep : w;
}

// Centre with the radius of the sphere around the box in w; half extents with w 0.
struct set_bounds {
    vec4 centre;
    vec4 half;
};

// An instance: a handle placed by a rigid transform. Matrices are rows: a local point p goes to
// p.x row0 + p.y row1 + p.z row2 + row3.
struct instance_node {
    instance_node* previous;
    instance_node* next;
    vec4 to_world[4];
    vec4 to_local[4];
    uint32_t handle;  // flag 0x20, node number, generation
    uint32_t target;  // kInvalidHandle while free
};

// Start-up: slot numbers into the stored words, the primitive pool, every instance node on the free list.
int32_t reset_world(uint32_t ignored);
// Keeps the scratch block: 0, or kWorldFail when it is not 128-aligned or leaves no 128-byte record before
// its 16 KB tail (sizes below 16,384 + 128 bytes are refused).
int32_t init_world(void* block, uint32_t size);
// Forgets the scratch block and releases the buffers still owned by set slots. 0.
int32_t shutdown_world();
// The scratch block's record area and count, and its 16 KB tail (null before init_world).
uint8_t* world_records(uint32_t* count);
// Whether the calling thread may use the scratch record area: it belongs to the thread that gave the
// world its block, so gathers on two threads never write the same records.
bool world_records_belong_to_caller();
uint8_t* world_scratch_tail();

// Registers a collision set block of `size` bytes (checked and prepared in place; the world keeps a
// pointer to it). Its handle, or kInvalidHandle when the data is refused or all 32 slots are taken.
uint32_t register_set(void* data, uint32_t size);
// Loads a file whole and registers it; the slot owns the buffer. kInvalidHandle on failure.
uint32_t load_set(const char* path);
// Switches a set (or, for a primitive handle, a primitive) on or off; instances cannot be switched.
void set_active(uint32_t handle, int on);
// Removes a set, an instance or a primitive by its handle; stale handles are ignored.
void remove(uint32_t handle);

// Places `target` (normally a set handle; an instance handle is refused, so no instance can reach itself)
// at a position and unit rotation quaternion.
// The instance's handle, or kInvalidHandle.
uint32_t add_instance(uint32_t target, const vec4& position, const vec4& rotation);
// Frees an instance node when the handle is current.
void remove_instance(uint32_t handle);

// Bounds of every switched-on set and every instance of a current set: 0, or kWorldFail when nothing
// contributed (the record is still written).
int32_t world_bounds(set_bounds* out);
// Bounds of one current set or instance: 0 or kWorldFail.
int32_t handle_bounds(set_bounds* out, uint32_t handle);

// dst = src moved by the instance's to_world: point and position as points, the normal by rotation only
// (w 0); flags, distance, polygon and attribute copied; handle = the node's handle. dst may be src.
void transform_hit(hit_result* dst, const instance_node* node, const hit_result* src);

// Read access for the queries: the prepared set of a current set handle (on or off), or null.
const void* set_of_handle(uint32_t handle);
// The set data and stored word of slot i, for walks in slot order.
const void* set_slot_data(int slot, uint32_t* stored_word);
// The slots holding a switched-on set, bit i for slot i: the whole-world walks take these in slot order
// (lowest bit first) rather than asking every slot.
uint32_t live_set_slots();
// The node of a current instance handle with a target, or null.
const instance_node* instance_of_handle(uint32_t handle);
// The head of the active instance list.
const instance_node* first_instance();
// The set bounds of slot i (zeros when free).
const set_bounds& set_slot_bounds(int slot);

}  // namespace ct
