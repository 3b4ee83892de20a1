/*
 * Builds the fixed collision shapes of one table in a frame with y up and the table centre at x =
 * z = 0. The constructor runs Build, which turns the coordinate tables below into shapes and sorts
 * them into lists by role. Each shape first passes through Own into shapes, the list the
 * destructor deletes from, while the other lists, the pockets and the two plane pointers refer to
 * the same objects. A shape that cannot be allocated or stored is left out and the build goes on,
 * so bedPlane and floorPlane can end up null. A tableType of 0 gives the table with pockets, and
 * any other value gives a closed one without pockets, jaws or trough.
 */
#include "src/minigame/05Billiard/billiard_model.h"

#include <cmath>
#include <new>

namespace mng_billiard {
namespace {

using namespace CBilliardCollision;

constexpr float kModelFriction = 1e-4f;
constexpr float kModelDeceleration = 1e-6f;
constexpr float kBedY = 0.74f;
constexpr float kTopY = 0.79f;
constexpr float kCushionZ = 0.6420308f;
constexpr float kCushionX = 1.2930982f;
constexpr float kRailEndX = 1.4545083f;
constexpr float kPi = 3.14159265358979f;

// A rectangle in plan, with x0 < x1 and z0 < z1. Build's corner order relies on that to make the
// face point up.
struct BedRecord {
    float x0, z0, x1, z1;
};
// The rectangles overlap and stop where the pocket openings begin. The middle strip ends at z =
// 0.638, which is the side opening's centre less its radius (0.708 - 0.07), and the corner cuts
// are at x = 1.304 - 0.0732 = 1.2308 and z = 0.657 - 0.0732 = 0.5838. Move or resize an opening
// and these numbers must follow.
constexpr BedRecord kPocketBeds[] = {{-1.379267f, -0.5838f, 1.379267f, 0.5838f},
                                     {-1.2308f, -0.7282f, -0.07f, 0.7282f},
                                     {0.07f, -0.7282f, 1.2308f, 0.7282f},
                                     {-0.07f, -0.638f, 0.07f, 0.638f}};
constexpr BedRecord kCaromBeds[] = {{-kRailEndX, -0.8f, kRailEndX, 0.8f}};

struct Span {
    float ax, az, bx, bz;
};
// The direction from a to b matters: with the corners Build derives from it, (b - a) x up points
// toward the table centre. The first span runs along +x at negative z, so its normal is +z.
// Swapping the ends would turn the face outward.
constexpr Span kPocketCushions[] = {{-1.1908f, -kCushionZ, -0.08f, -kCushionZ}, {0.08f, -kCushionZ, 1.1908f, -kCushionZ},
                                    {-0.08f, kCushionZ, -1.1908f, kCushionZ},   {1.1908f, kCushionZ, 0.08f, kCushionZ},
                                    {-kCushionX, 0.5538f, -kCushionX, -0.5538f}, {kCushionX, -0.5538f, kCushionX, 0.5538f}};
// Without pockets the spans run past one another at the corners, so the cushions close the playing
// area with no gap.
constexpr Span kCaromCushions[] = {{-kRailEndX, -kCushionZ, kRailEndX, -kCushionZ},
                                   {kRailEndX, kCushionZ, -kRailEndX, kCushionZ},
                                   {-kCushionX, 0.8f, -kCushionX, -0.8f},
                                   {kCushionX, -0.8f, kCushionX, 0.8f}};

// The opening and the walls have separate centres but share the radius. The wall centre lies
// nearer the middle of the table, and startAngle is where the half circle of walls begins.
struct PocketRecord {
    BVec4 opening;
    float radius;
    BVec4 wall;
    float startAngle;
};
// The position in this table is the pocket number used throughout Build: 0 to 2 lie at negative z
// from -x to +x, and 3 to 5 at positive z in the same order.
constexpr PocketRecord kPocketRecords[6] = {
    {{-1.304f, 0.74f, -0.657f, 0.0f}, 0.0732f, {-1.284f, 0.74f, -0.637f, 0.0f}, 0.7853982f},
    {{0.0f, 0.74f, -0.708f, 0.0f}, 0.07f, {0.0f, 0.74f, -0.669f, 0.0f}, 0.0f},
    {{1.304f, 0.74f, -0.657f, 0.0f}, 0.0732f, {1.284f, 0.74f, -0.637f, 0.0f}, -0.7853982f},
    {{-1.304f, 0.74f, 0.657f, 0.0f}, 0.0732f, {-1.284f, 0.74f, 0.637f, 0.0f}, -3.9269908f},
    {{0.0f, 0.74f, 0.708f, 0.0f}, 0.07f, {0.0f, 0.74f, 0.669f, 0.0f}, -3.1415927f},
    {{1.304f, 0.74f, 0.657f, 0.0f}, 0.0732f, {1.284f, 0.74f, 0.637f, 0.0f}, -2.3561945f},
};

struct TroughRecord {
    BVec4 c[4];
};
// Two slopes fall from y = 0.624 at the long sides to 0.45 along the centre line, two upright ends
// close them, and the last entry is a level sheet at 0.566. The sheet crosses the slopes at about
// z = 0.519 on either side, so it is the higher surface inside that line and the slopes are higher
// outside it.
constexpr TroughRecord kTrough[5] = {
    {{{-1.3772f, 0.45f, 0.0f}, {1.3772f, 0.45f, 0.0f}, {1.3772f, 0.624f, -0.778f}, {-1.3772f, 0.624f, -0.778f}}},
    {{{1.3772f, 0.45f, 0.0f}, {-1.3772f, 0.45f, 0.0f}, {-1.3772f, 0.624f, 0.778f}, {1.3772f, 0.624f, 0.778f}}},
    {{{-1.3772f, 0.45f, 0.778f}, {-1.3772f, 0.45f, -0.778f}, {-1.3772f, 0.624f, -0.778f}, {-1.3772f, 0.624f, 0.778f}}},
    {{{1.3772f, 0.45f, -0.778f}, {1.3772f, 0.45f, 0.778f}, {1.3772f, 0.624f, 0.778f}, {1.3772f, 0.624f, -0.778f}}},
    {{{-1.3772f, 0.566f, 0.778f}, {1.3772f, 0.566f, 0.778f}, {1.3772f, 0.566f, -0.778f}, {-1.3772f, 0.566f, -0.778f}}},
};

BVec4 ModelAt(float x, float y, float z) { return {x, y, z, 0.0f}; }

void SetAllEdges(CQuadrangle& q, int32_t on) { q.edge0 = q.edge1 = q.edge2 = q.edge3 = on; }

}  // namespace

// Takes ownership of s, or deletes it if shapes refuses it, so the caller must go on with the
// returned pointer and not the one it passed. A null from a failed allocation passes straight
// through.
template <class S>
S* CBilliardModel::Own(S* s) {
    if (s != nullptr && !shapes.Add(s)) {
        delete s;
        return nullptr;
    }
    return s;
}

// Makes a face with its edges on and one restitution for face, edges and vertices; callers change
// the returned shape where it differs. The corner order sets the normal, (corner1 - corner0) x
// (corner2 - corner1). The result of list.Add is not checked, so a non-null return proves only
// that the shape is owned, not that it is in the list.
template <uint32_t N>
CQuadrangle* CBilliardModel::AddQuadrangle(BilliardShapeList<N>& list, BVec4 c0, BVec4 c1, BVec4 c2, BVec4 c3,
                                           uint8_t part, float restitution, float friction, float deceleration) {
    auto* q = Own(new (std::nothrow) CQuadrangle);
    if (q == nullptr) return nullptr;
    q->corner0 = c0;
    q->corner1 = c1;
    q->corner2 = c2;
    q->corner3 = c3;
    SetAllEdges(*q, 1);
    q->part = part;
    q->restitution = q->vertexRestitution = q->edgeRestitution = restitution;
    q->friction = friction;
    q->deceleration = deceleration;
    list.Add(q);
    return q;
}

// The normal points up when x and z both rise from 0 to 1, and also when both fall, since two
// reversals cancel. Reversing just one of them would turn the face down.
template <uint32_t N>
void CBilliardModel::AddRailRect(BilliardShapeList<N>& list, float y, float x0, float x1, float z0, float z1,
                                 uint8_t part, float restitution, float friction, float deceleration) {
    AddQuadrangle(list, ModelAt(x0, y, z0), ModelAt(x0, y, z1), ModelAt(x1, y, z1), ModelAt(x1, y, z0), part, restitution, friction,
                  deceleration);
}

// Adds the rectangle and its mirror image across z = 0. The mirrored bounds are swapped as well as
// negated, so -0.8 to -0.642 becomes 0.642 to 0.8 and still rises, which keeps the face pointing
// up.
template <uint32_t N>
void CBilliardModel::AddRailPair(BilliardShapeList<N>& list, RailRecord r, uint8_t part, float restitution,
                                 float friction, float deceleration) {
    AddRailRect(list, r.py, r.px, r.qx, r.pz, r.qz, part, restitution, friction, deceleration);
    AddRailRect(list, r.py, r.px, r.qx, -r.qz, -r.pz, part, restitution, friction, deceleration);
}

// The same mirroring across x = 0, with the x bounds swapped for the same reason.
template <uint32_t N>
void CBilliardModel::AddRailPairX(BilliardShapeList<N>& list, RailRecord r, uint8_t part, float restitution,
                                  float friction, float deceleration) {
    AddRailRect(list, r.py, r.px, r.qx, r.pz, r.qz, part, restitution, friction, deceleration);
    AddRailRect(list, r.py, -r.qx, -r.px, r.pz, r.qz, part, restitution, friction, deceleration);
}

// One rectangle for each of the four corners, so r must lie wholly in one quarter of the table or
// the copies overlap.
template <uint32_t N>
void CBilliardModel::AddRailQuad(BilliardShapeList<N>& list, RailRecord r, uint8_t part, float restitution,
                                 float friction, float deceleration) {
    AddRailRect(list, r.py, r.px, r.qx, r.pz, r.qz, part, restitution, friction, deceleration);
    AddRailRect(list, r.py, -r.qx, -r.px, r.pz, r.qz, part, restitution, friction, deceleration);
    AddRailRect(list, r.py, r.px, r.qx, -r.qz, -r.pz, part, restitution, friction, deceleration);
    AddRailRect(list, r.py, -r.qx, -r.px, -r.qz, -r.pz, part, restitution, friction, deceleration);
}

CBilliardModel::CBilliardModel(int32_t tableKind) : tableType(tableKind) { Build(); }

// Deletes through shapes alone. Other lists repeat these pointers, a drop cylinder being in two of
// them, so deleting from those too would free a shape twice.
CBilliardModel::~CBilliardModel() {
    for (CShape* s : shapes) delete s;
}

void CBilliardModel::Build() {
    const bool pocket = tableType == 0;
    const float f = kModelFriction, d = kModelDeceleration;

    // 1. Bed rectangles, no edges.
    const BedRecord* beds = pocket ? kPocketBeds : kCaromBeds;
    const uint32_t bedCount = pocket ? 4 : 1;
    for (uint32_t i = 0; i < bedCount; ++i) {
        const BedRecord& b = beds[i];
        if (auto* q = AddQuadrangle(bedFaces, ModelAt(b.x0, kBedY, b.z1), ModelAt(b.x1, kBedY, b.z1), ModelAt(b.x1, kBedY, b.z0),
                                    ModelAt(b.x0, kBedY, b.z0), kPartBed, 0.4f, f, d))
            SetAllEdges(*q, 0);
    }
    // 2. The bed plane.
    if ((bedPlane = Own(new (std::nothrow) CPlane)) != nullptr) {
        bedPlane->normal = ModelAt(0.0f, 1.0f, 0.0f);
        bedPlane->point = ModelAt(0.0f, kBedY, 0.0f);
        bedPlane->part = kPartBed;
        bedPlane->restitution = 0.4f;
        bedPlane->friction = f;
        bedPlane->deceleration = d;
    }
    // 3. Cushion faces: vertical rectangles from the bed to the cushion top.
    const Span* cushionSpans = pocket ? kPocketCushions : kCaromCushions;
    const uint32_t cushionCount = pocket ? 6 : 4;
    for (uint32_t i = 0; i < cushionCount; ++i) {
        const Span& s = cushionSpans[i];
        // Cushions keep their edges on, unlike the bed. They also go into faces, which gathers the
        // upright surfaces: cushions, pocket walls and jaws.
        if (auto* q = AddQuadrangle(cushions, ModelAt(s.ax, kBedY, s.az), ModelAt(s.bx, kBedY, s.bz), ModelAt(s.bx, kTopY, s.bz),
                                    ModelAt(s.ax, kTopY, s.az), kPartCushion, 1.0f, f, d))
            faces.Add(q);
    }
    if (pocket) {
        // 4. Per pocket: the opening, the drop cylinder, the catch sphere and four walls.
        for (int32_t i = 0; i < 6; ++i) {
            const PocketRecord& p = kPocketRecords[i];
            Pocket& rec = pockets[i];
            if (auto* h = Own(new (std::nothrow) CHatch)) {
                h->centre = p.opening;
                h->radius = BVec4::Splat(p.radius);
                h->part = kPartPocketOpening;
                h->restitution = 0.4f;
                h->friction = f;
                h->deceleration = d;
                rec.shapes.Add(h);
            }
            // The bottom of the drop, 0.087 below the bed at y = 0.653. The cylinder rises from
            // here back to the opening, and the catch sphere is centred here with the same radius.
            const BVec4 base = p.opening - ModelAt(0.0f, 0.087f, 0.0f);
            if (auto* c = Own(new (std::nothrow) CCylinder)) {
                c->base = base;
                c->radius = BVec4::Splat(p.radius);
                c->height = 0.087f;
                c->clampBottom = c->clampTop = 1;
                c->part = kPartPocketCylinder;
                c->restitution = 0.1f;
                c->friction = f;
                c->deceleration = d;
                rec.shapes.Add(c);
                // The cylinder is listed twice, with its pocket and with the trough in dropShapes.
                dropShapes.Add(c);
            }
            if (auto* s = Own(new (std::nothrow) CSphere)) {
                s->position = base;
                s->radius = BVec4::Splat(p.radius);
                s->part = kPartCatchSphere;
                s->restitution = 0.1f;
                s->friction = f;
                s->deceleration = d;
                // Ties the sphere back to its pocket number, since catchSpheres is one list for
                // all the pockets.
                s->index = i;
                catchSpheres.Add(s);
            }
            for (int32_t k = 0; k < 4; ++k) {
                // Four flat walls of 45 degrees each make the half circle on the side away from
                // the table. z takes the negative sine, so for pocket 1, starting at 0, the angles
                // run from +x through -z to -x. The ends must meet the jaws: for pocket 2 the
                // first point is 1.284 + 0.0732 x cos 45 = 1.33576 and -0.637 + 0.05176 =
                // -0.58524, the very end of a corner jaw.
                const float a0 = p.startAngle + float(k) * kPi / 4.0f;
                const float a1 = p.startAngle + float(k + 1) * kPi / 4.0f;
                const BVec4 r0 = ModelAt(p.radius * std::cos(a0), 0.0f, -p.radius * std::sin(a0));
                const BVec4 r1 = ModelAt(p.radius * std::cos(a1), 0.0f, -p.radius * std::sin(a1));
                const BVec4 up = ModelAt(0.0f, 0.05f, 0.0f);
                if (auto* q = AddQuadrangle(rec.shapes, p.wall + r0, p.wall + r0 + up, p.wall + r1 + up, p.wall + r1,
                                            kPartPocketWall, 0.0125f, f, d))
                    faces.Add(q);
            }
        }
        // 5. Side-pocket jaws (pocket 1, then pocket 4 turned half a turn): no edges or corners.
        const Span sideJaws[2] = {{0.08f, -kCushionZ, 0.07f, -0.669f}, {-0.07f, -0.669f, -0.08f, -kCushionZ}};
        // Half a turn negates both x and z, which is a rotation and not a mirror, so the corner
        // order can stay as it is and the faces still look into the pocket mouth.
        for (int32_t turn = 0; turn < 2; ++turn) {
            const float m = turn == 0 ? 1.0f : -1.0f;
            Pocket& rec = pockets[turn == 0 ? 1 : 4];
            for (const Span& s : sideJaws) {
                auto* q = AddQuadrangle(rec.shapes, ModelAt(m * s.ax, kBedY, m * s.az), ModelAt(m * s.ax, kTopY, m * s.az),
                                        ModelAt(m * s.bx, kTopY, m * s.bz), ModelAt(m * s.bx, kBedY, m * s.bz), kPartPocketJaw,
                                        0.4f, f, d);
                if (q == nullptr) continue;
                SetAllEdges(*q, 0);
                // Changes the face alone; the edge and vertex values stay at the 0.4 passed in.
                q->restitution = 0.8f;
                faces.Add(q);
            }
        }
        // 6. Corner-pocket jaws, mirrored from pocket 2 to pockets 5, 0 and 3.
        const Span cornerJaws[2] = {{1.23224f, -0.68876f, 1.1908f, -kCushionZ}, {kCushionX, -0.5538f, 1.33576f, -0.58524f}};
        const int32_t cornerOrder[4] = {2, 5, 0, 3};
        for (int32_t pocketIndex : cornerOrder) {
            for (const Span& s : cornerJaws) {
                float ax = s.ax, az = s.az, bx = s.bx, bz = s.bz;
                // Pockets 5 and 0 are mirror images across one axis, which would turn the faces
                // away from the mouth, so the ends a and b are swapped too. For pocket 5 the first
                // jaw runs from (1.1908, 0.642) to (1.23224, 0.68876). Pocket 3 is half a turn
                // from pocket 2 and needs no swap.
                switch (pocketIndex) {
                    case 5: ax = s.bx, az = -s.bz, bx = s.ax, bz = -s.az; break;
                    case 0: ax = -s.bx, az = s.bz, bx = -s.ax, bz = s.az; break;
                    case 3: ax = -s.ax, az = -s.az, bx = -s.bx, bz = -s.bz; break;
                    default: break;
                }
                auto* q = AddQuadrangle(pockets[pocketIndex].shapes, ModelAt(ax, kBedY, az), ModelAt(ax, kTopY, az),
                                        ModelAt(bx, kTopY, bz), ModelAt(bx, kBedY, bz), kPartPocketJaw, 0.4f, f, d);
                if (q == nullptr) continue;
                // Edges stay on here, so a corner jaw has 0.8 on its face but 0.4 on its edges and
                // vertices.
                q->restitution = 0.8f;
                faces.Add(q);
            }
        }
        // 7. Rail tops.
        AddRailPair(rails, {-1.1908f, kTopY, -0.8f, -0.08f, -kCushionZ}, kPartRailTop, 0.4f, f, d);
        AddRailPair(rails, {0.08f, kTopY, -0.8f, 1.1908f, -kCushionZ}, kPartRailTop, 0.4f, f, d);
        // Both bounds fall here, x from -1.293 to -1.4545 and z from 0.5538 to -0.5538, so the
        // face still points up.
        AddRailPairX(rails, {-kCushionX, kTopY, 0.5538f, -kRailEndX, -0.5538f}, kPartRailTop, 0.4f, f, d);
        // This strip and the next form an L round each corner pocket and overlap at the table's
        // outer corner. Their inner bounds are the far edges of the opening: 1.304 + 0.0732 =
        // 1.3772 and 0.657 + 0.0732 = 0.7302.
        AddRailQuad(rails, {-kRailEndX, kTopY, -0.8f, -1.3772f, -0.5538f}, kPartRailTop, 0.4f, f, d);
        AddRailQuad(rails, {-kRailEndX, kTopY, -0.8f, -1.1908f, -0.7302f}, kPartRailTop, 0.4f, f, d);
        // Fills the rail behind the side pockets, from the back of the pocket wall at 0.669 + 0.07
        // = 0.739 out to 0.8.
        AddRailPair(rails, {-0.08f, kTopY, -0.8f, 0.08f, -0.739f}, kPartRailTop, 0.4f, f, d);
        // 8. The trough under the table.
        for (int32_t i = 0; i < 5; ++i) {
            const TroughRecord& t = kTrough[i];
            // Restitution is 0 throughout the trough, and the level sheet, entry 4, has 500 times
            // the friction of the other four.
            if (auto* q = AddQuadrangle(dropShapes, t.c[0], t.c[1], t.c[2], t.c[3], kPartTrough, 0.0f,
                                        i == 4 ? 0.05f : f, d))
                SetAllEdges(*q, 0);
        }
    } else {
        AddRailPair(rails, {-kRailEndX, kTopY, -0.8f, kRailEndX, -kCushionZ}, kPartRailTop, 0.4f, f, d);
        AddRailPairX(rails, {-kCushionX, kTopY, 0.8f, -kRailEndX, -0.8f}, kPartRailTop, 0.4f, f, d);
    }
    // 9. The floor plane.
    if ((floorPlane = Own(new (std::nothrow) CPlane)) != nullptr) {
        floorPlane->normal = ModelAt(0.0f, 1.0f, 0.0f);
        floorPlane->point = ModelAt(0.0f, 0.0f, 0.0f);
        floorPlane->part = kPartFloor;
        floorPlane->restitution = 0.2f;
        // Both the friction and the deceleration of the floor are 7.5 times those of the bed.
        floorPlane->friction = 0.00075f;
        floorPlane->deceleration = 7.5e-6f;
    }
}

}  // namespace mng_billiard
