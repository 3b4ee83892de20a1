// What the template effects of a heat action's timeline do when they act: effects on the actor's fighter
// (damage, heat, health, the pending-effect triple), on the actor's human (objects taken, given and put
// back), effects with no target (damage scales, clock skips, scenario flags and counters, situation bits,
// subtitles, the counter chance, the protagonist's meter, the bystanders' reactions, captions, the arena's
// sound and caption, music control, the end of an escape run) and the helpers they share. Their timing and
// condition tests are the effect framework's.
#pragma once

#include <cstdint>

class CHActPlayData;
class Fighter;
struct HActEffectDefFields;

// The fighter kinds that take the second damage scale (and raise the damage between two fighters of side 2).
constexpr int32_t kHActScaledKinds[10] = {7, 8, 9, 55, 81, 99, 105, 119, 132, 140};
constexpr int32_t kHActKindAlwaysFatal = 15;
constexpr uint32_t kHActNoAttacker = 255;
constexpr int32_t kHActChaseDamage = 20;
constexpr int32_t kHActBattleFinishActionId = 118;
// The pending-effect triple type 11 leaves on a fighter, and the side code whose value is scaled by p2.
constexpr uint32_t kHActPendingEffectKind = 0xFFFE0000u;
constexpr uint16_t kHActPendingEffectId = 2804;
constexpr int32_t kHActSideCodeScaled = 4;
// Type 28: the roles left out of the player's listed bystanders (every role but 2 and 4) and the attribute
// bit of the fighters that react.
constexpr uint32_t kHActReactingRolesExcluded = uint32_t(-21);
constexpr uint32_t kHActReactAttribute = 0x800u;
// Raised by type 28 for the whole process: a heat action has asked its bystanders to react.
inline int32_t g_HActBystanderReaction = 0;
// Type 0, modes 1 and 2: an attacker holding a weapon of this kind deals half as much again.
constexpr uint32_t kHActHeavyWeaponKind = 13;
// Type 47: the cue of the escape run's end (sheet 599, cue 12).
constexpr uint32_t kHActEscapeEndCue = 0x0257000Cu;
constexpr const char* kHActCounterTutorialFlag = "VACT_反撃の極みチュートリアル終了";

class HActEffectBase;
// The definition of an effect, its strings checked against the loaded heat-action table when the effect's
// definition lies in it.
HActEffectDefFields HActDefOf(const HActEffectBase* effect);

// pending := (pending | set) & ~clear on the play data's pending condition word (nothing without one).
void HActApplyConditionMasks(CHActPlayData* playData, uint32_t set, uint32_t clear);

// The damage a type-0 effect passes, and the arguments it passes with it.
struct HActDamageCall {
    int32_t damage = 0;
    uint32_t attackerSlot = kHActNoAttacker;
    int32_t first = 0, second = 0;
    int32_t flagA = 0, flagB = 0;
};
// Works out a type-0 effect's damage to `target` from its definition (p1 base, p2 attacker human set, p3
// mode, p4/p5 flags) and the play data's damage scales.
HActDamageCall HActComputeDamage(const HActEffectDefFields& d, CHActPlayData* playData, const Fighter* target);

// Bit p of a set whose bits are numbered from the most significant bit: bit 31 - (p mod 32).
inline uint32_t HActSituationBit(int32_t p) { return 1u << (31 - (static_cast<uint32_t>(p) & 31u)); }

// Installs the template effects' classes in the effect factory.
void RegisterHActTemplateEffects();
