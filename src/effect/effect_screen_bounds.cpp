/*
 * Turns volumes and point sets into screen rectangles, and holds geometry steps for clipping a
 * point and measuring a cut disc. Corner builders number a box's corners by bit, and the
 * face-plane and box-projection code relies on that numbering. The projection functions share one
 * path: each point goes through the clip matrix, an extent gathers the divided results, and its
 * final step rejects or clamps them to 0..1. A result of 0 means nothing usable was on screen, and
 * the output rectangle is then left unwritten. No state is kept between calls.
 */
#include "src/effect/effect_screen_bounds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/model/model_instance.h"
#include "src/human_draw.h"
#include "src/render_target/render_target.h"
#include "src/scene/culling.h"

namespace {
namespace screen_bounds {

// Serves two purposes: the smallest clip w that counts as in front of the camera, and the length
// below which a vector is not divided by.
constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kPi = 3.14159265358979f;

// The sum is built in a local row first, so `out` may be the same array as `p`; callers here
// transform a point in place.
void Transform(float* out, const float* p, const EffectMatrix& m) {
    float r[4];
    for (int c = 0; c < 4; ++c) r[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + p[3] * m[3][c];
    std::copy(r, r + 4, out);
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Dot4(const float* a, const float* b) { return Dot3(a, b) + a[3] * b[3]; }

// The running min and max of the projected points.
struct Extent {
    // The range starts inside out, so the first point sets both ends and an extent that got no
    // points reads as empty.
    float min[2] = {FLT_MAX, FLT_MAX};
    float max[2] = {-FLT_MAX, -FLT_MAX};

    // Adds a clip-space point; false when it is on or behind the camera plane.
    bool Add(const float* c, float margin) {
        // Dividing by a w near zero or below would throw the point to a huge or mirrored position,
        // so it is left out of the range.
        if (c[3] <= kEpsilon) return false;
        for (int i = 0; i < 2; ++i) {
            // The margin is applied before the divide, so it shrinks with distance: x = 1, margin
            // 0.4 and w = 4 give 0.15 to 0.35.
            min[i] = std::min(min[i], (c[i] - margin) / c[3]);
            max[i] = std::max(max[i], (c[i] + margin) / c[3]);
        }
        return true;
    }
    // Takes values that are already divided by w, in the -1..1 range, so no camera-plane test is
    // made.
    void AddDevice(float x, float y) {
        min[0] = std::min(min[0], x), max[0] = std::max(max[0], x);
        min[1] = std::min(min[1], y), max[1] = std::max(max[1], y);
    }
    // Equality counts as empty, so a lone point without a margin, or points in an exact row or
    // column, give no rectangle.
    bool Empty() const { return min[0] >= max[0] || min[1] >= max[1]; }
    int32_t Finish(ScreenRect* out) const {
        // The off-screen test has to come before the clamp, which would otherwise squash an
        // outside range onto the screen edge.
        if (Empty() || min[0] >= 1.0f || min[1] >= 1.0f || max[0] <= -1.0f || max[1] <= -1.0f) return 0;
        auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
        out->x0 = unit((min[0] + 1.0f) * 0.5f);
        // Device y points up and screen y down, so the top comes from the maximum. A y range of 0
        // to 2 gives y0 = -0.5, clamped to 0, and y1 = 0.5.
        out->y0 = unit((1.0f - max[1]) * 0.5f);
        out->x1 = unit((max[0] + 1.0f) * 0.5f);
        out->y1 = unit((1.0f - min[1]) * 0.5f);
        return 1;
    }
};

float Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// Plane through corner a with edges towards b and c, oriented so that `inside` lies on its positive side.
void FacePlane(float* plane, const float* a, const float* b, const float* c, const float* inside) {
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float length = std::sqrt(Dot3(n, n));
    // Three corners in a line, or a box without thickness, give a near-zero normal; it stays
    // unnormalised rather than being divided by zero.
    if (length > kEpsilon)
        for (float& v : n) v /= length;
    float w = -Dot3(n, a);
    // Orienting by the inside point means the caller need not care about the winding of a, b and
    // c. Normal and distance must flip together to stay the same plane.
    if (Dot3(n, inside) + w < 0.0f) {
        for (float& v : n) v = -v;
        w = -w;
    }
    plane[0] = n[0], plane[1] = n[1], plane[2] = n[2], plane[3] = w;
}

}  // namespace screen_bounds
}  // namespace

int32_t IsBoxVisibleInView(float* depth, const float* centre, const float* halfExtents, const EffectMatrix& model,
                           const EffectMatrix& view) {
    EffectMatrix mv;
    // Transforming each model row by the view matrix is the matrix product, so one matrix then
    // takes model space straight to view space.
    for (int r = 0; r < 4; ++r) screen_bounds::Transform(mv[r], model[r], view);
    float c[4] = {centre[0], centre[1], centre[2], 1.0f};
    screen_bounds::Transform(c, c, mv);
    float axes[3][4];
    // Each axis is a half edge of the box in view space; w = 0 marks it as a direction that
    // translation must not move.
    for (int a = 0; a < 3; ++a) {
        for (int k = 0; k < 3; ++k) axes[a][k] = mv[a][k] * halfExtents[a];
        axes[a][3] = 0.0f;
    }
    // Without a culling object the view-volume test is skipped and only occlusion decides; nothing
    // here writes `depth` in that case.
    if (g_pCullingFOV != nullptr && g_pCullingFOV->IsBoxVisible(depth, c, axes) == 0) return 0;
    return OcclusionTestBox(c, axes);
}

int32_t GetBoxCorners(float (*out)[4], const float* centre, const float* halfExtents, const EffectMatrix& matrix) {
    // Corners i and 7 - i are opposite, and corners that differ in one bit share an edge. Corner
    // 5, for example, is +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        const float p[4] = {centre[0] + ((i & 1) ? halfExtents[0] : -halfExtents[0]),
                            centre[1] + ((i & 2) ? halfExtents[1] : -halfExtents[1]),
                            centre[2] + ((i & 4) ? halfExtents[2] : -halfExtents[2]), 1.0f};
        screen_bounds::Transform(out[i], p, matrix);
    }
    return 4;
}

int32_t GetModelBoxCorners(float (*out)[4], const vqd::cgs_model* model, const EffectMatrix& matrix) {
    return GetBoxCorners(out, model->bounds[0], model->bounds[1], matrix);
}

const float* GetSphereBoxCorners(float (*out)[4], const float* sphere, const EffectMatrix& matrix) {
    float c[4] = {sphere[0], sphere[1], sphere[2], 1.0f};
    screen_bounds::Transform(c, c, matrix);
    // The radius is used as given: the matrix moves the centre but does not scale the cube.
    const float r = sphere[3];
    for (int i = 0; i < 8; ++i) {
        out[i][0] = c[0] + ((i & 1) ? r : -r);
        out[i][1] = c[1] + ((i & 2) ? r : -r);
        out[i][2] = c[2] + ((i & 4) ? r : -r);
        out[i][3] = c[3];
    }
    return out[7];
}

void GetBoxFacePlanes(float (*planes)[4], const float (*k)[4]) {
    // The mean of the eight corners lies within the box and tells each face which way its normal
    // must point.
    float inside[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 8; ++i)
        for (int a = 0; a < 3; ++a) inside[a] += k[i][a] * 0.125f;
    // Faces through corner 0 (towards 1, 2 and 4), then through corner 7 (towards 3, 5 and 6).
    screen_bounds::FacePlane(planes[0], k[0], k[1], k[2], inside);
    screen_bounds::FacePlane(planes[1], k[0], k[2], k[4], inside);
    screen_bounds::FacePlane(planes[2], k[0], k[4], k[1], inside);
    screen_bounds::FacePlane(planes[3], k[7], k[3], k[5], inside);
    screen_bounds::FacePlane(planes[4], k[7], k[5], k[6], inside);
    screen_bounds::FacePlane(planes[5], k[7], k[6], k[3], inside);
}

int32_t ProjectPointsToScreenRectMargin(ScreenRect* out, const float (*points)[4], int32_t n, float margin,
                                        const EffectMatrix& clip) {
    screen_bounds::Extent extent;
    for (int32_t i = 0; i < n; ++i) {
        float c[4];
        screen_bounds::Transform(c, points[i], clip);
        // The result of Add is ignored, so points behind the camera drop out and the rectangle
        // covers just the others.
        extent.Add(c, margin);
    }
    return extent.Finish(out);
}

int32_t ProjectPointsToScreenRect(ScreenRect* out, const float (*points)[4], int32_t n, const EffectMatrix& clip) {
    return ProjectPointsToScreenRectMargin(out, points, n, 0.0f, clip);
}

int32_t ProjectNodeOriginsToScreenRectMargin(ScreenRect* out, const EffectMatrix* nodes, int32_t n, float margin,
                                             const EffectMatrix& clip) {
    screen_bounds::Extent extent;
    for (int32_t i = 0; i < n; ++i) {
        float c[4];
        // Row 3 of a node matrix is its translation, which with w = 1 serves directly as the point
        // to project.
        screen_bounds::Transform(c, nodes[i][3], clip);
        extent.Add(c, margin);
    }
    return extent.Finish(out);
}

int32_t ProjectNodeOriginsToScreenRect(ScreenRect* out, const EffectMatrix* nodes, int32_t n, const EffectMatrix& clip) {
    return ProjectNodeOriginsToScreenRectMargin(out, nodes, n, 0.4f, clip);
}

int32_t ProjectHumanBonesToScreenRect(ScreenRect* out, const EffectMatrix* nodes, const EffectMatrix& clip) {
    static constexpr int32_t kBones[] = {3, 5, 7, 9, 10, 11, 13, 25, 27, 28, 48, 50, 51};
    screen_bounds::Extent extent;
    for (int32_t bone : kBones) {
        float c[4];
        screen_bounds::Transform(c, nodes[bone][3], clip);
        // The margin gives the body some thickness around the bone origins, and bone 13 gets a
        // wider one.
        extent.Add(c, bone == 13 ? 0.6f : 0.4f);
    }
    return extent.Finish(out);
}

int32_t ProjectHumanToScreenRect(ScreenRect* out, const CHumanDraw* draw, const EffectMatrix& clip) {
    // The bones read go up to 51: a shorter array (a draw not built yet) gives no rectangle.
    if (draw == nullptr || draw->m_boneMatrices == nullptr || draw->m_boneCount < uint32_t(kHumanBoundsBoneCount))
        return 0;
    return ProjectHumanBonesToScreenRect(out, reinterpret_cast<const EffectMatrix*>(draw->m_boneMatrices), clip);
}

int32_t ProjectBoxToScreenRect(ScreenRect* out, const float (*corners)[4], const EffectMatrix& clip) {
    float c[8][4];
    screen_bounds::Extent extent;
    int32_t inFront = 0;
    for (int i = 0; i < 8; ++i) {
        // The clip-space corners are kept because the edge pass below needs both ends of each
        // edge, including those behind the camera.
        screen_bounds::Transform(c[i], corners[i], clip);
        if (extent.Add(c[i], 0.0f)) ++inFront;
    }
    if (inFront == 0) return 0;
    if (inFront < 8) {
        // A single corner in front collects only a point: the edges below open it up.
        // Each edge leaving through the camera plane stretches the rectangle to the screen edge it heads for.
        for (int a = 0; a < 8; ++a)
            for (int bit = 1; bit < 8; bit <<= 1) {
                // Setting a clear bit steps to a neighbouring corner; a bit already set gives b ==
                // a. Each of the 12 edges is therefore visited once, from its lower corner.
                const int b = a | bit;
                if (b == a) continue;
                const float* front = c[a][3] > screen_bounds::kEpsilon ? c[a] : c[b];
                const float* back = front == c[a] ? c[b] : c[a];
                // Only an edge whose ends have w of opposite sign crosses the camera plane; the
                // others are already covered by their projected corners.
                if (front[3] <= screen_bounds::kEpsilon || back[3] * front[3] >= 0.0f) continue;
                extent.AddDevice(screen_bounds::Sign(back[0] - front[0]), screen_bounds::Sign(back[1] - front[1]));
            }
    }
    return extent.Finish(out);
}

int32_t ScreenRectToPixels(int32_t* out, int32_t target, const ScreenRect& rect) {
    const float w = CRenderTarget::GetWidth(target);
    const float h = CRenderTarget::GetHeight(target);
    // A coordinate of 1 gives the full width or height, which is one past the last pixel index.
    out[0] = int32_t(rect.x0 * w);
    out[1] = int32_t(rect.y0 * h);
    out[2] = int32_t(rect.x1 * w);
    out[3] = int32_t(rect.y1 * h);
    return out[3];
}

int32_t ClipPointToPlanes(float* end, const float* start, const float (*planes)[4]) {
    const float s[4] = {start[0], start[1], start[2], 1.0f};
    const float e[4] = {end[0], end[1], end[2], 1.0f};
    float t = FLT_MAX;
    for (int i = 0; i < 6; ++i) {
        const float ds = screen_bounds::Dot4(s, planes[i]);
        const float de = screen_bounds::Dot4(e, planes[i]);
        // A plane counts only when the segment goes from inside to outside. With ds = 3 and de =
        // -1 the crossing is at t = 0.75, and the smallest t is the first plane met.
        if (de < 0.0f && ds >= 0.0f) t = std::min(t, ds / (ds - de));
    }
    // No plane was crossed, so the end point stays as it was. This also covers a start that is
    // already outside a plane, which that plane ignores.
    if (t >= 1.0f) return 6;
    for (int k = 0; k < 3; ++k) end[k] = start[k] + (end[k] - start[k]) * t;
    return 1;
}

void DiscAreaAbovePlane(float* out, const DiscPlaneRecord& d) {
    out[0] = out[1] = 0.0f;
    const float pd = screen_bounds::Dot3(d.plane, d.reference);
    // Converts a distance along the plane normal into a height along the reference direction; when
    // the two are at right angles or opposed, the distance is used unscaled.
    const float g = pd > screen_bounds::kEpsilon ? 1.0f / pd : 1.0f;
    const float np = screen_bounds::Dot3(d.normal, d.plane);
    float h[3];
    // Removing the disc normal's share from the plane normal leaves the steepest direction within
    // the disc, which leads to its highest and lowest rim points.
    for (int k = 0; k < 3; ++k) h[k] = d.plane[k] - np * d.normal[k];
    const float hl = std::sqrt(screen_bounds::Dot3(h, h));
    if (hl <= screen_bounds::kEpsilon) return;  // the disc is parallel to the plane
    float up[4], down[4];
    for (int k = 0; k < 3; ++k) {
        const float o = d.radius * h[k] / hl;
        up[k] = d.centre[k] + o;
        down[k] = d.centre[k] - o;
    }
    // The centre's w is carried over so that the four-component product includes the plane
    // distance.
    up[3] = down[3] = d.centre[3];
    const float hi = screen_bounds::Dot4(d.plane, up);
    const float lo = screen_bounds::Dot4(d.plane, down);
    const float r2 = d.radius * d.radius;
    if (std::min(hi, lo) > 0.0f) {
        out[0] = screen_bounds::kPi * r2;
        // The whole disc is above, so its mean height is halfway between the rim's two extremes;
        // the output holds that height times the area.
        out[1] = (hi + lo) * g * 0.5f * out[0];
        return;
    }
    if (hi <= 0.0f) return;
    // The segment above the chord at fraction s of the diameter from the low edge; one expression for every
    // s, so a disc mostly above the plane never reads as half of it.
    const float s = lo / (lo - hi);
    // The clamp keeps the argument within what asin accepts. At s = 0.5, v is pi/2 and the area
    // half the disc; at s = 0, v is pi and the area is the full disc, matching the branch above.
    const float v = std::asin(std::clamp((0.5f - s) * screen_bounds::kPi, -1.0f, 1.0f)) + screen_bounds::kPi * 0.5f;
    out[0] = r2 * (v + std::sin(2.0f * v) * 0.5f);
    out[1] = hi * g * 0.5f * out[0];
}
