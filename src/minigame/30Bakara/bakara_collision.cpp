#include "src/minigame/30Bakara/bakara_collision.h"

#include <cmath>

namespace mng_bakara {
namespace CCollision {

CSphere MakeSphere(const CVector& centre, float radius) {
    CSphere s;
    s.kind = kShapeSphere;
    s.centre = centre;
    s.radius = {radius, radius, radius, radius};
    return s;
}

CSphere InitShape(int32_t kind) {
    CSphere s;
    s.kind = kind;
    return s;
}

bool SpheresOverlap(const CSphere& a, const CSphere& b) {
    const float dx = a.centre.x - b.centre.x;
    const float dy = a.centre.y - b.centre.y;
    const float dz = a.centre.z - b.centre.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The distance is broadcast and compared with each lane's radius sum: a sphere holding different radii
    // in its lanes overlaps only when every lane agrees.
    return d <= a.radius.x + b.radius.x && d <= a.radius.y + b.radius.y && d <= a.radius.z + b.radius.z &&
           d <= a.radius.w + b.radius.w;
}

}  // namespace CCollision
}  // namespace mng_bakara
