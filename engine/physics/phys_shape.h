// The header every physics shape carries (cphys_shape), the static polygons, the kinematic primitives, and
// the records that pass between the collision pass and the contact solver: the 128-byte contact, the contact
// buffer and the fixed-capacity shape arrays of a scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/physics/phys_geometry.h"
#include "engine/physics/phys_types.h"

namespace vqd {

struct cphys_scene;

// Slot 1's flags: bit 0 frees the storage, bit 1 marks the first element of a counted array.
constexpr uint32_t kDestroyFree = 0x1;
constexpr uint32_t kDestroyArray = 0x2;

class cphys_shape {
public:
    explicit cphys_shape(uint32_t shape_kind) : kind(shape_kind) {}
    virtual ~cphys_shape() = default;
    cphys_shape(const cphys_shape&) = delete;
    cphys_shape& operator=(const cphys_shape&) = delete;

    // Slot 0: a hook with no effect.
    virtual void hook() {}
    // Slot 1: destroy. The object is taken down to the plain shape (its destructors run); with kDestroyFree
    // its storage (made with new) is freed as well. The static polygons also take kDestroyArray (below).
    virtual void destroy(uint32_t destroy_flags);

    uint32_t kind_class() const { return kind & 0xF00; }

    cphys_scene* scene = nullptr;
    uint32_t kind;
    uint32_t flags = kBodyNotBuilt;
    uint64_t spare0 = 0;
    uint32_t user_word = 0;
    uint32_t spare1 = 0;
    uint32_t collide_mask = 0xFFFFFFFFu;
    uint32_t collide_group = 0xFFFFFFFFu;
    uint32_t owner = 0;
    uint32_t spare2 = 0;
    uint32_t owner_collide_mask = 0xFFFFFFFFu;
    uint32_t owner_collide_group = 0xFFFFFFFFu;
    // Rigid body: restitution, friction, inverse mass, mass. Static: restitution, friction, slow-body friction.
    vec4 material{};
};

// Mass bookkeeping side of a body (no members of its own).
struct cphys_quantity {};

class cphys_shape_static : public cphys_shape, public cphys_quantity {
public:
    explicit cphys_shape_static(uint32_t shape_kind) : cphys_shape(shape_kind) {}
};

// Slot 1 of a static polygon, which may be the first element of a counted pool (create_static_pool):
// with kDestroyArray every element of the pool is taken down and, with kDestroyFree, the whole block is freed;
// without it the object alone is destroyed as any shape. `element` is where the polygon object starts.
void destroy_static_polygon(cphys_shape* self, void* element, uint32_t destroy_flags);

class cphys_static_plane : public cphys_shape_static, public phys::cplane {
public:
    cphys_static_plane() : cphys_shape_static(kShapeStaticPlane) {}
    void destroy(uint32_t destroy_flags) override { destroy_static_polygon(this, this, destroy_flags); }
};
class cphys_static_triangle : public cphys_shape_static, public phys::ctriangle {
public:
    cphys_static_triangle() : cphys_shape_static(kShapeStaticTriangle) {}
    void destroy(uint32_t destroy_flags) override { destroy_static_polygon(this, this, destroy_flags); }
};
class cphys_static_quad : public cphys_shape_static, public phys::cquad {
public:
    cphys_static_quad() : cphys_shape_static(kShapeStaticQuad) {}
    void destroy(uint32_t destroy_flags) override { destroy_static_polygon(this, this, destroy_flags); }
};

// A kinematic primitive: a bare header with its material, then the geometry record of its rigid kind.
template <typename Geometry, uint32_t Kind>
class cphys_kinematic_primitive : public cphys_shape {
public:
    cphys_kinematic_primitive() : cphys_shape(Kind) {}
    Geometry geometry{};
};
using cphys_kinematic_sphere = cphys_kinematic_primitive<phys::cswsphere, kShapeKinematicSphere>;
using cphys_kinematic_box = cphys_kinematic_primitive<phys::cswbox, kShapeKinematicBox>;
using cphys_kinematic_capsule = cphys_kinematic_primitive<phys::cswcapsule, kShapeKinematicCapsule>;

// The record handed to every pair routine and stored in the contact buffer: four 32-byte quarters.
struct alignas(32) cphys_contact {
    vec4 normal;  // unit, from B towards A; w is the entry's weight
    vec4 scratch;
    vec4 point_a;
    cphys_shape* shape_a;
    uint64_t spare_a;
    vec4 point_b;
    cphys_shape* shape_b;
    uint64_t spare_b;
    // On entry to a pair routine the address of A's material; after material combination bounce and friction.
    union material_word {
        const vec4* address;
        struct {
            float bounce;
            float friction;
        } combined;
    } material_a;
    uint32_t contact_flags;
    uint32_t spare_flags;
    const vec4* material_b;
    cphys_scene* scene;

    float weight() const { return normal.w; }
    void set_weight(float w) { normal.w = w; }
};
static_assert(sizeof(cphys_contact) == 128);

// Negates the normal, exchanges the A and B quarters and the below/above bits.
void flip_contact(cphys_contact& c);

// The contact entries of one scene and sub-step; appends past the capacity are refused.
struct cphys_contact_buffer {
    void* lead = nullptr;
    cphys_contact* entries = nullptr;
    uint64_t count = 0;
    uint64_t capacity = 0;

    // Copies the record in as the next entry and returns it, or null when the buffer is full.
    cphys_contact* append(const cphys_contact& c);
};

struct cphys_shape_array {
    void* lead = nullptr;
    cphys_shape** items = nullptr;
    uint64_t count = 0;
    uint64_t capacity = 0;

    // False (nothing stored) when the array is full.
    bool push(cphys_shape* s);
};

// The five list fields of a scene, in order, whose address collide receives.
struct cphys_collide_lists {
    cphys_shape_array* bodies = nullptr;
    cphys_shape_array* statics = nullptr;
    cphys_shape_array* kinematics = nullptr;
    cphys_shape_array* extra = nullptr;
    cphys_contact_buffer* contacts = nullptr;
};

// A counted array of static polygons (the world pools): one block holding the count word, a second header
// word (the element size) and the elements. destroy_static_pool destroys it through the first element's
// slot 1 in its array form: each element's destruction runs, then the block is freed.
template <typename T>
T* create_static_pool(uint32_t count);
template <typename T>
void destroy_static_pool(T* first);

struct static_pool_header {
    uint64_t count;
    uint64_t reserved;
};
void* static_pool_alloc(size_t bytes);
void static_pool_free(void* block);

template <typename T>
T* create_static_pool(uint32_t count) {
    static_assert(alignof(T) <= 16);
    void* block = static_pool_alloc(sizeof(static_pool_header) + sizeof(T) * size_t(count));
    if (block == nullptr) return nullptr;
    auto* header = static_cast<static_pool_header*>(block);
    header->count = count;
    header->reserved = sizeof(T);
    T* first = reinterpret_cast<T*>(header + 1);
    for (uint32_t i = 0; i < count; ++i) new (first + i) T();
    return first;
}

template <typename T>
void destroy_static_pool(T* first) {
    if (first == nullptr) return;
    first->destroy(kDestroyFree | kDestroyArray);
}

}  // namespace vqd
