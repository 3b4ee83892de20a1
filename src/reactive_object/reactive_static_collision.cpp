// The static collision of fixed reactive objects.
#include "src/reactive_object/reactive_static_collision.h"

#include <algorithm>
#include <cmath>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
#include "src/action/act_arms_dispose.h"
#include "src/effect/entity_module.h"
#include "src/file/file_kelth_coli.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/mesh.h"
#include "engine/model/model_instance.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include <cstring>

namespace {
namespace robj_static {

// Heights that a lower box's collision is brought up to: 2.0 by default, 2.5 in an escape or
// pursuit mission when the caller allows tall walls, and 0.6 otherwise while mission flag bit 31
// is set.
constexpr float kLeastHeight = 2.0f;
constexpr float kChaseHeight = 2.5f;
constexpr float kMissionHeight = 0.6f;
constexpr float kLeastExtension = 0.02f;
// Compared with squared lengths, so the shortest edge that counts is 0.02 (0.02 * 0.02 = 0.0004).
constexpr float kLeastEdge2 = 0.0004f;
// Tolerance per axis when two corners are tested for being the same point.
constexpr float kEdgeMatch = 1.0f / 65536.0f;

// The corners of each face (heights, the face's middle and the upward casts).
constexpr int32_t kFaceCorners[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {7, 3, 2, 6},
                                        {5, 4, 0, 1}, {5, 7, 6, 4}, {1, 0, 2, 3}};
// The corners of each face as a quad, in edge order.
constexpr int32_t kQuadCorners[6][4] = {{7, 5, 1, 3}, {6, 2, 0, 4}, {7, 3, 2, 6},
                                        {5, 4, 0, 1}, {7, 6, 4, 5}, {3, 1, 0, 2}};
// The side faces around each up axis, in order round it.
constexpr int32_t kSideFaces[3][4] = {{4, 2, 5, 3}, {4, 1, 5, 0}, {0, 3, 1, 2}};

// Turns v by the quaternion q without building a matrix: t = 2(u x v), then v + w*t + u x t. That
// holds for a unit quaternion only; another length would scale the result. The w of the result is
// always 0, so callers can keep their own value there.
ct::vec4 Rotate(const ct::vec4& q, const ct::vec4& v) {
    const ct::vec4 u{q.x, q.y, q.z, 0.0f};
    const ct::vec4 t = 2.0f * ct::cross(u, v);
    const ct::vec4 r = v + q.w * t + ct::cross(u, t);
    return ct::vec4{r.x, r.y, r.z, 0.0f};
}

float Lane(const ct::vec4& v, int32_t axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Faces go in pairs per axis, the even one positive: 0 is +x, 1 is -x, 2 is +y, up to 5 for -z.
// Face 3 gives axis 3 / 2 = 1 and sign -1, so the box's own -y turned into the world. The tables
// above use the same numbering.
ct::vec4 FaceNormal(const ct::orbox& box, int32_t face) {
    const float s = (face & 1) != 0 ? -1.0f : 1.0f;
    const int32_t axis = face / 2;
    const ct::vec4 unit{axis == 0 ? s : 0.0f, axis == 1 ? s : 0.0f, axis == 2 ? s : 0.0f, 0.0f};
    return Rotate(box.rotation, unit);
}

void QuadOfFace(const ct::orbox& box, int32_t face, ct::vec4 out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = StaticBoxCorner(box, kQuadCorners[face][i]);
}

// Both edges at the first corner are longer than the least edge (the third corner is across the diagonal).
bool Usable(const ct::vec4 q[4]) {
    return ct::length_sq(q[1] - q[0]) > kLeastEdge2 && ct::length_sq(q[3] - q[0]) > kLeastEdge2;
}

bool Near(const ct::vec4& a, const ct::vec4& b) {
    return std::fabs(a.x - b.x) <= kEdgeMatch && std::fabs(a.y - b.y) <= kEdgeMatch && std::fabs(a.z - b.z) <= kEdgeMatch;
}

// The first corner's w carries the plane distance along the normal; the other corners' w stay 0.
// The four edge bits go into the top four bits of the last word, so a mask of 0xD arrives as
// 0xD0000000. A refused quad gives -1, the mark of an empty handle entry.
int32_t AddQuad(const ct::vec4 corners[4], const ct::vec4& normal, uint32_t cls, uint32_t flags, uint32_t edges) {
    ct::quadrangle quad{};
    for (int i = 0; i < 4; ++i) quad.corner[i] = ct::vec4{corners[i].x, corners[i].y, corners[i].z, 0.0f};
    quad.normal = ct::vec4{normal.x, normal.y, normal.z, 0.0f};
    quad.corner[0].w = ct::dot(quad.normal, quad.corner[0]);
    const uint32_t h = ct::add_quadrangle(quad, cls, flags, (edges & 0xFu) << 28);
    return h == ct::kInvalidHandle ? -1 : int32_t(h);
}

// Stores a handle into the next entry (refused handles leave the entry empty but take it).
void Store(StaticCollisionPart* part, uint32_t* count, int32_t handle) {
    // The count moves on even when the handle is -1 or no entry is left, so later handles keep
    // their places and nothing is written past the tenth.
    if (*count < 10) part->handles[*count] = handle;
    ++*count;
}

}  // namespace robj_static
}  // namespace

// Edge n runs from corner n to the next one round the quad, so edge 3 closes the ring from corner
// 3 to corner 0. The direction's w holds the length. Two equal corners give a zero direction and
// length 0 instead of a division by zero.
QuadEdge GetQuadEdge(const ct::vec4 corners[4], uint32_t edge) {
    const ct::vec4& a = corners[edge & 3];
    const ct::vec4& b = corners[(edge + 1) & 3];
    const ct::vec4 d = ct::vec4{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
    const float length = std::sqrt(ct::dot(d, d));
    QuadEdge e{a, length > 0.0f ? d * (1.0f / length) : ct::vec4{}};
    e.direction.w = length;
    return e;
}

// Bits 0, 1 and 2 of n choose the positive side on x, y and z: corner 5 (binary 101) is +x, -y,
// +z. The face tables rely on this numbering.
ct::vec4 StaticBoxCorner(const ct::orbox& box, int32_t n) {
    const ct::vec4 local{(n & 1) ? box.half.x : -box.half.x, (n & 2) ? box.half.y : -box.half.y,
                         (n & 4) ? box.half.z : -box.half.z, 0.0f};
    const ct::vec4 r = robj_static::Rotate(box.rotation, local);
    return ct::vec4{box.centre.x + r.x, box.centre.y + r.y, box.centre.z + r.z, 0.0f};
}

// Adds the walls around the up axis and returns the handle of the last one tried, or -1 when no
// side was large enough or the last was refused. Both faces of an axis give the same walls, as up
// / 2 picks the row.
int32_t AddBoxSideQuads(StaticCollisionPart* part, const ct::orbox& box, int32_t up, uint32_t cls, uint32_t* count) {
    const int32_t* sides = robj_static::kSideFaces[up / 2];
    ct::vec4 quads[4][4];
    bool usable[4];
    bool all = true;
    for (int i = 0; i < 4; ++i) {
        robj_static::QuadOfFace(box, sides[i], quads[i]);
        usable[i] = robj_static::Usable(quads[i]);
        all = all && usable[i];
    }
    uint32_t masks[4] = {0xF, 0xF, 0xF, 0xF};
    // Each side gives up the edge it shares with the next one, so a shared edge stays set on one
    // quad only. With up = 2, face 4 has corners 7, 6, 4, 5 and face 1 has 6, 2, 0, 4; they share
    // 6-4, edge 1 of the former, whose mask becomes 0xD. If any side is too small, its corners may
    // coincide and match a wrong edge, so all masks stay full.
    if (all) {
        for (int i = 0; i < 4; ++i) {
            const ct::vec4* next = quads[(i + 1) & 3];
            bool found = false;
            for (uint32_t j = 0; j < 4 && !found; ++j) {
                const ct::vec4& a = quads[i][j];
                const ct::vec4& b = quads[i][(j + 1) & 3];
                for (uint32_t k = 0; k < 4 && !found; ++k) {
                    const ct::vec4& c = next[k];
                    const ct::vec4& d = next[(k + 1) & 3];
                    // The neighbour may list the shared edge in the opposite direction, so both
                    // orders count as a match.
                    if ((robj_static::Near(a, c) && robj_static::Near(b, d)) ||
                        (robj_static::Near(a, d) && robj_static::Near(b, c))) {
                        masks[i] &= ~(1u << j);
                        found = true;
                    }
                }
            }
        }
    }
    int32_t last = -1;
    for (int i = 0; i < 4; ++i) {
        // A side that is too small takes no entry, unlike a refused quad, which takes one holding
        // -1.
        if (!usable[i]) continue;
        last = robj_static::AddQuad(quads[i], robj_static::FaceNormal(box, sides[i]), cls, kStaticSideFlags, masks[i]);
        robj_static::Store(part, count, last);
    }
    return last;
}

// Places the box in the world, finds its uppermost face and measures how far the collision must
// rise above it. It then adds either one solid box or separate quads for the box and the walls
// over it. The handles are reset without removing anything, so a part built before must first go
// through RemoveStaticCollisionPart.
StaticCollisionPart* BuildStaticCollisionPart(StaticCollisionPart* part, const ct::vec4& centre, const ct::vec4& half,
                                              const float rotation[4], const ct::vec4& translation,
                                              int32_t useAltClass, int32_t allowTall) {
    if (part == nullptr) return nullptr;
    std::fill(std::begin(part->handles), std::end(part->handles), -1);
    float least = robj_static::kLeastHeight;
    if (IsMissionFlagBit31())
        least = (IsEscapeMissionActive() || IsPursuitMissionActive()) && allowTall != 0 ? robj_static::kChaseHeight
                                                                                       : robj_static::kMissionHeight;
    const ct::vec4 q{rotation[0], rotation[1], rotation[2], rotation[3]};
    ct::orbox& box = part->box;
    const ct::vec4 c = robj_static::Rotate(q, centre);
    box.centre = ct::vec4{c.x + translation.x, c.y + translation.y, c.z + translation.z, 0.0f};
    box.half = ct::vec4{half.x, half.y, half.z, 0.0f};
    // The half diagonal, which is the radius of a sphere around the whole box.
    box.centre.w = std::sqrt(ct::dot(box.half, box.half));
    box.rotation = q;
    // The up face is the one whose turned normal points highest, so a prop lying on its side still
    // grows its walls upwards in the world. On a tie the lower face number stays.
    int32_t up = 0;
    float best = robj_static::FaceNormal(box, 0).y;
    for (int32_t f = 1; f < 6; ++f) {
        const float y = robj_static::FaceNormal(box, f).y;
        if (y > best) best = y, up = f;
    }
    const float height = 2.0f * robj_static::Lane(box.half, up / 2);
    // A box 1.2 high with a least height of 2.0 gets 0.8; one already 3.0 high gets 0 and skips
    // the casts.
    float extension = std::max(least, height) - height;
    const uint32_t cls = useAltClass != 0 ? kStaticBoxAltClass : kStaticBoxClass;
    const ct::vec4 d = robj_static::FaceNormal(box, up);
    if (extension > 0.0f) {
        // Whatever lies above the top shortens the walls; they never grow.
        for (int i = 0; i < 4; ++i) {
            const ct::vec4 from = StaticBoxCorner(box, robj_static::kFaceCorners[up][i]);
            // The casts run before this part has added any primitive, so they cannot meet its own
            // quads.
            const ct::segment s = ct::make_segment(from, from + d * extension, 0.0f);
            ct::hit_result hit{};
            if (ct::segment_cast(&hit, s, kStaticAboveMask) != 0) {
                // The distance is measured along the up direction: with 0.8 wanted and a hit 0.3
                // above one corner, 0.3 remains for all four walls. A hit behind the corner counts
                // as 0.
                const float reach = ct::dot(hit.point - from, d);
                extension = std::min(extension, std::max(reach, 0.0f));
            }
        }
    }
    // A remainder of 0.02 or less is not worth walls and falls through to the single box at the
    // end.
    if (extension > robj_static::kLeastExtension) {
        // Entries 0 and 2 of the face lie across its diagonal, so their mean is the middle of the
        // top face. The wall box stands on it, its centre half the extension higher.
        const ct::vec4 a = StaticBoxCorner(box, robj_static::kFaceCorners[up][0]);
        const ct::vec4 b = StaticBoxCorner(box, robj_static::kFaceCorners[up][2]);
        ct::orbox& wall = part->wall_box;
        const ct::vec4 middle = (a + b) * 0.5f + d * (extension * 0.5f);
        wall.centre = ct::vec4{middle.x, middle.y, middle.z, 0.0f};
        wall.rotation = box.rotation;
        wall.half = box.half;
        const int32_t axis = up / 2;
        (axis == 0 ? wall.half.x : axis == 1 ? wall.half.y : wall.half.z) = extension * 0.5f;
        wall.centre.w = std::sqrt(ct::dot(wall.half, wall.half));
        // The walls above take entries 5 to 9 and the box's own quads 0 to 4, at most four sides
        // and a top each. No quad is added for the underside.
        uint32_t count = 5;
        AddBoxSideQuads(part, wall, up, kStaticWallClass, &count);
        ct::vec4 top[4];
        robj_static::QuadOfFace(wall, up, top);
        if (robj_static::Usable(top))
            robj_static::Store(part, &count, robj_static::AddQuad(top, d, kStaticWallClass, kStaticTopFlags, 0xF));
        count = 0;
        AddBoxSideQuads(part, box, up, cls, &count);
        // With the alternative class the box's own top gets no quad; its sides and the wall box
        // are already in.
        if (useAltClass != 0) return part;
        robj_static::QuadOfFace(box, up, top);
        if (robj_static::Usable(top))
            robj_static::Store(part, &count, robj_static::AddQuad(top, d, kStaticTopClass, kStaticTopFlags, 0xF));
        return part;
    }
    // No walls are needed, so one oriented box does for all sides, and entries 1 to 9 stay empty.
    const uint32_t h = ct::add_orbox(box, cls, kStaticSideFlags);
    part->handles[0] = h == ct::kInvalidHandle ? -1 : int32_t(h);
    return part;
}

// Each entry is emptied once its primitive is gone, so a second call removes nothing. The part's
// memory stays with the caller.
void RemoveStaticCollisionPart(StaticCollisionPart* part) {
    if (part == nullptr) return;
    for (int32_t& h : part->handles) {
        if (h != -1) ct::remove_primitive(uint32_t(h));
        h = -1;
    }
}

namespace {
namespace robj_static {
constexpr uint32_t kRowBNoStaticCollision = 1u << 1;
constexpr uint32_t kRowAAltClass = 1u << 28;
constexpr int32_t kLowClass = 4;
constexpr float kLowClassHeight = 0.77f;
constexpr int32_t kCityStage = 0;
constexpr int32_t kChaseLayoutGroup = 104;

bool ChaseMission() { return IsMissionFlagBit31() != 0 && (IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0); }

// Gives -1 when the stage action is absent or of another type. It must not be 0, since that is the
// number of a real stage here.
int32_t StageId() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    return stage != nullptr ? stage->GetStageId() : -1;
}

// The one prop kind of the city district that a chase lays out without static collision (group 104).
bool IsChaseExemptKind(const reactive_object* o) {
    static const uint8_t kNone[16] = {};
    return std::memcmp(g_ChaseExemptPropKindKey, kNone, 16) != 0 &&
           std::memcmp(o->params.key, g_ChaseExemptPropKindKey, 16) == 0;
}
}  // namespace robj_static
}  // namespace

reactive_object::~reactive_object() {
    if (state2 & kObj2ModeTwoListed)
        if (CActArmsDispose* arms = GetArmsDispose()) arms->RemoveModeTwoObject(this);
    // The water a glass object carries is the object's own module: it goes with it.
    delete RemoveModuleByName(kReactiveGlassWaterModuleName);
    // The partner is only forgotten here, not deleted; ReleaseAttachments is what deactivates it
    // and asks for its disposal.
    partner = nullptr;
    // Does nothing if ReleaseAttachments already took the collision away, because the state flag
    // is clear by then.
    RemoveStaticCollision();
}

// Only switches the parts' primitives off: they and their handles remain, so EnableStaticCollision
// can bring them back without building or casting again.
void reactive_object::DisableStaticCollision() {
    for (StaticCollisionPart* part : collision_parts)
        for (int32_t h : part->handles)
            if (h != -1) ct::set_primitive_active(uint32_t(h), 0);
}

void reactive_object::EnableStaticCollision() {
    for (StaticCollisionPart* part : collision_parts)
        for (int32_t h : part->handles)
            if (h != -1) ct::set_primitive_active(uint32_t(h), 1);
}

bool reactive_object::HasStaticPrimitive(int32_t handle) const {
    // Empty entries hold -1 too, so without this test an invalid handle would be found in almost
    // any part.
    if (handle == -1) return false;
    for (const StaticCollisionPart* part : collision_parts)
        for (int32_t h : part->handles)
            if (h == handle) return true;
    return false;
}

// Uses the kind's own collision set if it has one, else one part per volume, else the model's box.
// Only the last two enter the fixed-object list.
void reactive_object::AddStaticCollision() {
    if ((state & kObjStaticCollision) != 0 || RowFlagB(robj_static::kRowBNoStaticCollision)) return;
    if (robj_static::ChaseMission() && robj_static::StageId() == robj_static::kCityStage &&
        layout_group == robj_static::kChaseLayoutGroup && robj_static::IsChaseExemptKind(this))
        return;
    // Set before anything is built, so it stays up through every return below, and another call
    // does nothing until RemoveStaticCollision clears it.
    state |= kObjStaticCollision;
    if (CFileKelthColi* set = GetReactiveObjectCollisionSet(kind)) {
        // The instance stands for the file's own copy, which stays off.
        if (set->active != 0) CFileKelthColi::SetActive(set, 0);
        EntityVec4 p;
        GetPosition(&p);
        const uint32_t h = ct::add_instance(set->collisionSet, ct::vec4{p.x, p.y, p.z, 0.0f},
                                            ct::vec4{rotation[0], rotation[1], rotation[2], rotation[3]});
        collision_handle = h == ct::kInvalidHandle ? -1 : int32_t(h);
        return;
    }
    if (RenderRecord() == nullptr) return;
    const int32_t volumes = GetVolumeCount();
    const int32_t useAlt = RowFlagA(robj_static::kRowAAltClass) ? 1 : 0;
    const bool lowClass = param != nullptr && param->object_class == robj_static::kLowClass;
    // Objects of the low class never get the 2.5 walls of a chase; they use the 0.6 of other
    // missions there.
    const int32_t allowTall = lowClass ? 0 : 1;
    if (CActArmsDispose* arms = GetArmsDispose()) arms->AddFixedObject(this);
    if (volumes <= 0) {
        // The model's box at the drawn pose, from the render record that draws it (every object with a
        // model has one once set up); without one there is no model to stand for.
        AddModelBoxStaticCollision();
        return;
    }
    for (int32_t i = 0; i < volumes; ++i) {
        // Entries 0 to 2 take the position, 4 to 6 the half extents and 8 to 11 the rotation,
        // which starts as the identity quaternion.
        float v[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        GetVolume(i, v);
        auto* part = new StaticCollisionPart;
        // The volume's position goes in as the translation with a zero centre, so the rotation
        // turns the box in place and does not swing it around the origin.
        BuildStaticCollisionPart(part, ct::vec4{}, ct::vec4{v[4], v[5], v[6], 0.0f}, &v[8],
                                 ct::vec4{v[0], v[1], v[2], 0.0f}, useAlt, allowTall);
        // The list owns the part from here on; RemoveStaticCollision deletes it.
        collision_parts.push_back(part);
    }
}

void reactive_object::RemoveStaticCollision() {
    if ((state & kObjStaticCollision) == 0) return;
    state &= ~kObjStaticCollision;
    // An instance of a collision set excludes parts and the fixed-object list, as
    // AddStaticCollision returned before reaching them.
    if (collision_handle != -1) {
        ct::remove_instance(uint32_t(collision_handle));
        collision_handle = -1;  // a later release must not remove it a second time
        return;
    }
    for (StaticCollisionPart* part : collision_parts) {
        // The primitives must leave the collision world before the part is deleted, because its
        // handles are the means to reach them.
        RemoveStaticCollisionPart(part);
        delete part;
    }
    collision_parts.clear();
    if (CActArmsDispose* arms = GetArmsDispose()) arms->RemoveFixedObject(this);
}
