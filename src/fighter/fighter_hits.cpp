// Hit resolution: the frame's contacts on a fighter become one damage amount, one main attacker, one hit type
// and one reaction word; the hit step adds the damage, credits the attacker, shapes the reaction word and
// picks a light or heavy reaction. Also the victim side of strike detection (RegisterHit).
#include "src/fighter/fighter_hits.h"
#include "src/effect/body_effect_modules.h"
#include "src/effect/effect_body_damage.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/motion_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/enemy_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_body.h"
#include "src/fighter/fighter_sounds.h"
#include "src/fighter/grab_table.h"
#include "src/ptc/ptc_fighter_context.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/random15.h"

namespace {
namespace fighter_hits {

// These hooks and battle values are shared by all fighters. A service entry may be null: the
// wrappers below test each one before calling it, so hits can be resolved with nothing installed.
HitObjectServices g_services;
FighterBattleGlobals g_globals;
MovesetResolver g_movesetResolver = nullptr;
FighterCueHook g_cueHook = nullptr;

// Body parts count from the top bit down, so part 15 is 1 << 16 and part 16 is 1 << 15.
// RegisterHit marks contactWord in the same order, which lets ResolveHits mask the two words
// together.
constexpr uint32_t kPartBit15 = 1u << (31 - 15);
constexpr uint32_t kPartBit16 = 1u << (31 - 16);
constexpr int32_t kWeaponSwingMotion = 6274;
constexpr int32_t kStateGuard = 19;
constexpr uint32_t kGuardButton = 1u << 6;  // the guard command's held bit

// A slot out of range, a slot without a fighter and a dead fighter all give null, so a striker
// that dies before the hits are resolved adds no damage.
Fighter* LiveFighter(int32_t slot) {
    Fighter* f = slot >= 0 && slot < kFighterSlots ? GetFighterBySlot(slot) : nullptr;
    return f != nullptr && !f->IsDead() ? f : nullptr;
}

// 16-bit direction from one fighter to another, relative to the first one's heading.
int32_t RelativeDirection(Fighter* from, Fighter* to) {
    EntityVec4 a, b;
    from->GetPosition(&a);
    to->GetPosition(&b);
    return (vqd::math_atan2_angle16(b.x - a.x, b.z - a.z) - from->GetAngle()) & 0xFFFF;
}

// Adding an eighth of a turn before the shift centres each quarter on its direction: 0 gives
// sector 0, 16384 gives 1, and 60000 (about 30 degrees to the other side) gives 68192 >> 14 = 4,
// which the mask wraps to 0.
int32_t Sector(int32_t relative) { return ((relative + 8192) >> 14) & 3; }

// The club whose blows ring and flash at the point they land.
constexpr const char* kRingingClubModel = "WEJUQ0004";
// This weapon flashes its own hit effect (its kind row's effect for a hit) on the fighter it strikes.
constexpr const char* kFlashingWeaponModel = "WEQEB4021";
constexpr int32_t kHitEffectSlot = 3;
constexpr int32_t kImpactCueSlot = 2;  // the kind row's cue of an impact
constexpr uint32_t kRingingClubCue = (2u << 16) | 72u;
constexpr int32_t kRingingClubCueCategory = 18;
constexpr uint32_t kRingingClubEffect = 100360005;

// The model name is turned into its 16-byte key once and compared whole. Hand 0 is looked at
// first, so with the model in both hands its object is the one returned.
const reactive_object* HeldModel(Fighter& f, const char* model) {
    uint8_t key[16];
    MakeUpperNameKey16(model, key);
    for (int32_t hand = 0; hand < 2; ++hand)
        if (const reactive_object* o = f.m_arms.GetObjectInHand(hand))
            if (std::memcmp(o->params.key, key, sizeof key) == 0) return o;
    return nullptr;
}

bool HoldsModel(Fighter& f, const char* model) { return HeldModel(f, model) != nullptr; }

// A matrix at the point turned about x, y and z by three draws of the shared generator (each a 16-bit
// angle from its 15 bits).
void RandomlyTurnedAt(const float point[4], float out[16]) {
    // Each call takes three draws from the shared generator. Adding or removing a call therefore
    // shifts later draws, such as the ability 30 chance in ResolveHits.
    float c[3], s[3];
    for (int32_t k = 0; k < 3; ++k) {
        // A draw of 0 to 32767 is doubled to 0 to 65534, a full turn in 16-bit units, then scaled
        // to radians: a draw of 8192 becomes 16384, a quarter turn.
        const float a = float(Random15() << 1) * (6.28318530718f / 65536.0f);
        c[k] = std::cos(a);
        s[k] = std::sin(a);
    }
    // R = Ry(b) Rx(a) Rz(g), rows being the turned axes.
    const float rx[3][3] = {{1, 0, 0}, {0, c[0], s[0]}, {0, -s[0], c[0]}};
    const float ry[3][3] = {{c[1], 0, -s[1]}, {0, 1, 0}, {s[1], 0, c[1]}};
    const float rz[3][3] = {{c[2], s[2], 0}, {-s[2], c[2], 0}, {0, 0, 1}};
    float zx[3][3] = {}, r[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) zx[i][j] += rz[i][k] * rx[k][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += zx[i][k] * ry[k][j];
    // The three turned axes fill the first rows and the point goes into elements 12 to 14, as in
    // the other matrices this code hands to SetMatrix.
    const float m[16] = {r[0][0], r[0][1], r[0][2], 0, r[1][0], r[1][1], r[1][2], 0,
                         r[2][0], r[2][1], r[2][2], 0, point[0], point[1], point[2], 1};
    std::memcpy(out, m, sizeof m);
}

// Walks a slot mask from the top bit down.
template <typename Fn>
void ForEachSlot(uint32_t mask, Fn fn) {
    // Slot 0 is the top bit, so lower slots are visited first. ResolveHits replaces its main
    // attacker on strictly greater damage, so between equal blows in one pass the lower slot keeps
    // the credit.
    for (int32_t s = 0; s < 32; ++s)
        if (mask & (0x80000000u >> s)) fn(s);
}

}  // namespace fighter_hits
}  // namespace

void SetHitObjectServices(const HitObjectServices& services) { fighter_hits::g_services = services; }

namespace {
namespace fighter_hits {
FighterWorldServices g_worldServices;
}  // namespace fighter_hits
}  // namespace

void SetFighterWorldServices(const FighterWorldServices& services) { fighter_hits::g_worldServices = services; }
// Replaces the hazard entry alone. SetFighterWorldServices overwrites the whole table, hazard
// included, so this has to be called after it for the hazard set here to last.
void SetFighterHazardService(const FighterHazard* (*hazard)()) { fighter_hits::g_worldServices.hazard = hazard; }
int32_t IsFighterWorldFrozen() {
    return fighter_hits::g_worldServices.worldFrozen != nullptr ? fighter_hits::g_worldServices.worldFrozen() : 0;
}
const FighterHazard* GetFighterHazard() {
    return fighter_hits::g_worldServices.hazard != nullptr ? fighter_hits::g_worldServices.hazard() : nullptr;
}
int32_t IsBattleSceneRunning() {
    return fighter_hits::g_worldServices.sceneRunning != nullptr ? fighter_hits::g_worldServices.sceneRunning() : 0;
}
int32_t GetBattleSceneSecondValue() {
    return fighter_hits::g_worldServices.sceneSecondValue != nullptr ? fighter_hits::g_worldServices.sceneSecondValue()
                                                                     : 0;
}

int32_t FindHitObject(uint32_t id, HitObjectView* out) {
    // Id 0 marks an empty entry in a fighter's hit list, so it is refused before the service is
    // asked.
    if (id == 0 || fighter_hits::g_services.find == nullptr || out == nullptr) return 0;
    return fighter_hits::g_services.find(id, out);
}

void NotifyHitObjectStruck(uint32_t id, int32_t victimSlot) {
    if (fighter_hits::g_services.struck != nullptr) fighter_hits::g_services.struck(id, victimSlot);
}

int32_t ListHitObjects(uint32_t* ids, int32_t capacity) {
    if (fighter_hits::g_services.list == nullptr || ids == nullptr || capacity <= 0) return 0;
    const int32_t n = fighter_hits::g_services.list(ids, capacity);
    // The service's count is held to 0..capacity, so a caller can loop up to the result without
    // running past its own array.
    return n < 0 ? 0 : (n > capacity ? capacity : n);
}

void BounceHitObject(uint32_t id) {
    if (fighter_hits::g_services.bounce != nullptr) fighter_hits::g_services.bounce(id);
}

void StrikeHitObject(uint32_t id, int32_t durabilityChange, const float* kickDirection, float kickPower, float lift,
                     int32_t strikerSlot) {
    if (fighter_hits::g_services.strikeObject != nullptr)
        fighter_hits::g_services.strikeObject(id, durabilityChange, kickDirection, kickPower, lift, strikerSlot);
}

// Hands out the shared record itself, so a write through this reference is seen by the hit code at
// once. ApplyHit also writes to it, marking battleRecord for ability 31.
FighterBattleGlobals& GetFighterBattleGlobals() { return fighter_hits::g_globals; }

void SetFighterCueHook(FighterCueHook hook) { fighter_hits::g_cueHook = hook; }

void PlayFighterCue(uint32_t cue, int32_t category) {
    // An installed hook takes the cue instead of the sound player, not in addition to it.
    if (fighter_hits::g_cueHook != nullptr)
        fighter_hits::g_cueHook(cue, category);
    else
        PlayFighterSound(cue, category, nullptr);
}

void SetMovesetResolver(MovesetResolver resolver) { fighter_hits::g_movesetResolver = resolver; }

int32_t CollectMovesetMotion(int32_t moveset, int32_t code) {
    // An installed resolver answers alone: when it returns 0, the action-set file is not tried as
    // a second source.
    if (fighter_hits::g_movesetResolver != nullptr) return fighter_hits::g_movesetResolver(moveset, code);
    // The moveset is a set of the motion manager's action-set file; the code is its key.
    const MotionManager* m = MotionManager::Get();
    const CFileMotionSet* sets = m != nullptr ? m->GetActionSetFile() : nullptr;
    return sets != nullptr ? sets->CollectIds(moveset, code) : 0;
}

// ---- small queries

void Fighter::PlayWeaponImpact(int32_t hand, const float point[4]) {
    const reactive_object* weapon = m_arms.GetObjectInHand(hand);
    if (weapon == nullptr || weapon->param == nullptr || point == nullptr) return;
    const ArmsParameter& row = *weapon->param;
    // Either row entry may be -1 for none, and the two are independent: a weapon without an effect
    // still plays its cue, and a missing cue is passed on as 0.
    const int32_t effect = row.effect_ids[fighter_hits::kHitEffectSlot];
    const int32_t cue = row.sound_ids[fighter_hits::kImpactCueSlot];
    // The particle is the weapon's own impact, in the tint its row gives that effect, as when the weapon
    // lands by itself.
    if (effect != -1)
        if (CActionPtcMan* ptc = GetPtcManager())
            if (CPtcInstance* p = PlayForFighter(ptc, uint32_t(effect), this)) {
                const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, point[0], point[1], point[2], 1};
                p->SetMatrix(m);
                const ArmsColour c = ArmsEffectColour(row, fighter_hits::kHitEffectSlot);
                const float rgba[4] = {float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, 0.0f};
                p->SetColour(rgba);
            }
    PlayHitEffectAt(point, 0u, cue != -1 ? uint32_t(cue) : 0u);
}

// An active override replaces the motion's attack parts completely; the two masks are not merged.
uint32_t Fighter::GetActiveParts() const { return attackOverrideActive ? attackOverrideParts : fightMotion.attackParts; }

int32_t Fighter::GetHeldObjectView(int32_t hand, HitObjectView* out) const {
    const WeaponParamRecord* held = HumanArmsSlots::GetHeldParam(&m_arms, hand);
    // An empty hand leaves out untouched, so a caller must test the result before reading the
    // view. out may be null when the question is just whether the hand holds something.
    if (held == nullptr) return 0;
    if (out != nullptr) {
        *out = HitObjectView{};
        // The view is reset first, so fields a held object has no value for, such as its damage
        // and contact point, keep their defaults rather than what an earlier lookup left there.
        out->kind = held->kind;
        out->propertyWord = held->type;
        out->power = held->power;
        out->grip = held->grip;
        out->ownerSlot = slot;
        // The object itself: the grip its kind row gives (an object taken by id reads its row, a record of the
        // caller's own keeps its grip), the durability parameter in whole points and what the object has
        // left of it in tenths, which every wear takes from.
        if (const reactive_object* o = m_arms.GetObjectInHand(hand)) {
            if (o->param != nullptr && held == &o->weapon) out->grip = o->GetGripKind();
            out->durability = o->param != nullptr ? o->param->durability : o->params.durability;
            // Despite its name, wear is what is left, in tenths of a durability point: an object
            // of durability 10 starts from a scale of 100, and 25 means a quarter remains. The
            // ability 23 bonus in ResolveHits depends on this reading.
            out->wear = o->durability;
            out->row = o->param;
        }
    }
    return 1;
}

int32_t Fighter::GetHeldKind() const {
    HitObjectView v;
    // Hand 0 answers first, and hand 1 is asked when hand 0 is empty. ResolveHits takes the result
    // 0 as both hands being free.
    if (GetHeldObjectView(0, &v) || GetHeldObjectView(1, &v)) return v.kind;
    return 0;
}

bool Fighter::RequestGrabPhase(int32_t kindValue, int32_t phaseValue, int32_t partner) {
    // A phase the kind has no motions for is never started: the caller falls back to another.
    if (FindGrabPhase(kindValue, phaseValue) == nullptr) return false;
    // The phase is stored as pending and not entered here. A partner slot out of range becomes
    // kNoSlot, and the request still succeeds.
    pendingGrabKind = kindValue;
    pendingGrabPhase = phaseValue;
    pendingGrabPartner = partner >= 0 && partner < kFighterSlots ? uint8_t(partner) : kNoSlot;
    return true;
}

int32_t Fighter::IsUntargetable() const {
    if (IsDamageSuspended() || IsLeaving() || IsFighterManagerLocked() || IsPausedPassRunning()) return 1;
    if (GetFlags() & kEntityFlagHidden) return 1;
    if (state == kStateHeatAction) return 1;
    // Battle flag bit 18 lifts the protection of the partner state alone; the suspended, hidden
    // and immortal tests still apply to that fighter.
    if (state == kStateHeatPartner && !(battleFlags & (1u << 18))) return 1;
    return IsImmortalNow() ? 1 : 0;
}

int32_t Fighter::IsStrikeTarget() const {
    if (IsUntargetable() || fightMotion.HasProperty(17) || kind == 29) return 0;
    // A downed fighter can be struck except in phase 1 with a reaction word below 0x1000, or when
    // the word that put it down has class 2 or 0xE.
    if (state == kStateDown) {
        if (reactionWord < 0x1000 && phase == 1) return 0;
        const int32_t c = ReactionClass(reactionWord);
        if (c == 2 || c == 0xE) return 0;
    }
    return 1;
}

// The guard state blocks what comes at it from ahead while the guard button stays down (outside its guard
// attacks); everywhere else the stance, the hit reaction and the motion's guard window answer.
int32_t Fighter::TestGuard(int32_t attacker, uint32_t properties, const float* point) {
    // reactionWord must already hold the word of the incoming blow, because the block tests read
    // its form and height from the fighter and not from a parameter. ResolveHits sets it just
    // before calling.
    const bool guardHeld = (inputRecord.held & fighter_hits::kGuardButton) != 0;
    if (state == fighter_hits::kStateGuard && phase != 3 && phase != 4 && guardHeld &&
        CanBlockFromAhead(attacker, properties, point, 0x4000))
        return 1;
    return CanBlockWithStance(attacker, properties, point);
}

// A guarded hit costs nothing but the reaction in place.
void Fighter::RunGuardReaction(int32_t attacker, uint32_t /*properties*/, const float* point) {
    // The slot is checked before the cast to a byte, so a caller without an attacker leaves
    // kNoSlot. A null point keeps the attacker position stored earlier.
    attackerSlot = attacker >= 0 && attacker < kFighterSlots ? uint8_t(attacker) : kNoSlot;
    if (point != nullptr)
        for (int32_t i = 0; i < 4; ++i) attackerPosition[i] = point[i];
    PlayHitReactionInPlace();
}

// The angle (16-bit, signed) from the fighter's heading to the attacker, or to the point without one.
static int32_t GuardAngleTo(const Fighter& f, int32_t attacker, const float* point) {
    // A fighter found by slot wins over the point, so a thrown or flying object with a known
    // attacker is judged by where that attacker stands.
    const Fighter* a = attacker >= 0 && attacker < kFighterSlots && f.manager != nullptr ? f.manager->GetFighter(attacker) : nullptr;
    float x = 0.0f, z = 0.0f;
    if (a != nullptr) {
        x = a->m_position.x;
        z = a->m_position.z;
    } else if (point != nullptr) {
        x = point[0];
        z = point[2];
    } else {
        // With neither an attacker nor a point the blow counts as dead ahead, so it passes the
        // angle tests of the guard.
        return 0;
    }
    const int32_t toward = vqd::math_atan2_angle16(x - f.m_position.x, z - f.m_position.z);
    // The 16-bit cast takes the short way round: a direction of 0x0100 against a heading of 0xFF00
    // gives 512, not -65024.
    return int16_t(uint16_t(toward - f.m_angle));
}

int32_t Fighter::CanBlockWithStance(int32_t attacker, uint32_t properties, const float* point) {
    // Bit 4 of the held buttons is the stance. Without it the single block left is ability 15
    // against property 0x100.
    const bool stanceHeld = (inputRecord.held & (1u << 4)) != 0;
    const int32_t angle = GuardAngleTo(*this, attacker, point);
    const bool inFront = angle > -0x4000 && angle < 0x4000;
    if (stanceHeld) {
        // These blocks are decided before the reaction word or the properties are looked at.
        // Ability 11 needs the blow within a quarter turn to either side; the flags and ability 26
        // work from any direction.
        if ((protectFlags & (1u << 4)) || (attributeFlags & (1u << 25))) return 1;
        if (HasAbility(11) && inFront) return 1;
        if (HasAbility(26)) return 1;
    }
    if (HasAbility(15) && (properties & 0x100u)) return 1;
    if (!stanceHeld) return 0;
    // 0x6000 is 135 degrees to each side and 0x4000 is 90, so a protagonist with stance byte 1
    // covers three quarters of the circle instead of half.
    const int32_t limit = stanceByte == 1 && IsProtagonist() ? 0x6000 : 0x4000;
    if (!CanBlockFromAhead(attacker, properties, point, limit)) return 0;
    // The angle and property tests are not enough by themselves: the fighter must also be reacting
    // to a hit, be in the stance state, or have its motion's part 21 on.
    return state == kStateDamage || state == kStateStance || fightMotion.IsPartOn(21) ? 1 : 0;
}

int32_t Fighter::CanBlockFromAhead(int32_t attacker, uint32_t properties, const float* point, int32_t limit) {
    const uint32_t form = (reactionWord >> 6) & 7u;
    // Refusals that no held weapon or ability can undo, so they come before the property masks are
    // worked out.
    if ((protectFlags & (1u << 28)) || form == 1 || (controlFlags & (3u << 29))) return 0;
    const WeaponParamRecord* held = HumanArmsSlots::GetHeldParam(&m_arms, 3);
    // Bits 2 and 3 of the word are its height. A blow of height 2 cannot be stopped with empty
    // hands; the held object needs flag 0x1000000.
    const bool lower = ((reactionWord >> 2) & 3u) == 2u;
    if (lower && (held == nullptr || !(held->flags & 0x1000000u))) return 0;
    if (fightMotion.IsPartOn(17)) return 0;
    if (form == 5 && (properties & 0x01u) && !(IsNamedEnemy() && IsInEventMode())) return 0;
    // What the guard stops: the properties it cannot stop must be taken by a block.
    uint32_t rest = properties;
    // The mask keeps just the properties still to be dealt with. In heat mode with skill 12 those
    // are 0x04, 0x10 and 0x100; a named enemy in event mode keeps 0x02, 0x04 and 0x100. The first
    // case wins when both hold.
    if (HasSkill(12) && IsInHeatMode()) rest &= 0x114u;
    else if (IsNamedEnemy() && IsInEventMode()) rest &= 0x106u;
    if (held != nullptr) {
        // 121 is 0x79 and 377 is 0x179, so flag 0x400000 adds 0x100 to what the held object stops.
        // Flag 0x800000 adds 0x02.
        rest &= (held->flags & 0x400000u) ? ~377u : ~121u;
        if (held->flags & 0x800000u) rest &= ~2u;
    } else {
        // Bare hands stop property 0x01 alone: a blow of 0x01 leaves 0 and is guarded, while 0x03
        // leaves 0x02 and needs ability 46 or 50 or a block already under way.
        rest &= ~1u;
    }
    if (HasAbility(46) || HasAbility(50)) rest &= ~2u;
    if (rest != 0 && !IsBlockingHit()) return 0;
    const int32_t angle = GuardAngleTo(*this, attacker, point);
    return angle > -limit && angle < limit ? 1 : 0;
}

// ---- resolution

void Fighter::ResolveHits() {
    // Starting at -1 lets a blow of 0 damage, such as a dodged one, still name a main attacker.
    // The sum of all contacts becomes the damage; the strongest single one decides the attacker,
    // the type and the reaction.
    int32_t best = -1;
    int32_t sum = 0;
    uint32_t props = 0;
    Fighter* mainFighter = nullptr;
    int32_t mainType = 0;
    uint32_t mainObject = 0;
    bool objectTookPart = false, heldTookPart = false, weaponStrike = false;
    // Starts from the point the last RegisterHit stored and is replaced when an object becomes the
    // main hit, since an object brings its own contact point.
    float point[4] = {hitPointWorld[0], hitPointWorld[1], hitPointWorld[2], hitPointWorld[3]};
    FighterBattleGlobals& g = fighter_hits::g_globals;

    // 1. Fighters whose strikes touched this one.
    fighter_hits::ForEachSlot(hitMaskAttack, [&](int32_t s) {
        Fighter* a = fighter_hits::LiveFighter(s);
        if (a == nullptr) return;
        // contactWord gathers the parts of all strikers together, so it is masked with this
        // striker's active parts to find which of them can be its own.
        const uint32_t contact = a->GetActiveParts() & contactWord;
        const bool weapon = (contact & (fighter_hits::kPartBit15 | fighter_hits::kPartBit16)) != 0 ||
                            (a->fightMotion.motionId == fighter_hits::kWeaponSwingMotion && g.battleSwitch);
        if (weapon) {
            float base = 0.0f;
            uint32_t p = 0;
            HitObjectView held;
            const bool holding = a->GetHeldObjectView(0, &held) || a->GetHeldObjectView(1, &held);
            if (holding) {
                // These kinds ignore the object's own properties and power, and strike as a plain
                // weapon with a base of 10.
                if (held.kind == 10 || held.kind == 11 || held.kind == 18 || held.kind == 19 ||
                    (held.kind == 25 && held.grip != 1)) {
                    p = kHitPropWeapon;
                    base = 10.0f;
                } else {
                    p = ConvertObjectProperties(held.propertyWord);
                    base = held.power;
                    // A worn weapon hits harder with ability 23; a weapon without durability is not scaled.
                    if (a->HasAbility(23) && held.durability > 0) {
                        // d is the full durability in tenths, so the factor runs from 1 when
                        // unused to 2 when nothing is left. With durability 10 and 25 tenths left,
                        // d is 100 and the power is multiplied by 1.75.
                        const float d = 10.0f * float(held.durability);
                        base = held.power * (1.0f + (d - float(held.wear)) / d);
                    }
                    // One bit of the draw gives an even chance of property 0x40. The draw is made
                    // only for a striker with ability 30, so others do not move the generator on.
                    if (a->HasAbility(30) && ((Random15() >> 5) & 1) == 0) p |= 0x40;
                    if (p == 0) p = kHitPropWeapon;
                }
            } else {
                p = kHitPropWeapon;
            }
            props |= p;
            // The attack power is cut to 16 bits before it is scaled, so the sums below work on
            // 0..65535 per blow.
            int32_t damage = int32_t(uint16_t(a->GetAttackPower(base)));
            if (a->dealtScale != 1.0f) {
                // Halves round away from zero: 5 at a scale of 0.5 is 2.5 and becomes 3. A result
                // below 1 counts as no damage.
                const float scaled = std::round(float(damage) * a->dealtScale);
                damage = scaled < 1.0f ? 0 : int32_t(scaled);
            }
            damage = RollDodge(damage, 0);
            if (damage > best) {
                best = damage;
                mainFighter = a;
                mainType = kHitWeaponStrike;
                weaponStrike = true;
            }
            sum += damage;
        } else {
            const int32_t damage = RollDodge(int32_t(uint16_t(a->GetAttackPower(10.0f))), 0);
            if (damage > best) {
                best = damage;
                mainFighter = a;
                mainType = kHitBareHand;
                weaponStrike = false;
                // Added only while this blow leads, for parts 1, 2, 4, 5, 8 and 10 counted from
                // the top bit. ApplyHit later turns property 0x10 into class 6.
                if (manager != nullptr && manager->battleEventIndex == 17 && a->IsEnemy() &&
                    (contact & (0x6C800000u | 0x200000u)))
                    props |= 0x10;
            }
            sum += damage;
        }
    });

    // 2. Objects, up to eight, stopping at the first empty entry.
    for (uint32_t id : hitObjects) {
        // RegisterHit fills the first free entry, so the used ones stand together at the front and
        // the first 0 ends the list.
        if (id == 0) break;
        HitObjectView o;
        if (!FindHitObject(id, &o)) continue;
        // Ability 84 skips these kinds before the object is told it struck anyone, so they add
        // neither damage nor properties.
        if (HasAbility(84) && (o.kind == 8 || o.kind == 5)) continue;
        int32_t damage = o.damage;
        // Integer arithmetic rounds down: 13 becomes 52 / 5 = 10.
        if (o.kind == 8 && IsProtagonist() && !g.battleSwitch) damage = damage * 4 / 5;
        damage = RollDodge(damage, 0);
        NotifyHitObjectStruck(id, slot);
        const uint32_t p = ConvertObjectProperties(o.propertyWord);
        if (o.kind == 10) {
            // Wipes the properties gathered from strikes and earlier objects as well. Later
            // objects and the held weapons of step 3 can still add theirs.
            props = 0;
            if (IsProtagonist()) {
                if (GetAttackPhase() == 1) damage /= 10;
                else if (GetAttackPhase() == 2) damage = 0;
                else if (IsInHeatMode()) damage /= 2;
            }
        } else {
            props |= p;
        }
        objectTookPart = true;
        sum += damage;
        if (damage > best) {
            best = damage;
            mainObject = id;
            mainType = o.kind == 10 ? kHitBall : kHitObject;
            mainFighter = fighter_hits::LiveFighter(o.ownerSlot);
            weaponStrike = false;
            for (int32_t i = 0; i < 4; ++i) point[i] = o.point[i];
        }
    }

    // 3. Weapons held by fighters that touched this one.
    fighter_hits::ForEachSlot(hitMaskWeapon, [&](int32_t s) {
        Fighter* h = fighter_hits::LiveFighter(s);
        HitObjectView held;
        if (h == nullptr) return;
        int32_t hand = 0;
        // The view of hand 0 is preferred, and hand keeps track of which one answered, so the
        // notice below reaches the object whose power is used.
        if (!h->GetHeldObjectView(0, &held)) {
            if (!h->GetHeldObjectView(1, &held)) return;
            hand = 1;
        }
        // The held object learns whom it touched, as a flying one does.
        if (const reactive_object* o = h->m_arms.GetObjectInHand(hand)) NotifyHitObjectStruck(o->GetId(), slot);
        props |= ConvertObjectProperties(held.propertyWord);
        int32_t damage = RollDodge(int32_t(uint16_t(h->GetAttackPower(held.power))), 1);
        // This attribute leaves a fifth of a held weapon's damage and at least 1: 12 gives 2,
        // while 4 gives 0.8, cut to 0 and raised to 1.
        if (attributeFlags & (1u << 11)) {
            const int32_t fifth = int32_t(0.2f * float(damage));
            damage = fifth > 1 ? fifth : 1;
        }
        if (damage > best) {
            best = damage;
            mainFighter = h;
            mainType = kHitHeldContact;
            weaponStrike = false;
        }
        props |= kHitPropHeldContact;
        heldTookPart = true;
        sum += damage;
    });

    // 4. Final damage.
    if (attributeFlags & (1u << 19)) props = 0;
    // The filter sees the sum of all contacts and the merged properties, so it has to run after
    // the three passes and after attribute bit 19 has cleared them.
    const int32_t finalDamage = FilterDamage(sum, props);
    const int32_t mainSlot = mainFighter != nullptr ? mainFighter->slot : kNoSlot;

    // 5. Counters.
    const bool holdingNow = GetHeldKind() != 0;
    // A counter needs a striker of flesh: no object and no held weapon may have taken part, the
    // striker must not be grabbing, and the defender's hands must be free unless its moveset is
    // 115.
    if (mainFighter != nullptr && !mainFighter->IsGrabbing() && !objectTookPart && !heldTookPart &&
        (!holdingNow || moveset == 115)) {
        const int32_t rel = fighter_hits::RelativeDirection(this, mainFighter);
        // The unsigned direction is made signed for the window test, where 8192 is 45 degrees. The
        // unsigned form is kept for the sector and for the side test of moveset 119.
        const int32_t off = int16_t(uint16_t(rel));
        const bool window = (IsEnemy() && state == 19 && (phase == 1 || phase == 5) && off > -8192 && off < 8192) ||
                            (state == kStateStance && (moveset == 313 || moveset == 196 || moveset == 279)) ||
                            ((state == kStateNeutral || state == kStateRun) && moveset == 115);
        if (window) {
            int32_t counterPhase = -1;  // the other counters are tackle phases too
            if (moveset == 313 || moveset == 196 || moveset == 279 || moveset == 115) {
                // When this fails, the four movesets fall through to the normal hit, since
                // counterPhase stays -1 for them.
                if (counterByte != 0 || kind == 72 || kind == 73) {
                    CloseStance(kStanceCloseOnCounter);
                    comboTable = 0;
                    // Skill 57 of the striker turns the counter down: the stance is closed all the
                    // same, but the defender takes a light reaction instead of starting the grab.
                    if (mainFighter->HasSkill(57)) {
                        combatByte = 0;
                        reactionWord = kReactWeaponTouch;
                        RunLightHitReaction(mainSlot, float(finalDamage));
                    } else {
                        if (HasSkill(27)) AddHeat(1000);
                        // The sector picks one of four counter phases by the side the striker
                        // stands on. The request stores the phase, and the return then skips the
                        // guard, ApplyHit and the steps after them.
                        RequestGrabPhase(kCounterGrabKind, kCounterPhases[fighter_hits::Sector(rel)], mainSlot);
                    }
                    return;
                }
            } else if (moveset == 119) {
                // Bit 15 of the direction is its sign, so the two phases are for a striker on one
                // side or the other.
                counterPhase = (rel & 0x8000) ? 69 : 68;
            } else if (moveset == 154) {
                counterPhase = 70;
            } else if (kind == 131) {
                counterPhase = 43;
            }
            if (counterPhase >= 0) {
                RequestGrabPhase(kCounterGrabKind, counterPhase, mainSlot);
                return;
            }
        }
    }

    // 6. Reaction word.
    if (objectTookPart && frameReaction != 0xFFFF) {
        // The object's word replaces the attacker's. At strength 3, property 0x40 is dropped,
        // because ApplyHit would turn it into class 7 and the class rule there would lower the
        // strength to 2.
        reactionWord = frameReaction;
        if (ReactionStrength(reactionWord) == 3) props &= ~0x40u;
    } else if (mainFighter != nullptr) {
        reactionWord = mainFighter->GetAttackWord();
    } else {
        reactionWord = 0;
    }
    if (mainFighter != nullptr && mainFighter->kind >= 70 && mainFighter->kind <= 73)
        reactionWord = uint16_t((reactionWord & ~0x40u) | 0x180u);

    // 7. Guard.
    const bool guarded = TestGuard(mainSlot, props, point) != 0;
    // weaponStrike describes the leading blow, not just one of the blows, so ability 29 breaks a
    // guard when the striker's own weapon swing did the most damage.
    if (!guarded || (weaponStrike && mainFighter != nullptr && mainFighter->HasAbility(29))) {
        ApplyHit(mainFighter, finalDamage, props, mainObject, mainType, point);
    } else {
        // A guarded blow never reaches ApplyHit, so neither branch adds to the pending damage
        // here. The first holds the guard in place; the second gives a light reaction of class
        // 0xA.
        const bool form2 = ReactionForm(reactionWord) == 2;
        const bool objectHit = mainType == kHitObject || mainType == kHitBall;
        if (HasAbility(11) || HasAbility(46) || (HasAbility(50) && (props & 0x02)) ||
            (HasSkill(12) && IsInHeatMode()) ||
            (!form2 && ((!weaponStrike && !objectHit) || (attributeFlags & (1u << 19))) && !objectTookPart) ||
            holdingNow) {
            RunGuardReaction(mainSlot, props, point);
            if ((weaponStrike || objectTookPart || heldTookPart) && !HasAbility(24)) WearHeldObjects(255);
            // A held object that stops what property 0x02 stands for makes the guard one of its own.
            HitObjectView own;
            // Hand 0's object is the one judged when both hands are full, since the second lookup
            // is not made.
            const bool ownStops = (GetHeldObjectView(0, &own) || GetHeldObjectView(1, &own)) &&
                                  (ConvertObjectProperties(own.propertyWord) & 0x02u) != 0;
            // 3 means both the blow and the held object have property 0x02, 2 that one of them has
            // it, and 0 that neither does.
            guardByte = int8_t(ownStops ? ((props & 0x02) ? 3 : 2) : int32_t(props & 0x02));
            guardedDamageTotal += uint32_t(finalDamage);
        } else {
            combatByte = 0;
            reactionWord = WithClass(reactionWord, 0xA);
            RunLightHitReaction(mainSlot, float(finalDamage));
            if (mainFighter != nullptr) mainFighter->attackFlags &= ~(1u << 25);
        }
    }
    // 8. A reseat request puts both held objects back at the hands; a form-6 word knocks the object out of
    // hand 1, or hand 0 when hand 1 is empty.
    if (stateFlags & (1u << 5)) ReseatHeldObjects(3);
    stateFlags &= ~(1u << 5);
    // The word is read again because ApplyHit may have rewritten it, so the drop follows the final
    // reaction and not the one the blow arrived with.
    if (ReactionForm(reactionWord) == 6) {
        const int32_t hand = (m_arms.GetHeldMask() & 2u) != 0 ? 1 : 0;
        m_arms.Drop(hand, 1);
    }
}

// ---- the hit step

void Fighter::ApplyHit(Fighter* attacker, int32_t damage, uint32_t properties, uint32_t objectId, int32_t type,
                       const float* point) {
    const int32_t from = attacker != nullptr ? attacker->slot : kNoSlot;
    PostEnemyGroupEvents(kEnemyEventHitApplied);
    // 1.
    const int32_t total = int32_t(pendingDamage) + (damage > 0 ? damage : 0);
    // Several hits can add up before the total is used, so it stops at the 16-bit limit instead of
    // wrapping: 65000 and 1000 give 65535, not 464. Negative damage adds nothing.
    pendingDamage = uint16_t(total > 0xFFFF ? 0xFFFF : total);
    // 2. The ringing club sounds and flashes where it lands.
    lastHitWeapon = uint8_t(properties & kHitPropWeapon);
    if (point != nullptr)
        for (int32_t i = 0; i < 4; ++i) hitPointWorld[i] = point[i];
    // Runs after the pending damage and the hit point are stored, since it works out the remaining
    // health and the position of the mark from both.
    PlayNearDeathEffect(attacker, properties);
    if (attacker != nullptr)
        if (const reactive_object* w = fighter_hits::HeldModel(*attacker, fighter_hits::kFlashingWeaponModel)) {
            // The effect its row gives these hit properties, else its plain hit effect.
            int32_t chosen = w->GetHitEffectId(properties);
            if (chosen == -1 && w->param != nullptr) chosen = w->param->effect_ids[fighter_hits::kHitEffectSlot];
            if (chosen != -1)
                if (CActionPtcMan* ptc = GetPtcManager()) {
                    const uint32_t effect = uint32_t(chosen);
                    float root[4];
                    GetRootPosition(root);
                    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, root[0], root[1], root[2], 1};
                    if (CPtcInstance* e = PlayForFighter(ptc, effect, this)) e->SetMatrix(m);
                }
        }
    if (attacker != nullptr && point != nullptr && fighter_hits::HoldsModel(*attacker, fighter_hits::kRingingClubModel)) {
        PlayFighterSound(fighter_hits::kRingingClubCue, fighter_hits::kRingingClubCueCategory, point);
        // The turn differs from blow to blow, so the flash does not repeat the same picture at
        // each landing.
        float m[16];
        fighter_hits::RandomlyTurnedAt(point, m);
        if (CActionPtcMan* ptc = GetPtcManager())
            if (CPtcInstance* e = PlayForFighter(ptc, fighter_hits::kRingingClubEffect, this)) e->SetMatrix(m);
    }
    // 3. A blow of a weapon part: the weapon in that hand shows its impact where it landed.
    if (attacker != nullptr && point != nullptr) {
        // Both parts may be active at once, in which case each hand's weapon shows its impact at
        // the same point.
        const uint32_t parts = attacker->GetActiveParts();
        if (parts & fighter_hits::kPartBit15) attacker->PlayWeaponImpact(0, point);
        if (parts & fighter_hits::kPartBit16) attacker->PlayWeaponImpact(1, point);
    }
    // 4.
    if (type >= 0 && type < 32) damageFlags |= 1u << (31 - type);
    // 5. Credit.
    if (attacker != nullptr && ReactionClass(reactionWord) != 0xA) {
        // For a form 3 word the attacker is the body that was thrown. The credit goes to whoever
        // last struck it, or else to its stored attacker, and that fighter is also marked in
        // hitMaskAttack. If neither is alive, the thrown fighter keeps the credit.
        Fighter* credited = attacker;
        if (ReactionForm(reactionWord) == 3) {
            Fighter* thrower = fighter_hits::LiveFighter(attacker->lastAttackerSlot);
            if (thrower == nullptr) thrower = fighter_hits::LiveFighter(attacker->attackerSlot);
            if (thrower != nullptr) {
                credited = thrower;
                thrower->dealtHitFlags |= 1u << 9;
                hitMaskAttack |= SlotBit(thrower->slot);
            }
        }
        // The credited fighter's heat gain is weighed by the motion the hit came from.
        credited->OnDealtDamage(damage, type, slot, credited->GetMotionHeatFactor());
    }
    (void)objectId;
    // 6. Grab break.
    if ((state == 10 || state == 18) && (stateFlags & kStateFlagGrab18) && reactionWord < 0x1000 &&
        ((((reactionWord >> 4) - 1) & 2) == 0) && (grabKind == 14 || grabKind == 15)) {
        // Reached when bits 4 and 5 of the word hold 1 or 2: subtracting 1 leaves bit 1 clear for
        // those, but sets it for 0 and 3. The partner gets its phase before the grab is released.
        // The return skips the reaction, while the pending damage and the credit above stand.
        attackerSlot = uint8_t(from);
        if (Fighter* partner = fighter_hits::LiveFighter(grabPartnerSlot)) partner->RequestGrabPhase(grabKind, 17, slot);
        ReleaseGrab(grabKind);
        return;
    }
    uint16_t w = reactionWord;
    // 7. Properties to class.
    if (properties & 0x08) w = WithClass(w, 5);
    // Each test overwrites the class set before it, so their order is a ranking: properties 0x18
    // end as class 6, 0x48 as class 7, and 0x80 wins over all the others.
    if (properties & 0x10) w = WithClass(w, 6);
    if (properties & 0x20) w = WithClass(w, 8);
    if (properties & 0x40) w = WithClass(w, 7);
    if (properties & 0x80) w = WithClass(w, 0xF);
    // 8. Strength by ability; a word an ability made light keeps it through the class rule.
    bool lightByAbility = false;
    {
        // The ability must match the class the properties have just set. Without the flag, the
        // class rule below would put a lightened class 5 straight back to strength 3.
        const int32_t c = ReactionClass(w);
        if ((c == 5 && HasAbility(38)) || (c == 6 && HasAbility(39)) || (c == 7 && HasAbility(40)) ||
            (c >= 8 && (HasAbility(41) || HasAbility(74)))) {
            w = WithStrength(w, 1);
            lightByAbility = true;
        }
    }
    // 9. Strength by class.
    if (!lightByAbility) {
        // Classes 0, 1 and 3 are in neither list and keep the strength the word came with.
        const int32_t c = ReactionClass(w);
        if (c == 0xB || c >= 0xE || c == 8 || c == 9 || c == 2 || c == 4 || c == 5 || c == 6) w = WithStrength(w, 3);
        else if (c == 0xC || c == 0xD || c == 0xA || c == 7) w = WithStrength(w, 2);
    }
    // 10. An unanswerable touch of no damage.
    if (damage == 0 && ReactionForm(w) == 2) w = kReactWeaponTouch;
    // Stored now because the down reaction below returns without storing the word again.
    reactionWord = w;
    // 11. Down. In state 12 the fighter counts as down only while its motion lays it on the ground (property
    // 17): its reaction record carries no test of its own to say so.
    if (state == kStateDown || (state == 12 && fightMotion.HasProperty(17))) {
        if (fightMotion.HasProperty(17)) {
            RunDownHitReaction(from, float(damage));
            return;
        }
        // The fighter is in the down state but its motion does not lay it on the ground. The hit
        // is raised to strength 3 and so ends in the heavy reaction.
        if (!(ReactionStrength(w) == 3 && ReactionClass(w) == 4)) w = WithStrength(w, 3);
    } else {
        // 12. Standing.
        const int32_t sub = (w >> 9) & 7;
        // Class 1 with 3 in bits 9 to 11 is treated as a blow to a downed fighter even though this
        // one stands. Kind 15 is left out and has the class cleared further on.
        if (kind != 15 && ReactionClass(w) == 1 && sub == 3) {
            reactionWord = w;
            RunDownHitReaction(from, float(damage));
            return;
        }
        FighterBattleGlobals& g = fighter_hits::g_globals;
        const bool exempt = ReactionForm(w) == 4 || sub == 5;
        // In this mode a named enemy keeps its footing against the listed classes. Strength was
        // set earlier from the old class and is not lowered by clearing it, so the hit can still
        // be heavy.
        if (IsNamedEnemy() && g.modeWord == 0 && g.battleSwitch && !exempt) {
            const int32_t c = ReactionClass(w);
            if (c == 5 || c == 6 || c == 7 || c == 0xD || w >= 0x9000) w = WithClass(w, 0);
        }
        // Class 1 has its use in the down reaction above; what is left of it here goes on as class
        // 0.
        if (ReactionClass(w) == 1) w = WithClass(w, 0);
        bool skip29 = false;
        if (attacker != nullptr) {
            const uint32_t parts = attacker->GetActiveParts();
            const bool weaponPart = (parts & (fighter_hits::kPartBit15 | fighter_hits::kPartBit16)) != 0;
            // A blow below strength 3 is turned into class 0xE at full strength whatever its
            // class; one already at 3 changes class only for those listed. In both cases the
            // attribute bit 29 softening is skipped afterwards.
            if (attacker->HasAbility(28) && weaponPart) {
                const int32_t c = ReactionClass(w);
                if (ReactionStrength(w) != 3) {
                    w = WithStrength(WithClass(w, 0xE), 3);
                } else if (c == 3 || c == 4 || c == 5 || c == 6 || c == 0xB || w < 0x1000 || w >= 0x9000) {
                    w = WithClass(w, 0xE);
                }
                skip29 = true;
            }
            // Raises the strength one step, 1 to 2 or 2 to 3, when either of the two parts is
            // active. A strength of 0 or 3 stays.
            if (attacker->HasAbility(60) && (parts & (SlotBit(12) | SlotBit(14)))) {
                const int32_t st = ReactionStrength(w);
                if (st == 1 || st == 2) w = WithStrength(w, st + 1);
            }
            if (attacker->HasAbility(31)) g.battleRecord |= 0x1000000u;
            // As with the credit, a thrown body answers for its thrower, so the skill is looked up
            // on whoever last struck the attacker.
            if (ReactionForm(w) == 3 && from != kNoSlot) {
                Fighter* thrower = fighter_hits::LiveFighter(attacker->lastAttackerSlot);
                if (thrower != nullptr && thrower->HasSkill(51)) w = WithStrength(w, 3);
            }
        }
        if (!skip29 && (attributeFlags & (1u << 29)) && g.battleSwitch && !exempt) {
            const int32_t c = ReactionClass(w);
            const int32_t st = ReactionStrength(w);
            // One step down and not below 1: strength 3 becomes 2 and takes the light reaction.
            if ((c <= 4 || c == 0xE) && st > 1) w = WithStrength(w, st - 1);
        }
        // 13. Height 2 words and heat softening.
        if (((w >> 2) & 3) == 2) {
            // The two rules exclude each other in one pass: a word just lowered from 3 to 2 is not
            // raised again, even if the fighter has abilities of both groups.
            if (ReactionStrength(w) == 3) {
                if (HasAbility(68) || HasAbility(70)) w = WithStrength(w, 2);
            } else if (HasAbility(67) || HasAbility(69)) {
                w = WithStrength(w, 3);
            }
        }
        if (HasAbility(72)) {
            if (ReactionStrength(w) == 2 && ((w >> 2) & 3) == 1) w = WithStrength(w, 1);
            // 0x0014 is a 1 in the height bits and a 1 in bits 4 and 5 with the rest clear, so the
            // old form and sub value are dropped too.
            if (ReactionClass(w) == 4 || ReactionClass(w) == 0xE) w = 0x0014;
        }
        // Comes last so that it also softens strength raised by the rules above. Going from 3 to 2
        // turns the heavy reaction at the end into a light one.
        if (ReactionStrength(w) == 3 && IsInHeatMode() && (HasSkill(20) || HasSkill(21))) w = WithStrength(w, 2);
    }
    reactionWord = w;
    // Needs the final word: a hit softened to strength 2 sends no rings, even if it arrived at 3.
    PlayBodyHitEffects(attacker, ReactionStrength(w) == 3);
    // 14.
    if (ReactionStrength(w) == 3)
        RunHeavyHitReaction(from, float(damage));
    else
        RunLightHitReaction(from, float(damage));
}

// Near death a hit marks the body the harder the less health it leaves: from 0.5 at the threshold (1,000 for
// a named enemy, else 300, or the maximum health when lower) up to 1 at none left.
void Fighter::PlayNearDeathEffect(Fighter* attacker, uint32_t attackAttributes) {
    if (protectFlags & 3u) return;
    // The pending damage is subtracted here because GetHealth is read without it, and the result
    // stops at 0 for a blow larger than the health left.
    const int32_t left = std::max(GetHealth() - int32_t(pendingDamage), 0);
    const int32_t threshold = IsNamedEnemy() ? 1000 : 300;
    if (left > threshold) return;
    const int32_t scale = std::min(threshold, GetMaxHealth());
    // With 50 left of a maximum of 200, scale is 200 and the intensity is (1 - 0.25) * 0.5 + 0.5 =
    // 0.875. A maximum of 0 or less skips the division and gives 1.
    float intensity = scale > 0 ? (1.0f - float(left) / float(scale)) * 0.5f + 0.5f : 1.0f;
    intensity = intensity < 0.0f ? 0.0f : intensity > 1.0f ? 1.0f : intensity;
    float root[4];
    GetRootPosition(root);
    // Without an attacker the blow runs from the fighter's root to the hit point; with one it runs
    // from the attacker's root to the fighter's.
    float from[3] = {root[0], root[1], root[2]};
    float to[3] = {hitPointWorld[0], hitPointWorld[1], hitPointWorld[2]};
    if (attacker != nullptr) {
        float a[4];
        attacker->GetRootPosition(a);
        from[0] = a[0], from[1] = a[1], from[2] = a[2];
        to[0] = root[0], to[1] = root[1], to[2] = root[2];
    }
    BodyHitInfo strike;
    strike.target = this;
    for (int32_t k = 0; k < 3; ++k) strike.position[k] = hitPointWorld[k];
    strike.position[3] = 1.0f;
    strike.SetDirection(from, to);
    strike.strength = intensity;
    strike.attributes = attackAttributes;
    AddHumanBodyDamageHitFlagged(this, strike);
}

// A heavy hit sends shock-wave rings over the body.
void Fighter::PlayBodyHitEffects(Fighter* attacker, bool heavy) {
    constexpr int32_t kChestBone = 11;
    const float* a = hitPointWorld;
    if (!heavy) return;
    // The chest position is taken from the attacker's skeleton, not the victim's. The hit point
    // stands in when there is no attacker.
    float chest[3] = {a[0], a[1], a[2]};
    if (attacker != nullptr) {
        float m[16];
        attacker->GetBoneMatrix(kChestBone, m);
        chest[0] = m[12];
        chest[1] = m[13];
        chest[2] = m[14];
    }
    // Kind 0 for an enemy's hit.
    const bool enemysHit = attacker != nullptr && attacker->IsEnemy() != 0;
    float from[3] = {a[0], a[1], a[2]};
    if (attacker != nullptr) from[0] = attacker->m_position.x, from[1] = attacker->m_position.y, from[2] = attacker->m_position.z;
    BodyHitInfo line;
    line.SetDirection(from, a);
    bodyShockWave.Spawn(this, enemysHit ? 0 : 1, a, line.direction, chest);
}

void Fighter::TurnTowardAttacker(Fighter* attacker, int32_t a, int32_t b) {
    if (attacker == nullptr) return;
    if (attacker->IsUntouchable()) {
        // The bit outlasts this call: later calls stop at the test below while it stays set, even
        // for a different attacker.
        stateFlags |= 1u << 9;
        return;
    }
    if ((stateFlags & (1u << 9)) || (attacker->fightMotion.HasProperty(17) && ReactionClass(attacker->GetAttackWord()) != 1))
        return;
    const int32_t limit = b > 0 ? b : 0;
    const int32_t speed = a ? 0 : int32_t(fightMotion.speed);
    // Signed, so the fighter turns the short way: a relative direction of 0xF000 is -4096 and not
    // 61440.
    int32_t turn = int16_t(uint16_t(fighter_hits::RelativeDirection(this, attacker)));
    // Spreads the turn while speed has not passed the limit. With b at 3 and a non-zero, speed
    // counts as 0 and 8000 becomes 8000 / 4 = 2000. At speed equal to the limit the divisor is 1,
    // and beyond it the turn is not divided.
    if (speed <= limit) turn /= (limit - speed + 1);
    // Against a fighter marked in dealtHitFlags, one call turns by at most 2048, which is 11.25
    // degrees.
    if (dealtHitFlags & SlotBit(attacker->slot)) turn = turn > 2048 ? 2048 : (turn < -2048 ? -2048 : turn);
    m_angle = (m_angle + turn) & 0xFFFF;
}

// ---- the victim side of strike detection

void Fighter::RegisterHit(Fighter* attacker, int32_t victimPoint, int32_t part, const float* contactPoint,
                          const float* hitPointIn, uint32_t objectId) {
    if (objectId != 0) {
        // The free entry is sought before anything else is changed, so a registration dropped for
        // a full list leaves the masks, the points and the attacker's swing record as they were.
        uint32_t* free = nullptr;
        for (uint32_t& id : hitObjects)
            if (id == 0) {
                free = &id;
                break;
            }
        if (free == nullptr) return;  // a full list drops the registration
        *free = objectId;
        NotifyHitObjectStruck(objectId, slot);
        HitObjectView o;
        // The object's owner goes into a mask of its own, apart from the fighters that touched
        // this one directly.
        if (FindHitObject(objectId, &o) && o.ownerSlot >= 0 && o.ownerSlot < kFighterSlots)
            hitMaskObject |= SlotBit(o.ownerSlot);
    }
    for (int32_t i = 0; i < 4; ++i) {
        // Each registration overwrites both points, with zeros for a null pointer, so ResolveHits
        // starts from the point of the last contact registered.
        hitContactPoint[i] = contactPoint != nullptr ? contactPoint[i] : 0.0f;
        hitPointWorld[i] = hitPointIn != nullptr ? hitPointIn[i] : 0.0f;
    }
    // Marked for objects too, whenever an attacker is given with them.
    if (attacker != nullptr) attacker->hitThisSwing |= SlotBit(slot);
    // An object is counted from the hit list, so its attacker is kept out of the fighter masks;
    // otherwise ResolveHits would add a strike of that fighter to the object's damage.
    if (objectId == 0 && attacker != nullptr) {
        // Part 17 stands for contact with a held weapon and leads to the third pass of
        // ResolveHits; other parts lead to the first.
        if (part == 17)
            hitMaskWeapon |= SlotBit(attacker->slot);
        else
            hitMaskAttack |= SlotBit(attacker->slot);
    }
    // Points and parts outside 0..31 are skipped, since a shift by them would be undefined. Part
    // 17 is kept out of contactWord because its own mask already records it.
    if (victimPoint >= 0 && victimPoint < 32) struckPoints |= 0x80000000u >> victimPoint;
    if (part != 17 && part >= 0 && part < 32) contactWord |= 0x80000000u >> part;
    // The striking body point of the attacker takes the mark of the blow, the more the weaker the victim is.
    if (attacker != nullptr && part >= 0 && part < kBodyPointCount && kBodyPointBones[part] != 72 &&
        (protectFlags & 3u) == 0) {
        float m[4][4];
        attacker->GetBodyBoneMatrix(kBodyPointBones[part], m);
        const int32_t maxHp = GetMaxHealth();
        // The share of health lost is squared below, so the mark stays faint early on: a victim at
        // 70 of 100 gives 0.3 and a strength of 0.09, one at 30 gives 0.7 and 0.49.
        float lost = maxHp > 0 ? 1.0f - float(GetHealth()) / float(maxHp) : 0.0f;
        lost = lost < 0.0f ? 0.0f : lost > 1.0f ? 1.0f : lost;
        float from[4], to[4];
        attacker->GetRootPosition(from);
        GetRootPosition(to);
        BodyHitInfo hit;
        hit.target = attacker;
        // Row 3 of the bone matrix is its position, so the mark sits at the striking bone and not
        // at the point where the victim was hit.
        for (int32_t k = 0; k < 3; ++k) hit.position[k] = m[3][k];
        hit.position[3] = 1.0f;
        hit.SetDirection(from, to);
        hit.strength = lost * lost;
        hit.attributes = 0;
        AddHumanBodyDamageHit(attacker, hit);
    }
}
