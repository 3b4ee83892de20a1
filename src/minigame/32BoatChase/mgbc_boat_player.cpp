/*
 * Turns the pad into acceleration, turn and requests, and plays the rider's motions from flag
 * bits. Input, hits and the race's end mostly just raise bits in m_playerFlags; UpdateRiderMotion,
 * run from Update, consumes them in a fixed priority and is where most motion changes happen. The
 * current motion feeds back into input, since attacking and boosting are allowed only from certain
 * motions. The boost timer is set by a button press, counted down in Update, and sets the speed
 * limit and drag meanwhile.
 */
#include "src/minigame/32BoatChase/mgbc_boat_player.h"

#include <algorithm>
#include <cmath>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "src/minigame/32BoatChase/mgbc_human.h"
#include "src/minigame/32BoatChase/mgbc_manager.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"

namespace {
namespace mgbc_player {

// These four tables share one index, the aim side from 0 to 2, so a rider enters, aims, strikes
// and leaves on the same side.
constexpr int32_t kAim[3] = {6673, 6674, 6675};
constexpr int32_t kAttack[3] = {6676, 6677, 6678};
constexpr int32_t kLeave[3] = {6679, 6680, 6681};
constexpr int32_t kEnter[3] = {6683, 6684, 6685};
constexpr int32_t kHitA = 6703, kHitB = 6704, kHitStand = 6705, kStand = 6701;
constexpr int32_t kBoostStart = 6924, kBoost2 = 6922, kBoost3 = 6923;
constexpr int32_t kFinish = 7287, kFinishHold = 7288;
constexpr int32_t kSurgeEnd = 4096;  // a sixteenth of a turn (22.5 degrees): the surge angle where the surge is over
constexpr uint32_t kCueBoostWhoosh = 0x06720004;
constexpr uint32_t kCueBoostVoice = 0x06740001;
constexpr uint32_t kCueHurtVoice = 0x06740002;
constexpr uint32_t kCueHit = 0x06720008;
constexpr uint32_t kCueAttackVoice = 0x06740000;
constexpr uint32_t kCueAttackSwing = 0x0672000A;
constexpr uint32_t kCueAimEnter = 0x0672000B;
constexpr uint32_t kCueAimVoice = 0x06740004;
// The float epsilon: practically any deflection of the stick counts as steering.
constexpr float kStickDeadZone = 1.1920929e-07f;
constexpr float kBowPoints[4][4] = {{0.6f, 0.9f, 2.4f, 0}, {-0.2f, 0.9f, 2.7f, 0}, {0.2f, 0.9f, 2.7f, 0}, {-0.6f, 0.9f, 2.4f, 0}};

// The range tests here rely on the motion numbers of a group being consecutive.
bool IsAimMotion(int32_t m) { return m >= 6673 && m <= 6675; }
bool IsHitMotion(int32_t m) { return m >= 6703 && m <= 6705; }
bool IsBoostMotion(int32_t m) { return m >= 6922 && m <= 6924; }
// Keeps the index inside the three-entry motion tables; an unknown side falls back to 0.
int32_t SideOf(int32_t side) { return side >= 0 && side < 3 ? side : 0; }
void PlayAt(uint32_t cue, const float* position) { snd_cue::PlayAtPosition(cue, position, nullptr, 0, kBcSoundCategory); }

CActionMgBcGame* Game() { return dynamic_cast<CActionMgBcGame*>(GetActionById(kActionIdMgBcGame)); }

}  // namespace mgbc_player
}  // namespace

CMgBcBoatPlayer::CMgBcBoatPlayer() {
    CreateRider();
    if (CActionMgBcGame* game = mgbc_player::Game(); game != nullptr && game->IsAltCourse())
        SetWakeEffects(kBcAltWake0, kBcAltWake1);
}

CMgBcBoatPlayer::~CMgBcBoatPlayer() {
    if (snd_cue::IsPlaying(&m_voice)) snd_cue::Stop(m_voice, 0);
}

// Replaces a rider that already exists. The held object is optional: without the manager or its
// object 0 the rider is created empty-handed.
void CMgBcBoatPlayer::CreateRider() {
    DeleteRider();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    CMgBcHuman* rider = CreateBcRider<CMgBcHumanPlayer>(kBcPlayerRiderModel, 0, "CMgBcHumanPlayer");
    vqd::heap_pop_category();
    SetRider(rider);
    rider->ResetPose(kBcMotionDrive);
    if (auto* manager = dynamic_cast<CActionMgBcMan*>(GetActionById(kActionIdMgBcMan)))
        if (reactive_object* object = manager->GetSpawnedObject(0)) rider->HoldObject(object, 1, 1);
}

int32_t CMgBcBoatPlayer::CurrentMotion() const { return m_rider != nullptr ? m_rider->CurrentMotionId() : -1; }
void CMgBcBoatPlayer::SetMotion(int32_t id) {
    if (m_rider != nullptr) m_rider->SetMotionId(id);
}
bool CMgBcBoatPlayer::MotionEnded() const { return m_rider != nullptr && m_rider->MotionEnded(); }

// Does its work once. Until the rider has its part list it returns without setting the flag, so a
// later call tries again.
void CMgBcBoatPlayer::PrepareRider() {
    if ((m_playerFlags & kBcPlayerRiderPrepared) != 0 || m_rider == nullptr || !m_rider->HasPartList()) return;
    m_rider->SetPartBlends(1.0f);
    m_playerFlags |= kBcPlayerRiderPrepared;
}

// Polling this is what drives the preparation; without a rider it never becomes true.
bool CMgBcBoatPlayer::IsReady() {
    PrepareRider();
    return (m_playerFlags & kBcPlayerRiderPrepared) != 0;
}

bool CMgBcBoatPlayer::IsAiming() const { return m_rider != nullptr && mgbc_player::IsAimMotion(CurrentMotion()); }

void CMgBcBoatPlayer::LoadParameters() {
    CActionMgBcGame* game = mgbc_player::Game();
    if (game == nullptr) return;
    const BcCourseParams& p = game->GetParams();
    m_normalMaxSpeed = p.Float(4) * 0.5f;
    // A parameter of 2.0 gives a normal limit of 1.0 and a boost limit of 1.875.
    m_boostMaxSpeed = m_normalMaxSpeed * 3.75f * 0.5f;
    // Integer division before the sign: a parameter of 5 gives -2.
    m_hpDrift = -(p.Int(2) / 2);
    m_minSpeed = p.Float(5) * 0.5f;
    m_accelerationParam = p.Float(6) * 0.5f;
    m_attackRange = p.Float(11);
    // Squared once here so that PlayerAttack can compare distances without a square root.
    m_attackRangeSquared = m_attackRange * m_attackRange;
    m_hp = m_maxHp = p.Int(0);
    m_attackDamage = -p.Int(9);
}

void CMgBcBoatPlayer::SetAim(int32_t inRange, int32_t side) {
    SetInAimRange(inRange != 0);
    const int32_t m = CurrentMotion();
    // The side may change only while driving or aiming. During an entry, strike or leaving motion
    // it stays frozen, because UpdateRiderMotion recognises those motions by comparing them with
    // the table entry of the current side. The range flag is updated regardless.
    if (m_rider != nullptr && (m == kBcMotionDrive || mgbc_player::IsAimMotion(m))) SetAimSide(side);
}

void CMgBcBoatPlayer::OnRaceEnd(bool won) {
    if (won) {
        StopEffects();
    } else {
        // Makes ReadStick run the throttle down instead of holding it.
        m_playerFlags |= kBcPlayerCoasting;
    }
    if (snd_cue::IsPlaying(&m_voice)) snd_cue::Stop(m_voice, 0);
    m_voice = snd_cue::kNoHandle;
    m_playerFlags |= kBcPlayerRaceOver;
}

// The stick is read first, so a boost pressed now starts its surge with the next frame's
// acceleration.
int32_t CMgBcBoatPlayer::HandleInput(CSIXAXISListener* listener) {
    ReadStick(listener);
    return ReadButtons(listener);
}

void CMgBcBoatPlayer::ReadStick(CSIXAXISListener* listener) {
    float s = 0.0f;
    if (const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr) {
        // A pad without a reader counts as having all axes enabled.
        const uint32_t axes = pad->reader != nullptr ? pad->reader->axes : 0xFFu;
        if ((axes & 1u) != 0) s = 0.5f * pad->left_x;
    }
    // A zero maximum speed reads as standing still: steering then costs the most.
    const float r = m_maxSpeed != 0.0f ? m_speed / m_maxSpeed : 0.0f;
    // Steering costs acceleration, most at low speed. With s at 0.5 a standing boat keeps 55
    // percent, while at full speed nothing is lost.
    float a = (1.0f - std::fabs(s) * 0.9f * (1.0f - r)) * m_accelerationParam;
    // The surge runs once after a boost (or creation); its count then stops at the end rather than growing
    // for the rest of the chase.
    if (m_surgeAngle < mgbc_player::kSurgeEnd) m_surgeAngle = std::min(m_surgeAngle + 51, mgbc_player::kSurgeEnd);
    // The angle grows by 51 a frame and reaches 4096 after 81 frames. Until then the surge adds a
    // rising share, up to about 38 percent (the sine of 22.5 degrees), and then stops at once.
    if (m_surgeAngle < mgbc_player::kSurgeEnd) a += vqd::angle16_sin(m_surgeAngle) * a;
    int32_t turn = 0;
    if (std::fabs(s) > mgbc_player::kStickDeadZone) {
        // The lean builds up against the stick's sign: at s = 0.5 it moves by 0.005 a frame and
        // meets its limit of 0.15 after 30 frames. Letting go resets it to 0.
        m_lean = std::fmax(-0.15f, std::fmin(0.15f, m_lean - s * 0.01f));
        if (a > 0.0f) {
            turn = static_cast<int32_t>((m_lean * r - s * 0.05f) * kBcDegreesToAngle);
        } else {
            turn = static_cast<int32_t>(s * -0.05f * kBcDegreesToAngle);
            a = 0.001f;
        }
    } else {
        m_lean = 0.0f;
    }
    if ((m_playerFlags & kBcPlayerCoasting) != 0) {
        // One 120th is taken off each frame, so the throttle falls from 0.5 to 0 in about 60
        // frames.
        m_throttle = std::fmax(m_throttle - 0.008333334f, 0.0f);
    } else {
        m_throttle = 0.5f;
    }
    m_acceleration = a * m_throttle;
    m_turnInput = turn;
}

int32_t CMgBcBoatPlayer::ReadButtons(CSIXAXISListener* listener) {
    // The buttons as menus read them (the repeat word while menus repeat), masked by the slot's enable mask.
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    const uint32_t pressed = PadTestButtons(pad, kBcButtonAttack | kBcButtonBoost);
    const int32_t m = CurrentMotion();
    // Attack wins over boost when both are pressed. A press outside an aiming motion is dropped,
    // not kept for later, and blocks the boost in that frame.
    if ((pressed & kBcButtonAttack) != 0) {
        if (m_rider != nullptr && mgbc_player::IsAimMotion(m)) {
            m_playerFlags |= kBcPlayerAttack;
            return 1;
        }
        return 0;
    }
    // A running boost cannot be renewed; the timer has to reach 0 in Update first.
    if (m_boostTimer != 0) return 0;
    if ((pressed & kBcButtonBoost) == 0 || m_rider == nullptr || !(mgbc_player::IsAimMotion(m) || m == kBcMotionDrive))
        return 0;
    m_playerFlags |= kBcPlayerBoost;
    m_boostTimer = kBcBoostFrames;
    m_surgeAngle = 0;
    if (m_speed > m_normalMaxSpeed * 0.5f) mgbc_player::PlayAt(mgbc_player::kCueBoostWhoosh, m_position);
    mgbc_player::PlayAt(mgbc_player::kCueBoostVoice, m_position);
    return 2;
}

void CMgBcBoatPlayer::Update(const BcRoute* route) {
    CMgBcBoatBase::Update(route);
    if (m_boostTimer > 0) {
        m_maxSpeed = m_boostMaxSpeed;
        // The drag value is 1.0 until 39 frames are left, and 0.95 for those.
        m_drag = m_boostTimer >= 40 ? 1.0f : 0.95f;
        --m_boostTimer;
    } else {
        m_maxSpeed = m_normalMaxSpeed;
        m_drag = 0.983f;
    }
    UpdateRiderMotion();
    if (snd_cue::IsPlaying(&m_voice)) snd_cue::SetPosition(m_voice, m_position);
}

void CMgBcBoatPlayer::PlayVoice() {
    // One voice at a time: a new one starts only when the handle is no longer playing.
    if (!snd_cue::IsPlaying(&m_voice))
        snd_cue::PlayAtPosition(mgbc_player::kCueAimVoice, m_position, &m_voice, 0, kBcSoundCategory);
}

void CMgBcBoatPlayer::UpdateRiderMotion() {
    using namespace mgbc_player;
    if (m_rider == nullptr) return;
    const int32_t m = CurrentMotion();
    const int32_t side = SideOf(GetAimSide());
    // Lies between 0 and 2, so a test for below 0.5 succeeds about a quarter of the time and one
    // for below 0.3 about 15 percent.
    const float d = 2.0f * float(Random15()) / 32767.0f;
    const bool ended = MotionEnded();
    if (m == kBcMotionDrive) {
        // The bank picks the frame of the driving motion: 0 gives frame 90, 8192 gives 45, and
        // 16384 or more gives 0; negative banks run up to 180.
        float lean = -float(m_bank) / 16384.0f;
        lean = std::fmax(-1.0f, std::fmin(1.0f, lean));
        m_rider->SetMotionFrame(90.0f * (1.0f + lean));
    }
    uint32_t& f = m_playerFlags;
    // The order of the blocks is the priority: race end, boost, running hit, new hit, attack, aim,
    // return to driving. Each block that applies returns, so the lower ones wait.
    if ((f & kBcPlayerRaceOver) != 0) {
        if (m == kFinish) {
            if (ended) SetMotion(kFinishHold);
        } else if (m != kFinishHold) {
            SetMotion(kFinish);
        }
        return;
    }
    // The boost bits pile up as the motions 6924, 6922 and 6923 follow one another, each waiting
    // for the last to end. Clearing all three together at the end lets the other blocks run again.
    if ((f & (kBcPlayerBoost | kBcPlayerBoost2 | kBcPlayerBoost3)) != 0) {
        if ((f & kBcPlayerBoost3) != 0) {
            if (m == kBoost3 && ended) {
                SetMotion(kBcMotionDrive);
                f &= ~(kBcPlayerBoost | kBcPlayerBoost2 | kBcPlayerBoost3);
            }
        } else if ((f & kBcPlayerBoost2) != 0) {
            if (m == kBoost2 && ended) {
                SetMotion(kBoost3);
                f |= kBcPlayerBoost3;
            }
        } else if (m == kBoostStart) {
            if (ended) {
                SetMotion(kBoost2);
                f |= kBcPlayerBoost2;
            }
        } else {
            SetMotion(kBoostStart);
        }
        return;
    }
    if (IsHitMotion(m)) {
        if (ended) SetMotion(kBcMotionDrive);
        return;
    }
    if ((f & kBcPlayerHit6703) != 0) {
        SetMotion(d < 0.5f ? kHitA : kHitB);
        // A hit also discards a pending attack, so the rider does not strike right after reeling.
        f &= ~(kBcPlayerAttack | kBcPlayerHit6705 | kBcPlayerHit6703);
        return;
    }
    if ((f & kBcPlayerHit6705) != 0) {
        SetMotion(kHitStand);
        f &= ~(kBcPlayerAttack | kBcPlayerHit6705 | kBcPlayerHit6703);
        return;
    }
    if ((f & kBcPlayerAttack) != 0) {
        SetMotion(kAttack[side]);
        f &= ~kBcPlayerAttack;
        // The shout is left out while another voice is playing; the swing sound is not.
        if (!snd_cue::IsPlaying(&m_voice) && d < 0.5f) PlayAt(kCueAttackVoice, m_position);
        PlayAt(kCueAttackSwing, m_position);
        return;
    }
    if (IsInAimRange()) {
        if (m == kAim[side]) return;
        // A strike or an entry plays to its end before the rider settles into aiming.
        if ((m >= 6676 && m <= 6678) || m == kEnter[side]) {
            if (ended) SetMotion(kAim[side]);
        } else if (m == kBcMotionDrive) {
            SetMotion(kEnter[side]);
            PlayAt(kCueAimEnter, m_position);
            // The bit flips on each entry, so only every second one can speak, and then with a
            // chance of about 15 percent.
            f ^= kBcPlayerAimVoice;
            if ((f & kBcPlayerAimVoice) != 0 && d < 0.3f) PlayVoice();
        } else {
            SetMotion(kAim[side]);
        }
        return;
    }
    if (m == kBcMotionDrive) return;
    // Out of range, a strike is finished before the leaving motion; aiming or entering is cut
    // short at once.
    if (m == kAttack[side]) {
        if (ended) SetMotion(kLeave[side]);
    } else if (m == kLeave[side]) {
        if (ended) SetMotion(kBcMotionDrive);
    } else {
        SetMotion(kLeave[side]);
    }
}

// Returns true even if the rider is boosting or already reeling: those motions only suppress the
// new reaction, so EnemyAttack still takes the hit points.
bool CMgBcBoatPlayer::TakeHit() {
    const int32_t m = CurrentMotion();
    if (m_rider != nullptr && !mgbc_player::IsHitMotion(m) && !mgbc_player::IsBoostMotion(m))
        m_playerFlags |= m == mgbc_player::kStand ? kBcPlayerHit6705 : kBcPlayerHit6703;
    float world[4];
    // Fills world with the chosen bow point, which the hit sound then uses, so it must come first.
    SpawnHitEffectRandom(kBcPlayerHitEffect, mgbc_player::kBowPoints, 4, world);
    mgbc_player::PlayAt(mgbc_player::kCueHit, world);
    mgbc_player::PlayAt(mgbc_player::kCueHurtVoice, m_position);
    RequestPadVibration(3, 2, 1, 0, 0);
    return true;
}

// Covers the reaction only; ResolveContacts changes the hit points itself. Unlike TakeHit, it
// raises the same hit bit whatever motion the rider was in, and spawns no effect.
void CMgBcBoatPlayer::OnObstacleDamage() {
    const int32_t m = CurrentMotion();
    if (m_rider != nullptr && !mgbc_player::IsHitMotion(m) && !mgbc_player::IsBoostMotion(m))
        m_playerFlags |= kBcPlayerHit6703;
    mgbc_player::PlayAt(mgbc_player::kCueHurtVoice, m_position);
    RequestPadVibration(7, 2, 1, 0, 0);
}
