// The fighter's state machine and its per-frame steps.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/human_draw.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_hits.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/kind_key.h"
#include "src/effect/human_talk_emotion.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_manager.h"
#include "src/motion/fighter_motion.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/motion_manager.h"
#include "src/onigokko/chase_event.h"

namespace {
namespace fighter_step {

constexpr int8_t kComputedPosture = 16;
constexpr int8_t kPostureTable[kFighterStateCount] = {0,  0,  16, 6,  16, 2,  16, 16, 13, 4,  10, 5,  11,
                                                      13, 13, 14, 15, 4,  10, 12, 6,  13, 13, 16, 13, 13};

constexpr int32_t kStateThrown = 12;
constexpr int32_t kCounterWallPhase = 11;  // the counter grab phase whose wall damage goes unreported
constexpr uint16_t kHazardDamage = 100;
constexpr float kHazardReachSlack = 0.25f;  // squared units beyond the radius that still count as within

// sceneFlags: 31 the battle start is still to come, 30 a scene plays, 29 an event motion is chosen, 28 the
// fighter has had its start, 27 no event motion, 25 the scenes are over for this fighter.
constexpr uint32_t kSceneStartPending = 1u << 31;
constexpr uint32_t kScenePlaying = 1u << 30;
constexpr uint32_t kSceneEventMotion = 1u << 29;
constexpr uint32_t kSceneStarted = 1u << 28;
constexpr uint32_t kSceneNoEventMotion = 1u << 27;
constexpr uint32_t kSceneDone = 1u << 25;
constexpr uint32_t kStateFlagEnemySceneEnd = 1u << 11;
constexpr int32_t kFirstEventMissionNumber = 10000;
constexpr int32_t kEntryNeutralScene = 0;
constexpr int32_t kEntryEventMotion = 5;
constexpr int32_t kEntrySceneEnd = 6;

int32_t CurrentMissionNumber() {
    const CMission* m = GetCurrentMission();
    return m != nullptr ? m->m_number : 0;
}

bool IsValidRequest(int32_t s) { return s >= 0 && s <= kFighterStateNone; }

bool InMissionBattle() { return g_pMissionManager == nullptr || IsMissionFlagBit30() != 0; }

float EnemyStrain(const Fighter& f) {
    const int32_t held = f.GetHeldKind();
    if (held == 2 || held == 4 || held == 8 || held == 10 || held == 17 || held == 18 || f.GetState() >= 2) return 0.0f;
    const int32_t max = f.GetMaxHealth();
    if (max <= 0) return 0.0f;
    const float lost = 1.0f - float(f.GetHealth()) / float(max);
    return std::min(0.5f, std::max(0.0f, (lost - 0.1f) / 0.9f));
}

}  // namespace fighter_step
}  // namespace

#define ZELK_STATE_OPS(Name) &Fighter::Name##Think, &Fighter::Name##Enter, &Fighter::Name##Update, &Fighter::Name##LateUpdate
namespace {
namespace fighter_step {
// All four operations of every state in state order; the four dispatch tables are cut from it.
const Fighter::StateOp kAllOps[kFighterStateCount][4] = {
    {&Fighter::NeutralThink, &Fighter::NeutralEnter, &Fighter::UpdateMotionState, &Fighter::NeutralLateUpdate},
    {ZELK_STATE_OPS(Run)},          {ZELK_STATE_OPS(Attack)},      {ZELK_STATE_OPS(Damage)},
    {ZELK_STATE_OPS(Down)},         {ZELK_STATE_OPS(Step)},        {ZELK_STATE_OPS(GetUp)},
    {ZELK_STATE_OPS(Stance)},       {ZELK_STATE_OPS(PickUp)},      {ZELK_STATE_OPS(Hold)},
    {ZELK_STATE_OPS(Held)},         {ZELK_STATE_OPS(Throw)},       {ZELK_STATE_OPS(Thrown)},
    {ZELK_STATE_OPS(Fall)},         {ZELK_STATE_OPS(StyleChange)}, {ZELK_STATE_OPS(HeatAction)},
    {ZELK_STATE_OPS(HeatPartner)},  {ZELK_STATE_OPS(GrabHoldPost)}, {ZELK_STATE_OPS(GrabHeldPost)},
    {ZELK_STATE_OPS(Guard)},        {ZELK_STATE_OPS(Stun)},        {ZELK_STATE_OPS(Jump)},
    {ZELK_STATE_OPS(Wait)},         {ZELK_STATE_OPS(Special)},     {ZELK_STATE_OPS(Scripted)},
    {ZELK_STATE_OPS(GrabAttempt)},
};
}  // namespace fighter_step
}  // namespace
#undef ZELK_STATE_OPS

#define ZELK_STATE_COLUMN(c)                                                                                          \
    {fighter_step::kAllOps[0][c],  fighter_step::kAllOps[1][c],  fighter_step::kAllOps[2][c],                         \
     fighter_step::kAllOps[3][c],  fighter_step::kAllOps[4][c],  fighter_step::kAllOps[5][c],                         \
     fighter_step::kAllOps[6][c],  fighter_step::kAllOps[7][c],  fighter_step::kAllOps[8][c],                         \
     fighter_step::kAllOps[9][c],  fighter_step::kAllOps[10][c], fighter_step::kAllOps[11][c],                        \
     fighter_step::kAllOps[12][c], fighter_step::kAllOps[13][c], fighter_step::kAllOps[14][c],                        \
     fighter_step::kAllOps[15][c], fighter_step::kAllOps[16][c], fighter_step::kAllOps[17][c],                        \
     fighter_step::kAllOps[18][c], fighter_step::kAllOps[19][c], fighter_step::kAllOps[20][c],                        \
     fighter_step::kAllOps[21][c], fighter_step::kAllOps[22][c], fighter_step::kAllOps[23][c],                        \
     fighter_step::kAllOps[24][c], fighter_step::kAllOps[25][c]}
const Fighter::StateOp Fighter::kThinkOps[kFighterStateCount] = ZELK_STATE_COLUMN(0);
const Fighter::StateOp Fighter::kEnterOps[kFighterStateCount] = ZELK_STATE_COLUMN(1);
const Fighter::StateOp Fighter::kUpdateOps[kFighterStateCount] = ZELK_STATE_COLUMN(2);
const Fighter::StateOp Fighter::kLateUpdateOps[kFighterStateCount] = ZELK_STATE_COLUMN(3);
#undef ZELK_STATE_COLUMN

int32_t Fighter::ComputePosture() const {
    if (state < 0 || state >= kFighterStateCount) return 13;
    const int32_t p = fighter_step::kPostureTable[state];
    if (p != fighter_step::kComputedPosture) return p;
    switch (state) {
        case 2: return fightMotion.motionId == kAttackPostureMotion ? 13 : 3;
        case 4: return phase <= 1 ? 7 : phase == 8 ? 13 : 8;
        case 6: return phase != 0 ? 9 : 8;
        case 7: return phase == 4 ? 3 : 1;
        default: return 13;
    }
}

int32_t Fighter::IsInState15Or16() const {
    for (int32_t s : {state, requestedState, queuedState})
        if (s == kStateHeatAction || s == kStateHeatPartner) return 1;
    return 0;
}

void Fighter::ReactToBrush(const EntityVec4&, uint32_t bearing, float, int32_t) {
    const int32_t signedBearing = int16_t(uint16_t(bearing & 0xFFFF));
    brushSide = signedBearing >= -4095 && signedBearing <= 4095 ? 0 : (signedBearing < 0 ? 1 : 2);
    brushed = 1;
}

void Fighter::ReturnToNeutral(int32_t entryMode) {
    if (stateLocked) return;
    neutralEntryMode = entryMode == 3 && !IsChasing() ? 1 : entryMode;
    requestedState = kStateNeutral;
    stateFlags &= ~((1u << 2) | kStateFlagGrab18 | kStateFlagGrab19 | (1u << 26));
    // The lock keeps a dodge from following a dodge; leaving any other state ends it.
    if (state != kStateStep) {
        stepLock = 0;
        state5Byte = 0;
    }
    ClearInputHistory();
}

void Fighter::ReleaseGrab(int32_t kind) {
    if (manager != nullptr && grabPartnerSlot != kNoSlot) {
        if (Fighter* partner = manager->GetFighter(grabPartnerSlot)) {
            partner->grabPartnerSlot = kNoSlot;
            partner->stateFlags &= ~(kStateFlagGrab18 | kStateFlagGrab19);
            // A partner that played its half on this fighter's motion plays on its own again.
            if (m_motion != nullptr && partner->m_motion != nullptr && partner->m_motion->leader == m_motion)
                partner->ResetMotionLink();
            if (kind == 2) partner->ReturnToNeutral(0);
        }
    }
    stateFlags &= ~(kStateFlagGrab18 | kStateFlagGrab19);
    grabValue = 0;
    grabPartnerSlot = kNoSlot;
    ResetMotionLink();
}

float Fighter::GetTimeScale() const {
    return g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(kFighterTimeGroup) : 1.0f;
}

void Fighter::BeginFrame() {
    posture = ComputePosture();
    inputWindow = 30;
    // The motion plays at the time scale of the fighter's time group. A running heat action that slows the
    // world plays its fighters at four times the scale while its own play speed runs, and stops them when
    // either is 0.
    {
        const float scale = GetTimeScale();
        float speed = scale;
        if (IsHActActive() && scale != 1.0f) {
            const CActionHActManager* hact = GetHActManager();
            const CHActPlayData* play = hact != nullptr ? hact->GetPlayData() : nullptr;
            speed = scale != 0.0f && play != nullptr && play->speed != 0.0f ? scale * 4.0f : 0.0f;
        }
        fightMotion.speed = aiMotion.speedFactor = readBackSpeed = speed;
        if (FighterMotion* fm = GetFighterMotion()) fm->SetSpeed(speed);
    }
    frameAttackWord = 0xFFFF;
    frameReaction = 0xFFFF;
    hitMaskAttack = hitMaskThrow = hitMaskWeapon = hitMaskObject = 0;
    hitMaskGrab = 0;
    pendingDamage = 0;
    std::memset(hitObjects, 0, sizeof hitObjects);
    targetSlot = kNoSlot;
    if (lockOnSlot != kNoSlot && (manager == nullptr || manager->GetFighter(lockOnSlot) == nullptr)) lockOnSlot = kNoSlot;
    stateFlags &= ~kStateFlagSceneEnd;
    if (!(sceneFlags & fighter_step::kSceneDone) && IsDrawReady() && !IsDead()) {
        StartBattleScene();
        EndBattleScene();
    }
    if ((controlFlags & (1u << 30)) && HasSkill(47) && (inputRecord.pressed & (1u << 4)))
        controlFlags = (controlFlags & ~(1u << 30)) | (1u << 31);
    if (damageCooldown > 0) --damageCooldown;
    if (heatCooldown > 0) --heatCooldown;
    // The frozen bit follows the world's freeze question.
    if (IsFighterWorldFrozen())
        stateFlags |= kStateFlagFrozen;
    else
        stateFlags &= ~kStateFlagFrozen;
    contactWord = 0;
    OnBattleEventFlags();
    if (afterAttackTimer > 0 && --afterAttackTimer == 0) lastAttackMotion = 0;
    if (stateFlags & kStateFlagDeferred23) {
        // The deferred turn: a bump-kind special action whose variant is the turn's direction.
        stateFlags &= ~kStateFlagDeferred23;
        RequestSpecialAction(0, deferredArgument, 0);
    }
    if (controlFlags & (1u << 28)) {
        spawnRecord.flags |= 1u << 25;
        controlFlags &= ~(1u << 28);
    }
}

// A scene that starts while the battle runs (or the scene an event motion waited for, once it is over)
// takes the fighter back to neutral: into its event motion when it has one, else standing, with no event
// motion left for the battle start.
void Fighter::StartBattleScene() {
    using namespace fighter_step;
    const bool sceneBegins = IsBattleSceneRunning() != 0 && !(sceneFlags & kScenePlaying);
    const bool eventSceneOver = (sceneFlags & kSceneEventMotion) && GetBattleSceneSecondValue() == 0;
    if (!sceneBegins && !eventSceneOver) return;
    stateFlags |= kStateFlagReenter;
    sceneFlags = (sceneFlags & ~kSceneEventMotion) | kScenePlaying;
    if (eventMotion != 0) {
        fightMotion.Play(eventMotion);
        ReturnToNeutral(kEntryEventMotion);
    } else {
        ReturnToNeutral(kEntryNeutralScene);
        sceneFlags |= kSceneNoEventMotion;
    }
    sceneFlags |= kSceneStarted;
}

// The battle start: once the fighter is drawn and the world runs on (the manager unlocked, the game not
// paused), it plays the event motion chosen at set-up or, failing that, its battle-start motion, and comes
// back to neutral from it. Event missions (numbered from 10,000) and a fighter that has had its start play
// none; one without an event motion then stays as it is.
void Fighter::EndBattleScene() {
    using namespace fighter_step;
    if (!(sceneFlags & kSceneStartPending) || IsFighterManagerLocked() || IsPausedPassRunning()) return;
    stateFlags |= kStateFlagReenter;
    sceneFlags &= ~(kScenePlaying | kSceneStartPending);
    if (sceneFlags & kSceneEventMotion) {
        fightMotion.Play(eventMotion);
        ReturnToNeutral(kEntryEventMotion);
    } else {
        const bool none = CurrentMissionNumber() >= kFirstEventMissionNumber || (sceneFlags & kSceneStarted);
        const int32_t motion = none ? 0 : GetEventMotionDefault();
        if (motion != 0) {
            fightMotion.Play(motion);
            ReturnToNeutral(kEntryEventMotion);
        } else if (sceneFlags & kSceneNoEventMotion) {
            stateFlags &= ~kStateFlagReenter;
        } else {
            ReturnToNeutral(kEntrySceneEnd);
            if (IsEnemy()) stateFlags |= kStateFlagEnemySceneEnd;
        }
    }
    sceneFlags |= kSceneStarted | kSceneDone;
    stateFlags |= kStateFlagSceneEnd;
}

// The motion a fighter starts its battle with, chosen at set-up: in mission battles the spawn record's named
// motion while a scene runs; else, while the world is held (the manager locked or the game paused) during a
// scene or in an event mission, its battle-start motion.
void Fighter::ChooseEventMotion() {
    using namespace fighter_step;
    int32_t motion = 0;
    if (InMissionBattle()) {
        char name[sizeof spawnRecord.eventMotionName + 1] = {};
        std::memcpy(name, spawnRecord.eventMotionName, sizeof spawnRecord.eventMotionName);
        const MotionManager* mm = MotionManager::Get();
        const CFileMotionSet* sets = mm != nullptr ? mm->GetActionSetFile() : nullptr;
        if (sets != nullptr && name[0] != 0) motion = sets->FindByName(name);
    }
    if ((spawnRecord.flags & (1u << 25)) || GetBattleSceneSecondValue() == 0) motion = 0;
    const bool held = IsFighterManagerLocked() || IsPausedPassRunning();
    if (motion == 0 && held && IsBattleSceneRunning() != 0) motion = GetEventMotionDefault();
    if (motion == 0 && held && CurrentMissionNumber() >= kFirstEventMissionNumber) motion = GetEventMotionDefault();
    if (spawnRecord.flags & (1u << 30)) motion = 0;
    eventMotion = motion;
    sceneFlags |= motion != 0 ? kSceneEventMotion : kSceneNoEventMotion;
}

void Fighter::UpdateThink() {
    if (stateFlags & (kStateFlagNew | kStateFlagFrozen)) return;
    if (ShouldRetire()) {
        ReleaseGrab(2);
        grabByte = kNoSlot;
        grabValue = 0;
        grabWord = 0;
        ClearInputHistory();
        inputRecord = FighterInputRecord{};
        stateFlags |= kStateFlagFrozen;
        return;
    }
    UpdateChaseInput();
    const bool escapeOrPursuit = IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0;
    if (GetCurrentMission() != nullptr && IsMissionFlagBit31() != 0 && !escapeOrPursuit) return;
    UpdateHeldWeaponAttack();
    if (requestedState != state || queuedState != kFighterStateNone || (stateFlags & kStateFlagReenter)) return;
    if (state < 0 || state >= kFighterStateCount) return;
    if ((IsChasing() || escapeOrPursuit) && state != kStateDamage && state != kStateSpecial) return;
    (this->*kThinkOps[state])();
}

// Closing the stance ends what the stance started. Entering it starts no effect of its own, so there is
// nothing to end here; the step stays so that leaving the stance and its counter keep their closing point.
void Fighter::CloseStance(float /*frames*/) {}

void Fighter::RunStateLoop() {
    for (int32_t pass = 1;; ++pass) {
        if (!fighter_step::IsValidRequest(requestedState)) requestedState = state;  // no such state
        if (!fighter_step::IsValidRequest(queuedState)) queuedState = kFighterStateNone;
        const bool pending =
            requestedState != state || queuedState != kFighterStateNone || (stateFlags & kStateFlagReenter);
        if (pending && pass > kStateLoopPassLimit) {
            // A loop that does not settle: the request is dropped and the frame goes on.
            ClearInputHistory();
            inputRecord = FighterInputRecord{};
            requestedState = state;
            queuedState = kFighterStateNone;
            stateFlags &= ~kStateFlagReenter;
            return;
        }
        if (pending) {
            previousState = state;
            if (requestedState == state && queuedState != kFighterStateNone) {
                state = requestedState = queuedState;
                queuedState = kFighterStateNone;
            } else {
                state = requestedState;
            }
            stateFlags &= ~kStateFlagReenter;
            if (previousState == kStateStance) CloseStance(kStanceCloseOnLeave);
            if (state >= 0 && state < kFighterStateCount) (this->*kEnterOps[state])();
            continue;
        }
        if (state < 0 || state >= kFighterStateCount) return;
        (this->*kUpdateOps[state])();
        if (requestedState == state && queuedState == kFighterStateNone && !(stateFlags & kStateFlagReenter)) return;
    }
}

void Fighter::UpdateStateChange() {
    if (battleFlags & (1u << 27)) RefreshHand0();
    UpdateAttachments();
    // The swing memory (fighters and objects already struck) lasts while the attack window is open: any
    // frame outside it starts the next swing afresh, so a later window of the same motion strikes again.
    if (!IsHActActive() && GetAttackPhase() != 2) {
        hitThisSwing = 0;
        std::memset(swingObjects, 0, sizeof swingObjects);
    }
    controlFlags &= ~(1u << 27);
    // The motion that dealt damage is remembered only while it plays.
    if (dealtMotion != 0 && dealtMotion != uint32_t(fightMotion.motionId)) dealtMotion = 0;
    if (state != kStateAttack) {
        const int32_t target = ChooseTarget();
        lockOnSlot = target >= 0 && target < kFighterSlots ? uint8_t(target) : kNoSlot;
        Fighter* t = manager != nullptr ? manager->GetFighter(lockOnSlot) : nullptr;
        if (t != nullptr && t->kind == 29) lockOnSlot = kNoSlot;
    }
    RunStateLoop();
    // A hurt enemy shows it: the motion's exhaustion overlay follows the health it has lost, but not while it
    // attacks or worse, nor with the heavy held kinds whose poses the overlay would spoil.
    if (role == kRoleEnemy)
        if (FighterMotion* fm = GetFighterMotion()) fm->ReservedHook(fighter_step::EnemyStrain(*this));
    struckPoints = 0;
    damageFlags = 0;
    frameReaction = 0xFFFF;
    if (hitCount != 0 && state != kStateDamage && state != kStateDown) {
        damageTotal = 0;
        hitCount = 0;
    }
    if (stateFlags & kStateFlagTalkEmotion) {
        if ((kind == 38 || kind == 160) && state != kStateAttack) {
            m_arms.Drop(HumanArmsSlots::kBothHands, 1);
            stateFlags &= ~kStateFlagTalkEmotion;
        } else if (kind != 38 && kind != 160 && state != kStateSpecial) {
            // The talk prop goes: the guard's prop back to the object owner, any other let go.
            const reactive_object* carried = GetCarriedObject();
            uint8_t guardProp[16];
            MakeUpperNameKey16("ACQEB0612", guardProp);
            const bool toOwner = carried != nullptr && std::memcmp(carried->params.key, guardProp, 16) == 0;
            ReleaseCarriedObject(toOwner ? 1 : 0, 0, 0);
            if (auto* talk = dynamic_cast<HumanTalkEmotion*>(FindModuleByName(kHumanTalkEmotionName))) talk->SetTalkProp(0);
            stateFlags &= ~kStateFlagTalkEmotion;
        }
    }
    if (stateFlags & kStateFlagCarriedRelease) {
        const int32_t p = ComputePosture();
        if (p == 6 || p == 7 || p == 8 || p == 10 || p == 11 || p == 13) FlushCarriedRelease(0, 0, 0);
    }
}

void Fighter::QueueHit(Fighter* attacker, uint16_t damage, float power, uint16_t hitKind, const float* point) {
    if (IsDamageSuspended() || IsImmortalNow()) return;
    queuedHit.attacker = attacker;
    queuedHit.damage = damage;
    queuedHit.kind = hitKind;
    queuedHit.power = power;
    if (point != nullptr) std::memcpy(queuedHit.point, point, sizeof queuedHit.point);
}

// A queued hit takes the whole hit step as a bare-handed blow: credit, near-death effect, the class and
// strength rules and the reaction they choose.
void Fighter::ApplyQueuedHit() {
    if (queuedHit.kind == 0) return;
    if (!IsDamageSuspended() && state != kStateHeatAction && state != kStateHeatPartner) {
        // The reaction is the queued attacker's attack, as for any hit; a touch without an attacker has none,
        // and must not take the word an earlier hit left.
        reactionWord = queuedHit.attacker != nullptr ? queuedHit.attacker->GetAttackWord() : 0;
        ApplyHit(queuedHit.attacker, queuedHit.damage, 0, 0, kHitBareHand, queuedHit.point);
    }
    queuedHit.kind = 0;
}

void Fighter::UpdateState() {
    // The entity's position takes where the motion pass left the fighter.
    EntityVec4 at;
    GetPosition(&at);
    if (GetAttackPhase() == 2)
        guardTimer = kind == 51 && fightMotion.motionId == 5008 ? 10 : 5;
    else if (guardTimer > 0)
        --guardTimer;
    if (state >= 0 && state < kFighterStateCount) (this->*kLateUpdateOps[state])();
    StepTalkChip();
    bool hit = hitMaskAttack != 0 || hitMaskThrow != 0 || hitMaskGrab != 0 || hitMaskWeapon != 0 || hitMaskObject != 0;
    for (uint32_t id : hitObjects) hit = hit || id != 0;
    if (hit) ResolveHits();
    if (IsChasing()) {
        UpdateChaseVelocity();
        UpdatePathNode(false);
        UpdateChaseRoute();
        UpdateChaseMarker();
        UpdateChaseTargetInfo(false);
        // The player's chase control follows it along the chase graph every frame.
        if (IsProtagonist())
            if (IChaserControl* control = GetChaseControl()) {
                control->Update(0);
                control->UpdateMove();
            }
    }
    // Off the ground: the fighter falls, unless a kill, a knock-out or the damage below asks for a reaction of
    // its own, which then replaces the fall request.
    if (IsAirborne(0.8f) && requestedState != kStateFall) RequestFall(TakeFallVariant());
    if (!IsDead()) {
        if (stateFlags & kStateFlagKillRequest) {
            reactionWord = 52;
            damageFlags |= 1u << 6;
            pendingDamage = uint16_t(GetMaxHealth());
            RunHeavyHitReaction(kNoSlot, 100000.0f);
        }
        ApplyQueuedHit();
    }
    ApplyMotionDamage();
    ReportWallHit();
    ApplyHazard();
    if ((stateFlags & kStateFlagKnockOutAtZero) && !IsDead() && GetHealth() == 0) {
        KnockOut();
        pendingDamage = 0;
        delayedDamage = 0;
        ResetMotionLink();
        reactionWord = 0;
        RunHeavyHitReaction(kNoSlot, 100000.0f);
        if (IsGrabbing()) grabWord = 1;
        if (status != nullptr) status->hp = 0;
        status = &ownStatus;
    }
    if (pendingDamage != 0 || delayedDamage != 0) {
        if (delayedDamage != 0) {
            pendingDamage = delayedDamage;
            delayedDamage = 0;
            damageFlags = 32;
        }
        if (!IsDamageSuspended()) ApplyDamage();
        lastHitProperty = 255;
    }
    AfterDamageStep();
    // A redraw request settles the draw's cloth on the new pose.
    if (stateFlags & kStateFlagRedraw) {
        CHumanDraw::ResetCloth(m_humanDraw);
        stateFlags &= ~kStateFlagRedraw;
    }
    const bool locked = IsFighterManagerLocked();
    if (IsEnemy() && !IsChasing() && !IsHActActive() && damageCooldown == 0 && IsLeaving() && leaveCountdown != 0 &&
        !locked && !IsPausedPassRunning()) {
        --leaveCountdown;
        // The last second fades it out: the one-shot alpha is what the next visibility pass draws with (the
        // visibility fade itself climbs back every frame the fighter is in view).
        if (leaveCountdown < 60) {
            m_oneShotAlpha = float(leaveCountdown) / 60.0f;
            m_oneShotAlphaFlag = 1;
        }
        // A leaver whose first module no longer lets it show is gone at once.
        if ((leaveCountdown == 0 || ForwardToModule() == 0) && manager != nullptr) manager->RequestRemoval(slot);
    }
    // An object of kind 26 is held only during the motion that uses it.
    if (!fightMotion.HasProperty(5) && GetHeldKind() == 26) DropHeldObjects();
    if (m_position.z > -70.0f) attributeFlags &= ~(1u << 13);
    UpdateEffects();
    ForwardMotionRequests();
    stateFlags &= ~kStateFlagNew;
}

// Damage that the motion itself carries (its damage window, property 10): credited to the fighter that hit
// this one last, grown by its skills and abilities, else to the fighter whose hit is being reacted to.
void Fighter::ApplyMotionDamage() {
    if (!fightMotion.HasProperty(10) || fightMotion.damageAmount == 0) return;
    float amount = float(fightMotion.damageAmount);
    Fighter* last = manager != nullptr && lastAttackerSlot != kNoSlot ? manager->GetFighter(lastAttackerSlot) : nullptr;
    if (last != nullptr && last->IsDead()) last = nullptr;
    if (last != nullptr) {
        if (last->HasSkill(50)) amount *= 1.2f;
        if (last->HasAbility(44)) amount *= 0.9f;
        const bool held = grabKind == 9 && (grabPhase == 1 || grabPhase == 2 || grabPhase == 3 || grabPhase == 7 ||
                                            grabPhase == 8 || (grabPhase >= 11 && grabPhase <= 13));
        if (last->HasAbility(65) && held) amount *= 1.1f;
    }
    const int32_t damage = RollDodge(int32_t(amount), 0);
    if (damage <= 0) return;
    pendingDamage = uint16_t(std::min(int32_t(pendingDamage) + damage, 0xFFFF));
    if (last != nullptr) {
        last->OnDealtDamage(damage, 27, slot, 1.0f);
        damageFlags = 16;
    } else {
        Fighter* a = manager != nullptr && attackerSlot != kNoSlot ? manager->GetFighter(attackerSlot) : nullptr;
        if (a != nullptr) {
            a->OnDealtDamage(damage, 24, slot, 1.0f);
            hitMaskAttack |= SlotBit(attackerSlot);
        }
        damageFlags = 128;
    }
}

// A thrown fighter's motion damage credited to its thrower is a wall hit, which the manager hears of; the
// player's counter throw, where both hold the counter's wall phase, is not.
void Fighter::ReportWallHit() {
    if (!(damageFlags & (1u << (31 - kHitMotionLast))) || state != fighter_step::kStateThrown || manager == nullptr) return;
    const Fighter* last = lastAttackerSlot != kNoSlot ? manager->GetFighter(lastAttackerSlot) : nullptr;
    auto inCounterWallPhase = [](const Fighter& f) {
        return f.grabKind == kCounterGrabKind && f.grabPhase == fighter_step::kCounterWallPhase;
    };
    if (last != nullptr && last->IsPlayer() && inCounterWallPhase(*this) && inCounterWallPhase(*last)) return;
    manager->NotifyWallHit(slot);
}

// The stage's hazard burns a fighter that lies within its reach: a fixed amount, the motion cut at once and
// the reaction of a fighter hit while down.
void Fighter::ApplyHazard() {
    const FighterHazard* hazard = GetFighterHazard();
    if (hazard == nullptr || IsDead() || state == kStateHeatAction || state == kStateHeatPartner || state == kStateGetUp ||
        !fightMotion.HasProperty(17))
        return;
    EntityVec4 at;
    GetPosition(&at);
    const float dx = at.x - hazard->position[0], dy = at.y - hazard->position[1], dz = at.z - hazard->position[2];
    if (!(hazard->radius * hazard->radius > dx * dx + dy * dy + dz * dz - fighter_step::kHazardReachSlack)) return;
    pendingDamage = fighter_step::kHazardDamage;
    if (m_motion != nullptr) m_motion->ApplyNow();
    if (IsGrabbing()) grabWord = 1;
    RunDownHitReaction(kNoSlot, float(fighter_step::kHazardDamage));
}

void Fighter::RegenerateHealth() {
    if (fighter_step::InMissionBattle() && !IsFighterManagerLocked() && !IsHActActive() && status != nullptr &&
        status->hp < status->maxHp) {
        // Each timer reloads to its period minus the reload frame itself, so the points come every N frames.
        auto tick = [this](uint8_t period) {
            if (regenTimer == 0) {
                regenTimer = uint8_t(period - 1);
                AddHealth(1);
            } else {
                --regenTimer;
            }
        };
        if (HasAbility(59)) {
            tick(2);
        } else {
            const bool idle = IsNeutralMode1() != 0;
            int32_t mode = 0;
            if (HasSkill(68) && idle)
                mode = 2;
            else if ((HasAbility(57) && idle) || HasAbility(58))
                mode = 1;
            else if (HasAbility(22) && idle)
                mode = 4;
            if (mode != 0) {
                tick(mode == 4 ? 60 : 10);
                KeepTimedEffect(mode == 2 ? 3 : 2);
            }
        }
    }
    if (battleFlags & (1u << 26)) battleFlags &= 1u << 27;  // bit 27 comes from the record and stays
    SetAttackOverride(0, 0, 0);
}
