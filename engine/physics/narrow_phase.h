// The collision pass of one body: pairs it with every later body, the static list and the kinematic
// primitives, filters each pair by group and owner words, and calls the pair routine chosen by the two kinds
// through one table (first shape by precedence: compound, convex, box, capsule, sphere).
#pragma once

#include <cstdint>

#include "engine/physics/phys_shape.h"

namespace vqd {

class cphys_rigid_complex;
class cphys_rigid_dynamic;

using pair_routine = int (*)(cphys_contact&, cphys_shape*, const void*, cphys_shape*, const void*,
                             cphys_contact_buffer&);
using complex_routine = int (*)(cphys_contact&, cphys_rigid_complex*, cphys_shape*, const void*, cphys_contact_buffer&);
using complex_complex_routine = int (*)(cphys_contact&, cphys_rigid_complex*, cphys_rigid_complex*,
                                        cphys_contact_buffer&);
using statics_routine = int (*)(cphys_contact&, cphys_shape*, const void*, const cphys_shape_array&,
                                cphys_contact_buffer&);
using complex_statics_routine = int (*)(cphys_contact&, cphys_rigid_complex*, const cphys_shape_array&,
                                        cphys_contact_buffer&);

// Precedence ranks of the shapes (a kinematic primitive ranks with its rigid kind).
constexpr int kRankSphere = 0, kRankCapsule = 1, kRankBox = 2, kRankConvex = 3, kRankComplex = 4;
// -1 for a kind the pass does not pair.
int shape_rank(uint32_t kind);

struct narrow_phase_table {
    pair_routine pair[4][4];          // [rank of the first][rank of the second], first >= second
    complex_routine complex[4];       // compound against a sphere, capsule, box or convex
    complex_complex_routine complex_complex;
    statics_routine statics[4];       // by the body's rank
    complex_statics_routine complex_statics;
};

// The routines the pass calls.
narrow_phase_table& narrow_phase_routines();

// The geometry record of a rigid body or kinematic primitive (null for other kinds).
const void* shape_geometry(const cphys_shape* s);

// The whole collision pass of body S (slot 6 of every rigid kind): the OR of the routines' results.
int collide_body(cphys_rigid_dynamic& s, uint32_t self_index, const cphys_collide_lists* lists);

}  // namespace vqd
