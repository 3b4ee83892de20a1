// Run-time collision primitives: quadrangles, axis-aligned boxes, oriented boxes and spheres that game
// code places, in one fixed pool of 1024 slots addressed by primitive handles (flag 0x40). Each slot is in
// one of three lists (active, inactive, free); each kind answers the four query shapes through its
// virtual operations (primitive_hits.cpp).
#pragma once

#include <cstdint>

#include "engine/collision/hit_result.h"
#include "engine/collision/shape_records.h"

namespace ct {

constexpr uint32_t kPrimitivePoolSize = 1024;
constexpr uint32_t kPrimitiveStateFree = 1;
constexpr uint32_t kPrimitiveStateActive = 2;

enum primitive_kind : uint32_t {
    kPrimitiveQuadrangle = 0,
    kPrimitiveAabox = 1,
    kPrimitiveOrbox = 2,
    kPrimitiveSphere = 3,
    kPrimitiveFree = 4,
};

// The pool slot's object. The pool owns the memory: an object is never destroyed, only replaced.
class ct_primitive {
public:
    virtual ~ct_primitive() = default;
    // Each fills the hit record and returns 1 on a hit, else 0.
    virtual int cast_ray(hit_result* hit, const ray& r) const = 0;
    virtual int cast_segment(hit_result* hit, const segment& s) const = 0;
    virtual int overlap_sphere(hit_result* hit, const sphere& s) const = 0;
    virtual int sweep_sphere(hit_result* hit, const moving_sphere& s) const = 0;
    virtual void draw_debug() const = 0;

    ct_primitive* previous = nullptr;
    ct_primitive* next = nullptr;
    uint32_t handle = 0;
    uint32_t mask = 0xFFFFFFFF;
    uint32_t attribute = 0;
    uint32_t kind = kPrimitiveFree;
    uint32_t state = kPrimitiveStateFree;  // bit 0 free, bit 1 active; quadrangles keep a tag in bits 28-31
    union {
        quadrangle quad;
        aabox box;
        orbox obox;
        sphere ball;
    } shape{};

protected:
    ct_primitive() = default;
    // Fills the fields every hit of this primitive carries.
    void fill_hit(hit_result* hit, uint32_t flags) const;
};

class ct_primitive_quadrangle final : public ct_primitive {
public:
    int cast_ray(hit_result* hit, const ray& r) const override;
    int cast_segment(hit_result* hit, const segment& s) const override;
    int overlap_sphere(hit_result* hit, const sphere& s) const override;
    int sweep_sphere(hit_result* hit, const moving_sphere& s) const override;
    void draw_debug() const override;
};

class ct_primitive_aabox final : public ct_primitive {
public:
    int cast_ray(hit_result* hit, const ray& r) const override;
    int cast_segment(hit_result* hit, const segment& s) const override;
    int overlap_sphere(hit_result* hit, const sphere& s) const override;
    int sweep_sphere(hit_result* hit, const moving_sphere& s) const override;
    void draw_debug() const override;
};

class ct_primitive_orbox final : public ct_primitive {
public:
    int cast_ray(hit_result* hit, const ray& r) const override;
    int cast_segment(hit_result* hit, const segment& s) const override;
    int overlap_sphere(hit_result* hit, const sphere& s) const override;
    int sweep_sphere(hit_result* hit, const moving_sphere& s) const override;
    void draw_debug() const override;
};

class ct_primitive_sphere final : public ct_primitive {
public:
    int cast_ray(hit_result* hit, const ray& r) const override;
    int cast_segment(hit_result* hit, const segment& s) const override;
    int overlap_sphere(hit_result* hit, const sphere& s) const override;
    int sweep_sphere(hit_result* hit, const moving_sphere& s) const override;
    void draw_debug() const override;
};

// A free slot: answers nothing.
class ct_primitive_free final : public ct_primitive {
public:
    int cast_ray(hit_result*, const ray&) const override { return 0; }
    int cast_segment(hit_result*, const segment&) const override { return 0; }
    int overlap_sphere(hit_result*, const sphere&) const override { return 0; }
    int sweep_sphere(hit_result*, const moving_sphere&) const override { return 0; }
    void draw_debug() const override {}
};

// Adders: the new handle, or kInvalidHandle (0xFFFFFFFF) when all 1024 slots are taken. A new primitive
// is active at once. The quadrangle's tag is an already shifted value ORed into state bits 28-31.
uint32_t add_aabox(const aabox& box, uint32_t attribute, uint32_t mask);
uint32_t add_orbox(const orbox& box, uint32_t attribute, uint32_t mask);
uint32_t add_quadrangle(const quadrangle& quad, uint32_t attribute, uint32_t mask, uint32_t tag);
uint32_t add_sphere(const vec4& sphere, uint32_t attribute, uint32_t mask);
// Frees the primitive of a current handle.
void remove_primitive(uint32_t handle);
// Moves the primitive to the active (on nonzero) or inactive list: 0 when it moved; nonzero otherwise.
uint32_t set_primitive_active(uint32_t handle, int on);
// The primitive of a current handle when it is active, else null.
const ct_primitive* find_primitive(uint32_t handle);
// The pool slot of a current primitive handle, whatever its state; the shape record of a current
// primitive of that kind; null otherwise.
const ct_primitive* lookup_primitive(uint32_t handle);
const quadrangle* get_quadrangle(uint32_t handle);
const aabox* get_aabox(uint32_t handle);
const orbox* get_orbox(uint32_t handle);
const sphere* get_sphere(uint32_t handle);

// Puts every slot on the free list with generation 0 (called by reset_world).
void init_primitive_pool();
// One slot record into the free state, lists untouched.
void reset_primitive_slot(ct_primitive* slot, uint32_t index);

// The object in pool slot i, and the list counts (active, inactive, free).
ct_primitive* primitive_slot(uint32_t index);
void primitive_counts(uint32_t* active, uint32_t* inactive, uint32_t* free_count);
// The head of the active list (follow `next`), for walks in list order.
const ct_primitive* first_active_primitive();

}  // namespace ct
