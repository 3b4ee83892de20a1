/*
 * Fits points and balls into the camera's picture by moving the eye along its axis or by choosing
 * a field of view. A ball is first reduced to the outline points where lines from the eye touch
 * it. Each point is then turned into a frame whose first axis is the viewing direction, where the
 * horizontal and the vertical limit are worked out separately. The smallest distance or the
 * largest angle wins, so the tightest point decides. No state is kept between calls.
 */
#include "src/minigame/05Billiard/billiard_view_fit.h"

#include <algorithm>
#include <cmath>

#include "engine/base/fast_math.h"

namespace mng_billiard {

namespace {

// Absolute limit: a length or coordinate at or below it is treated as zero.
constexpr float kViewFitEpsilon = 1.1920929e-7f;
constexpr float kHalfWidth = 640.0f, kHalfHeight = 360.0f, kAspect = 1.7777778f;

struct ViewFrameRotation {
    float cy = 1.0f, sy = 0.0f, cp = 1.0f, sp = 0.0f;
};

// The yaw and pitch of direction d: yaw about the vertical axis, then pitch about the lateral axis.
ViewFrameRotation FrameOf(BVec4 d) {
    const float len = Length3(d);
    ViewFrameRotation r;
    if (len <= kViewFitEpsilon) return r;
    const BVec4 v = d * (1.0f / len);
    const float yaw = vqd::math_atan2(v.z, v.x);
    const float flat = std::sqrt(v.x * v.x + v.z * v.z);
    // The minus sign makes Rotate turn d onto +x: d = (0, 3, 4) has a yaw of 90 degrees, cp = 0.8
    // and sp = -0.6, and becomes (5, 0, 0).
    const float pitch = -vqd::math_atan2(v.y, flat);
    r.cy = vqd::math_cos(yaw);
    r.sy = vqd::math_sin(yaw);
    r.cp = vqd::math_cos(pitch);
    r.sp = vqd::math_sin(pitch);
    return r;
}

BVec4 Rotate(const ViewFrameRotation& r, BVec4 q) {
    const float x1 = q.x * r.cy + q.z * r.sy;
    const float z1 = -q.x * r.sy + q.z * r.cy;
    const float x2 = x1 * r.cp - q.y * r.sp;
    const float y2 = x1 * r.sp + q.y * r.cp;
    return {x2, y2, z1, q.w};
}

// Inverse of Rotate: pitch is undone before yaw, with the sine signs swapped.
BVec4 Unrotate(const ViewFrameRotation& r, BVec4 q) {
    const float x1 = q.x * r.cp + q.y * r.sp;
    const float y1 = -q.x * r.sp + q.y * r.cp;
    const float x0 = x1 * r.cy - q.z * r.sy;
    const float z0 = x1 * r.sy + q.z * r.cy;
    return {x0, y1, z0, q.w};
}

float AngleBetween(BVec4 a, BVec4 b) {
    const float la = Length3(a), lb = Length3(b);
    if (la <= kViewFitEpsilon || lb <= kViewFitEpsilon) return 0.0f;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const float c = std::clamp(Dot3(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c);
}

}  // namespace

// Solves T . P = r^2 together with |T| = r, P being relative to the centre. P = (5, 0) and r = 3
// give x = 9 / 5 = 1.8 and y = +-2.4. For a point inside the circle the value under the root is
// negative and no point results.
int32_t TangentPoints2D(BVec4 out[2], BVec4 p, BVec4 c0, float r) {
    const float c = p.x - c0.x, d = p.y - c0.y;
    const float r2 = r * r;
    if (std::fabs(c) <= kViewFitEpsilon && std::fabs(d) <= kViewFitEpsilon) return 0;
    if (std::fabs(c) <= kViewFitEpsilon) {
        const float y = r2 / d, s = r2 - y * y;
        if (s < 0.0f) return 0;
        out[0] = {std::sqrt(s), y, 0.0f, 0.0f};
        out[1] = {-std::sqrt(s), y, 0.0f, 0.0f};
        return 2;
    }
    if (std::fabs(d) <= kViewFitEpsilon) {
        const float x = r2 / c, s = r2 - x * x;
        if (s < 0.0f) return 0;
        out[0] = {x, std::sqrt(s), 0.0f, 0.0f};
        out[1] = {x, -std::sqrt(s), 0.0f, 0.0f};
        return 2;
    }
    // Putting x = (r2 - y * d) / c into the circle's equation leaves a quadratic in y, hence the
    // separate branch for c near 0. P = (3, 4) and r = 3 give h = 1296 and the points (-0.84,
    // 2.88) and (3, 0).
    const float f = -d * r2, g = c * c + d * d;
    const float h = f * f - (r2 * r2 - c * c * r2) * g;
    if (h < 0.0f) return 0;
    const float root = std::sqrt(h);
    const float y1 = (root - f) / g, y2 = (d * r2 - root) / g;
    out[0] = {(r2 - y1 * d) / c, y1, 0.0f, 0.0f};
    out[1] = {(r2 - y2 * d) / c, y2, 0.0f, 0.0f};
    return 2;
}

int32_t TangentPointsXZ(BVec4 out[2], BVec4 p, BVec4 c, float r) {
    BVec4 flat[2];
    const int32_t n = TangentPoints2D(flat, {p.x, p.z, 0.0f, 0.0f}, {c.x, c.z, 0.0f, 0.0f}, r);
    for (int32_t i = 0; i < n; ++i) out[i] = {flat[i].x, 0.0f, flat[i].y, 0.0f};
    return n;
}

// Squaring the cosine condition gives a quadratic in s, which also admits the mirrored cone: n =
// (1, 0, 0), P = (10, 2, 0) and 45 degrees give 8, with P ahead of the apex, and 12, with P behind
// it. n must have unit length, as nothing divides by it.
int32_t ConeApexDistances(float out[2], BVec4 n, BVec4 p, float theta) {
    const float k = vqd::math_cos(theta);
    const float k2 = k * k;
    const float h = k2 - n.x * n.x, l = k2 - n.y * n.y, g = k2 - n.z * n.z;
    const float r = (p.x * n.y + p.y * n.x) * n.y * n.x - h * p.x * n.x - l * p.y * n.y +
                    (p.y * n.z + p.z * n.y) * n.z * n.y - g * p.z * n.z + (p.x * n.z + p.z * n.x) * n.z * n.x;
    // For a unit n this equals cos^2(theta) - 1, so it is negative between 0 and pi and out[0] is
    // the smaller result.
    const float t = (h - 2.0f * n.y * n.y) * n.x * n.x + (l - 2.0f * n.z * n.z) * n.y * n.y +
                    (g - 2.0f * n.x * n.x) * n.z * n.z;
    const float D = r * r - (h * p.x * p.x - 2.0f * n.x * n.y * p.x * p.y + l * p.y * p.y -
                             2.0f * n.y * n.z * p.y * p.z + g * p.z * p.z - 2.0f * n.z * n.x * p.z * p.x) * t;
    if (D < 0.0f || t == 0.0f) return 0;  // t 0: the cone degenerates and no apex exists
    const float root = std::sqrt(D);
    out[0] = (root - r) / t;
    out[1] = (-r - root) / t;
    return 2;
}

BVec4 ToViewFrame(BVec4 p, BVec4 e, BVec4 t) { return Rotate(FrameOf(t - e), p - e); }

int32_t SphereSilhouettePoints(BVec4 out[4], BVec4 s, BVec4 e, BVec4 t) {
    if (Length3(e - t) <= kViewFitEpsilon) return 0;
    // The frame has its origin at the target and points to the eye, so ev lies on the first axis.
    // Each search below runs in a plane through the ball's centre.
    const ViewFrameRotation rot = FrameOf(e - t);
    const BVec4 sv = Rotate(rot, s - t);
    const BVec4 ev = Rotate(rot, e - t);
    int32_t n = 0;
    BVec4 tangent[2];
    const int32_t horizontal = TangentPoints2D(tangent, {ev.x, ev.z, 0, 0}, {sv.x, sv.z, 0, 0}, s.w);
    for (int32_t i = 0; i < horizontal; ++i) {
        const BVec4 q{sv.x + tangent[i].x, sv.y, sv.z + tangent[i].y, 0.0f};
        out[n++] = Unrotate(rot, q) + BVec4{t.x, t.y, t.z, 0.0f};
    }
    const int32_t vertical = TangentPoints2D(tangent, {ev.x, ev.y, 0, 0}, {sv.x, sv.y, 0, 0}, s.w);
    for (int32_t i = 0; i < vertical; ++i) {
        const BVec4 q{sv.x + tangent[i].x, sv.y + tangent[i].y, sv.z, 0.0f};
        out[n++] = Unrotate(rot, q) + BVec4{t.x, t.y, t.z, 0.0f};
    }
    return n;
}

// Treats the side and the top or bottom edge as cones around the axis; the smaller of the two
// distances keeps P within both.
int32_t FitViewDistanceForPoint(float* distance, BVec4 p, BVec4 e, BVec4 t, float fov, const ViewMargins& m) {
    const BVec4 w = ToViewFrame(p, e, t);
    const float a = vqd::math_tan(fov * 0.5f);
    const float mh = static_cast<float>(w.z >= 0.0f ? m.right : m.left);
    const float mv = static_cast<float>(w.y >= 0.0f ? m.top : m.bottom);
    // tan(fov / 2) belongs to the half height, so the half width is divided by 360 too: a = 0.5
    // and a margin of 100 give atan(540 / 360 * 0.5) = atan(0.75).
    const float horizontalLimit = vqd::math_atan((kHalfWidth - mh) / kHalfHeight * a);
    const float verticalLimit = vqd::math_atan((kHalfHeight - mv) / kHalfHeight * a);
    const BVec4 axis{1.0f, 0.0f, 0.0f, 0.0f};
    bool found = false;
    float best = 0.0f;
    float s[2];
    if (ConeApexDistances(s, axis, {w.x, 0.0f, w.z, 0.0f}, horizontalLimit) == 2) {
        // The smaller solution has P in front of the eye, the larger one behind it.
        best = std::min(s[0], s[1]);
        found = true;
    }
    if (ConeApexDistances(s, axis, {w.x, w.y, 0.0f, 0.0f}, verticalLimit) == 2) {
        const float v = std::min(s[0], s[1]);
        best = found ? std::min(best, v) : v;
        found = true;
    }
    if (!found) return 0;
    *distance = best;
    return 1;
}

BVec4 FitViewDistance(const BVec4* spheres, int32_t count, BVec4 e, BVec4 t, float fov, const ViewMargins& m) {
    if (spheres == nullptr || count <= 0) return e;
    float d = 9999.0f;
    for (int32_t i = 0; i < count; ++i) {
        BVec4 points[4];
        const int32_t n = SphereSilhouettePoints(points, spheres[i], e, t);
        for (int32_t k = 0; k < n; ++k) {
            float s = 0.0f;
            // The point that touches first limits the move. A negative distance moves the eye
            // back: of 3 and -2, -2 is kept.
            if (FitViewDistanceForPoint(&s, points[k], e, t, fov, m) && s < d) d = s;
        }
    }
    const BVec4 axis = t - e;
    const float len = Length3(axis);
    if (len <= kViewFitEpsilon) return e;
    const BVec4 unit = axis * (1.0f / len);
    return {e.x + d * unit.x, e.y + d * unit.y, e.z + d * unit.z, e.w};
}

// Measures the angle in the vertical plane and widens it to keep the margin free: 45 degrees and a
// margin of 90 give 2 * atan(360 / 270), about 106 degrees. The margin must stay below 360.
float ViewAngleVertical(BVec4 point, BVec4 eye, BVec4 target, int32_t margin) {
    point.z = eye.z;
    target.z = eye.z;
    const float alpha = AngleBetween(point - eye, target - eye);
    return 2.0f * vqd::math_atan(vqd::math_tan(alpha) * kHalfHeight / (kHalfHeight - float(margin)));
}

// Dividing by the aspect ratio turns the horizontal tangent into a vertical one: 45 degrees
// without a margin gives 2 * atan(0.5625), about 59 degrees.
float ViewAngleHorizontal(BVec4 point, BVec4 eye, BVec4 target, int32_t margin) {
    point.y = eye.y;
    target.y = eye.y;
    const float alpha = AngleBetween(point - eye, target - eye);
    return 2.0f * vqd::math_atan(vqd::math_tan(alpha) / kAspect * kHalfWidth / (kHalfWidth - float(margin)));
}

float FitViewAngleForPoint(BVec4 p, BVec4 e, BVec4 t, const ViewMargins& m) {
    const BVec4 w = ToViewFrame(p, e, t);
    const BVec4 eye{};
    const BVec4 target{Length3(t - e), 0.0f, 0.0f, 0.0f};
    const float vertical = ViewAngleVertical(w, eye, target, w.y >= 0.0f ? m.top : m.bottom);
    const float horizontal = ViewAngleHorizontal(w, eye, target, w.z >= 0.0f ? m.right : m.left);
    return std::max(vertical, horizontal);
}

float FitViewAngle(const BVec4* spheres, int32_t count, BVec4 e, BVec4 t, const ViewMargins& m) {
    float best = 0.0f;
    for (int32_t i = 0; spheres != nullptr && i < count; ++i) {
        // Without a radius the outline collapses to the centre, so one point is enough.
        if (spheres[i].w == 0.0f) {
            best = std::max(best, FitViewAngleForPoint(spheres[i], e, t, m));
            continue;
        }
        BVec4 points[4];
        const int32_t n = SphereSilhouettePoints(points, spheres[i], e, t);
        for (int32_t k = 0; k < n; ++k) best = std::max(best, FitViewAngleForPoint(points[k], e, t, m));
    }
    return best;
}

float FitViewAngleForPoints(const BVec4* points, int32_t count, BVec4 e, BVec4 t, const ViewMargins& m) {
    float best = 0.0f;
    for (int32_t i = 0; points != nullptr && i < count; ++i) best = std::max(best, FitViewAngleForPoint(points[i], e, t, m));
    return best;
}

BVec4 ClampMinDistance(BVec4 p, BVec4 c, float limit) {
    const BVec4 d = p - c;
    const float len = Length3(d);
    if (len >= limit) return p;
    if (len <= kViewFitEpsilon) return p;  // no direction to push along
    return c + d * (limit / len);
}

BVec4 ClampMaxDistance(BVec4 p, BVec4 c, float limit) {
    const BVec4 d = p - c;
    const float len = Length3(d);
    if (len <= limit) return p;
    // len exceeds the limit here, so it cannot be 0 as long as the limit is not negative.
    return c + d * (limit / len);
}

BVec4 ClampDistance(BVec4 p, BVec4 c, float minLimit, float maxLimit) {
    // The maximum is applied last and wins if the two limits contradict each other.
    return ClampMaxDistance(ClampMinDistance(p, c, minLimit), c, maxLimit);
}

// Only P is flattened into the plane; n is used as given and must be a unit vector.
float FitDistanceInXY(BVec4 n, BVec4 p, float theta) {
    float s[2];
    if (ConeApexDistances(s, n, {p.x, p.y, 0.0f, 0.0f}, theta) != 2) return 0.0f;
    return std::min(s[0], s[1]);
}

float FitDistanceInXZ(BVec4 n, BVec4 p, float theta) {
    float s[2];
    if (ConeApexDistances(s, n, {p.x, 0.0f, p.z, 0.0f}, theta) != 2) return 0.0f;
    return std::min(s[0], s[1]);
}

}  // namespace mng_billiard
