/*
 * Drives the computer-steered boat of the chase: how it follows the route, how its rider attacks
 * and reacts to hits, and how the player's sight locks onto it. Two guide points run along the
 * route at the boat's speed, and the boat is pulled and turned towards the line between them.
 * Hits, rams and the fire timer do not change the rider's motion directly; they raise request bits
 * in m_enemyFlags, which the next control step turns into one motion by priority. The lock bit
 * goes the other way round: the opaque draw sets it from the projected hull, then TakeHit and the
 * next control step read it.
 */
#include "src/minigame/32BoatChase/mgbc_boat_enemy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/minigame/32BoatChase/mgbc_camera.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "src/minigame/32BoatChase/mgbc_human.h"
#include "src/minigame/32BoatChase/mgbc_manager.h"
#include "src/minigame/32BoatChase/mgbc_sight.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"

namespace {
namespace mgbc_enemy {

constexpr uint32_t kCueRam = 0x06720000;
constexpr uint32_t kCueHit = 0x06720008;
constexpr uint32_t kCueStrike = 0x0672000A;
constexpr uint32_t kCueTurn = 0x0672000B;
constexpr uint32_t kCueMiss = 0x0672000C;
constexpr uint32_t kCueLock = 0x0672000D;
constexpr uint32_t kVoiceStrike = 0x06730000;
constexpr uint32_t kVoiceHurt = 0x06730001;
constexpr uint32_t kVoiceRammedHard = 0x06730002;
constexpr uint32_t kVoiceTaunt = 0x06730003;
constexpr uint32_t kVoiceTurn = 0x06730004;
// Boat-frame points at the stern (negative z is behind); TakeHit spawns its particle at a random
// one of them.
constexpr float kSternPoints[4][4] = {{0.6f, 0.9f, -2.4f, 0}, {-0.2f, 0.9f, -2.7f, 0}, {0.2f, 0.9f, -2.7f, 0}, {-0.6f, 0.9f, -2.4f, 0}};
constexpr float kLockBoxCentre[3] = {0.0f, 0.5f, 0.0f};
constexpr float kLockBoxHalf[3] = {1.1f, 0.3f, 2.78f};
constexpr float kLateralPull = 0.025f;
constexpr float kTurnShare = 0.1f;
constexpr float kBankError = 0.1f;
constexpr float kBankDegrees = 30.0f;
constexpr float kDefaultScreenWidth = 1920.0f, kDefaultScreenHeight = 1080.0f;

// A range test, so it relies on the hit motions having consecutive ids; a motion inserted between
// these two enumerators would count as a hit as well.
bool IsHitMotion(int32_t m) { return m >= eBcEnemyHitA && m <= eBcEnemyHitIdle; }
// Passes no handle, so a cue started here stays at its starting position and cannot be stopped
// through m_voice. Taunt bypasses this helper because it needs the handle.
void PlayAt(uint32_t cue, const float* position) { snd_cue::PlayAtPosition(cue, position, nullptr, 0, kBcSoundCategory); }
CActionMgBcGame* Game() { return dynamic_cast<CActionMgBcGame*>(GetActionById(kActionIdMgBcGame)); }
float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Normalise3(float* v) {
    const float n = std::sqrt(Dot3(v, v));
    // A zero vector is left as it is instead of being divided by 0. If both guides coincide,
    // FollowRoute then gets a zero axis, no velocity and an unchanged direction.
    if (n > 0.0f)
        for (int c = 0; c < 3; ++c) v[c] /= n;
}

// The render layer's screen in pixels: 1920 × 1080 until the render layer has set its size.
void ScreenSize(float* width, float* height) {
    const float* size = vqd::gs_render_size();
    const bool set = size[0] > 0.0f && size[1] > 0.0f;
    *width = set ? size[0] : kDefaultScreenWidth;
    *height = set ? size[1] : kDefaultScreenHeight;
}

}  // namespace mgbc_enemy
}  // namespace

CMgBcBoatEnemy::CMgBcBoatEnemy() {
    CreateRider();
    CreateSight();
    SetWakeEffects(kBcEnemyWake0, kBcEnemyWake1);
}

CMgBcBoatEnemy::~CMgBcBoatEnemy() {
    delete m_sight;
    m_sight = nullptr;
    // The voice is stopped here because its handle goes away with the boat.
    if (snd_cue::IsPlaying(&m_voice)) snd_cue::Stop(m_voice, 0);
}

// Deletes the previous sight first, so a repeated call replaces it. The category push and pop must
// stay paired around the allocation, or later allocations would land in the wrong heap category.
void CMgBcBoatEnemy::CreateSight() {
    delete m_sight;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    m_sight = new CMgBcSight;
    vqd::heap_pop_category();
}

void CMgBcBoatEnemy::CreateRider() {
    DeleteRider();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    CMgBcHuman* rider = CreateBcRider<CMgBcHumanEnemy>(BcEnemyRiderModelName, 1, "CMgBcHumanEnemy");
    vqd::heap_pop_category();
    SetRider(rider);
    rider->ResetPose(kBcEnemyStartMotion);
    // The rider gets its held object only if the manager already exists and has spawned object 1;
    // otherwise it starts empty-handed.
    if (auto* manager = dynamic_cast<CActionMgBcMan*>(GetActionById(kActionIdMgBcMan)))
        if (reactive_object* object = manager->GetSpawnedObject(1)) rider->HoldObject(object, 1, 1);
}

int32_t CMgBcBoatEnemy::CurrentMotion() const { return m_rider != nullptr ? m_rider->CurrentMotionId() : -1; }
void CMgBcBoatEnemy::SetMotion(int32_t id) {
    if (m_rider != nullptr) m_rider->SetMotionId(id);
}
bool CMgBcBoatEnemy::MotionEnded() const { return m_rider != nullptr && m_rider->MotionEnded(); }

void CMgBcBoatEnemy::LoadParameters() {
    CActionMgBcGame* game = mgbc_enemy::Game();
    if (game == nullptr) return;
    const BcCourseParams& p = game->GetParams();
    m_hp = m_maxHp = p.Int(1);
    // The halving is an integer division before the sign change, so a parameter of 5 gives a drift
    // of -2 per control step.
    m_hpDrift = -(p.Int(3) / 2);
    m_maxSpeed = p.Float(7) * 0.5f;
    m_minSpeed = p.Float(8) * 0.5f;
    // Damage values are stored negative, so applying one is a plain addition to the hit points, as
    // in OnRammed.
    m_attackDamage = -p.Int(10);
    m_attackRange = p.Float(12);
    m_attackRangeSquared = m_attackRange * m_attackRange;
    m_sightWobble = float(p.Int(13));
    m_ramDamage = -p.Int(14);
    m_boostRamDamage = -p.Int(15);
}

void CMgBcBoatEnemy::SetPose(const float* position, int32_t heading) {
    CMgBcBoatBase::SetPose(position, heading);
    // Puts guide 0 ahead of the boat and guide 1 behind it along the heading. With heading 0 the
    // forward vector is (0, 0, 1), so the guides differ from the position only in z.
    const float f[3] = {vqd::angle16_sin(heading), 0.0f, vqd::angle16_cos(heading)};
    for (int c = 0; c < 3; ++c) {
        m_guides[0][c] = position[c] + kBcGuideAhead * f[c];
        m_guides[1][c] = position[c] - kBcGuideBehind * f[c];
    }
    m_guides[0][3] = m_guides[1][3] = position[3];
}

// ---- control step

void CMgBcBoatEnemy::Update(const BcRoute* route) {
    // The drift wears the boat down but never sinks it: only hits and rams bring it to 0.
    if (m_hp > 0) {
        // A boat already at 0 is skipped, since the floor of 1 would revive it. With 3 points and
        // a drift of -5, h is -2 and 1 is stored.
        const int32_t h = m_hp + m_hpDrift;
        m_hp = h <= 0 ? 1 : std::min(h, m_maxHp);
    }
    if (route != nullptr) FollowRoute(*route);
    UpdateRiderMotion();
    UpdateSight();
    if (snd_cue::IsPlaying(&m_voice)) snd_cue::SetPosition(m_voice, m_position);
}

// Sets velocity, heading and bank from the guides and leaves m_position alone. Both guides must
// advance first, because the target and the axis are taken from their new positions.
void CMgBcBoatEnemy::FollowRoute(const BcRoute& route) {
    m_speedFactor = std::min(m_speedFactor + kBcSpeedFactorRecovery, 1.0f);
    AdvanceGuide(route, 0);
    AdvanceGuide(route, 1);
    float rel[3], axis[3];
    for (int c = 0; c < 3; ++c) {
        // The boat aims for the point a quarter of the way back from the front guide to the rear
        // one.
        const float target = m_guides[0][c] + (m_guides[1][c] - m_guides[0][c]) * 0.25f;
        rel[c] = target - m_position[c];
        axis[c] = m_guides[0][c] - m_guides[1][c];
    }
    mgbc_enemy::Normalise3(axis);
    const float along = mgbc_enemy::Dot3(rel, axis);
    // axis × up
    const float side[3] = {-axis[2], 0.0f, axis[0]};
    const float lateral = mgbc_enemy::Dot3(rel, side) * mgbc_enemy::kLateralPull;
    // The gap along the axis is closed in full while the sideways gap closes by a small share, so
    // the boat keeps pace with the guides but slides gently onto the line.
    for (int c = 0; c < 3; ++c) m_velocity[c] = along * axis[c] + lateral * side[c];
    m_velocity[3] = 0.0f;
    float f[3] = {vqd::angle16_sin(m_heading), 0.0f, vqd::angle16_cos(m_heading)};
    // Only a tenth of the difference to the axis is taken per step, which smooths the turn at
    // route corners.
    for (int c = 0; c < 3; ++c) f[c] += (axis[c] - f[c]) * mgbc_enemy::kTurnShare;
    mgbc_enemy::Normalise3(f);
    m_heading = vqd::math_atan2_angle16(f[0], f[2]);
    const float error = std::clamp(lateral / mgbc_enemy::kBankError, -1.0f, 1.0f);
    // The bank leans against the sideways pull and is limited to 30 degrees. A lateral value of
    // 0.05 gives an error of 0.5 and a bank of -15 degrees, about -2730 angle units.
    m_bank = static_cast<int32_t>(error * -mgbc_enemy::kBankDegrees * kBcDegreesToAngle);
}

// Moves one guide along the route by this step's distance, crossing as many points as that
// distance covers. Each guide keeps its own segment index, since the two can be on different
// segments.
void CMgBcBoatEnemy::AdvanceGuide(const BcRoute& route, int32_t k) {
    float step = m_speedFactor * m_speed;
    float q[3] = {m_guides[k][0], m_guides[k][1], m_guides[k][2]};
    int32_t i = std::clamp(m_guideIndices[k], 0, kBcRouteCapacity - 1);
    float d[3];
    for (;;) {
        const BcRoutePoint& p = route.points[i];
        for (int c = 0; c < 3; ++c) d[c] = q[c] + step * p.direction[c];
        // On the last segment the guide runs on along its direction.
        if (i + 2 >= route.count) break;
        float off[3];
        for (int c = 0; c < 3; ++c) off[c] = p.position[c] - d[c];
        const float gap2 = mgbc_enemy::Dot3(off, off);
        // The guide stays on this segment while its distance from the start point is no more than
        // the segment length. On a segment of length 10, a distance of 10.5 moves it on with a
        // remaining step of 0.5.
        if (!(gap2 > p.lengthSquared)) break;
        // Past the point: the overshoot carries into the next segment.
        step = std::sqrt(gap2) - p.length;
        // The break above guarantees that at least one more point follows, so the new index is
        // still within the route.
        ++i;
        for (int c = 0; c < 3; ++c) q[c] = route.points[i].position[c];
    }
    m_guideIndices[k] = i;
    for (int c = 0; c < 3; ++c) m_guides[k][c] = d[c];
}

// Counts down to the attack and returns true on the one call that finds 0. That call leaves the
// countdown at -1, which means switched off, until UpdateRiderMotion sets it again.
bool CMgBcBoatEnemy::TickFireTimer() {
    if (m_attackCountdown < 0) return false;
    const bool fire = m_attackCountdown == 0;
    if (fire) m_enemyFlags |= kBcEnemyAttack;
    --m_attackCountdown;
    return fire;
}

// The order of the tests is the priority: a ram interrupts even a running hit motion, a running
// hit motion blocks the rest, then come hits, the attack and finally the aiming motions. Each call
// sets at most one motion.
void CMgBcBoatEnemy::UpdateRiderMotion() {
    if (m_rider == nullptr) return;
    const int32_t m = CurrentMotion();
    const float u = float(Random15()) / 32767.0f;
    uint32_t& f = m_enemyFlags;
    constexpr uint32_t kRequests = kBcEnemyAttack | kBcEnemyHitFromIdle | kBcEnemyHit | kBcEnemyRammed;
    if ((f & kBcEnemyRammed) != 0) {
        SetMotion(u < 0.5f ? eBcEnemyHitA : eBcEnemyHitB);
        // All requests are dropped together, so an attack or hit raised before the ram does not
        // play after it.
        f &= ~kRequests;
        return;
    }
    if (mgbc_enemy::IsHitMotion(m)) {
        if (MotionEnded()) SetMotion(eBcEnemyIdle);
        return;
    }
    if ((f & kBcEnemyHit) != 0) {
        SetMotion(u < 0.5f ? eBcEnemyHitA : eBcEnemyHitB);
        f &= ~kRequests;
        return;
    }
    if ((f & kBcEnemyHitFromIdle) != 0) {
        SetMotion(eBcEnemyHitIdle);
        f &= ~kRequests;
        return;
    }
    if ((f & kBcEnemyAttack) != 0) {
        SetMotion(eBcEnemyStrike);
        f &= ~kBcEnemyAttack;
        mgbc_enemy::PlayAt(mgbc_enemy::kCueStrike, m_position);
        if (!snd_cue::IsPlaying(&m_voice)) mgbc_enemy::PlayAt(mgbc_enemy::kVoiceStrike, m_position);
        return;
    }
    if (IsInAimRange()) {
        if (m == eBcEnemyReady) return;
        if (m == eBcEnemyStrike || m == eBcEnemyTurn) {
            if (MotionEnded()) {
                SetMotion(eBcEnemyReady);
                // Waits 60 to 180 steps before the next strike; u = 0.25 gives 30 + 60 = 90. The
                // timer starts on entering the ready motion, so every strike must finish before
                // the next wait begins.
                m_attackCountdown = static_cast<int32_t>(std::lround(u * 120.0f)) + 60;
            }
            return;
        }
        SetMotion(eBcEnemyTurn);
        mgbc_enemy::PlayAt(mgbc_enemy::kCueTurn, m_position);
        // The bit flips on each turn, so the voice is considered only on every second one, and
        // then plays with a chance of about 40 percent.
        f ^= kBcEnemyTurnVoice;
        if ((f & kBcEnemyTurnVoice) != 0 && !snd_cue::IsPlaying(&m_voice) && u < 0.4f)
            mgbc_enemy::PlayAt(mgbc_enemy::kVoiceTurn, m_position);
        return;
    }
    // Out of aim range the pending attack is cancelled, and whatever motion is running goes
    // through the settle motion back to idle.
    m_attackCountdown = -1;
    if (m == eBcEnemyIdle) return;
    if (m == eBcEnemyStrike) {
        SetMotion(eBcEnemySettle);
    } else if (m == eBcEnemySettle) {
        if (MotionEnded()) SetMotion(eBcEnemyIdle);
    } else {
        SetMotion(eBcEnemySettle);
    }
}

// ---- hits

bool CMgBcBoatEnemy::TakeHit() {
    // The lock comes from the last UpdateLockOn, so a shot is judged by what was last drawn.
    // Without it the shot only plays the miss cue and returns false.
    if ((m_enemyFlags & kBcEnemyLocked) == 0) {
        mgbc_enemy::PlayAt(mgbc_enemy::kCueMiss, m_position);
        return false;
    }
    const int32_t m = CurrentMotion();
    // A rider already in a hit motion gets no new request, so rapid hits do not restart it, though
    // they still count and slow the boat. Hit points are not changed here; the caller learns from
    // the result that the hit counted.
    if (m_rider != nullptr && !mgbc_enemy::IsHitMotion(m)) m_enemyFlags |= m == eBcEnemyIdle ? kBcEnemyHitFromIdle : kBcEnemyHit;
    m_attackCountdown = -1;
    float world[4];
    SpawnHitEffectRandom(kBcEnemyHitEffect, mgbc_enemy::kSternPoints, 4, world);
    mgbc_enemy::PlayAt(mgbc_enemy::kCueHit, world);
    mgbc_enemy::PlayAt(mgbc_enemy::kVoiceHurt, m_position);
    // Each counted hit slows the guides; the boat recovers a little every frame.
    m_speedFactor = std::max(m_speedFactor - kBcSpeedFactorHit, kBcSpeedFactorMin);
    return true;
}

void CMgBcBoatEnemy::OnRammed(bool strong, const float* offset) {
    m_enemyFlags |= kBcEnemyRammed;
    m_attackCountdown = -1;
    mgbc_enemy::PlayAt(mgbc_enemy::kCueRam, m_position);
    CActionMgBcGame* game = mgbc_enemy::Game();
    CMgBcCam* camera = game != nullptr ? game->GetChaseCamera() : nullptr;
    // Both damages are negative and the sum is clamped: 10 points with a damage of -15 gives 0,
    // not -5.
    m_hp = BcClampHp(m_hp + (strong ? m_boostRamDamage : m_ramDamage), m_maxHp);
    mgbc_enemy::PlayAt(strong ? mgbc_enemy::kVoiceRammedHard : mgbc_enemy::kVoiceHurt, m_position);
    if (camera != nullptr) camera->SetBlendFrames(strong ? 3 : 2);
    RequestPadVibration(7, 2, 1, 0, 0);
    float world[4];
    SpawnHitEffect(kBcEnemyHitEffect, offset, world);
}

void CMgBcBoatEnemy::Taunt() {
    const float u = float(Random15()) / 32767.0f;
    // Plays only on some calls, and not over a hit motion or a voice still running. The handle
    // goes into m_voice so that Update can move the sound with the boat and OnRaceEnd can stop it.
    if (u < 0.6f && m_rider != nullptr && !mgbc_enemy::IsHitMotion(CurrentMotion()) && !snd_cue::IsPlaying(&m_voice))
        snd_cue::PlayAtPosition(mgbc_enemy::kVoiceTaunt, m_position, &m_voice, 0, kBcSoundCategory);
}

void CMgBcBoatEnemy::OnRaceEnd(bool won) {
    CMgBcBoatBase::OnRaceEnd(won);
    if (m_sight != nullptr) m_sight->HideNow();
    if (snd_cue::IsPlaying(&m_voice)) snd_cue::Stop(m_voice, 0);
    m_voice = snd_cue::kNoHandle;
    // Makes UpdateVisibility return early from now on; otherwise a visible boat would bring the
    // hidden sight back.
    m_enemyFlags |= kBcEnemyRaceOver;
}

// ---- the sight

void CMgBcBoatEnemy::ShowSight(bool playerAiming) {
    if (m_sight == nullptr) return;
    // Show and Hide are called only when the state changes, so this can be called repeatedly with
    // the same value.
    if (playerAiming) {
        if (!m_sight->IsShown()) m_sight->Show();
    } else if (m_sight->IsShown()) {
        m_sight->Hide();
    }
}

void CMgBcBoatEnemy::UpdateVisibility(const BcBoatModelBinding* models, bool enabled) {
    CMgBcBoatBase::UpdateVisibility(models, enabled);
    if ((m_enemyFlags & kBcEnemyRaceOver) != 0 || m_sight == nullptr) return;
    if (IsVisible()) {
        m_sight->Unhide();
    } else {
        m_sight->HideNow();
    }
}

void CMgBcBoatEnemy::DrawOpaque(const BcBoatModelBinding* models) {
    CMgBcBoatBase::DrawOpaque(models);
    UpdateLockOn();
}

void CMgBcBoatEnemy::UpdateSight() {
    const CActionManager* manager = g_pActionManager;
    const int32_t f = manager != nullptr && manager->m_framesPerSecond > 0 ? manager->m_framesPerSecond : 60;
    const float F = manager != nullptr ? manager->m_framesPerSecondF : 60.0f;
    const uint32_t n = manager != nullptr ? manager->m_frameCounter : 0;
    const float amplitude = 30.0f / F * m_sightWobble;
    // Scales the frame counter to 120 units per second: 2 per frame at 60 frames per second, 4 at
    // 30. The wobble therefore runs at the same pace at either rate.
    const uint32_t t = uint32_t(120 / f) * n;
    m_sightOffset[0] = amplitude * vqd::angle16_sin(static_cast<int32_t>(400u * t));
    // The vertical swing has half the horizontal rate and starts a quarter turn ahead, so the
    // sight traces a figure of eight around the boat.
    m_sightOffset[1] = amplitude * vqd::angle16_sin(static_cast<int32_t>(200u * t + 0x4000u));
    if (m_sight == nullptr || !m_sight->IsShown()) return;
    const bool locked = (m_enemyFlags & kBcEnemyLocked) != 0;
    // Compares the lock bit with the sight's own state, so the lock cue sounds once per new lock
    // and not on every step.
    if (locked && !m_sight->IsLocked()) {
        m_sight->Lock();
        snd_cue::Play(mgbc_enemy::kCueLock, nullptr, 0, kBcSoundCategory);
    } else if (!locked && m_sight->IsLocked()) {
        m_sight->Unlock();
    }
}

void CMgBcBoatEnemy::ProjectTo720(const float* world, float* out) {
    const float point[4] = {world[0], world[1], world[2], 1.0f};
    float unit[4] = {}, pixel[4] = {};
    vqd::gs_project_to_screen(point, unit);
    vqd::gs_unit_to_screen(unit, pixel);
    float width = 0.0f, height = 0.0f;
    mgbc_enemy::ScreenSize(&width, &height);
    // Scales to a fixed 1280 by 720 space, so sight and lock test do not depend on the render
    // size. On a 1920 wide screen, pixel 960 becomes 640.
    out[0] = pixel[0] / width * 1280.0f;
    out[1] = pixel[1] / height * 720.0f;
    out[2] = unit[2];
}

void CMgBcBoatEnemy::OutlineRectangle(const float (*projected)[3], int32_t count, int32_t* rect) {
    bool first = true;
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Points whose projected depth is not negative are left out. If none remain, the rectangle
        // keeps its four zeros.
        if (!(projected[i][2] < 0.0f)) continue;
        const int32_t x = static_cast<int32_t>(projected[i][0]);
        const int32_t y = static_cast<int32_t>(projected[i][1]);
        if (first) {
            rect[0] = rect[2] = x;
            rect[1] = rect[3] = y;
            first = false;
            continue;
        }
        rect[0] = std::min(rect[0], x);
        rect[1] = std::min(rect[1], y);
        rect[2] = std::max(rect[2], x);
        rect[3] = std::max(rect[3], y);
    }
}

bool CMgBcBoatEnemy::IsOnRectangle(float x, float y, const int32_t* rect) {
    const int32_t sx = static_cast<int32_t>(x), sy = static_cast<int32_t>(y);
    return sx >= rect[0] && sx <= rect[2] && sy >= rect[1] && sy <= rect[3];
}

// Places the sight with the wobble from the last control step, then tests that same point against
// the hull's screen rectangle. The wobble can therefore carry the sight off the hull and break the
// lock.
void CMgBcBoatEnemy::UpdateLockOn() {
    const float above[3] = {m_position[0], m_position[1] + 0.5f, m_position[2]};
    float at[3];
    ProjectTo720(above, at);
    const float sx = at[0] + m_sightOffset[0];
    const float sy = at[1] + m_sightOffset[1];
    m_sightPosition[0] = sx;
    m_sightPosition[1] = sy;
    if (m_sight != nullptr) m_sight->SetScreenPosition(sx, sy);
    // Cleared before the test, so a lock lasts only while each new draw confirms it.
    m_enemyFlags &= ~kBcEnemyLocked;
    float corners[8][3];
    for (int32_t i = 0; i < 8; ++i) {
        // The three low bits of i choose the sign on x, y and z. For i = 5 the corner is (1.1,
        // 0.2, 2.78).
        const float local[3] = {mgbc_enemy::kLockBoxCentre[0] + ((i & 1) != 0 ? 1.0f : -1.0f) * mgbc_enemy::kLockBoxHalf[0],
                                mgbc_enemy::kLockBoxCentre[1] + ((i & 2) != 0 ? 1.0f : -1.0f) * mgbc_enemy::kLockBoxHalf[1],
                                mgbc_enemy::kLockBoxCentre[2] + ((i & 4) != 0 ? 1.0f : -1.0f) * mgbc_enemy::kLockBoxHalf[2]};
        float world[3];
        for (int c = 0; c < 3; ++c)
            world[c] = local[0] * m_hullMatrix[c] + local[1] * m_hullMatrix[4 + c] + local[2] * m_hullMatrix[8 + c] +
                       m_hullMatrix[12 + c];
        ProjectTo720(world, corners[i]);
    }
    int32_t rect[4];
    OutlineRectangle(corners, 8, rect);
    if (IsOnRectangle(sx, sy, rect)) m_enemyFlags |= kBcEnemyLocked;
}
