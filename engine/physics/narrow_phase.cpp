/*
 * Runs the collision pass of one body and sends each accepted pair to the routine registered for
 * its two kinds. collide_body walks the later bodies, then the statics and the kinematics, and ORs
 * together what the routines return. call_pair ranks the two shapes, puts the higher rank first
 * and looks the routine up in a table built on first use. A single contact record is reused for
 * the whole pass, so whatever depends on the pair has to be set again before a call. The index
 * given must be the body's own place in the body list, or pairs are missed or met twice.
 */
#include "engine/physics/narrow_phase.h"

#include <cstring>

#include "engine/physics/pair_routines.h"
#include "engine/physics/rigid_body.h"

namespace vqd {

namespace {
namespace narrow_phase_dispatch {

narrow_phase_table make_table() {
    // Cells that are not assigned stay null. In the pair grid these are the ones whose first rank
    // is below the second, which call_pair never asks for because it orders the shapes.
    narrow_phase_table t{};
    t.pair[kRankSphere][kRankSphere] = collide_sphere_sphere;
    t.pair[kRankCapsule][kRankSphere] = collide_capsule_sphere;
    t.pair[kRankCapsule][kRankCapsule] = collide_capsule_capsule;
    t.pair[kRankBox][kRankSphere] = collide_box_sphere;
    t.pair[kRankBox][kRankCapsule] = collide_box_capsule;
    t.pair[kRankBox][kRankBox] = collide_box_box;
    t.pair[kRankConvex][kRankSphere] = collide_convex_sphere;
    t.pair[kRankConvex][kRankCapsule] = collide_convex_capsule;
    t.pair[kRankConvex][kRankBox] = collide_convex_box;
    t.pair[kRankConvex][kRankConvex] = collide_convex_convex;
    t.complex[kRankSphere] = collide_complex_sphere;
    t.complex[kRankCapsule] = collide_complex_capsule;
    t.complex[kRankBox] = collide_complex_box;
    t.complex[kRankConvex] = collide_complex_convex;
    t.complex_complex = collide_complex_complex;
    t.statics[kRankSphere] = collide_sphere_statics;
    t.statics[kRankCapsule] = collide_capsule_statics;
    t.statics[kRankBox] = collide_box_statics;
    t.statics[kRankConvex] = collide_convex_statics;
    t.complex_statics = collide_complex_statics;
    return t;
}

// Tests o's groups against s's masks and not the reverse, so the order of the arguments matters.
// The owner words count only when both shapes have the same owner, and then both tests must pass.
bool passes_filter(const cphys_shape& s, const cphys_shape& o) {
    if ((o.collide_group & s.collide_mask) == 0) return false;
    if (o.owner == s.owner && (o.owner_collide_group & s.owner_collide_mask) == 0) return false;
    return true;
}

// Calls the routine of the pair (S, O), S first when it ranks at least as high.
int call_pair(cphys_contact& work, cphys_shape* s, cphys_shape* o, cphys_contact_buffer& out) {
    const narrow_phase_table& t = narrow_phase_routines();
    const int rs = shape_rank(s->kind), ro = shape_rank(o->kind);
    if (rs < 0 || ro < 0) return 0;
    // Equal ranks keep s first. A sphere s (rank 0) against a box o (rank 2) is swapped, so the
    // box goes first and the cell is pair[2][0], collide_box_sphere.
    cphys_shape* first = rs >= ro ? s : o;
    cphys_shape* second = rs >= ro ? o : s;
    const int r1 = rs >= ro ? rs : ro, r2 = rs >= ro ? ro : rs;
    // Testing the first shape is enough, since a compound has the highest rank and always ends up
    // there. This branch returns before the material pointers below are set.
    if (r1 == kRankComplex) {
        auto* c1 = static_cast<cphys_rigid_complex*>(first);
        if (r2 == kRankComplex)
            return t.complex_complex ? t.complex_complex(work, c1, static_cast<cphys_rigid_complex*>(second), out) : 0;
        return t.complex[r2] ? t.complex[r2](work, c1, second, shape_geometry(second), out) : 0;
    }
    if (t.pair[r1][r2] == nullptr) return 0;
    // The record still holds the previous pair's materials. They follow the swapped order, so that
    // a and b match the shapes the routine receives.
    work.material_a.address = &first->material;
    work.material_b = &second->material;
    return t.pair[r1][r2](work, first, shape_geometry(first), second, shape_geometry(second), out);
}

}  // namespace narrow_phase_dispatch
}  // namespace

// A kinematic primitive shares its rigid kind's rank, and so its pair routines, which means they
// read its geometry through the same type. A new rank also needs room in the table's arrays.
int shape_rank(uint32_t kind) {
    switch (kind) {
        case kShapeSphere:
        case kShapeKinematicSphere: return kRankSphere;
        case kShapeCapsule:
        case kShapeKinematicCapsule: return kRankCapsule;
        case kShapeBox:
        case kShapeKinematicBox: return kRankBox;
        case kShapeConvex: return kRankConvex;
        case kShapeComplex: return kRankComplex;
        default: return -1;
    }
}

narrow_phase_table& narrow_phase_routines() {
    // Built once, on the first call. The reference is writable, and a change made through it
    // affects every later pass without any lock.
    static narrow_phase_table table = narrow_phase_dispatch::make_table();
    return table;
}

// Casts to the full class first and then to its geometry base, because that base may sit at
// another address than the shape itself. Going straight from the shape pointer to void would lose
// this adjustment, and the routines cast the void pointer back to the geometry type.
const void* shape_geometry(const cphys_shape* s) {
    if (s == nullptr) return nullptr;
    switch (s->kind) {
        case kShapeSphere: return static_cast<const phys::cswsphere*>(static_cast<const cphys_rigid_sphere*>(s));
        case kShapeBox: return static_cast<const phys::cswbox*>(static_cast<const cphys_rigid_box*>(s));
        case kShapeCapsule: return static_cast<const phys::cswcapsule*>(static_cast<const cphys_rigid_capsule*>(s));
        case kShapeConvex: return static_cast<const phys::cswconvex*>(static_cast<const cphys_rigid_convex*>(s));
        case kShapeComplex: return static_cast<const cphys_rigid_complex*>(s)->children;
        case kShapeKinematicSphere: return &static_cast<const cphys_kinematic_sphere*>(s)->geometry;
        case kShapeKinematicBox: return &static_cast<const cphys_kinematic_box*>(s)->geometry;
        case kShapeKinematicCapsule: return &static_cast<const cphys_kinematic_capsule*>(s)->geometry;
        default: return nullptr;
    }
}

int collide_body(cphys_rigid_dynamic& s, uint32_t self_index, const cphys_collide_lists* lists) {
    using namespace narrow_phase_dispatch;
    // The body list and the contact buffer are required; the static and kinematic lists may be
    // null and are then skipped.
    if (lists == nullptr || lists->bodies == nullptr || lists->contacts == nullptr) return 0;
    cphys_contact work;
    std::memset(static_cast<void*>(&work), 0, sizeof(work));
    // Has to follow the memset, which would wipe the weight.
    work.set_weight(1.0f);
    work.scene = s.scene;
    cphys_contact_buffer& out = *lists->contacts;
    int result = 0;

    const cphys_shape_array& bodies = *lists->bodies;
    // Earlier bodies meet this one in their own passes. The sum is done in 64 bits, so the largest
    // 32-bit index does not wrap round to 0.
    for (uint64_t i = uint64_t(self_index) + 1; i < bodies.count; ++i) {
        cphys_shape* o = bodies.items[i];
        if (!passes_filter(s, *o)) continue;
        result |= call_pair(work, &s, o, out);
    }
    // A resting body is still paired with later bodies but skips the statics and kinematics.
    if (s.flags & kBodyResting) return result;

    const narrow_phase_table& t = narrow_phase_routines();
    if (lists->statics && lists->statics->count > 0) {
        work.material_a.address = &s.material;
        work.material_b = nullptr;
        const int rank = shape_rank(s.kind);
        if (rank == kRankComplex) {
            if (t.complex_statics) result |= t.complex_statics(work, static_cast<cphys_rigid_complex*>(&s), *lists->statics, out);
        } else if (rank >= 0 && t.statics[rank]) {
            // The routine receives the whole static list; passes_filter is not applied to its
            // entries here.
            result |= t.statics[rank](work, &s, shape_geometry(&s), *lists->statics, out);
        }
    }
    if (lists->kinematics) {
        const cphys_shape_array& kin = *lists->kinematics;
        for (uint64_t i = 0; i < kin.count; ++i) {
            cphys_shape* k = kin.items[i];
            // A range check on the kind values, so it depends on the order of the kinematic
            // enumerators.
            if (k->kind < kShapeKinematicSphere || k->kind > kShapeKinematicCapsule) continue;
            if (!passes_filter(s, *k)) continue;
            result |= call_pair(work, &s, k, out);
        }
    }
    return result;
}

// The kind word, not the class of this override, selects the routine and the casts in
// shape_geometry, so the two must agree.
int cphys_rigid_sphere::collide(uint32_t self_index, const cphys_collide_lists* lists) {
    return collide_body(*this, self_index, lists);
}
int cphys_rigid_box::collide(uint32_t self_index, const cphys_collide_lists* lists) {
    return collide_body(*this, self_index, lists);
}
int cphys_rigid_capsule::collide(uint32_t self_index, const cphys_collide_lists* lists) {
    return collide_body(*this, self_index, lists);
}
int cphys_rigid_convex::collide(uint32_t self_index, const cphys_collide_lists* lists) {
    return collide_body(*this, self_index, lists);
}
int cphys_rigid_complex::collide(uint32_t self_index, const cphys_collide_lists* lists) {
    return collide_body(*this, self_index, lists);
}

}  // namespace vqd
