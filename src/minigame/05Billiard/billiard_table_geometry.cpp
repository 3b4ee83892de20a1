/*
 * Answers the aiming, placement, stroke and camera questions of the billiard table from constant
 * tables and closed formulas, keeping no state between calls. A pocket row yields an aim point,
 * the aim point yields a ghost-ball position, and the ghost ball seen from the cue ball tells
 * whether the cut is possible. Headings travel between the functions as yaws, so Dir, GetYaw and
 * RotateAroundY share one sign convention and must change together. Bank shots become straight
 * lines by mirroring points over the cushion lines. The cameras are built from the same yaws plus
 * an elevation angle.
 */
#include "src/minigame/05Billiard/billiard_table_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/base/fast_math.h"
#include "src/minigame/05Billiard/billiard_ball_iterator.h"

namespace mng_billiard {
namespace {

constexpr float kGeomPi = 3.14159265358979f;

// Centre and mouth in x-z, the radius, the yaw pointing out of the table, the yaws used for aim
// kinds 1 and 2, and an offset added to the centre before aiming. Rows run from -x to +x, first on
// the -z side and then on the +z side, so row % 3 is the column and row >= 3 the +z side.
struct PocketRow {
    float cx, cz, mx, mz, radius, outward, jaw1, jaw2, ax, az;
};
constexpr PocketRow kPocketTable[6] = {
    {-1.304f, -0.657f, -1.279f, -0.632f, 0.0732f, 3.0f * kGeomPi / 4.0f, kGeomPi / 2.0f, kGeomPi, 0.0732f, 0.0732f},
    {0.0f, -0.708f, 0.0f, -0.6885f, 0.07f, kGeomPi / 2.0f, 0.0f, kGeomPi, 0.0f, 0.0f},
    {1.304f, -0.657f, 1.279f, -0.632f, 0.0732f, kGeomPi / 4.0f, kGeomPi / 2.0f, 0.0f, -0.0732f, 0.0732f},
    {-1.304f, 0.657f, -1.279f, 0.632f, 0.0732f, -3.0f * kGeomPi / 4.0f, kGeomPi, -kGeomPi / 2.0f, 0.0732f, -0.0732f},
    {0.0f, 0.708f, 0.0f, 0.6885f, 0.07f, -kGeomPi / 2.0f, kGeomPi, 0.0f, 0.0f, 0.0f},
    {1.304f, 0.657f, 1.279f, 0.632f, 0.0732f, -kGeomPi / 4.0f, 0.0f, -kGeomPi / 2.0f, -0.0732f, -0.0732f},
};

// Indexed by column (row % 3) and then by kind. Only the -z side is stored; GetPocketAimPoint
// flips the sign of z for rows 3 to 5.
constexpr float kRailSights[3][3][2] = {
    {{-1.3714f, -0.3439f}, {-1.0275f, -0.6877f}, {-0.6836f, -0.6877f}},
    {{-0.3439f, -0.6877f}, {0.0f, -0.6877f}, {0.3439f, -0.6877f}},
    {{1.3714f, -0.3439f}, {1.0275f, -0.6877f}, {0.6836f, -0.6877f}},
};

constexpr float kStrokeMin[3] = {0.0110751f, 0.0102f, 0.006f};
constexpr float kStrokeMax[3] = {0.0408249f, 0.1f, 0.0641996f};


// Clamps instead of rejecting, so lookups in the three-entry tables stay in range. It serves both
// the aim kinds and the stroke kinds.
int32_t KindIndex(int32_t kind) { return kind < 0 ? 0 : kind > 2 ? 2 : kind; }

// The height is that of a resting ball's centre: bed 0.74 plus radius 0.029 gives 0.769.
BVec4 TablePoint(float x, float z) { return {x, kRestingY, z, 0.0f}; }

// A letter other than U, D or L counts as the +x cushion.
BVec4 MirrorLetter(BVec4 p, char letter) {
    switch (letter) {
        case 'U': return MirrorAboutZ(p, -kBedHalfWidth);
        case 'D': return MirrorAboutZ(p, kBedHalfWidth);
        case 'L': return MirrorAboutX(p, -kBedHalfLength);
        default: return MirrorAboutX(p, kBedHalfLength);
    }
}


float HorizontalLength2(BVec4 v) { return v.x * v.x + v.z * v.z; }

// Distance from p to the segment a-b in the x-z plane, clamped to its ends.
float SegmentDistance2D(BVec4 p, BVec4 a, BVec4 b) {
    const float ux = b.x - a.x, uz = b.z - a.z;
    const float l2 = ux * ux + uz * uz;
    // A segment of zero length leaves t at 0, so the result is the distance to a.
    float t = l2 > 0.0f ? ((p.x - a.x) * ux + (p.z - a.z) * uz) / l2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = a.x + t * ux - p.x, dz = a.z + t * uz - p.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

BVec4 Unit(BVec4 v) {
    const float l2 = Dot3(v, v);
    // Written as a negated comparison so that a NaN length also returns zero.
    if (!(l2 > 0.0f) || std::isinf(l2)) return {};
    return BilliardRefinedNormalise(v);
}

BVec4 Dir(float yaw) {
    // Lane 0 holds the sine and lane 1 the cosine.
    const __m128 sc = vqd::math_sincos_vec(yaw);
    float lanes[4];
    _mm_storeu_ps(lanes, sc);
    return {lanes[1], 0.0f, -lanes[0], 0.0f};
}

BVec4 GetPocketCenter(int32_t i) {
    const PocketRow& p = kPocketTable[std::clamp(i, 0, 5)];
    return TablePoint(p.cx, p.cz);
}
BVec4 GetPocketMouth(int32_t i) {
    const PocketRow& p = kPocketTable[std::clamp(i, 0, 5)];
    return TablePoint(p.mx, p.mz);
}
float GetPocketRadius(int32_t i) { return kPocketTable[std::clamp(i, 0, 5)].radius; }
// The index is tested unclamped, so anything outside 0 to 5 is not a corner, although the table
// lookups clamp it to a row.
bool IsCornerPocket(int32_t i) { return i >= 0 && i <= 5 && i != 1 && i != 4; }
bool IsNotCornerPocket(int32_t i) { return !IsCornerPocket(i); }

// Lies 1.2 radii from the centre, outward and raised by 8 degrees. For a middle pocket that is
// 0.084 in all, about 0.083 outward and 0.012 up.
BVec4 GetPocketDropPoint(int32_t i) {
    const PocketRow& p = kPocketTable[std::clamp(i, 0, 5)];
    const float e = 8.0f * kGeomPi / 180.0f;
    return GetPocketCenter(i) + (Dir(p.outward) * std::cos(e) + BVec4{0.0f, std::sin(e), 0.0f}) * (1.2f * p.radius);
}

// In four-ball the sight table alone decides and from is ignored. Otherwise from matters only for
// kind 0, whose yaw runs from the ball to the pocket centre; kinds 1 and 2 use the fixed yaws of
// the row.
BVec4 GetPocketAimPoint(int32_t i, BVec4 from, int32_t kind, bool fourBall) {
    const int32_t row = std::clamp(i, 0, 5);
    const int32_t k = KindIndex(kind);
    if (fourBall) {
        const float* sight = kRailSights[row % 3][k];
        return TablePoint(sight[0], row >= 3 ? -sight[1] : sight[1]);
    }
    const PocketRow& p = kPocketTable[row];
    float r = p.radius;
    // For a corner this gives 0.0732 - 0.0145 = 0.0587, and the factor 1.7 below makes the reach
    // about 0.0998 instead of 0.1244.
    if (IsCornerPocket(row) && k != 0) r -= 0.0145f;
    const BVec4 centre = GetPocketCenter(row);
    const float yaw = k == 1 ? p.jaw1 : k == 2 ? p.jaw2 : GetYaw(centre - from);
    const BVec4 base = centre + BVec4{p.ax, 0.0f, p.az};
    return base + Dir(yaw) * (IsCornerPocket(row) ? 1.7f * r : r);
}

// Only the middle pockets can be closed. The ball's path to the aim point must stay at least one
// ball radius away from two points at x = 0.08 and -0.08 beside the pocket; a distance of exactly
// one radius still passes.
bool IsSidePocketOpen(int32_t i, BVec4 ball, int32_t kind, bool fourBall) {
    if (fourBall || (i != 1 && i != 4)) return true;
    const float z = i == 1 ? -0.6420308f : 0.6420308f;
    const BVec4 aim = GetPocketAimPoint(i, ball, kind, false);
    for (float x : {0.08f, -0.08f})
        if (SegmentDistance2D(TablePoint(x, z), ball, aim) < kBallRadius) return false;
    return true;
}

// An unknown area returns the zero rectangle before shrinking, so the margin cannot turn it inside
// out.
BilliardRect GetPlacementArea(int32_t area, bool shrink) {
    BilliardRect r;
    if (area == 0)
        r = {-kBedHalfLength, -kBedHalfWidth, kBedHalfLength, kBedHalfWidth};
    else if (area == 1)
        r = {-kBedHalfLength, -kBedHalfWidth, kHeadString, kBedHalfWidth};
    else
        return r;
    if (shrink) {
        r.minX += kPlacementMargin;
        r.minZ += kPlacementMargin;
        r.maxZ -= kPlacementMargin;
    }
    return r;
}

// Edges count as inside.
bool IsInPlacementArea(BVec4 point, int32_t area) {
    const BilliardRect r = GetPlacementArea(area, false);
    return point.x >= r.minX && point.x <= r.maxX && point.z >= r.minZ && point.z <= r.maxZ;
}

BilliardZoneBox GetCornerZoneBox(int32_t i) {
    // These go round the table, unlike the pocket rows: zones 0, 1, 2 and 3 lie at pockets 0, 2, 5
    // and 3. A zone number is therefore not a pocket index.
    constexpr float kCentres[4][2] = {{-1.3060675f, -0.655f}, {1.3060675f, -0.655f}, {1.3060675f, 0.655f}, {-1.3060675f, 0.655f}};
    const int32_t k = std::clamp(i, 0, 3);
    BilliardZoneBox box;
    box.centre = {kCentres[k][0], kBedHeight, kCentres[k][1], 0.0f};
    box.halfSize = 0.1228125f;
    box.rotation = kGeomPi / 4.0f;
    return box;
}

uint8_t GetCornerZone(BVec4 point) {
    for (int32_t i = 0; i < 4; ++i) {
        const BilliardZoneBox box = GetCornerZoneBox(i);
        const BVec4 d = point - box.centre;
        // The box's own axes: x and z turned by the rotation about the vertical.
        const BVec4 local = RotateAroundY(d, -box.rotation);
        // Turned by 45 degrees, the box reaches further along x and z than along the diagonals. An
        // offset of (0.17, 0) becomes about 0.120 on both axes and is inside; (0.12, 0.12) becomes
        // 0 and 0.170 and is outside.
        if (std::fabs(local.x) <= box.halfSize && std::fabs(d.y) <= box.halfSize && std::fabs(local.z) <= box.halfSize)
            return uint8_t(i);
    }
    return 255;
}

float GetStrokeSpeedMin(int32_t kind) { return kStrokeMin[KindIndex(kind)]; }
float GetStrokeSpeedMax(int32_t kind) { return kStrokeMax[KindIndex(kind)]; }
float GetStrokeSpeed(int32_t kind, float power) {
    const int32_t k = KindIndex(kind);
    return kStrokeMin[k] + (kStrokeMax[k] - kStrokeMin[k]) * power;
}
float GetStrokePower(int32_t kind, float speed) {
    const int32_t k = KindIndex(kind);
    return (speed - kStrokeMin[k]) / (kStrokeMax[k] - kStrokeMin[k]);
}

uint32_t GetCushionPathCount() { return kCushionPathCount; }
// The bank-shot paths are the ones the ball-number iterators walk.
const char* GetCushionPath(uint32_t i) { return i < kCushionPathCount ? MirrorPatterns[i] : ""; }

// Applies the letters first to last and stops at length or the terminator; a null path leaves the
// point alone. Order matters for opposite cushions: from z = 0, "UD" ends at about +2.452 and "DU"
// at about -2.452.
BVec4 MirrorByPath(BVec4 point, const char* path, uint32_t length) {
    for (uint32_t k = 0; path != nullptr && k < length && path[k] != '\0'; ++k) point = MirrorLetter(point, path[k]);
    return point;
}

// Applies the last letter first. Each mirror is its own inverse, so this undoes MirrorByPath for
// the same path and length.
BVec4 MirrorByPathReversed(BVec4 point, const char* path, uint32_t length) {
    if (path == nullptr) return point;
    uint32_t n = 0;
    while (n < length && path[n] != '\0') ++n;
    while (n-- > 0) point = MirrorLetter(point, path[n]);
    return point;
}

BVec4 MirrorAboutPoint(BVec4 p, BVec4 q) { return q * 2.0f - p; }
BVec4 MirrorAboutX(BVec4 p, float c) {
    p.x = 2.0f * c - p.x;
    return p;
}
BVec4 MirrorAboutZ(BVec4 p, float c) {
    p.z = 2.0f * c - p.z;
    return p;
}

// The cue ball's centre at contact: one diameter from the ball, on the side away from the target.
// With the ball at x = 0 and the target at x = 1 it is x = -0.058.
BVec4 GetGhostBall(BVec4 target, BVec4 ball) { return ball - Dir(GetYaw(target - ball)) * kBallDiameter; }

BVec4 GetGhostBallForPocket(int32_t i, BVec4 ball, int32_t kind, bool fourBall) {
    return GetGhostBall(GetPocketAimPoint(i, ball, kind, fourBall), ball);
}

// True when the turn from c-a to a-b is under 90 degrees. Coinciding points give a zero vector,
// hence a zero product and false.
bool IsForwardCut(BVec4 a, BVec4 b, BVec4 c) { return Dot3(Unit(b - a), Unit(a - c)) > 0.0f; }

bool CanCutToPocket(int32_t i, BVec4 ball, BVec4 cue) {
    const BVec4 g = GetGhostBallForPocket(i, ball, 0);
    return Dot3(Unit(ball - g), Unit(g - cue)) > 0.0f;
}

// Finds where a ball's centre touches the other ball while the line from `from` just grazes it.
// With the candidate at ball + Dir(t) * D, the right angle there requires u * sin t + w * cos t =
// D, which is solved as a quadratic in sin t.
bool GetTangentPoints(BVec4 out[2], BVec4 from, BVec4 ball) {
    const float u = ball.z - from.z, w = from.x - ball.x;
    const float L2 = u * u + w * w;
    const float D = kBallDiameter;
    const float arg = D * D * u * u - (D * D - w * w) * L2;
    // A start that coincides with the ball or lies too close has no tangent; the points at yaw 0
    // and pi are still written so that out is filled.
    if (L2 <= kBilliardEps || arg < 0.0f) {
        out[0] = ball + Dir(0.0f) * D;
        out[1] = ball + Dir(kGeomPi) * D;
        return false;
    }
    const float root = std::sqrt(arg);
    const float f1 = std::clamp((D * u + root) / L2, -1.0f, 1.0f);
    const float f2 = std::clamp((D * u - root) / L2, -1.0f, 1.0f);
    float yaws[4] = {std::asin(f1), std::asin(f2), kGeomPi - std::asin(f1), kGeomPi - std::asin(f2)};
    auto error = [&](float t) { return std::fabs(u * std::sin(t) + w * std::cos(t) - D); };
    // Each sine fits two angles, t and pi - t, and squaring adds roots that miss the equation.
    // Sorting by the remaining error brings the best fits to the front.
    std::stable_sort(yaws, yaws + 4, [&](float a, float b) { return error(a) < error(b); });
    out[0] = ball + Dir(yaws[0]) * D;
    out[1] = ball + Dir(yaws[1]) * D;
    return true;
}

bool GetTangentPointsCopy(BVec4 out[2], BVec4 from, BVec4 ball) { return GetTangentPoints(out, from, ball); }

bool GetSidePoints(BVec4 out[2], BVec4 a, BVec4 b) {
    const BVec4 d = b - a;
    if (HorizontalLength2(d) <= kBilliardEps || a.x == b.x) {
        out[0] = out[1] = b;
        return false;
    }
    const BVec4 across = Unit(BVec4{-d.z, 0.0f, d.x, 0.0f});
    out[0] = b + across * kBallDiameter;
    out[1] = b - across * kBallDiameter;
    return true;
}

// Removes from r its part along p-q and normalises the rest: with p-q along x, r = (1, 0, 1) gives
// (0, 0, 1). When r is parallel to that line nothing remains, so the line's direction turned by a
// quarter is returned.
BVec4 GetDeflection(BVec4 p, BVec4 q, BVec4 r) {
    BVec4 u = Unit(q - p);
    if (Dot3(u, u) == 0.0f) u = {0.0f, 0.0f, 1.0f, 0.0f};
    const BVec4 axis = Cross3(r, u);
    if (Length3(axis) < kBilliardEps) return {-u.z, u.y, u.x, 0.0f};
    return Unit(r - u * Dot3(r, u));
}

BVec4 GetDeflectionFrom(BVec4 p, BVec4 q, BVec4 r) { return GetDeflection(p, q, p - r); }

float GetCosAngle(BVec4 u, BVec4 v) { return Dot3(Unit(u), Unit(v)); }

float GetYaw(BVec4 v) {
    // atan2 has no useful heading for a vanishing vector, so yaw 0 is used; height is ignored.
    if (std::sqrt(HorizontalLength2(v)) < kBilliardEps) return 0.0f;
    return vqd::math_atan2(-v.z, v.x);
}

float GetYawOfDifference(BVec4 p, BVec4 q) { return GetYaw(p - q); }

void GetGuideLimits(int32_t out[4], int32_t gameType, bool flag) {
    out[0] = 120;
    out[1] = 135;
    out[2] = 120;
    out[3] = gameType == 1 && flag ? 135 : 120;
}

// outT receives the unclamped projection, so it can lie outside 0 to 1 even though the hit test
// then falls back to the two ends. The reach is the sum of both w values, and touching counts.
bool SegmentHitsBall(float* outT, BVec4 a, BVec4 b, BVec4 point) {
    const BVec4 u = b - a;
    const float l2 = Dot3(u, u);
    const float t = l2 <= kBilliardTouch ? 0.0f : Dot3(point - a, u) / l2;
    if (outT != nullptr) *outT = t;
    const float reach = a.w + point.w;
    if (t >= 0.0f && t <= 1.0f) return Length3(a + u * t - point) <= reach;
    return Length3(a - point) <= reach || Length3(b - point) <= reach;
}

bool SegmentNearSphere(float* outT, BVec4 a, BVec4 b, const CBilliardCollision::CSphere& sphere) {
    BVec4 p = sphere.position;
    p.w = sphere.radius.x;
    // a is a copy; clearing its w leaves the sphere's radius as the whole reach.
    a.w = 0.0f;
    return SegmentHitsBall(outT, a, b, p);
}

bool SegmentNearPoint(float* outT, BVec4 a, BVec4 b, BVec4 point) {
    a.w = 0.0f;
    return SegmentHitsBall(outT, a, b, point);
}

// Tests the endless line, and t is measured in lengths of direction, which need not be a unit
// vector. Unlike the segment tests, exact touching does not count.
bool LineNearSphere(float* outT, BVec4 origin, BVec4 direction, float extra, const CBilliardCollision::CSphere& s) {
    const float l2 = Dot3(direction, direction);
    const float t = l2 < kBilliardEps ? 0.0f : Dot3(s.position - origin, direction) / l2;
    if (outT != nullptr) *outT = t;
    return Length3(origin + direction * t - s.position) < extra + s.radius.x;
}

// Returns 0 or 2; a tangent line yields the same point twice. The points are ordered by larger x
// first, or larger y first for a vertical line, not along the direction. For the line y = 0.6 and
// a unit circle at the origin, disc is 2.56 and x is 0.8, then -0.8.
int32_t IntersectLineCircle(float outX[2], float outY[2], float px, float py, float dx, float dy, float cx, float cy,
                            float r) {
    if (std::fabs(dx) < kBilliardEps) {
        const float q = r * r - (px - cx) * (px - cx);
        if (q < 0.0f) return 0;
        const float s = std::sqrt(q);
        outX[0] = outX[1] = px;
        outY[0] = cy + s;
        outY[1] = cy - s;
        return 2;
    }
    const float k = dy / dx;
    const float h = (py - cy) - k * (px - cx);
    const float disc = (2.0f * k * h) * (2.0f * k * h) - 4.0f * (1.0f + k * k) * (h * h - r * r);
    if (disc < 0.0f) return 0;
    const float s = std::sqrt(disc);
    for (int32_t n = 0; n < 2; ++n) {
        const float x = cx + (-2.0f * k * h + (n == 0 ? s : -s)) / (2.0f * (1.0f + k * k));
        outX[n] = x;
        outY[n] = cy + k * (x - cx) + h;
    }
    return 2;
}

int32_t IntersectRayCircle(float outT[2], float px, float py, float dx, float dy, float cx, float cy, float r) {
    float xs[2], ys[2];
    if (IntersectLineCircle(xs, ys, px, py, dx, dy, cx, cy, r) == 0) return 0;
    // The threshold must match IntersectLineCircle: in its vertical case both xs equal px, so only
    // y can give t. The direction must not be zero. Values may be negative and are unsorted.
    for (int32_t n = 0; n < 2; ++n) outT[n] = std::fabs(dx) < kBilliardEps ? (ys[n] - py) / dy : (xs[n] - px) / dx;
    return 2;
}

bool IntersectLines2D(float* outRatio, BVec4* outPoint, BVec4 a0, BVec4 a1, BVec4 b0, BVec4 b1) {
    const float ax = a1.x - a0.x, az = a1.z - a0.z, bx = b1.x - b0.x, bz = b1.z - b0.z;
    const float den = ax * bz - az * bx;
    if (std::fabs(den) < kBilliardEps) {
        // Parallel: the same line counts as crossing at a0.
        const float cross = (b0.x - a0.x) * az - (b0.z - a0.z) * ax;
        if (std::fabs(cross) >= kBilliardEps) return false;
        if (outRatio != nullptr) *outRatio = 0.0f;
        if (outPoint != nullptr) *outPoint = a0;
        return true;
    }
    // The ratio runs along a0-a1 and is not limited to 0 to 1: a from x = 0 to 1 crossed by a line
    // at x = 2 returns true with ratio 2.
    const float s = ((b0.x - a0.x) * bz - (b0.z - a0.z) * bx) / den;
    const BVec4 x{a0.x + s * ax, a0.y, a0.z + s * az, 0.0f};
    if (outPoint != nullptr) *outPoint = x;
    if (outRatio != nullptr) *outRatio = s;
    return true;
}

void MakeBehindCamera(BilliardCameraRecord& out, BVec4 position, float yaw, bool far) {
    // The distance counts from the look-at point, which is 0.3 ahead of the position. The far eye
    // is thus about 1.43 behind the position and 0.50 above it, the near one about 0.47 and 0.22.
    const float e = 0.27925268f, d = far ? 1.8f : 0.8f;
    out.lookAt = position + Dir(yaw) * 0.3f;
    out.eye = out.lookAt + (Dir(yaw + kGeomPi) * std::cos(e) + BVec4{0.0f, std::sin(e), 0.0f}) * d;
    out.up[0] = 0.0f, out.up[1] = 1.0f, out.up[2] = 0.0f;
    out.fov = kGeomPi / 4.0f;
}

void MakeLowCamera(BilliardCameraRecord& out, BVec4 position, float yaw) {
    const float e = 0.19198622f, d = 0.65f;
    out.lookAt = position + Dir(yaw) * 0.3f;
    out.eye = out.lookAt + (Dir(yaw + kGeomPi) * std::cos(e) + BVec4{0.0f, std::sin(e), 0.0f}) * d;
    out.up[0] = 0.0f, out.up[1] = 1.0f, out.up[2] = 0.0f;
    out.fov = kGeomPi / 4.0f;
}

void MakeTopCamera(BilliardCameraRecord& out) {
    out.eye = {0.0f, 3.161f, 0.0f, 0.0f};
    out.lookAt = {0.0f, 0.74f, 0.0f, 0.0f};
    // The view goes straight down, so the usual y up vector would be parallel to it; -z becomes
    // the top of the picture.
    out.up[0] = 0.0f, out.up[1] = 0.0f, out.up[2] = -1.0f;
    out.fov = 0.7504916f;
}

BVec4 GetOrbitCameraPosition(BVec4 from, float yaw, float elevation) {
    const BVec4 d = Dir(yaw);
    float t[2];
    float a = yaw;
    if (IntersectRayCircle(t, from.x, from.z, d.x, d.z, 0.0f, 0.0f, 2.5f) == 2) {
        // From inside the circle the two values have opposite signs, and the smaller is the
        // crossing behind. From the origin with yaw 0 it is -2.5, which puts the camera on the -x
        // side.
        const float tt = std::min(t[0], t[1]);
        a = GetYaw(BVec4{from.x + tt * d.x, 0.0f, from.z + tt * d.z, 0.0f});
    }
    return BVec4{0.0f, 0.74f, 0.0f, 0.0f} +
           (Dir(a) * std::cos(elevation) + BVec4{0.0f, std::sin(elevation), 0.0f}) * 2.5f;
}

void MakeViewFromAngles(BilliardCameraRecord& out, BVec4 position, float distance, float pitch, float yaw, float turn) {
    out.eye = position + (Dir(yaw + turn) * std::cos(pitch) + BVec4{0.0f, std::sin(pitch), 0.0f}) * distance;
    const float drop = out.eye.y - position.y;
    out.lookAt = position;
    // Stretches the line from the eye until it meets y = 0: with the eye at 1.5 and the position
    // at 0.75 the factor is 2. The guard avoids dividing by a drop near zero.
    if (drop > kBilliardEps) out.lookAt = out.eye + (position - out.eye) * (out.eye.y / drop);
    out.up[0] = 0.0f, out.up[1] = 1.0f, out.up[2] = 0.0f;
    out.fov = kGeomPi / 4.0f;
}

BVec4 RotateAroundY(BVec4 v, float a) {
    const __m128 sc = vqd::math_sincos_vec(a);
    float lanes[4];
    _mm_storeu_ps(lanes, sc);
    const float s = lanes[0], c = lanes[1];
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c, v.w};
}

}  // namespace mng_billiard
