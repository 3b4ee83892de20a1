// Yes-or-no overlap of two oriented boxes given as (centre with the bounding radius in w, half extents, unit
// orientation quaternion): a bounding-sphere rejection, an inner-sphere acceptance, then the separating-axis
// test over the fifteen axes. The oriented-box test of box_overlap.h has exactly these steps and this box
// record, so this is its yes-or-no form.
#pragma once

#include "engine/collision/shape_records.h"

namespace vqd {

bool ct_obb_overlap(const ct::orbox& a, const ct::orbox& b);

}  // namespace vqd
