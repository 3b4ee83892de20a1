#include "engine/collision/oriented_point.h"

#include "engine/collision/shape_math.h"

ct::vec4 ClampPointToOrientedBox(const ct::vec4& point, const ct::orbox& box) {
    const ct::rotation3 rot = ct::rotation_from_quat(box.rotation);
    ct::vec4 local = ct::to_frame(rot, box.centre, point);
    for (int k = 0; k < 3; ++k) local[k] = ct::clampf(local[k], -box.half[k], box.half[k]);
    return ct::from_frame(rot, box.centre, local);
}
