// The player's battle styles, lock-on target, and the combat questions the state machine asks of it.
#include <cstdlib>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/player_loadout.h"
#include "src/colosseum/arena_tournament.h"
#include "src/effect/effect_event_play.h"
#include "src/effect/human_aura_effect.h"
#include "src/fighter/fighter_input.h"
#include "src/fighter/player.h"
#include "src/hact/hact_manager.h"
#include "src/hud/enemy_gauge.h"
#include "src/menu/action_item.h"
#include "src/mission/battle_result.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/msg/talk_trigger.h"
#include "src/save_data/protagonist_record.h"
#include "src/util/pad_vibration.h"

namespace {
namespace player_combat {

// The style button bits of the input word in precedence order and the style each selects.
struct StyleButton {
    // Tested against the held buttons of the input record, so a button that stays down matches on
    // every call.
    uint32_t bit;
    // Indexes both kBattleStyles and kArenaIndicator, so the order of those tables must match.
    int32_t index;
};
// HandleStyleInput takes the first match. With bits 8 and 9 both held (0x300) it picks index 0,
// style 0x2000; bit 8 alone picks index 1, style 0x1000.
constexpr StyleButton kStyleButtons[4] = {{1u << 9, 0}, {1u << 8, 1}, {1u << 10, 2}, {1u << 11, 3}};
// The arena HUD's indicator value for battle-style index 0-3.
constexpr int32_t kArenaIndicator[4] = {3, 2, 1, 0};

bool InPlainMission() {
    return GetCurrentMission() != nullptr && IsMissionFlagBit31() && !IsEscapeMissionActive() && !IsPursuitMissionActive();
}

// The lowest slot of a mask (slot 0 is the top bit), -1 when empty.
int32_t LowestSlot(uint32_t mask) { return mask == 0 ? -1 : __builtin_clz(mask); }

}  // namespace player_combat
}  // namespace

void Player::DropHeldObjects() {
    // The current style has to be saved before the next call replaces it. This method touches
    // neither the held views nor the arms itself.
    previousBattleStyle = GetPlayerBattleStyle();
    SetPlayerBattleStyle(0x2000);
}

// Three separate paths follow: the arena, which changes only the index and its indicator; the
// normal style change; and a restricted path where the style cannot change to another one.
void Player::HandleStyleInput() {
    const uint32_t buttons = inputRecord.held;
    int32_t pick = -1;
    for (const auto& b : player_combat::kStyleButtons)
        if (buttons & b.bit) {
            pick = b.index;
            break;
        }
    const CMission* mission = GetCurrentMission();
    const bool arena = mission != nullptr && mission->m_number == 403 && (g_ArenaTournamentKind == 4 || g_ArenaTournamentKind == 5);
    if (arena) {
        // The cooldown counts calls, and input is ignored while it runs. After a pick sets it to
        // 180, the next 180 calls only count down, and the one after them accepts a button again.
        if (styleSwitchCooldown > 0) {
            --styleSwitchCooldown;
            return;
        }
        if (pick >= 0) {
            styleSwitchCooldown = kArenaStyleCooldown;
            // In the arena the battle-style word is left as it is. Picking index 1, for example,
            // stores 1 and shows indicator 2.
            battleStyleIndex = uint8_t(pick);
            arenaStyleIndicator = player_combat::kArenaIndicator[pick];
            SetArenaStyleIndicator(arenaStyleIndicator);
        }
        return;
    }
    if (!IsSpawnFlag6() && !(protectFlags & (1u << 26))) {
        // This comes before the style change, so with skill 69, empty hands and state bit 3 clear,
        // bit 9 starts the special action instead of selecting style 0x2000.
        if (!TestStateBit3() && HasSkill(69) && (buttons & (1u << 9)) && !HoldsAnything()) {
            RequestSpecialAction(1, 0, 0);
            return;
        }
        if (pick < 0) return;
        const uint32_t style = kBattleStyles[pick];
        const uint32_t current = GetPlayerBattleStyle();
        // Choosing the current style again does nothing, except for 0x2000 with an object in hand:
        // that still goes through ChangeBattleStyle, with the same word as old and new.
        if (IsBattleStyleOpen(style) && (style != current || (style == 0x2000 && HoldsAnything()))) {
            // The index changes only together with an accepted style, so a refused button leaves
            // both alone.
            battleStyleIndex = uint8_t(pick);
            ChangeBattleStyle(current, style);
        }
        return;
    }
    if (CScenarioState::TestNamedFlag(307, 1) && CScenarioState::TestNamedFlag(1230, 1)) return;
    const HeldView* h = HeldObject();
    // The event and parameter-kind tests repeat those of Player::IsSpawnFlag6. A press therefore
    // acts here only when the fighter's own flag or bit 26 of protectFlags led to this path.
    if ((buttons & (1u << 9)) && GetPlayerBattleStyle() == 0x2000 && h != nullptr &&
        (manager == nullptr || manager->battleEventIndex != 55) && h->paramKind != 15 &&
        !(h->paramKind == 4 && h->subKind == 3)) {
        SetPlayerBattleStyle(0x2000);
        PlayMovesetIdle();  // the motion starts over in the style's idle
        ReturnToNeutral(0);
    }
}

// Narrows the fighter's answer to battle style 0x2000. UpdateHeldWeaponAttack asks this too and
// does nothing on a yes.
int32_t Player::CanBeGrabbed() const { return Fighter::CanBeGrabbed() && GetPlayerBattleStyle() == 0x2000 ? 1 : 0; }

int32_t Player::GetRecoveryMotion() {
    static constexpr int32_t kBySide[4] = {205, 208, 207, 206};
    static constexpr int32_t kBySideKind7[4] = {65, 68, 67, 66};
    // Keeps the index inside the four-entry tables.
    if (downSide > 3) return 0;
    // The table gives a key, which is then looked up in the current moveset. Side 1 gives key 68
    // for a down of kind 7 and 208 for other kinds.
    return CollectMovesetMotion(moveset, downKind == 7 ? kBySideKind7[downSide] : kBySide[downSide]);
}

void Player::RequestLockOn(int32_t slot, int32_t force) {
    // The first plain request stays, a forced one replaces it, and the first forced one then holds
    // until UpdateLockOn takes it and clears bit 0. Requests for slot 3, then 5 forced, then 7
    // forced leave 5 pending.
    if (pendingLockOn == kNoSlot || (force && !(stateFlags & 1u))) {
        pendingLockOn = uint8_t(slot);
        if (force) stateFlags |= 1u;
    }
}

bool Player::IsSlotInSight(int32_t s) const {
    // The range test comes before the bit is built, so kNoSlot may be passed and simply counts as
    // not in sight.
    return manager != nullptr && s >= 0 && s < kFighterSlots && (manager->lineOfSightMask & SlotBit(s)) != 0;
}

bool Player::HasLineOfSightToSlot(int32_t s, int32_t /*flag*/) { return IsSlotInSight(s); }

bool Player::HasLineOfSightTo(Fighter* other, int32_t flag) {
    return other != nullptr && HasLineOfSightToSlot(other->slot, flag);
}

// States 0 and 1 count in any phase, state 4 only in phase 3 and state 6 in any phase but 2. A
// dead player is refused before the state is looked at.
int32_t Player::CanBeTargeted() const {
    if (IsDead()) return 0;
    if (state == 0 || state == 1) return 1;
    if (state == 4) return phase == 3 ? 1 : 0;
    if (state == 6) return phase != 2 ? 1 : 0;
    return 0;
}

int32_t Player::IsValidLockOnTarget(int32_t s) const {
    // The player's own slot is refused, and the range test keeps kNoSlot from reaching the
    // manager.
    if (manager == nullptr || s < 0 || s >= kFighterSlots || s == slot || !manager->IsLive(s)) return 0;
    const Fighter* f = manager->GetFighter(s);
    // A knocked-out enemy still holds its slot: the lock and its gauge stay on it until it leaves.
    return f != nullptr && !f->IsNamedEnemy() && !f->IsNpc() ? 1 : 0;
}

// The one valid target of a mask, or (several) the nearest within the lock-on radius in sight when
// `nearest`, else the preferred victim; 255 when none.
int32_t Player::ValidTargetOf(uint32_t mask, bool nearest) const {
    uint32_t valid = 0;
    // Takes the highest set bit and clears it until none is left, so slots come in rising order:
    // 0x60000000 gives slot 1, then slot 2.
    for (uint32_t m = mask; m != 0;) {
        const int32_t s = player_combat::LowestSlot(m);
        m &= ~SlotBit(s);
        if (!IsValidLockOnTarget(s)) continue;
        // Distances stay squared to avoid a root; the limit of 144 is a radius of 12.
        if (nearest && (manager->GetDistanceSquaredXZ(slot, s) > kLockOnRadiusSq || !IsSlotInSight(s)))
            continue;
        valid |= SlotBit(s);
    }
    if (valid == 0) return kNoSlot;
    if (nearest) {
        int32_t best = kNoSlot;
        // Slots left in the mask are within 144, so the first one beats this start value.
        float bestDistance = 100000.0f;
        for (uint32_t m = valid; m != 0;) {
            const int32_t s = player_combat::LowestSlot(m);
            m &= ~SlotBit(s);
            const float d = manager->GetDistanceSquaredXZ(slot, s);
            if (d < bestDistance) {  // strictly nearer: on a tie the lower slot, met first, stays
                bestDistance = d;
                best = s;
            }
        }
        return best;
    }
    // When a blow hits several victims, the fighter's lockOnSlot is preferred, then the present
    // target, so the lock does not jump between them. The lowest slot is only the last resort.
    if (lockOnSlot < kFighterSlots && (valid & SlotBit(lockOnSlot))) return lockOnSlot;
    if (lockOnTarget < kFighterSlots && (valid & SlotBit(lockOnTarget))) return lockOnTarget;
    return player_combat::LowestSlot(valid);
}

// A new target comes from a pending request, then from the victims hit since the last update, then
// from lockOnSlot. If no target is left after that, the nearest opponent in sight is taken.
void Player::UpdateLockOn() {
    if (IsFighterManagerLocked() || IsBattleEndReported()) return;
    const bool heatAction = IsHActActive();
    if (pendingLockOn != kNoSlot && !IsValidLockOnTarget(pendingLockOn)) pendingLockOn = kNoSlot;
    // During a heat action no new target is sought; only a request that is already pending can
    // change the lock.
    if (!heatAction && pendingLockOn == kNoSlot) {
        pendingLockOn = uint8_t(ValidTargetOf(hitVictimMask, false));
        // lockOnSlot is taken unchecked here. The validity test further down runs under the same
        // condition and removes it if it does not qualify.
        if (pendingLockOn == kNoSlot && (state == 0 || state == 1 || state == 2 || state == 5)) pendingLockOn = lockOnSlot;
    }
    if (pendingLockOn != kNoSlot) {
        // Taking the request clears the forced mark, so the next request starts afresh.
        stateFlags &= ~1u;
        lockOnTarget = pendingLockOn;
        pendingLockOn = kNoSlot;
        lockOnHoldFrames = kLockOnHoldFrames;
    } else if (lockOnTarget != kNoSlot) {
        // Without a new request the lock lasts through the hold count: set to 120, it reaches 0 on
        // the 120th such update and the target is dropped. A new nearest target may be found in
        // the same call.
        if (lockOnHoldFrames > 0) --lockOnHoldFrames;
        if (lockOnHoldFrames == 0) lockOnTarget = kNoSlot;
    }
    if (!heatAction) {
        // Skipped during a heat action, so the lock is not dropped then for a target that stops
        // being valid.
        if (lockOnTarget != kNoSlot && !IsValidLockOnTarget(lockOnTarget)) lockOnTarget = kNoSlot;
        if (lockOnTarget == kNoSlot && manager != nullptr)
            lockOnTarget = uint8_t(ValidTargetOf(manager->activeOpponentMask, true));
    }
    const Fighter* target = lockOnTarget != kNoSlot && manager != nullptr ? manager->GetFighter(lockOnTarget) : nullptr;
    // A target of the excluded kind is dropped here, after every way of choosing one, so no path
    // can keep it.
    if (target != nullptr && target->GetFighterKind() != kNeverLockedOnKind) {
        lockOnGaugeSlot = lockOnTarget;
        // Posted every frame the lock holds: the HUD closes the gauge the frame after the posts stop.
        PostBattleGauge(kBattleGaugeLockOn, static_cast<uint32_t>(target->entityNumber), target->name,
                        target->GetHealth(), target->GetMaxHealth(), 0);
    } else {
        lockOnTarget = kNoSlot;
        lockOnGaugeSlot = -1;
    }
    // Cleared last, so hits dealt from now on form the victim set of the next update.
    hitVictimMask = 0;
}

int32_t Player::IsSpawnFlag6() const {
    const HeldView* h = HeldObject();
    // What is held decides first: parameter kind 15, or kind 4 with sub-kind 3, answers yes
    // whatever the fighter's own flag says.
    if (h != nullptr && (h->paramKind == 15 || (h->paramKind == 4 && h->subKind == 3))) return 1;
    if (manager != nullptr && manager->battleEventIndex == 55) return 1;
    return Fighter::IsSpawnFlag6();
}

void Player::HideAura() {
    Fighter::HideAura();
    // The timed effects are only hidden here; their links stay in place.
    for (PtcLink& l : timedEffects)
        if (CPtcInstance* p = l.get()) p->SetVisible(0);
}

void Player::OnSecondWind() {
    if (CActEffectEventPlay* e = GetEffectEventPlay()) {
        // The player keeps one event effect at a time and shares this id with StartBattleEffect,
        // so 21 and 22 replace each other. An id of 0 or less means there is nothing to release,
        // and the same id is played again without a release.
        if (effectEventId > 0 && effectEventId != 22) e->Release(effectEventId);
        e->Play(22, true);
        effectEventId = 22;
        effectEventStop = 0;
    }
}

void Player::StartBattleEffect() {
    if (CActEffectEventPlay* e = GetEffectEventPlay()) {
        if (effectEventId > 0 && effectEventId != 21) e->Release(effectEventId);
        e->Play(21, true);
        effectEventId = 21;
        effectEventStop = 0;
    }
}

void Player::PlayFootstep(uint32_t contactAttributes) {
    // Steps count only in state 0 of a plain mission. With both abilities both calls run; the
    // fighter's own footstep follows in every case.
    if (player_combat::InPlainMission() && state == 0) {
        if (HasAbility(33)) AddProtagonistCounter(0, 10, 0xC0000000u, kProtagonistCurrent);
        if (HasAbility(34)) AddProtagonistCounter(0, 1, 0xC0000000u, kProtagonistCurrent);
    }
    Fighter::PlayFootstep(contactAttributes);
}

int32_t Player::ShouldRetire() {
    // Once a frame (the frame start clears bit 13): the conversation's trigger scan runs, which may start a
    // wanderer's talk (by the talk button only while standing or running); the player retires for the frame
    // in which a talk starts. Without the conversation nothing starts.
    if (stateFlags & (1u << 13)) return 0;
    stateFlags |= 1u << 13;
    return RunTalkTriggerScan(state < kStateAttack ? 1 : 0) != 0 ? 1 : 0;
}

// Returns the key that GetRecoveryMotion looks up, without the moveset lookup. The tables are
// repeated there, so a change to one has to be made in both.
int32_t Player::GetRecoveryMotionKey() const {
    static constexpr int32_t kKeys[4] = {205, 208, 207, 206};
    static constexpr int32_t kKeysKind7[4] = {65, 68, 67, 66};
    if (downSide > 3) return 0;
    return downKind == 7 ? kKeysKind7[downSide] : kKeys[downSide];
}

int32_t Player::IsImmortalNow() const {
    // This bit grants immortality before the motion part or any skill is considered.
    if (stateFlags & (1u << 16)) return 1;
    const uint8_t part = motionPartState[11];
    if (part == 0) return 0;  // the immortality part is off
    // Skill 49 is enough by itself, while skill 64 counts only outside heat mode.
    if (part == 1) return HasSkill(49) || (!IsInHeatMode() && HasSkill(64)) ? 1 : 0;
    if (part == 2) return HasSkill(52) ? 1 : 0;
    return 1;  // the part is on without a skill condition
}

int32_t Player::IsBlockingHit() const {
    // An exact comparison: 0x100 together with any other damage flag goes to the fighter's own
    // test.
    if (damageFlags == 0x100 && GetAttackPhase() == 1) return 1;
    return Fighter::IsBlockingHit();
}

int32_t Player::FilterDamage(int32_t damage, uint32_t properties) {
    // Any one of the three named flags lets the damage through unchanged.
    if (damage == 0 || CScenarioState::TestNamedFlag(307, 1) || CScenarioState::TestNamedFlag(627, 1) ||
        CScenarioState::TestNamedFlag(1459, 1))
        return damage;
    int32_t e = 0;
    // A hit without properties uses group 0. Otherwise each matching bit adds its group's
    // protection, and bits 0x40 and 0x1 both read group 1, so a hit with both counts it twice.
    if (properties == 0) {
        e = GetEquipGroupProtection(0);
    } else {
        if (properties & 0x100) e += GetEquipGroupProtection(3);
        if (properties & 0x40) e += GetEquipGroupProtection(1);
        if (properties & 0x1) e += GetEquipGroupProtection(1);
        if (properties & 0x20) e += GetEquipGroupProtection(0);
        if (properties & 0x8) e += GetEquipGroupProtection(4);
        if (properties & 0x2) e += GetEquipGroupProtection(2);
    }
    if (e == 0) return damage;
    // A total of 30 leaves 70 percent, so 45 damage becomes 31, rounded down. A total of 120 is
    // held at 0 percent, and a negative total raises damage, up to five times.
    int32_t percent = 100 - e;
    if (percent < 0) percent = 0;
    if (percent > 500) percent = 500;
    return damage * percent / 100;
}

int32_t Player::ChooseGetUpDirection() {
    // Below a quarter of full tilt the stick counts as released.
    if (inputRecord.stickMagnitude < 0.25f) return 0;
    // Adding an eighth of a turn (8192 of 65536) centres the quarters on the main directions, and
    // the shift leaves -2 to 1. Angle 16384 gives 1, -16384 gives -1 and so returns 2, while
    // angles near 0 or half a turn return 0.
    const int32_t q = int32_t(int16_t(uint16_t(inputRecord.stickAngle + 8192))) >> 14;
    if (q == -1) return 2;
    if (q == 1) return 1;
    return 0;
}

// One opponent that is near enough and in sight is sufficient. A nonzero argument drops only the
// facing test; distance and sight are still required.
int32_t Player::CanGuard(int32_t any) const {
    // The battle's guard ban holds the player too, unless a forward or back direction is held.
    const bool banned = (attributeFlags & (1u << 23)) && !(inputRecord.held & (kCmdBitDir0 | kCmdBitDir1));
    if ((protectFlags & (1u << 25)) || banned || manager == nullptr || manager->activeOpponentMask == 0) return 0;
    for (uint32_t m = manager->activeOpponentMask; m != 0;) {
        const int32_t s = player_combat::LowestSlot(m);
        m &= ~SlotBit(s);
        // The limit is squared: 30.25 is a distance of 5.5.
        if (manager->GetDistanceSquaredXZ(slot, s) > kGuardRadiusSq) continue;
        if (!any) {
            // Narrowing to a signed 16-bit value wraps the difference to at most half a turn
            // either way, so 0xF000 becomes -4096. Beyond 0x4000, a quarter turn, the opponent is
            // not in front.
            const int32_t diff = int16_t(uint16_t(manager->GetHeadingDifference(slot, s)));
            if (std::abs(diff) > 0x4000) continue;
        }
        // Whatever the direction, a blow from somebody the player cannot see is not guarded against.
        if (!IsSlotInSight(s)) continue;
        return 1;
    }
    return 0;
}

// Protagonists 1 and 3 turn kinds 3 to 6 into 0, while protagonist 2 keeps them. Kinds 1 and 2 get
// numbers of their own for each of the three: kind 2 becomes 8, 13 or 10 for index 1, 2 or 3.
int32_t Player::RemapGrabKind(int32_t k) const {
    switch (GetProtagonistIndex()) {
    case 1:
        if (k == 1) return 7;
        if (k == 2) return 8;
        if (k >= 3 && k <= 6) return 0;
        return k;
    case 2:
        if (k == 1) return 12;
        if (k == 2) return 13;
        return k;
    case 3:
        if (k == 1) return 9;
        if (k == 2) return 10;
        if (k >= 3 && k <= 6) return 0;
        return k;
    default: return k;
    }
}

void Player::OnKnockOut() {
    // Must come before bit 24 of stateFlags is cleared below, because IsInHeatMode reads that bit;
    // in the other order the aura would stay on.
    if (IsInHeatMode()) HumanAuraSwitchOff(this);
    // Input modes 2 and 3 become 0 and 1 in the last argument; other modes get no vibration.
    if (inputMode == 2 || inputMode == 3) RequestPadVibration(13, 2, 1, 0, inputMode - 2);
    stateFlags &= ~(1u << 24);
    if (status != nullptr) status->heat = 0.0f;
}

void Player::OnBattleEventFlags() {
    if (IsFighterManagerLocked() || IsBattleEndReported() || manager == nullptr) return;
    switch (manager->battleEventIndex) {
    // The mask includes bit 21, which makes CanStartHeatAction refuse, bit 25, which makes
    // CanGuard refuse, and bit 26, which sends HandleStyleInput down its restricted path. The bits
    // are only added here, never cleared.
    case 34: protectFlags |= 0xCFEC0000u; break;
    case 38: protectFlags |= 1u << 5; break;
    case 40: protectFlags |= 1u << 3; break;
    default: break;
    }
}

void Player::OnMotionTutorial(int32_t motion) {
    // Motions are reported only while named flag 638 passes this test. Some motions share an
    // event: 1100 and 1110 both report 30.
    if (!CScenarioState::TestNamedFlag(638, 1)) return;
    switch (motion) {
    case 1100:
    case 1110: ReportTutorialEvent(30); break;
    case 1120: ReportTutorialEvent(32); break;
    case 1250: ReportTutorialEvent(35); break;
    case 1280: ReportTutorialEvent(33); break;
    case 2520:
    case 2530: ReportTutorialEvent(34); break;
    case 3040: ReportTutorialEvent(31); break;
    default: break;
    }
}
