// Health, damage and abilities of a fighter.
#include <algorithm>
#include <cmath>

#include "src/action/action_fighter_manager.h"
#include "src/colosseum/arena.h"
#include "src/fighter/fighter.h"
#include "src/human_draw.h"
#include "src/hact/hact_manager.h"
#include "src/fighter/fighter_hits.h"
#include "src/fighter/fighter_sounds.h"
#include "src/motion/fighter_motion.h"
#include "src/ptc/ptc_fighter_context.h"
#include "src/ptc/ptc_manager.h"
#include "src/mission/scenario_state.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_object.h"
#include "src/save_data/save_data.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"
#include "src/onigokko/chase_event.h"

namespace {
namespace fighter_damage {

constexpr int32_t kAbilityBits = 96;

// The accessory whose ability 75 saves the protagonist from one lethal hit.
constexpr uint16_t kSecondWindItem = 912;

// The trigger type of a held object's effect entry that names its heal effect (ability 82).
constexpr int32_t kHealEffectTrigger = 19;

// The combination abilities: owned while all three required ones are.
struct Combination {
    int32_t required[3];
    int32_t granted;
};
constexpr Combination kCombinations[] = {
    {{0, 1, 2}, 3}, {{4, 5, 6}, 7}, {{8, 9, 10}, 11}, {{12, 13, 14}, 15}, {{16, 17, 18}, 19}, {{20, 21, 21}, 22},
};

// The shared 15-bit generator scaled to 0..1.
float DrawUnit() { return float(Random15()) * (1.0f / 32767.0f); }

bool TestBit(const uint32_t* set, int32_t n) { return (set[n / 32] >> (n % 32)) & 1u; }
void PutBit(uint32_t* set, int32_t n, bool on) {
    const uint32_t bit = 1u << (n % 32);
    set[n / 32] = on ? set[n / 32] | bit : set[n / 32] & ~bit;
}

uint16_t ClampDamage(float x) {
    const long rounded = std::lrint(x);
    if (rounded < 1) return 1;
    return rounded > 0xFFFF ? uint16_t(0xFFFF) : uint16_t(rounded);
}

// The attack power byte table of the chase event, by protagonist.
constexpr float kChasePower[4] = {40.0f, 30.0f, 60.0f, 40.0f};

// A queued hit in a chase: its cue (cue 11 of sheet 599) and the pad's shake.
constexpr uint32_t kChaseHitCue = 599u << 16 | 11u;
constexpr uint32_t kChaseGaugeImmune = 1u << 5;

// Allies cannot land the last blow on the last opponent or a named enemy: outside the arena kinds that
// fight to the end and battle events 33 and 47, a lethal hit that only allies dealt (and that an ally is
// credited with) leaves 1 HP.
bool AlliesCannotFinish(const Fighter& f) {
    const CActionFighterManager* m = f.manager;
    if (m == nullptr || m->activeNpcMask == 0) return false;
    const bool arena = ArenaModeFlag != 0 && (ArenaTournamentKind == 4 || ArenaTournamentKind == 5);
    if (arena || IsArenaKind13To28() || m->battleEventIndex == 33 || m->battleEventIndex == 47) return false;
    const bool lastOpponent = m->activeOpponentMask == SlotBit(f.slot);
    if (!lastOpponent && !f.IsNamedEnemy()) return false;
    const uint32_t hitters = f.hitMaskAttack | f.hitMaskThrow | f.hitMaskWeapon;
    if ((hitters & ~m->activeNpcMask) != 0) return false;
    if (f.damageFlags & ((1u << 5) | (1u << 6))) return false;
    const int32_t credited = (f.damageFlags & (1u << 4)) ? f.lastAttackerSlot : f.attackerSlot;
    return credited >= 0 && credited < kFighterSlots && (m->activeNpcMask & SlotBit(credited)) != 0;
}

// The attack motions ability 71 strengthens.
bool IsAbility71Motion(int32_t motion) { return motion == 473 || motion == 5535 || motion == 5563; }

}  // namespace fighter_damage
}  // namespace

int32_t Fighter::HasAbility(int32_t n) const {
    if (n < 0 || n >= fighter_damage::kAbilityBits) return 0;
    if (IsChasing() && (n < 76 || n > 81)) return 0;
    return fighter_damage::TestBit(abilities, n) ? 1 : 0;
}

int32_t Fighter::HasAbilityLevel(int32_t n, int32_t level) const {
    if (n < 0 || n >= fighter_damage::kAbilityBits || level < 1 || level > 3) return 0;
    return fighter_damage::TestBit(abilities + 3 * (level - 1), n) ? 1 : 0;
}

void Fighter::SetAbility(int32_t n, int32_t on) {
    if (n < 0 || n >= fighter_damage::kAbilityBits) return;
    uint32_t* owned = abilities;
    uint32_t* second = abilities + 3;
    uint32_t* third = abilities + 6;
    if (on && HasAbility(n)) {
        if (!fighter_damage::TestBit(second, n))
            fighter_damage::PutBit(second, n, true);
        else if (!fighter_damage::TestBit(third, n))
            fighter_damage::PutBit(third, n, true);
        return;
    }
    if (!on && fighter_damage::TestBit(second, n)) {
        if (fighter_damage::TestBit(third, n))
            fighter_damage::PutBit(third, n, false);
        else
            fighter_damage::PutBit(second, n, false);
        return;
    }
    fighter_damage::PutBit(owned, n, on != 0);
    for (const auto& c : fighter_damage::kCombinations) {
        const bool all = HasAbility(c.required[0]) && HasAbility(c.required[1]) && HasAbility(c.required[2]);
        fighter_damage::PutBit(owned, c.granted, all);
    }
}

float Fighter::GetHealthPercent() const {
    const int32_t hp = GetHealth(), max = GetMaxHealth();
    if (hp == max) return 100.0f;
    return max > 0 ? float(hp) * 100.0f / float(max) : 0.0f;
}

float Fighter::GetChaseStaminaPercent() const {
    const int32_t v = GetChaseStamina(), max = GetMaxChaseStamina();
    if (v == max) return 100.0f;
    return max > 0 ? float(v) * 100.0f / float(max) : 0.0f;
}

namespace {
namespace fighter_damage {
int32_t AddClamped(uint16_t* value, uint16_t max, int32_t n) {
    if (n > 0 && *value == max) return 0;
    int32_t v = int32_t(*value) + n;
    if (v < 1) v = 1;
    if (v > max) v = max;
    *value = uint16_t(v);
    return 1;
}
}  // namespace fighter_damage
}  // namespace

int32_t Fighter::AddHealth(int32_t n) {
    return status != nullptr ? fighter_damage::AddClamped(&status->hp, status->maxHp, n) : 0;
}

int32_t Fighter::AddChaseStamina(int32_t n) {
    return status != nullptr ? fighter_damage::AddClamped(&status->chaseStamina, status->chaseStaminaMax, n) : 0;
}

int32_t Fighter::CanChangeHealth(int32_t a, int32_t b) const {
    const int32_t hp = GetHealth();
    if (a > 0 && hp + b >= GetMaxHealth()) return 0;
    if (a < 0 && hp + b < 2) return 0;
    return 1;
}

int32_t Fighter::IsUntouchable() const {
    return IsLeaving() || IsImmortalNow() || (state == kStateStep && untouchableFlag != 0) ? 1 : 0;
}

void Fighter::Kill() {
    if (IsDead() && GetHealth() == 0) return;
    stateFlags |= kStateFlagDead;
    if (status != nullptr) status->hp = 0;
    if (manager != nullptr) manager->LeaveBattle(slot);
}

void Fighter::Revive() {
    if (status != nullptr) status->hp = status->maxHp;
    stateFlags &= ~(kStateFlagDead | kStateFlagLeaving | kStateFlagKnockedOut);
    leaveCountdown = 0;
    if (manager != nullptr) manager->JoinBattle(slot);
    stateFlags |= kStateFlagReenter;
    ResetMotionLink();
}

void Fighter::ResetMotionLink() {
    FighterMotion* fm = GetFighterMotion();
    if (fm != nullptr && fm->leader != nullptr) fm->SetLeader(nullptr);
}

void Fighter::KnockOut() {
    stateFlags |= kStateFlagKnockedOut;
    // The hands let go, so that the objects fall to the ground and may be taken up again.
    HoldObject(nullptr, 3, 1);
    // In a heat action the fighter is carried by the human its motion follows: the drop falls there.
    EntityVec4 at;
    GetPosition(&at);
    if ((state == 15 || state == 16) && m_motion != nullptr && m_motion->leader != nullptr &&
        m_motion->leader->owner != nullptr)
        m_motion->leader->owner->GetPosition(&at);
    SpawnDropObject(at);
    OnKnockOut();
    Kill();
}

int32_t Fighter::RollDodge(int32_t damage, int32_t held) {
    int32_t result = damage;
    if (kind == 30 && !held) result = 0;
    if (HasAbility(19)) {
        if (fighter_damage::DrawUnit() < 0.5f) result = 0;
    } else {
        const int32_t owned = HasAbility(16) + HasAbility(17) + HasAbility(18);
        if (owned > 0 && fighter_damage::DrawUnit() < float(owned) * 0.1f) result = 0;
    }
    if (manager != nullptr && manager->battleEventIndex == 40 && !IsProtagonist()) result = 0;
    return result;
}

float Fighter::GetAttackPower(float base) const {
    float c = (base != 0.0f ? base : 10.0f) * 0.1f;
    if (HasSkill(66)) c *= 1.2f;
    float p;
    const FighterMotionView& m = fightMotion;
    if (attackOverrideActive) {
        p = float(attackOverridePower);
    } else if (m.hasShotRecord) {
        p = m.shotPower != 0 ? float(m.shotPower) : 1.0f;  // an empty shot record counts as 1
    } else if (m.HasProperty(7)) {
        p = 5.0f;  // a throw
    } else if (manager != nullptr && (manager->managerFlags & kManagerChase)) {
        p = fighter_damage::kChasePower[manager->protagonistIndex & 3];
    } else {
        p = m.hasAttackRecord ? float(m.attackPower) : 1.0f;
        if (HasAbility(44)) p *= 0.9f;
        if (HasAbility(60) && (activeParts & (SlotBit(12) | SlotBit(14)))) p *= 1.2f;
        if (HasAbility(71) && fighter_damage::IsAbility71Motion(m.motionId)) p *= 1.5f;
    }
    if (spawnRecord.level != 10) p = float(spawnRecord.level) * p * 0.1f;
    const int32_t hp = GetHealth(), max = GetMaxHealth();
    if (max > 0) {
        const float missing = 1.0f + float(max - hp) / float(max);
        if (HasAbility(63)) p *= missing;
        if (HasAbility(64)) p *= missing;
    }
    if (IsMeterAboveTen() && HasSkill(29)) p *= 1.2f;
    if (HasSkill(65)) p *= 1.2f;
    const uint16_t word = GetAttackWord();
    const uint32_t form = (word >> 6) & 7, high = word >> 12;
    if (form == 3 || high == 5 || high == 6 || high == 12 || word >= 0x9000) return p;
    return c * p * (HasAbility(62) ? 2.0f : 1.0f);
}

int32_t Fighter::OnDealtDamage(int32_t amount, int32_t type, int32_t victimSlot, float /*heatFactor*/) {
    // Ability 82: a held object with a heal chance may turn the damage dealt into health, and shows it
    // where the blow landed.
    if (HasAbility(82)) {
        const reactive_object* healer = nullptr;
        for (int32_t hand = 0; hand < 2 && healer == nullptr; ++hand)
            if (const reactive_object* o = m_arms.GetObjectInHand(hand);
                o != nullptr && o->param != nullptr && o->param->chance_percent > 0)
                healer = o;
        if (healer != nullptr && Random15() % 100 < healer->param->chance_percent) {
            const int32_t effect = reactive_object::GetEffectIdOfTrigger(healer, fighter_damage::kHealEffectTrigger);
            const Fighter* victim = GetFighterBySlot(victimSlot);
            if (effect != -1 && victim != nullptr)
                if (CActionPtcMan* ptc = GetPtcManager())
                    if (CPtcInstance* p = PlayForFighter(ptc, uint32_t(effect), this)) {
                        const float* at = victim->hitPointWorld;
                        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at[0], at[1], at[2], 1};
                        p->SetMatrix(m);
                    }
            AddHealth(amount);
        }
    }
    damageDealt = uint16_t(damageDealt + amount);
    // The motion that dealt it (the combo's "has dealt damage" condition).
    dealtMotion = uint32_t(fightMotion.motionId);
    fightMotion.dealtDamage = 1;
    if (type >= 0 && type < 32) dealtHitFlags |= 1u << (31 - type);
    return amount;
}

void Fighter::ApplyDamage() {
    if (status == nullptr) return;
    FighterStatusRecord& s = *status;
    CActionFighterManager* m = manager;
    // The gauge protects health while it holds anything before this hit; the hit after it emptied takes all.
    const bool gaugeHeld = s.chaseStamina > 0;
    if (IsChasing() && !IsInChaseIntro()) {
        int32_t d = pendingDamage;
        if (damageFlags & (1u << 3)) {
            Fighter* player = GetPlayerFighter();
            float x = float(pendingDamage);
            if (IsChaserClass() && player != nullptr && player->HasAbility(77)) x = x * 3.0f / 2.0f;
            d = int32_t(x) * 60;
            if (IsProtagonist()) d /= 2;
            if (d > int32_t(s.chaseStamina) - 1) d = int32_t(s.chaseStamina) - 1;
            if (d < 0) d = 0;
        } else if (damageFlags & 1u) {
            d = IsProtagonist() ? 1250 : 2500;
            Fighter* player = GetPlayerFighter();
            if (IsChaserClass() && player != nullptr)
                d = player->HasAbility(81) ? 5000 : player->HasAbility(80) ? 3000 : 2500;
            if (m != nullptr && m->battleEventIndex == 30 && CScenarioState::TestNamedFlag(5, 1)) d = 0;
            PlaySound(fighter_damage::kChaseHitCue);
            if ((IsEnemy() || IsProtagonist()) && (inputMode == 2 || inputMode == 3))
                RequestPadVibration(3, 2, 1, 0, inputMode == 2 ? 0 : 1);
        }
        if (chaseParams.GetFlags() & fighter_damage::kChaseGaugeImmune) d = 0;
        if (m != nullptr && (m->battleEventIndex == 12 || m->battleEventIndex == 15) && IsEnemy() &&
            int32_t(s.chaseStamina) * 2 <= int32_t(s.chaseStaminaMax))
            d /= 4;
        s.chaseStamina = uint16_t(s.chaseStamina - (d < s.chaseStamina ? d : s.chaseStamina));
        // A hit of either chase kind flashes the chase HUD's gauge.
        if ((damageFlags & ((1u << 0) | (1u << 3))) != 0)
            if (CActionChase* chase = GetChaseAction()) {
                chase->GetHud()->RequestShow(kChaseHudDamage, true);
                chase->GetHud()->ShowDamageFlash();
            }
    }
    if ((IsDead() && s.hp > 0) || (!IsDead() && s.hp == 0)) {
        s.hp = 1;
        stateFlags &= ~kStateFlagDead;
    }
    stateFlags &= ~kStateFlagKnockedOut;
    rawDamage = pendingDamage;
    // The protagonist's delayed damage outside the battle switch comes unscaled.
    const bool unscaled =
        IsProtagonist() && GetFighterBattleGlobals().battleSwitch == 0 && (damageFlags & (1u << 5)) != 0;
    pendingDamage = fighter_damage::ClampDamage(float(pendingDamage) * (unscaled ? 1.0f : takenScale));
    damageTotal = uint16_t(damageTotal + pendingDamage > kDamageTotalCap ? kDamageTotalCap : damageTotal + pendingDamage);
    hitCount = uint16_t(hitCount + 1 > kDamageTotalCap ? kDamageTotalCap : hitCount + 1);
    if (IsInstantKill(hitCount)) pendingDamage = s.hp;
    if (IsChasing()) pendingDamage = gaugeHeld || IsProtagonist() ? 0 : s.hp;
    if (!IsDead()) {
        int32_t hp = s.hp;
        if (!(protectFlags & 1u) && hp - int32_t(pendingDamage) < 1) {
            if (CannotDieNow()) {
                // the hit leaves 1 HP
            } else {
                bool survive = false;
                if (!(battleFlags & (1u << 28))) {
                    const bool heatSurvive = IsInHeatMode() && HasSkill(16) && !HasAbility(52);
                    const bool lonePlayer = IsProtagonist() && m != nullptr && m->activeOpponentMask == 0 &&
                                            !m->IsSpecialBattle() &&
                                            !((damageFlags & (1u << 5)) && lastHitProperty == 255);
                    survive = (protectFlags & 2u) || (attributeFlags & (1u << 9)) ||
                              (IsNpc() && !(attributeFlags & (1u << 3))) || heatSurvive ||
                              ((damageFlags & (1u << 5)) && (battleFlags & (1u << 30))) || lonePlayer ||
                              fighter_damage::AlliesCannotFinish(*this);
                    // Six times the hit, held at the largest amount rather than wrapped to a small one.
                    if (heatSurvive) rawDamage = uint16_t(std::min<int32_t>(int32_t(rawDamage) * 6, 0xFFFF));
                }
                if (survive) {
                    hp = 1;
                    pendingDamage = 0;
                } else {
                    const bool secondWind = !(battleFlags & (1u << 28)) && HasAbility(75);
                    // A fighter that takes hits in place refuses a down while it lives: the one that
                    // knocks it out is asked for once it is dead, so that it falls rather than standing
                    // dead where it was struck. A second wind keeps it alive and the hit plays in place.
                    const bool blockedDown = IsBlockingHit() && !IsHActActive();
                    bool downAfterKnockOut = false;
                    if ((state == 10 || state == 18) && IsGrabbing()) {
                        // Knocked out while held: the holder lets go and the fall starts from the hold.
                        if (Fighter* partner = GrabPartner()) partner->ReturnToNeutral(0);
                        ResetMotionLink();
                        RunHeavyHitReaction(grabPartnerSlot, float(pendingDamage));
                        grabWord = 1;
                    } else if (blockedDown && !secondWind) {
                        downAfterKnockOut = true;
                    } else if (requestedState == kStateDamage || blockedDown) {
                        RunHeavyHitReaction(attackerSlot, float(pendingDamage));
                    }
                    if (secondWind) {
                        pendingDamage = 0;
                        OnSecondWind();
                        if (IsProtagonist()) {
                            hp = s.maxHp;
                            // The charm that gave the second wind is used up: one fewer in the bag (the
                            // equipment slot empties with the last), so the next stage does not grant it again.
                            if (g_pSaveData != nullptr) g_pSaveData->ConsumeEquippedItem(fighter_damage::kSecondWindItem);
                            ApplyEquipment(fighter_damage::kSecondWindItem, 0);
                        } else {
                            hp = 1;
                            attributeFlags |= 1u << 9;
                            SetAbility(75, 0);
                        }
                    } else {
                        KnockOut();
                        stateFlags &= ~kStateFlagKillRequest;
                        if (downAfterKnockOut) RunHeavyHitReaction(attackerSlot, float(pendingDamage));
                    }
                }
            }
        }
        if (!(stateFlags & kStateFlagKnockedOut) && !(protectFlags & 1u)) {
            const int32_t left = hp - int32_t(pendingDamage);
            s.hp = uint16_t(left < 1 ? 1 : left);
        }
    }
    if (GetHealthPercent() <= 20.0f && m_humanDraw != nullptr) m_humanDraw->m_lowHealth = 1;
}
