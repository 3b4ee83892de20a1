// Chase mode of the fighter: entering and leaving a chase, the chase gauge's use, the path node, route and
// target record, the HUD marker and the chase inputs of the think step.
#include <cmath>
#include <cstdlib>

#include "engine/system/debug_output.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/player_loadout.h"
#include "src/cse/sprite.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/chaser.h"
#include "src/fighter/fighter.h"
#include "src/mission/battle_result.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/motion/fighter_motion.h"
#include "src/motion/human_motion.h"
#include "src/reactive_object/reactive_object.h"
#include "src/onigokko/chase_event.h"
#include "src/entity/translator.h"
#include "src/wanderer/ai_chip_follow.h"

namespace {
namespace fighter_chase {

constexpr uint32_t kChasing = 1u << 31;
constexpr uint32_t kMarkerShown = 1u << 30;
constexpr uint32_t kPursuer = 1u << 28;
constexpr float kSightHeight = 1.15f;
constexpr uint32_t kSightMask = 4;
constexpr int32_t kIntroHeldMode = 29;
constexpr int32_t kIntroHeldFlag = 5;
// Command bits of the input record.
constexpr uint16_t kCmdAttack = 1u << 0;
constexpr uint16_t kCmdHeavy = 1u << 1;
constexpr uint16_t kCmdQuickstep = 1u << 3;
constexpr uint16_t kCmdStance = 1u << 4;
constexpr uint16_t kCmdRun = 1u << 5;
constexpr uint16_t kCmdGuard = 1u << 6;
constexpr uint16_t kCmdStyle = 1u << 9;
constexpr uint16_t kCmdButtons = 0x0F00;
constexpr int32_t kJumpState = 21;
constexpr int32_t kStyleChangeState = 14;
constexpr int32_t kGuardState = 19;
// Heat actions of the chase: 8000 and 8001 start on quickstep while dashing; 31070 and 31080 are used once.
constexpr int32_t kDashHeatA = 8000, kDashHeatB = 8001;
constexpr int32_t kOnceHeatA = 31070, kOnceHeatB = 31080;
// The pick-up throw: object flag 15 marks an object only chasers throw; the prompt (word 0 = 28), the grab
// command that throws and the special action it requests.
constexpr uint32_t kObjNotThrowable = 1u << 15;
constexpr int32_t kThrowPromptWord = 0, kThrowPromptText = 28;
constexpr int32_t kThrowCommand = 19;
constexpr int32_t kThrowSpecial = 5;
// The action-button prompt of a chase heat action (text word 35).
constexpr int32_t kHeatPromptWord = 3, kHeatPromptText = 35;
constexpr int32_t kLedgeJumpKey = 96;
constexpr uint32_t kWeaponStyle = 0x2000;

uint32_t GameFrameCounter() { return g_pActionManager != nullptr ? g_pActionManager->m_unpausedFrameCounter : 0; }

bool IsLive(const Fighter* f) { return f != nullptr && !f->IsDead(); }

// Drops the chase chip: the human's root chip is entered again.
void ReenterRootChip(Fighter* f) {
    AIChipRunner::SetCurrentOwner(f);
    if (dynamic_cast<AIChip_Chaser*>(GetRootAIChip(f)) != nullptr) {
        if (translator* t = f->GetTranslator()) t->Release();
    }
}

bool HasMotionKey(const Fighter* f, int32_t key) {
    return f->m_motion != nullptr && f->m_motion->GetActionSetMotion(key) != 0;
}

int32_t SignedAngle(uint16_t a) { return int32_t(int16_t(a)); }

// The held object the chase inputs act on: hand 0's, else hand 1's.
const reactive_object* HeldChaseObject(const Fighter* f) {
    const reactive_object* object = f->m_arms.GetObjectInHand(0);
    return object != nullptr ? object : f->m_arms.GetObjectInHand(1);
}

}  // namespace fighter_chase
}  // namespace

int32_t Fighter::GetChaserType() const {
    return IsProtagonist() ? GetCurrentProtagonist() : int32_t(spawnRecord.byte97);
}

int32_t Fighter::IsChaseOpen() const {
    return IsChasing() ? int32_t(chaseParams.GetFlags() & kChaserTypeOpen) : 1;
}

int32_t Fighter::CanAct() const {
    // A new action may cut in once the motion's own gate opens (a motion not marked busy, or one past its
    // interruptible point), or once motion part 4 says the current move is over.
    if (fightMotion.IsPartOn(4)) return 1;
    FighterMotion* fm = GetFighterMotion();
    return fm == nullptr || fm->CheckMotionGate() != 0 ? 1 : 0;
}

int32_t Fighter::GetActionObjectId() const {
    // Only the pick-up (special action 6) acts on an object: the reactive objects ask so as not to be taken
    // by two fighters at once.
    constexpr uint32_t kPickUpSpecial = 6;
    return state == kStateSpecial && specialKind == kPickUpSpecial ? int32_t(specialEntity) : -1;
}

void Fighter::RequestChaseSpecial(int32_t specialAction, uint32_t arg, uint32_t arg2) {
    lastChaseRequest = ChaseRequest{1, specialAction, arg, arg2};
    ++chaseRequestCount;
    RequestSpecialAction(specialAction, int32_t(arg), int32_t(arg2));
}

void Fighter::RequestChaseState(int32_t requested, uint32_t arg) {
    lastChaseRequest = ChaseRequest{2, requested, arg, 0};
    ++chaseRequestCount;
    // Each state takes its argument the way its own request does: the guard its phase (flag 0), the run its
    // start phase (chosen by the neutral entry mode, as every run request chooses it), the jump the neutral
    // mode its take-off bytes are read by.
    switch (requested) {
    case fighter_chase::kGuardState:
        RequestGuard(int32_t(arg), 0);
        break;
    case kStateRun:
        RequestRun();
        break;
    case fighter_chase::kJumpState:
        RequestJump(uint8_t(arg));
        break;
    default:
        requestedState = requested;
        break;
    }
}

void Fighter::RequestJump(uint8_t mode) {
    neutralMode = decltype(neutralMode)(mode);
    requestedState = fighter_chase::kJumpState;
}

void RequestChaseReplay(Fighter& f) {
    f.lastChaseRequest = Fighter::ChaseRequest{3, 0, 0, 0};
    ++f.chaseRequestCount;
    f.RequestScriptedMotion(0, f.bodyMotion.code);
}

int32_t ChaseOfferedHeatArchive(Fighter& f) {
    CHActInterfaceFighter* hact = GetHActInterfaceFighter(&f);
    const HActEntry* entry = hact != nullptr && hact->setup != nullptr ? hact->setup->GetPendingEntry() : nullptr;
    return entry != nullptr ? entry->archiveNo : -1;
}

void RemoveChaseHeatArchive(Fighter& f, int32_t archive) {
    if (CHActInterfaceFighter* hact = GetHActInterfaceFighter(&f)) hact->limitter.Remove(archive);
}

void StartChaseHeatAction(Fighter& f) {
    f.lastChaseRequest = Fighter::ChaseRequest{5, 0, 0, 0};
    ++f.chaseRequestCount;
    f.StartHeatAction();
}

void Fighter::EnterChaseMode(uint32_t pathId, bool pursuer) {
    if (IsChasing()) return;
    chaseFlags = fighter_chase::kChasing;
    CActionChase* chase = GetChaseAction();
    const int32_t type = GetChaserType();
    const ChaserTypeRow* row = chase != nullptr ? chase->chaserTypes.GetRow(type) : nullptr;
    if (row != nullptr) {
        chaseParams = *row;
    } else {
        // A chaser type past the loaded table has no row: the fighter chases with zero parameters.
        if (chase != nullptr) vqd::debug_print("chase: no chaser-type row %d for fighter slot %d\n", type, int(slot));
        chaseParams = ChaserTypeRow{};
    }
    if (pathId != 0) pathEntityId = pathId;
    pathNodeId = 0;
    markerIndex = -1;
    pathDistance = 0.0f;
    if (pursuer) {
        chaseFlags |= fighter_chase::kPursuer;
        markerIndex = int8_t(chase != nullptr ? chase->GetHud()->AllocMarker() : -1);
    } else {
        chaseFlags &= ~fighter_chase::kPursuer;
    }
    if (m_motion != nullptr) {
        const Motion::Collision& c = m_motion->collision;
        savedCollision.flags = c.Flags();
        savedCollision.radius = c.Radius();
        savedCollision.queryMask = c.QueryMask();
        savedCollision.kind = c.Kind();
        savedCollision.group = c.Group();
    }
    UpdatePathNode(true);
}

void Fighter::LeaveChaseMode() {
    if (!IsChasing()) return;
    chaseFlags &= ~fighter_chase::kChasing;
    if (m_motion != nullptr) m_motion->SetCollisionParam(savedCollision);
    CActionChase* chase = GetChaseAction();
    if (markerIndex != -1 && chase != nullptr) {
        chase->GetHud()->HideMarker(markerIndex);
        chase->GetHud()->FreeMarker(markerIndex);
        markerIndex = -1;
    }
    chaseTarget = kNoSlot;
    if (autoRunActive) {
        fighter_chase::ReenterRootChip(this);
        autoRunActive = 0;
    }
    ReturnToNeutral(0);
}

void Fighter::SetChaseTarget(uint8_t targetSlot) {
    chaseTarget = targetSlot;
    UpdateChaseTargetInfo(true);
}

void Fighter::PredictPosition(float* out, float frames) {
    const float t = frames / 60.0f;
    out[0] = m_position.x + chaseVelocity.x * t;
    out[1] = m_position.y + chaseVelocity.y * t;
    out[2] = m_position.z + chaseVelocity.z * t;
    out[3] = m_position.w + chaseVelocity.w * t;
}

void Fighter::UpdateChaseVelocity() {
    for (int i = 0; i < 3; ++i) moveHistory[i] = moveHistory[i + 1];
    Vec4f v;
    if (m_motion != nullptr) {
        const float* m = m_motion->GetMoveVector();
        v = Vec4f{m[0], m[1], m[2], m[3]};
    }
    moveHistory[3] = v;
    Vec4f sum;
    for (const Vec4f& h : moveHistory) {
        sum.x += h.x;
        sum.y += h.y;
        sum.z += h.z;
        sum.w += h.w;
    }
    chaseVelocity = Vec4f{sum.x * 0.25f, sum.y * 0.25f, sum.z * 0.25f, sum.w * 0.25f};
}

void Fighter::UpdatePathNode(bool force) {
    if (pathEntityId == 0) {
        pathNodeId = 0;
        return;
    }
    if (!force && pathNodeId != 0) {
        // Fighters refresh their node in groups of four slots, each group on its own counter bit.
        const uint32_t bit = (uint32_t(slot) / 4) % 32;
        if (((fighter_chase::GameFrameCounter() >> bit) & 1) == 0) return;
    }
    // The node of the fighter's chase path group nearest it (0 when the id names no group with nodes).
    const float p[4] = {m_position.x, m_position.y, m_position.z, 0.0f};
    pathNodeId = ChaseGroupNearestNodeId(pathEntityId, p);
}

void Fighter::UpdateChaseRoute() {
    routeNodeId = 0;
    if (chaseTarget == kNoSlot || !ChaseIsPathGroup(pathEntityId)) return;
    if (chaseTarget == slot) {
        pathDistance = 0.0f;
        return;
    }
    // The signed path distance to the target over the chase path group, and the route's first edge.
    Fighter* target = manager != nullptr ? manager->GetFighter(chaseTarget) : nullptr;
    if (!fighter_chase::IsLive(target)) return;
    float gap = 0.0f;
    uint32_t first = 0;
    if (!ChaseMeasureGap(this, target, &gap, &first)) return;
    pathDistance = gap;
    routeNodeId = first;
}

Fighter* Fighter::UpdateChaseTargetInfo(bool skipSightTest, int32_t* blocked) {
    if (blocked != nullptr) *blocked = 0;
    if (chaseTarget == kNoSlot) {
        targetLastSeen = Vec4f{};
        targetHeading = 0;
        targetNodeId = 0;
        targetRouteNodeId = 0;
        return nullptr;
    }
    Fighter* target = manager != nullptr ? manager->GetFighter(chaseTarget) : nullptr;
    if (!fighter_chase::IsLive(target)) return nullptr;
    if (!skipSightTest) {
        const float from[4] = {m_position.x, m_position.y, m_position.z, 0.0f};
        const float to[4] = {target->m_position.x, target->m_position.y, target->m_position.z, 0.0f};
        const int32_t answer = ChaseSightBlocked(from, to, fighter_chase::kSightHeight, fighter_chase::kSightMask);
        if (answer != 0) {
            if (blocked != nullptr) *blocked = answer;
            return nullptr;
        }
    }
    targetLastSeen = Vec4f{target->m_position.x, target->m_position.y, target->m_position.z, target->m_position.w};
    targetHeading = int32_t(uint16_t(target->m_angle));
    targetNodeId = target->GetPathNodeId();
    targetRouteNodeId = target->GetRouteNodeId();
    return target;
}

void Fighter::UpdateChaseMarker() {
    CActionChase* chase = GetChaseAction();
    if (chase == nullptr || !chase->GetHud()->IsReady() || !chase->IsHudActive()) return;
    ChaseHud* hud = chase->GetHud();
    bool self = true;
    if (markerIndex != -1) {
        self = false;
        if (IChaserControl* control = GetChaseControl()) {
            const bool on = control->IsReactingAndEnabled() != 0;
            if (on && !IsChaseMarkerShown()) {
                chaseFlags |= fighter_chase::kMarkerShown;
                hud->ShowMarker(markerIndex);
            } else if (!on && IsChaseMarkerShown()) {
                chaseFlags &= ~fighter_chase::kMarkerShown;
                hud->HideMarker(markerIndex);
            }
        } else if (!IsChaseMarkerShown()) {
            chaseFlags |= fighter_chase::kMarkerShown;
            hud->ShowMarker(markerIndex);
        }
    }
    float level = 0.0f;
    bool still = false;
    if (IsNeutralMode1() || state == 20) {
        still = true;
    } else if (IsNeutralMode7()) {
        level = 0.5f;
    } else if (IsNeutralMode5()) {
        level = 0.3f;
    } else if (IsNeutralMode4()) {
        level = 0.1f;
    } else {
        return;
    }
    hud->SetMarkerLevel(markerIndex, level, self, still ? 1 : 0);
}

void Fighter::UseChaseStamina() {
    const bool immune = (chaseParams.GetFlags() & kChaserTypeGaugeImmune) != 0;
    bool use = true;
    if (!immune) {
        const uint32_t phase = fighter_chase::GameFrameCounter() % 10;
        if (HasAbility(76))
            use = phase < 7;
        else if (HasAbility(78))
            use = phase < 9;
    }
    if (use) {
        uint32_t amount = 0;
        if (IsNeutralMode7() || state == 21)
            amount = chaseParams.GetUseMode7();
        else if (IsNeutralMode5() || state == kStateSpecial)
            amount = chaseParams.GetUseMode5();
        else if (IsNeutralMode4())
            amount = chaseParams.GetUseMode4();
        else if (IsNeutralMode1())
            amount = chaseParams.GetUseMode1();
        const int32_t gauge = GetChaseStamina();
        if (amount != 0 && gauge != 0) {
            const int32_t room = IsProtagonist() ? gauge : gauge - 1;
            const int32_t take = int32_t(amount) < room ? int32_t(amount) : room;
            AddChaseStamina(-take);
        }
    }
    if (CannotDieNow() && GetChaseStamina() == 0) AddChaseStamina(1);
}

void Fighter::SetMovesetForKind(int32_t heldKind, int32_t movesetId) {
    const WeaponParamRecord* held = HumanArmsSlots::GetHeldParam(&m_arms, 3);
    if (heldKind == (held != nullptr ? int32_t(held->kind) : 0)) moveset = movesetId;
    if (m_motion != nullptr) m_motion->SetActionSet(movesetId);
}

void Fighter::CheckWeaponStyleSwitch() {
    const uint16_t pressed = inputRecord.pressed;
    if (!(pressed & fighter_chase::kCmdStyle) || !(pressed & fighter_chase::kCmdButtons)) return;
    if (!IsBattleStyleOpen(fighter_chase::kWeaponStyle)) return;
    // Whatever the current style, only a held object (hand 0, else hand 1) can be taken into the weapon style,
    // and not one marked not throwable.
    if (HumanArmsSlots::GetHeldParam(&m_arms, 0) == nullptr && HumanArmsSlots::GetHeldParam(&m_arms, 1) == nullptr) return;
    if (const reactive_object* object = fighter_chase::HeldChaseObject(this);
        object != nullptr && (object->state & fighter_chase::kObjNotThrowable))
        return;
    RequestChaseState(fighter_chase::kStyleChangeState, fighter_chase::kWeaponStyle);
    ChangeBattleStyle(IsProtagonist() ? GetPlayerBattleStyle() : newStyle, fighter_chase::kWeaponStyle);
}

void Fighter::UpdateChaseInput() {
    using namespace fighter_chase;
    if (!IsChasing()) return;
    CActionChase* chase = GetChaseAction();
    const bool player = IsProtagonist() != 0;
    const uint16_t pressed = inputRecord.pressed, held = inputRecord.held;
    const bool locked = IsFighterManagerLocked();

    // 1-2: the player's intro auto-run along the path.
    if (player && IsInChaseIntro()) {
        if (state == kStateNeutral && autoRunActive == 0) {
            const bool heldBack = manager != nullptr && manager->battleEventIndex == kIntroHeldMode &&
                                  CScenarioState::TestNamedFlag(kIntroHeldFlag, 1) != 0;
            if (!heldBack && ChaseIsPathGroup(pathEntityId)) {
                RequestChaseReplay(*this);
                AIChipRunner::SetCurrentOwner(this);
                AIChip_Chaser* chip = AIChip_Chaser::Create();
                AIChip_Chaser::Setup(chip, this, pathEntityId);
                StartAIChip(chip);
            }
            autoRunActive = 1;
        }
    } else if (player && autoRunActive) {
        ReenterRootChip(this);
        ReturnToNeutral(3);
        autoRunActive = 0;
    }
    // 3: the stance button flips the chase guide.
    if (player && !IsInChaseIntro() && !locked && (pressed & kCmdStance) && chase != nullptr) chase->FlipGuide();
    // 4: the target slot.
    if (state == kStateNeutral && player) {
        targetSlot = lockOnSlot;
        if (targetSlot == kNoSlot && manager != nullptr) {
            for (int32_t s = 0; s < 32; ++s) {
                Fighter* f = manager->GetFighter(s);
                IChaserControl* c = IsLive(f) ? f->GetChaseControl() : nullptr;
                if (c != nullptr && c->GetParamA() == 0) {
                    targetSlot = uint8_t(s);
                    break;
                }
            }
        }
    } else if (!player && (state == kStateNeutral || state == kStateDamage)) {
        targetSlot = uint8_t(chaseTarget);
    }
    // 5: the player's chase heat actions. The notice ends the frame on only while a dash heat action is
    // offered and the player dashes (set once a frame, so it is not posted off and on every frame).
    if (player) {
        bool notice = false;
        bool started = false;
        if (CanAct() && CanStartHeatAction()) {
            const int32_t offered = ChaseOfferedHeatArchive(*this);
            if (offered == kDashHeatA || offered == kDashHeatB) {
                notice = IsDashingWhileChasing() != 0;
                if (pressed & kCmdQuickstep) started = true;
            } else if (!UseHurtMoveset()) {
                CSpriteCommand prompt;
                prompt.SetParam(kHeatPromptWord, kHeatPromptText);
                prompt.Submit();
                if (pressed & kCmdHeavy) {
                    if (offered == kOnceHeatA || offered == kOnceHeatB) RemoveChaseHeatArchive(*this, offered);
                    started = true;
                }
            }
        }
        if (CActionHActManager* hm = GetHActManager()) hm->SetNoticeShown(notice ? 1 : 0);
        if (started) {
            StartChaseHeatAction(*this);
            return;
        }
    }
    // 6: the ledge jump.
    if (!(protectFlags & (1u << 17)) && CanAct() && state == kStateNeutral && posture == 0 && (pressed & kCmdQuickstep) &&
        ((role == kRolePlayer && IsDashingWhileChasing()) || role == kRoleChaser) && HasMotionKey(this, kLedgeJumpKey)) {
        RequestChaseState(kJumpState, 7);
        return;
    }
    // 7: the pick-up throw of a held object (one marked not throwable only by a chaser).
    throwPromptSubmitted = 0;
    if (!(protectFlags & (1u << 13)) && CanAct() && CanBeGrabbed() && m_arms.GetHeldMask() != 0) {
        const reactive_object* object = HeldChaseObject(this);
        if (object != nullptr && (!(object->state & kObjNotThrowable) || IsChaserClass())) {
            if (player) {
                CSpriteCommand prompt;
                prompt.SetParam(kThrowPromptWord, kThrowPromptText);
                prompt.Submit();
                throwPromptSubmitted = 1;
            }
            if (TestCommand(kThrowCommand, inputWindow)) {
                RequestChaseSpecial(kThrowSpecial, 0);
                return;
            }
        }
    }
    // 8: the chase knows whether the prompt was shown this frame.
    if (player && chase != nullptr) chase->SetThrowPromptShown(throwPromptSubmitted != 0);
    // 9: tackle or shove.
    if ((pressed & kCmdAttack) && CanAct()) {
        if (chaseFlags & kPursuer) {
            if (!(protectFlags & (1u << 16))) {
                RequestChaseSpecial(2, 0);
                return;
            }
        } else if (!(protectFlags & (1u << 15))) {
            RequestChaseSpecial(3, 0);
            return;
        }
    }
    // 10: the player's side dodge.
    if (player && !(protectFlags & (1u << 14)) && state == kStateNeutral && (pressed & kCmdRun) && IsNeutralMode7() &&
        inputRecord.stickMagnitude > 0.25f) {
        const int32_t rel = SignedAngle(inputRecord.stickAngle);
        if (std::abs(std::abs(rel) - 0x4000) <= 0x2000) {
            specialWorkWord = 0;
            RequestChaseSpecial(7, uint32_t(inputRecord.stickAngle) << 16 | inputRecord.stickHeading);
            return;
        }
    }
    // 11: a chaser's guard, when its moveset has the guard motions.
    if (IsChaserClass() && CanAct() && state == kStateNeutral && GetGuardMotion(0) != 0) {
        const bool loops = GetGuardMotion(1) != 0;
        if ((loops && (held & kCmdGuard)) || (pressed & kCmdGuard)) RequestChaseState(kGuardState, 0);
    }
    // 12: a chaser's run.
    if (IsChaserClass() && CanAct() && state == kStateNeutral && (held & kCmdRun))
        RequestChaseState(kStateRun, neutralEntryMode == 0 || neutralEntryMode == 5 ? 1 : (neutralEntryMode == 1 ? 3 : 0));
    // 13: the weapon style.
    if (CanAct() && !IsInState15Or16()) CheckWeaponStyleSwitch();
}

// ---- the manager's chase passes

int32_t CActionFighterManager::StartChaseForAll() {
    if (GetChaseAction() == nullptr) return 1;
    CActionChase* chase = GetChaseAction();
    Fighter* player = GetPlayer();
    if (player == nullptr) return 1;
    int32_t lead = -1;
    for (int32_t s = 0; s < 32; ++s)
        if (activeOpponentMask & SlotBit(s)) {
            lead = s;
            break;
        }
    if (lead >= 0 && GetFighter(lead) == nullptr) lead = -1;
    if (lead >= 0) {
        const uint32_t path = chase->GetRunnerPath(lead);
        const bool pursuit = IsPursuitMissionActive() != 0;
        for (int32_t s = 0; s < 32; ++s)
            if (Fighter* f = GetFighter(s)) f->EnterChaseMode(path, f->IsProtagonist() ? pursuit : !pursuit);
        for (int32_t s = 0; s < 32; ++s)
            if (Fighter* f = GetFighter(s)) f->SetChaseTarget(uint8_t(f->IsProtagonist() ? lead : playerSlot));
    } else {
        player->EnterChaseMode(CScenarioState::TestNamedFlag(1045, 1) ? 0x7FF4002u : 0u, false);
        player->SetChaseTarget(uint8_t(kNoSlot));
    }
    return 1;
}

void CActionFighterManager::UpdateChaseFighters() {
    if (GetChaseAction() == nullptr || (managerFlags & kManagerLocked) || IsBattleEndReported() ||
        IsHeatActionRunningOrReserved())
        return;
    for (int32_t s = 0; s < 32; ++s) {
        if (!(activeMask & SlotBit(s))) continue;
        Fighter* f = GetFighter(s);
        if (f != nullptr && f->IsChasing() && !f->IsInChaseIntro()) f->UseChaseStamina();
    }
}
