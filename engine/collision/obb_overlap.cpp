/*
 * Passes both boxes on and turns the integer answer into a bool.
 */
#include "engine/collision/obb_overlap.h"

#include "engine/collision/box_overlap.h"

namespace vqd {

bool ct_obb_overlap(const ct::orbox& a, const ct::orbox& b) { return ct::test_obb_obb(a, b) != 0; }

}  // namespace vqd
