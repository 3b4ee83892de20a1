/*
 * Keeps a box of drifting sprites in front of the camera and draws them as camera-facing quads,
 * either straight into the current target or through a haze target that is then laid over the
 * screen. PostUpdate does the simulation: it takes in pending settings, places the box at the
 * camera's look-at point, then creates or moves the sprites and works out their fade. Sprites live
 * in box coordinates from -1 to 1, and the box matrix and its inverse link these to the world.
 * Draw relies on the world positions and intensities that PostUpdate left behind.
 */
#include "src/effect/effect_haze.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_file_manager.h"
#include "src/mission/mission_flags.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/shader_set/shader_set.h"
#include "src/stage/stage_wind.h"
#include "src/util/math_helper.h"
#include "src/wanderer/random15.h"

namespace {
namespace effect_haze {

// Position takes 12 bytes, colour 4 and texture coordinates 8, in the order Draw writes them.
constexpr uint32_t kHazeVertexBytes = 24;

Brix::vec4 HazeVec(const float* p) { return Brix::vec4{p[0], p[1], p[2], 0.0f}; }

// Takes the distance to a box face in box units: 0 on the face or outside it, 0.5 at distance
// 0.25, and full from 0.5 inwards.
float EdgeFade(float d) { return std::min(1.0f, std::max(0.0f, 2.0f * d)); }

}  // namespace effect_haze
}  // namespace

using namespace effect_haze;

// Supplies the value of every field that a short settings file does not reach.
const HazeSettings kHazeDefaults = {32, 32, {255, 255, 255}, 10.0f, 0.0f, 0.5f, 1.0f, 2.0f, 0.0f, {3.0f, 3.0f, 3.0f}, 0, 0};

// Lays the file's words over the defaults, so a short record is valid. Null data returns false but
// still leaves the defaults in the output.
bool ReadHazeSettings(HazeSettings& out, const void* data, uint32_t bytes) {
    out = kHazeDefaults;
    if (data == nullptr) return false;
    // A file of two records or more holds the one to use in its second half.
    const uint32_t start = bytes >= 2 * kHazeSettingsBytes ? bytes / 2 : 0;
    // Only whole words count: spare bytes at the end are dropped and their field keeps its
    // default.
    const uint32_t n = std::min(bytes - start, kHazeSettingsBytes) / 4;
    uint32_t words[16];
    std::memcpy(words, &out, sizeof words);
    std::memcpy(words, static_cast<const uint8_t*>(data) + start, n * 4);
    // Only the words taken from the file have the opposite byte order. The defaults behind them
    // are already native and must not be swapped.
    for (uint32_t i = 0; i < n; ++i) words[i] = __builtin_bswap32(words[i]);
    std::memcpy(&out, words, sizeof words);
    return true;
}

CActHazeManager::CActHazeManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    weather::MatIdentity(m_volume);
    weather::MatIdentity(m_inverse);
}

CActHazeManager::~CActHazeManager() {
    vqd::heap_free_any_thread(m_sprites);
    vqd::heap_free_any_thread(m_vertices);
    m_sprites = nullptr;
    m_vertices = nullptr;
    m_built = 0;
}

// The category covers both allocations and is popped even when one fails; a failure just leaves
// the haze without a draw node.
void CActHazeManager::CreateDrawNode() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    CVisibleBase* visible = new (std::nothrow) CVisibleBase(this, 1);
    if (visible != nullptr) new (std::nothrow) CDrawBase(this, visible, 0x40000, 1);
    vqd::heap_pop_category();
}

// Only records the request, as the file may not be loaded yet; LoadSettings acts on it in
// PostUpdate. Setting the current type again costs no reload and keeps the sprites.
void CActHazeManager::SetHazeType(int32_t type) {
    if (type == m_hazeType) return;
    m_hazeType = type;
    m_reloadPending = 1;
}

void CActHazeManager::LoadSettings() {
    if (m_reloadPending == 0) return;
    // A type that names none of the row's files (types above 100 among them) keeps the current settings.
    const int32_t column = m_hazeType;
    if (column < 0 || column >= kHazeFileColumns) {
        m_reloadPending = 0;
        return;
    }
    const CEffectFileManager* files = GetEffectFileManager();
    // The request stays pending here, so each later PostUpdate tries again until the file has
    // arrived. The old settings stay in use meanwhile.
    if (files == nullptr || !files->IsLoaded(kHazeSettingsRow, column)) return;
    ReadHazeSettings(m_settings, files->GetData(kHazeSettingsRow, column), files->GetDataSize(kHazeSettingsRow, column));
    // Alpha scale 0 draws nothing; the threshold then stays above every intensity.
    m_minIntensity = m_settings.alphaScale > 0 ? 1.0f / float(m_settings.alphaScale) : 2.0f;
    // Count, size and motion may have changed, so PostUpdate must build the sprites anew instead
    // of moving the old ones.
    m_built = 0;
    m_reloadPending = 0;
}

// The step added last acts first on a point: scale by the half extents, shift by height and
// offset, turn by the yaw, then move to the look-at point. With a z half extent of 3 and an offset
// of 2, box z = 1 lies 5 units along the turned z axis. MoveSprites and WrapAndFade need both
// matrices, so this runs before them.
void CActHazeManager::UpdateVolume(const float* eye, const float* lookAt) {
    const int32_t yaw = CalcYawAngle16(HazeVec(eye), HazeVec(lookAt));
    weather::MatIdentity(m_volume);
    weather::MatPreTranslate(m_volume, lookAt[0], lookAt[1], lookAt[2]);
    weather::MatPreRotateY16(m_volume, yaw);
    weather::MatPreTranslate(m_volume, 0.0f, m_settings.height, m_settings.offset);
    weather::MatPreScale(m_volume, m_settings.halfExtents[0], m_settings.halfExtents[1], m_settings.halfExtents[2]);
    weather::MatInvert(m_inverse, m_volume);
    // Previous minus current points against the camera's movement, which lets sprites lag behind
    // as the box follows the camera. A look-at point that moved 0.2 along x gives -0.2. A jump of
    // 0.5 or more counts as a cut and gives no shift, or the whole field would sweep across the
    // view.
    float d[3] = {m_previousLookAt[0] - lookAt[0], m_previousLookAt[1] - lookAt[1], m_previousLookAt[2] - lookAt[2]};
    if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) >= 0.5f) d[0] = d[1] = d[2] = 0.0f;
    std::memcpy(m_cameraShift, d, sizeof d);
    std::memcpy(m_previousLookAt, lookAt, 3 * sizeof(float));
}

// Both arrays exist together or not at all, so Draw tests only one. After a failed allocation the
// count is 0 and the built flag stays clear, which makes the next PostUpdate try again.
void CActHazeManager::CreateSprites() {
    vqd::heap_free_any_thread(m_sprites);
    vqd::heap_free_any_thread(m_vertices);
    m_sprites = nullptr;
    m_vertices = nullptr;
    m_spriteCount = std::min(uint32_t(m_settings.spriteCount), kHazeMaxSprites);
    if (m_spriteCount == 0) return;
    m_sprites = static_cast<HazeSprite*>(vqd::heap_alloc_any_thread(sizeof(HazeSprite) * m_spriteCount));
    m_vertices = static_cast<uint8_t*>(vqd::heap_alloc_any_thread(size_t(m_spriteCount) * 4 * kHazeVertexBytes));
    if (m_sprites == nullptr || m_vertices == nullptr) {
        vqd::heap_free_any_thread(m_sprites);
        vqd::heap_free_any_thread(m_vertices);
        m_sprites = nullptr;
        m_vertices = nullptr;
        m_spriteCount = 0;
        return;
    }
    std::memset(m_sprites, 0, sizeof(HazeSprite) * m_spriteCount);
    uint32_t resume = 0;
    const bool seeded = m_settings.seed != 0;
    // A seed makes the layout repeatable. The shared generator is advanced once and its state put
    // aside, then restored after the loop, so other users of it do not inherit the seeded
    // sequence.
    if (seeded) {
        weather::StepRaw();
        resume = g_Random15State;
        g_Random15State = uint32_t(m_settings.seed);
    }
    const float range = m_settings.motionB - m_settings.motionA;
    for (uint32_t i = 0; i < m_spriteCount; ++i) {
        HazeSprite& s = m_sprites[i];
        // The order of the random draws is part of a seeded layout: adding, removing or swapping
        // one changes every sprite after it.
        const float r1 = weather::Step(), r2 = weather::Step(), r3 = weather::Step();
        s.box[0] = 2.0f * r3 - 1.0f, s.box[1] = 2.0f * r2 - 1.0f, s.box[2] = 2.0f * r1 - 1.0f, s.box[3] = 1.0f;
        s.size = (2.0f * weather::Step() - 1.0f) * m_settings.sizeSpread + m_settings.sizeBase;
        // Each sprite gets its own turn and scale of the common drift, so the field does not move
        // as one sheet. Angles run over the range alone, while the scale starts at motionA: with
        // 0.5 and 1.0, a step of 0.5 gives 0.25 degrees and a scale of 0.75.
        weather::MatIdentity(s.motion);
        weather::MatPreRotateZ16(s.motion, weather::SaturatingInt(weather::Step() * range * weather::kDegreesToAngle16));
        weather::MatPreRotateY16(s.motion, weather::SaturatingInt(weather::Step() * range * weather::kDegreesToAngle16));
        const float k = weather::Step() * range + m_settings.motionA;
        weather::MatPreScale(s.motion, k, k, k);
    }
    if (seeded) g_Random15State = resume;
    m_built = 1;
}

void CActHazeManager::MoveSprites() {
    // Without a stage action the drift stays zero, and the sprites keep their places in the box
    // and travel with the camera.
    float a[3] = {};
    if (weather::StageAction() != nullptr) {
        // The wind (none before the stage has made it, in units per second over one frame's time) and the
        // camera's shift as a direction in box units. Taken as a direction the box's own place drops out: adding
        // the box's translation and taking the sum back as a point through the inverse gives the same, while
        // adding it to a direction would drift every sprite by where the box stands in the world.
        float w[3] = {m_cameraShift[0], m_cameraShift[1], m_cameraShift[2]};
        if (g_pStageWind != nullptr) {
            const float* dir = g_pStageWind->GetDirection();
            const float k = g_pStageWind->GetPower() * weather::ManagerFrameTime();
            for (int i = 0; i < 3; ++i) w[i] += dir[i] * k;
        }
        weather::MatDir(a, m_inverse, w[0], w[1], w[2]);
    }
    for (uint32_t i = 0; i < m_spriteCount; ++i) {
        HazeSprite& s = m_sprites[i];
        float m[3];
        weather::MatDir(m, s.motion, a[0], a[1], a[2]);
        for (int k = 0; k < 3; ++k) s.box[k] += m[k] * m_timeFactor;
    }
}

// Wraps sprites that left the box to the opposite face, then fades the rest by their distance to
// the faces. Must follow the move, as it also produces the world positions Draw uses.
void CActHazeManager::WrapAndFade(const float* eye, const float* lookAt) {
    float dir[3] = {lookAt[0] - eye[0], lookAt[1] - eye[1], lookAt[2] - eye[2]};
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // When eye and look-at coincide the direction stays zero and the near point becomes the eye
    // itself, avoiding a division by zero.
    if (len > 0.0f)
        for (float& d : dir) d /= len;
    float nearLocal[3];
    weather::MatPoint(nearLocal, m_inverse, eye[0] + 3.0f * dir[0], eye[1] + 3.0f * dir[1], eye[2] + 3.0f * dir[2]);
    // The near face lies 3 units ahead of the eye but never outside the box. For a level view of 5
    // units with z pointing away from the eye, half extent 3 and offset 0, it is -2/3; with offset
    // 2 it would be -4/3 and is held at -1.
    const float n = std::max(-1.0f, nearLocal[2]);
    for (uint32_t i = 0; i < m_spriteCount; ++i) {
        HazeSprite& s = m_sprites[i];
        float& x = s.box[0];
        float& y = s.box[1];
        float& z = s.box[2];
        bool jumped = false;
        if (x < -1.0f) x = 1.0f, jumped = true;
        else if (x > 1.0f) x = -1.0f, jumped = true;
        if (y < -1.0f) y = 1.0f, jumped = true;
        else if (y > 1.0f) y = -1.0f, jumped = true;
        if (z < n) z = 1.0f, jumped = true;
        else if (z > 1.0f) z = n, jumped = true;
        // A wrapped sprite sits on a face, where the fade is zero anyway. Its world position is
        // left stale until the next frame, so its intensity must be 0.
        if (jumped) {
            s.intensity = 0.0f;
            continue;
        }
        weather::MatPoint(s.world, m_volume, x, y, z);
        const float dx = s.world[0] - eye[0], dz = s.world[2] - eye[2];
        // The horizontal dot product drops sprites level with or behind the eye. The shelter test
        // uses what PostUpdate collected this frame.
        if (dx * (lookAt[0] - eye[0]) + dz * (lookAt[2] - eye[2]) <= 0.0f || m_shelters.IsSheltered(s.world, s.size * 0.5f)) {
            s.intensity = 0.0f;
            continue;
        }
        // The fades multiply, so corners dim faster than faces: x and y at 0.75 with z well inside
        // give 0.5 * 0.5 = 0.25.
        s.intensity = EdgeFade(1.0f - z) * EdgeFade(z - n) * EdgeFade(1.0f - y) * EdgeFade(y + 1.0f) *
                      EdgeFade(x + 1.0f) * EdgeFade(1.0f - x);
    }
}

void CActHazeManager::PostUpdate() {
    LoadSettings();
    if (m_settings.spriteCount == 0) return;
    const CCameraBase* camera = weather::CurrentCamera();
    if (camera == nullptr) return;
    float eye[3], lookAt[3];
    std::memcpy(eye, camera->GetEye(), sizeof eye);
    std::memcpy(lookAt, camera->GetTarget(), sizeof lookAt);
    UpdateVolume(eye, lookAt);
    m_shelters.Collect();
    // New sprites are not moved in the frame that creates them; they go straight to the fade.
    if (m_built != 0) MoveSprites();
    else CreateSprites();
    WrapAndFade(eye, lookAt);
}

void CActHazeManager::Draw() {
    vqd::render_context* c = vqd::gs_current_render_context();
    const CEffectFileManager* files = GetEffectFileManager();
    if (c == nullptr || m_settings.spriteCount == 0 || m_sprites == nullptr) return;
    const int32_t texture =
        m_textureOverride >= 0 ? m_textureOverride : (files != nullptr ? files->GetResourceId(kHazeTextureRow, 0) : -1);
    if (texture == -1) return;
    // Under this flag the whole haze is dropped when either end of the view is sheltered, not just
    // the sprites inside a shelter.
    if (IsMissionFlagBit29() != 0) {
        const CCameraBase* camera = weather::CurrentCamera();
        if (camera != nullptr && (m_shelters.IsSheltered(camera->GetEye(), 0.0f) ||
                                  m_shelters.IsSheltered(camera->GetTarget(), 0.0f)))
            return;
    }
    effect_draw::SetCullMode(2);
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(m_settings.additive == 0 ? 1 : 2);
    effect_draw::SetTexture(0, texture);
    c->vs_index = weather::kColorVertexShader;
    c->ps_index = weather::kColorPixelShader;
    float identity[16];
    weather::MatIdentity(identity);
    // The vertices are written in world space, so no further world transform may apply.
    vqd::gs_set_world_matrix(identity);
    // The camera-facing rotation: the view's rotation undone (its transpose).
    float facing[16];
    weather::MatIdentity(facing);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) facing[i * 4 + j] = c->transform.view.m[j][i];
    static constexpr float kCorners[4][3] = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}};
    static constexpr float kUv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    uint32_t quads = 0;
    uint8_t* out = m_vertices;
    // Lives outside the loop because the last drawn sprite's colour is also handed to the
    // full-screen pass.
    uint32_t colour = 0;
    for (uint32_t i = 0; i < m_spriteCount; ++i) {
        const HazeSprite& s = m_sprites[i];
        // Written as a negated test so that a NaN intensity is skipped too.
        if (!(s.intensity >= m_minIntensity)) continue;
        float m[16];
        std::memcpy(m, facing, sizeof m);
        // Corners run from -1 to 1, so a sprite of size 2 is 4 units wide, and their z of 0.5
        // moves the quad 1 unit along the facing axis.
        weather::MatPreScale(m, s.size, s.size, s.size);
        m[12] = s.world[0], m[13] = s.world[1], m[14] = s.world[2];
        const uint8_t bytes[4] = {uint8_t(std::clamp(m_settings.colour[0], 0, 255)),
                                  uint8_t(std::clamp(m_settings.colour[1], 0, 255)),
                                  uint8_t(std::clamp(m_settings.colour[2], 0, 255)),
                                  uint8_t(std::clamp(weather::SaturatingInt(float(m_settings.alphaScale) * s.intensity), 0, 255))};
        std::memcpy(&colour, bytes, 4);
        for (int k = 0; k < 4; ++k, out += kHazeVertexBytes) {
            float p[3];
            weather::MatPoint(p, m, kCorners[k][0], kCorners[k][1], kCorners[k][2]);
            std::memcpy(out, p, 12);
            std::memcpy(out + 12, &colour, 4);
            std::memcpy(out + 16, kUv[k], 8);
        }
        ++quads;
    }
    // Leaves before the target is switched, which saves the clear and the full-screen pass when
    // nothing is visible.
    if (quads == 0) return;
    // These types skip the haze target and keep the blend preset chosen above. The path below sets
    // preset 1 instead, so the additive setting has no effect there.
    if (m_hazeType > 100) {
        vqd::gs_draw_quads_up(m_vertices, quads * 4, kHazeVertexBytes);
        return;
    }
    const int32_t previous = CRenderTarget::GetCurrent();
    CRenderTarget::Select(kHazeTarget);
    vqd::gs_set_viewport(nullptr);
    vqd::gs_set_screen_rect(nullptr, 7);
    effect_draw::SetCullMode(2);
    effect_draw::SetDepthMode(3);
    vqd::gs_clear(1, 0xFF000000u);
    effect_draw::SetBlendPreset(1);
    c->ps_index = weather::kColorPixelShader;
    vqd::gs_draw_quads_up(m_vertices, quads * 4, kHazeVertexBytes);
    // The haze target must stop being the render target before it is read as a texture below.
    CRenderTarget::Select(previous);
    effect_draw::SetCullMode(2);
    effect_draw::SetBlendPreset(1);
    c->vs_index = weather::kScreenVertexShader;
    const int32_t ps = effect_draw::FindPixelSlot("ps_haze");
    // If the shader cannot be found, the colour shader set earlier stays in place for the
    // full-screen pass.
    if (ps >= 0 && g_pShaderSet != nullptr) c->ps_index = uint16_t(g_pShaderSet->PixelShader(uint32_t(ps)));
    CRenderTarget::SetTexture(kHazeTarget, 0);
    CRenderTarget::SetTextureFilter(kHazeTarget, 1);
    effect_draw::SetCullMode(2);
    effect_draw::SetDepthMode(3);
    CRenderTarget::DrawFull(colour);
}
