/*
 * Simulates falling rain streaks and their ground splashes in a box that follows the camera, and
 * draws the streaks as one batch of quads. PostUpdate does the work of a frame: it loads pending
 * settings, refreshes wind, camera motion and box, builds the drops if needed, then moves them and
 * spawns splashes. Drops are stored in box coordinates from -1 to 1, so the box can move, turn or
 * grow without touching them, and m_volume and m_inverse convert to and from the world. Draw only
 * turns the matrices left by MoveDrops into vertices. m_built and m_reloadPending keep both halves
 * idle while settings or buffers are not ready.
 */
#include "src/effect/effect_rain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_file_manager.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/draw_node.h"
#include "src/stage/stage_wind.h"
#include "src/util/collision_query.h"
#include "src/util/math_helper.h"
#include "src/wanderer/random15.h"

namespace {
namespace effect_rain {

constexpr uint32_t kVertexBytes = 24;
// On the same scale as the next constant this is 55 degrees; it caps the wind's share of the lean
// before the random spread is added.
constexpr int32_t kMaxWindLean = 10012;
constexpr int32_t kMaxLean = 13653;  // 75 degrees
constexpr float kSplashMargins[3] = {0.1f, 1.0f, 2.3f};
constexpr uint32_t kSplashIds[3] = {kRainGroundSplash, kRainNearSplash, kRainFarSplash};

Brix::vec4 RainVec(const float* p) { return Brix::vec4{p[0], p[1], p[2], 0.0f}; }

}  // namespace effect_rain
}  // namespace

using namespace effect_rain;

const RainSettings kRainDefaults = {255, 0.5f, 0.25f, 0.005f, 0, 0, {64, 32, 32}, 2.0f, 0.0f, {3.0f, 3.0f, 3.0f},
                                    {255, 255, 255}, 0.0f, 1.0f, 0};

bool ReadRainSettings(RainSettings& out, const void* data, uint32_t bytes) {
    out = kRainDefaults;
    if (data == nullptr) return false;
    // Only the words the file supplies are overwritten and swapped; the rest stay native defaults.
    // A 50-byte file gives n = 12, so words 12 to 19 keep their defaults and the two odd bytes are
    // ignored.
    const uint32_t n = std::min(bytes, kRainSettingsBytes) / 4;
    uint32_t words[20];
    std::memcpy(words, &out, sizeof words);
    std::memcpy(words, data, n * 4);
    for (uint32_t i = 0; i < n; ++i) words[i] = __builtin_bswap32(words[i]);
    std::memcpy(&out, words, sizeof words);
    return true;
}

CActRainManager::CActRainManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId), m_settings(kRainDefaults) {
    weather::MatIdentity(m_volume);
    weather::MatIdentity(m_inverse);
    weather::MatIdentity(m_splash);
    for (int i = 0; i < 12; ++i) {
        // Twelve turns about the y axis, 30 degrees apart, stored as x, y, z, w quaternions, which
        // take the sine and cosine of half the angle: i = 3 is 90 degrees, so both are about
        // 0.707.
        const int32_t half = int32_t(float(i * 30) * weather::kDegreesToAngle16) / 2;
        m_spin[i][0] = 0.0f;
        m_spin[i][1] = vqd::angle16_sin(half);
        m_spin[i][2] = 0.0f;
        m_spin[i][3] = vqd::angle16_cos(half);
    }
    // Random first delays spread the splashes out; equal timers would make all slots of a kind
    // fire on the same frame.
    for (float& t : m_splashTimers[0]) t = weather::Step() * 30.0f;
    for (float& t : m_splashTimers[1]) t = weather::Step() * 60.0f;
    for (float& t : m_splashTimers[2]) t = weather::Step() * 60.0f;
}

CActRainManager::~CActRainManager() {
    vqd::heap_free_any_thread(m_drops);
    vqd::heap_free_any_thread(m_vertices);
    m_drops = nullptr;
    m_vertices = nullptr;
    m_built = 0;
}

void CActRainManager::CreateDrawNode() {
    // The category covers both allocations and has to be popped on the failure path too, or later
    // allocations would land in it.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    CVisibleBase* visible = new (std::nothrow) CVisibleBase(this, 1);
    if (visible != nullptr) new (std::nothrow) CDrawBase(this, visible, 0x40000, 1);
    vqd::heap_pop_category();
}

// Only marks the change. PostUpdate loads the file when it is available, and until then the rain
// neither moves nor draws.
void CActRainManager::SetRainType(int32_t type) {
    if (type == m_rainType) return;
    m_rainType = type;
    m_reloadPending = 1;
}

void CActRainManager::LoadSettings() {
    if (m_reloadPending == 0) return;
    // A type that names none of the row's files keeps the current settings.
    if (m_rainType < 0 || m_rainType >= kWeatherFileColumns) {
        m_reloadPending = 0;
        return;
    }
    const CEffectFileManager* files = GetEffectFileManager();
    // The request stays pending while the file is not loaded, so each PostUpdate asks again.
    if (files == nullptr || !files->IsLoaded(kRainSettingsRow, m_rainType)) return;
    ReadRainSettings(m_settings, files->GetData(kRainSettingsRow, m_rainType),
                     files->GetDataSize(kRainSettingsRow, m_rainType));
    // The drop count and buffers belong to the old settings, so the drops must be built again
    // before anything is moved or drawn.
    m_built = 0;
    m_reloadPending = 0;
}

void CActRainManager::UpdateWind() {
    // Cleared first, so without a stage or its wind the rain falls as in still air instead of
    // keeping the last gust.
    m_windStrength = 0.0f;
    m_windYaw = 0;
    if (weather::StageAction() == nullptr || g_pStageWind == nullptr) return;
    m_windStrength = g_pStageWind->GetPower();
    const float* d = g_pStageWind->GetDirection();
    const float k = m_windStrength * weather::ManagerFrameTime();
    m_windYaw = vqd::math_atan2_angle16(d[1] * k, d[0] * k);
}

void CActRainManager::UpdateCameraMotion(const float* lookAt) {
    float d[3] = {lookAt[0] - m_previousLookAt[0], lookAt[1] - m_previousLookAt[1], lookAt[2] - m_previousLookAt[2]};
    // A jump of half a unit or more is a cut: the box moves without dragging the drops.
    if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) >= 0.5f) d[0] = d[1] = d[2] = 0.0f;
    // Drops live in box coordinates and would be carried along with the camera; the opposite shift
    // holds them back in the world. The velocity is thirty times the step and moves splash points
    // ahead of the camera: a step of 0.2 along x gives a shift of -0.2 and a velocity of 6. Height
    // changes are ignored in both.
    m_cameraShift[0] = -d[0], m_cameraShift[1] = 0.0f, m_cameraShift[2] = -d[2];
    m_cameraVelocity[0] = d[0] * 30.0f, m_cameraVelocity[1] = 0.0f, m_cameraVelocity[2] = d[2] * 30.0f;
    std::memcpy(m_previousLookAt, lookAt, 3 * sizeof(float));
}

// The box counts as sheltered when the eye is covered, or both corners of its +x, -x or -z side
// are. Cover over the two +z corners alone is not enough, because that is the half where rain
// stays visible from under a roof.
int32_t CActRainManager::IsVolumeSheltered(const float* eye, const float* scaled) const {
    if (m_shelters.IsSheltered(eye, 0.0f)) return 1;
    bool corner[4];  // (+x, +z), (+x, -z), (-x, +z), (-x, -z)
    const float cx[4] = {1, 1, -1, -1}, cz[4] = {1, -1, 1, -1};
    for (int i = 0; i < 4; ++i) {
        float w[3];
        weather::MatPoint(w, scaled, cx[i], 0.0f, cz[i]);
        corner[i] = m_shelters.IsSheltered(w, 0.0f);
    }
    return (corner[0] && corner[1]) || (corner[2] && corner[3]) || (corner[1] && corner[3]) ? 1 : 0;
}

void CActRainManager::UpdateVolume(const float* eye, const float* lookAt) {
    const int32_t yaw = CalcYawAngle16(RainVec(eye), RainVec(lookAt));
    float base[16];
    weather::MatIdentity(base);
    weather::MatPreTranslate(base, lookAt[0], lookAt[1], lookAt[2]);
    weather::MatPreRotateY16(base, yaw);
    // Height and offset are applied after the turn, so the offset runs along the box's own z axis,
    // and before the scale, so both stay in world units.
    weather::MatPreTranslate(base, 0.0f, m_settings.height, m_settings.offset);
    float v[16];
    std::memcpy(v, base, sizeof v);
    weather::MatPreScale(v, m_settings.halfExtents[0], m_settings.halfExtents[1], m_settings.halfExtents[2]);
    // The test uses the box before it is doubled; testing the enlarged one would let the result
    // alter its own input. The shelters are those left by the previous Collect, since PostUpdate
    // collects after this call.
    m_sheltered = IsVolumeSheltered(eye, v);
    if (m_sheltered != 0) weather::MatPreScale(v, 2.0f, 1.0f, 2.0f);
    std::memcpy(m_volume, v, sizeof v);
    weather::MatInvert(m_inverse, m_volume);
    std::memcpy(m_splash, base, sizeof base);
    weather::MatPreTranslate(m_splash, 0.0f, 0.0f, m_settings.splashOffset);
    weather::MatPreScale(m_splash, m_settings.halfExtents[0], m_settings.halfExtents[1], m_settings.halfExtents[2]);
    weather::MatPreScale(m_splash, m_settings.splashScale, 1.0f, m_settings.splashScale);
    if (m_sheltered != 0) weather::MatPreScale(m_splash, 2.0f, 1.0f, 2.0f);
}

void CActRainManager::CreateDrops() {
    vqd::heap_free_any_thread(m_drops);
    vqd::heap_free_any_thread(m_vertices);
    m_drops = nullptr;
    m_vertices = nullptr;
    m_built = 0;
    // The cast turns a negative count into a huge one, so it ends at the 1024 limit like any other
    // excess: -1 gives 1024 drops.
    m_dropCount = std::min(uint32_t(m_settings.dropCount), kRainMaxDrops);
    if (m_dropCount == 0) return;
    m_drops = static_cast<RainDrop*>(vqd::heap_alloc_any_thread(sizeof(RainDrop) * m_dropCount));
    m_vertices = static_cast<uint8_t*>(vqd::heap_alloc_any_thread(size_t(m_dropCount) * 4 * kVertexBytes));
    // If either buffer is missing, both are released and m_built stays 0, so the next PostUpdate
    // tries again.
    if (m_drops == nullptr || m_vertices == nullptr) {
        vqd::heap_free_any_thread(m_drops);
        vqd::heap_free_any_thread(m_vertices);
        m_drops = nullptr;
        m_vertices = nullptr;
        m_dropCount = 0;
        return;
    }
    std::memset(m_drops, 0, sizeof(RainDrop) * m_dropCount);
    uint32_t resume = 0;
    const bool seeded = m_settings.seed != 0;
    if (seeded) {
        // A seed makes the drops repeat the same random sequence. The shared state is saved after
        // one step and put back below, so other users of the generator neither replay numbers nor
        // see how many drops were built.
        weather::StepRaw();
        resume = g_Random15State;
        g_Random15State = uint32_t(m_settings.seed);
    }
    for (uint32_t i = 0; i < m_dropCount; ++i) {
        // Only the height from r2 survives, because ResetDrop draws x and z again. The other two
        // steps still count: dropping them would change the layout a given seed produces.
        const float r1 = weather::Step(), r2 = weather::Step(), r3 = weather::Step();
        m_drops[i].position[0] = 2.0f * r3 - 1.0f;
        m_drops[i].position[1] = 2.0f * r2 - 1.0f;
        m_drops[i].position[2] = 2.0f * r1 - 1.0f;
        m_drops[i].position[3] = 1.0f;
        ResetDrop(i);
    }
    if (seeded) g_Random15State = resume;
    m_built = 1;
}

// Gives a drop a new column, lean and facing, but leaves position[1] to the caller. It takes five
// random steps, whose order decides what a seed produces.
void CActRainManager::ResetDrop(uint32_t i) {
    RainDrop& d = m_drops[i];
    const float r1 = weather::Step(), r2 = weather::Step(), r3 = weather::Step(), r4 = weather::Step();
    d.position[0] = 2.0f * r4 - 1.0f;
    // Under shelter new drops use only the +z half of the doubled box.
    d.position[2] = m_sheltered != 0 ? r3 : 2.0f * r3 - 1.0f;
    const float spread = float(m_settings.spread);
    // With windLean 40 and strength 2 the wind asks for 80 degrees and gets 55; a spread of 60 can
    // add up to 30, and the sum of 85 is cut to 75. The sum is made in 64 bits because a saturated
    // value plus another could overflow 32.
    const int64_t wind = std::min(
        weather::SaturatingInt(float(m_settings.windLean) * m_windStrength * weather::kDegreesToAngle16), kMaxWindLean);
    const int32_t lean = int32_t(std::min<int64_t>(
        int64_t(weather::SaturatingInt((r1 * spread - spread / 2.0f) * weather::kDegreesToAngle16)) + wind, kMaxLean));
    // Angles keep their low 16 bits only, so the yaw may wrap freely.
    const int32_t yaw = int32_t(uint32_t(m_windYaw) -
                                uint32_t(weather::SaturatingInt((r2 * spread - spread / 2.0f) * -weather::kDegreesToAngle16)));
    float o[16];
    weather::MatIdentity(o);
    weather::MatPreRotateZ16(o, lean);
    weather::MatPreRotateY16(o, yaw);
    // The fall runs against the streak's own y axis, its long side, so a drop travels along its
    // length; with no lean the velocity is (0, -fallSpeed, 0). It is taken before the spin, which
    // turns the flat quad about that same axis to vary its facing.
    for (int k = 0; k < 3; ++k) d.velocity[k] = -o[4 + k] * m_settings.fallSpeed;
    d.velocity[3] = 0.0f;
    const int32_t q = weather::StepRaw();
    weather::MatPreRotateQuat(o, m_spin[q % 12]);
    std::memcpy(d.orientation, o, sizeof o);
}

void CActRainManager::MoveDrops(const float* eye, const float* lookAt) {
    const float f = m_timeFactor;
    const float h[2] = {lookAt[0] - eye[0], lookAt[2] - eye[2]};
    const float margin = m_settings.halfLength + 0.25f;
    for (uint32_t i = 0; i < m_dropCount; ++i) {
        RainDrop& d = m_drops[i];
        const float motion[3] = {d.velocity[0] + m_cameraShift[0], d.velocity[1] + m_cameraShift[1],
                                 d.velocity[2] + m_cameraShift[2]};
        float local[3];
        // The inverse matrix also divides by the box size, so the same world speed covers less of
        // the -1 to 1 range in a larger box.
        weather::MatDir(local, m_inverse, motion[0], motion[1], motion[2]);
        for (int k = 0; k < 3; ++k) d.position[k] += local[k] * f;
        // Leaving one side brings the drop in at the opposite one, which keeps the density even:
        // 1.1 becomes -0.9.
        if (d.position[0] < -1.0f) d.position[0] += 2.0f;
        else if (d.position[0] > 1.0f) d.position[0] -= 2.0f;
        if (d.position[2] < -1.0f) d.position[2] += 2.0f;
        else if (d.position[2] > 1.0f) d.position[2] -= 2.0f;
        bool reset = false;
        if (d.position[1] < -1.0f) {
            // The random extra height stops drops that land together from falling again as a
            // visible row.
            d.position[1] += 2.0f + weather::Step() * m_settings.fallSpeed;
            reset = true;
        }
        float w[3];
        weather::MatPoint(w, m_volume, d.position[0], d.position[1], d.position[2]);
        const float dx = w[0] - eye[0], dz = w[2] - eye[2];
        // Hidden when level with or behind the eye on the ground plane, or when under cover. A
        // hidden drop keeps moving and can reappear later.
        if (dx * h[0] + dz * h[1] <= 0.0f || m_shelters.IsSheltered(w, margin)) {
            d.active = 0;
        } else {
            d.active = 1;
            const float dist = std::sqrt(dx * dx + dz * dz);
            // Distant streaks are enlarged so that they stay visible: scale 1 up to distance 1, 2
            // at 7, and 3 from 13 on.
            const float s = dist <= 1.0f ? 1.0f : std::min(3.0f, 1.0f + (dist - 1.0f) / 6.0f);
            std::memcpy(d.draw, d.orientation, sizeof d.draw);
            weather::MatPreScale(d.draw, s, s, s);
            d.draw[12] = 0.0f, d.draw[13] = 0.0f, d.draw[14] = 0.0f;
            // translate(w) · scale(s) · orientation, as local operations: the vertex is turned and scaled, then
            // placed.
            float t[16];
            weather::MatIdentity(t);
            t[12] = w[0], t[13] = w[1], t[14] = w[2];
            weather::MatMul(d.draw, d.draw, t);
        }
        // Reset comes last because it replaces x, z and orientation; the matrix just built still
        // shows the old ones for this frame.
        if (reset) ResetDrop(i);
    }
}

void CActRainManager::SpawnSplash(int32_t kind, uint32_t slot, float x, float z) {
    const float* box = kind == 0 ? m_volume : m_splash;
    float p[3];
    weather::MatPoint(p, box, x, 0.0f, z);
    for (int k = 0; k < 3; ++k) p[k] += m_cameraVelocity[k];
    CActionPtcMan* ptc = GetPtcManager();
    // Set before the early returns, so a slot whose point is rejected also waits a full effect
    // length. A length of 3000 gives a timer of 30; without a particle manager it is 0 and the
    // slot tries again on the next update.
    m_splashTimers[kind][slot] =
        (ptc != nullptr ? ptc->GetEffectLength(kSplashIds[kind]) : 0.0f) * (1.0f / 3000.0f) * 30.0f;
    if (ptc == nullptr || !std::isfinite(p[0] + p[1] + p[2])) return;
    const Brix::vec4 from{p[0], p[1], p[2], 0.0f};
    const Brix::vec4 to{p[0], p[1] - 100.0f, p[2], 0.0f};
    const Brix::vec4 at = CheckLineCollision(nullptr, from, to, 0xFFFF, nullptr);
    // The probe reaches 100 units down; a result in its last unit is taken as no ground found.
    if (at.y < p[1] - 99.0f) return;
    // The small lift keeps the splash from lying exactly in the surface.
    const float point[3] = {at.x, at.y + 0.025f, at.z};
    if (m_shelters.IsSheltered(point, kSplashMargins[kind])) return;
    float m[16];
    weather::MatIdentity(m);
    m[12] = point[0], m[13] = point[1], m[14] = point[2];
    if (CPtcInstance* instance = ptc->Play(kSplashIds[kind])) instance->SetMatrix(m);
}

void CActRainManager::UpdateSplashes(int32_t kind) {
    // Clamped to the size of the timer array, as the count comes from the settings file.
    const uint32_t slots = std::min(uint32_t(m_settings.splashSlots[kind]), kRainSplashSlots);
    for (uint32_t s = 0; s < slots; ++s) {
        float& timer = m_splashTimers[kind][s];
        if (timer > 0.0f) {
            timer -= m_timeFactor;
            continue;
        }
        const float r1 = weather::Step(), r2 = weather::Step();
        const float x = 2.0f * r2 - 1.0f;
        float z = 0.0f;
        // Ground splashes cover the whole box, or its +z half under shelter; near ones use the -z
        // half and far ones the +z half.
        if (kind == 0) z = m_sheltered != 0 ? r1 : 2.0f * r1 - 1.0f;
        else z = kind == 1 ? -r1 : r1;
        SpawnSplash(kind, s, x, z);
    }
}

void CActRainManager::PostUpdate() {
    LoadSettings();
    if (m_settings.dropCount == 0 || m_reloadPending != 0) return;
    // Without a camera the box cannot be placed: the frame is skipped.
    const CCameraBase* camera = weather::CurrentCamera();
    if (camera == nullptr) return;
    float eye[3], lookAt[3];
    std::memcpy(eye, camera->GetEye(), sizeof eye);
    std::memcpy(lookAt, camera->GetTarget(), sizeof lookAt);
    // Order matters from here: ResetDrop needs the wind and the sheltered flag, and MoveDrops
    // needs the camera shift, both box matrices and the fresh shelters.
    UpdateWind();
    UpdateCameraMotion(lookAt);
    UpdateVolume(eye, lookAt);
    m_shelters.Collect();
    if (m_built == 0) CreateDrops();
    if (m_built == 0) return;
    MoveDrops(eye, lookAt);
    for (int32_t kind = 0; kind < 3; ++kind) UpdateSplashes(kind);
}

void CActRainManager::Draw() {
    // PostUpdate can leave early with no drops built, so the same conditions are tested again
    // before the buffers are used.
    if (m_settings.dropCount != 0 && m_drops != nullptr && m_built != 0 && m_reloadPending == 0) DrawStreaks();
}

void CActRainManager::DrawStreaks() {
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    effect_draw::SetCullMode(2);
    effect_draw::SetDepthMode(1);
    effect_draw::SetBlendPreset(1);
    effect_draw::SetTexture(0, -1);
    effect_draw::SetShadingType(7);
    c->vs_index = weather::kColorVertexShader;
    c->ps_index = weather::kColorPixelShader;
    float identity[16];
    weather::MatIdentity(identity);
    // The vertices are already in world space.
    vqd::gs_set_world_matrix(identity);
    const float l = m_settings.halfLength, w = m_settings.halfWidth;
    // A thin diamond: top, side, bottom, side. The defaults make it 0.5 long and 0.01 wide, and
    // the alpha below rises from 0 at the top to 60 at the bottom tip.
    const float corners[4][3] = {{0, l, 0}, {w, 0, 0}, {0, -l, 0}, {-w, 0, 0}};
    static constexpr uint8_t kAlpha[4] = {0, 30, 60, 30};
    uint32_t quads = 0;
    uint8_t* out = m_vertices;
    for (uint32_t i = 0; i < m_dropCount; ++i) {
        const RainDrop& d = m_drops[i];
        // Skipped drops leave no gap, since out advances only for written vertices; the buffer has
        // room for all drops at once.
        if (d.active == 0) continue;
        for (int k = 0; k < 4; ++k, out += kVertexBytes) {
            float p[3];
            weather::MatPoint(p, d.draw, corners[k][0], corners[k][1], corners[k][2]);
            const uint8_t colour[4] = {uint8_t(std::clamp(m_settings.colour[0], 0, 255)),
                                       uint8_t(std::clamp(m_settings.colour[1], 0, 255)),
                                       uint8_t(std::clamp(m_settings.colour[2], 0, 255)), kAlpha[k]};
            // Vertex layout: 12 bytes of position, 4 of colour and 8 zero bytes, together
            // kVertexBytes.
            std::memcpy(out, p, 12);
            std::memcpy(out + 12, colour, 4);
            std::memset(out + 16, 0, 8);
        }
        ++quads;
    }
    if (quads != 0) vqd::gs_draw_quads_up(m_vertices, quads * 4, kVertexBytes);
}
