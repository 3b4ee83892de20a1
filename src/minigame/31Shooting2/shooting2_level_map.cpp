/*
 * Builds and draws a strip of hexagonal cells with its own moving camera and growing text labels.
 * Create runs SetUp, which lays the cells out along negative z, schedules the clear labels and has
 * SetUpCamera fix both ends of the flight, and then registers the map. Each Update counts the
 * timers down, grows the labels and moves the camera, rewriting the view matrix; Draw reads that
 * state and puts back the view and projection it found. Matrices are flat and used with row
 * vectors, so translation sits in elements 12 to 14.
 */
#include "src/minigame/31Shooting2/shooting2_level_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/fast_math.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/builtin_shader.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/26Shooting/shooting_hud.h"
#include "src/minigame/31Shooting2/shooting2_camera.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/minigame/31Shooting2/shooting2_hud.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"

namespace MGShooting {

namespace {
constexpr float kMapEpsilon = 1.1920929e-7f;
constexpr float kMapFov = 0.87266463f;
constexpr float kMapNear = 0.1f;
constexpr float kMapFar = 1000.0f;
constexpr uint32_t kMapBlue = 0xFF0000FFu;
constexpr uint32_t kMapYellow = 0xFF00FFFFu;
constexpr float kMapShowRate = 0.8f;
// Factors for a cell's x and z axes, giving a hexagon of radius 0.45. SetUp spaces the cells as
// for radius 0.5 (0.75 along, 0.433 sideways), which leaves a gap between neighbours.
constexpr float kMapCorners[6][2] = {{0.0f, 0.45f},        {-0.3897114f, 0.225f}, {-0.3897114f, -0.225f},
                                     {0.0f, -0.45f},       {0.3897114f, -0.225f}, {0.3897114f, 0.225f}};

struct MapVertex {
    float x, y, z;
    uint32_t colour;
};

float MapDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Returns false and leaves the vector untouched when its length is near zero or NaN, so each
// caller has a fallback direction of its own.
bool MapNormalise(float* v) {
    const float l = std::sqrt(MapDot(v, v));
    if (!(l > kMapEpsilon)) return false;
    for (int32_t i = 0; i < 3; ++i) v[i] /= l;
    return true;
}

// Works in a local array first, so out may be the same array as a or b.
void MapCross(const float* a, const float* b, float* out) {
    const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, r, sizeof r);
}

// The z axis points from the target back to the eye, so the view looks along negative z. The axes
// fill the columns and the last row moves the eye to the origin. An eye on its target, or an up
// vector parallel to the line of sight, yields no axis; the fixed substitutes keep the matrix
// finite.
void MapLookAt(const float* eye, const float* target, const float* up, float* m) {
    float z[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
    if (!MapNormalise(z)) z[0] = 0.0f, z[1] = 0.0f, z[2] = 1.0f;
    float x[3];
    MapCross(up, z, x);
    if (!MapNormalise(x)) x[0] = 1.0f, x[1] = 0.0f, x[2] = 0.0f;
    float y[3];
    MapCross(z, x, y);
    for (int32_t r = 0; r < 3; ++r) m[4 * r] = x[r], m[4 * r + 1] = y[r], m[4 * r + 2] = z[r], m[4 * r + 3] = 0.0f;
    m[12] = -MapDot(x, eye), m[13] = -MapDot(y, eye), m[14] = -MapDot(z, eye), m[15] = 1.0f;
}

void MapLabel(MGShooting2LevelMap::Cell& cell, const char* format) {
    const int32_t n = std::snprintf(cell.label, sizeof cell.label, format, cell.index + 1);
    // snprintf returns the length it wanted, not what it stored, so the count is held to the 39
    // characters that fit; a failure counts as an empty label.
    cell.textLength = n < 0 ? 0u : uint32_t(n) < sizeof cell.label ? uint32_t(n) : uint32_t(sizeof cell.label - 1);
}

// The built-in 3-D stage of position and colour ("sys_dvtx", numbered from 1 as registered) with the
// pixel stage that draws the vertex colour.
void MapFlatShaders() {
    vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    for (uint32_t i = 0; i < vqd::kBuiltinVertexStages; ++i)
        if (std::strcmp(vqd::kBuiltinVertexStageNames[i], "sys_dvtx") == 0) ctx->vs_index = uint16_t(i + 1);
    ctx->ps_index = effect_draw::kScreenColourPixelStage;
    // The stage indices are written straight into the context, so both dirty bits must be raised
    // with them.
    ctx->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader);
}

void MapMatrix(const vqd::matrix4& m, float* out) {
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) out[4 * r + c] = m.m[r][c];
}
}  // namespace

MGShooting2LevelMap* MGShooting2LevelMap::Create(int32_t level, const float* frame) {
    (void)frame;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* map = new (std::nothrow) MGShooting2LevelMap;
    if (map != nullptr) {
        map->SetUp(level);
        // The result replaces the pointer because registration can fail and give null; the old
        // pointer must not be used after that.
        map = static_cast<MGShooting2LevelMap*>(RegisterOrDestroy(map));
    }
    vqd::heap_pop_category();
    return map;
}

void MGShooting2LevelMap::SetUp(int32_t level) {
    float d[3] = {0.0f, 0.0f, 1.0f};
    if (const MGShooting2Environment* env = MGShooting2Environment::Instance()) {
        // Only the horizontal drift counts. Without an environment, or with no horizontal drift,
        // the direction stays +z and the angle is 0.
        float drift[3] = {env->m_driftVelocity[0], 0.0f, env->m_driftVelocity[2]};
        if (MapNormalise(drift)) std::memcpy(d, drift, sizeof d);
    }
    const float a = vqd::math_atan2(d[0], d[2]);
    float s = 0.0f, c = 1.0f;
    vqd::math_sincos(&s, &c, a);
    for (int32_t i = 0; i < kCells; ++i) {
        Cell& cell = m_cells[i];
        cell.index = i;
        // Odd cells sit half a cell width to the side, so the strip zigzags; cell 99 ends at z =
        // -74.25.
        const float side = float(i % 2) * 0.4330127f;
        const float rows[4][4] = {{c, s, 0.0f, 0.0f}, {-s, c, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f},
                                  {c * side, s * side, -0.75f * float(i), 1.0f}};
        std::memcpy(cell.frame, rows, sizeof rows);
    }
    // A level index outside the strip is held to its ends.
    const int32_t n = level < 0 ? 0 : level > kCells - 1 ? kCells - 1 : level;
    // The flight starts at most 32 cells before the level reached: n = 50 starts at cell 18, n =
    // 20 at cell 0.
    const int32_t k = n > 32 ? n - 32 : 0;
    SetUpCamera(k, n);
    // A timer of 1 runs out on the first Update, so the cells before the flight are labelled at
    // once.
    for (int32_t j = 0; j < k; ++j) m_cells[j].revealTimer = 1;
    for (int32_t j = k; j < n; ++j) {
        // Spreads the labels over the 120 frames of the look-at move: with n = 50, cell 19 gets
        // 120 / 32 = 3 and cell 49 gets 116. Cell k works out at 0, which would mean no label,
        // hence the minimum of 1. The divisor cannot be 0, since the loop runs only when k < n.
        const uint32_t t = uint32_t(j - k) * uint32_t(kCameraFrames) / uint32_t(n - k);
        m_cells[j].revealTimer = t > 1u ? int32_t(t) : 1;
    }
    // Cell n has no timer, so this label stays; the cells after it remain blank.
    MapLabel(m_cells[n], "LEVEL %d");
    AddPass(3);
}

void MGShooting2LevelMap::SetUpCamera(int32_t first, int32_t last) {
    Camera& cam = m_camera;
    const float* p0 = m_cells[first].frame[3];
    const float* p1 = m_cells[last].frame[3];
    float offset[3] = {0.0f, 8.0f, 1.5f};
    // The flight begins with the eye-to-target offset of the latest camera history entry, carried
    // over to the first cell; the fixed offset serves when there is no history.
    if (const MGShooting2CamHistory* h = MGShooting2CamHistory::Instance())
        for (int32_t i = 0; i < 3; ++i) offset[i] = h->Latest().eye[i] - h->Latest().target[i];
    for (int32_t i = 0; i < 3; ++i) {
        cam.eye[i] = offset[i] + p0[i];
        cam.lookAt[i] = p0[i];
        cam.endLookAt[i] = p1[i];
    }
    cam.eye[3] = cam.lookAt[3] = cam.endLookAt[3] = cam.endEye[3] = 1.0f;
    float hz[3] = {cam.eye[0] - cam.endLookAt[0], 0.0f, cam.eye[2] - cam.endLookAt[2]};
    const float hl = std::sqrt(MapDot(hz, hz));
    // The end eye is 8 above the last cell and 1.5 back toward the starting eye. When the start
    // lies straight above the end there is no such direction, and +z is used instead of dividing
    // by zero.
    const float back[3] = {hl > kMapEpsilon ? 1.5f * hz[0] / hl : 0.0f, 8.0f, hl > kMapEpsilon ? 1.5f * hz[2] / hl : 1.5f};
    for (int32_t i = 0; i < 3; ++i) cam.endEye[i] = cam.endLookAt[i] + back[i];
    // 180 frames for the eye against 120 for the look-at point, so the gaze settles first.
    cam.eyeFrames = 3 * kCameraFrames / 2;
    cam.lookFrames = kCameraFrames;
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    MapLookAt(cam.eye, cam.lookAt, kUp, cam.view);
    const float f = 1.0f / vqd::math_tan(kMapFov / 2.0f);
    // Depth is reversed: the near plane maps to 1 and the far plane to 0. The -1 makes w the
    // distance ahead of the eye.
    const float p[16] = {f,    0.0f, 0.0f, 0.0f, 0.0f, f, 0.0f, 0.0f, 0.0f, 0.0f, kMapNear / (kMapFar - kMapNear), -1.0f,
                         0.0f, 0.0f, kMapFar * kMapNear / (kMapFar - kMapNear), 0.0f};
    std::memcpy(cam.projection, p, sizeof p);
}

int32_t MGShooting2LevelMap::Update(const MGShooting2UpdateContext& context) {
    (void)context;
    for (Cell& cell : m_cells) {
        if (cell.revealTimer > 0 && --cell.revealTimer == 0) MapLabel(cell, "LEVEL %d:CLEAR");
        const float goal = float(cell.textLength);
        // Stopping exactly on the goal matters, because DrawLabels clips as long as shown is below
        // the text length. "LEVEL 7:CLEAR" has 13 characters and takes 17 frames.
        if (cell.shown < goal) cell.shown = cell.shown + kMapShowRate < goal ? cell.shown + kMapShowRate : goal;
        else if (cell.shown > goal) cell.shown = cell.shown - kMapShowRate > goal ? cell.shown - kMapShowRate : goal;
    }
    Camera& cam = m_camera;
    float fe = 1.0f, fl = 1.0f;
    // Taking 1/n of what remains while n falls by one gives equal steps: 1/180 of the way, then
    // 1/179 of the rest, and so on.
    if (cam.eyeFrames > 0) fe = 1.0f / float(cam.eyeFrames--);
    if (cam.lookFrames > 0) fl = 1.0f / float(cam.lookFrames--);
    // The caps take over in the last few frames and stay in force once a counter is 0, so the end
    // is approached by 20% (eye) or 25% (look-at) of the rest per frame.
    const float me = fe < 0.2f ? fe : 0.2f;
    const float ml = fl < 0.25f ? fl : 0.25f;
    // The second column of the view is the camera's current up axis; it is blended toward world up
    // at the eye's rate.
    float up[3] = {cam.view[1], cam.view[5], cam.view[9]};
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    for (int32_t i = 0; i < 3; ++i) {
        cam.eye[i] += (cam.endEye[i] - cam.eye[i]) * me;
        cam.lookAt[i] += (cam.endLookAt[i] - cam.lookAt[i]) * ml;
        up[i] += (kUp[i] - up[i]) * me;
    }
    if (!MapNormalise(up)) std::memcpy(up, kUp, sizeof up);
    MapLookAt(cam.eye, cam.lookAt, up, cam.view);
    return 1;
}

void MGShooting2LevelMap::Draw(int32_t pass) {
    (void)pass;
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    // Copied before the setters below replace the context's matrices.
    float savedView[16], savedProjection[16];
    MapMatrix(ctx->transform.view, savedView);
    MapMatrix(ctx->transform.projection, savedProjection);
    vqd::gs_set_view_matrix(m_camera.view);
    vqd::gs_set_projection_matrix(m_camera.projection);
    DrawCells();
    DrawLabels();
    vqd::gs_set_view_matrix(savedView);
    vqd::gs_set_projection_matrix(savedProjection);
}

void MGShooting2LevelMap::DrawCells() const {
    MapFlatShaders();
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetTexture(0, -1);
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The corners are computed in world space already, so the world matrix must be identity.
    vqd::gs_set_world_matrix(kIdentity);
    for (const Cell& cell : m_cells) {
        float corner[6][3], centre[3] = {};
        for (int32_t k = 0; k < 6; ++k)
            for (int32_t i = 0; i < 3; ++i) {
                corner[k][i] = kMapCorners[k][0] * cell.frame[0][i] + kMapCorners[k][1] * cell.frame[2][i] + cell.frame[3][i];
                centre[i] += corner[k][i] / 6.0f;
            }
        // Eight vertices: the centre, six corners and the first corner again to close the fan.
        // When no vertex memory is given, the shape and its end call are both skipped.
        if (auto* v = static_cast<MapVertex*>(vqd::gs_begin_triangle_fan(8, sizeof(MapVertex)))) {
            v[0] = {centre[0], centre[1], centre[2], kMapBlue};
            for (int32_t k = 0; k < 7; ++k) v[1 + k] = {corner[k % 6][0], corner[k % 6][1], corner[k % 6][2], kMapBlue};
            vqd::gs_end_triangle_fan();
        }
        if (auto* v = static_cast<MapVertex*>(vqd::gs_begin_line_strip(7, sizeof(MapVertex)))) {
            for (int32_t k = 0; k < 7; ++k) {
                const float* q = corner[k % 6];
                v[k] = {centre[0] + (q[0] - centre[0]) * 0.95f, centre[1] + (q[1] - centre[1]) * 0.95f,
                        centre[2] + (q[2] - centre[2]) * 0.95f, kMapYellow};
            }
            vqd::gs_end_line_strip();
        }
    }
}

void MGShooting2LevelMap::DrawLabels() const {
    float wt = 0.0f, ht = 0.0f;
    if (!Shooting2TargetSize(&wt, &ht)) return;
    const MGShooting2Resource* res = MGShooting2Resource::Instance();
    const int32_t picture = res != nullptr ? res->GetPictureId(0) : -1;
    ShootingHudTextState(picture);
    float vp[16];
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int32_t k = 0; k < 4; ++k) sum += m_camera.view[4 * r + k] * m_camera.projection[4 * k + c];
            vp[4 * r + c] = sum;
        }
    for (const Cell& cell : m_cells) {
        if (cell.textLength == 0) continue;
        const float* p = cell.frame[3];
        float q[4];
        for (int32_t c = 0; c < 4; ++c) q[c] = p[0] * vp[c] + p[1] * vp[4 + c] + p[2] * vp[8 + c] + vp[12 + c];
        // Skips cells level with or behind the eye, which also keeps the divisions by w below from
        // meeting zero.
        if (q[3] < kMapEpsilon) continue;
        const float px = (q[0] / q[3] + 1.0f) * wt * 0.5f;
        const float py = (1.0f - q[1] / q[3]) * ht * 0.5f;
        // Half the label's current width, at 10 pixels per character.
        const float e = cell.shown * 10.0f * 0.5f;
        if (px + e <= 0.0f || px - e > wt || py + 6.0f <= 0.0f || py - 6.0f > ht) continue;
        const float left = px - e - 4.0f, top = py - 8.0f, right = px + e + 4.0f, bottom = py + 8.0f;
        const bool clipped = cell.shown < float(cell.textLength);
        // The whole text is drawn from the box's left edge while the rect hides what lies beyond
        // the box. With 3.2 characters shown the box is 32 + 8 = 40 pixels wide.
        if (clipped) {
            const int32_t rect[4] = {std::max(0, int32_t(left)), std::max(0, int32_t(top)),
                                     std::min(int32_t(wt), int32_t(right)), std::min(int32_t(ht), int32_t(bottom))};
            vqd::gs_set_screen_rect(rect, 7);
        }
        effect_draw::SetTexture(0, -1);
        if (auto* v = static_cast<ShootingHudVertex*>(vqd::gs_begin_quads(4, sizeof(ShootingHudVertex)))) {
            ShootingHudQuad(v, left, top, right, bottom, kMapBlue);
            vqd::gs_end_quads();
        }
        if (auto* v = static_cast<ShootingHudVertex*>(vqd::gs_begin_line_strip(5, sizeof(ShootingHudVertex)))) {
            const float xs[5] = {left, right, right, left, left}, ys[5] = {top, top, bottom, bottom, top};
            for (int32_t k = 0; k < 5; ++k) v[k] = {xs[k], ys[k], 0.0f, kMapYellow, 0.0f, 0.0f};
            vqd::gs_end_line_strip();
        }
        effect_draw::SetTexture(0, picture);
        const float at[3] = {px - e, py - 6.0f, 0.0f};
        MGShooting2DrawText(cell.label, at, kMapYellow, 10.0f, 12.0f);
        // Lifts the rect again, or it would cut the labels that follow.
        if (clipped) vqd::gs_set_screen_rect(nullptr, 7);
    }
}

}  // namespace MGShooting
