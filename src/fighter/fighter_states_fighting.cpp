// The neutral (0) and run (1) states: the neutral think step that starts almost every action, the entry
// into neutral, its locomotion modes, the run state and the requests of the state table.
#include <cmath>

#include "engine/base/angle.h"

#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_hits.h"
#include "src/fighter/fighter_input.h"
#include "src/action/act_arms_dispose.h"
#include "src/fighter/fighter_lines.h"
#include "src/mission/mission_flags.h"
#include "src/motion/fighter_motion.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_module.h"
#include "src/mission/scenario_state.h"
#include "src/reactive_object/reactive_object.h"
#include "src/sixaxis_slot.h"

namespace {
namespace neutral_state {

enum Situation : uint8_t { kNone, kWeapon, kGrab, kTackle, kPickUp, kGrabAttempt };

constexpr uint32_t kSecondWindButtons = 0x0400 | 0x0800;
constexpr uint32_t kSecondWindCue = 65545;
constexpr int32_t kCueCategory = 18;
constexpr uint16_t kActMask = 0x0F0F;

bool Pushed(const Fighter& f) { return f.inputRecord.stickMagnitude > kStickDeadZone; }

constexpr uint32_t kMotionNoRun = 0x40000;   // the playing motion forbids running
constexpr int32_t kHeldReactionMotion = 2777, kAdventureSwitchMotion = 2775;
constexpr uint32_t kPickUpCodeBit = 1u << 1;  // a candidate code that the neutral state picks up

constexpr float kStillSpeed = -1.1920929e-7f;   // the motion still counts as moving forward above this
constexpr float kModuleWalkingSpeed = 0.1f;     // a module walk this fast is still a walk
constexpr int32_t kFastDashFlag = 771;
constexpr uint32_t kStateFlagRandomStart = 1u << 11;
constexpr int32_t kRunFacingTurnStep = 2048;

// The neutral modes that the motion module plays itself in free roam: idle, walk, run and dash.
bool IsModuleLocomotion(int32_t mode) { return mode == 1 || mode == 4 || mode == 5 || mode == 7; }

// Adventure mode: free roam outside mission battles, escape and pursuit missions.
bool InAdventureMode() { return IsMissionFlagBit31() && !IsEscapeMissionActive() && !IsPursuitMissionActive(); }

// The dash button: never in mission battles; outside chases only once the game has opened dashing; a chase
// dashes without it unless its dash value (0xFFF) leaves the choice to the button; then held in modes 0, 7
// and 8, pressed in mode 5.
bool DashButton(const Fighter& f) {
    if (IsMissionFlagBit30()) return false;
    if (!f.IsChasing() && f.dashUnlocked == 0) return false;
    if (f.IsChasing() && f.chaseDashValue != 0xFFF) return true;
    switch (f.neutralMode) {
    case 0: case 7: case 8: return (f.inputRecord.held & kCmdBitGuard) != 0;
    case 5: return (f.inputRecord.pressed & kCmdBitGuard) != 0;
    default: return false;
    }
}

// The run's stop (code 115) with the run's own layer, as a fighter coming to rest plays it.
void PlayRunStop(Fighter& f) {
    const int32_t m = CollectMovesetMotion(f.moveset, 115);
    if (m != 0) f.fightMotion.Play(m);
    f.SetLayerMotion(0);
}

}  // namespace neutral_state
}  // namespace

// ---- requests

void Fighter::RequestRun() {
    phase = uint8_t(neutralEntryMode == 0 || neutralEntryMode == 5 ? 1 : (neutralEntryMode == 1 ? 3 : 0));
    stateFlags &= ~(kStateFlagGrab18 | kStateFlagGrab19);
    requestedState = kStateRun;
}

void Fighter::RequestPickUp(int32_t objectId) {
    pickUpTarget = objectId;
    pickUpMode = 0;
    pickUpExtra = 0;
    requestedState = kStatePickUp;
}

void Fighter::RequestGuard(int32_t guardPhase, int32_t flag) {
    phase = uint8_t(guardPhase);
    phaseB = uint8_t(flag ? 1 : 0);
    requestedState = 19;
}

void Fighter::RequestNeutralMode4(int32_t flag) {
    if (fightMotion.motionId != 0) fightMotion.Play(fightMotion.motionId);
    // The re-applied motion starts from a standstill.
    for (float& v : bodyVelocity) v = 0.0f;
    if (m_motion != nullptr) {
        const float still[4] = {};
        m_motion->SetMoveVector(still);
    }
    if (flag) stateFlags |= 1u << 14;
    stateFlags |= kStateFlagReenter;
    ReturnToNeutral(4);
}

void Fighter::RequestTurn(int32_t angle) {
    if (IsMissionFlagBit30()) return;  // mission battles turn by the stick alone
    if (IsChasing() && (IsImmortalNow() || (IsProtagonist() && HasSkill(79)) || state == kStateDamage || UseHurtMoveset()))
        return;
    if (!IsChaseOpen()) return;
    const int32_t a = int16_t(uint16_t(angle));
    deferredArgument = uint8_t(a < 0 ? 1 : 2);
    // A small turn in a chase is taken straight, unless the chase parameters ask for every turn.
    if (IsChasing() && (a < 0 ? -a : a) <= 4095 && !(chaseParams.GetFlags() & (1u << 2))) deferredArgument = 0;
    stateFlags |= kStateFlagDeferred23;
}

int32_t Fighter::ArePadButtonsHeld(uint32_t mask) const {
    if (inputListener == nullptr || inputListener->m_slot == nullptr || inputListener->m_slot->GetKind() != 1) return 0;
    const PadButtonState& pad = static_cast<CSIXAXISSlot*>(inputListener->m_slot)->m_state;
    return (pad.held & uint32_t(inputListener->m_claim.buttons) & mask) == mask ? 1 : 0;
}

// ---- neutral

bool Fighter::FindNeutralPickUp() {
    pickUpCandidate = -1;
    if ((protectFlags & (1u << 24)) || (attributeFlags & (1u << 14))) return false;
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return false;
    ArmsPickupCandidate candidate;
    if (!arms->FindPickupCandidate(&candidate, slot, IsProtagonist(), (attributeFlags >> 24) & 1,
                                   inputMode == 2 ? 1 : 0))
        return false;
    if (!(uint32_t(candidate.code) & neutral_state::kPickUpCodeBit) || candidate.object == nullptr) return false;
    pickUpCandidate = int32_t(candidate.object->GetId());
    return true;
}

bool Fighter::IsDashAllowed() {
    using namespace neutral_state;
    if (noRun || stageAreaNoRun || (fightMotion.motionStatus & kMotionNoRun)) return false;
    // The protagonist does not run into what stands right ahead of it (objects of kind 4 excepted).
    if (IsProtagonist() && !IsChasing() && state != kStateHeatAction && state != kStateHeatPartner) {
        const float ahead[3] = {0.0f, 0.0f, 1.0f};
        if (IsPathBlocked(ahead)) {
            EntityVec4 p;
            GetPosition(&p);
            const float from[4] = {p.x, p.y + 0.75f, p.z, 0.0f};
            const Vec4f turned = RotateVectorY16(Vec4f{0.0f, 0.0f, 1.0f, 0.0f}, GetAngle());
            const float to[4] = {from[0] + turned.x, from[1] + turned.y, from[2] + turned.z, 0.0f};
            if (!IsFighterLineBlocked(from, to, 4)) return false;
        }
    }
    if (InAdventureMode() && (inputRecord.held & kCmdBitStance)) return false;
    return true;
}

void Fighter::RefreshNeutralMotions(bool actionSet) {
    if (m_motion == nullptr) return;
    if (actionSet) m_motion->SetActionSet(moveset);
    // The moveset's own stand, walk, run and dash motions take the action set's places.
    for (int32_t code : {95, 341, 184, 62})
        if (const int32_t m = CollectMovesetMotion(moveset, code); m != 0) m_motion->SetActionSetOverride(code, m);
}

void Fighter::FollowSituationMoveset() {
    using namespace neutral_state;
    if (IsMissionFlagBit30() || movesetLocked) return;
    const bool adventure = InAdventureMode() && adventureOverride == 0;
    if (!adventure && !IsChasing()) return;
    const bool hurt = UseHurtMoveset() != 0;
    const int32_t wanted = hurt ? GetIdleMoveset(1) : GetIdleMoveset(adventure ? 0 : 2);
    if (wanted == moveset) return;
    moveset = wanted;
    SetMovesetHook(moveset);
    RefreshNeutralMotions(true);
    if (neutralMode == 1) {
        fightMotion.Play(hurt ? kHeldReactionMotion : kAdventureSwitchMotion);
        neutralMode = 9;
    } else if (neutralMode == 4 || neutralMode == 5) {
        const int32_t m = CollectMovesetMotion(moveset, neutralMode == 4 ? 341 : 184);
        if (m != 0) fightMotion.Play(m);
    } else if (neutralMode == 7) {
        neutralMode = 5;
        const int32_t m = CollectMovesetMotion(moveset, 184);
        if (m != 0) fightMotion.Play(m);
    }
}

void Fighter::NeutralThink() {
    using namespace neutral_state;
    // Nothing is decided for a body that is not drawn yet.
    if (!IsDrawReady() || (sceneFlags & (1u << 30))) return;
    // 2. An object of kind 26 is not carried into neutral.
    if (GetHeldKind() == 26) DropHeldObjects();
    // 3. The attack mode of attack requests.
    int32_t mode = 0;
    if (state == kStateRun) {
        mode = 1;
    } else if (neutralMode == 0) {
        mode = (inputRecord.held & kCmdBitRun) ? 1 : 0;
    } else if (neutralMode == 7 || neutralMode == 8) {
        mode = 7;
    } else if (neutralMode == 5 && IsNeutralMode5() && dashCounter == 8) {
        mode = 2;
        // A dash whose motion is marked for it trips the fighter, and nothing else is asked of the frame.
        if (IsMotionFlagPlus()) {
            RequestTrip();
            return;
        }
    }
    // 4.-5. The situation.
    const int32_t target = lockOnSlot;
    const int32_t heat = CanStartHeatAction();
    const bool holding = GetHeldKind() != 0;
    const bool runHeld = (inputRecord.held & kCmdBitRun) != 0;
    int32_t grabTarget = -1;
    neutralSituation = kNone;
    if (holding && CanBeGrabbed()) {
        neutralSituation = kWeapon;
    } else if (!(holding && IsProtagonist()) && (grabTarget = FindGrabTarget(0)) >= 0) {
        neutralSituation = kGrab;
    } else if (runHeld && !(holding && IsProtagonist()) && HasSkill(0) && (grabTarget = FindGrabTarget(1)) >= 0) {
        neutralSituation = kTackle;
    } else if (!holding && FindNeutralPickUp()) {
        neutralSituation = kPickUp;
    } else if (!IsProtagonist() && (attributeFlags & (1u << 20)) && IsNeutralMode5() && target != kNoSlot) {
        neutralSituation = kGrabAttempt;
    }
    // 6.
    const bool guardAllowed = CanGuardFromNeutral() != 0;
    if (stepLock > 0) --stepLock;
    if (SkipsNeutralThink()) return;
    // 7.
    const bool banned = (protectFlags & (1u << 23)) || (attributeFlags & ((1u << 5) | (1u << 7)));
    const bool grabUsable = !banned && (manager == nullptr || manager->battleEventIndex != 19);
    // 8. Prompts.
    if (heat) ShowPrompt(3, 35);
    if (neutralSituation == kWeapon) ShowPrompt(0, 28);
    else if (neutralSituation == kGrab || neutralSituation == kTackle || neutralSituation == kGrabAttempt) ShowPrompt(0, 31);
    else if (neutralSituation == kPickUp) ShowPrompt(0, 9);
    // 9. The first matching command decides; tests only look.
    SetPeek(1);
    const int32_t n = inputWindow;
    if (TestCommand(1, n)) {
        if (protectFlags & (1u << 31)) ClearInputHistory();
        else RequestAttack(mode);
    } else if (TestCommand(10, n)) {
        if (heat) StartHeatAction();
        else if (protectFlags & (1u << 30)) ClearInputHistory();
        else RequestAttack(mode);
    } else if (TestCommand(19, n)) {
        if (neutralSituation == kWeapon) {
            RequestAttack(3);
        } else if (neutralSituation == kGrab && grabUsable) {
            const int32_t k = ChooseGrabKind(grabTarget);
            RequestGrabPhase(k, HasGrabPhase1(k) ? 1 : 9, grabTarget);
        } else if (neutralSituation == kTackle && !banned) {
            RequestGrabPhase(60, 11, grabTarget);
        } else if (neutralSituation == kPickUp) {
            RequestPickUp(pickUpCandidate);
        } else if (neutralSituation == kGrabAttempt) {
            requestedState = kStateGrabAttempt;
        } else if ((holding && !(protectFlags & (1u << 20))) ||
                   (neutralSituation != kGrab && neutralSituation != kTackle && !banned)) {
            RequestAttack(mode);
        } else {
            ClearInputHistory();
        }
    } else if (!(protectFlags & (1u << 27)) && TryNeutralStep()) {
    } else if ((inputRecord.held & kCmdBitStance) && !(protectFlags & (1u << 28)) && !(controlFlags & (1u << 30))) {
        StartStanceFromNeutral();
    } else if (guardAllowed && (((inputRecord.held & kCmdBitGuard) && HasPhase1GuardMotion()) || TestCommand(25, n))) {
        RequestGuard(0, 0);
    } else if (runHeld && !(protectFlags & (1u << 29)) && state != kStateRun &&
               (neutralEntryMode != 5 || Pushed(*this) || fightMotion.IsDone())) {
        RequestRun();
    } else {
        HandleStyleInput();
    }
    // 10.
    SetPeek(0);
    // 11. Second wind.
    if (HasSkill(19) && !HasAbility(52) && IsInHeatMode() && GetHealthPercent() <= 19.0f &&
        ArePadButtonsHeld(kSecondWindButtons)) {
        PlayFighterCue(kSecondWindCue, kCueCategory);
        AddHealth(GetMaxHealth() / 10);
        AddHeat(-(int32_t(GetMaxHeat()) + 1));
        StartBattleEffect();
        ++secondWinds;
    }
}

void Fighter::NeutralEnter() {
    comboTable = GetEntryComboTable(0);
    controlFlags &= ~(1u << 31);
    attackFlags &= ~(1u << 29);
    neutralMode = 0;
    walkCounter = dashCounter = dashHoldCounter = stopKind = 0;
    hitCount = 0;
    downKind = 0;
    bounceCount = 0;
    attackerSlot = kNoSlot;
    RefreshNeutralMotions(false);
    const bool afterHeat = previousState == kStateHeatAction || previousState == kStateHeatPartner;
    if (neutralEntryMode == 6 && afterHeat) neutral_state::PlayRunStop(*this);
    if (!afterHeat) UpdateThink();
}

bool Fighter::PlayingMotionForbidsLayers() const {
    // Bit 1 of the second flag byte of the motion's property record; a motion the file does not know
    // takes layers.
    const MotionManager* motions = MotionManager::Get();
    const CFileMotionProperty* file = motions != nullptr ? motions->GetPropertyFile() : nullptr;
    const Motion::MotionRecord* record =
        file != nullptr && fightMotion.motionId != 0 ? file->GetEntry(fightMotion.motionId) : nullptr;
    return record != nullptr && record->has_attributes && (record->attributes[1] & 0x02) != 0;
}

void Fighter::SetLayerMotion(int32_t type) {
    static constexpr int32_t kCodes[8] = {335, 338, 340, 337, 339, 336, 334, 338};
    layerMotionFull = 0;
    // A motion that takes no layer plays alone: whatever layer there was is cleared.
    if (PlayingMotionForbidsLayers()) {
        fightMotion.layerMotion = 0;
        return;
    }
    const int32_t code = type >= 0 && type < 8 ? kCodes[type] : 338;
    // Types 0, 1 and 7 take the fighter's own overrides first (the first one set wins).
    if (type == 0 || type == 1 || type == 7) {
        const int32_t own = idleOverride != 0 ? idleOverride : secondOverride;
        if (own != 0) {
            fightMotion.layerMotion = own;
            return;
        }
    }
    fightMotion.layerMotion = CollectMovesetMotion(moveset, code);
    // The run attack's layer (type 6) moves the whole body, legs included.
    layerMotionFull = type == 6 && fightMotion.layerMotion != 0 ? 1 : 0;
}

void Fighter::UpdateMotionState() {
    using namespace neutral_state;
    if (stateFlags & kStateFlagFrozen) return;
    bool forced = false;
    if (neutralEntryMode == 4) {
        forced = true;
        neutralEntryMode = 0;
    }
    // 2. Settle the entry mode once.
    const int32_t entry = neutralEntryMode;
    if (entry == 1 || entry == 5) {
        const bool act = Pushed(*this) || (inputRecord.pressed & kActMask) != 0 || fightMotion.IsDone();
        if (!act) return;
        if (entry == 5 && fightMotion.IsDone() && !Pushed(*this) && (inputRecord.pressed & kActMask) == 0) {
            PlayRunStop(*this);
            // Settled in place: a new return to neutral would end the quickstep lock the step left behind.
            neutralEntryMode = 1;
            return;
        }
    } else if (entry == 6) {
        PlayRunStop(*this);
        neutralEntryMode = 1;
        return;
    } else if (entry == 3) {
        if (Pushed(*this) && (IsChasing() || (inputRecord.held & kCmdBitGuard))) runFrames = 255;
        else neutralEntryMode = 1;
    } else if (entry == 2 || entry >= 8) {
        return;
    }
    neutralEntryMode = 7;
    // 3. The neutral moveset follows the situation in free roam and chases.
    FollowSituationMoveset();
    // 4. Dashing: the stick far over. The dash button holds the dash (as do modes 7 and 8 and a dash kept up
    // through the entry); the human's auto-run dashes without a hold.
    const bool dashButton = DashButton(*this);
    bool dashing = inputRecord.stickMagnitude > 0.9f && IsDashAllowed();
    // A dash kept up through the entry (a continuation) goes straight back to the dash, as bit 4 asks.
    const bool continuation = entry == 3 && runFrames == 255;
    bool straightToDash = false;
    if (dashing) {
        const bool unheld = autoRun != 0 || (!dashButton && neutralMode != 7 && neutralMode != 8 && !continuation);
        if (!unheld) {
            dashHoldCounter = 5;
            straightToDash = continuation || (stateFlags & (1u << 4)) != 0;
        }
    } else if (dashHoldCounter > 0) {
        --dashHoldCounter;
    }
    if (dashing && dashHoldCounter != 0) {
        const int32_t rel = int16_t(inputRecord.stickAngle);
        dashing = (rel < 0 ? -rel : rel) < 24577;
    }
    // 5. Counters.
    const bool turning = neutralMode == 2 || neutralMode == 3;
    if (dashing && neutralMode != 0) {
        if (dashCounter < 8) ++dashCounter;
    } else if (!turning && dashCounter > 0) {
        --dashCounter;
    }
    if (neutralMode == 4 && Pushed(*this) && !dashing) {
        if (walkCounter < 8) ++walkCounter;
    } else if (!turning && walkCounter > 0) {
        --walkCounter;
    }
    if (neutralMode == 5) {
        if (runFrames < 255) ++runFrames;
    } else {
        runFrames = 0;
    }
    // 6. The next mode.
    const bool pushed = Pushed(*this);
    const int32_t def = dashing ? 5 : 4;
    const int32_t rel = int16_t(inputRecord.stickAngle);
    // Stopping: after a dash the run-stop; in adventure mode only while the motion still moves forward.
    const bool adventure = InAdventureMode() && adventureOverride == 0;
    const int32_t stop = adventure ? (fightMotion.speed > kStillSpeed && dashCounter > 4 ? 6 : 1) : (dashCounter < 5 ? 1 : 6);
    int32_t next = neutralMode;
    switch (neutralMode) {
    // Mode 0 is "just entered": settled without input it becomes idle, so the idle motion takes over.
    case 0: next = pushed ? def : 1; break;
    case 1: next = pushed ? def : 1; break;
    case 2: next = !pushed ? 1 : (rel < -2047 ? 2 : def); break;
    case 3: next = !pushed ? 1 : (rel > 2047 ? 3 : def); break;
    case 4: next = pushed ? def : stop; break;
    case 5:
        if (!pushed) next = stop;
        else if (!dashing) next = 4;
        else if (!dashButton || UseHurtMoveset()) next = 5;
        else next = runFrames >= 17 ? 7 : 5;
        break;
    case 6: case 8: next = pushed ? def : (fightMotion.IsDone() ? 1 : neutralMode); break;
    case 7:
        if (dashing && (!dashButton || UseHurtMoveset())) next = 5;
        else if (pushed) next = dashing ? 7 : 4;
        else next = 8;
        break;
    case 9: next = pushed ? def : (fightMotion.IsDone() ? 1 : 9); break;
    default: next = 1; break;
    }
    if (straightToDash) next = 7;
    MotionModule* walker = adventure ? GetMotionModule() : nullptr;
    // An AI enemy in a chase outside free roam plays its motions itself but runs through its motion module.
    MotionModule* chaseRunner = !adventure && IsChasing() && IsEnemy() && inputMode == 1 ? GetMotionModule() : nullptr;
    bool played = false;
    // 7. The mode's motion.
    if (next != neutralMode || forced) {
        int32_t m = 0;
        switch (next) {
        case 1:
            m = CollectMovesetMotion(moveset, 95);
            if (m == 0) m = CollectMovesetMotion(moveset, 220);
            if (!forced && m == fightMotion.motionId) m = 0;
            break;
        case 2:
        case 3: {
            // Turning on the spot: after a dash (without its hold) the stop turn of the stop kind, else the
            // turn of a long or a short walk.
            const bool afterDash = dashCounter >= 5 && dashHoldCounter == 0;
            const int32_t code = afterDash ? (next == 2 ? (stopKind == 0 ? 195 : 194) : (stopKind == 0 ? 197 : 196))
                                           : (next == 2 ? (walkCounter >= 5 ? 347 : 330) : (walkCounter >= 5 ? 348 : 331));
            m = CollectMovesetMotion(moveset, code);
            break;
        }
        case 4: m = CollectMovesetMotion(moveset, 341); break;
        case 5: {
            // The AI's runs by its directional buttons (bits 8, 10, 11), else the plain run.
            int32_t code = 184;
            if (!IsProtagonist()) {
                const uint16_t held = inputRecord.held;
                if (held & (1u << 8)) code = 79;
                else if (held & (1u << 10)) code = 80;
                else if (held & (1u << 11)) code = 81;
            }
            m = CollectMovesetMotion(moveset, code);
            break;
        }
        case 7: m = CollectMovesetMotion(moveset, 62); break;
        case 9: m = UseHurtMoveset() ? 2777 : 2775; break;
        case 6:
        case 8:
            // The stop after a run or a dash: the recovery motion, or the idle one without it.
            m = GetRecoveryMotion();
            if (m == 0) m = CollectMovesetMotion(moveset, 95);
            if (m == 0) m = CollectMovesetMotion(moveset, 220);
            break;
        default: m = CollectMovesetMotion(moveset, 95); break;
        }
        if (m != 0) {
            // In free roam the motion module walks, runs and idles; other motions are handed to it.
            if (walker == nullptr) {
                fightMotion.Play(m);
                played = true;
            } else if (!IsModuleLocomotion(next)) {
                walker->PushMotion(m, 0);
            }
        }
        if ((next >= 2 && next <= 5) || next == 9) SetLayerMotion(next == 4 ? 1 : (next == 5 || next == 7 ? 0 : 3));
        if (walker != nullptr && next == 1) walker->PushIdle(0, 0);
        neutralMode = next;
    }
    // 8. Free-roam locomotion through the motion module: a walk still under way goes on as a walk, the stick
    // sets the speed (doubled where running is allowed, tripled for the dash of the flag-771 moveset, plain
    // with the stance button held) and turns the module toward the stick heading.
    if (walker != nullptr) {
        if (neutralMode == 1 && !forced && walker->Move().speed >= kModuleWalkingSpeed) neutralMode = 4;
        if (IsModuleLocomotion(neutralMode) && neutralMode != 1) {
            float factor = IsDashAllowed() ? 2.0f : 1.0f;
            if (neutralMode == 7 && CScenarioState::TestNamedFlag(kFastDashFlag, 1)) factor = 3.0f;
            if (inputRecord.held & kCmdBitStance) factor = 1.0f;
            walker->PushStatus(0);
            walker->SetMoveSpeed(inputRecord.stickMagnitude * factor);
            walker->SetMoveRate(0.5f);
        }
        if (rel != 0) walker->TurnClamped(-rel, (rel < 0 ? -rel : rel) / 2 + 1);
        walker->Update();
    }
    // The chasing AI enemy runs at four times the stick toward the stick's heading, its speed taken at once
    // and the turn made in full.
    if (chaseRunner != nullptr) {
        chaseRunner->PushStatus(0);
        chaseRunner->SetMoveSpeed(4.0f * inputRecord.stickMagnitude);
        chaseRunner->SetMoveRate(1.0f);
        chaseRunner->SetTurnThreshold(0x10000);
        chaseRunner->SetTargetHeading(int32_t(uint16_t(GetAngle() - rel)));
        chaseRunner->Update();
    }
    // 9. Turning toward the stick (a motion module turns a free-roaming or chasing AI fighter that has one).
    if (inputRecord.stickAngle != 0 && walker == nullptr && chaseRunner == nullptr) {
        const int32_t a = int16_t(inputRecord.stickAngle);
        const int32_t turn = neutralMode == 4 ? (a >> 2) : (neutralMode == 5 ? (a >> 1) : (neutralMode == 7 ? (a >> 4) : a));
        m_angle = (m_angle - turn) & 0xFFFF;
    }
    // 10. A motion asked to start anywhere in its length (bit 11) starts at a random time.
    if (stateFlags & kStateFlagRandomStart) {
        if (played) fightMotion.randomStart = 1;
        stateFlags &= ~kStateFlagRandomStart;
    }
    stateFlags &= ~(1u << 4);
}

void Fighter::NeutralLateUpdate() {
    const bool moving = neutralMode == 4 || neutralMode == 5 || neutralMode == 7 || dashCounter != 0 || dashHoldCounter != 0;
    if (moving && (stateFlags & (1u << 20))) {
        const bool fast = neutralMode == 7 || dashHoldCounter != 0;
        const bool b21 = (stateFlags & (1u << 21)) != 0;
        RequestSpecialAction(0, fast ? (b21 ? 4 : 0) : (b21 ? 5 : 6), 0);
        for (float& v : bodyVelocity) v = 0.0f;  // the run stops at the wall
        if (m_motion != nullptr) {
            const float zero[4] = {};
            m_motion->SetMoveVector(zero);
        }
    }
}

// ---- run

int32_t Fighter::DirectionalRunCode(int32_t relative) const {
    // Eight directions when the moveset has the diagonal runs, else four (the held bit 7 picks the other four).
    if (CollectMovesetMotion(moveset, 54) != 0) {
        static constexpr int32_t kEight[8] = {53, 54, 56, 51, 49, 50, 55, 52};
        return kEight[((relative + 4096) >> 13) & 7];
    }
    static constexpr int32_t kFour[4] = {53, 56, 49, 55};
    static constexpr int32_t kFourAlt[4] = {233, 235, 232, 234};
    const int32_t q = ((relative + 8192) >> 14) & 3;
    return (inputRecord.held & kCmdBit7) ? kFourAlt[q] : kFour[q];
}

int32_t Fighter::PlayDirectionalRun() {
    using namespace neutral_state;
    const int32_t code = DirectionalRunCode(inputRecord.stickAngle);
    const int32_t m = CollectMovesetMotion(moveset, code);
    if (m != 0 && m != fightMotion.motionId) fightMotion.Play(m);
    phase = 4;
    // Running around the target keeps it in front.
    if (Fighter* target = lockOnSlot < kFighterSlots ? GetFighterBySlot(lockOnSlot) : nullptr; target != nullptr && target != this) {
        EntityVec4 me, at;
        GetPosition(&me);
        target->GetPosition(&at);
        const int32_t toTarget = int16_t(uint16_t(vqd::math_atan2_angle16(at.x - me.x, at.z - me.z) - GetAngle()));
        TurnTo(toTarget, kRunFacingTurnStep);
    }
    // The run's own speed is split along the direction the stick asks for (half of it; an AI's run by how far
    // its stick is pushed, at least half of that).
    if (m != 0 && m_motion != nullptr) {
        float speed = FighterMotion::GetMoveSpeedProperty(m) * GetTimeScale() * 0.5f;
        if (IsEnemy() && inputMode == 1) speed *= inputRecord.stickMagnitude > 0.5f ? inputRecord.stickMagnitude : 0.5f;
        // The stick angle is the facing less the stick's heading: the stick points the other way round.
        const float r = float(-int16_t(inputRecord.stickAngle)) * (6.283185307f / 65536.0f);
        const float d[4] = {speed * std::sin(r), 0.0f, speed * std::cos(r), 0.0f};
        m_motion->AddLocalDisplacement(d);
    }
    return m;
}

void Fighter::RunEnter() {
    if (phase == 3) return;
    static constexpr int32_t kCodes[3] = {117, 116, 115};
    int32_t m = phase <= 2 ? CollectMovesetMotion(moveset, kCodes[phase]) : 0;
    if (m == 0 && phase == 1) m = CollectMovesetMotion(moveset, 116);
    if (m != 0 && m != fightMotion.motionId) fightMotion.Play(m);
    SetLayerMotion(0);
}

bool Fighter::IsRunAttackAllowed(int32_t motion) const {
    // A shooting run attack (property 14) waits while the off hand is ready to fire instead.
    return motion != 0 && !(FighterMotion::FindPropertyRecord(motion, 14) != nullptr && IsOffHandReady());
}

void Fighter::RunThink() {
    if (attackFlags & (1u << 27)) return;
    if (IsRunAttackAllowed(CollectMovesetMotion(moveset, 334))) {
        SetPeek(1);
        const int32_t heavy = TestCommand(10, inputWindow);
        SetPeek(0);
        if (heavy) return;  // the update step takes the press
    }
    NeutralThink();
}

void Fighter::RunUpdate() {
    const bool runHeld = (inputRecord.held & kCmdBitRun) != 0 || (attackFlags & (1u << 27));
    if (runHeld) {
        if ((inputRecord.pressed & kCmdBitHeavy) && !(attackFlags & (1u << 27)) &&
            IsRunAttackAllowed(CollectMovesetMotion(moveset, 334))) {
            SetLayerMotion(6);
            attackFlags |= 1u << 27;
        }
        if (phase == 3 && (attackFlags & (3u << 29)) && !fightMotion.IsDone()) return;
        if (inputRecord.stickMagnitude > kStickDeadZone || (IsEnemy() && inputMode == 1 && inputRecord.stickMagnitude > 0.0f)) {
            PlayDirectionalRun();
        } else if (phase == 4) {
            phase = 1;
            const int32_t m = CollectMovesetMotion(moveset, 116);
            if (m != 0) fightMotion.Play(m);
        }
        return;
    }
    if (phase == 3) {
        ReturnToNeutral(1);
        return;
    }
    const int32_t stopMotion = CollectMovesetMotion(moveset, 115);
    phase = 2;
    if (stopMotion != 0) fightMotion.Play(stopMotion);
    ReturnToNeutral(stopMotion != 0 ? 1 : 0);
}

void Fighter::RunLateUpdate() {
    if ((attackFlags & (1u << 27)) && fightMotion.IsDone()) {
        attackFlags &= ~(1u << 27);
        ClearInputHistory();
        SetLayerMotion((inputRecord.held & kCmdBit7) ? 4 : 1);
    }
    if ((phase == 0 || phase == 3) && fightMotion.IsDone()) {
        const bool fromContinue = phase == 3;
        phase = uint8_t(fromContinue ? 0 : 1);
        const int32_t m = CollectMovesetMotion(moveset, fromContinue ? 117 : 116);
        if (m != 0) fightMotion.Play(m);
    }
}
