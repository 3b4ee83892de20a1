// The static-polygon routines: until they are built every body reports no contact with the static list.
#include "engine/physics/pair_routines.h"

namespace vqd {

// Minimal for now: no contact.
#define ZELK_STATICS_NONE(name)                                                                                \
    int name(cphys_contact&, cphys_shape*, const void*, const cphys_shape_array&, cphys_contact_buffer&) { \
        return 0;                                                                                             \
    }
ZELK_STATICS_NONE(collide_convex_statics)
#undef ZELK_STATICS_NONE

}  // namespace vqd
