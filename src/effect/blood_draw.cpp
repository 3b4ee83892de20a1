// Drawing the blood splashes in the blood pass: decal quads per living drop, or, for a pool, one quad whose
// colour and normal maps are first composed from the drops in two small targets.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/cse/font.h"
#include "src/effect/blood_draw.h"
#include "src/effect/blood_manager.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_file_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/render_target/render_target.h"
#include "src/scene/culling.h"
#include "src/scene/draw_node.h"

namespace blood_draw {

constexpr int32_t kSceneTarget = 40;
constexpr int32_t kSceneCopy = 11;
constexpr int32_t kShadowTarget = 3;
// RenderPoolMaps uses this target twice: it first accumulates the drops' heights, and holds the
// colour map only once the normals have been derived from them.
constexpr int32_t kPoolColour = 13;
constexpr int32_t kPoolNormal = 19;
constexpr int32_t kPoolWork = 14;
constexpr float kPoolPixels = 256.0f;
// Angles are whole numbers with 65536 to a full turn, so 0x4000 is a quarter turn.
constexpr float kAngleToRadians = 3.14159265358979f * 2.0f / 65536.0f;

struct DecalVertex {
    float position[3];
    float normal[3];
    float tangent[3];
    uint32_t colour;
    float uv[2];
};
static_assert(sizeof(DecalVertex) == kBloodDecalVertexBytes);

struct MapVertex {
    float position[3];
    uint32_t colour;
    float uv[2];
};
static_assert(sizeof(MapVertex) == kBloodMapVertexBytes);

// The corners span one unit around the origin, so the scale given to DecalMatrix is the quad's
// edge length in world units. kCornerUv lists its coordinates in the same corner order.
const float kCorners[4][2] = {{-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
const float kCornerUv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

// Row-vector rotations (a point is p . M) composed as the matrix stack composes them: each new rotation
// acts first on the point.
void BloodMultiply(float* out, const float* a, const float* b) {
    // The product is built in a local array because RotateAbout passes the same matrix as input
    // and output.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = s;
        }
    std::memcpy(out, r, sizeof r);
}
void RotateAbout(float* m, int axis, int32_t angle) {
    const float a = float(angle) * kAngleToRadians;
    const float c = std::cos(a), s = std::sin(a);
    float r[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (axis == 0) {
        r[5] = c, r[6] = s, r[9] = -s, r[10] = c;
    } else if (axis == 1) {
        r[0] = c, r[2] = -s, r[8] = s, r[10] = c;
    } else {
        r[0] = c, r[1] = s, r[4] = -s, r[5] = c;
    }
    BloodMultiply(m, r, m);
}
// Builds scale, then spin, tilt, pitch and translation, in the order they act on a point. Spin
// therefore turns the quad within its own plane before tilt and pitch lay that plane on the
// surface.
void DecalMatrix(float* m, const float* at, int32_t pitch, int32_t tilt, int32_t spin, float scale) {
    const float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at[0], at[1], at[2], 1};
    std::memcpy(m, t, sizeof t);
    RotateAbout(m, 0, pitch);
    RotateAbout(m, 1, tilt);
    RotateAbout(m, 2, spin);
    // Only the three axis rows are scaled. Row 3 holds the translation and must stay as it is, or
    // the decal would move away from its drop.
    for (int i = 0; i < 12; ++i) m[i] *= scale;
}
// Removes the scale DecalMatrix put into a row; a zero row gives a zero vector instead of a
// division by zero.
void UnitRow(float* out, const float* row) {
    const float l = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
    for (int i = 0; i < 3; ++i) out[i] = l > 0.0f ? row[i] / l : 0.0f;
}
// The quad lies in its local XY plane, so row 2 of the matrix is its normal and row 0 its tangent,
// while the positions need only rows 0, 1 and 3.
void WriteQuad(DecalVertex* v, const float* m, uint32_t colour) {
    float normal[3], tangent[3];
    UnitRow(normal, m + 8);
    UnitRow(tangent, m);
    for (int k = 0; k < 4; ++k) {
        const float x = kCorners[k][0], y = kCorners[k][1];
        v[k].position[0] = x * m[0] + y * m[4] + m[12];
        v[k].position[1] = x * m[1] + y * m[5] + m[13];
        v[k].position[2] = x * m[2] + y * m[6] + m[14];
        std::memcpy(v[k].normal, normal, sizeof normal);
        std::memcpy(v[k].tangent, tangent, sizeof tangent);
        v[k].colour = colour;
        v[k].uv[0] = kCornerUv[k][0];
        v[k].uv[1] = kCornerUv[k][1];
    }
}
// Puts the alpha in the top byte over full white, dropping its fraction: 127.9 becomes 127 and
// gives 0x7FFFFFFF.
uint32_t White(float alpha) { return uint32_t(std::clamp(int32_t(alpha), 0, 255)) << 24 | 0xFFFFFFu; }

CCameraBase* BloodCamera() {
    return g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
}

int32_t Texture(int32_t row, int32_t column) {
    const CEffectFileManager* files = GetEffectFileManager();
    // Answers -1 for a column outside the table, the same value the callers test for when a
    // texture is absent.
    if (files == nullptr || column < 0 || column >= kBloodTextureColumns) return -1;
    return files->GetResourceId(row, column);
}

// One drop's quad in the pool maps: 128 pixels per world unit, the pool point at the centre.
void DrawMapQuad(const BloodDrop& d, const Brix::vec4& pool) {
    auto* v = static_cast<MapVertex*>(vqd::gs_begin_quads(4, sizeof(MapVertex)));
    if (v == nullptr) return;
    static const float kTemplate[4][4] = {{-64, -64, 0, 0}, {-64, 64, 0, 1}, {64, 64, 1, 1}, {64, -64, 1, 0}};
    const float a = float(d.spin) * kAngleToRadians;
    const float c = std::cos(a), s = std::sin(a);
    // World x and z become map x and y. A drop 0.5 units along x from the pool point lands at 0.5
    // * 128 + 128 = 192, and a drop of size 1 covers 128 pixels.
    const float cx = (d.position.x - pool.x) * 128.0f + 128.0f;
    const float cy = (d.position.z - pool.z) * 128.0f + 128.0f;
    for (int k = 0; k < 4; ++k) {
        const float x = kTemplate[k][0], y = kTemplate[k][1];
        v[k].position[0] = (x * c - y * s) * d.size + cx;
        v[k].position[1] = (x * s + y * c) * d.size + cy;
        v[k].position[2] = 0.0f;
        v[k].colour = 0xFFFFFFFFu;
        v[k].uv[0] = kTemplate[k][2];
        v[k].uv[1] = kTemplate[k][3];
    }
    vqd::gs_end_quads();
}

void SelectAndClear(int32_t target) {
    CRenderTarget::Select(target);
    vqd::gs_clear(1, 0);
}

}  // namespace blood_draw

using namespace blood_draw;

bool IsSphereVisibleFromCamera(const float* centre, float radius, const CCameraBase* camera) {
    if (camera == nullptr) return true;
    const float* m = camera->m_view;
    const float view[3] = {centre[0] * m[0] + centre[1] * m[4] + centre[2] * m[8] + m[12],
                           centre[0] * m[1] + centre[1] * m[5] + centre[2] * m[9] + m[13],
                           centre[0] * m[2] + centre[1] * m[6] + centre[2] * m[10] + m[14]};
    // Without a culling object the view-volume test is skipped and the occlusion test alone
    // decides.
    if (g_pCullingFOV != nullptr && g_pCullingFOV->IsViewSphereVisible(nullptr, view, radius) == 0) return false;
    return OcclusionTestSphere(centre, radius) != 0;
}

void SetCameraViewDirConstant() {
    const CCameraBase* camera = BloodCamera();
    if (camera == nullptr) return;
    const float* eye = camera->GetEye();
    const float* target = camera->GetTarget();
    float d[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // An eye that coincides with its look-at point gives a zero vector rather than a division by
    // zero.
    const float row[1][4] = {{l > 0 ? d[0] / l : 0.0f, l > 0 ? d[1] / l : 0.0f, l > 0 ? d[2] / l : 0.0f, 0.0f}};
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    std::memcpy(&c->ps_registers[kBloodViewDirRegister], row[0], sizeof row[0]);
}

void CActBloodManager::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, kBloodPassMask, 1);
}

void CActBloodManager::Draw() {
    if (splashCount > 0 && g_pFont != nullptr) g_pFont->ResetDrawState();
    // The copy comes before the count test, so it is refreshed even when there is no blood. It has
    // to precede the splashes, which bind it as texture 3.
    CRenderTarget::Copy(kSceneTarget, kSceneCopy, 1, 0);
    if (splashCount <= 0) return;
    for (const BloodSplash* s : splashes)
        if (s != nullptr) s->Draw();
}

void BloodSplash::Draw() const {
    const int32_t colour = Texture(kBloodColourRow, texture);
    const int32_t normal = Texture(kBloodNormalRow, texture);
    // A splash without a colour texture, or whose drops have all reached zero alpha, draws
    // nothing.
    if (colour == -1 || IsFinished()) return;
    vqd::gs_set_texture_filter(colour, 1);
    if (normal != -1) vqd::gs_set_texture_filter(normal, 1);
    if (CActLightManager* lights = GetLightManager()) {
        lights->BindStageDirLight();
        lights->UnbindStageLights();
    }
    if (poolMode != 0) {
        // The maps are rendered before the cull, depth and blend settings below, because
        // RenderPoolMaps sets its own values for them and changes the bound textures.
        RenderPoolMaps();
        CRenderTarget::SetTexture(kPoolColour, 0);
        if (normal != -1) CRenderTarget::SetTexture(kPoolNormal, 1);
    } else {
        effect_draw::SetTexture(0, colour);
        if (normal != -1) effect_draw::SetTexture(1, normal);
    }
    if (normal != -1) {
        CRenderTarget::SetTexture(kShadowTarget, 2);
        CRenderTarget::SetTexture(kSceneCopy, 3);
    }
    effect_draw::SetCullMode(2);
    effect_draw::SetDepthMode(1);
    effect_draw::SetBlendPreset(1);
    SetCameraViewDirConstant();
    // The record's own two shader values count only when the flag is set; SpawnFromHit clears that
    // flag, so blood from hits gets 566 and 1.
    const bool custom = (flags & kBloodFlagShaderValues) != 0;
    const float constants[2][4] = {{custom ? shaderA : 566.0f, custom ? shaderB : 1.0f, 0.0f, 0.0f},
                                   {0.2f, 1.0666667f, 1.0f, 0.0f}};
    effect_draw::SetEffectConstants(constants, 2);

    if (poolMode != 0) {
        float alpha = 0.0f;
        // One quad stands for the whole pool, so it takes the strongest alpha and stays visible
        // until the last drop has faded.
        for (uint32_t i = 0; i < dropCount; ++i) alpha = std::max(alpha, drops[i].alpha);
        const float at[3] = {poolPoint.x + floorDisplacement.x, poolPoint.y + floorDisplacement.y,
                             poolPoint.z + floorDisplacement.z};
        float m[16];
        // A pitch of -0x4000 turns the quad's normal from +Z to straight up. The edge of 2 units
        // matches the maps: 256 pixels at 128 per unit.
        DecalMatrix(m, at, -0x4000, 0, poolSpin, 2.0f);
        effect_draw::SetShaderPair("fx_blood_floor");
        auto* v = static_cast<DecalVertex*>(vqd::gs_begin_quads(4, sizeof(DecalVertex)));
        if (v == nullptr) return;
        WriteQuad(v, m, White(alpha));
        vqd::gs_end_quads();
        return;
    }

    const CCameraBase* camera = BloodCamera();
    // The vertex block has to be requested with its final size, so a first pass counts the drops
    // that will be drawn and a second one writes them.
    uint32_t shown = 0;
    bool lying = false;
    for (uint32_t i = 0; i < dropCount; ++i) {
        const BloodDrop& d = drops[i];
        // A drop is skipped before its start frame and once its alpha is gone. This test and the
        // visibility test must stay the same in both passes, or the number of quads written would
        // differ from the number requested.
        if (age < float(d.startFrame) || !(d.alpha > 0.0f)) continue;
        const float centre[3] = {d.position.x, d.position.y, d.position.z};
        if (!IsSphereVisibleFromCamera(centre, d.size * 0.5f, camera)) continue;
        // LandDropOnWall sets the pitch to 0, so a non-zero pitch means a drop on the ground. One
        // shader pair serves the whole batch.
        lying = d.pitch != 0;
        ++shown;
    }
    if (shown == 0) return;
    effect_draw::SetShaderPair(lying ? "fx_blood_floor" : "fx_blood_wall");
    auto* v = static_cast<DecalVertex*>(vqd::gs_begin_quads(4 * shown, sizeof(DecalVertex)));
    if (v == nullptr) return;
    uint32_t written = 0;
    for (uint32_t i = 0; i < dropCount && written < shown; ++i) {
        const BloodDrop& d = drops[i];
        if (age < float(d.startFrame) || !(d.alpha > 0.0f)) continue;
        const float centre[3] = {d.position.x, d.position.y, d.position.z};
        if (!IsSphereVisibleFromCamera(centre, d.size * 0.5f, camera)) continue;
        float m[16];
        DecalMatrix(m, centre, d.pitch, d.tilt, d.spin, d.size);
        WriteQuad(v + 4 * written, m, White(d.alpha));
        ++written;
    }
    vqd::gs_end_quads();
}

// Composes the pool in three stages: heights, normals from the heights, then colours. Two targets
// are used in turn, so that a draw reads the result so far from one while writing to the other.
// The scene target is selected again at the end, and Draw depends on that.
void BloodSplash::RenderPoolMaps() const {
    const int32_t colour = Texture(kBloodColourRow, texture);
    const int32_t height = Texture(kBloodHeightRow, texture);
    if (height != -1) vqd::gs_set_texture_filter(height, 1);
    effect_draw::SetCullMode(2);
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(1);

    CRenderTarget::Select(kPoolWork);
    const int32_t poolRect[4] = {0, 0, int32_t(kPoolPixels), int32_t(kPoolPixels)};
    vqd::gs_set_screen_rect(poolRect, 7);
    vqd::gs_clear(1, 0);
    bool started[kBloodMaxDrops];
    // Init limits dropCount to kBloodMaxDrops, which keeps this array large enough. Drops that
    // have not started are left out of every map.
    for (uint32_t i = 0; i < dropCount; ++i) started[i] = float(drops[i].startFrame) <= age;
    SelectAndClear(kPoolWork);
    SelectAndClear(kPoolColour);

    // Height: each drop's displacement added over what the earlier ones left.
    for (uint32_t i = 0; i < dropCount; ++i) {
        if (!started[i]) continue;
        // The work target is selected without clearing, so the heights outside the new drop's quad
        // survive from the earlier drops.
        CRenderTarget::Select(kPoolWork);
        effect_draw::SetShaderPair("fx_blood_floor_add_high");
        effect_draw::SetTexture(0, height);
        CRenderTarget::SetTexture(kPoolColour, 1);
        DrawMapQuad(drops[i], poolPoint);
        // The finished step is copied back, so the next drop finds the accumulated height in
        // texture 1.
        SelectAndClear(kPoolColour);
        CRenderTarget::SetTexture(kPoolWork, 0);
        CRenderTarget::DrawQuadEx(0, 0, kPoolPixels, kPoolPixels, 0xFFFFFFFFu, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f);
    }
    // Normals from the height.
    SelectAndClear(kPoolNormal);
    // kPoolColour still holds the heights here. The normals must be taken before the clear below,
    // which frees the target for the colours.
    CRenderTarget::SetTexture(kPoolColour, 0);
    effect_draw::SetShaderPair("fx_blood_floor_add_normal");
    CRenderTarget::DrawQuadEx(0, 0, kPoolPixels, kPoolPixels, 0xFFFFFFFFu, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    SelectAndClear(kPoolColour);
    // Colour: each drop over the map so far.
    for (uint32_t i = 0; i < dropCount; ++i) {
        if (!started[i]) continue;
        SelectAndClear(kPoolWork);
        // The map so far is copied to the work target, where the shader can read it while
        // kPoolColour is being drawn to. For the first drop the map is still empty, so there is
        // nothing to copy.
        if (i != 0) {
            CRenderTarget::SetTexture(kPoolColour, 0);
            CRenderTarget::DrawQuadEx(0, 0, kPoolPixels, kPoolPixels, 0xFFFFFFFFu, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
        }
        CRenderTarget::Select(kPoolColour);
        effect_draw::SetShaderPair("fx_blood_floor_add_color");
        effect_draw::SetTexture(0, colour);
        CRenderTarget::SetTexture(kPoolWork, 1);
        DrawMapQuad(drops[i], poolPoint);
    }
    CRenderTarget::Select(kPoolWork);
    // The screen rectangle was reduced to the 256-pixel maps, so it is set back to the scene
    // target's size before the splash itself is drawn.
    const float fullW = CRenderTarget::GetWidth(kSceneTarget), fullH = CRenderTarget::GetHeight(kSceneTarget);
    const int32_t full[4] = {0, 0, int32_t(fullW), int32_t(fullH)};
    vqd::gs_set_screen_rect(full, 7);
    CRenderTarget::Select(kSceneTarget);
    CRenderTarget::SetTextureFilter(kPoolColour);
    CRenderTarget::SetTextureFilter(kPoolNormal);
}
