// Impacts between reactive objects: a flying object's striking parts (its point records) swept from where
// they were last frame to where they are now against another object's target parts (its attachment
// records: points as spheres, volumes as oriented boxes, a collision set by the model's placed box); and
// the overlap of an object with a wall.
#include <cmath>

#include "engine/collision/box_overlap.h"
#include "engine/collision/oriented_point.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/primitive_pool.h"
#include "src/entity/wall.h"
#include "src/reactive_object/reactive_object.h"

namespace {
namespace robj_impacts {

constexpr int32_t kPartPoint = 0;
constexpr int32_t kPartVolume = 1;
constexpr int32_t kPartCollisionSet = 3;

ct::vec4 Vec(const EntityVec4& v) { return ct::vec4{v.x, v.y, v.z, 0.0f}; }

// Whether the swept sphere (the segment with its radius in the start's w) meets the box; the point of the
// box nearest to the sweep's closest approach is the contact.
bool SweepMeetsBox(const ct::segment& sweep, const ct::orbox& box, ct::vec4* contact) {
    const ct::vec4 nearest = ct::closest_point_segment(box.centre, sweep);
    if (sweep.end.w > 1e-6f) {
        if (ct::test_capsule_obb(box, sweep) == 0) return false;
    } else {
        const ct::vec4 onBox = ClampPointToOrientedBox(nearest, box);
        const ct::vec4 d = onBox - nearest;
        if (ct::dot(d, d) > sweep.start.w * sweep.start.w) return false;
    }
    *contact = ClampPointToOrientedBox(nearest, box);
    return true;
}

}  // namespace robj_impacts
}  // namespace

int32_t reactive_object::TargetPartCount() { return GetAttachCount(); }

int32_t reactive_object::StrikingPartCount() { return GetPointCount(); }

bool reactive_object::SweepPartAgainst(reactive_object* target, int32_t targetPart, int32_t strikePart,
                                       float point[3], float direction[3]) {
    if (target == nullptr || target == this || strikePart < 0 || strikePart >= StrikingPartCount()) return false;
    if (targetPart < 0 || targetPart >= target->TargetPartCount()) return false;
    const EntityVec4 from = GetPreviousPointPosition(strikePart);
    const EntityVec4 to = GetPointPosition(strikePart);
    const ct::segment sweep = ct::make_segment(robj_impacts::Vec(from), robj_impacts::Vec(to), std::fmax(to.w, 0.0f));
    const int32_t kind = target->GetAttachKind(targetPart);
    // The target part's place among the records of its kind.
    int32_t index = 0;
    for (int32_t j = 0; j < targetPart; ++j)
        if (target->GetAttachKind(j) == kind) ++index;
    ct::vec4 contact{};
    bool hit = false;
    if (kind == robj_impacts::kPartPoint) {
        const EntityVec4 s = target->GetPointPosition(index);
        const ct::vec4 centre = robj_impacts::Vec(s);
        const ct::vec4 nearest = ct::closest_point_segment(centre, sweep);
        const ct::vec4 d = nearest - centre;
        const float reach = sweep.start.w + std::fmax(s.w, 0.0f);
        hit = ct::dot(d, d) <= reach * reach;
        // The sphere's surface towards the sweep (its centre when the sweep runs through it).
        contact = centre + ct::safe_normalize(d) * std::fmax(s.w, 0.0f);
    } else if (kind == robj_impacts::kPartVolume) {
        float v[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        target->GetVolume(index, v);
        const ct::orbox box{ct::vec4{v[0], v[1], v[2], v[3]}, ct::vec4{v[4], v[5], v[6], 0.0f},
                            ct::vec4{v[8], v[9], v[10], v[11]}};
        hit = robj_impacts::SweepMeetsBox(sweep, box, &contact);
    } else if (kind == robj_impacts::kPartCollisionSet) {
        ct::orbox box{};
        hit = target->GetModelBox(&box) && robj_impacts::SweepMeetsBox(sweep, box, &contact);
    }
    // Frames have no extent: nothing strikes them.
    if (!hit) return false;
    point[0] = contact.x;
    point[1] = contact.y;
    point[2] = contact.z;
    // The hit direction: the way the striking part moved (straight at the contact when it stood still).
    ct::vec4 dir = sweep.direction;
    if (sweep.end.w <= 1e-6f) dir = ct::safe_normalize(contact - robj_impacts::Vec(to));
    direction[0] = dir.x;
    direction[1] = dir.y;
    direction[2] = dir.z;
    return true;
}

bool reactive_object::OverlapsWall(Wall* wall) {
    const ct::quadrangle* quad = wall != nullptr ? wall->Quad() : nullptr;
    ct::orbox box{};
    if (quad == nullptr || !GetModelBox(&box)) return false;
    return ct::test_obb_quad(box, *quad) != 0;
}
