// The ball's shapes and the wheel-and-bowl world built from them.
#include "src/minigame/11Roulette/roulette_collision.h"

#include "engine/gs/debug_shapes.h"
#include "src/minigame/11Roulette/roulette_entities.h"
#include "src/minigame/11Roulette/roulette_scene.h"
#include "src/wanderer/random15.h"

namespace mng_roulette {

// Each row is a radius and a height. Neighbouring rows form the edges that the fans sweep round
// the axis, and row 12 repeats row 0 to close the outline, so reordering rows moves the fans that
// the constructor picks by index.
const float kRouletteWheelProfile[16][2] = {
    {0.04739441f, 0.12683308f}, {0.34871846f, 0.12683308f}, {0.34871846f, 0.10698455f}, {0.37007412f, 0.10698455f},
    {0.37007412f, 0.0851575f},  {0.32420915f, 0.07184479f}, {0.24676017f, 0.05575485f}, {0.20695838f, 0.04433045f},
    {0.20695838f, 0.04032957f}, {0.1767555f, 0.04332662f},  {0.1767555f, 0.0577019f},   {0.04739441f, 0.07772429f},
    {0.04739441f, 0.12683308f}, {0.0f, 0.0f},               {0.0f, 0.0f},               {0.0f, 0.0f},
};

// Four points give the three capsules of one separator, from the outer end inwards; row 0 is also
// where its round head sits.
const float kRoulettePocketProfile[4][2] = {
    {0.20695838f, 0.04614577f}, {0.19001807f, 0.04614577f}, {0.18234226f, 0.04984864f}, {0.17776598f, 0.0577019f}};

namespace {
namespace roulette_collision {

using CShape = CRouletteCollision::CShape;
using CContact = CRouletteCollision::CContact;

constexpr float kPocketAngle = 0.16534698f;  // one 38th of a turn
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kEighthTurn = 0.7853982f;
constexpr float kHeadingUnits = 10430.378f;  // 65536 / 2π
constexpr float kShapeDamping = 6.25e-6f;
constexpr float kShapeFriction = 6.25e-8f;
constexpr float kFretRadius = 0.001f;
constexpr float kFretRestitution = 0.7f;
constexpr uint32_t kFretColour = 0xff40ff40u;
constexpr uint32_t kFretHeadColour = 0xff4040ffu;
constexpr float kDeflectorLift = 0.002f;
const RVec kDeflectorAnchor = {0.30424693f, 0.06799926f, 0.0f, 0.0f};
// Three rows of three vertices, at z -0.02, 0 and 0.02. Only vertex 4 in the middle is raised, and
// the middle row is the widest, so the shape is a low faceted stud.
const RVec kDeflectorGrid[9] = {
    {-0.00363636f, 0.0f, -0.02f, 0.0f}, {0.0f, 0.0f, -0.02f, 0.0f},        {0.00363636f, 0.0f, -0.02f, 0.0f},
    {-0.00727272f, 0.0f, 0.0f, 0.0f},   {0.0f, 0.00545454f, 0.0f, 0.0f},   {0.00727272f, 0.0f, 0.0f, 0.0f},
    {-0.00363636f, 0.0f, 0.02f, 0.0f},  {0.0f, 0.0f, 0.02f, 0.0f},         {0.00363636f, 0.0f, 0.02f, 0.0f},
};
// All four faces meet at the raised vertex 4. The corners are ordered so that the normals point
// up, which matters because a triangle pushes the ball along its normal, whichever side it came
// from.
constexpr int32_t kDeflectorFaces[4][4] = {{0, 3, 4, 1}, {4, 5, 2, 1}, {6, 7, 4, 3}, {8, 5, 4, 7}};

RVec Point(float x, float y) { return {x, y, 0.0f, 0.0f}; }

// The sphere test shared by spheres and the rounded ends of fans.
bool SphereContact(const RVec& centre, float s, const RVec& b, float r, RVec& normal, RVec& point) {
    const RVec d = b - centre;
    const float len = Len3(d);
    if (!(len < r + s)) return false;
    const RVec n = d * (1.0f / len);
    // The dot product equals len - (s + r): with s 0.001, r 0.01 and len 0.009 it is -0.002, a
    // contact. If the centres coincide the normal is NaN, the comparison fails and the negation
    // answers no contact.
    if (!(Dot3(n, b - (centre + n * s + n * r)) < 0.0f)) return false;
    normal = n;
    point = centre + n * s;
    return true;
}

// Tests the ball against the side of the capsule only. The ends are not rounded here, so a caller
// that wants them closed adds spheres, as the fan does with its caps.
bool SegmentContact(const RVec& p0, const RVec& p1, float s, const RVec& b, float r, RVec& normal, RVec& point) {
    const RVec u = p0 - p1;
    const float uu = Dot3(u, u);
    // t runs from 0 at p1 to 1 at p0, the reverse of the argument order.
    const float t = -Dot3(p1 - b, u) / uu;
    if (!(t >= 0.0f && t <= 1.0f)) return false;  // a zero-length segment gives no t
    const RVec k = p1 + u * t;
    const RVec toBall = b - k;
    const float len2 = Dot3(toBall, toBall);
    if (!(len2 > 0.0f)) return false;  // the centre on the axis has no direction to push in
    const RVec n = toBall * (1.0f / std::sqrt(len2));
    const RVec p = k + n * s;
    if (!(Dot3(n, b - (p + n * r)) < 0.0f)) return false;
    normal = n;
    point = p;
    return true;
}

float SegmentDistance(const RVec& p0, const RVec& p1, float s, const RVec& q) {
    const RVec u = p0 - p1;
    const float uu = Dot3(u, u);
    // A point-like capsule is measured as a sphere round p0, which also keeps the division below
    // away from zero. The result is negative for a point inside the radius.
    if (uu < kRouletteShortSegment) return Len3(q - p0) - s;
    const float t = -Dot3(p1 - q, u) / uu;
    // Beyond either end the side does not face the point, so the answer is kRouletteFar and the
    // nearest-shape search passes over it.
    if (!(t > 0.0f && t < 1.0f)) return kRouletteFar;
    return Len3(p1 + u * t - q) - s;
}

RVec TriangleNormal(const RVec& c0, const RVec& c1, const RVec& c2) {
    const RVec n = Cross3(c1 - c0, c2 - c0);
    const float len = Len3(n);
    // A degenerate triangle gets a zero normal. That makes all three edge values in StrictlyInside
    // 0, so such a triangle is never hit and never near.
    if (!(len > kRouletteEpsilon)) return RVec{};
    return n * (1.0f / len);
}

// The projection strictly inside: all three edge values of one sign, none exactly 0.
bool StrictlyInside(const RVec& n, const RVec& m, const RVec& c0, const RVec& c1, const RVec& c2) {
    const float e0 = Dot3(n, Cross3(c0 - m, c1 - m));
    const float e1 = Dot3(n, Cross3(c1 - m, c2 - m));
    const float e2 = Dot3(n, Cross3(c2 - m, c0 - m));
    return (e0 > 0.0f && e1 > 0.0f && e2 > 0.0f) || (e0 < 0.0f && e1 < 0.0f && e2 < 0.0f);
}

bool TriangleContact(const RVec& c0, const RVec& c1, const RVec& c2, const RVec& b, float r, RVec& normal,
                     RVec& point) {
    const RVec n = TriangleNormal(c0, c1, c2);
    // h is the height of the centre above the plane less the radius: a ball of radius 0.01 with
    // its centre 0.007 up gives -0.003 and goes on to the next tests.
    const float h = Dot3(n, b - (c0 + n * r));
    if (!(h < 0.0f)) return false;
    const RVec m = b - n * Dot3(n, b - c0);
    if (!StrictlyInside(n, m, c0, c1, c2)) return false;
    // h is also negative for a centre far behind the plane; this limits the contact to less than
    // one radius on either side.
    if (!(r > Len3(m - b))) return false;
    normal = n;
    // Any point of the plane will do, since ResolvePenetration uses it only through a dot product
    // with the normal.
    point = c0;
    return true;
}

float TriangleDistance(const RVec& c0, const RVec& c1, const RVec& c2, const RVec& q) {
    const RVec n = TriangleNormal(c0, c1, c2);
    const RVec m = q - n * Dot3(n, q - c0);
    if (!StrictlyInside(n, m, c0, c1, c2)) return kRouletteFar;
    // Unsigned, so a point behind the triangle counts as near as one in front.
    return Len3(m - q);
}

void Fill(CContact& contact, const RVec& normal, const RVec& point, const CShape* shape) {
    contact.normal = normal;
    contact.point = point;
    contact.shape = shape;
}

// The fan's profile capsule brought into the half-plane of q.
void FanAt(const CRouletteCollision::CFan& fan, const RVec& q, RVec& e0, RVec& e1) {
    const RVec d = q - fan.centre;
    // The minus sign matches TurnY, which carries (x, y, 0) to (0, y, -x) for a quarter turn.
    // Turning the profile to the ball's own azimuth reduces the swept surface to a plain capsule
    // test.
    const float theta = std::atan2(-d.z, d.x);
    e0 = TurnY(fan.p0, theta) + fan.centre;
    e1 = TurnY(fan.p1, theta) + fan.centre;
}

constexpr uint32_t kDebugWhite = 0xffffffffu;
constexpr uint32_t kDebugGreen = 0xff00ff00u;
constexpr int32_t kFanDebugSteps = 128;

void DrawSphere(const RVec& c, float r) {
    const float p[4] = {c.x, c.y, c.z, r};
    vqd::gs_draw_debug_sphere(p);
}

void DrawSegment(const RVec& p0, const RVec& p1, float r) {
    // A shape without thickness is drawn as a line, because it would be invisible as a capsule of
    // radius 0.
    if (r < kRouletteEpsilon) {
        const RVec u = p1 - p0;
        const float len = Len3(u);
        const RVec dir = len > 0.0f ? u * (1.0f / len) : RVec{};
        const RVec end = p0 + dir * len;
        const float p[12] = {p0.x, p0.y, p0.z, 1.0f, end.x, end.y, end.z, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        vqd::gs_draw_debug_segment(p);
        return;
    }
    const float p[12] = {p0.x, p0.y, p0.z, r, p1.x, p1.y, p1.z, r, 0.0f, 0.0f, 0.0f, 0.0f};
    vqd::gs_draw_debug_capsule(p);
}

void DrawTriangle(const RVec& c0, const RVec& c1, const RVec& c2) {
    const RVec n = TriangleNormal(c0, c1, c2);
    const float p[16] = {n.x,  n.y,  n.z,  0.0f, c0.x, c0.y, c0.z, Dot3(n, c0),
                         c1.x, c1.y, c1.z, 0.0f, c2.x, c2.y, c2.z, 0.0f};
    vqd::gs_draw_debug_triangle(p);
}

void SetMaterial(CShape& shape, int32_t partId, float restitution, float damping, float friction, uint32_t colour) {
    shape.partId = partId;
    shape.restitution = restitution;
    shape.damping = damping;
    shape.friction = friction;
    shape.debugColour = colour;
}

}  // namespace roulette_collision
}  // namespace

using namespace roulette_collision;

int32_t CRouletteCollision::CShape::Collide(CContact&, const CSphere&) const { return 0; }

void CRouletteCollision::CShape::SetDrawColour() const {
    // A hit outranks near when both flags are set.
    vqd::gs_set_draw_color(hitFlag != 0 ? kDebugWhite : nearFlag != 0 ? kDebugGreen : debugColour);
}

void CRouletteCollision::CShape::DebugDraw() const { SetDrawColour(); }

void CRouletteCollision::CSphere::DebugDraw() const {
    SetDrawColour();
    DrawSphere(centre, radius.x);
}

void CRouletteCollision::CSegment::DebugDraw() const {
    SetDrawColour();
    DrawSegment(p0, p1, radius.x);
}

void CRouletteCollision::CTriangle::DebugDraw() const {
    SetDrawColour();
    DrawTriangle(c0, c1, c2);
}

void CRouletteCollision::CQuadrangle::DebugDraw() const {
    SetDrawColour();
    DrawTriangle(c0, c1, c2);
    DrawTriangle(c0, c2, c3);
}

void CRouletteCollision::CFan::DebugDraw() const {
    SetDrawColour();
    // The band as 128 quadrangles round the axis.
    const float step = 6.2831855f / float(kFanDebugSteps);
    for (int32_t i = 0; i < kFanDebugSteps; ++i) {
        const float a = float(i) * step;
        const float b = float(i + 1) * step;
        const RVec q0 = TurnY(p0, a) + centre, q1 = TurnY(p1, a) + centre;
        const RVec q2 = TurnY(p1, b) + centre, q3 = TurnY(p0, b) + centre;
        DrawTriangle(q0, q1, q2);
        DrawTriangle(q0, q2, q3);
    }
}
float CRouletteCollision::CShape::Distance(const RVec&) const { return kRouletteFar; }

int32_t CRouletteCollision::CSphere::Collide(CContact& contact, const CSphere& ball) const {
    RVec n, p;
    if (!SphereContact(centre, radius.x, ball.centre, ball.radius.x, n, p)) return 0;
    Fill(contact, n, p, this);
    return 1;
}

float CRouletteCollision::CSphere::Distance(const RVec& q) const { return Len3(q - centre) - radius.x; }

int32_t CRouletteCollision::CSegment::Collide(CContact& contact, const CSphere& ball) const {
    RVec n, p;
    if (!SegmentContact(p0, p1, radius.x, ball.centre, ball.radius.x, n, p)) return 0;
    Fill(contact, n, p, this);
    return 1;
}

float CRouletteCollision::CSegment::Distance(const RVec& q) const { return SegmentDistance(p0, p1, radius.x, q); }

int32_t CRouletteCollision::CTriangle::Collide(CContact& contact, const CSphere& ball) const {
    RVec n, p;
    if (!TriangleContact(c0, c1, c2, ball.centre, ball.radius.x, n, p)) return 0;
    Fill(contact, n, p, this);
    return 1;
}

float CRouletteCollision::CTriangle::Distance(const RVec& q) const { return TriangleDistance(c0, c1, c2, q); }

int32_t CRouletteCollision::CQuadrangle::Collide(CContact& contact, const CSphere& ball) const {
    RVec n, p;
    // The second triangle is tried only if the first misses, and n and p are written only on
    // success, so they belong to the triangle that was touched.
    if (!TriangleContact(c0, c1, c2, ball.centre, ball.radius.x, n, p) &&
        !TriangleContact(c0, c2, c3, ball.centre, ball.radius.x, n, p))
        return 0;
    Fill(contact, n, p, this);
    return 1;
}

float CRouletteCollision::CQuadrangle::Distance(const RVec& q) const {
    const float a = TriangleDistance(c0, c1, c2, q);
    const float b = TriangleDistance(c0, c2, c3, q);
    return b < a ? b : a;
}

int32_t CRouletteCollision::CFan::Collide(CContact& contact, const CSphere& ball) const {
    RVec e0, e1;
    FanAt(*this, ball.centre, e0, e1);
    RVec n, p;
    const float r = ball.radius.x;
    // The side is tried before the caps and the first success ends the chain, so a ball touching
    // both takes its normal from the side.
    const bool hit = SegmentContact(e0, e1, radius.x, ball.centre, r, n, p) ||
                     (capP0 != 0 && SphereContact(e0, radius.x, ball.centre, r, n, p)) ||
                     (capP1 != 0 && SphereContact(e1, radius.x, ball.centre, r, n, p));
    if (!hit) return 0;
    Fill(contact, n, p, this);
    return 1;
}

float CRouletteCollision::CFan::Distance(const RVec& q) const {
    RVec e0, e1;
    FanAt(*this, q, e0, e1);
    // This may be kRouletteFar when the point lies past the ends of the profile edge; the caps
    // then supply a finite distance.
    float best = SegmentDistance(e0, e1, radius.x, q);
    if (capP0 != 0) {
        const float d = Len3(e0 - q) - radius.x;
        if (d < best) best = d;
    }
    if (capP1 != 0) {
        const float d = Len3(e1 - q) - radius.x;
        if (d < best) best = d;
    }
    return best;
}

const CRouletteCollision::CShape* CRouletteCollision::CContact::Bounce(CRouletteBall& ball) const {
    // shape has to be set, so call this only after a Collide that answered 1.
    const CShape& s = *shape;
    RVec v = ball.velocity * (1.0f - s.damping);
    const float speed = Len3(v);
    // Friction takes a fixed amount off the speed, not a share. The threshold avoids dividing by
    // zero and exceeds kShapeFriction, so the subtraction cannot reverse the motion.
    if (speed > kRouletteEpsilon) v = v * ((speed - s.friction) / speed);
    const float along = -Dot3(normal, v);
    // For a ball moving at 0.02 into a shape of restitution 0.5, along is 0.02 and 0.03 is added
    // along the normal, leaving 0.01 outwards. The motion along the surface is untouched. The
    // formula expects a ball moving towards the shape, as it does not test the sign.
    v = v + normal * ((1.0f + s.restitution) * along);
    ball.velocity = v;
    return shape;
}

CRouletteCollision::CRouletteCollision() {
    for (int32_t i = 0; i < 16; ++i) profile[i] = Point(kRouletteWheelProfile[i][0], kRouletteWheelProfile[i][1]);
    struct FanMaterial {
        CFan* fan;
        int32_t partId;
        float restitution;
        uint32_t colour;
        // Index of the profile edge's first point; the edge ends at from + 1.
        int32_t from;
    };
    const FanMaterial fans[] = {
        {&bowlFans[0], 1, 0.4f, 0xff4040ffu, 0},   {&bowlFans[1], 1, 0.4f, 0xff4040ffu, 1},
        {&bowlFans[2], 1, 0.4f, 0xff4040ffu, 2},   {&bowlFans[3], 1, 0.4f, 0xff4040ffu, 3},
        {&bowlFans[4], 1, 0.4f, 0xff4040ffu, 4},   {&bowlFans[5], 1, 0.4f, 0xff4040ffu, 5},
        {&ringFan, 2, 0.5f, 0xffffffffu, 8},       {&lowerFans[0], 3, 0.4f, 0xff40ff40u, 6},
        {&lowerFans[1], 3, 0.4f, 0xff40ff40u, 7},  {&turretFans[0], 4, 0.8f, 0xffff8080u, 9},
        {&turretFans[1], 4, 0.8f, 0xffff8080u, 10}, {&turretFans[2], 4, 0.8f, 0xffff8080u, 11},
    };
    for (const FanMaterial& f : fans) {
        SetMaterial(*f.fan, f.partId, f.restitution, kShapeDamping, kShapeFriction, f.colour);
        f.fan->capP0 = 1;
        f.fan->capP1 = 1;
        // The pool keeps pointers to members of this object, so the end points can be filled in
        // below, after registration. It also means the object must not be copied or moved.
        AddPool(f.fan);
    }
    // Only the part number is set here; SetWheelAngle supplies the geometry, radius and
    // restitution. Damping and friction keep their default of 0.
    for (CSegment& fret : frets) {
        fret.partId = 5;
        AddPool(&fret);
    }
    for (CSphere& head : fretHeads) {
        head.partId = 6;
        AddPool(&head);
    }
    // Needs the profile filled in already, as it takes the bowl's slope from it.
    BuildDeflectors();
    for (const FanMaterial& f : fans) {
        f.fan->p0 = profile[f.from];
        f.fan->p1 = profile[f.from + 1];
    }
    // Places the separators for the first time; until then they all lie at the origin.
    SetWheelAngle(wheelAngle);
}

CRouletteCollision::~CRouletteCollision() {
    // Only the heap shapes are owned through pointers; the pool shapes are members and go with the
    // object.
    for (uint64_t i = 0; i < heapCount; ++i) {
        delete heapShapes[i];
        heapShapes[i] = nullptr;
    }
    heapCount = 0;
}

void CRouletteCollision::AddPool(CShape* shape) {
    // A shape beyond the capacity is dropped without notice. The constructor adds 12 fans, 114
    // separator capsules and 38 heads, 164 of 256.
    if (poolCount < uint64_t(kPoolCapacity)) poolShapes[poolCount++] = shape;
}

void CRouletteCollision::AddHeap(CShape* shape) {
    // Takes ownership even when full, in which case the shape is deleted, so the caller must not
    // use the pointer afterwards.
    if (heapCount >= uint64_t(kHeapCapacity)) {
        delete shape;
        return;
    }
    // Overwrites the shape's material with the current one, so material has to be set before any
    // shape is added.
    SetMaterial(*shape, material.partId, material.restitution, kShapeDamping, kShapeFriction, 0xff000000u);
    heapShapes[heapCount++] = shape;
}

void CRouletteCollision::BuildDeflectors() {
    // One draw per table: all eight deflectors are equally lively.
    material.partId = 7;
    material.restitution = (Random15() & 0x20) != 0 ? 0.8f : 0.5f;
    const RVec& p5 = profile[5];
    const RVec& p6 = profile[6];
    // The slope of the bowl between these two points, about 0.205 radians or 11.7 degrees, by
    // which each deflector is tilted to lie along the surface.
    const float alpha = std::atan2(p5.y - p6.y, p5.x - p6.x);
    const float ca = std::cos(alpha);
    const float sa = std::sin(alpha);
    for (int32_t i = 0; i < kDeflectors; ++i) {
        const float turn = float(i) * kEighthTurn;
        // The order of the steps matters: the tilt is worked out at azimuth 0, so it must come
        // before the turn round the table, and the quarter turn must come before the tilt to stay
        // in the deflector's own plane.
        auto place = [&](int32_t vertex) {
            RVec v = kDeflectorGrid[vertex];
            // Even deflectors have their long side along the radius, odd ones across it, so the
            // two kinds alternate round the bowl.
            if (i % 2 == 0) v = TurnY(v, kQuarterTurn);
            v = RVec{v.x * ca - v.y * sa, v.x * sa + v.y * ca, v.z, v.w};
            v = TurnY(v + kDeflectorAnchor, turn);
            return v + RVec{0.0f, kDeflectorLift, 0.0f, 0.0f};
        };
        auto triangle = [&](const RVec& a, const RVec& b, const RVec& c) {
            auto* t = new CTriangle;
            t->c0 = a;
            t->c1 = b;
            t->c2 = c;
            AddHeap(t);
        };
        auto sphere = [&](const RVec& at) {
            auto* s = new CSphere;
            s->centre = at;
            AddHeap(s);
        };
        // Triangles accept only projections strictly inside them, so the borders need shapes of
        // their own. These keep radius 0 and touch the ball through its radius alone.
        auto edge = [&](const RVec& a, const RVec& b) {
            auto* s = new CSegment;
            s->p0 = a;
            s->p1 = b;
            AddHeap(s);
            sphere(a);
            sphere(b);
        };
        // Each face adds 2 triangles and 4 edges of 3 shapes, 14 in all. Four faces on eight
        // deflectors make 448, within the heap's 512; edges and corners shared by faces are added
        // again for each.
        for (const auto& face : kDeflectorFaces) {
            const RVec a = place(face[0]);
            const RVec b = place(face[1]);
            const RVec c = place(face[2]);
            const RVec d = place(face[3]);
            triangle(a, b, c);
            edge(a, b);
            edge(b, c);
            triangle(a, c, d);
            edge(c, d);
            edge(d, a);
        }
    }
}

// Takes an absolute angle and rebuilds every separator from the profile, so rounding errors do not
// build up over many calls.
void CRouletteCollision::SetWheelAngle(float angle) {
    for (int32_t j = 0; j < kPockets; ++j) {
        const float theta = float(j) * kPocketAngle + angle;
        for (int32_t k = 0; k < 3; ++k) {
            // Three capsules per pocket in a row: pocket 2 uses 6, 7 and 8. Each starts where the
            // last one ended.
            CSegment& fret = frets[3 * j + k];
            fret.p0 = TurnY(Point(kRoulettePocketProfile[k][0], kRoulettePocketProfile[k][1]), theta);
            fret.p1 = TurnY(Point(kRoulettePocketProfile[k + 1][0], kRoulettePocketProfile[k + 1][1]), theta);
            fret.radius = Splat(kFretRadius);
            fret.restitution = kFretRestitution;
            fret.debugColour = kFretColour;
        }
        CSphere& head = fretHeads[j];
        // Closes the outer end of the separator, which the capsule test leaves open.
        head.centre = TurnY(Point(kRoulettePocketProfile[0][0], kRoulettePocketProfile[0][1]), theta);
        head.radius = Splat(kFretRadius);
        head.restitution = kFretRestitution;
        head.debugColour = kFretHeadColour;
    }
    wheelAngle = angle;
    CRouletteScene* scene = CRouletteScene::Instance();
    // The entity takes 65536 units to a turn, so a quarter turn is about 16384. Going through 64
    // bits keeps large angles in range, and the bits lost in narrowing are whole turns.
    if (scene != nullptr && scene->wheel != nullptr) scene->wheel->SetAngle(int32_t(int64_t(angle * kHeadingUnits)));
}

const CRouletteCollision::CShape* CRouletteCollision::FindNearestShape(const RVec& point) const {
    auto nearest = [&point](CShape* const* list, uint64_t count, float& best) {
        const CShape* found = nullptr;
        best = kRouletteFar;
        for (uint64_t i = 0; i < count; ++i) {
            const float d = list[i]->Distance(point);
            // Strictly less, so the earlier shape wins a tie and a shape at kRouletteFar is never
            // chosen. Distances can be negative inside a capsule or sphere, which makes that shape
            // the nearest.
            if (d < best) {
                best = d;
                found = list[i];
            }
        }
        return found;
    };
    float poolBest = kRouletteFar;
    float heapBest = kRouletteFar;
    const CShape* pool = nearest(poolShapes, poolCount, poolBest);
    const CShape* heap = nearest(heapShapes, heapCount, heapBest);
    return heap != nullptr && heapBest < poolBest ? heap : pool;
}

float CRouletteCollision::ResolvePenetration(const CContact& contact, CSphere& ball) {
    // With radius 0.01 and the centre 0.007 above the contact plane, the depth is 0.003; the
    // centre moves out to exactly one radius and the answer is 0.000009. Squaring hides the sign,
    // so a ball clear of the plane would be drawn back to it.
    const float depth = ball.radius.x - Dot3(contact.normal, ball.centre - contact.point);
    ball.centre = ball.centre + contact.normal * depth;
    return depth * depth;
}

}  // namespace mng_roulette
