#include "src/minigame/30Bakara/shoe.h"

#include <cmath>

#include "engine/base/angle.h"

namespace mng_bakara {

namespace {

// 1 / sqrt(s) refined by one Newton step, as the table's vector unit does it.
float ShoeRsqrt(float s) {
    const float y = 1.0f / std::sqrt(s);
    return y * (1.5f - 0.5f * s * y * y);
}

}  // namespace

CShoe::CShoe(int32_t meshId) : CGeometryObject(meshId) {
    // A quarter turn about the vertical axis after an eighth of a turn about the depth axis.
    const BkVec4 turn{0.0f, vqd::angle16_sin(8192), 0.0f, vqd::angle16_cos(8192)};
    const BkVec4 tilt{0.0f, 0.0f, vqd::angle16_sin(4096), vqd::angle16_cos(4096)};
    cardLean = BkQuatMul(turn, tilt);
}

BkVec4 CShoe::ExitDirection() const {
    BkVec4 d = BkQuatRotate(rotation, exitOffset);
    const float s = d.x * d.x + d.y * d.y + d.z * d.z;
    if (!(s > 0.0f)) return BkVec4{};
    const float k = ShoeRsqrt(s);
    return BkVec4{d.x * k, d.y * k, d.z * k, 0.0f};
}

BkVec4 CShoe::ExitPoint() const {
    const BkVec4 d = BkQuatRotate(rotation, exitOffset);
    return BkVec4{d.x + position.x, d.y + position.y, d.z + position.z, position.w};
}

BkVec4 CShoe::CardLean() const {
    const BkVec4 q = BkQuatMul(rotation, cardLean);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length > 0.0f)) return kBkQuatIdentity;
    return BkVec4{q.x / length, q.y / length, q.z / length, q.w / length};
}

BkVec4 CShoe::StackPosition(int32_t k) const {
    const BkVec4 p = ExitPoint();
    const BkVec4 d = ExitDirection();
    const float along = float(k) * kShoeCardSpacing;
    return BkVec4{p.x + d.x * along, p.y + d.y * along, p.z + d.z * along, p.w};
}

}  // namespace mng_bakara
