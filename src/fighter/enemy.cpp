// Enemy: construction, set-up, the AI step, defeat and points, skills, movesets and grab kinds, the wall.
#include "src/fighter/enemy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "src/action/action_fighter_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/action/action_manager.h"
#include "src/action/action_random_encount.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/colosseum/arena_records.h"
#include "src/colosseum/arena_state.h"
#include "src/enemy/enemy_control.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/enemy/enemy_hidden_boss.h"
#include "src/enemy/enemy_unique_aim_line.h"
#include "src/entity/entity_registry.h"
#include "src/entity/wall.h"
#include "src/fighter/enemy_points.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/fighter/npc_gauge.h"
#include "src/hud/enemy_gauge.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/human_draw.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_collision.h"
#include "src/effect/human_particle_generators.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"

namespace {
namespace enemy_impl {

constexpr int32_t kDefaultHeldMovesets[kEnemyHeldKinds] = {323, 165, 166, 167, 168, 169, 323, 170, 171,
                                                           174, 172, 323, 323, 323, 165, 323, 173, 174,
                                                           175, 165, 252, 323, 253, 323, 254, 191, 323};
// The heat actions the used bits cover: every entry of the loaded heat-action table, and never fewer
// than the default count.
int32_t HeatActionBitCount() {
    int32_t count = kEnemyHeatActionCount;
    if (CActionHActManager* manager = GetHActManager())
        if (const HACT::ResourceManager* resources = manager->GetResources())
            count = std::max<int32_t>(count, static_cast<int32_t>(std::min<uint32_t>(resources->GetEntryCount(), 1u << 20)));
    return count;
}

// Scripted motion-set answers (moveset, entry, motion id).
struct MotionSetAnswer {
    int32_t moveset;
    int32_t entry;
    int32_t motion;
};
constexpr int32_t kMotionSetAnswers = 64;
MotionSetAnswer g_motionSet[kMotionSetAnswers];
int32_t g_motionSetCount = 0;

int16_t Signed16(int32_t a) { return int16_t(uint16_t(uint32_t(a) & 0xFFFF)); }

bool InList(int32_t v, std::initializer_list<int32_t> list) {
    for (int32_t x : list)
        if (x == v) return true;
    return false;
}

}  // namespace enemy_impl
}  // namespace

int32_t LookupMotionSetEntry(int32_t moveset, int32_t entry) {
    for (int32_t i = 0; i < enemy_impl::g_motionSetCount; ++i)
        if (enemy_impl::g_motionSet[i].moveset == moveset && enemy_impl::g_motionSet[i].entry == entry)
            return enemy_impl::g_motionSet[i].motion;
    // Else the moveset's row of the motion-set file.
    const int32_t motion = CollectMovesetMotion(moveset, entry);
    return motion != 0 ? motion : 255;
}

void SetMotionSetEntry(int32_t moveset, int32_t entry, int32_t motionId) {
    for (int32_t i = 0; i < enemy_impl::g_motionSetCount; ++i)
        if (enemy_impl::g_motionSet[i].moveset == moveset && enemy_impl::g_motionSet[i].entry == entry) {
            enemy_impl::g_motionSet[i].motion = motionId;
            return;
        }
    if (enemy_impl::g_motionSetCount < enemy_impl::kMotionSetAnswers)
        enemy_impl::g_motionSet[enemy_impl::g_motionSetCount++] = {moveset, entry, motionId};
}

void ClearMotionSetEntries() { enemy_impl::g_motionSetCount = 0; }

// ---- Construction ----

Enemy::Enemy(const FighterSpawnRecord& record, CActionFighterManager* owner) : Fighter(record, owner) {
    if (record.flags & kSpawnFromEntity) visibility = 1.0f;
    usedHeatActionCount = enemy_impl::HeatActionBitCount();
    usedHeatActions = new uint32_t[(usedHeatActionCount + 31) / 32]();
}

Enemy::~Enemy() {
    delete[] heldMovesets;
    heldMovesets = nullptr;
    delete control;
    control = nullptr;
    delete[] usedHeatActions;
    usedHeatActions = nullptr;
    if (grabPartnerSlot != kNoSlot) ReleaseGrab(1);
    // The aim line (a sharpshooter's) is kept by its owner's address: a later fighter must not inherit it.
    DetachEnemyAimLine(*this);
    // A wall still standing would outlive its enemy in the entity registry: take it down with the enemy.
    DestroyWall();
}

// ---- Set-up ----

void Enemy::OnSetup() {
    moveset = kEnemyDefaultMoveset;
    Fighter::OnSetup();
    // A record with base value A of 0 would leave a fighter whose HP percentages divide by zero: at least 1.
    const uint16_t maxHp = spawnRecord.baseValueA != 0 ? spawnRecord.baseValueA : 1;
    status->maxHp = maxHp;
    const uint16_t start = spawnRecord.startHp;
    status->hp = start != 0 ? (start < maxHp ? start : maxHp) : maxHp;
    SetInputMode(1);
    if (HasAttribute31()) {
        grabHoldTime = 20;
        grabEscapeCount = 3;
        grabGripCount = 3;
    }
    kind = spawnRecord.kind > 177 ? 4 : spawnRecord.kind;
    const int32_t difficulty = GetGameDifficulty();
    if (kind == 15) {
        if (wall == nullptr) wall = new (std::nothrow) TosenboWall(*this);
        // The blocker stands on the ground and lets its wall do the blocking: ground collision on, body
        // collision off (its cylinder would sit inside the wall's), position mode 2.
        if (m_motion != nullptr) {
            m_motion->SetGroundCollision(true);
            m_motion->collision.SetEnabled(false);
            m_motion->SetPositionMode(2);
        }
        attributeFlags |= 1u << 18;
    }
    if ((kind == 34 || kind == 43 || kind == 67 || kind == 152) && difficulty != 0) attributeFlags |= 1u << 10;
    if (kind == 153) attributeFlags |= 1u << 15;
    if (IsNamedEnemy() && difficulty != 0) attributeFlags |= 1u << 11;
    delete control;
    control = new EnemyControl(this);
    ChooseEventMotion();
    SetMovesetHook(moveset);
    if (eventMotion == 0) {
        const int32_t idle = LookupMotionSetEntry(moveset, 220);
        if (idle != 255) PlayIdleMotion(idle);
        SetLayerMotion(0);
        if (spawnRecord.flags & kSpawnFromEntity) TakeOverEntityMotion();
    }
    if (role == kRoleEnemy) attributeFlags |= (1u << 2) | (1u << 8);
    takenScale = 1.0f;
    if (IsNpc()) {
        if (difficulty == 0) takenScale = 0.8f;
        if (difficulty == 3) takenScale = 1.5f;
    } else if (!IsNamedEnemy() && difficulty == 0) {
        takenScale = 1.5f;
    }
}

namespace {

// The state of the street encounter in progress (-1 while none runs).
int32_t RunningEncounterState() {
    const auto* encounters = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId));
    return encounters != nullptr ? encounters->GetStateWord() : -1;
}

}  // namespace

void Enemy::TakeOverEntityMotion() {
    if (m_motion == nullptr || g_pEntityManager == nullptr) return;
    const auto* human = dynamic_cast<Human*>(g_pEntityManager->FindById(uint32_t(spawnRecord.entityNumber)));
    if (human == nullptr || human == this || human->m_motion == nullptr) return;
    const int32_t state = RunningEncounterState();
    if (state < 0) return;
    // The person who started the fight goes on moving as the fighter that replaces him.
    const Motion::HumanMotion& from = *human->m_motion;
    if (state == kEncounterEngaged || state == kEncounterFought) {
        m_motion->ChangeMotion(from.GetMotionId());
        m_motion->SetLayerMotion(0, 1);
        m_motion->requestedStartFrame = from.pendingId != 0 ? from.requestedStartFrame : from.GetFrame();
    } else {
        m_motion->CopyMotionFrom(from);
    }
    // A passer-by's body is a plain cylinder; the fighter that replaces him does not keep that flag.
    m_motion->collision.SetCylinderFlag(false);
    if (m_humanDraw != nullptr && human->m_humanDraw != nullptr) m_humanDraw->CopyColoursFrom(*human->m_humanDraw);
    RefreshHand0();
}

void Enemy::ReleaseAttachments() {
    DestroyWall();
    Fighter::ReleaseAttachments();
}

void Enemy::ResetMotionCollision() {
    DestroyWall();
    Fighter::ResetMotionCollision();
}

void Enemy::DestroyWall() {
    delete wall;
    wall = nullptr;
}

// ---- Movesets ----

int32_t Enemy::DefaultMovesetForHeld(int32_t heldKind) {
    return heldKind >= 0 && heldKind < kEnemyHeldKinds ? enemy_impl::kDefaultHeldMovesets[heldKind] : kEnemyDefaultMoveset;
}

int32_t Enemy::GetMovesetForHeld(int32_t heldKind) const {
    if (heldKind < 0 || heldKind >= kEnemyHeldKinds) return kEnemyDefaultMoveset;
    return heldMovesets != nullptr ? heldMovesets[heldKind] : DefaultMovesetForHeld(heldKind);
}

void Enemy::SetMovesetForHeld(int32_t heldKind, int32_t movesetId) {
    if (heldKind < 0 || heldKind >= kEnemyHeldKinds) return;
    if (heldMovesets == nullptr) {
        heldMovesets = new int32_t[kEnemyHeldKinds];
        std::memcpy(heldMovesets, enemy_impl::kDefaultHeldMovesets, sizeof enemy_impl::kDefaultHeldMovesets);
    }
    heldMovesets[heldKind] = movesetId;
    if (GetFighterHeldKind(*this) == heldKind) moveset = GetMovesetForHeld(heldKind);
}

void Enemy::SetMovesetHook(int32_t movesetId) {
    idleOverride = 0;
    secondOverride = 0;
    const int32_t s = slot;
    const int32_t idle = LookupMotionSetEntry(movesetId, 220);
    if (idle == 255) {
        if (s % 3 == 1) idleOverride = 306;
        if (s % 3 == 2) idleOverride = 307;
    } else if (idle == 284) {
        idleOverride = s % 3 == 1 ? 4595 : (s % 3 == 2 ? 4596 : 284);
    } else if (idle == 4594) {
        idleOverride = (s & 1) ? 4593 : 4594;
    }
    if (LookupMotionSetEntry(movesetId, 335) == 4628) {
        if (s % 3 == 1) secondOverride = 4629;
        if (s % 3 == 2) secondOverride = 4630;
    }
}

int32_t Enemy::IsWalkAllowed() const { return LookupMotionSetEntry(moveset, 7) != 255 ? 1 : 0; }
int32_t Enemy::IsRunAllowed() const { return LookupMotionSetEntry(moveset, 1) != 255 ? 1 : 0; }

// ---- Heat actions, skills, control hook ----

void Enemy::RecordHeatAction(int32_t id) {
    if (usedHeatActions != nullptr && id >= 0 && id < usedHeatActionCount) usedHeatActions[id / 32] |= 1u << (id % 32);
}

int32_t Enemy::WasHeatActionUsed(int32_t id) const {
    // Ids outside the table were never used (and must not index past the bit words).
    if (usedHeatActions == nullptr || id < 0 || id >= usedHeatActionCount) return 0;
    return (usedHeatActions[id / 32] >> (id % 32)) & 1;
}

int32_t Enemy::CallControlHook(int32_t a, int32_t b) {
    if (control == nullptr || control->controlHook == nullptr) return 0;
    return control->controlHook(*control, a, b);
}

int32_t Enemy::HasSkill(int32_t n) const {
    using enemy_impl::InList;
    if (n == 0) return (attributeFlags >> 17) & 1;
    if (n == 6) return 1;
    if (n == 2 && (attributeFlags & (1u << 28))) return 1;
    if (n == 8 && (attributeFlags & (1u << 27))) return 1;
    if (n == 9 && (attributeFlags & (1u << 26))) return 1;
    if (n == 11 && (attributeFlags & (1u << 21))) return 1;
    if (n == 63 && skill63Flag != 0) return 1;
    const int32_t k = kind;
    // A trained fighter in a training match owns what its training earned, not its kind's list.
    if (k >= 162 && k <= 166 && IsArenaKind13To28()) return EvalDiscipleSkillCondition(n) ? 1 : 0;
    auto owns = [&](std::initializer_list<int32_t> skills) { return InList(n, skills) ? 1 : 0; };
    if (InList(k, {34, 43, 152})) return owns({1, 2, 7});
    if (InList(k, {35, 37, 39, 157, 158})) return owns({6});
    if (InList(k, {36, 159})) return owns({6, 1});
    if (InList(k, {38, 160})) return owns({6, 7, 1});
    if (InList(k, {40, 161})) return n == 57 && control != nullptr && control->kindState == 1 ? 1 : 0;
    if (InList(k, {42, 46, 48, 54, 60, 62, 63, 79, 82, 135, 140, 153, 168})) return owns({1});
    if (k == 44) return owns({1, 4});
    if (InList(k, {61, 64, 65, 66, 162, 163, 165, 167, 169, 170})) return owns({1, 6});
    if (InList(k, {67, 142})) return owns({11, 1});
    if (k == 68) return owns({1, 7, 11});
    if (k == 69) return owns({1, 2, 6, 7, 11});
    if (k == 70) return owns({2, 6, 8, 10, 47, 53});
    if (k == 72) return owns({2, 8, 47});
    if (k == 73) return owns({2, 6, 8, 10, 17, 34, 35, 47, 49, 53, 70});
    if (InList(k, {76, 77, 171})) return owns({1, 2});
    if (k == 90) return owns({47, 70});
    if (k == 95) return owns({5});
    if (InList(k, {130, 131})) return owns({1, 2, 6, 7});
    if (k == 136) return owns({1, 2, 11});
    if (InList(k, {138, 164, 166, 172, 173})) return owns({1, 3});
    return owns({1});
}

// ---- Grabs ----

int32_t Enemy::ChooseGrabKindForKind(int32_t k, int32_t facing, int32_t heldKind, int32_t variant) {
    using enemy_impl::InList;
    if (!facing) {
        if (InList(k, {7, 168})) return variant ? 59 : 17;
        if (InList(k, {8, 55, 81, 140, 165})) return variant ? 59 : 57;
        if (InList(k, {34, 43})) return heldKind != 0 ? 18 : 15;
        if (InList(k, {36, 159})) return 31;
        if (InList(k, {38, 160})) return 33;
        if (InList(k, {40, 130, 161, 174})) return 39;
        if (k == 41) return 35;
        if (k == 42) return 37;
        if (k == 44) return 41;
        // The second protagonist's rivals pair grab 7 (facing) with 8, as the first protagonist's pair 1 with 2.
        if (InList(k, {49, 83, 154})) return 8;
        if (InList(k, {48, 82, 153})) return 2;
        if (InList(k, {50, 84, 155})) return 13;
        if (InList(k, {51, 76, 77, 85, 156})) return 10;
        if (InList(k, {61, 167})) return 43;
        if (InList(k, {62, 162})) return 45;
        if (k == 63) return 47;
        if (k == 64) return 49;
        if (k == 65) return 51;
        if (k == 66) return 53;
        if (InList(k, {67, 90, 131})) return 21;
        if (k == 69) return 55;
        if (InList(k, {86, 89, 98, 103, 147, 149, 173})) return 23;
        if (InList(k, {94, 106, 136, 151, 164, 166, 171})) return 27;
        if (InList(k, {97, 113, 138, 145, 163, 172})) return 25;
        if (k == 152) return 19;
        return variant ? 59 : 15;
    }
    if (InList(k, {7, 34, 43, 152, 168})) return 16;
    if (InList(k, {8, 55, 81, 140})) return 56;
    if (InList(k, {36, 159})) return 30;
    if (InList(k, {38, 160})) return 32;
    if (InList(k, {40, 130, 161, 174})) return 38;
    if (k == 41) return 34;
    if (k == 42) return 36;
    if (k == 44) return 40;
    if (InList(k, {48, 82, 153})) return 1;
    if (InList(k, {49, 83, 154})) return 7;
    if (InList(k, {50, 84, 155})) return 12;
    if (InList(k, {51, 76, 77, 85, 156})) return 9;
    if (InList(k, {61, 167})) return 42;
    if (InList(k, {62, 162})) return 44;
    if (k == 63) return 46;
    if (k == 64) return 48;
    if (k == 65) return 50;
    if (k == 66) return 52;
    if (InList(k, {67, 90, 131, 165, 170})) return 20;
    if (k == 69) return 54;
    if (InList(k, {86, 89, 98, 103, 147, 149, 173})) return 22;
    if (InList(k, {94, 106, 107, 136, 151, 164, 171})) return 28;
    if (InList(k, {97, 113, 138, 145, 163, 172})) return 24;
    if (k == 105) return 29;
    if (InList(k, {110, 166})) return 26;
    return variant ? 58 : 14;
}

int32_t Enemy::ChooseGrabKind(int32_t targetSlot, int32_t variant) {
    Fighter* t = GetFighterBySlot(targetSlot);
    if (t == nullptr || t->aiMotion.attribute17 != 0) return 0;
    const CActionFighterManager* m = GetFighterManager();
    // Whether the target's body shows towards this enemy (its display heading, not its facing word).
    const int32_t bearing = m != nullptr ? enemy_impl::Signed16(m->GetHeadingDifference(targetSlot, slot)) : 0;
    const int32_t facing = std::abs(bearing) < 0x4000 ? 1 : 0;
    return ChooseGrabKindForKind(kind, facing, GetFighterHeldKind(*this), variant);
}

void Enemy::WearGrabHoldTime(int32_t amount, int32_t floor) {
    int32_t t = grabHoldTime - amount;
    if (t < floor) {
        t = floor;
        if (grabEscapeCount > 0 && grabEscapeCount < 127) ++grabEscapeCount;
    }
    grabHoldTime = int16_t(t < -32768 ? -32768 : (t > 32767 ? 32767 : t));
}

int32_t Enemy::CanBeGrabbed() const {
    if (!Fighter::CanBeGrabbed() || LookupMotionSetEntry(moveset, 329) == 255) return 0;
    // Not while it holds the object it went to pick up: the pick-up takes it into whichever hand was free.
    if (pickUpTarget != -1 && (m_arms.GetHeldId(0) == pickUpTarget || m_arms.GetHeldId(1) == pickUpTarget)) return 0;
    return 1;
}

// ---- Protection answers ----

int32_t Enemy::IsImmortalNow() const {
    if ((stateFlags & kStateFlagFrozen) || kind == 29) return 1;
    if (!IsNpc() && GetGameDifficulty() == 0 && state >= 4 && state <= 6) return 0;
    return aiMotion.part11State2 != 0 ? 1 : 0;
}

int32_t Enemy::IsUntouchable() const {
    if ((kind == 70 || kind == 73) && aiMotion.motionId >= 7313 && aiMotion.motionId <= 7316) return 0;
    return Fighter::IsUntouchable();
}

int32_t Enemy::IsBlockingHit() const {
    return Fighter::IsBlockingHit() || (attributeFlags & (1u << 18)) ||
                   ((damageFlags & (1u << 2)) && (attributeFlags & (1u << 10)))
               ? 1
               : 0;
}

// ---- Defeat and points ----

void Enemy::OnKnockOut() {
    // The current protagonist's record counts the knock-outs (and is saved with them).
    if (CProtagonistRecord* record = CProtagonistRecord::Get(kProtagonistCurrent))
        if (record->defeatedEnemies < kDefeatedEnemiesCap) ++record->defeatedEnemies;
    const CActionFighterManager* m = GetFighterManager();
    const int32_t playerSlot = m != nullptr ? m->playerSlot : -1;
    bool credit = (damageFlags & (1u << 5)) != 0;
    if (!credit && playerSlot >= 0 && m->GetFighter(playerSlot) != nullptr) {
        const uint32_t bit = SlotBit(playerSlot);
        // Hits, throws, thrown objects and weapons count only when the player's bit is in a hit mask.
        const uint32_t needsMask = (1u << 0) | (1u << 1) | (1u << 3) | (1u << 7);
        const bool inMasks = ((hitMaskAttack | hitMaskThrow | hitMaskWeapon | hitMaskObject) & bit) != 0;
        const bool byPlayer = (damageFlags & needsMask) == 0 || inMasks;
        const bool lastBlow = (damageFlags & (1u << 4)) == 0 || lastAttackerSlot == playerSlot;
        credit = byPlayer && lastBlow;
    }
    if (credit) {
        if (Fighter* player = GetPlayerFighter()) player->CountFrameEvent();
        CreditDefeat();
    }
}

void Enemy::CreditDefeat() {
    EnemyPointsLedger& ledger = GetEnemyPointsLedger();
    double x = stepValue;
    if (ledger.pointsScaling != 0) x *= 0.05;
    if (Fighter* p = GetPlayerFighter()) {
        if (p->HasAbility(44)) x *= 1.2;
        if (p->HasAbility(45)) x *= 1.5;
    }
    const int64_t points = int64_t(std::lround(x));
    ledger.points += points;
    ++ledger.credits;
    // The current protagonist's record takes the points (its cap and the blocking story flags are its own).
    if (g_pSaveData != nullptr && points > 0)
        if (CProtagonistRecord* record = g_pSaveData->GetProtagonistRecord(kProtagonistCurrent))
            record->AddPoints(uint32_t(points));
}

// ---- Per-frame steps ----

void Enemy::BeginFrame() {
    Fighter::BeginFrame();
    MirrorTutorialPage();
    const CActionFighterManager* m = GetFighterManager();
    if (m != nullptr && m->battleEventIndex == 38) protectFlags |= 1u << 23;
    controlFlags &= ~(1u << 28);
    damageDealt = 0;
    receivedDamage = 0;
    // Kind 135 carries nothing: whatever reaches its hands is kept out of the frame's draws and let go of
    // (hand 0, then hand 1), so the motion never carries it.
    if (kind == 135) {
        FlagHeldObjectsSkipped(3);
        DetachHeldObjects(3);
    }
}

void Enemy::OnBattleEventFlags() {
    const CActionFighterManager* m = GetFighterManager();
    if (m != nullptr && !IsFighterManagerLocked() && GetEnemyPointsLedger().missionStateWord == 0 &&
        m->battleEventIndex == 38)
        protectFlags |= 1u << 5;
}

void Enemy::TurnBy(int32_t delta) { m_angle = (m_angle + delta) & 0xFFFF; }

void Enemy::PushInputHistory() {
    if (IsFighterManagerLocked()) {
        ClearInputHistory();
        inputRecord = FighterInputRecord{};
        return;
    }
    if (inputMode == 1) {
        Fighter* target = GetFighterBySlot(lockOnSlot);
        bool think = true;
        if (target != nullptr) {
            const bool turning = state == 0 || state == 1 || (state == 7 && IsNamedEnemy()) || state == 19;
            const CActionFighterManager* m = GetFighterManager();
            if (turnsToTarget != 0 && turning && m != nullptr)
                TurnBy(enemy_impl::Signed16(m->GetRelativeDirection(slot, target->GetSlot())) / 4);
        } else {
            think = IsNpc() || GetPlayerFighter() != nullptr;
        }
        if (think && control != nullptr) control->Update(inputRecord, target);
        // The stick direction the AI wrote is relative to the facing; the absolute angle follows from it.
        inputRecord.stickHeading = uint16_t((m_angle - inputRecord.stickAngle) & 0xFFFF);
    }
    Fighter::PushInputHistory();
}

void Enemy::UpdateHeldWeaponAttack() {
    const int32_t held = GetFighterHeldKind(*this);
    if (held == 0) return;
    if (CScenarioState::TestNamedFlag(307, 1) && CScenarioState::TestNamedFlag(1230, 1)) return;
    if (!((held == 20 && moveset == 252) || (held == 22 && moveset == 253) || (held == 24 && moveset == 254))) return;
    if ((attackFlags & (1u << 26)) == 0) {
        const bool stateOk = state <= 3 || state == 5 || state == 7 || state == 9 || state == 10 ||
                             (state >= 17 && state <= 19);
        if (!stateOk) return;
        stateFlags |= 1u << 29;
        const bool command = TestWeaponCommand();
        stateFlags &= ~(1u << 29);
        if (command) {
            if (IsGrabbing()) ReleaseGrab(2);
            // The weapon's own attack (mode 6): the state request and its combo table come with it.
            RequestAttack(6);
            stateFlags |= kStateFlagReenter;
            attackFlags |= (1u << 26) | (1u << 28);
        }
    } else if (state != 2) {
        attackFlags &= ~(1u << 26);
    }
}

bool Enemy::TestWeaponCommand() {
    // Fighter command 19 within the input window (the peek bit is set by the caller: nothing is consumed).
    return TestCommand(19, inputWindow) != 0;
}

void Enemy::WearHeldObjects(int32_t handMask) {
    const int32_t hand = WornHandOf(handMask);
    if (hand < 0) return;
    // The object it is about to pick up is not worn by the contact that brought it there.
    if (kind != 88 && pickUpTarget != -1 && m_arms.GetHeldId(hand) == pickUpTarget) return;
    m_arms.WearHeldObject(hand, HasAbility(3) ? -5 : -10);
}

void Enemy::RegenerateHealth() {
    // An enemy made from a passer-by keeps hand 0 bound while that passer-by is still in the world; once the
    // entity is gone there is nothing left to follow.
    if ((spawnRecord.flags & kSpawnFromEntity) && g_pEntityManager != nullptr &&
        g_pEntityManager->FindById(uint32_t(spawnRecord.entityNumber)) != nullptr)
        RefreshHand0();
    if (wall != nullptr) wall->Update();
    if (role == kRoleNamedEnemy) {
        PostBattleGauge(kBattleGaugeNamedEnemy, static_cast<uint32_t>(entityNumber), name, GetHealth(), GetMaxHealth(), 0);
    }
    chosenTarget = -1;
    Fighter::RegenerateHealth();
}

// ---- Event motion ----

int32_t Enemy::GetEventMotionDefault() {
    if (IsMissionFlagBit30() == 0 || CScenarioState::TestNamedFlag(638, 1)) return 0;
    const int32_t h = GetFighterHeldKind(*this);
    if (kind == 18) return 4200;
    if (kind == 34 || kind == 43 || kind == 152) return h == 0 ? 2860 : (h == 2 ? 4739 : 0);
    if (kind == 90) return 2220;
    static constexpr int32_t k6[] = {2215, 2857, 2858, 2862};
    static constexpr int32_t k7[] = {2217, 2218, 2219};
    static constexpr int32_t k9[] = {2217, 2209, 2210, 2221};
    static constexpr int32_t k10[] = {2222, 2223, 2212, 4194};
    static constexpr int32_t k12[] = {4196, 4197, 2861};
    static constexpr int32_t k13[] = {2862, 2222, 2223};
    static constexpr int32_t k22[] = {4195, 4735};
    static constexpr int32_t h0[] = {2209, 2210, 2211, 2213, 5573, 5574, 5575, 5576, 5577, 5578};
    static constexpr int32_t h1[] = {2379, 2380};
    static constexpr int32_t h2[] = {2381, 2382};
    static constexpr int32_t h4[] = {2383, 2384, 2385};
    static constexpr int32_t h5[] = {2386, 2387, 4201};
    static constexpr int32_t h7[] = {2388, 2389};
    const int32_t* list = nullptr;
    size_t n = 0;
    auto use = [&](const int32_t* l, size_t count) {
        list = l;
        n = count;
    };
    using enemy_impl::InList;
    if (kind == 6) use(k6, 4);
    else if (InList(kind, {7, 8, 17, 55, 81, 140})) use(k7, 3);
    else if (kind == 9) use(k9, 4);
    else if (kind == 10) use(k10, 4);
    else if (InList(kind, {12, 21, 52})) use(k12, 3);
    else if (kind == 13) use(k13, 3);
    else if (kind == 22) use(k22, 2);
    else {
        switch (h) {
            case 9: return 2390;
            case 10: return 4202;
            case 11: return 4741;
            case 17: return 2391;
            case 25: return 4203;
            case 0:
            case 13: use(h0, 10); break;
            case 1: use(h1, 2); break;
            case 2: use(h2, 2); break;
            case 4: use(h4, 3); break;
            case 5: use(h5, 3); break;
            case 7: use(h7, 2); break;
            default: return 0;
        }
    }
    const uint32_t frame = g_pActionManager != nullptr ? g_pActionManager->m_frameCounter : 0u;
    return list[(frame + uint32_t(slot)) % n];
}

// ---- Placement helpers ----

namespace {
namespace enemy_impl {

uint32_t g_placeRandom = 0;
uint32_t NextPlaceRandom() {
    g_placeRandom = (85u * g_placeRandom + 127u) % 32768u;
    return g_placeRandom;
}

}  // namespace enemy_impl
}  // namespace

void Enemy::PlaceNearTarget(int32_t drop) {
    Fighter* target = GetFighterBySlot(lockOnSlot);
    if (target == nullptr) return;
    const int32_t a = int32_t((enemy_impl::NextPlaceRandom() & 0x7800u) * 2u);
    const float rad = float(a) * (3.14159265358979323846f / 32768.0f);
    m_angle = a;
    // The enemy starts where the target stands, so that its walk out meets any wall between the two.
    m_position = target->m_position;
    EntityVec4 p = target->m_position;
    p.x += -2.0f * std::sin(rad);
    p.y += drop ? 2.5f : 0.0f;
    p.z += -2.0f * std::cos(rad);
    FinishPlacement(p, drop, true);
}

void Enemy::FinishPlacement(const EntityVec4& p, int32_t drop, bool nearTarget) {
    if (drop) {
        m_position = p;
        // A plain fall: whatever ledge or run variant an earlier fall left behind does not carry over.
        RequestFall(0);
    } else {
        // A standing placement moves the body through the world's collision: a wall in the way stops it
        // short of P instead of leaving it inside or behind the wall.
        MoveWithCollision(p);
        const int32_t idle = LookupMotionSetEntry(moveset, 220);
        if (idle != 255) PlayIdleMotion(idle);
        ReturnToNeutral(0);
        if (nearTarget) {
            // One motion step at once: the body stands at its new spot in this frame already.
            if (m_motion != nullptr) m_motion->UpdateMotion();
            if (CActionPtcMan* ptc = GetPtcManager()) {
                EntityVec4 at;
                GetPosition(&at);
                const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at.x, at.y, at.z, 1};
                ptc->PlayWithMatrix(kPlacementEffect, m);
            }
        }
    }
    // The jump is no wade through the water: the splash generator samples afresh from the new spot.
    ResetHumanWaterfacePtcGen(this);
}

EnemyViewQuery GetEnemyViewQuery() {
    EnemyViewQuery view;
    const CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    if (camera == nullptr) return view;
    view.valid = true;
    for (int32_t i = 0; i < 3; ++i) {
        view.eye[i] = camera->GetEye()[i];
        view.lookAt[i] = camera->GetTarget()[i];
    }
    view.fov16 = camera->GetFovAngle16();
    return view;
}

void Enemy::PlaceOutOfView(int32_t drop) {
    const EnemyViewQuery view = GetEnemyViewQuery();
    if (!view.valid) {
        PlaceNearTarget(drop);
        return;
    }
    // The turn (x mod (0x7000 - f)) - (0x7000 - f) needs a field of view below 0x7000: a wider view leaves no
    // angle outside it, and the modulo would divide by zero or less.
    const int32_t span = 0x7000 - view.fov16;
    if (span <= 0) return;
    const int32_t turn = int32_t(enemy_impl::NextPlaceRandom() % uint32_t(span)) - span;
    // The way from the look-at point back to the eye, two units long, turned about the vertical: a camera
    // that looks down leaves the point above and behind its eye, still two units from it.
    float dx = view.eye[0] - view.lookAt[0];
    float dy = view.eye[1] - view.lookAt[1];
    float dz = view.eye[2] - view.lookAt[2];
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (len > 0.0f) {
        dx = dx / len * 2.0f;
        dy = dy / len * 2.0f;
        dz = dz / len * 2.0f;
    }
    const float rad = float(turn) * (3.14159265358979323846f / 32768.0f);
    const float c = std::cos(rad), s = std::sin(rad);
    EntityVec4 p = m_position;
    p.x = view.eye[0] + dx * c + dz * s;
    p.y = view.eye[1] + dy;
    p.z = view.eye[2] - dx * s + dz * c;
    FinishPlacement(p, drop, false);
}

// ---- The blocking wall ----

Enemy::TosenboWall::TosenboWall(Enemy& enemy) {
    const EntityVec4 at = enemy.m_position;
    EntityVec4 size{};
    size.x = 1.0f;
    size.y = 2.0f;
    ++g_EntityChangeCounter;
    entity = new (std::nothrow) Wall(at, enemy.m_angle, size, uint32_t(-629), 0);
    // Named and entered like every wall the stage places; it has no id of its own to be found by.
    if (entity != nullptr) entity->SetNameAndRegister("Wall");
    const float p[4] = {at.x, at.y, at.z, 0.0f};
    // A person-sized blocker: radius 0.35, 2.0 high, standing on the ground, with the ground offset every
    // character's cylinder carries (its step height) so that it meets the walkers as one of them.
    shape.Create(p, 0.35f, 2.0f, Motion::kStepHeight, -(0.35f + 0.02f));
    shape.SetCollisionMask(0xFFFF);
    shape.SetGroup(4);
}

Enemy::TosenboWall::~TosenboWall() {
    if (entity != nullptr) {
        DestroyWorldEntity(entity);
        entity = nullptr;
    }
    shape.Destroy();
}

void Enemy::TosenboWall::Update() {
    if (entity == nullptr || !shape.created) return;
    EntityVec4 at;
    entity->GetPosition(&at);
    // The cylinder moves by its reference point, its ground offset and radius above the wall's feet.
    const float p[4] = {at.x, at.y + shape.groundOffset + shape.radius, at.z, 0.0f};
    const float dx = shape.position[0] - p[0], dy = shape.position[1] - p[1], dz = shape.position[2] - p[2];
    if (dx * dx + dy * dy + dz * dz > 0.0001f) shape.MoveTo(p);
    shape.SetVelocity(0.0f, 0.0f, 0.0f);
}

void Enemy::ControlSweep::StartSweep(int32_t counter) {
    if (enemy->control != nullptr) EnemyControl::StartSweepStrike(*enemy->control, counter);
}

int32_t Enemy::ControlSweep::SweepStep() {
    return enemy->control != nullptr ? EnemyControl::StepSweepStrike(*enemy->control) : -31;
}

void Enemy::PlayIdleMotion(int32_t idle) {
    aiMotion.motionId = idle;
    if (m_motion != nullptr) m_motion->RequestMotion(idle);
}
