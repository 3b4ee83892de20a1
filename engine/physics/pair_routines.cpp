// The pair routines' geometry is built with the narrow phase; until then every pair reports no contact.
#include "engine/physics/pair_routines.h"

namespace vqd {

// Minimal for now: no contact.
#define ZELK_PAIR_NONE(name)                                                                                    \
    int name(cphys_contact&, cphys_shape*, const void*, cphys_shape*, const void*, cphys_contact_buffer&) { \
        return 0;                                                                                              \
    }
ZELK_PAIR_NONE(collide_sphere_sphere)
ZELK_PAIR_NONE(collide_box_sphere)
ZELK_PAIR_NONE(collide_capsule_sphere)
ZELK_PAIR_NONE(collide_convex_sphere)
ZELK_PAIR_NONE(collide_box_box)
ZELK_PAIR_NONE(collide_box_capsule)
ZELK_PAIR_NONE(collide_capsule_capsule)
ZELK_PAIR_NONE(collide_convex_box)
ZELK_PAIR_NONE(collide_convex_capsule)
ZELK_PAIR_NONE(collide_convex_convex)
#undef ZELK_PAIR_NONE

// Minimal for now: no contact.
#define ZELK_COMPLEX_NONE(name) \
    int name(cphys_contact&, cphys_rigid_complex*, cphys_shape*, const void*, cphys_contact_buffer&) { return 0; }
ZELK_COMPLEX_NONE(collide_complex_sphere)
ZELK_COMPLEX_NONE(collide_complex_box)
ZELK_COMPLEX_NONE(collide_complex_capsule)
ZELK_COMPLEX_NONE(collide_complex_convex)
#undef ZELK_COMPLEX_NONE

// Minimal for now: no contact.
int collide_complex_complex(cphys_contact&, cphys_rigid_complex*, cphys_rigid_complex*, cphys_contact_buffer&) {
    return 0;
}

// Minimal for now: no contact.
#define ZELK_STATICS_NONE(name)                                                                                \
    int name(cphys_contact&, cphys_shape*, const void*, const cphys_shape_array&, cphys_contact_buffer&) { \
        return 0;                                                                                             \
    }
ZELK_STATICS_NONE(collide_sphere_statics)
ZELK_STATICS_NONE(collide_box_statics)
ZELK_STATICS_NONE(collide_capsule_statics)
ZELK_STATICS_NONE(collide_convex_statics)
#undef ZELK_STATICS_NONE

// Minimal for now: no contact.
int collide_complex_statics(cphys_contact&, cphys_rigid_complex*, const cphys_shape_array&, cphys_contact_buffer&) {
    return 0;
}

}  // namespace vqd
