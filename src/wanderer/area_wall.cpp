/*
 * Builds a walled ring around a few ground points and works out how path edges get past it or are
 * shut by it. Build turns the points into a convex ring of linked corners, gives them outward
 * offset corners and spawns wall entities along both outlines. CloseEdge then looks, one path edge
 * at a time, for circles that fit between the offset outline and the borders of the edge, and
 * stores their centres as the two rings of a detour, or marks the edge closed. The corners double
 * as scratch space for the edge in hand, so edges must be handled one after another. Clear deletes
 * the walls with the corners, after which the tests report nothing inside and nothing blocked.
 */
#include "src/wanderer/area_wall.h"

#include <cmath>
#include <new>

#include "engine/base/angle.h"
#include "engine/collision/ray_segment_tests.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity_registry.h"
#include "src/entity/wall.h"
#include "src/fighter/stalker_manager.h"
#include "src/msg/ccc.h"
#include "src/util/collision_query.h"
#include "src/wanderer/path_graph.h"

namespace {

// Compared with the dot product of a line direction and a plane normal; at or below it
// AreaLinePlane reports no meeting point, which keeps its division away from zero.
constexpr float kAreaWallParallel = 1.0f / 32768.0f;  // 2^-15
// Least distance kept between an offset corner and the bisector at nearly straight corners, so the
// short wall across such a corner does not shrink to nothing.
constexpr float kAreaWallBevel = 0.05f;

EntityVec4 AreaAdd(const EntityVec4& a, const EntityVec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 0}; }
EntityVec4 AreaSub(const EntityVec4& a, const EntityVec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0}; }
EntityVec4 AreaScale(const EntityVec4& a, float s) { return {a.x * s, a.y * s, a.z * s, 0}; }
float AreaDot(const EntityVec4& a, const EntityVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector comes back as zero instead of dividing by zero. FinishCorners counts on this: at a
// dead straight corner the two directions cancel, the bisector is zero and both plane tests fail
// cleanly into the fallback.
EntityVec4 AreaUnit(const EntityVec4& a) {
    const float l = std::sqrt(AreaDot(a, a));
    return l > 0 ? AreaScale(a, 1.0f / l) : EntityVec4{};
}
float AreaDistance2D(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
float AreaDistanceSq3(const EntityVec4& a, const EntityVec4& b) {
    const EntityVec4 d = AreaSub(a, b);
    return AreaDot(d, d);
}

// The distance of x from the line through a segment, over x and z (from its start when it has no length).
float AreaLineDistance(const DetourSegment& line, const EntityVec4& x) {
    // Height plays no part and the line is endless: for a segment from x 0 to x 4 on the x axis, a
    // point at x 6 on that axis has distance 0, where AreaSegmentDistance gives 2.
    float dx = line.end.x - line.origin.x, dz = line.end.z - line.origin.z;
    const float l = std::sqrt(dx * dx + dz * dz);
    if (!(l > 0)) return AreaDistance2D(line.origin, x);
    dx /= l;
    dz /= l;
    return std::fabs(-dz * (x.x - line.origin.x) + dx * (x.z - line.origin.z));
}

// The distance of x from the nearest point of a segment, over x and z.
float AreaSegmentDistance(const DetourSegment& s, const EntityVec4& x) {
    const float dx = s.end.x - s.origin.x, dz = s.end.z - s.origin.z;
    const float ll = dx * dx + dz * dz;
    float t = ll > 0 ? ((x.x - s.origin.x) * dx + (x.z - s.origin.z) * dz) / ll : 0.0f;
    // Clamping t to 0..1 moves a foot point beyond either end back to that end. With a segment
    // from x 0 to 4 and a point at x 6, t is 1.5, becomes 1, and the distance is measured from x
    // 4.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const EntityVec4 c{s.origin.x + dx * t, 0, s.origin.z + dz * t, 0};
    return AreaDistance2D(c, x);
}

// Where the line g + t dir meets the plane through o perpendicular to n; false when they run parallel.
bool AreaLinePlane(const EntityVec4& g, const EntityVec4& dir, const EntityVec4& o, const EntityVec4& n,
                   EntityVec4* out) {
    const float d = AreaDot(n, dir);
    if (std::fabs(d) <= kAreaWallParallel) return false;
    const float t = AreaDot(n, AreaSub(o, g)) / d;
    *out = AreaAdd(g, AreaScale(dir, t));
    return true;
}

// A vertical quad over a -> b reaching `reach` below and above.
ct::quadrangle AreaQuad(const EntityVec4& a, const EntityVec4& b, float reach) {
    // The corner order makes the normal point to the side of a -> b where AreaWallCross is
    // positive, which is the inner side for the walls of a ring. When a and b share x and z the
    // cross product is zero and the normal stays zero.
    ct::quadrangle q{};
    q.corner[0] = ct::vec4{a.x, a.y - reach, a.z, 0};
    q.corner[1] = ct::vec4{a.x, a.y + reach, a.z, 0};
    q.corner[2] = ct::vec4{b.x, b.y + reach, b.z, 0};
    q.corner[3] = ct::vec4{b.x, b.y - reach, b.z, 0};
    const ct::vec4 u{q.corner[1].x - q.corner[0].x, q.corner[1].y - q.corner[0].y, q.corner[1].z - q.corner[0].z, 0};
    const ct::vec4 v{q.corner[2].x - q.corner[1].x, q.corner[2].y - q.corner[1].y, q.corner[2].z - q.corner[1].z, 0};
    ct::vec4 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x, 0};
    const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (l > 0) n = ct::vec4{n.x / l, n.y / l, n.z / l, 0};
    q.normal = n;
    // The w of the first corner carries the plane distance, normal times corner, and has to be
    // taken after the normal is set to unit length.
    q.corner[0].w = n.x * q.corner[0].x + n.y * q.corner[0].y + n.z * q.corner[0].z;
    return q;
}

ct::segment AreaCtSegment(const DetourSegment& s) {
    ct::segment out{};
    out.start = ct::vec4{s.origin.x, s.origin.y, s.origin.z, 0};
    out.direction = ct::vec4{s.direction.x, s.direction.y, s.direction.z, 0};
    // The w of the end is the segment's length, put there by AreaWallSegment; the direction beside
    // it is a unit vector, so both must come from the same segment.
    out.end = ct::vec4{s.end.x, s.end.y, s.end.z, s.end.w};
    return out;
}

// Creates, names and lists one wall. Returns null when memory runs out, and the corner then simply
// holds no wall there; AreaDeleteWall accepts that.
Wall* AreaMakeWall(const EntityVec4& a, const EntityVec4& b) {
    ++g_EntityChangeCounter;
    auto* wall = new (std::nothrow) Wall(a, b, kAreaWallHeight, kAreaWallCollisionTag0, kAreaWallCollisionTag1);
    if (wall == nullptr) return nullptr;
    // The area walls delete their own walls; the wall manager only lists them.
    wall->m_battleAreaWall = true;
    wall->SetNameAndRegister(kAreaWallName);
    if (CActWallManager* manager = GetWallManager()) manager->AddWall(wall, 0);
    return wall;
}

// Null is normal here, since coinciding corners get no core wall. The wall leaves the manager and
// its list before it is destroyed, so neither keeps a link to a dead entity, and the caller's
// pointer is cleared so that a second call does nothing.
void AreaDeleteWall(Wall*& wall) {
    if (wall == nullptr) return;
    if (CActWallManager* manager = GetWallManager()) manager->RemoveWall(wall);
    if (wall->m_listLink.list != nullptr) wall->m_listLink.list->remove(&wall->m_listLink);
    DestroyWorldEntity(wall);
    wall = nullptr;
}

// The conversation is active for the closing while a message player runs and the talk lays its path block
// (the talk's refresh switch); the camera point counts while the talk's block covers the talk camera.
bool AreaReadTalkDefault(TalkAreaState* out) {
    *out = TalkAreaState{};
    // When the talk action is not running or is of another type, the result is false and the state
    // stays at its defaults.
    auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    if (talk == nullptr) return false;
    out->active = talk->talkPlayer != nullptr && talk->pathGroupRefresh != 0;
    // The count is cut to the capacity of the output array, so a talk with more participants
    // reports only the first ones.
    const int32_t count = talk->participantCount < int32_t(kTalkAreaParticipantCapacity) ? talk->participantCount
                                                                                           : int32_t(kTalkAreaParticipantCapacity);
    for (int32_t i = 0; i < count; ++i) out->participants[out->participantCount++] = uint32_t(talk->participants[i].entityId);
    out->cameraPointCounts = talk->pathBlockCamera != 0;
    // The mode the running mission gives every talk; a mode-3 talk closes nothing until the stalker manager,
    // which moves the followers out of the talk camera's way, is there to answer.
    out->mode = talk->talkMode;
    out->cameraOwnerReady = GetActionById(kStalkerManagerActionId) != nullptr;
    // Stand-by position with w 0; only a camera that is really found replaces it, with its eye and
    // w 1.
    out->cameraPosition = EntityVec4{0, 0, -1, 0};
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    const CCameraBase* camera = cameras != nullptr && talk->talkCameraId != -1 ? cameras->FindCamera(talk->talkCameraId) : nullptr;
    if (camera != nullptr) {
        const float* eye = camera->GetEye();
        out->cameraPosition = EntityVec4{eye[0], eye[1], eye[2], 1};
    }
    return true;
}


}  // namespace

// Callers read the talk through this pointer, so another reader can be put in its place. It has to
// fill the whole state, as the default one does by resetting it first.
bool (*ReadTalkAreaState)(TalkAreaState* out) = AreaReadTalkDefault;

EntityVec4 AreaWallGroundBelow(const EntityVec4& from) {
    uint8_t hit = 0;
    Brix::vec4 a{}, b{};
    a.x = from.x;
    a.y = from.y;
    a.z = from.z;
    a.w = 1;
    b = a;
    b.y = from.y - 100.0f;
    const Brix::vec4 r = CheckLineCollision(&hit, a, b, 0xFFFF, nullptr);
    return EntityVec4{r.x, r.y, r.z, 1};
}

// One shared ring for the whole program, constructed on the first call.
AreaWalls& GetAreaWalls() {
    static AreaWalls walls;
    return walls;
}

// The sign tells the side of the line a -> b over x and z: with a at the origin and b at z 1, a
// point at x 1 gives +1 and one at x -1 gives -1. Rings run so that their inside is positive, and
// the inside tests and the hull depend on that.
float AreaWallCross(const EntityVec4& a, const EntityVec4& b, const EntityVec4& x) {
    return (x.x - a.x) * (b.z - a.z) - (x.z - a.z) * (b.x - a.x);
}

// The length goes into the w of the end. Equal points give length 0 and a zero direction rather
// than a division by zero.
DetourSegment AreaWallSegment(const EntityVec4& a, const EntityVec4& b) {
    DetourSegment s;
    s.origin = EntityVec4{a.x, a.y, a.z, 0};
    const EntityVec4 d = AreaSub(b, a);
    const float l = std::sqrt(AreaDot(d, d));
    s.direction = l > 0 ? AreaScale(d, 1.0f / l) : EntityVec4{};
    s.end = EntityVec4{b.x, b.y, b.z, l};
    return s;
}

// Finds the first point along p, from its origin onward, that is equally far from the lines of q
// and r. Both are treated as endless lines and p as an endless ray, so a caller that cares about
// the real ends has to check them itself. Fails when a segment has no length or no such point lies
// ahead.
bool CircleTouchingSegment(const DetourSegment& p, const DetourSegment& q, const DetourSegment& r, AreaWallCircle* out) {
    float hx = p.end.x - p.origin.x, hz = p.end.z - p.origin.z;
    const float hl = std::sqrt(hx * hx + hz * hz);
    if (!(hl > 0)) return false;
    hx /= hl;
    hz /= hl;
    // Signed distances from the two lines along p: d(t) = a + b t.
    auto line = [&](const DetourSegment& s, float* a, float* b) {
        float dx = s.end.x - s.origin.x, dz = s.end.z - s.origin.z;
        const float l = std::sqrt(dx * dx + dz * dz);
        if (!(l > 0)) return false;
        dx /= l;
        dz /= l;
        *a = -dz * (p.origin.x - s.origin.x) + dx * (p.origin.z - s.origin.z);
        *b = -dz * hx + dx * hz;
        return true;
    };
    float aq, bq, ar, br;
    if (!line(q, &aq, &bq) || !line(r, &ar, &br)) return false;
    float best = -1;
    // Equal distance means aq + bq t = ar + br t, or the same with one sign turned, hence two
    // candidates. With aq 0, bq 1, ar 4, br -1 the first gives t = 4 / 2 = 2 and radius 2; the
    // second has a zero divisor and is skipped. The smaller t that is not negative wins.
    const float den1 = bq - br, den2 = bq + br;
    if (std::fabs(den1) > 1e-6f) {
        const float t = (ar - aq) / den1;
        if (t >= 0) best = t;
    }
    if (std::fabs(den2) > 1e-6f) {
        const float t = -(aq + ar) / den2;
        if (t >= 0 && (best < 0 || t < best)) best = t;
    }
    if (best < 0) return false;
    // The height follows the slope of p: best is a length over x and z, so best / hl is the
    // fraction of p that was travelled.
    out->centre = EntityVec4{p.origin.x + hx * best, p.origin.y + (p.end.y - p.origin.y) * (best / hl),
                             p.origin.z + hz * best, 1};
    out->radius = std::fabs(aq + bq * best);
    return true;
}

// Searches p for the centre of a circle that passes through x and touches the line of q. It needs
// x to be no farther from the end of p than the line is, and p to start on or near q, so that the
// comparison flips somewhere between. AddEndPoints passes a p that starts on q.
bool CircleThroughPoint(const DetourSegment& p, const DetourSegment& q, const EntityVec4& x, AreaWallCircle* out) {
    const float d = AreaDistance2D(p.end, x);
    const float m = AreaLineDistance(q, p.end);
    if (d > m) return false;
    float lo = 0, hi = 1;
    // Capped: a segment that never gets as near the line as to X leaves the search without a circle.
    for (int32_t step = 0; step < kAreaWallBisectSteps; ++step) {
        const float w = (lo + hi) * 0.5f;
        // w runs from 0 at the end of p to 1 at its origin. With p from x 0 to 4, q along z
        // through 0 and X at (3, 1): at x 2 the line is 2 away and X 1.41, so the search moves
        // toward the origin; at x 1 it is 1 against 2.24, so it turns back, closing in on x 1.67.
        const EntityVec4 c = AreaAdd(p.end, AreaScale(AreaSub(p.origin, p.end), w));
        const float toLine = AreaLineDistance(q, c), toX = AreaDistance2D(c, x);
        if (std::fabs(toLine - toX) <= kAreaWallBisectTolerance) {
            out->centre = EntityVec4{c.x, c.y, c.z, 1};
            out->radius = toX;
            return true;
        }
        if (toLine > toX)
            lo = w;
        else
            hi = w;
    }
    return false;
}

// --- building ----------------------------------------------------------------------------------------------

AreaWallCorner* AreaWalls::InsertCorner(const EntityVec4& point) {
    // The closing points are the speakers and one camera point; a ring of 32 corners is never reached,
    // and a corner beyond it is left out.
    if (m_count >= kAreaWallCornerCapacity) return nullptr;
    // The first corner keeps null neighbours; the second one closes the ring, with each corner
    // being both the previous and the next of the other. The insertion order is the ring order.
    auto* c = new (std::nothrow) AreaWallCorner;
    if (c == nullptr) return nullptr;
    c->point = EntityVec4{point.x, point.y, point.z, 1};
    if (m_count > 0) {
        AreaWallCorner* first = m_corners[0];
        AreaWallCorner* last = m_corners[m_count - 1];
        c->previous = last;
        c->next = first;
        last->next = c;
        first->previous = c;
    }
    m_corners[m_count++] = c;
    return c;
}

// Works on the corners from index first on, in three passes: frames, offset corners, walls. With
// frames false the directions and normals set by the caller are kept, as BuildSinglePoint needs.
void AreaWalls::FinishCorners(uint64_t first, float x, bool frames) {
    for (uint64_t i = first; i < m_count; ++i) {
        AreaWallCorner* c = m_corners[i];
        if (frames && c->previous != nullptr && c->next != nullptr) {
            // Both vectors point from a neighbour to the corner, so their sum, the bisector,
            // points out of the ring. The two normals are turned opposite ways to make both of
            // them face outward too.
            const EntityVec4 in = AreaSub(c->point, c->previous->point);
            const EntityVec4 out = AreaSub(c->point, c->next->point);
            c->normalIn = AreaUnit(EntityVec4{-in.z, in.y, in.x, 0});
            c->normalOut = AreaUnit(EntityVec4{out.z, out.y, -out.x, 0});
            c->dirIn = AreaUnit(in);
            c->dirOut = AreaUnit(out);
        }
        c->bisector = AreaUnit(AreaAdd(c->dirIn, c->dirOut));
    }
    for (uint64_t i = first; i < m_count; ++i) {
        AreaWallCorner* c = m_corners[i];
        for (int side = 0; side < 2; ++side) {
            const EntityVec4& normal = side == 0 ? c->normalIn : c->normalOut;
            const EntityVec4& dir = side == 0 ? c->dirIn : c->dirOut;
            const AreaWallCorner* neighbour = side == 0 ? c->previous : c->next;
            EntityVec4 corner;
            if (neighbour == nullptr) {
                corner = AreaAdd(c->point, AreaScale(AreaAdd(dir, normal), x));
            } else {
                // The side's offset line, starting beside the neighbour, is cut by two planes: l
                // lies where the corner is cut off square at distance x along the bisector, a
                // where the line comes within the bevel of the bisector. The one met first wins.
                // For points at z 0 and z 4 with x 1, the corners at z 4 become (-1, 5) and (1,
                // 5), as a does not exist there.
                const EntityVec4 g = AreaAdd(neighbour->point, AreaScale(normal, x));
                EntityVec4 l{}, a{};
                const bool hasL = AreaLinePlane(g, dir, AreaAdd(c->point, AreaScale(c->bisector, x)), c->bisector, &l);
                const EntityVec4& b = c->bisector;
                const EntityVec4 turned = side == 0 ? EntityVec4{-b.z, b.y, b.x, 0} : EntityVec4{b.z, b.y, -b.x, 0};
                const EntityVec4 tu = AreaUnit(turned);
                const bool hasA = AreaLinePlane(g, dir, AreaAdd(c->point, AreaScale(tu, kAreaWallBevel)), turned, &a);
                const float dl = hasL ? AreaDistanceSq3(l, g) : kPathLargestFloat;
                const float da = hasA ? AreaDistanceSq3(a, g) : kPathLargestFloat;
                corner = dl < da ? l : (hasA ? a : AreaAdd(c->point, AreaScale(AreaAdd(dir, normal), x)));
            }
            // The wall stands level with its own point; the plane cuts may have left another
            // height.
            corner.y = c->point.y;
            corner.w = 1;
            c->offsetCorner[side] = corner;
            c->sideRadius[side] = x;
        }
    }
    // A separate pass, because the band wall reaches to the next corner's first offset corner,
    // which must already be worked out.
    for (uint64_t i = first; i < m_count; ++i) {
        AreaWallCorner* c = m_corners[i];
        const AreaWallCorner* n = c->next != nullptr ? c->next : c;
        c->cornerWall = AreaMakeWall(c->offsetCorner[0], c->offsetCorner[1]);
        c->bandWall = AreaMakeWall(c->offsetCorner[1], n->offsetCorner[0]);
        // The limit is a squared distance, so points within 0.01 of each other get no core wall.
        // That is the case for the two corners of a single point.
        if (AreaDistanceSq3(c->point, n->point) > 1e-4f) c->coreWall = AreaMakeWall(c->point, n->point);
    }
}

// A single point has no direction, so two corners are put on it with fixed frames facing +z and
// -z. With offset 1 the outline is a square reaching 1 to each side of the point.
void AreaWalls::BuildSinglePoint(const EntityVec4& q, float offset) {
    const uint64_t first = m_count;
    AreaWallCorner* a = InsertCorner(q);
    AreaWallCorner* b = InsertCorner(q);
    if (a == nullptr || b == nullptr) return;
    a->dirIn = a->dirOut = EntityVec4{0, 0, 1, 0};
    a->normalIn = EntityVec4{-1, 0, 0, 0};
    a->normalOut = EntityVec4{1, 0, 0, 0};
    b->dirIn = b->dirOut = EntityVec4{0, 0, -1, 0};
    b->normalIn = EntityVec4{1, 0, 0, 0};
    b->normalOut = EntityVec4{-1, 0, 0, 0};
    FinishCorners(first, offset, false);
}

void AreaWalls::BuildTwoPoints(const EntityVec4& a, const EntityVec4& b, float offset) {
    const uint64_t first = m_count;
    if (InsertCorner(a) == nullptr || InsertCorner(b) == nullptr) return;
    FinishCorners(first, offset, true);
}

// Convex hull by a sorted sweep around a pivot, the point with the lowest z and, among equals, the
// lowest x. The result turns so that its inside has a positive AreaWallCross; points inside the
// hull get no corner.
void AreaWalls::BuildHull(const EntityVec4* points, uint32_t count, float offset) {
    uint32_t pivot = 0;
    for (uint32_t i = 1; i < count; ++i)
        if (points[i].z < points[pivot].z || (points[i].z == points[pivot].z && points[i].x < points[pivot].x)) pivot = i;
    const EntityVec4 origin = points[pivot];
    EntityVec4 rest[kAreaWallCornerCapacity];
    int32_t angle[kAreaWallCornerCapacity];
    bool used[kAreaWallCornerCapacity] = {};
    uint32_t n = 0;
    // One place is held back for the pivot, so that order and stack cannot overflow.
    for (uint32_t i = 0; i < count && n < kAreaWallCornerCapacity - 1; ++i) {
        if (i == pivot) continue;
        rest[n] = AreaSub(points[i], origin);
        angle[n] = vqd::math_atan2_angle16(rest[n].x, rest[n].z);
        ++n;
    }
    EntityVec4 order[kAreaWallCornerCapacity];
    uint32_t ordered = 0;
    order[ordered++] = EntityVec4{};
    // Picks the smallest remaining angle each time. Among equal angles the nearer point comes
    // first, so that the farther one can push it off the stack later.
    for (uint32_t k = 0; k < n; ++k) {
        int32_t pick = -1;
        for (uint32_t i = 0; i < n; ++i) {
            if (used[i]) continue;
            if (pick < 0 || angle[i] < angle[pick] ||
                (angle[i] == angle[pick] && rest[i].x * rest[i].x + rest[i].z * rest[i].z <
                                                rest[pick].x * rest[pick].x + rest[pick].z * rest[pick].z))
                pick = int32_t(i);
        }
        used[pick] = true;
        order[ordered++] = rest[pick];
    }
    EntityVec4 stack[kAreaWallCornerCapacity];
    uint32_t top = 0;
    stack[top++] = order[0];
    if (ordered > 1) stack[top++] = order[1];
    // Relative to the pivot, take (-2, 2), (0, 1), (0, 4), (2, 2) as x and z. (0, 1) is stacked,
    // then (0, 4) gives a cross of -6 and replaces it; (2, 2) gives +8 and is added, leaving four
    // corners. The first removal also takes points on a straight line, the further ones only real
    // inward turns.
    for (uint32_t i = 2; i < ordered; ++i) {
        const EntityVec4& p = order[i];
        // The entry right after the pivot stays.
        if (top > 2 && AreaWallCross(stack[top - 2], stack[top - 1], p) <= 0) {
            --top;
            while (top > 2 && AreaWallCross(stack[top - 2], stack[top - 1], p) < 0) --top;
        }
        stack[top++] = p;
    }
    const uint64_t first = m_count;
    for (uint32_t i = 0; i < top; ++i) InsertCorner(AreaAdd(stack[i], origin));
    FinishCorners(first, offset, true);
}

// Corners are appended to whatever ring exists and linked into it, so Clear has to come first when
// a new area replaces an old one. No points leave everything as it was.
void AreaWalls::Build(const EntityVec4* points, uint32_t count, float offset) {
    if (count == 0 || points == nullptr) return;
    if (count == 1)
        BuildSinglePoint(points[0], offset);
    else if (count == 2)
        BuildTwoPoints(points[0], points[1], offset);
    else
        BuildHull(points, count, offset);
    m_offset = offset;
}

// Centred midway between the two corner points farthest apart. With their distance d, no other
// point is more than d from either, so none is farther than d * 1.732 / 2 from the middle: in a
// triangle with sides of 2 the third point is 1.732 away. The offset is added on top. False for an
// empty ring.
bool AreaWalls::GetBoundingSphere(EntityVec4* centre, float* radius) const {
    if (m_count == 0) return false;
    uint64_t bi = 0, bj = 0;
    float best = -1;
    for (uint64_t i = 0; i < m_count; ++i) {
        for (uint64_t j = i + 1; j < m_count; ++j) {
            const float d = AreaDistanceSq3(m_corners[i]->point, m_corners[j]->point);
            if (d > best) {
                best = d;
                bi = i;
                bj = j;
            }
        }
    }
    const EntityVec4 a = m_corners[bi]->point, b = m_corners[bj]->point;
    *centre = EntityVec4{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1};
    *radius = std::sqrt(best > 0 ? best : 0.0f) * 1.7320508f * 0.5f + m_offset;
    return true;
}

// Walls go before the corner that owns them, since the corner holds the pointers needed to delete
// them.
void AreaWalls::Clear() {
    for (uint64_t i = 0; i < m_count; ++i) {
        AreaWallCorner* c = m_corners[i];
        AreaDeleteWall(c->cornerWall);
        AreaDeleteWall(c->bandWall);
        AreaDeleteWall(c->coreWall);
        c->previous = c->next = nullptr;
        delete c;
        m_corners[i] = nullptr;
    }
    m_count = 0;
}

// --- tests -------------------------------------------------------------------------------------------------

int32_t AreaWalls::IsInsideCore(const EntityVec4& point, bool strict) const {
    if (m_count == 0) return 0;
    if (m_count == 2 && !strict) {
        const EntityVec4& a = m_corners[0]->point;
        const EntityVec4& b = m_corners[1]->point;
        // Points this close are treated as one, and the distance is taken from the first.
        if (AreaDistance2D(a, b) < 0.1f) return AreaDistance2D(a, point) <= 0.5f ? 1 : 0;
        return AreaSegmentDistance(AreaWallSegment(a, b), point) <= 0.5f ? 1 : 0;
    }
    for (uint64_t i = 0; i < m_count; ++i) {
        const AreaWallCorner* c = m_corners[i];
        const AreaWallCorner* n = c->next != nullptr ? c->next : c;
        if (!(AreaWallCross(c->point, n->point, point) > 0)) return 0;
    }
    return 1;
}

// Walks the outer outline: the wall across each corner, then the one on to the next corner. Being
// convex, it holds the point only if that lies strictly on the inner side of all of them.
int32_t AreaWalls::IsInsideOffset(const EntityVec4& point) const {
    if (m_count == 0) return 0;
    for (uint64_t i = 0; i < m_count; ++i) {
        const AreaWallCorner* c = m_corners[i];
        const AreaWallCorner* n = c->next != nullptr ? c->next : c;
        if (!(AreaWallCross(c->offsetCorner[0], c->offsetCorner[1], point) > 0)) return 0;
        if (!(AreaWallCross(c->offsetCorner[1], n->offsetCorner[0], point) > 0)) return 0;
    }
    return 1;
}

// Crossing any outer wall blocks the segment. The quads reach above and below the corners, so a
// moderate difference in height does not let a segment slip past.
int32_t AreaWalls::IsSegmentBlocked(const DetourSegment& segment) const {
    const ct::segment s = AreaCtSegment(segment);
    for (uint64_t i = 0; i < m_count; ++i) {
        const AreaWallCorner* c = m_corners[i];
        const AreaWallCorner* n = c->next != nullptr ? c->next : c;
        if (ct::test_segment_quad(s, AreaQuad(c->offsetCorner[0], c->offsetCorner[1], kAreaWallQuadReach)) != 0) return 1;
        if (ct::test_segment_quad(s, AreaQuad(c->offsetCorner[1], n->offsetCorner[0], kAreaWallQuadReach)) != 0) return 1;
    }
    // A segment lying wholly inside crosses no wall, so its two ends are tested as well.
    if (m_count > 0 && IsInsideOffset(segment.origin) != 0 && IsInsideOffset(segment.end) != 0) return 1;
    return 0;
}

// --- closing an edge ---------------------------------------------------------------------------------------

void AreaWalls::FindSidePoints(PathEdge* edge) {
    // Radius 0 means no point found. The reset is needed because the corners still hold the
    // results of the last edge, or the offset written by FinishCorners.
    for (uint64_t i = 0; i < m_count; ++i) m_corners[i]->sideRadius[0] = m_corners[i]->sideRadius[1] = 0;
    const DetourSegment sides[2] = {AreaWallSegment(edge->m_corners[0], edge->m_corners[1]),
                                    AreaWallSegment(edge->m_corners[2], edge->m_corners[3])};
    for (uint64_t k = 0; k < m_count; ++k) {
        AreaWallCorner* c = m_corners[k];
        const DetourSegment wallLine = AreaWallSegment(c->offsetCorner[0], c->offsetCorner[1]);
        for (int i = 0; i < 2; ++i) {
            const EntityVec4 oc = c->offsetCorner[i];
            if (!edge->Contains(oc)) continue;
            const EntityVec4 away = AreaSub(oc, c->point);
            // Starts on the wall line itself and leads away from the area, so the circle grows
            // from radius 0 until it touches the border.
            const DetourSegment ray = AreaWallSegment(oc, AreaAdd(oc, away));
            for (int s = 0; s < 2; ++s) {
                AreaWallCircle circle;
                if (!CircleTouchingSegment(ray, wallLine, sides[s], &circle)) continue;
                // A circle that would stick out over the opposite border does not fit in the edge.
                if (circle.radius > AreaLineDistance(sides[1 - s], circle.centre)) continue;
                if (IsInsideOffset(circle.centre) != 0) continue;
                if (!(circle.radius > c->sideRadius[i])) continue;
                if (!edge->Contains(circle.centre)) continue;
                c->sidePoint[i] = circle.centre;
                c->sideRadius[i] = circle.radius;
                // Stores 1 for the first border and 0 for the second; AddSidePoints turns that
                // back into ring 0 and ring 1.
                c->sideRing[i] = s == 0 ? 1 : 0;
            }
        }
    }
}

// Looks for the smallest circle centred on p that touches q and the area, through an offset corner
// or against a wall. Only radii strictly below maximum count, so false means that the area leaves
// the full width free at this end.
bool AreaWalls::FindEndPoint(const DetourSegment& p, const DetourSegment& q, float maximum, AreaWallCircle* out) const {
    bool found = false;
    float best = maximum;
    auto offer = [&](const AreaWallCircle& c) {
        if (c.radius < best) {
            best = c.radius;
            *out = c;
            found = true;
        }
    };
    for (uint64_t k = 0; k < m_count; ++k) {
        const AreaWallCorner* c = m_corners[k];
        const AreaWallCorner* n = c->next != nullptr ? c->next : c;
        for (int i = 0; i < 2; ++i) {
            AreaWallCircle circle;
            if (CircleThroughPoint(p, q, c->offsetCorner[i], &circle)) offer(circle);
        }
        const DetourSegment walls[2] = {AreaWallSegment(c->offsetCorner[0], c->offsetCorner[1]),
                                        AreaWallSegment(c->offsetCorner[1], n->offsetCorner[0])};
        for (const DetourSegment& w : walls) {
            AreaWallCircle circle;
            if (!CircleTouchingSegment(p, q, w, &circle)) continue;
            // The circle was fitted to the wall's endless line. Measuring to the real segment
            // drops circles that would touch the line beyond the ends of the wall.
            const float d = AreaSegmentDistance(w, circle.centre);
            if (!(std::fabs(circle.radius - d) < kAreaWallTouchTolerance)) continue;
            circle.radius = d;
            offer(circle);
        }
    }
    return found;
}

// Decides which rings can be used and returns 0 when there is no detour or when both rings hold
// just their two end nodes, which means that the area added no point. A disabled ring stays in the
// detour and does not by itself change the result.
int32_t AreaWalls::ValidateDetour(PathEdge* edge) {
    PathEdgeDetour* detour = DetourOf(edge);
    if (detour == nullptr) return 0;
    const DetourSegment sides[2] = {AreaWallSegment(edge->m_corners[0], edge->m_corners[1]),
                                    AreaWallSegment(edge->m_corners[2], edge->m_corners[3])};
    bool twoEnds[2] = {false, false};
    for (int r = 0; r < 2; ++r) {
        DetourRing& ring = detour->rings[r];
        // The ends are trimmed first, as the count and the neighbour tests below must see the
        // final points.
        ring.TrimEnds();
        bool disabled = ring.Count() == 0;
        for (uint64_t i = 0; i < ring.Count() && !disabled; ++i) {
            if (ring.At(i)->Has(kDetourPointSmall)) disabled = true;
            if (i + 1 < ring.Count() &&
                IsSegmentBlocked(AreaWallSegment(ring.At(i)->position, ring.At(i + 1)->position)) != 0)
                disabled = true;
        }
        if (IsSegmentBlocked(sides[r]) != 0) disabled = true;
        twoEnds[r] = ring.Count() == 2 && ring.At(0)->Has(kDetourPointEnd) && ring.At(1)->Has(kDetourPointEnd);
        if (twoEnds[r]) disabled = true;
        ring.m_disabled = disabled ? 1 : 0;
    }
    return twoEnds[0] && twoEnds[1] ? 0 : 1;
}

namespace {
// The reference segments of the two rings: from A (widened back by its half-width) to B (widened on by
// its half-width) for ring 0, and back for ring 1.
void AreaWallReferences(PathEdge* edge, DetourSegment reference[2]) {
    // With A at x 0 and half-width 1, and B at x 10 and half-width 2, ring 0 runs from x -1 to 12
    // and ring 1 from 12 to -1.
    const EntityVec4 a = edge->GetEndNode(0)->Position(), b = edge->GetEndNode(1)->Position();
    const EntityVec4 h = AreaUnit(AreaSub(b, a));
    const EntityVec4 aOut = AreaSub(a, AreaScale(h, edge->GetEndWidth(0)));
    const EntityVec4 bOut = AreaAdd(b, AreaScale(h, edge->GetEndWidth(1)));
    reference[0] = AreaWallSegment(aOut, bOut);
    reference[1] = AreaWallSegment(bOut, aOut);
}
}  // namespace

void AreaWalls::AddSidePoints(PathEdge* edge, PathEdgeDetour* detour) {
    DetourSegment reference[2];
    AreaWallReferences(edge, reference);
    for (uint64_t k = 0; k < m_count; ++k) {
        const AreaWallCorner* c = m_corners[k];
        for (int i = 0; i < 2; ++i) {
            if (!(c->sideRadius[i] > 0)) continue;
            const int ring = c->sideRing[i] == 1 ? 0 : 1;
            EntityVec4 at = c->sidePoint[i];
            // The circle was solved over x and z, so the height is taken from the edge instead.
            at.y = edge->HeightAt(at);
            detour->rings[ring].AddPoint(reference[ring], at, c->sideRadius[i]);
        }
    }
}

void AreaWalls::AddEndPoints(PathEdge* edge, PathEdgeDetour* detour) {
    DetourSegment reference[2];
    AreaWallReferences(edge, reference);
    PathNode* nodes[2] = {edge->GetEndNode(0), edge->GetEndNode(1)};
    const float w[2] = {edge->GetEndWidth(0), edge->GetEndWidth(1)};
    // Corners 0 and 3 lie at node 0, corners 1 and 2 at node 1; the borders run 0-1 and 2-3. For k
    // = 1 the search goes from corner 1 across to corner 2, touches the border toward corner 0,
    // and belongs to node 1 and ring 0.
    constexpr int kEndAcross[4] = {3, 2, 1, 0};
    constexpr int kSideAlong[4] = {1, 0, 3, 2};
    constexpr int kEndNode[4] = {0, 1, 1, 0};
    for (int k = 0; k < 4; ++k) {
        const int ring = k < 2 ? 0 : 1;
        const int end = kEndNode[k];
        const DetourSegment p = AreaWallSegment(edge->m_corners[k], edge->m_corners[kEndAcross[k]]);
        const DetourSegment q = AreaWallSegment(edge->m_corners[k], edge->m_corners[kSideAlong[k]]);
        AreaWallCircle circle;
        if (FindEndPoint(p, q, w[end], &circle)) {
            EntityVec4 at = circle.centre;
            at.y = edge->HeightAt(at);
            detour->rings[ring].AddPoint(reference[ring], at, circle.radius);
        } else if (DetourPoint* point = detour->rings[ring].AddPoint(reference[ring], nodes[end]->Position(), w[end])) {
            // Nothing narrows this end, so the path node itself serves as the ring's end. The flag
            // and the id mark it as such, and ValidateDetour recognises an unchanged ring by the
            // flag.
            point->flags |= kDetourPointEnd;
            point->nodeId = nodes[end]->GetId();
        }
    }
}

// Returns 1 when the edge was changed, either by keeping a detour or by being closed, and 0 when
// it is left alone. The order is fixed: side points are found before they are added, and
// validation comes after both kinds of points are in the rings.
int32_t AreaWalls::CloseEdge(PathEdge* edge) {
    if (edge == nullptr || edge->GetEndNode(0) == nullptr || edge->GetEndNode(1) == nullptr) return 0;
    FindSidePoints(edge);
    PathEdgeDetour* detour = CreateDetourFor(edge);
    if (detour == nullptr) return 0;
    AddSidePoints(edge, detour);
    AddEndPoints(edge, detour);
    if (ValidateDetour(edge) == 1) return 1;
    // With no useful detour, the edge is shut only if the area cuts both of its borders; one free
    // border keeps it open.
    const bool blocked = IsSegmentBlocked(AreaWallSegment(edge->m_corners[0], edge->m_corners[1])) != 0 &&
                         IsSegmentBlocked(AreaWallSegment(edge->m_corners[2], edge->m_corners[3])) != 0;
    // The detour goes in both cases, and the edge forgets it (it would otherwise point at freed memory).
    FreeDetour(&detour);
    edge->m_detour = nullptr;
    if (!blocked) return 0;
    edge->RefreshCapacity(0);
    edge->m_derivedFlags |= kPathEdgeClosed;
    return 1;
}

// Does nothing unless both edges have a detour. The passes below likewise skip an edge without
// one, so they can be run over edges that CloseEdge left alone or closed.
void AreaWalls::JoinDetours(PathEdge* edge, PathEdge* other) {
    PathEdgeDetour* a = DetourOf(edge);
    PathEdgeDetour* b = DetourOf(other);
    if (a != nullptr && b != nullptr) a->Join(*b);
}
void AreaWalls::TrimPass(PathEdge* edge) {
    if (PathEdgeDetour* d = DetourOf(edge)) d->TrimBeyondBridges();
}
void AreaWalls::MergePass(PathEdge* edge) {
    if (PathEdgeDetour* d = DetourOf(edge)) d->MergeCoincidentPoints();
}
void AreaWalls::NodePass(PathEdge* edge) {
    if (PathEdgeDetour* d = DetourOf(edge)) d->CreateNodes(edge);
}
void AreaWalls::EdgePass(PathEdge* edge) {
    if (PathEdgeDetour* d = DetourOf(edge)) d->CreateEdges(edge);
}
