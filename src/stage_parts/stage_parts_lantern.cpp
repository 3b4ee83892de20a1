/*
 * Swings hanging lanterns as pendulums of length 1 under gravity and wind, and fades one kind of
 * them by depth. Setup stores the rest rotation and derives the wind response from the record.
 * Each Update has Swing advance the velocity and hanging direction, then combines the resulting
 * swing with the rest rotation. ClipSetup makes the matrix from that and tests visibility, which
 * in turn lets Swing freeze a lantern out of view. The fading kind also computes its fade there,
 * and this value moves its opaque drawing between the normal and the sorted passes.
 */
#include "src/stage_parts/stage_parts_lantern.h"

#include <cmath>

#include "engine/base/angle.h"
#include "engine/base/matrix_affine.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/fighter/fighter_math.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/wanderer/random15.h"

// Velocity that gravity adds in one Swing, about -0.00817 in y. It is a writable global shared by
// the lanterns, and each constructor sets it back to these values.
float g_LanternGravityStep[4] = {0.0f, -9.8f / 1200.0f, 0.0f, 0.0f};

namespace {
namespace stage_parts_lantern {

constexpr float kPushPerSize = 1.0f / 1200.0f;
constexpr float kMinSwingCosine = 1.0f / 65536.0f;  // 2^-16: nearly straight up counts as no swing

const CStageWind* StageWind() { return g_pStageWind; }

// 1 / sqrt(x) refined by one Newton step; 0 for a zero or negative x (a vector of length 0 stays 0).
float ReciprocalSqrt(float x) {
    // The negated test also sends a NaN to 0. For x = 4, y is 0.5 and the step returns 0.5 * 0.5 *
    // (3 - 1) = 0.5.
    if (!(x > 0.0f)) return 0.0f;
    const float y = 1.0f / std::sqrt(x);
    return y * 0.5f * (3.0f - x * y * y);
}

Vec4f LoadQuat(const float q[4]) { return Vec4f{q[0], q[1], q[2], q[3]}; }
void StoreQuat(float out[4], const Vec4f& q) {
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = q.w;
}

int32_t FrameRate() { return g_pActionManager != nullptr && g_pActionManager->IsFrameRateHalved() ? 30 : 60; }

}  // namespace stage_parts_lantern
}  // namespace

float LanternStageWindSwayAt(const float position[4]) {
    // The stage wind's power as it reaches the lantern's place.
    const CStageWind* wind = stage_parts_lantern::StageWind();
    return wind != nullptr ? wind->power.GetSwayAt(position) : 0.0f;
}

void LanternStageWindDirection(float out[4]) {
    const CStageWind* wind = stage_parts_lantern::StageWind();
    const float* dir = wind != nullptr ? wind->GetDirection() : nullptr;
    // No wind or no direction gives a zero vector, so the push vanishes and only gravity acts.
    for (int i = 0; i < 4; ++i) out[i] = dir != nullptr ? dir[i] : 0.0f;
}

CStagePartsLanternModel::CStagePartsLanternModel() {
    g_LanternGravityStep[0] = 0.0f;
    g_LanternGravityStep[1] = -9.8f / 1200.0f;
    g_LanternGravityStep[2] = 0.0f;
    g_LanternGravityStep[3] = 0.0f;
}

void CStagePartsLanternModel::Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) {
    CStagePartsSimpleDrawModel::Setup(mesh, record, index);
    for (int i = 0; i < 4; ++i) {
        // Kept apart because Update overwrites m_rotation; it is copied after the base Setup so
        // that it holds the placed rotation.
        m_restRotation[i] = m_rotation[i];
        m_velocity[i] = 0.0f;
    }
    m_direction[0] = 0.0f;
    m_direction[1] = -1.0f;
    m_direction[2] = 0.0f;
    m_direction[3] = 0.0f;
    m_offscreen = 0;
    // Parameter 0 is the size in hundredths; a size of 0 would make the push and the stiffness infinite, so
    // it counts as the default size.
    const uint32_t hundredths = GetPartParamCount(record) >= 1 ? GetPartParamWord(record, 0) : 0;
    const float size = hundredths != 0 ? float(hundredths) / 100.0f : 1.0f;
    m_pushRate = stage_parts_lantern::kPushPerSize / size;
    const int32_t r = Random15();
    // The random factor runs from 1 to 2, so lanterns of one size still differ: at size 1, stiff
    // lies between 0.67 and 1.33. A stiffer lantern has a higher threshold and a lower gain. With
    // stiff = 1 they are 0.2 and 8, and the wind starts to act at a sway of 0.2 / 8 = 0.025.
    const float stiff = size * (float(r) * (1.0f / 32767.0f) + 1.0f) / 1.5f;
    m_windThreshold = 0.2f * stiff;
    m_windGain = 8.0f / stiff;
}

// Advances the pendulum by one update and writes its rotation from straight down. On false, swing
// is left unwritten and velocity and direction are kept, so callers must return and leave the old
// rotation.
bool CStagePartsLanternModel::Swing(float swing[4]) {
    // Out of view the lantern keeps swinging for about a second, then freezes until it is seen again.
    if (m_visible != 0) {
        m_offscreen = 0;
    } else {
        // The test comes before the count, so at 60 frames per second 61 unseen updates still
        // swing.
        if (m_offscreen > stage_parts_lantern::FrameRate()) return false;
        ++m_offscreen;
    }
    // Each hook replaces its stage wind function separately, so one may be set without the other.
    const LanternWindSwayAt swayAt = g_LanternWindSwayAt != nullptr ? g_LanternWindSwayAt : &LanternStageWindSwayAt;
    const LanternWindDirection windDirection =
        g_LanternWindDirection != nullptr ? g_LanternWindDirection : &LanternStageWindDirection;
    // With threshold 0.2, gain 8 and size 1, a sway of 0.1 gives (0.8 - 0.2) / 1200 = 0.0005. The
    // floor at 0 keeps weak wind from pulling backwards.
    const float push = std::fmax(swayAt(m_position) * m_windGain - m_windThreshold, 0.0f) * m_pushRate;
    float wind[4];
    windDirection(wind);
    float v[3], L[3], a[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = m_velocity[i] + push * wind[i];
        L[i] = v[i] + m_direction[i];
        a[i] = v[i] + g_LanternGravityStep[i];
    }
    const float inv = stage_parts_lantern::ReciprocalSqrt(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]);
    const float La = L[0] * a[0] + L[1] * a[1] + L[2] * a[2];
    // The rope takes the part of the acceleration along it.
    for (int i = 0; i < 3; ++i) m_velocity[i] = a[i] - L[i] * inv * La;
    float h[3];
    for (int i = 0; i < 3; ++i) h[i] = m_velocity[i] + m_direction[i];
    const float hinv = stage_parts_lantern::ReciprocalSqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    // Scaling back to length 1 keeps the rope from stretching. If the sum has no length, the old
    // direction stays.
    if (hinv > 0.0f)
        for (int i = 0; i < 3; ++i) m_direction[i] = h[i] * hinv;
    // The shortest rotation from straight down to the hanging direction.
    const float c = 1.0f - m_direction[1];
    if (c >= stage_parts_lantern::kMinSwingCosine) {
        // For a direction of (1, 0, 0), c is 1, s is 1.414 and the swing is (0, 0, 0.707, 0.707),
        // 90 degrees about z. Near straight up s goes to 0, so the test above also prevents a
        // division by zero.
        const float s = std::sqrt(2.0f * c);
        // down x h with down = (0, -1, 0).
        swing[0] = -m_direction[2] / s;
        swing[1] = 0.0f;
        swing[2] = m_direction[0] / s;
        swing[3] = s * 0.5f;
    } else {
        swing[0] = swing[1] = swing[2] = 0.0f;
        swing[3] = 1.0f;
    }
    return true;
}

void CStagePartsLanternModel::Update() {
    float swing[4];
    if (!Swing(swing)) return;
    using namespace stage_parts_lantern;
    // Built from the rest rotation each time, not from the last m_rotation, so swings do not add
    // up.
    StoreQuat(m_rotation, QuatMultiply(LoadQuat(swing), LoadQuat(m_restRotation)));
}

void CStagePartsLanternBBModel::Update() {
    float swing[4];
    if (!Swing(swing)) return;
    const CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera(1) : nullptr;
    // Without a camera the last heading is used again. A frozen lantern has already returned, so
    // it does not turn to the camera either.
    if (camera != nullptr) m_heading = camera->GetHeading();
    const int32_t half = m_heading / 2;
    const Vec4f face{0.0f, vqd::angle16_sin(half), 0.0f, vqd::angle16_cos(half)};
    using namespace stage_parts_lantern;
    StoreQuat(m_rotation, QuatMultiply(face, QuatMultiply(LoadQuat(swing), LoadQuat(m_restRotation))));
}

void CStagePartsLanternModel::ClipSetup() {
    StagePartsPlacementMatrix(m_matrix, m_rotation, m_position);
    UpdateVisibilityRotated();
}

float CStagePartsLanternModelTC::FadeAtDepth(float depth) {
    // Depth -1.5 and below gives 1, -1.1 gives 0.5, and values under 0.1, reached just above
    // -0.78, drop to 0.
    float f = (-0.7f - depth) * 1.25f;
    if (f < 0.1f) f = 0.0f;
    return f > 1.0f ? 1.0f : f;
}

void CStagePartsLanternModelTC::ClipSetup() {
    CStagePartsLanternModel::ClipSetup();
    m_fade = FadeAtDepth(m_depth);
}

void CStagePartsLanternModelTC::DrawOpaque() {
    // Below full fade this pass draws nothing, and DrawSort draws the opaque parts with alpha
    // instead. The two tests must use the same limit, or parts would be drawn twice or not at all.
    if (m_fade >= 1.0f) CStagePartsSimpleDrawModel::DrawOpaque();
}

void CStagePartsLanternModelTC::DrawLuminance() {
    if (m_fade >= 1.0f) CStagePartsSimpleDrawModel::DrawLuminance();
}

void CStagePartsLanternModelTC::DrawGlare() {
    if (m_fade >= 1.0f) CStagePartsSimpleDrawModel::DrawGlare();
}

void CStagePartsLanternModelTC::DrawFirstPartLit() {
    if (m_fade >= 1.0f) CStagePartsSimpleDrawModel::DrawFirstPartLit();
}

void CStagePartsLanternModelTC::DrawFirstPart() {
    if (m_fade >= 1.0f) CStagePartsSimpleDrawModel::DrawFirstPart();
}

void CStagePartsLanternModelTC::DrawSort() {
    if (m_mesh == nullptr || m_visible == 0) return;
    BindLights();
    StagePartsSetWorldMatrix(m_matrix);
    if (m_fade >= 1.0f) {
        m_mesh->DrawOpaqueQueueTranslucent();
        return;
    }
    // The opaque parts drawn as translucent ones, then the translucent groups, under the fade.
    static constexpr StagePartMaterialGroup kGroups[] = {{0x11, 0, 1}, {0x22, 0, 1}, {0x44, 1, 3}, {0x08, 1, 2}};
    StagePartsSetColorAlpha(m_fade);
    for (const StagePartMaterialGroup& g : kGroups) StagePartsDrawGroup(m_mesh, g, kGroupApplyMaterial);
    // The alpha stays set after the groups, so it goes back to 1 to keep later draws from fading
    // too.
    StagePartsSetColorAlpha(1.0f);
}

void CStagePartsLanternModelTC::DrawSortLuminance() {
    if (m_mesh == nullptr || m_visible == 0) return;
    StagePartsSetWorldMatrix(m_matrix);
    if (m_fade >= 1.0f) {
        m_mesh->DrawLuminanceQueueTranslucent();
        return;
    }
    struct Step {
        StagePartMaterialGroup group;
        int32_t shadow;
        int32_t material;
    };
    static constexpr Step kSteps[] = {{{0x01, 1, 0}, 0, kGroupNoMaterial},
                                      {{0x10, 1, 0}, 1, kGroupTextureOnly},
                                      {{0x02, 1, 0}, 0, kGroupNoMaterial},
                                      {{0x20, 1, 0}, 1, kGroupTextureOnly}};
    StagePartsSetColorAlpha(m_fade);
    for (const Step& s : kSteps) {
        // The shadow value changes from step to step, so it has to be set before each group is
        // drawn.
        StagePartsSetShadowValues(s.shadow, 0);
        StagePartsDrawGroup(m_mesh, s.group, s.material);
    }
    StagePartsSetColorAlpha(1.0f);
}
