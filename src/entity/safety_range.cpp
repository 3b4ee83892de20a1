/*
 * Tests points against upright boxes turned about the vertical axis, and builds and searches the
 * list of such boxes. The box queries share one scheme: a face code from 0 to 5 gives an outward
 * normal and a half extent, and the signed distance along that normal says how far a point lies
 * beyond the face. Rotation and extents are set in the constructor, so the queries only read them.
 * The manager makes boxes from placement records or directly from a centre and half extents, then
 * answers its searches by walking its list and asking each box in turn.
 */
#include "src/entity/safety_range.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "src/action/listed_entity_managers_impl.h"
#include "src/msg/placement_set.h"

namespace {

constexpr float kFloatMax = 3.4028235e38f;

struct V3 {
    float x, y, z;
};

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Rotates v by the quaternion (0, qy, 0, qw): a turn about the vertical axis.
V3 RotateY(const EntityVec4& q, V3 v) {
    // The quaternion holds the half angle, so the double-angle formulas recover the full turn.
    // With q.y = q.w = 0.7071, c is 0 and s is 1, and the vector (1, 0, 0) becomes (0, 0, -1).
    const float c = q.w * q.w - q.y * q.y;  // cos of the full angle
    const float s = 2.0f * q.y * q.w;        // sin of the full angle
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// The outward unit normal of face code c (axis c >> 1, side c & 1) and its half extent.
V3 FaceNormal(const EntityVec4& q, int c) {
    // Code 3, for example, is axis 1 with the odd side, giving (0, -1, 0). The turn leaves y
    // alone, so codes 2 and 3 stay vertical at any heading.
    V3 axis{0, 0, 0};
    const float sign = (c & 1) ? -1.0f : 1.0f;
    if ((c >> 1) == 0) axis.x = sign;
    if ((c >> 1) == 1) axis.y = sign;
    if ((c >> 1) == 2) axis.z = sign;
    return RotateY(q, axis);
}

float HalfOf(const EntityVec4& h, int c) { return (c >> 1) == 0 ? h.x : (c >> 1) == 1 ? h.y : h.z; }

V3 ToV3(const EntityVec4& v) { return {v.x, v.y, v.z}; }

}  // namespace

SeamlessEncountSafetyRange::SeamlessEncountSafetyRange(const EntityVec4& centre, const EntityVec4& halfExtents,
                                                       int32_t heading)
    : m_centre(centre), m_halfExtents(halfExtents) {
    m_position = centre;
    m_angle = heading;
    // Written after m_position has taken the centre, so the length goes into m_centre.w only. ToV3
    // drops w, which keeps it out of the face tests.
    m_centre.w = std::sqrt(halfExtents.x * halfExtents.x + halfExtents.y * halfExtents.y +
                           halfExtents.z * halfExtents.z);
    // A quaternion needs half the turn. The integer division rounds toward zero, so headings 4 and
    // 5 both give 2.
    const int32_t g = heading / 2;
    m_rotation = EntityVec4{0, vqd::angle16_sin(g), 0, vqd::angle16_cos(g)};
}

bool SeamlessEncountSafetyRange::Contains(const EntityVec4& point) const {
    const V3 p = ToV3(point), c = ToV3(m_centre);
    for (int face = 0; face < 6; ++face) {
        const V3 n = FaceNormal(m_rotation, face);
        const V3 onPlane = c + n * HalfOf(m_halfExtents, face);
        // The inner side of a face is negative. With a half extent of 2, a point 3 along the
        // normal gives 1 and is rejected, while one exactly 2 along it gives 0 and passes.
        if (Dot(p - onPlane, n) > 0.0f) return false;
    }
    return true;
}

float SeamlessEncountSafetyRange::NearestSidePoint(EntityVec4* out, const EntityVec4& point) const {
    // Work with every y doubled: the turn is about the vertical axis, so the scaling commutes with it.
    const V3 p{point.x, point.y * 2.0f, point.z};
    // Doubling y makes height count twice: a point straight above a side's top edge by 3 is at
    // distance 6, one 3 straight out from the side is at 3. The half extents must not be negative,
    // because std::clamp needs its low bound at or below its high one.
    const V3 c{m_centre.x, m_centre.y * 2.0f, m_centre.z};
    const float hy = m_halfExtents.y * 2.0f;
    float best = kFloatMax;
    V3 bestPoint = p;
    for (int face : {0, 1, 4, 5}) {
        const V3 n = FaceNormal(m_rotation, face);
        const V3 faceCentre = c + n * HalfOf(m_halfExtents, face);
        // The face's horizontal axis is the other horizontal box axis.
        const int other = (face >> 1) == 0 ? 4 : 0;
        const V3 side = FaceNormal(m_rotation, other);
        const float sideHalf = HalfOf(m_halfExtents, other);
        const V3 d = p - faceCentre;
        const float along = std::clamp(Dot(d, side), -sideHalf, sideHalf);
        const float up = std::clamp(d.y, -hy, hy);
        const V3 q = faceCentre + side * along + V3{0, up, 0};
        const V3 diff = p - q;
        const float dist = std::sqrt(Dot(diff, diff));
        // Strictly smaller, so on a tie the face tried first keeps its point. A point inside the
        // box also gets its distance to a side, not 0.
        if (dist < best) {
            best = dist;
            bestPoint = q;
        }
    }
    if (out != nullptr) *out = EntityVec4{bestPoint.x, bestPoint.y * 0.5f, bestPoint.z, 0};
    return best;
}

EntityVec4* SeamlessEncountSafetyRange::PushInside(EntityVec4* out, const EntityVec4& point, float margin) const {
    V3 result{0, 0, 0};
    const V3 p = ToV3(point), c = ToV3(m_centre);
    for (int face = 0; face < 6; ++face) {
        const V3 n = FaceNormal(m_rotation, face);
        const V3 onPlane = c + n * HalfOf(m_halfExtents, face);
        const float s = Dot(p - onPlane, n);  // positive beyond the face
        if (s + margin < 0.0f) continue;      // more than the margin inside
        // Pushes from several faces add up, so a point past a corner is moved along both normals.
        // A point 2 beyond one face with a margin of 0.5 is moved 2.5 against that normal.
        result = result - n * (std::fabs(s) + margin);
        // Replaces whatever the faces added to y, so any push ends at the centre's height. When no
        // face is near, the result stays zero and the height is left alone.
        result.y = m_centre.y - point.y;
    }
    *out = EntityVec4{result.x, result.y, result.z, 0};
    return out;
}

// ---- the manager

CActSeamlessEncountSafetyRangeManager::~CActSeamlessEncountSafetyRangeManager() { DeleteAllEntities(); }

Entity* CActSeamlessEncountSafetyRangeManager::CreateEntity(PlacementRecord* record) {
    size_t size = 0;
    const uint8_t* payload = GetRecordPayload(record, &size);
    const uint8_t* corners = ResolvePayloadOffset(record, 44, 24);
    // Checked before any copy: the code below reads 14 bytes of payload and 24 bytes at the
    // corners.
    if (payload == nullptr || size < 48 || corners == nullptr) {
        vqd::debug_print("safety range %08x: payload out of its record\n", record != nullptr ? record->Id() : 0u);
        return nullptr;
    }
    EntityVec4 centre;
    std::memcpy(&centre.x, payload, 12);
    int16_t heading;
    std::memcpy(&heading, payload + 12, 2);
    float k[6];
    std::memcpy(k, corners, 24);
    // The corners give only the size; the position comes from the centre. Corner x values of -3
    // and 5 give a half extent of 4, in either order.
    const EntityVec4 half{std::fabs(k[0] - k[3]) / 2, std::fabs(k[1] - k[4]) / 2, std::fabs(k[2] - k[5]) / 2, 0};
    Entity* entity = CreateListed(record, vqd::eHEAP_CATEGORY_WANDERER, "SeamlessEncountSafetyRange", false, [&] {
        return static_cast<Entity*>(new (std::nothrow) SeamlessEncountSafetyRange(centre, half, heading));
    });
    if (entity != nullptr) entity->SetAngle(heading);
    return entity;
}

SeamlessEncountSafetyRange* CActSeamlessEncountSafetyRangeManager::CreateRange(const EntityVec4& centre,
                                                                               const EntityVec4& halfExtents) {
    // No record and heading 0, so this box is aligned with the world axes.
    return static_cast<SeamlessEncountSafetyRange*>(
        CreateListed(nullptr, vqd::eHEAP_CATEGORY_WANDERER, "SeamlessEncountSafetyRange", false, [&] {
            return static_cast<Entity*>(new (std::nothrow) SeamlessEncountSafetyRange(centre, halfExtents, 0));
        }));
}

SeamlessEncountSafetyRange* CActSeamlessEncountSafetyRangeManager::FindRangeContaining(const EntityVec4& point) {
    EntityVec4 p = point;
    p.w = 0;
    for (uint64_t i = 0; i < m_list.Count(); ++i) {
        auto* range = static_cast<SeamlessEncountSafetyRange*>(m_list.At(i));
        // Where ranges overlap, the earliest in the list wins.
        if (range->Contains(p)) return range;
    }
    return nullptr;
}

SeamlessEncountSafetyRange* CActSeamlessEncountSafetyRangeManager::FindNearestRange(EntityVec4* outPoint,
                                                                                    const EntityVec4& point) {
    SeamlessEncountSafetyRange* best = nullptr;
    float bestDistance = kFloatMax;
    for (uint64_t i = 0; i < m_list.Count(); ++i) {
        auto* range = static_cast<SeamlessEncountSafetyRange*>(m_list.At(i));
        EntityVec4 nearest;
        const float d = range->NearestSidePoint(&nearest, point);
        // The null test takes the first range whatever its distance, so a non-empty list never
        // returns null. With an empty list outPoint is left unwritten. A range that holds the
        // point has no priority: if its closest side is 10 away, a neighbour whose side is 4 away
        // is chosen.
        if (best == nullptr || d < bestDistance) {
            best = range;
            bestDistance = d;
            if (outPoint != nullptr) *outPoint = nearest;
        }
    }
    return best;
}
