/*
 * Runs the boat chase's obstacles from set-up to drawing. Constructors describe the collision
 * shapes in local space through ResetShape, and Place moves them into the world and registers
 * them. OnHit starts a wobble, a sink and a cool-down, which Update plays out frame by frame into
 * m_world. UpdateVisibility reads that matrix and sets the flags that decide which Draw calls do
 * anything, so it belongs after Update and before drawing. Collision shapes keep their placed
 * position while the drawn model bobs and tilts.
 */
#include "src/minigame/32BoatChase/mgbc_block.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/quat_from_matrix.h"
#include "engine/collision/primitive_pool.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/transform_state.h"
#include "engine/model/material_state.h"
#include "engine/model/matrix_stack.h"
#include "src/action/action_manager.h"
#include "src/auth_play_tracks.h"
#include "src/camera/camera_manager.h"
#include "src/minigame/32BoatChase/mgbc_boat_base.h"
#include "src/minigame/32BoatChase/mgbc_camera.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "src/minigame/32BoatChase/mgbc_mesh_draw.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/culling.h"
#include "src/scene/shadow_map.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/wanderer/random15.h"

namespace {
namespace mgbc_block {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Point 0 lies on the -z side, 1 at -x and 2 at +x. Just x and z matter, since Update overwrites y
// with the wave heights; the tilt calculation depends on this order.
constexpr float kDrumPoints[3][4] = {{0, 0, -0.3f, 0}, {-0.4f, 0, 0.3f, 0}, {0.4f, 0, 0.3f, 0}};
constexpr float kBuoyPoints[3][4] = {{0, 0, -1.1f, 0}, {-0.7f, 0, 1.1f, 0}, {0.7f, 0, 1.1f, 0}};
constexpr float kCentre0[4] = {0, 0, 0, 0};
// The box spans x from -1.32 - 17.63 = -18.95 to -1.32 + 17.63 = 16.31. The corner table below
// starts at exactly these two ends and closes the hull to its points at 30.36 and -32.71, so the
// three tables must change together.
constexpr float kCargoCentre[4] = {-1.32f, 0, 0, 0};
constexpr float kCargoHalf[4] = {17.63f, 5.0f, 5.79f, 0};
constexpr float kCargoCorners[4][4][4] = {
    {{30.36f, 5, 0, 0}, {16.31f, 5, 5.79f, 0}, {16.31f, -5, 5.79f, 0}, {30.36f, -5, 0, 0}},
    {{16.31f, 5, -5.79f, 0}, {30.36f, 5, 0, 0}, {30.36f, -5, 0, 0}, {16.31f, -5, -5.79f, 0}},
    {{-18.95f, 5, 5.79f, 0}, {-32.71f, 5, 0, 0}, {-32.71f, -5, 0, 0}, {-18.95f, -5, 5.79f, 0}},
    {{-32.71f, 5, 0, 0}, {-18.95f, 5, -5.79f, 0}, {-18.95f, -5, -5.79f, 0}, {-32.71f, -5, 0, 0}},
};
// Drawing range and fade length: the small obstacles, then the cargo.
constexpr float kRange = 100.0f, kFadeLength = 10.0f;
constexpr float kCargoRange = 300.0f, kCargoFadeLength = 20.0f;

// The reactions of the kinds, in kind order, and the base class's own.
constexpr BcHitReaction kReactions[eBcBlockKindCount] = {
    {kBcHitSoft, 0.01f, 5, 0}, {kBcHitSoft, 0.01f, 3, 0}, {0, 0.02f, 10, 0},
    {0, 0.1f, 15, 0},          {0, 0.2f, 15, 0},          {0, 0.2f, 15, 0},
};
constexpr BcHitReaction kBaseReaction = {0, 0.2f, 15, 0};

// A private matrix stack with its own storage. base and top point into entries, so an instance
// must not be copied: the copy would still write to the first one's storage.
struct LocalStack {
    float entries[2][16];
    vqd::cmm_matrix_stack stack;
    LocalStack() {
        stack.base = stack.top = entries[0];
        stack.depth = 1;
        stack.capacity = 2;
        stack.load_identity();
    }
};

void Sub3(const float* a, const float* b, float* out) {
    for (int c = 0; c < 3; ++c) out[c] = a[c] - b[c];
    out[3] = 0.0f;
}
// out must not be a or b, because its first components are written while the inputs are still
// being read.
void Cross3(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
    out[3] = 0.0f;
}
float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Unit length; the zero vector stays zero.
void Normalise3(float* v) {
    const float n = std::sqrt(Dot3(v, v));
    if (n > 0.0f)
        for (int c = 0; c < 3; ++c) v[c] /= n;
}
// A point (w = 1) or a direction (w = 0) through a row matrix.
void Transform(const float* m, const float* v, bool point, float* out) {
    // The result is gathered here first so that v and out may be the same array, as the placement
    // code passes them. out[3] is not written.
    float r[3];
    for (int c = 0; c < 3; ++c) r[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + (point ? m[12 + c] : 0.0f);
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}
// A world matrix that only translates to the point, for a particle.
void AtPoint(const float* point, float* out) {
    std::memcpy(out, kIdentity, sizeof kIdentity);
    for (int c = 0; c < 3; ++c) out[12 + c] = point[c];
}

CMgBcCam* ChaseCamera() {
    auto* game = dynamic_cast<CActionMgBcGame*>(GetActionById(kActionIdMgBcGame));
    return game != nullptr ? game->GetChaseCamera() : nullptr;
}

}  // namespace mgbc_block
}  // namespace

// ---- visibility test shared with the boats

bool MgBcIsBoxVisible(const float* centre, const float* halfExtents, const float* rotation) {
    const CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    // Without a culling object or a camera nothing can be ruled out, so the box counts as visible.
    if (g_pCullingFOV == nullptr || camera == nullptr) return true;
    const auto* view = reinterpret_cast<const float (*)[4]>(camera->m_view);
    float box[3][4];
    std::memcpy(box[0], centre, sizeof box[0]);
    std::memcpy(box[1], halfExtents, sizeof box[1]);
    std::memcpy(box[2], rotation, sizeof box[2]);
    float depth = 0.0f;
    // The view volume is tested first; a box that passes goes on to the occlusion test, which
    // wants a model matrix instead of a centre and quaternion.
    if (g_pCullingFOV->IsQuatBoxVisible(&depth, box, view) == 0) return false;
    float model[4][4];
    QuaternionToRows(rotation, model);
    for (int c = 0; c < 3; ++c) model[3][c] = centre[c];
    model[0][3] = model[1][3] = model[2][3] = 0.0f;
    model[3][3] = 1.0f;
    // The centre already sits in the matrix's translation row, so the local box is centred on the
    // origin.
    const float local[2][4] = {{0, 0, 0, 0}, {halfExtents[0], halfExtents[1], halfExtents[2], 0}};
    return OcclusionTestModelBox(local, model, view) != 0;
}

// ---- the base

struct CMgBcBlockBase::KindSetup {
    // Null means the kind does not float; ApplyKindSetup then skips the wave spread, amplitude and
    // bob.
    const float (*points)[4];
    float waveSpread;  // wave speed 7 + spread × r degrees a frame
    float amplitude;
    float bob;
    // In 16-bit angle units a frame, added at full wobble: 3640 of 65536 is about 20 degrees.
    int32_t extraWave;
    float extraFloat;
    float extraBob;
    int32_t shake;
    const float* centre;
    float half[4];
};

CMgBcBlockBase::CMgBcBlockBase() = default;

// The block owns its pool entries, so they leave the pool together with it.
CMgBcBlockBase::~CMgBcBlockBase() {
    FreeBoxShape();
    FreeSphereShape();
}

const BcHitReaction& CMgBcBlockBase::GetHitReaction() const { return mgbc_block::kBaseReaction; }

void CMgBcBlockBase::ApplyKindSetup(const KindSetup& k) {
    if (k.points != nullptr) {
        SetFloating(true);
        SetFloatPoints(k.points);
        for (int32_t i = 0; i < 3; ++i) {
            // One random value per point gives the three waves different speeds, so the block
            // rocks instead of just rising and falling. A drum, with spread 3, gets between 7 and
            // 10 degrees a frame.
            const float r = float(Random15()) / 32767.0f;
            SetWaveSpeed(i, static_cast<int32_t>((7.0f + k.waveSpread * r) * kBcDegreesToAngle));
        }
        SetFloatAmplitude(k.amplitude);
        SetBaseBob(k.bob);
    }
    SetHitWobble(k.extraWave, k.extraFloat, k.extraBob, k.shake);
    // This drops a registered box and leaves a new one in local space, so Place has to follow
    // before the block can be hit again.
    SetBoxShape(k.centre, k.half);
}

void CMgBcBlockBase::SetFloating(bool on) {
    if (on) {
        m_flags |= kBcBlockFloating;
    } else {
        m_flags &= ~kBcBlockFloating;
    }
}

void CMgBcBlockBase::SetFloatPoints(const float (*points)[4]) { std::memcpy(m_floatPoints, points, sizeof m_floatPoints); }

void CMgBcBlockBase::SetWaveSpeed(int32_t index, int32_t angle) {
    if (index >= 0 && index < 3) m_waveSpeeds[index] = angle;
}

// These are the values at envelope 1; Update scales the first three by the current envelope. The
// shake level goes to the chase camera when a hit counts.
void CMgBcBlockBase::SetHitWobble(int32_t extraWaveSpeed, float extraFloat, float extraBob, int32_t shakeLevel) {
    m_extraWaveSpeedFull = extraWaveSpeed;
    m_extraFloatFull = extraFloat;
    m_extraBobFull = extraBob;
    m_shakeLevel = shakeLevel;
}

void CMgBcBlockBase::SetBoxShape(const float* centre, const float* halfExtents) {
    FreeBoxShape();
    m_box = ct::orbox{};
    m_box.centre = {centre[0], centre[1], centre[2], 0.0f};
    m_box.half = {halfExtents[0], halfExtents[1], halfExtents[2], 0.0f};
    // The spare w holds the radius of the sphere round the box: for the drum's half extents 0.31,
    // 4 and 0.31 that is about 4.02. RegisterShapes moves x, y and z alone and so keeps it.
    m_box.centre.w = std::sqrt(mgbc_block::Dot3(halfExtents, halfExtents));
    m_box.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    m_hasBox = true;
}

void CMgBcBlockBase::SetSphereShape(const float* centre, float radius) {
    FreeSphereShape();
    m_sphere.centre = {centre[0], centre[1], centre[2], radius};
    m_hasSphere = true;
}

// Resetting the handle makes a repeated call remove nothing, and clearing m_hasBox keeps
// RegisterShapes from adding the box until SetBoxShape is called again.
void CMgBcBlockBase::FreeBoxShape() {
    if (m_boxHandle != kBcNoPrimitive) ct::remove_primitive(m_boxHandle);
    m_boxHandle = kBcNoPrimitive;
    m_hasBox = false;
}

void CMgBcBlockBase::FreeSphereShape() {
    if (m_sphereHandle != kBcNoPrimitive) ct::remove_primitive(m_sphereHandle);
    m_sphereHandle = kBcNoPrimitive;
    m_hasSphere = false;
}

// Position and heading alone, without sink, bob or tilt. A local point is turned first and then
// moved.
void CMgBcBlockBase::PlacementMatrix(float* out) const {
    mgbc_block::LocalStack local;
    local.stack.translate(m_position[0], m_position[1], m_position[2]);
    local.stack.rotate_y16(m_heading);
    std::memcpy(out, local.stack.top, 16 * sizeof(float));
}

void CMgBcBlockBase::Place(const BcBlockRecord& record) {
    m_kind = record.kind;
    std::memcpy(m_position, record.position, sizeof m_position);
    // Only the angle's low 16 bits count: negated as an unsigned word, any value read from the course turns.
    m_heading = int32_t(0u - uint32_t(record.heading));
    RegisterShapes();
}

// Moves the shapes into world space in place (they are placed once) and registers them.
void CMgBcBlockBase::RegisterShapes() {
    float m[16];
    PlacementMatrix(m);
    // The handle check keeps a box that is already in world space from being transformed twice. As
    // a result, placing again without ResetShape leaves the registered box where it was.
    if (m_hasBox && m_boxHandle == kBcNoPrimitive) {
        float c[4] = {m_box.centre.x, m_box.centre.y, m_box.centre.z, 0.0f};
        mgbc_block::Transform(m, c, true, c);
        m_box.centre.x = c[0];
        m_box.centre.y = c[1];
        m_box.centre.z = c[2];
        // The box starts unturned, so its rotation becomes the placement's.
        alignas(16) float q[4];
        _mm_store_ps(q, QuatFromMatrix(_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8)));
        m_box.rotation = {q[0], q[1], q[2], q[3]};
        m_boxHandle = ct::add_orbox(m_box, 0, 0xFFFFFFFFu);
    }
    if (m_hasSphere && m_sphereHandle == kBcNoPrimitive) {
        m_sphere.centre.x += m_position[0];
        m_sphere.centre.y += m_position[1];
        m_sphere.centre.z += m_position[2];
        m_sphereHandle = ct::add_sphere(m_sphere.centre, 0, 0xFFFFFFFFu);
    }
}

void CMgBcBlockBase::Update() {
    // Hit wobble: rises over the first 15 frames of its 75, then falls over 60.
    m_hitCooldown = m_hitCooldown >= 2 ? m_hitCooldown - 1 : 0;
    m_wobbleEnvelope = 0.0f;
    if (m_wobbleTimer > 0) {
        const float t = float(m_wobbleTimer);
        // Timer 75 gives 0, 66 gives 0.6, 60 gives 1 and 30 gives 0.5, each times the strength.
        // The timer is lowered after it is read, so the first update after a fresh hit still has
        // envelope 0.
        m_wobbleEnvelope = (m_wobbleTimer > 60 ? 1.0f - (t - 60.0f) / 15.0f : t / 60.0f) * m_wobbleStrength;
        --m_wobbleTimer;
    }
    m_extraFloat = m_wobbleEnvelope * m_extraFloatFull;
    m_extraBob = m_wobbleEnvelope * m_extraBobFull;
    m_extraWaveSpeed = static_cast<int32_t>(std::lround(float(m_extraWaveSpeedFull) * m_wobbleEnvelope));
    // A soft hit sets this to -1; it climbs back to 0 in 15 updates and is capped there.
    m_sinkOffset = std::min(m_sinkOffset + 1.0f / 15.0f, 0.0f);

    if ((m_flags & kBcBlockFloating) != 0) {
        float sum = 0.0f;
        float p[3][4];
        for (int32_t i = 0; i < 3; ++i) {
            // The height uses the phase before it advances, and the mask wraps the phase at a full
            // turn.
            const float s = vqd::angle16_sin(m_wavePhases[i]);
            m_floatHeights[i] = (m_floatAmplitude + m_extraFloat) * s;
            m_wavePhases[i] = (m_wavePhases[i] + m_waveSpeeds[i] + m_extraWaveSpeed) & 0xFFFF;
            sum += s;
            std::memcpy(p[i], m_floatPoints[i], sizeof p[i]);
            p[i][1] = m_floatHeights[i];
        }
        float d20[4], cross[4];
        // The three raised points span a plane. Its x axis runs from point 1 to point 2, its up
        // axis is the cross product with the line from point 0 to point 2, and its z axis
        // completes the set. With level points the drum gives (1, 0, 0), (0, 1, 0), (0, 0, 1), so
        // no tilt.
        mgbc_block::Sub3(p[2], p[1], m_tilt[0]);
        mgbc_block::Normalise3(m_tilt[0]);
        mgbc_block::Sub3(p[2], p[0], d20);
        mgbc_block::Cross3(d20, m_tilt[0], cross);
        // The line from point 0 is neither unit length nor square to the x axis, so the product
        // needs scaling: 0.6 long for a level drum.
        mgbc_block::Normalise3(cross);
        std::memcpy(m_tilt[1], cross, sizeof cross);
        mgbc_block::Cross3(m_tilt[0], m_tilt[1], m_tilt[2]);
        // The whole block rises by the mean of the three sines, separately from the tilt.
        m_bob = (m_baseBob + m_extraBob) * (sum / 3.0f);
    }

    mgbc_block::LocalStack local;
    vqd::cmm_matrix_stack& s = local.stack;
    s.translate(m_position[0], m_position[1], m_position[2]);
    s.translate(0.0f, m_sinkOffset, 0.0f);
    s.rotate_y16(m_heading);
    if ((m_flags & kBcBlockFloating) != 0) {
        s.translate(0.0f, m_bob, 0.0f);
        float rows[12];
        // The rows are copied because the product is written over them. The translation row is
        // left out, so the block tilts about its own origin, before the heading is applied.
        std::memcpy(rows, s.top, sizeof rows);
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 4; ++c)
                s.top[4 * k + c] = m_tilt[k][0] * rows[c] + m_tilt[k][1] * rows[4 + c] + m_tilt[k][2] * rows[8 + c];
    }
    std::memcpy(m_world, s.top, sizeof m_world);
}

void CMgBcBlockBase::UpdateVisibility(IStagePartMesh* mesh) {
    // Flags are rebuilt from nothing on each call, so a block without a mesh, out of range or
    // hidden loses last frame's flags.
    m_flags &= ~(kBcBlockShadowLayer0 | kBcBlockShadowLayer1 | kBcBlockVisible | kBcBlockFading);
    if (mesh == nullptr) return;
    float bounds[2][4];
    mesh->GetBoundingBox(bounds[0], bounds[1]);
    float box[3][4];
    TransformPointAndAxis(box, bounds, m_world);
    const CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    if (camera != nullptr && MgBcIsBoxVisible(box[0], box[1], box[2])) {
        const bool cargo = m_kind == eBcBlockCargo;
        const float range = cargo ? mgbc_block::kCargoRange : mgbc_block::kRange;
        const float fadeLength = cargo ? mgbc_block::kCargoFadeLength : mgbc_block::kFadeLength;
        float d2 = 0.0f;
        for (int c = 0; c < 3; ++c) {
            const float d = m_world[12 + c] - camera->m_eye[c];
            d2 += d * d;
        }
        if (d2 < range * range) {
            m_flags |= kBcBlockVisible;
            const float d = std::sqrt(d2);
            // An ordinary block at distance 95 gets (100 - 95) / 10 = 0.5 and is solid up to 90;
            // the cargo reaches 0.5 at 290 and is solid up to 280.
            m_fade = std::min((range - d) / fadeLength, 1.0f);
            // This comes before m_alpha is tested below, so a change the hook makes to it counts
            // in the same frame.
            OnCameraRange(camera->m_eye, m_fade);
            // The cargo is left out of this shadow layer at any distance; other kinds join it when
            // close enough.
            if (!cargo && d < kBcBlockShadowRange) {
                CShadowMap::AddCasterBoundsOriented(box, 1);
                m_flags |= kBcBlockShadowLayer0;
            }
        }
    }
    if ((m_flags & kBcBlockVisible) == 0) {
        m_alpha = 1.0f;
    } else if (m_alpha * m_fade < 1.0f) {
        // Near the edge of its range the obstacle is drawn only by the fading pass.
        m_flags &= ~(kBcBlockShadowLayer0 | kBcBlockShadowLayer1 | kBcBlockVisible);
        // Clearing the visible flag makes the opaque, sorted and brightness draws skip the block,
        // so it is not drawn solid as well as faded.
        m_flags |= kBcBlockFading;
    }
}

float CMgBcBlockBase::OnHit(BcHitReaction* reaction, const float* point, float boatSpeed) {
    *reaction = GetHitReaction();
    // The sign of the speed is dropped, so reversing into a block counts as much, and the result
    // is capped at 1.
    const float strength = std::min(std::fabs(boatSpeed) / kBcBlockFullStrengthSpeed, 1.0f);
    // Sound, damage flag, camera shake and particles need an expired cool-down as well as enough
    // strength. The cool-down restarts on every call, even a weak one, so a boat that stays in
    // contact sets them off once.
    if (m_hitCooldown == 0 && strength > kBcBlockSilentStrength) {
        snd_cue::PlayAtPosition(kBcCueBlockHit, point, nullptr, 0, kBcSoundCategory);
        reaction->flags |= kBcHitDamage;
        if (CMgBcCam* camera = mgbc_block::ChaseCamera()) camera->SetBlendFrames(m_shakeLevel);
        // Kinds up to the buoy in the enum give no particles.
        if (m_kind > eBcBlockBuoy)
            if (CActionPtcMan* particles = GetPtcManager()) {
                float m[16];
                mgbc_block::AtPoint(point, m);
                particles->PlayWithMatrix(kBcBlockHitEffect, m);
            }
    }
    m_hitCooldown = kBcBlockHitCooldown;
    // Still rising: the timer runs on and a stronger hit merely raises the peak. Once falling, a
    // hit weaker than the current envelope changes nothing.
    if (m_wobbleTimer > 60) {
        m_wobbleStrength = std::max(strength, m_wobbleStrength);
    } else if (m_wobbleTimer <= 0) {
        m_wobbleStrength = strength;
        m_wobbleTimer = kBcBlockWobbleFrames;
    } else if (strength > m_wobbleEnvelope) {
        // Falling: restart the rise from the envelope's present height.
        m_wobbleStrength = strength;
        // With envelope 0.2 and strength 0.6 the rise has 0.2 / 0.6 x 15 = 5 frames behind it, so
        // the timer becomes 70 and the next update gives (1 - 10 / 15) x 0.6 = 0.2, without a
        // jump. The branch condition keeps the divisor above zero.
        m_wobbleTimer = kBcBlockWobbleFrames - static_cast<int32_t>(std::lround(m_wobbleEnvelope / strength * 15.0f));
    }
    if ((reaction->flags & kBcHitSoft) != 0) m_sinkOffset = -1.0f;
    return strength;
}

// ---- drawing

void CMgBcBlockBase::DrawShadowLayer0(IStagePartMesh* mesh) {
    if ((m_flags & kBcBlockShadowLayer0) == 0 || mesh == nullptr) return;
    vqd::gs_set_world_matrix(m_world);
    BcDrawCasterGroups(mesh);
    // Drawing uses the flag up; a second call draws nothing until UpdateVisibility sets it again.
    m_flags &= ~kBcBlockShadowLayer0;
}

void CMgBcBlockBase::DrawShadowLayer1(IStagePartMesh* mesh) {
    if ((m_flags & kBcBlockShadowLayer1) == 0 || mesh == nullptr) return;
    vqd::gs_set_world_matrix(m_world);
    BcDrawCasterGroups(mesh);
    m_flags &= ~kBcBlockShadowLayer1;
}

void CMgBcBlockBase::DrawShadowBrightness(IStagePartMesh* mesh) {
    if ((m_flags & kBcBlockVisible) == 0 || mesh == nullptr) return;
    vqd::gs_set_world_matrix(m_world);
    // The obstacle itself receives no shadow in this pass.
    StageSetShadowReceive(0);
    mesh->DrawOpaqueQueueTranslucent();
    // Receiving is turned back on before the other group is drawn and stays on for whatever
    // follows.
    StageSetShadowReceive(1);
    BcDrawMeshGroups(mesh, 0x10, 0);
}

void CMgBcBlockBase::DrawOpaque(IStagePartMesh* mesh) {
    if ((m_flags & kBcBlockVisible) == 0 || !BcMeshHasGroup(mesh, 0x11)) return;
    vqd::gs_set_world_matrix(m_world);
    BcDrawMeshGroups(mesh, 0x11, 0);
}

void CMgBcBlockBase::DrawSorted(IStagePartMesh* mesh) {
    if ((m_flags & kBcBlockVisible) == 0 || mesh == nullptr) return;
    vqd::gs_set_world_matrix(m_world);
    BcDrawTranslucentGroups(mesh);
}

void CMgBcBlockBase::DrawFading(IStagePartMesh* mesh) {
    if ((m_flags & kBcBlockFading) == 0 || mesh == nullptr) return;
    vqd::gs_set_world_matrix(m_world);
    // Drawn in depth mode 1 like the first translucent group; whatever mode was set before comes back.
    const int32_t savedMode = vqd::gs_render_state().depth_control & 0x0F;
    // The colour alpha is shared render state, so it goes back to 1 at the end; otherwise later
    // draws would inherit this block's fade.
    vqd::gs_set_color_alpha(m_alpha * m_fade);
    StagePartsSetColorWriteMode(1);
    BcDrawMeshGroups(mesh, 0, 1);
    StagePartsSetColorWriteMode(savedMode);
    vqd::gs_set_color_alpha(1.0f);
}

// ---- the kinds

#define MGBC_BLOCK_KIND(Class, kind, ...)                                                     \
    Class::Class() { ResetShape(); }                                                           \
    void Class::ResetShape() {                                                                 \
        static const KindSetup kSetup = __VA_ARGS__;                                           \
        ApplyKindSetup(kSetup);                                                                \
    }                                                                                          \
    const BcHitReaction& Class::GetHitReaction() const { return mgbc_block::kReactions[kind]; }

// Values follow the order of KindSetup's fields. Drum and buoy have zero extras, so a hit does not
// strengthen their waves; their soft reaction makes them dip instead. The other three kinds do the
// opposite.
MGBC_BLOCK_KIND(CMgBcBlockDrum, eBcBlockDrum,
                {mgbc_block::kDrumPoints, 3.0f, 0.065f, 0.2f, 0, 0.0f, 0.0f, 1, mgbc_block::kCentre0, {0.31f, 4, 0.31f, 0}})
MGBC_BLOCK_KIND(CMgBcBlockBuoy, eBcBlockBuoy,
                {mgbc_block::kBuoyPoints, 2.0f, 0.035f, 0.1f, 0, 0.0f, 0.0f, 1, mgbc_block::kCentre0, {0.29f, 4, 0.29f, 0}})
MGBC_BLOCK_KIND(CMgBcBlockBuoyBasin, eBcBlockBuoyBasin,
                {mgbc_block::kBuoyPoints, 2.0f, 0.035f, 0.1f, 3640, 0.6f, 1.1f, 1, mgbc_block::kCentre0, {0.875f, 4, 0.875f, 0}})
MGBC_BLOCK_KIND(CMgBcBlockLineSignS, eBcBlockLineSignS,
                {mgbc_block::kBuoyPoints, 2.0f, 0.035f, 0.1f, 3640, 0.6f, 1.1f, 1, mgbc_block::kCentre0, {0.25f, 4, 0.25f, 0}})
MGBC_BLOCK_KIND(CMgBcBlockLineSignB, eBcBlockLineSignB,
                {mgbc_block::kBuoyPoints, 2.0f, 0.035f, 0.1f, 1820, 0.2f, 0.2f, 2, mgbc_block::kCentre0, {1.1f, 4, 1.1f, 0}})
#undef MGBC_BLOCK_KIND

CMgBcBlockCargo::CMgBcBlockCargo() { ResetShape(); }

CMgBcBlockCargo::~CMgBcBlockCargo() { FreeQuadShapes(); }

const BcHitReaction& CMgBcBlockCargo::GetHitReaction() const { return mgbc_block::kReactions[eBcBlockCargo]; }

// ApplyKindSetup is bypassed, so the cargo gets no floating flag or wave values, and a hit only
// shakes the camera harder.
void CMgBcBlockCargo::ResetShape() {
    SetHitWobble(0, 0.0f, 0.0f, 2);
    SetBoxShape(mgbc_block::kCargoCentre, mgbc_block::kCargoHalf);
    FreeQuadShapes();
    for (int32_t q = 0; q < 4; ++q) {
        ct::quadrangle& quad = m_quads[q];
        const auto& k = mgbc_block::kCargoCorners[q];
        for (int32_t i = 0; i < 4; ++i) quad.corner[i] = {k[i][0], k[i][1], k[i][2], 0.0f};
        float a[4], b[4], n[4];
        mgbc_block::Sub3(k[1], k[0], a);
        mgbc_block::Sub3(k[2], k[1], b);
        // The corner order makes the normals point out of the hull. For the first face the edges
        // (-14.05, 0, 5.79) and (0, -10, 0) give (57.9, 0, 140.5), about (0.38, 0, 0.92) at unit
        // length.
        mgbc_block::Cross3(a, b, n);
        mgbc_block::Normalise3(n);
        quad.normal = {n[0], n[1], n[2], 0.0f};
        // The first corner's w carries the plane's distance from the origin along the normal,
        // about 11.57 for the first face.
        quad.corner[0].w = mgbc_block::Dot3(k[0], n);
    }
}

void CMgBcBlockCargo::FreeQuadShapes() {
    for (uint32_t& h : m_quadHandles) {
        if (h != kBcNoPrimitive) ct::remove_primitive(h);
        h = kBcNoPrimitive;
    }
}

void CMgBcBlockCargo::Place(const BcBlockRecord& record) {
    m_kind = record.kind;
    std::memcpy(m_position, record.position, sizeof m_position);
    // An extra quarter turn is taken off the negated heading: 0x1000 becomes 0xB000 in the low 16
    // bits. The unsigned arithmetic wraps without overflow.
    m_heading = int32_t(0u - uint32_t(record.heading) - 0x4000u);  // as a 16-bit angle, like every obstacle's
    RegisterShapes();
    float m[16];
    PlacementMatrix(m);
    for (int32_t q = 0; q < 4; ++q) {
        ct::quadrangle& quad = m_quads[q];
        // The corners are moved in place and are expected in local space, so ResetShape has to run
        // before the cargo is placed a second time.
        for (ct::vec4& corner : quad.corner) {
            float p[4] = {corner.x, corner.y, corner.z, 0.0f};
            mgbc_block::Transform(m, p, true, p);
            corner = {p[0], p[1], p[2], 0.0f};
        }
        float n[4] = {quad.normal.x, quad.normal.y, quad.normal.z, 0.0f};
        // A normal is a direction, so it is turned but not moved, and this matrix keeps its
        // length.
        mgbc_block::Transform(m, n, false, n);
        quad.normal = {n[0], n[1], n[2], 0.0f};
        const float first[4] = {quad.corner[0].x, quad.corner[0].y, quad.corner[0].z, 0.0f};
        // Moving the corners cleared w and changed the plane's distance, so it is worked out again
        // before the face is registered.
        quad.corner[0].w = mgbc_block::Dot3(first, n);
        if (m_quadHandles[q] == kBcNoPrimitive) m_quadHandles[q] = ct::add_quadrangle(quad, 0, 0xFFFFFFFFu, kBcBlockQuadFlags);
    }
    // The hull's outline: round the +x edge and back round the -x edge.
    const ct::vec4* points[6] = {&m_quads[0].corner[1], &m_quads[0].corner[0], &m_quads[1].corner[0],
                                 &m_quads[3].corner[1], &m_quads[3].corner[0], &m_quads[2].corner[0]};
    for (int32_t i = 0; i < 6; ++i) m_outline[i][0] = points[i]->x, m_outline[i][1] = points[i]->y, m_outline[i][2] = points[i]->z, m_outline[i][3] = 0.0f;
    // Edge i runs from corner i to the next, and the modulo closes the loop from corner 5 back to
    // corner 0.
    for (int32_t i = 0; i < 6; ++i) mgbc_block::Sub3(m_outline[(i + 1) % 6], m_outline[i], m_edges[i]);
}

bool CMgBcBlockCargo::OwnsPrimitive(uint32_t handle) const {
    if (CMgBcBlockBase::OwnsPrimitive(handle)) return true;
    // Unregistered faces hold this same value, so without the check a query for no primitive would
    // match them.
    if (handle == kBcNoPrimitive) return false;
    for (uint32_t h : m_quadHandles)
        if (h == handle) return true;
    return false;
}
