/*
 * Turns the work record a pair routine has filled into finished buffer entries. A single contact
 * goes through finish_single_contact, which sets direction flags, combines the material and then
 * appends a copy. A manifold's entries are already in the buffer, so finish_manifold patches that
 * range in place. Both paths use combine_material, which replaces the material address in the work
 * record, so material_a has to be set again before the same record serves another pair.
 */
#include "engine/physics/contact_finish.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/physics/physics_scene.h"
#include "engine/physics/rigid_body.h"
#include "engine/system/debug_output.h"

namespace vqd {

namespace {
namespace contact_finish_detail {

// Both bits have to be set; one alone does not make the body count as slow.
bool is_slow(const cphys_shape* s) { return (s->flags & (kBodySlow | kBodySlowTurning)) == (kBodySlow | kBodySlowTurning); }

// The square root of a product through its reciprocal root (p x 1/sqrt(p)); 0 unless the product is
// positive, so no NaN comes out of a zero or negative friction. The reciprocal root is computed in
// software, so the result has the same bits on every processor.
float friction_root(float product) {
    // The negated test makes a NaN product return 0 as well.
    if (!(product > 0.0f)) return 0.0f;
    return product * (1.0f / std::sqrt(product));
}

std::atomic<bool> g_full_reported{false};

}  // namespace contact_finish_detail
}  // namespace

vec4 shape_position(const cphys_shape* s) {
    if (s == nullptr) return vec4{0, 0, 0, 0};
    switch (s->kind_class()) {
        case kClassRigid: return zero_w(static_cast<const cphys_rigid_dynamic*>(s)->position);
        case kClassKinematicPrimitive:
            switch (s->kind) {
                case kShapeKinematicSphere: return zero_w(static_cast<const cphys_kinematic_sphere*>(s)->geometry.centre);
                case kShapeKinematicBox: return zero_w(static_cast<const cphys_kinematic_box*>(s)->geometry.centre);
                case kShapeKinematicCapsule: return zero_w(static_cast<const cphys_kinematic_capsule*>(s)->geometry.centre);
                default: return vec4{0, 0, 0, 0};
            }
        default: return vec4{0, 0, 0, 0};
    }
}

void combine_material(cphys_contact& work) {
    using namespace contact_finish_detail;
    const cphys_shape* a = work.shape_a;
    const cphys_shape* b = work.shape_b;
    const uint32_t other = kClassStatic | kClassKinematicPrimitive;
    float bounce = 1.0f, friction = 0.0f;
    // Combining the kinds with OR sends the pair to the second branch as soon as either shape is
    // static or a kinematic primitive. Restitutions of 0.2 and 0.6 give a bounce of 1.4; frictions
    // of 0.5 on both sides give 0.5, or 0.75 when both bodies are slow.
    if (a != nullptr && b != nullptr && ((a->kind | b->kind) & other) == 0) {
        const vec4 ma = work.material_a.address ? *work.material_a.address : a->material;
        const vec4 mb = work.material_b ? *work.material_b : b->material;
        bounce = (ma.x + mb.x) * 0.5f + 1.0f;
        friction = friction_root(ma.y * mb.y);
        if (is_slow(a) && is_slow(b)) friction *= 1.5f;
    } else if (a != nullptr && b != nullptr) {
        const bool a_rigid = (a->kind & kClassRigid) != 0;
        const cphys_shape* r = a_rigid ? a : b;
        const cphys_shape* t = a_rigid ? b : a;
        // Only the rigid side can override its material through the work record; the other side is
        // read from the shape itself. A slow rigid body takes the z component of that material
        // where others take y.
        const vec4* rm = a_rigid ? work.material_a.address : work.material_b;
        const vec4 mr = rm ? *rm : r->material;
        const vec4& mt = t->material;
        bounce = (mr.x + mt.x) * 0.5f + 1.0f;
        friction = friction_root(mr.y * (is_slow(r) ? mt.z : mt.y));
    }
    // Written last because both branches read material_a.address, which this result replaces.
    work.material_a.combined.bounce = bounce;
    work.material_a.combined.friction = friction;
}

void set_direction_flags(cphys_contact& work, const cphys_shape* a, const cphys_shape* b) {
    const vec4 d = shape_position(b) - shape_position(a);
    // Coinciding positions have no direction, and the division by length3(d) below would be by
    // zero.
    if (near_zero3(d, kPhysTiny)) return;
    if (work.scene == nullptr) return;
    const float g = ct::dot(d, work.scene->gravity_dir) / length3(d);
    // With a gravity_dir of unit length, g is the cosine of the angle to gravity: an offset of 3
    // along gravity and 4 across it gives 0.6 and so kContactBelow. The negated comparison also
    // drops a NaN.
    if (!(std::fabs(g) > kDirectionThreshold)) return;
    work.contact_flags |= g > 0.0f ? kContactBelow : kContactAbove;
}

cphys_contact* append_contact(cphys_contact_buffer& out, const cphys_contact& c) {
    cphys_contact* slot = out.append(c);
    // exchange returns the previous value, so only the first failed append prints, even when
    // several threads meet a full buffer at once.
    if (slot == nullptr && !contact_finish_detail::g_full_reported.exchange(true))
        debug_print("physics: contact buffer full (%llu entries); further contacts of the sub-step are dropped\n",
                    static_cast<unsigned long long>(out.capacity));
    return slot;
}

void set_manifold_weights(cphys_contact_buffer& out, uint64_t first, uint64_t end) {
    if (end <= first || end > out.count) return;
    // Four entries get 0.25 each, so the weights of a manifold sum to 1 however many points it
    // has.
    const float w = 1.0f / float(end - first);
    for (uint64_t i = first; i < end; ++i) out.entries[i].set_weight(w);
}

void set_manifold_direction_flags(cphys_contact& work, cphys_contact_buffer& out, uint64_t first, uint64_t end) {
    (void)work;
    if (end <= first || end > out.count) return;
    cphys_contact& head = out.entries[first];
    set_direction_flags(head, head.shape_a, head.shape_b);
    const uint32_t m = head.contact_flags & (kContactBelow | kContactAbove);
    if (m == 0) return;
    // Below and above trade places for an entry whose shape_a is not the head's, because the flags
    // describe B as seen from A.
    const uint32_t swapped = ((m & kContactBelow) ? kContactAbove : 0u) | ((m & kContactAbove) ? kContactBelow : 0u);
    for (uint64_t i = first + 1; i < end; ++i) {
        cphys_contact& e = out.entries[i];
        e.contact_flags |= e.shape_a == head.shape_a ? m : swapped;
    }
}

void stamp_material(cphys_contact& work, cphys_contact_buffer& out, uint64_t first, uint64_t end) {
    if (end <= first || end > out.count) return;
    combine_material(work);
    for (uint64_t i = first; i < end; ++i) out.entries[i].material_a = work.material_a;
}

void fill_contact(cphys_contact& work, const vec4& normal, const vec4& point_a, cphys_shape* a, const vec4& point_b,
                  cphys_shape* b) {
    work.normal = vec4{normal.x, normal.y, normal.z, 1.0f};
    work.point_a = point_a;
    work.shape_a = a;
    work.point_b = point_b;
    work.shape_b = b;
    work.contact_flags &= ~(kContactBelow | kContactAbove);
}

int finish_single_contact(cphys_contact& work, cphys_contact_buffer& out) {
    set_direction_flags(work, work.shape_a, work.shape_b);
    // Has to come before the append, which stores a copy of the record as it is at that moment.
    combine_material(work);
    return append_contact(out, work) != nullptr ? 1 : 0;
}

int finish_manifold(cphys_contact& work, cphys_contact_buffer& out, uint64_t first, cphys_shape* a, cphys_shape* b) {
    const uint64_t end = out.count;
    if (end <= first) return 0;
    // Entries stored with the shapes exchanged leave the work record so; the material is combined in the
    // routine's own order, the one its material words were set for.
    work.shape_a = a;
    work.shape_b = b;
    // A lone entry keeps the weight it was stored with.
    if (end - first > 1) set_manifold_weights(out, first, end);
    set_manifold_direction_flags(work, out, first, end);
    stamp_material(work, out, first, end);
    return int(end - first);
}

}  // namespace vqd
