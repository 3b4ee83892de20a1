/*
 * Keeps the registered collision sets, their placed instances and the scratch block in one global
 * table, g_world. Handles lead into it: a slot number picks the entry, and the generation in the
 * top 12 bits, or for instances the whole word, tells a current handle from a stale one. Sets are
 * prepared, given a slot and measured on registration; instances move between a free and an active
 * list and carry matrices in both directions. reset_world must run before the first add_instance,
 * because it is what fills the free list. Calls on primitive handles are passed on to the
 * primitive pool.
 */
#include "engine/collision/collision_world.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/base/library_context.h"
#include "engine/base/matrix_affine.h"
#include "engine/collision/collision_matrix.h"
#include "engine/collision/collision_set.h"
#include "engine/collision/primitive_pool.h"
#include "engine/collision/shape_math.h"
#include "engine/system/csl_buffer.h"

namespace ct {

namespace {
namespace collision_world {

// A doubly linked list threaded through the nodes themselves. A node has one pair of links, so it
// can be in only one list at a time.
struct node_list {
    instance_node* head = nullptr;
    instance_node* tail = nullptr;
    uint32_t count = 0;
};

struct world_tables {
    const void* set_data[kSetSlots] = {};
    // The current handle word of each slot. It outlives the set, so that the next registration can
    // advance its generation.
    uint32_t stored[kSetSlots] = {};
    uint32_t live = 0;  // bit i: slot i holds a switched-on set
    set_bounds bounds[kSetSlots] = {};
    // Buffers loaded by load_set, which the world must release; null for sets whose memory belongs
    // to the caller of register_set.
    vqd::csl_buffer* owned[kSetSlots] = {};
    instance_node nodes[kInstanceNodes];
    node_list active;
    node_list free_nodes;
    uint8_t* block = nullptr;
    uint32_t records = 0;
    uint8_t* tail = nullptr;

    // Nodes start with identity matrices and an invalid target, the sign of an unused node. They
    // are in neither list yet.
    world_tables() {
        for (int i = 0; i < kInstanceNodes; ++i) {
            instance_node& n = nodes[i];
            n.previous = n.next = nullptr;
            for (int r = 0; r < 4; ++r) {
                n.to_world[r] = vec4{r == 0 ? 1.0f : 0.0f, r == 1 ? 1.0f : 0.0f, r == 2 ? 1.0f : 0.0f, r == 3 ? 1.0f : 0.0f};
                n.to_local[r] = n.to_world[r];
            }
            n.handle = kHandleInstance | uint32_t(i) << 8;
            n.target = kInvalidHandle;
        }
    }
};

world_tables g_world;
// The thread that gave the world its scratch block; only it gathers into the record area.
std::atomic<std::thread::id> g_records_owner{};

// The node must be in this very list: its neighbours are relinked and the count lowered without a
// search.
void unlink(node_list& list, instance_node* n) {
    if (n->previous != nullptr) n->previous->next = n->next; else list.head = n->next;
    if (n->next != nullptr) n->next->previous = n->previous; else list.tail = n->previous;
    n->previous = n->next = nullptr;
    --list.count;
}

void append(node_list& list, instance_node* n) {
    n->previous = list.tail;
    n->next = nullptr;
    if (list.tail != nullptr) list.tail->next = n; else list.head = n;
    list.tail = n;
    ++list.count;
}

// Compares bits 20 to 31 only, so a handle still matches after its on/off state changed:
// 0x00100200 matches 0x00100201 but not 0x00200200.
bool generation_matches(uint32_t a, uint32_t b) { return ((a ^ b) & 0xFFF00000u) == 0; }

// Brings slot i's bit of the live mask in line with its set and its on/off state.
void note_live(int i) {
    // One bit per slot in a 32-bit mask, which limits kSetSlots to 32.
    const uint32_t bit = 1u << i;
    if (g_world.set_data[i] != nullptr && (g_world.stored[i] & kHandleOff) == 0)
        g_world.live |= bit;
    else
        g_world.live &= ~bit;
}

// The slot of a current set handle (any on/off state) holding a set, or -1.
int current_set_slot(uint32_t handle) {
    if (handle == kInvalidHandle || (handle & (kHandlePrimitive | kHandleInstance)) != 0) return -1;
    const uint32_t slot = handle_slot(handle);
    if (slot >= uint32_t(kSetSlots)) return -1;
    // Removing a set leaves its stored word alone, so its old handle keeps matching until the slot
    // is used again; the null data pointer is what rejects it meanwhile.
    if (!generation_matches(handle, g_world.stored[slot]) || g_world.set_data[slot] == nullptr) return -1;
    return int(slot);
}

instance_node* current_node(uint32_t handle) {
    if (handle == kInvalidHandle || (handle & kHandlePrimitive) != 0 || (handle & kHandleInstance) == 0) {
        return nullptr;
    }
    const uint32_t slot = handle_slot(handle);
    if (slot >= uint32_t(kInstanceNodes)) return nullptr;
    instance_node* n = &g_world.nodes[slot];
    // Instances compare the whole word, not just the generation, and a node without a target
    // counts as free.
    if (n->handle != handle || n->target == kInvalidHandle) return nullptr;
    return n;
}

// Row-vector convention: the coordinates weight rows 0 to 2 and row 3 adds the translation.
vec4 transform_point(const vec4 m[4], const vec4& p) {
    return vec4{p.x * m[0].x + p.y * m[1].x + p.z * m[2].x + m[3].x, p.x * m[0].y + p.y * m[1].y + p.z * m[2].y + m[3].y,
                p.x * m[0].z + p.y * m[1].z + p.z * m[2].z + m[3].z, 1.0f};
}

// Leaves out row 3, as a direction does not move with the position. Normals may go through it
// because the instance matrices hold a pure rotation and no scale.
vec4 transform_direction(const vec4 m[4], const vec4& d) {
    return vec4{d.x * m[0].x + d.y * m[1].x + d.z * m[2].x, d.x * m[0].y + d.y * m[1].y + d.z * m[2].y,
                d.x * m[0].z + d.y * m[1].z + d.z * m[2].z, 0.0f};
}

void merge(vec4* lo, vec4* hi, const vec4& centre, const vec4& half) {
    for (int k = 0; k < 3; ++k) {
        if (centre[k] - half[k] < (*lo)[k]) (*lo)[k] = centre[k] - half[k];
        if (centre[k] + half[k] > (*hi)[k]) (*hi)[k] = centre[k] + half[k];
    }
}

// The half extents stay in half, and the w of the centre receives the radius of the sphere around
// the box. Corners (0,0,0) and (4,6,12) give half (2,3,6) and radius 7.
set_bounds bounds_from(const vec4& lo, const vec4& hi) {
    const vec4 centre = with_w((lo + hi) * 0.5f, 0.0f);
    const vec4 half = with_w(hi - centre, 0.0f);
    return set_bounds{with_w(centre, std::sqrt(dot(half, half))), half};
}

}  // namespace collision_world
}  // namespace

// Drops all instances and resets the primitive pool, but keeps the registered sets with their
// data, generation and on/off state.
int32_t reset_world(uint32_t) {
    using namespace collision_world;
    for (int i = 0; i < kSetSlots; ++i) {
        g_world.stored[i] = (g_world.stored[i] & 0xFFF000FFu) | uint32_t(i) << 8;
        note_live(i);
    }
    init_primitive_pool();
    // Both lists are emptied at once instead of unlinking node by node; append then overwrites
    // each node's links.
    g_world.active = node_list{};
    g_world.free_nodes = node_list{};
    for (int i = 0; i < kInstanceNodes; ++i) {
        instance_node& n = g_world.nodes[i];
        n.handle = (n.handle & 0xFFF000FFu) | uint32_t(i) << 8;
        n.target = kInvalidHandle;
        append(g_world.free_nodes, &n);
    }
    return 0;
}

int32_t init_world(void* block, uint32_t size) {
    using namespace collision_world;
    // At least one record and the tail must fit.
    if (reinterpret_cast<uintptr_t>(block) % 128 != 0 || size < kScratchTailSize + kScratchRecordSize) return kWorldFail;
    const uint32_t records = (size - kScratchTailSize) / kScratchRecordSize;
    g_world.block = static_cast<uint8_t*>(block);
    g_world.records = records;
    // The tail begins after the last whole record, so bytes too few for another record end up
    // behind the tail's own size.
    g_world.tail = g_world.block + records * kScratchRecordSize;
    // Published last, with release order, so a thread that sees its id through the acquire load in
    // world_records_belong_to_caller also sees the fields set above.
    g_records_owner.store(std::this_thread::get_id(), std::memory_order_release);
    return 0;
}

int32_t shutdown_world() {
    using namespace collision_world;
    g_world.block = nullptr;
    g_world.records = 0;
    g_world.tail = nullptr;
    // A default id equals that of no running thread, so from here on the records belong to nobody.
    g_records_owner.store(std::thread::id{}, std::memory_order_release);
    for (int i = 0; i < kSetSlots; ++i) {
        // Sets registered from the caller's own memory are passed over and stay registered.
        if (g_world.owned[i] == nullptr) continue;
        vqd::csl_buffer* owned = g_world.owned[i];
        // The table forgets the set before its buffer is released, so no entry is left pointing at
        // released memory.
        g_world.owned[i] = nullptr;
        g_world.set_data[i] = nullptr;
        note_live(i);
        g_world.bounds[i] = set_bounds{};
        vqd::csl_buffer_release(owned);
    }
    return 0;
}

bool world_records_belong_to_caller() {
    return collision_world::g_records_owner.load(std::memory_order_acquire) == std::this_thread::get_id();
}

// Returns null with a count of 0 before init_world and after shutdown_world.
uint8_t* world_records(uint32_t* count) {
    if (count != nullptr) *count = collision_world::g_world.records;
    return collision_world::g_world.block;
}

uint8_t* world_scratch_tail() { return collision_world::g_world.tail; }

// The block is used in place and not copied, so it must stay valid and unmoved until the set is
// removed.
uint32_t register_set(void* data, uint32_t size) {
    using namespace collision_world;
    // Only negative results are failures; 1 reports a block that was swapped.
    if (prepare_set(data, size) < 0) return kInvalidHandle;
    int slot = -1;
    for (int i = 0; i < kSetSlots; ++i) {
        if (g_world.set_data[i] == nullptr) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return kInvalidHandle;
    uint32_t& word = g_world.stored[slot];
    // The new generation makes handles of the slot's former set stale, and clearing the low byte
    // switches the new set on.
    word = next_generation(word) & ~0xFFu;
    g_world.set_data[slot] = data;
    note_live(slot);

    const set_header* h = set_header_of(data);
    // The limits start inverted, so the first vertex replaces both of them.
    vec4 lo{kFloatMax, kFloatMax, kFloatMax, 0.0f}, hi{-kFloatMax, -kFloatMax, -kFloatMax, 0.0f};
    if (h->version < kSetVersionCurrent) {
        for (uint32_t i = 0; i < h->vertex_count; ++i) {
            const float* v = set_vertex_at(data, i);
            for (int k = 0; k < 3; ++k) {
                if (v[k] < lo[k]) lo[k] = v[k];
                if (v[k] > hi[k]) hi[k] = v[k];
            }
        }
    } else {
        // Current-version sets carry their minimum and maximum corners as the last two vertices,
        // which spares the scan.
        const float* a = set_vertex_at(data, h->vertex_count - 2);
        const float* b = set_vertex_at(data, h->vertex_count - 1);
        lo = vec4{a[0], a[1], a[2], 0.0f};
        hi = vec4{b[0], b[1], b[2], 0.0f};
    }
    g_world.bounds[slot] = bounds_from(lo, hi);
    return word;
}

// The buffer belongs to this function until registration succeeds. On failure it is released here;
// on success it is noted in owned, and remove or shutdown_world releases it.
uint32_t load_set(const char* path) {
    using namespace collision_world;
    vqd::csl_buffer* buffer = vqd::csl_buffer_load(path, 1, &vqd::g_library_context->default_allocator);
    if (buffer == nullptr) return kInvalidHandle;
    const uint32_t handle = buffer->data != nullptr ? register_set(buffer->data, buffer->size) : kInvalidHandle;
    if (handle == kInvalidHandle) {
        vqd::csl_buffer_release(buffer);
        return kInvalidHandle;
    }
    g_world.owned[handle_slot(handle)] = buffer;
    return handle;
}

void set_active(uint32_t handle, int on) {
    using namespace collision_world;
    if (handle == kInvalidHandle) return;
    if (handle & kHandlePrimitive) {
        set_primitive_active(handle, on);
        return;
    }
    // Instances have no switch of their own here, so the call does nothing for them.
    if (handle & kHandleInstance) return;
    const uint32_t slot = handle_slot(handle);
    if (slot >= uint32_t(kSetSlots) || !generation_matches(handle, g_world.stored[slot])) return;
    // Rewrites only the low byte. Slot and generation stay, so the handle the caller holds remains
    // usable.
    g_world.stored[slot] = (g_world.stored[slot] & ~0xFFu) | (on ? 0u : kHandleOff);
    note_live(int(slot));
}

void remove(uint32_t handle) {
    using namespace collision_world;
    if (handle == kInvalidHandle) return;
    if (handle & kHandlePrimitive) {
        remove_primitive(handle);
        return;
    }
    if (handle & kHandleInstance) {
        remove_instance(handle);
        return;
    }
    const uint32_t slot = handle_slot(handle);
    if (slot >= uint32_t(kSetSlots) || !generation_matches(handle, g_world.stored[slot])) return;
    g_world.set_data[slot] = nullptr;
    // Called once the data pointer is null, which clears the slot's live bit whatever the on/off
    // state.
    note_live(int(slot));
    g_world.bounds[slot] = set_bounds{};
    if (vqd::csl_buffer* owned = g_world.owned[slot]) {
        g_world.owned[slot] = nullptr;
        vqd::csl_buffer_release(owned);
    }
}

uint32_t add_instance(uint32_t target, const vec4& position, const vec4& rotation) {
    using namespace collision_world;
    // An instance may refer to a set or a primitive but not to another instance. Whether the
    // target still exists is not tested here but when the instance is used.
    if (target == kInvalidHandle || ((target & kHandleInstance) != 0 && (target & kHandlePrimitive) == 0)) {
        return kInvalidHandle;
    }
    // Nodes are taken from the head and returned at the tail, so a freed node is reused only after
    // all the others that were free before it.
    instance_node* n = g_world.free_nodes.head;
    if (n == nullptr) return kInvalidHandle;
    unlink(g_world.free_nodes, n);
    append(g_world.active, n);
    const float q[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    float r[4][4];
    vqd::MatrixFromQuat(r, q);
    for (int i = 0; i < 3; ++i) n->to_world[i] = vec4{r[i][0], r[i][1], r[i][2], 0.0f};
    n->to_world[3] = vec4{position.x, position.y, position.z, 1.0f};
    // Needs all four rows of to_world, so it follows the translation.
    InvertMatrix44(n->to_local, n->to_world);
    n->handle &= ~kHandleOff;
    n->target = target;
    return n->handle;
}

void remove_instance(uint32_t handle) {
    using namespace collision_world;
    instance_node* n = current_node(handle);
    if (n == nullptr) return;
    unlink(g_world.active, n);
    append(g_world.free_nodes, n);
    // The generation moves on at removal, so the old handle fails the comparison in current_node
    // even after the node is reused.
    n->handle = next_generation(n->handle);
    n->target = kInvalidHandle;
}

// Switched-on sets count with the cube of their root cell, instances with the stored box of their
// set turned into world space. An instance counts even if its set is switched off, since
// current_set_slot ignores that state.
int32_t world_bounds(set_bounds* out) {
    using namespace collision_world;
    vec4 lo{kFloatMax, kFloatMax, kFloatMax, 0.0f}, hi{-kFloatMax, -kFloatMax, -kFloatMax, 0.0f};
    bool any = false;
    for (int i = 0; i < kSetSlots; ++i) {
        if (g_world.set_data[i] == nullptr || (g_world.stored[i] & kHandleOff) != 0) continue;
        const set_cell* root = set_cell_at(g_world.set_data[i], 1);
        const vec4 centre{root->centre[0], root->centre[1], root->centre[2], 0.0f};
        merge(&lo, &hi, centre, splat(root->half));
        any = true;
    }
    for (instance_node* n = g_world.active.head; n != nullptr; n = n->next) {
        const int slot = current_set_slot(n->target);
        if (slot < 0) continue;  // only instances of a current set have bounds
        const vec4 q = normalize_quat(QuatFromMatrix(n->to_world));
        const rotation3 r = rotation_from_quat(q);
        const set_bounds& b = g_world.bounds[slot];
        vec4 half{0.0f, 0.0f, 0.0f, 0.0f};
        // Absolute rotation entries give the half extents of the upright box that encloses the
        // turned one.
        for (int k = 0; k < 3; ++k) half[k] = dot(abs3(r.row[k]), b.half);
        merge(&lo, &hi, transform_point(n->to_world, b.centre), half);
        any = true;
    }
    *out = bounds_from(lo, hi);
    // The output is written in either case, but holds no usable box when nothing was merged, so
    // the result must be checked.
    return any ? 0 : kWorldFail;
}

int32_t handle_bounds(set_bounds* out, uint32_t handle) {
    using namespace collision_world;
    if (handle == kInvalidHandle || (handle & kHandlePrimitive) != 0) return kWorldFail;
    if (handle & kHandleInstance) {
        const instance_node* n = current_node(handle);
        if (n == nullptr) return kWorldFail;
        const int slot = current_set_slot(n->target);
        if (slot < 0) return kWorldFail;
        const set_bounds& b = g_world.bounds[slot];
        vec4 half{0.0f, 0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 3; ++k) {
            // Sums the absolute contributions of the three box axes to world axis k. With a
            // quarter turn about Z, half extents (1,2,3) become (2,1,3). The sphere radius is
            // passed on unchanged, as a rotation and a shift do not alter it.
            half[k] = std::fabs(n->to_world[0][k]) * b.half.x + std::fabs(n->to_world[1][k]) * b.half.y +
                      std::fabs(n->to_world[2][k]) * b.half.z;
        }
        *out = set_bounds{with_w(transform_point(n->to_world, b.centre), b.centre.w), half};
        return 0;
    }
    const int slot = current_set_slot(handle);
    if (slot < 0) return kWorldFail;
    *out = g_world.bounds[slot];
    return 0;
}

void transform_hit(hit_result* dst, const instance_node* node, const hit_result* src) {
    using namespace collision_world;
    // Working from a copy lets dst and src be the same record.
    const hit_result s = *src;
    dst->point = transform_point(node->to_world, s.point);
    dst->position = transform_point(node->to_world, s.position);
    dst->normal = transform_direction(node->to_world, s.normal);
    dst->flags = s.flags;
    // The matrix is rigid, so lengths measured in the instance's space hold in the world too.
    dst->distance = s.distance;
    dst->polygon = s.polygon;
    dst->attribute = s.attribute;
    // The hit then names the instance instead of the set or primitive it refers to.
    dst->handle = node->handle;
}

// Also returns sets that are switched off; a caller that cares must test the state itself.
const void* set_of_handle(uint32_t handle) {
    const int slot = collision_world::current_set_slot(handle);
    return slot < 0 ? nullptr : collision_world::g_world.set_data[slot];
}

const void* set_slot_data(int slot, uint32_t* stored_word) {
    if (slot < 0 || slot >= kSetSlots) return nullptr;
    // Written for an empty slot too, where the word still belongs to the last set held there.
    if (stored_word != nullptr) *stored_word = collision_world::g_world.stored[slot];
    return collision_world::g_world.set_data[slot];
}

uint32_t live_set_slots() { return collision_world::g_world.live; }

const instance_node* instance_of_handle(uint32_t handle) { return collision_world::current_node(handle); }

// The head of the active list, in order of addition; null when there are no instances. Follow next
// to walk it, and fetch next before removing a node, because unlink clears the links.
const instance_node* first_instance() { return collision_world::g_world.active.head; }

// Does no range check: the slot must lie in 0 to kSetSlots - 1. A removed set's entry is all zero.
const set_bounds& set_slot_bounds(int slot) { return collision_world::g_world.bounds[slot]; }

}  // namespace ct
