// Compound pair routines: a compound has no geometry test of its own; once its bounds meet the other
// shape's, every child is handed to the pair routine of its kind with the compound as the shape and the
// child's record as the material, so contacts name the compound.
#include <cmath>
#include <cstring>

#include "engine/physics/narrow_phase.h"
#include "engine/physics/pair_routines.h"
#include "engine/physics/rigid_body.h"

namespace vqd {

namespace {
namespace pair_complex_detail {

using ct::dot;

// [rank of the first shape][rank of the second], first >= second.
const pair_routine kChildRoutines[4][4] = {
    {collide_sphere_sphere, nullptr, nullptr, nullptr},
    {collide_capsule_sphere, collide_capsule_capsule, nullptr, nullptr},
    {collide_box_sphere, collide_box_capsule, collide_box_box, nullptr},
    {collide_convex_sphere, collide_convex_capsule, collide_convex_box, collide_convex_convex},
};

void prepare(cphys_contact& work, cphys_scene* scene) {
    std::memset(static_cast<void*>(&work), 0, sizeof(work));
    work.set_weight(1.0f);
    work.scene = scene;
}

// A child's rank and geometry; kinds no routine reads count as a convex hull.
int child_rank(const cphys_child_shape& c) {
    const int r = shape_rank(c.kind);
    return (r < 0 || r > kRankConvex) ? kRankConvex : r;
}
const void* child_geometry(const cphys_child_shape& c) {
    const void* g = c.geometry();
    return g != nullptr ? g : &c.convex;
}

// The bounding centre with its radius in w, the centre and half size of the world box of a shape's geometry
// by its rank (a hull's box about its own bounds centre).
void other_bounds(int rank, const void* g, vec4* centre, vec4* box_centre, vec4* half) {
    switch (rank) {
        case kRankSphere: {
            const auto& s = *static_cast<const phys::cswsphere*>(g);
            *centre = *box_centre = s.centre, *half = ct::splat(s.centre.w);
            return;
        }
        case kRankCapsule: {
            const auto& c = *static_cast<const phys::cswcapsule*>(g);
            *centre = *box_centre = c.centre, *half = c.world_half;
            return;
        }
        case kRankBox: {
            const auto& b = *static_cast<const phys::cswbox*>(g);
            *centre = *box_centre = b.centre, *half = b.world_half;
            return;
        }
        default: {
            const auto& h = *static_cast<const phys::cswconvex*>(g);
            *centre = h.centre, *box_centre = h.box_centre, *half = h.box_half;
            return;
        }
    }
}

// Bounding spheres (strict), then the compound's box against the other's box (centres apart by at most the
// summed half sizes).
bool bounds_meet(const vec4& ca, const vec4& box_centre_a, const vec4& half_a, const vec4& cb, const vec4& box_centre_b,
                 const vec4& half_b) {
    const vec4 d = zero_w(ca - cb);
    const float reach = ca.w + cb.w;
    if (!(dot(d, d) < reach * reach)) return false;
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(box_centre_a[i] - box_centre_b[i]) <= half_a[i] + half_b[i])) return false;
    return true;
}

// One child pair: the routine of the two ranks, the higher one first (on equal ranks, the first side).
int child_pair(cphys_contact& work, cphys_shape* s1, const vec4* m1, int r1, const void* g1, cphys_shape* s2,
               const vec4* m2, int r2, const void* g2, cphys_contact_buffer& out) {
    if (r1 >= r2) {
        work.material_a.address = m1;
        work.material_b = m2;
        return kChildRoutines[r1][r2](work, s1, g1, s2, g2, out);
    }
    work.material_a.address = m2;
    work.material_b = m1;
    return kChildRoutines[r2][r1](work, s2, g2, s1, g1, out);
}

int compound_against(cphys_rigid_complex* c, cphys_shape* other, const void* g, int rank, cphys_contact_buffer& out) {
    if (c == nullptr || other == nullptr || g == nullptr || rank < 0 || rank > kRankConvex) return 0;
    cphys_contact work;
    prepare(work, c->scene);
    vec4 oc{}, ob{}, oh{};
    other_bounds(rank, g, &oc, &ob, &oh);
    if (!bounds_meet(c->compound_centre, c->box_centre, c->box_half, oc, ob, oh)) return 0;
    int result = 0;
    const uint32_t n = c->child_count < kCompoundMaxChildren ? c->child_count : kCompoundMaxChildren;
    for (uint32_t i = 0; i < n; ++i) {
        const cphys_child_shape* child = c->children[i];
        if (child == nullptr) continue;
        result |= child_pair(work, c, &child->material, child_rank(*child), child_geometry(*child), other,
                             &other->material, rank, g, out);
    }
    return result;
}

}  // namespace pair_complex_detail
}  // namespace

int collide_complex_sphere(cphys_contact&, cphys_rigid_complex* c, cphys_shape* other, const void* g,
                           cphys_contact_buffer& out) {
    return pair_complex_detail::compound_against(c, other, g, kRankSphere, out);
}
int collide_complex_box(cphys_contact&, cphys_rigid_complex* c, cphys_shape* other, const void* g,
                        cphys_contact_buffer& out) {
    return pair_complex_detail::compound_against(c, other, g, kRankBox, out);
}
int collide_complex_capsule(cphys_contact&, cphys_rigid_complex* c, cphys_shape* other, const void* g,
                            cphys_contact_buffer& out) {
    return pair_complex_detail::compound_against(c, other, g, kRankCapsule, out);
}
int collide_complex_convex(cphys_contact&, cphys_rigid_complex* c, cphys_shape* other, const void* g,
                           cphys_contact_buffer& out) {
    return pair_complex_detail::compound_against(c, other, g, kRankConvex, out);
}

int collide_complex_complex(cphys_contact&, cphys_rigid_complex* c1, cphys_rigid_complex* c2,
                            cphys_contact_buffer& out) {
    using namespace pair_complex_detail;
    if (c1 == nullptr || c2 == nullptr) return 0;
    cphys_contact work;
    prepare(work, c1->scene);
    if (!bounds_meet(c1->compound_centre, c1->box_centre, c1->box_half, c2->compound_centre, c2->box_centre,
                     c2->box_half))
        return 0;
    const uint32_t n1 = c1->child_count < kCompoundMaxChildren ? c1->child_count : kCompoundMaxChildren;
    const uint32_t n2 = c2->child_count < kCompoundMaxChildren ? c2->child_count : kCompoundMaxChildren;
    int result = 0;
    for (uint32_t i = 0; i < n1; ++i) {
        const cphys_child_shape* x = c1->children[i];
        if (x == nullptr) continue;
        for (uint32_t j = 0; j < n2; ++j) {
            const cphys_child_shape* y = c2->children[j];
            if (y == nullptr) continue;
            result |= child_pair(work, c1, &x->material, child_rank(*x), child_geometry(*x), c2, &y->material,
                                 child_rank(*y), child_geometry(*y), out);
        }
    }
    return result;
}

}  // namespace vqd
