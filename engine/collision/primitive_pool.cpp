/*
 * Keeps collision primitives in a fixed set of slots and hands them out by handle. A slot sits in
 * one of three linked lists, active, inactive or free, and its state bits must agree with the
 * list. Adding takes the oldest free slot, rebuilds its object in place as the wanted kind, stores
 * the shape, writes the slot's bounds entry and marks the tree dirty; removing undoes this.
 * init_primitive_pool must run first, since until then the free list is empty and every add
 * returns kInvalidHandle.
 */
#include "engine/collision/primitive_pool.h"

#include <cmath>
#include <new>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_tree.h"
#include "engine/collision/shape_math.h"

namespace ct {

namespace {
namespace primitive_pool {

// The kinds are built in storage sized for the base, so a derived kind must not add data of its
// own.
static_assert(sizeof(ct_primitive_quadrangle) == sizeof(ct_primitive) &&
              sizeof(ct_primitive_sphere) == sizeof(ct_primitive) && sizeof(ct_primitive_free) == sizeof(ct_primitive));

struct slot_storage {
    alignas(ct_primitive) unsigned char bytes[sizeof(ct_primitive)];
};

struct slot_list {
    ct_primitive* head = nullptr;
    ct_primitive* tail = nullptr;
    uint32_t count = 0;
};

struct pool_tables {
    slot_storage storage[kPrimitivePoolSize];
    ct_primitive* objects[kPrimitivePoolSize];
    slot_list active, inactive, free_slots;

    // Gives every slot a valid object and handle but links none of them into a list. The slot
    // index starts at bit 8 of the handle, so slot 5 gets 0x500 with kHandlePrimitive set.
    pool_tables() {
        for (uint32_t i = 0; i < kPrimitivePoolSize; ++i) {
            objects[i] = new (storage[i].bytes) ct_primitive_free();
            objects[i]->handle = i << 8 | kHandlePrimitive;
        }
    }
};

pool_tables g_pool;

// p must be in the given list: the wrong one would get its head, tail or count changed for an
// element it does not hold.
void unlink(slot_list& list, ct_primitive* p) {
    if (p->previous != nullptr) p->previous->next = p->next; else list.head = p->next;
    if (p->next != nullptr) p->next->previous = p->previous; else list.tail = p->previous;
    p->previous = p->next = nullptr;
    --list.count;
}

// p must already be unlinked, as its old links are overwritten. Freed slots join at the tail and
// are taken from the head, so a slot just freed is reused last.
void append(slot_list& list, ct_primitive* p) {
    p->previous = list.tail;
    p->next = nullptr;
    if (list.tail != nullptr) list.tail->next = p; else list.head = p;
    list.tail = p;
    ++list.count;
}

// Replaces the slot's object by kind T, keeping the base fields.
template <typename T>
ct_primitive* become(uint32_t index) {
    // The new object is built over the same bytes, so the fields to keep are copied out first.
    // Kind and shape are not carried over; the caller sets them. Use the returned pointer
    // afterwards, not the old one.
    ct_primitive* old = g_pool.objects[index];
    ct_primitive* previous = old->previous;
    ct_primitive* next = old->next;
    const uint32_t handle = old->handle, mask = old->mask, attribute = old->attribute, state = old->state;
    ct_primitive* p = new (g_pool.storage[index].bytes) T();
    p->previous = previous;
    p->next = next;
    p->handle = handle;
    p->mask = mask;
    p->attribute = attribute;
    p->state = state;
    g_pool.objects[index] = p;
    // The list neighbours point at the same address, which now holds the new object.
    return p;
}

uint32_t index_of(const ct_primitive* p) { return handle_slot(p->handle); }

// Steps 1-2 of every adder: the oldest free slot, taken and made active. Null when the pool is empty.
ct_primitive* take_slot(uint32_t attribute, uint32_t mask) {
    ct_primitive* p = g_pool.free_slots.head;
    if (p == nullptr) return nullptr;
    p->mask = mask;
    p->attribute = attribute;
    unlink(g_pool.free_slots, p);
    // The generation steps when a slot is taken, not when it is freed. Older handles to the slot
    // stop matching here, while a removed handle still matches until the slot is reused.
    p->handle = next_generation(p->handle);
    p->state = (p->state & ~kPrimitiveStateFree) | kPrimitiveStateActive;
    append(g_pool.active, p);
    return p;
}

// The w of the second vector carries the leaf value as raw bits, copied rather than converted so
// that it stays exact: slot 5 stores 5 << 2 | 1 = 21. The low bit makes it nonzero even for slot
// 0, as zero is what an empty slot holds.
void set_bounds_entry(uint32_t index, const vec4& centre, float radius, const vec4& half) {
    primitive_bounds[index][0] = with_w(centre, radius);
    primitive_bounds[index][1] = with_w(half, 0.0f);
    const uint32_t leaf = index << 2 | 1;
    float leaf_bits;
    static_assert(sizeof leaf_bits == sizeof leaf);
    __builtin_memcpy(&leaf_bits, &leaf, 4);
    primitive_bounds[index][1].w = leaf_bits;
}

// Slot of a handle that equals the handle stored in its slot, or null.
ct_primitive* current(uint32_t handle) {
    // The whole handle is compared, generation included, so a stale handle gives null. A free slot
    // can still be returned, so callers that need a live primitive must check state or kind.
    if (handle == kInvalidHandle || (handle & kHandlePrimitive) == 0) return nullptr;
    const uint32_t index = handle_slot(handle);
    if (index >= kPrimitivePoolSize) return nullptr;
    ct_primitive* p = g_pool.objects[index];
    return p->handle == handle ? p : nullptr;
}

// Must follow become, which leaves the kind unset. The tree is only marked here, not rebuilt.
template <typename T>
uint32_t finish_add(ct_primitive* taken, const vec4& centre, float radius, const vec4& half, uint32_t kind) {
    const uint32_t index = index_of(taken);
    ct_primitive* p = g_pool.objects[index];
    p->kind = kind;
    set_bounds_entry(index, centre, radius, half);
    mark_primitive_tree_dirty();
    return p->handle;
}

}  // namespace primitive_pool
}  // namespace

ct_primitive* primitive_slot(uint32_t index) {
    return index < kPrimitivePoolSize ? primitive_pool::g_pool.objects[index] : nullptr;
}

const ct_primitive* first_active_primitive() { return primitive_pool::g_pool.active.head; }

void primitive_counts(uint32_t* active, uint32_t* inactive, uint32_t* free_count) {
    using primitive_pool::g_pool;
    if (active != nullptr) *active = g_pool.active.count;
    if (inactive != nullptr) *inactive = g_pool.inactive.count;
    if (free_count != nullptr) *free_count = g_pool.free_slots.count;
}

// The generation restarts as well, so handles must not be kept across a reset.
void reset_primitive_slot(ct_primitive* slot, uint32_t index) {
    slot->previous = slot->next = nullptr;
    slot->handle = index << 8 | kHandlePrimitive;
    slot->mask = 0xFFFFFFFF;
    slot->attribute = 0;
    slot->kind = kPrimitiveFree;
    slot->state = kPrimitiveStateFree;
}

// The lists are emptied first, and each slot's links are cleared before it is appended, since
// become carries the old ones over. Slots are linked in index order, so the first add takes slot
// 0.
void init_primitive_pool() {
    using namespace primitive_pool;
    g_pool.active = slot_list{};
    g_pool.inactive = slot_list{};
    g_pool.free_slots = slot_list{};
    for (uint32_t i = 0; i < kPrimitivePoolSize; ++i) {
        ct_primitive* p = become<ct_primitive_free>(i);
        reset_primitive_slot(p, i);
        primitive_bounds[i][0] = vec4{0.0f, 0.0f, 0.0f, 0.0f};
        primitive_bounds[i][1] = vec4{0.0f, 0.0f, 0.0f, 0.0f};
        append(g_pool.free_slots, p);
    }
    reset_primitive_tree();
}

uint32_t add_aabox(const aabox& box, uint32_t attribute, uint32_t mask) {
    using namespace primitive_pool;
    ct_primitive* taken = take_slot(attribute, mask);
    if (taken == nullptr) return kInvalidHandle;
    ct_primitive* p = become<ct_primitive_aabox>(index_of(taken));
    p->shape.box = box;
    // The bounding radius is read from the box's centre.w, so the caller must have filled it in.
    return finish_add<ct_primitive_aabox>(p, box.centre, box.centre.w, box.half, kPrimitiveAabox);
}

uint32_t add_orbox(const orbox& box, uint32_t attribute, uint32_t mask) {
    using namespace primitive_pool;
    ct_primitive* taken = take_slot(attribute, mask);
    if (taken == nullptr) return kInvalidHandle;
    ct_primitive* p = become<ct_primitive_orbox>(index_of(taken));
    p->shape.obox = box;
    const rotation3 r = rotation_from_quat(box.rotation);
    vec4 half{0.0f, 0.0f, 0.0f, 0.0f};
    // World half extents of the turned box: each axis sums the absolute share of the three box
    // axes. A unit cube half (1, 1, 1) turned 45 degrees about z gives about (1.414, 1.414, 1).
    // The radius is then taken from this enclosing box, 2.236 here, rather than from the turned
    // box itself.
    for (int k = 0; k < 3; ++k) half[k] = dot(abs3(r.row[k]), box.half);
    return finish_add<ct_primitive_orbox>(p, box.centre, std::sqrt(dot(half, half)), half, kPrimitiveOrbox);
}

uint32_t add_quadrangle(const quadrangle& quad, uint32_t attribute, uint32_t mask, uint32_t tag) {
    using namespace primitive_pool;
    ct_primitive* taken = take_slot(attribute, mask);
    if (taken == nullptr) return kInvalidHandle;
    ct_primitive* p = become<ct_primitive_quadrangle>(index_of(taken));
    p->shape.quad = quad;
    // The top four bits of state hold the tag; the lower bits, with the list flags, are kept.
    p->state = (p->state & 0x0FFFFFFFu) | (tag & 0xF0000000u);
    vec4 lo = quad.corner[0], hi = quad.corner[0];
    for (int i = 1; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) {
            if (quad.corner[i][k] < lo[k]) lo[k] = quad.corner[i][k];
            if (quad.corner[i][k] > hi[k]) hi[k] = quad.corner[i][k];
        }
    }
    // The w picked up from the first corner is cleared so that it stays out of the radius. Corners
    // spanning 4 by 3 by 0 give half (2, 1.5, 0) and radius 2.5.
    const vec4 half = with_w((hi - lo) * 0.5f, 0.0f);
    return finish_add<ct_primitive_quadrangle>(p, (lo + hi) * 0.5f, std::sqrt(dot(half, half)), half,
                                               kPrimitiveQuadrangle);
}

uint32_t add_sphere(const vec4& centre, uint32_t attribute, uint32_t mask) {
    using namespace primitive_pool;
    ct_primitive* taken = take_slot(attribute, mask);
    if (taken == nullptr) return kInvalidHandle;
    ct_primitive* p = become<ct_primitive_sphere>(index_of(taken));
    p->shape.ball = sphere{centre};
    const float r = centre.w;
    // The radius encloses the cube around the sphere, as for the other kinds: r = 2 gives about
    // 3.46.
    return finish_add<ct_primitive_sphere>(p, centre, r * std::sqrt(3.0f), splat(r), kPrimitiveSphere);
}

void remove_primitive(uint32_t handle) {
    using namespace primitive_pool;
    ct_primitive* p = current(handle);
    // A removed handle matches until its slot is reused, so the free bit is what makes a second
    // removal harmless.
    if (p == nullptr || (p->state & kPrimitiveStateFree) != 0) return;
    const uint32_t index = index_of(p);
    // Done while the state still tells which list holds the slot, and before become, which then
    // copies the cleared links.
    unlink((p->state & kPrimitiveStateActive) ? g_pool.active : g_pool.inactive, p);
    primitive_bounds[index][1].w = 0.0f;
    mark_primitive_tree_dirty();
    p = become<ct_primitive_free>(index);
    p->kind = kPrimitiveFree;
    p->state = (p->state & ~kPrimitiveStateActive) | kPrimitiveStateFree;
    append(g_pool.free_slots, p);
}

// Returns 0 when the primitive changed lists, its state when there was nothing to do, and the
// handle itself when it is stale. The bounds entry and the tree are left as they are.
uint32_t set_primitive_active(uint32_t handle, int on) {
    using namespace primitive_pool;
    ct_primitive* p = current(handle);
    if (p == nullptr) return handle;
    if (p->state & kPrimitiveStateActive) {
        if (on) return p->state;
        p->state &= ~kPrimitiveStateActive;
        unlink(g_pool.active, p);
        append(g_pool.inactive, p);
        return 0;
    }
    if ((p->state & kPrimitiveStateFree) != 0 || !on) return p->state;
    p->state |= kPrimitiveStateActive;
    unlink(g_pool.inactive, p);
    append(g_pool.active, p);
    return 0;
}

// Finds active primitives only. lookup_primitive also returns inactive ones, and a removed one
// until its slot is taken again.
const ct_primitive* find_primitive(uint32_t handle) {
    const ct_primitive* p = primitive_pool::current(handle);
    return p != nullptr && (p->state & kPrimitiveStateActive) != 0 ? p : nullptr;
}

const ct_primitive* lookup_primitive(uint32_t handle) { return primitive_pool::current(handle); }

// The kind check guards the shape member being read; a removed slot has the free kind and gives
// null. The pointer leads into the slot, so it must not be held past the primitive's removal.
const quadrangle* get_quadrangle(uint32_t handle) {
    const ct_primitive* p = primitive_pool::current(handle);
    return p != nullptr && p->kind == kPrimitiveQuadrangle ? &p->shape.quad : nullptr;
}

const aabox* get_aabox(uint32_t handle) {
    const ct_primitive* p = primitive_pool::current(handle);
    return p != nullptr && p->kind == kPrimitiveAabox ? &p->shape.box : nullptr;
}

const orbox* get_orbox(uint32_t handle) {
    const ct_primitive* p = primitive_pool::current(handle);
    return p != nullptr && p->kind == kPrimitiveOrbox ? &p->shape.obox : nullptr;
}

const sphere* get_sphere(uint32_t handle) {
    const ct_primitive* p = primitive_pool::current(handle);
    return p != nullptr && p->kind == kPrimitiveSphere ? &p->shape.ball : nullptr;
}

}  // namespace ct
