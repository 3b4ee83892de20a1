/*
 * Moves, poses, sounds and draws one chase boat. Update works out hit points, speed, velocity and
 * turn; Step then adds the impulses to that velocity, moves the boat and rebuilds m_hullMatrix
 * from position, heading, bank, wave tilt and pitch. Trails, rider and draw passes read that
 * matrix, while wakes and hit effects use simpler frames built from position and heading.
 * UpdateVisibility must run before the draw passes, because its flags decide what they draw.
 */
#include "src/minigame/32BoatChase/mgbc_boat_base.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/transform_state.h"
#include "engine/model/material_state.h"
#include "engine/model/matrix_stack.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity_registry.h"
#include "src/auth_play_tracks.h"
#include "src/minigame/32BoatChase/mgbc_block.h"
#include "src/minigame/32BoatChase/mgbc_human.h"
#include "src/minigame/32BoatChase/mgbc_mesh_draw.h"
#include "src/minigame/32BoatChase/mgbc_sea.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/shadow_map.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "engine/model/model_instance.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/wanderer/random15.h"
#include "src/action/listed_entity_managers.h"

namespace {
namespace mgbc_boat {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// One point per wake slot, mirrored across the boat's centre line, in the frame that WakeMatrix
// builds from the heading.
constexpr float kWakePoints[2][3] = {{0.99f, 0.47f, -0.6f}, {-0.99f, 0.47f, -0.6f}};
// 40 units squared, compared with a squared distance so that no root is needed.
constexpr float kNearCameraSquared = 1600.0f;

// A small matrix stack of our own for composing one boat matrix at a time.
struct LocalStack {
    // The stack points into this array, so a LocalStack must not be copied: the copy would go on
    // writing to the original's entries.
    float entries[4][16];
    vqd::cmm_matrix_stack stack;
    LocalStack() {
        stack.base = stack.top = entries[0];
        stack.depth = 1;
        stack.capacity = 4;
        stack.load_identity();
    }
};

void Normalise3(float* v) {
    const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left as it is instead of being divided by zero.
    if (n > 0.0f) {
        v[0] /= n;
        v[1] /= n;
        v[2] /= n;
    }
}
void Cross3(const float* a, const float* b, float* out) {
    // The output must not be one of the inputs, since a[0] and b[0] are still read after out[0] is
    // written.
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
// top = m x top for the upper 3 x 3 part (rows of m applied to the current rows 0-2).
void MulRowsFromLocal(float* top, const float* m) {
    // Rows 0-2 are copied because they are overwritten while still needed. Row 3, the translation,
    // stays untouched, so the tilt turns the boat about its own origin.
    float rows[12];
    std::memcpy(rows, top, sizeof rows);
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 4; ++c) top[4 * k + c] = m[4 * k] * rows[c] + m[4 * k + 1] * rows[4 + c] + m[4 * k + 2] * rows[8 + c];
}
// top = m x top for the whole matrix.
void MulFromLocal(float* top, const float* m) {
    float old[16];
    std::memcpy(old, top, sizeof old);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += m[4 * r + k] * old[4 * k + c];
            top[4 * r + c] = s;
        }
}
// Rounds towards zero, so left and right turns shrink alike: both 0.92 and -0.92 become 0.
int32_t Truncate(float v) { return static_cast<int32_t>(v); }

// The Hamilton product q r: in the engine's row-vector matrices M(q r) = M(r) x M(q), the turn r applied to
// a vertex before the rotation q, which is q turned about its own axes by r.
void QuatTurnLocal(const float* q, const float* r, float* out) {
    // Components are ordered x, y, z, w. The output must be separate from both inputs, which are
    // read again after the first write.
    out[0] = q[3] * r[0] + r[3] * q[0] + (q[1] * r[2] - q[2] * r[1]);
    out[1] = q[3] * r[1] + r[3] * q[1] + (q[2] * r[0] - q[0] * r[2]);
    out[2] = q[3] * r[2] + r[3] * q[2] + (q[0] * r[1] - q[1] * r[0]);
    out[3] = q[3] * r[3] - (q[0] * r[0] + q[1] * r[1] + q[2] * r[2]);
}

// A node's rest rotation turned about its own axis (1 y, 2 z) by a 16-bit angle.
bool TurnedNode(const vqd::cgs_model* model, int32_t node, int axis, int32_t angle, StagePartNodePose* out) {
    // On false nothing is written to the pose, so the caller can reuse the same entry for the next
    // node.
    if (model == nullptr || model->nodes == nullptr || node < 0 || uint32_t(node) >= model->node_count) return false;
    // A quaternion takes half the angle, hence pi over 65536 instead of two pi: 0x4000, a quarter
    // turn, gives pi/4.
    const float half = float(angle) * (3.14159265358979f / 65536.0f);
    float turn[4] = {0.0f, 0.0f, 0.0f, std::cos(half)};
    turn[axis] = std::sin(half);
    out->node = uint32_t(node);
    out->hasRotation = 1;
    QuatTurnLocal(model->nodes[node].vectors[1], turn, out->rotation);
    return true;
}

}  // namespace mgbc_boat
}  // namespace

float BcCourseParams::Float(int32_t n) const {
    float f;
    // Copies the word's bits without converting its value: 0x3F800000 reads as 1.0.
    std::memcpy(&f, &words[n], sizeof f);
    return f;
}

CMgBcBoatBase::CMgBcBoatBase() {
    // Must come before ResetMotion, since it zeroes the wave rates and wake ids that ResetMotion
    // then fills.
    ResetState();
    ResetMotion();
}

CMgBcBoatBase::~CMgBcBoatBase() {
    // Particles, rider and sound loops are run by other systems, so they are ended here before the
    // boat's links to them go.
    KillHitEffects();
    DeleteRider();
    StopEngineSounds();
    KillWakes();
}

// Forgets sound handles and particle links without stopping what they refer to. On a boat with
// running effects, StopEffects and KillHitEffects have to come first.
void CMgBcBoatBase::ResetState() {
    std::memset(m_waveHeights, 0, sizeof m_waveHeights);
    std::memset(m_wavePhases, 0, sizeof m_wavePhases);
    std::memset(m_waveRates, 0, sizeof m_waveRates);
    for (Impulse& i : m_impulses) i = Impulse{};
    MGBCSea::InitTrailPair(m_seaTrails, m_hullMatrix);
    m_engineLoop = m_splashLoop = snd_cue::kNoHandle;
    for (int32_t i = 0; i < kBcHitEffectSlots; ++i) {
        m_hitEffects[i].reset(nullptr);
        std::memset(m_hitOffsets[i], 0, sizeof m_hitOffsets[i]);
    }
    m_wakeIds[0] = m_wakeIds[1] = 0;
    for (PtcLink& w : m_wakes) w.reset(nullptr);
}

void CMgBcBoatBase::ResetMotion() {
    for (int32_t& rate : m_waveRates) {
        const float u = float(Random15()) * kBcRand15Scale;
        // Gives 3.5 + u degrees a frame, so u = 0.5 means 4 degrees. Each of the three float
        // points draws its own rate, which lets them drift out of step.
        rate = mgbc_boat::Truncate((u * 2.0f + 7.0f) * 0.5f * kBcDegreesToAngle);
    }
    SetWakeEffects(kBcWakeEffect0, kBcWakeEffect1);
}

void CMgBcBoatBase::SetPose(const float* position, int32_t heading) {
    // Only the position and heading change here; m_hullMatrix keeps the old pose until the next
    // Step.
    std::memcpy(m_position, position, sizeof m_position);
    m_heading = heading;
}

void CMgBcBoatBase::Update(const BcRoute* /*route*/) {
    m_hp = BcClampHp(m_hp + m_hpDrift, m_maxHp);
    // Runs before the turn, so this frame's velocity follows the heading from before UpdateTurn
    // changes it.
    UpdateSpeed();
    UpdateTurn();
}

void CMgBcBoatBase::UpdateSpeed() {
    // Drag acts on the sum, so a constant acceleration settles at a·d / (1 - d): 0.1 with drag 0.9
    // holds at 0.9, since (0.9 + 0.1) × 0.9 = 0.9. The maximum is applied last and wins over the
    // minimum.
    float s = (m_speed + m_acceleration) * m_drag;
    if (s < m_minSpeed) s = m_minSpeed;
    if (s > m_maxSpeed) s = m_maxSpeed;
    m_speed = s;
    // Heading 0 points along +z and 0x4000 along +x. Velocity is rebuilt from scratch, which
    // clears the impulse pushes added in the last Step.
    m_velocity[0] = m_speed * vqd::angle16_sin(m_heading);
    m_velocity[1] = 0.0f;
    m_velocity[2] = m_speed * vqd::angle16_cos(m_heading);
    m_velocity[3] = 0.0f;
}

void CMgBcBoatBase::UpdateTurn() {
    // The input adds to the old rate before damping: an input of 100 gives 92, then 176. Without
    // input the rate runs down to exactly 0 thanks to truncation. The bank below follows the
    // limited rate, so half the maximum rolls the boat 15 degrees.
    int32_t rate = mgbc_boat::Truncate(float(m_turnInput + m_turnRate) * 0.92f);
    if (rate > m_maxTurnRate) rate = m_maxTurnRate;
    if (rate < -m_maxTurnRate) rate = -m_maxTurnRate;
    m_turnRate = rate;
    m_heading += rate;
    // The two tests keep the heading within -0x7FFF to 0x8000. Exactly 0x8000 passes through both
    // and comes back unchanged, while 0x8001 becomes -0x7FFF. A single wrap is enough as long as
    // one frame turns less than a full circle.
    if (m_heading >= 0x8000) m_heading -= 0x10000;
    if (m_heading <= -0x8000) m_heading += 0x10000;
    // A zero maximum turn rate gives no roll rather than a division by zero.
    m_bank = m_maxTurnRate != 0
                 ? mgbc_boat::Truncate(float(rate) / float(m_maxTurnRate) * 30.0f * kBcDegreesToAngle)
                 : 0;
}

void CMgBcBoatBase::AddImpulse(const float* vector, int32_t frames) {
    // The frame count later serves as a divisor, so an empty impulse must not take a slot.
    if (frames <= 0) return;
    for (Impulse& slot : m_impulses) {
        // The first spent slot is reused; when all are still running the new impulse is dropped.
        if (slot.remaining > 0) continue;
        std::memcpy(slot.push, vector, sizeof slot.push);
        slot.remaining = frames;
        slot.total = float(frames);
        return;
    }
}

void CMgBcBoatBase::ApplyImpulses() {
    for (Impulse& slot : m_impulses) {
        if (slot.remaining <= 0) continue;
        // The push fades in a straight line, starting at full size. Over 4 frames the shares are
        // 1, 0.75, 0.5 and 0.25, moving the boat 2.5 times the push in total.
        const float share = float(slot.remaining) / slot.total;
        for (int c = 0; c < 4; ++c) m_velocity[c] += share * slot.push[c];
        --slot.remaining;
        // Uses the count after the decrement, so a 4-frame impulse multiplies the speed by 0.925,
        // 0.95, 0.975 and finally 1. The loss lasts, because m_speed carries over into the next
        // UpdateSpeed.
        m_speed *= 1.0f - float(slot.remaining) / slot.total * 0.1f;
    }
}

void CMgBcBoatBase::Step() {
    ApplyImpulses();
    // The fourth component is added too, so a push needs w = 0 to leave the position's w alone.
    for (int c = 0; c < 4; ++c) m_position[c] += m_velocity[c];
    // Wave tilt and pitch feed BuildWorldMatrix, and the trail and rider calls after it read the
    // new matrix; moving them ahead of it would leave them a frame behind.
    UpdateWaves();
    UpdatePitch();
    BuildWorldMatrix();
    MGBCSea::EmitTrailPair(m_seaTrails, m_hullMatrix);
    UpdateEngineSound();
    UpdateSplashSound();
    UpdateRiderPose();
    UpdateHitEffects();
    UpdateWakes();
}

void CMgBcBoatBase::UpdateWaves() {
    // A zero maximum speed counts as standing still (the bob keeps its resting size).
    const float ratio = m_maxSpeed != 0.0f ? std::fabs(m_speed) / m_maxSpeed : 0.0f;
    // The bob shrinks with speed in either direction, from 0.035 at rest to 0.014 at the maximum.
    const float a = (1.0f - ratio * 0.6f) * 0.035f;
    for (int i = 0; i < 3; ++i) {
        m_waveHeights[i] = a * vqd::angle16_sin(m_wavePhases[i]);
        m_wavePhases[i] += m_waveRates[i];
    }
    // Three float points in hull space, with the bow on -z. Their heights only tilt the boat; no
    // rise or fall is added to its position.
    const float bow[3] = {0.0f, m_waveHeights[0], -2.0f};
    const float left[3] = {-0.6f, m_waveHeights[1], 2.4f};
    const float right[3] = {0.6f, m_waveHeights[2], 2.4f};
    float row0[3] = {right[0] - left[0], right[1] - left[1], right[2] - left[2]};
    mgbc_boat::Normalise3(row0);
    // Crossing bow-to-right with the sideways row gives the up row. On flat water (0.6, 0, 4.4) ×
    // (1, 0, 0) = (0, 4.4, 0), which normalises to straight up, and the basis becomes the
    // identity.
    const float rb[3] = {right[0] - bow[0], right[1] - bow[1], right[2] - bow[2]};
    float row1[3];
    mgbc_boat::Cross3(rb, row0, row1);
    mgbc_boat::Normalise3(row1);
    float row2[3];
    mgbc_boat::Cross3(row0, row1, row2);
    const float* rows[3] = {row0, row1, row2};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m_waveBasis[4 * r + c] = rows[r][c];
        m_waveBasis[4 * r + 3] = 0.0f;
    }
}

void CMgBcBoatBase::UpdatePitch() {
    const float ratio = m_maxSpeed != 0.0f ? std::fabs(m_speed) / m_maxSpeed : 0.0f;
    m_pitchPhase += m_pitchRate;
    // The sine is squared below, so half a turn is a full cycle. Changing rate and amplitude here,
    // where the sine is near zero, avoids a visible jump.
    if (m_pitchPhase > 0x8000) {
        // One random number sets both values, so a quicker cycle is also a larger one: u = 0 gives
        // 3.5 degrees a frame and amplitude 1, u = 1 gives 5.5 and 4.
        const float u = float(Random15()) * kBcRand15Scale;
        m_pitchRate = mgbc_boat::Truncate((u * 4.0f + 7.0f) * 0.5f * kBcDegreesToAngle);
        m_pitchAmplitude = u * 3.0f + 1.0f;
        m_pitchPhase -= 0x8000;
    }
    const float s = vqd::angle16_sin(m_pitchPhase);
    // At rest the angle is 0. At full speed it swings between 1 degree and 1 + amplitude, so
    // amplitude 2 peaks at 3 degrees.
    const int32_t angle = mgbc_boat::Truncate((m_pitchAmplitude * s * s + 1.0f) * ratio * kBcDegreesToAngle);
    mgbc_boat::LocalStack local;
    // The two translations put the pivot at z = 2.4, level with the rear float points, so the
    // stern stays put while the bow moves.
    local.stack.translate(0.0f, 0.0f, 2.4f);
    local.stack.rotate_x16(angle);
    local.stack.translate(0.0f, 0.0f, -2.4f);
    std::memcpy(m_pitchMatrix, local.stack.top, sizeof m_pitchMatrix);
}

void CMgBcBoatBase::BuildWorldMatrix() {
    mgbc_boat::LocalStack local;
    vqd::cmm_matrix_stack& s = local.stack;
    s.push();
    // Each operation applies to a vertex before the ones already on the stack, so the hull is
    // pitched first, then tilted by the waves, banked, turned and finally moved.
    s.translate(m_position[0], m_position[1], m_position[2]);
    // The half turn is needed because the hull's bow lies on -z while heading 0 travels along +z.
    s.rotate_y16(m_heading - 0x8000);
    s.rotate_z16(m_bank);
    mgbc_boat::MulRowsFromLocal(s.top, m_waveBasis);
    mgbc_boat::MulFromLocal(s.top, m_pitchMatrix);
    std::memcpy(m_hullMatrix, s.top, sizeof m_hullMatrix);
    s.pop();
}

void CMgBcBoatBase::BoatFrame(const float* offset, bool withBank, float* out) const {
    mgbc_boat::LocalStack local;
    vqd::cmm_matrix_stack& s = local.stack;
    s.translate(m_position[0], m_position[1], m_position[2]);
    // Unlike the hull matrix this has no half turn, wave tilt or pitch, so +z in the offset points
    // ahead of the boat. Offsets measured in hull space would land on the opposite side.
    s.rotate_y16(m_heading);
    if (withBank) s.rotate_z16(m_bank);
    if (offset != nullptr) s.translate(offset[0], offset[1], offset[2]);
    std::memcpy(out, s.top, 16 * sizeof(float));
}

void CMgBcBoatBase::GetForward(float* out) const {
    out[0] = vqd::angle16_sin(m_heading);
    out[1] = 0.0f;
    out[2] = vqd::angle16_cos(m_heading);
    out[3] = 0.0f;
}

void CMgBcBoatBase::UpdateEngineSound() {
    if (!snd_cue::IsPlaying(&m_engineLoop)) return;
    snd_cue::SetPosition(m_engineLoop, m_position);
    // Rises with speed and reaches 1 at 1.6, so 0.8 gives 0.5.
    snd_cue::SetAisac(m_engineLoop, 8, std::fmin(std::fabs(m_speed) / 1.6f, 1.0f));
}

void CMgBcBoatBase::UpdateSplashSound() {
    if (!snd_cue::IsPlaying(&m_splashLoop)) return;
    float b = float(m_bank) * kBcAngleToDegrees;
    while (b > 180.0f) b -= 360.0f;
    while (b < -180.0f) b += 360.0f;
    snd_cue::SetPosition(m_splashLoop, m_position);
    // The product needs both speed and bank: a boat running straight gets 0, and speed 0.4 with a
    // 12.5 degree bank gives 0.5 × 0.5 = 0.25.
    snd_cue::SetAisac(m_splashLoop, 9, std::fmin(std::fabs(m_speed) / 0.8f, 1.0f) * std::fmin(std::fabs(b) / 25.0f, 1.0f));
}

void CMgBcBoatBase::UpdateRiderPose() {
    if (m_rider == nullptr) return;
    m_rider->SetPosition(EntityVec4{m_hullMatrix[12], m_hullMatrix[13], m_hullMatrix[14], m_hullMatrix[15]});
    float m[16];
    // Works on a copy, because the half turn and the cleared translation must not reach the hull
    // matrix.
    std::memcpy(m, m_hullMatrix, sizeof m);
    vqd::cmm_matrix_stack s;
    s.base = s.top = m;
    s.depth = 1;
    s.capacity = 1;
    // Undoes the hull's built-in half turn so the rider faces the way the boat travels. A capacity
    // of one is enough, as nothing is pushed.
    s.rotate_y16(0x8000);
    // The position was already given through SetPosition, so only the rotation is left in the
    // motion matrix.
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    m_rider->SetMotionMatrix(m);
}

// Grows with speed up to 0.8 and stays at 1 beyond it; speed 0.4 gives 0.5.
float CMgBcBoatBase::WakeStrength() const { return std::fmin(std::fabs(m_speed) / 0.8f, 1.0f); }

void CMgBcBoatBase::WakeMatrix(int32_t slot, float* out) const {
    mgbc_boat::LocalStack local;
    vqd::cmm_matrix_stack& s = local.stack;
    s.translate(m_position[0], m_position[1], m_position[2]);
    s.rotate_y16(m_heading);
    s.translate(mgbc_boat::kWakePoints[slot][0], mgbc_boat::kWakePoints[slot][1], mgbc_boat::kWakePoints[slot][2]);
    // Applied after the offset, so it turns the effect about its own point to face astern without
    // moving it.
    s.rotate_y16(0x8000);
    std::memcpy(out, s.top, 16 * sizeof(float));
}

void CMgBcBoatBase::UpdateHitEffects() {
    for (int32_t i = 0; i < kBcHitEffectSlots; ++i) {
        CPtcInstance* p = m_hitEffects[i].get();
        if (p == nullptr) continue;
        float m[16];
        // Rebuilt from the stored offset each Step, so a hit effect travels and banks with the
        // boat.
        BoatFrame(m_hitOffsets[i], true, m);
        p->SetMatrix(m);
    }
}

void CMgBcBoatBase::UpdateWakes() {
    for (int32_t i = 0; i < 2; ++i) {
        CPtcInstance* p = m_wakes[i].get();
        if (p == nullptr) continue;
        p->CPtcIns::SetFactor(WakeStrength(), 1);
        float m[16];
        WakeMatrix(i, m);
        p->SetMatrix(m);
    }
}

void CMgBcBoatBase::SetAim(int32_t inRange, int32_t side) {
    m_aimSide = side;
    SetInAimRange(inRange != 0);
}

void CMgBcBoatBase::SetInAimRange(bool on) {
    if (on) {
        m_flags |= kBcBoatInAimRange;
    } else {
        m_flags &= ~kBcBoatInAimRange;
    }
}

void CMgBcBoatBase::SetWakeEffects(uint32_t first, uint32_t second) {
    // Takes effect at the next StartWakes; wakes already playing keep their old effects.
    m_wakeIds[0] = first;
    m_wakeIds[1] = second;
}

void CMgBcBoatBase::CreateRider() {
    // Removes any earlier rider first, since its pointer is about to be overwritten.
    DeleteRider();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    m_rider = CreateBcRider<CMgBcHuman>(nullptr, 1, "CMgBcHuman");
    vqd::heap_pop_category();
    m_rider->ResetPose(12);
}

void CMgBcBoatBase::DeleteRider() {
    if (m_rider == nullptr) return;
    DestroyWorldEntity(m_rider);
    m_rider = nullptr;
}

// The sounds and wakes start at the boat's current position, so the pose should be set before this
// call.
void CMgBcBoatBase::StartRace() {
    LoadParameters();
    StartEngineSounds();
    StartWakes();
}

void CMgBcBoatBase::StartEngineSounds() {
    // Each loop is tested on its own, so a repeated call restarts only the one that has stopped.
    if (!snd_cue::IsPlaying(&m_engineLoop))
        snd_cue::PlayAtPosition(kBcCueEngineLoop, m_position, &m_engineLoop, 0, kBcSoundCategory);
    if (!snd_cue::IsPlaying(&m_splashLoop))
        snd_cue::PlayAtPosition(kBcCueSplashLoop, m_position, &m_splashLoop, 0, kBcSoundCategory);
}

void CMgBcBoatBase::StopEngineSounds() {
    for (uint32_t* h : {&m_engineLoop, &m_splashLoop}) {
        if (snd_cue::IsPlaying(h)) snd_cue::Stop(*h, 0);
        *h = snd_cue::kNoHandle;
    }
}

void CMgBcBoatBase::PauseSounds(bool paused) {
    for (uint32_t* h : {&m_engineLoop, &m_splashLoop})
        if (snd_cue::IsPlaying(h)) snd_cue::Pause(paused ? 1 : 0, *h);
}

void CMgBcBoatBase::StopEffects() {
    // Hit effects are not ended here; they may play out unless KillHitEffects is called.
    StopEngineSounds();
    KillWakes();
    for (const BcSeaTrail& trail : m_seaTrails) MGBCSea::RemoveTrailRings(&trail);
}

void CMgBcBoatBase::UpdateRider() {
    if (m_rider != nullptr) m_rider->StepRider();
}

void CMgBcBoatBase::SpawnHitEffect(uint32_t effect, const float* offset, float* worldOut) {
    // Filled in first, so the caller still gets a usable point when there is no particle manager
    // or no free slot.
    std::memcpy(worldOut, m_position, 4 * sizeof(float));
    CActionPtcMan* particles = GetPtcManager();
    if (particles == nullptr) return;
    for (int32_t i = 0; i < kBcHitEffectSlots; ++i) {
        if (m_hitEffects[i].get() != nullptr) continue;
        std::memcpy(m_hitOffsets[i], offset, 4 * sizeof(float));
        float m[16];
        BoatFrame(offset, true, m);
        m_hitEffects[i].reset(particles->PlayWithMatrix(effect, m));
        // Row 3 of the matrix is its translation, which is where the effect was placed.
        std::memcpy(worldOut, m + 12, 4 * sizeof(float));
        return;
    }
}

void CMgBcBoatBase::SpawnHitEffectRandom(uint32_t effect, const float (*offsets)[4], int32_t n, float* worldOut) {
    const int32_t x = Random15();
    // With n of zero or less the first offset is used, so the array must hold at least one entry.
    SpawnHitEffect(effect, offsets[n > 0 ? x % n : 0], worldOut);
}

void CMgBcBoatBase::StartWakes() {
    // Ends the running pair first, so calling this again swaps in the current wake ids without
    // leaving old wakes behind.
    KillWakes();
    CActionPtcMan* particles = GetPtcManager();
    if (particles == nullptr) return;
    for (int32_t i = 0; i < 2; ++i) {
        float m[16];
        WakeMatrix(i, m);
        m_wakes[i].reset(particles->PlayWithMatrix(m_wakeIds[i], m));
        // Sets the strength at once instead of waiting for the next UpdateWakes, so a boat at rest
        // does not begin with a full wake.
        if (CPtcInstance* p = m_wakes[i].get()) p->CPtcIns::SetFactor(WakeStrength(), 1);
    }
}

void CMgBcBoatBase::KillWakes() {
    CActionPtcMan* particles = GetPtcManager();
    for (PtcLink& w : m_wakes) {
        if (particles != nullptr && w.get() != nullptr) particles->Kill(w.get());
        // The link is cleared even when there is no manager to kill the effect through.
        w.reset(nullptr);
    }
}

void CMgBcBoatBase::KillHitEffects() {
    CActionPtcMan* particles = GetPtcManager();
    for (PtcLink& h : m_hitEffects) {
        if (particles != nullptr && h.get() != nullptr) particles->Kill(h.get());
        h.reset(nullptr);
    }
}

// ---- drawing

void CMgBcBoatBase::UpdateVisibility(const BcBoatModelBinding* models, bool enabled) {
    // Cleared up front so that each early return below leaves the boat undrawn. The aim flag
    // shares this word and is kept.
    m_flags &= ~(kBcBoatShadowLayer0 | kBcBoatNearCamera | kBcBoatVisible);
    if (m_rider != nullptr) m_rider->SetVisible(0);
    if (models == nullptr || !enabled || models->hull == nullptr) return;
    // The hull's box carried into the world: its centre through the hull matrix, its half extents, and the
    // hull's turn as a quaternion; the same box is tested and, near the camera, casts the shadow.
    float bounds[2][4];
    models->hull->GetBoundingBox(bounds[0], bounds[1]);
    float box[3][4];
    TransformPointAndAxis(box, bounds, m_hullMatrix);
    if (!MgBcIsBoxVisible(box[0], box[1], box[2])) return;
    // Set before the camera is looked up, so without a camera the boat is still drawn but casts no
    // shadow. The hull is known to exist by this point, which holds for the draw passes as long as
    // they get the same models.
    m_flags |= kBcBoatVisible;
    if (m_rider != nullptr) m_rider->SetVisible(1);
    const CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    if (camera == nullptr) return;
    float d2 = 0.0f;
    for (int c = 0; c < 3; ++c) {
        const float d = camera->m_eye[c] - m_hullMatrix[12 + c];
        d2 += d * d;
    }
    if (d2 >= mgbc_boat::kNearCameraSquared) return;
    // Only a boat nearer than 40 units adds its box to the shadow casters; the flag set next lets
    // DrawShadowLayer1 draw it.
    CShadowMap::AddCasterBoundsOriented(box, 2);
    m_flags |= kBcBoatNearCamera;
}

auto CMgBcBoatBase::PoseNodes(IStagePartMesh* mesh, const BcBoatModelBinding* models, bool turned)
    -> const float (*)[4][4] {
    const IStagePartNodeMesh* nodes = StagePartNodeMeshOf(mesh);
    const uint32_t count = nodes != nullptr ? nodes->NodeCount() : 0;
    // Null tells the draw calls that the mesh has no nodes of its own to pose.
    if (count == 0) return nullptr;
    // One buffer serves every mesh and grows when needed, so the returned pointer holds only until
    // the next PoseNodes call. Each draw has to use its matrices before another mesh is posed.
    if (m_nodeMatrices.size() < size_t(count) * 16) m_nodeMatrices.resize(size_t(count) * 16);
    StagePartNodePose poses[2];
    uint32_t n = 0;
    if (turned && models != nullptr) {
        const vqd::cgs_model* model = mesh->Model();
        // The count rises only on success, so a missing handle node leaves no gap before the
        // engine's pose. The handle turns with the bank and the engine against it.
        if (mgbc_boat::TurnedNode(model, models->handleNode, 2, m_bank, &poses[n])) ++n;
        if (mgbc_boat::TurnedNode(model, models->engineNode, 1, -m_bank, &poses[n])) ++n;
    }
    auto* out = reinterpret_cast<float(*)[4][4]>(m_nodeMatrices.data());
    nodes->CalcNodeMatrices(reinterpret_cast<const float(*)[4]>(m_hullMatrix), poses, n, out);
    return out;
}

void CMgBcBoatBase::DrawOpaque(const BcBoatModelBinding* models) {
    if (!IsVisible() || models == nullptr) return;
    vqd::gs_set_world_matrix(m_hullMatrix);
    BcDrawMeshGroups(models->hull, 0x11, 0, PoseNodes(models->hull, models, true));
    // The wake draws without the stencil nibble of the render state, which comes back for what follows.
    vqd::gs_mesh_set_stencil(false);
    // Posing the wake reuses the buffer that held the hull's matrices, so the hull has to be drawn
    // first.
    BcDrawTranslucentGroups(models->wake, PoseNodes(models->wake, models, false));
    vqd::gs_mesh_set_stencil(true);
}

void CMgBcBoatBase::DrawSorted(const BcBoatModelBinding* models) {
    if (!IsVisible() || models == nullptr) return;
    vqd::gs_set_world_matrix(m_hullMatrix);
    BcDrawTranslucentGroups(models->hull, PoseNodes(models->hull, models, false));
}

void CMgBcBoatBase::DrawShadowBrightness(const BcBoatModelBinding* models) {
    if (!IsVisible() || models == nullptr || models->hull == nullptr) return;
    vqd::gs_set_world_matrix(m_hullMatrix);
    // Posed once and shared by both draws below, which works because no other mesh is posed in
    // between.
    const float (*nodes)[4][4] = PoseNodes(models->hull, models, true);
    // The hull first without the shadow map's brightness, then its shadow-receiving groups with it. A posed
    // hull draws its opaque groups through its node matrices (the mesh's own draw knows only the world
    // matrix); its translucent groups are the sorted pass's own.
    StagePartsSetShadowValues(0, 0);
    if (nodes != nullptr)
        BcDrawMeshGroups(models->hull, 0x11, 0, nodes);
    else
        models->hull->DrawOpaqueQueueTranslucent();
    StagePartsSetShadowValues(1, 0);
    BcDrawMeshGroups(models->hull, 0x10, 0, nodes);
}

void CMgBcBoatBase::DrawShadowLayer0(const BcBoatModelBinding* /*models*/) {
    // Layer 0 is never asked for: its flag is never set.
}

void CMgBcBoatBase::DrawShadowLayer1(const BcBoatModelBinding* models) {
    // The near flag is set only after the visible one, so it covers the visibility test too.
    if ((m_flags & kBcBoatNearCamera) == 0 || models == nullptr || models->hull == nullptr) return;
    vqd::gs_set_world_matrix(m_hullMatrix);
    // Into the shadow layer: the parts of pass groups 17 and 34.
    BcDrawCasterGroups(models->hull, PoseNodes(models->hull, models, true));
}
