/*
 * Gives the heat-action timeline its concrete effects: damage, heat and health changes, scenario
 * flags and counters, weapon handling, music, captions and crowd reactions.
 * RegisterHActTemplateEffects ties type numbers to factories, a factory builds an effect around
 * its HActEffectDef, and the Apply method later reads the parameters through HActDefOf and acts on
 * fighters, the play data or a manager. In the template arguments the first number is the effect
 * type, and the second is 0 for effects that act on every frame of their range and 1 for those
 * that act once. Effects influence one another through the play data: DamageScales stores the
 * factors that HActComputeDamage reads, and the test effects leave their outcome as condition bits
 * through HActApplyConditionMasks. Registration has to run before a timeline can create these
 * effects, because the classes are local to this unit and are reached only through the factories.
 */
#include "src/hact/hact_template_effects.h"

#include <new>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_dispose_manager.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/colosseum/arena_actions.h"
#include "src/hact/hact_button_input.h"
#include "src/hact/hact_counter.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_range.h"
#include "src/hact/hact_set_arms.h"
#include "src/hact/hact_set_human.h"
#include "src/hact/hact_table.h"
#include "src/hact/hact_template_effects_defs.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/onigokko/chase_event.h"
#include "src/reactive_object/reactive_object.h"
#include "src/save_data/protagonist_record.h"
#include "src/sound/sound_story_phase.h"
#include "src/hud/start_caption.h"
#include "src/action/action_survival_caption.h"

namespace {
namespace hact_template {

// Membership in kHActScaledKinds decides two things in HActComputeDamage: whether effectPair[1]
// applies to a target, and whether a role 2 attacker gets its factor of 1.5.
bool IsScaledKind(int32_t kind) {
    for (int32_t k : kHActScaledKinds)
        if (k == kind) return true;
    return false;
}

// Whether the fighter held a weapon of the kind when its heat-action state was last captured (weapon bit n of
// its state record).
bool HoldsWeaponKind(const Fighter* f, uint32_t kind) {
    // The module lookup takes a non-const fighter, hence the cast; nothing is written through it
    // here.
    CHActInterfaceFighter* module = GetHActInterfaceFighter(const_cast<Fighter*>(f));
    const CHActFighterState* state = module != nullptr ? module->GetState() : nullptr;
    // Bits count from the top of each word: kind 35 is word 1, mask 0x80000000 >> 3 = 0x10000000.
    // The kind < 64 test must stay ahead of the array access, since it limits the word index to 0
    // or 1.
    return state != nullptr && kind < 64 && (state->weaponBits[kind / 32] & (0x80000000u >> (kind % 32))) != 0;
}

// Scales a whole number by a fraction and drops the remainder toward zero: 5 by 1.5 gives 7, -5 by
// 1.5 gives -7. Because the remainder is lost at every call, two calls in a row can give less than
// one call with the combined factor.
int32_t Scale(int32_t d, float factor) {
    // The product is truncated to an integer as the damage counts in whole points; kept in range.
    const double v = static_cast<double>(static_cast<float>(d) * factor);
    // The limits are compared as doubles before the cast, because converting an out-of-range
    // floating value to int32_t is undefined. Even a factor of 1.0 needs this: INT32_MAX becomes
    // 2147483648.0 as a float, which is one too many.
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// A music volume of 0-100 from a fraction, and a fade in whole frames (never negative).
int32_t HActPercent(float fraction) { return Scale(100, fraction); }
// A fade of 12.9 frames becomes 12, one of 0.5 becomes 0, and zero or negative input gives 0
// without reaching Scale.
int32_t HActFrames(float frames) { return frames > 0.0f ? Scale(1, frames) : 0; }

// Prefers the manager that the effect's own play data belongs to and falls back to the global one
// when there is no play data or it has no manager. The result can still be null, so callers test
// it.
CActionHActManager* Manager(const HActEffectBase* e) {
    CHActPlayData* pd = e->GetPlayData();
    CActionHActManager* m = pd != nullptr ? pd->GetManager() : nullptr;
    return m != nullptr ? m : GetHActManager();
}

// The archive number is passed along with the damage to tell which heat action caused it; -1
// stands in when the effect has no play data.
int32_t PlayingArchiveNo(const HActEffectBase* e) {
    CHActPlayData* pd = e->GetPlayData();
    return pd != nullptr ? pd->GetArchiveNo() : -1;
}

// One instantiation per effect class gives plain functions of a single signature, which is what
// the registration takes. A failed allocation yields null instead of an exception.
template <class T>
HActTevEffectBase* MakeTemplateEffect(const HActEffectDef* def) {
    return new (std::nothrow) T(def);
}

// ---- fighter effects

class Damage final : public HActFighterEffect<0, 1> {
public:
    using HActFighterEffect::HActFighterEffect;
    // The amount, attacker and flags are worked out afresh for this target, so the same definition
    // can hurt two fighters differently.
    void ApplyToFighter(Fighter* f) override {
        const HActDamageCall c = HActComputeDamage(HActDefOf(this), GetPlayData(), f);
        f->TakeHeatActionDamage(c.damage, PlayingArchiveNo(this), static_cast<int32_t>(c.attackerSlot), c.first,
                                c.second, c.flagA, c.flagB);
    }
};

class AddHeat final : public HActFighterEffect<2, 1> {
public:
    using HActFighterEffect::HActFighterEffect;
    void ApplyToFighter(Fighter* f) override { f->AddHeat(HActDefOf(this).ParamInt(1)); }
};

// On every frame of its range the player is made to lock on to the actor (a forced request, which an
// ordinary request of the same frame does not replace), so the gauge shown is the actor's.
class PlayerFighterSlot final : public HActFighterEffect<44, 0> {
public:
    using HActFighterEffect::HActFighterEffect;
    void ApplyToFighter(Fighter* f) override {
        if (Fighter* player = GetPlayerFighter()) player->RequestLockOn(f->GetSlotIndex(), 1);
    }
};

class AddHealth final : public HActFighterEffect<4, 1> {
public:
    using HActFighterEffect::HActFighterEffect;
    void ApplyToFighter(Fighter* f) override { f->AddHealth(HActDefOf(this).ParamInt(1)); }
};

class Participation final : public HActFighterEffect<12, 1> {
public:
    using HActFighterEffect::HActFighterEffect;
    // Parameter 1 overwrites the whole state word of the fighter's heat-action setup. A fighter
    // without the interface module or without a setup is passed over.
    void ApplyToFighter(Fighter* f) override {
        CHActInterfaceFighter* module = GetHActInterfaceFighter(f);
        CHActFighterSetup* setup = module != nullptr ? module->GetSetup() : nullptr;
        if (setup != nullptr) setup->stateWord = HActDefOf(this).ParamInt(1);
    }
};

// ---- effects without a target

class DamageScales final : public HActEffectSimple<1, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    // Stores the two damage factors of this play: the first is for targets weak to the heat
    // action, the second for targets of a scaled kind. HActComputeDamage reads them at the moment
    // of the hit, so this effect has to come earlier on the timeline than the damage it should
    // change.
    void Apply() override {
        CHActPlayData* pd = GetPlayData();
        if (pd == nullptr) return;
        const HActEffectDefFields d = HActDefOf(this);
        pd->effectPair[0] = d.ParamFloat(1);
        pd->effectPair[1] = d.ParamFloat(2);
    }
};

class SkipToStepEnd final : public HActEffectSimple<10, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    void Apply() override {
        if (CActionHActManager* m = Manager(this)) m->JumpToCurrentStep();
    }
};

class TestScenarioFlag final : public HActEffectSimple<14, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    // Parameters 3 and 4 select the flag and parameter 2 is passed as a yes/no switch. A non-zero
    // answer applies the first pair of masks, zero the second, so one of the two is applied on
    // every run.
    void Apply() override {
        const HActEffectDefFields d = HActDefOf(this);
        if (CScenarioState::TestFlag(d.ParamInt(3), d.ParamInt(4), d.ParamInt(2) != 0) != 0)
            HActApplyConditionMasks(GetPlayData(), d.set1, d.clear1);
        else
            HActApplyConditionMasks(GetPlayData(), d.set2, d.clear2);
    }
};

class SetScenarioFlag final : public HActEffectSimple<15, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    void Apply() override {
        const HActEffectDefFields d = HActDefOf(this);
        CScenarioState::SetFlag(d.ParamInt(3), d.ParamInt(4), d.ParamInt(2) != 0);
        // The refresh bit is raised on the play data whether or not the flag's value actually
        // changed.
        if (CHActPlayData* pd = GetPlayData()) pd->flags |= kHActPlayTalkRefresh;
    }
};

class SituationBit final : public HActEffectSimple<18, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    // Parameter 1 selects the bit and parameter 2 sets it (non-zero) or clears it (zero). The word
    // belongs to the manager, not to the play data, and the other bits in it are left as they
    // were.
    void Apply() override {
        CActionHActManager* m = Manager(this);
        if (m == nullptr) return;
        const HActEffectDefFields d = HActDefOf(this);
        const uint32_t bit = HActSituationBit(d.ParamInt(1));
        if (d.ParamInt(2) != 0) m->m_situationBits |= bit;
        else m->m_situationBits &= ~bit;
    }
};

class CounterChance final : public HActEffectSimple<31, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    void Apply() override {
        CActionHActManager* m = Manager(this);
        if (m == nullptr) return;
        // The result of this once-only flag is handed to the counter as its first-time argument,
        // so it has to be fetched before StartCounter is called.
        const int32_t first = m->SetScenarioFlagOnce(kHActCounterTutorialFlag);
        // The cast covers both a failed creation (null) and an action of another class; in either
        // case no counter starts.
        auto* counter = dynamic_cast<CActionHActCounter*>(CreateAction(kHActCounterActionId, m));
        if (counter != nullptr) counter->StartCounter(HActDefOf(this), first);
    }
};

// Every frame of its range the chase's guide layout flips between its two states and the player takes
// heat-action damage 20.
class ChaseDamage final : public HActEffectSimple<36, 0> {
public:
    using HActEffectSimple::HActEffectSimple;
    // The two halves are independent: without a chase the player is still hurt, and without a
    // player the guide still flips. As there is one flip per frame, a range of 10 frames leaves
    // the layout as it began, one of 11 leaves it switched.
    void Apply() override {
        if (CActionChase* chase = GetChaseAction()) chase->FlipGuide();
        if (Fighter* player = GetPlayerFighter())
            player->TakeHeatActionDamage(kHActChaseDamage, PlayingArchiveNo(this), static_cast<int32_t>(kHActNoAttacker),
                                         0, 1, 0);
    }
};

// Flips the chase's guide layout between its two states once.
class ChaseGuide final : public HActEffectSimple<48, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    void Apply() override {
        if (CActionChase* chase = GetChaseAction()) chase->FlipGuide();
    }
};

class SkipAtBattleFinish final : public HActEffectSimple<42, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    // The mere presence of the battle-finish action is the test. If it is absent when this effect
    // runs, nothing is skipped, and the effect does not wait for it.
    void Apply() override {
        if (GetActionById(kHActBattleFinishActionId) == nullptr) return;
        if (CActionHActManager* m = Manager(this)) m->JumpToCurrentStep();
    }
};

class EndFlagName final : public HActEffectSimple<38, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    void Apply() override {
        const HActEffectDefFields d = HActDefOf(this);
        // A definition without a name passes an empty string, so the manager is not handed a null
        // pointer.
        if (CActionHActManager* m = Manager(this)) m->SetEndFlagName(d.s1 != nullptr ? d.s1 : "");
    }
};

class SeamlessExit final : public HActEffectSimple<39, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    // Writes both states: a later effect with parameter 1 at zero takes back what an earlier one
    // switched on.
    void Apply() override {
        if (CActionHActManager* m = Manager(this)) m->m_seamlessExit = HActDefOf(this).ParamInt(1) != 0;
    }
};

class Subtitle final : public HActEffectSimple<43, 0> {
public:
    using HActEffectSimple::HActEffectSimple;
    // The text is written again on every frame of the range; this class does nothing to remove it
    // when the range ends.
    void Apply() override {
        if (CHActPlayData* pd = GetPlayData()) pd->subtitleText = HActDefOf(this).s1;
    }
};

class SpendMeter final : public HActEffectSimple<45, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    // The cost is stored as a positive number and negated here: 50 in the definition adds -50 to
    // the current protagonist's meter.
    void Apply() override { CProtagonistRecord::AddMeter(kProtagonistCurrent, -HActDefOf(this).ParamInt(1)); }
};

// The actor takes the object whose entity id is p1 into its hands (a fighter tags it with its slot).
class TakeObject final : public HActHumanEffect<21, 1> {
public:
    using HActHumanEffect::HActHumanEffect;
    void ApplyToHuman(Human* human) override {
        Entity* entity = g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(HActDefOf(this).ParamInt(1))) : nullptr;
        // The id may belong to any kind of entity. The cast lets only a reactive_object through
        // and also turns a failed lookup into a skipped effect.
        if (auto* object = dynamic_cast<reactive_object*>(entity); object != nullptr && human != nullptr)
            human->HoldObject(object, 3, 1);
    }
};

// Gives the actor of this node's human set a new weapon named s1; the set remembers (p2) that it gave one, so
// that the weapon is dropped into the world when the set goes.
class GiveWeapon final : public HActEffectSimple<22, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    void Apply() override {
        CHActPlayData* pd = GetPlayData();
        if (pd == nullptr || m_node == nullptr) return;
        // The set is found by this effect's node id, so the weapon goes to the actor of the same
        // timeline node and not to an actor chosen by a parameter.
        auto* set = dynamic_cast<CHActHumanSet*>(pd->FindSet(HActSetKind::kHuman, GetNodeId()));
        Human* actor = set != nullptr ? set->GetActor(nullptr) : nullptr;
        const HActEffectDefFields d = HActDefOf(this);
        CActArmsDispose* arms = GetArmsDispose();
        // Every precondition is checked before the spawn, so that no weapon is created without an
        // actor to hold it.
        if (actor == nullptr || arms == nullptr || d.s1 == nullptr) return;
        reactive_object* weapon = arms->SpawnObjectByName(d.s1, 0, 1, 1, nullptr);
        if (weapon == nullptr) return;
        actor->HoldObject(weapon, 3, 1);
        // Written last, once the weapon exists and has been handed over; a failed spawn leaves the
        // set's record untouched.
        set->m_givenWeapon = d.ParamInt(2);
    }
};

// The range of human set p1's actor takes the weapon of this node's arms set as its linked object.
class LinkRangeObject final : public HActEffectSimple<46, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    void Apply() override {
        CHActPlayData* pd = GetPlayData();
        if (pd == nullptr || m_node == nullptr) return;
        const int32_t index = HActDefOf(this).ParamInt(1);
        // The sign is tested first, because a negative index cast to unsigned would turn into a
        // huge number. Index 2 with two human sets is refused, as the valid ones are 0 and 1.
        if (index < 0 || static_cast<uint32_t>(index) >= pd->GetSetCount(HActSetKind::kHuman)) return;
        const HActEventBase* human = pd->GetHumanSet(static_cast<uint32_t>(index));
        const HActActorSlot* slot = human != nullptr ? human->GetActorSlot() : nullptr;
        if (slot == nullptr || slot->range == nullptr) return;
        // The human set came from parameter 1 but the arms set comes from this node's id, so the
        // actor and the weapon may sit on different nodes.
        const auto* arms = dynamic_cast<const CHActArmsSet*>(pd->FindSet(HActSetKind::kArms, GetNodeId()));
        if (reactive_object* weapon = arms != nullptr ? arms->GetWeapon() : nullptr) slot->range->SetLinkedObject(weapon);
    }
};

// Every frame of its range the fighter keeps the pending-effect triple (0xFFFE0000, 2804, v): v is p1, or for
// a fighter of side 4 p1 scaled by p2.
class PendingEffect final : public HActFighterEffect<11, 0> {
public:
    using HActFighterEffect::HActFighterEffect;
    void ApplyToFighter(Fighter* f) override {
        const HActEffectDefFields d = HActDefOf(this);
        int32_t v = d.ParamInt(1);
        if (f->GetRole() == kHActSideCodeScaled) v = Scale(v, d.ParamFloat(2));
        // Only the low 16 bits are kept: 100 scaled by 0.5 is stored as 50, while 70000 would
        // arrive as 4464 and -1 as 65535.
        f->StorePendingEffect(kHActPendingEffectKind, kHActPendingEffectId, static_cast<uint16_t>(v & 0xFFFF));
    }
};

// The object in the actor's hand goes back to lying in the world, its hold and link state reset; with p1 the
// player takes it.
class PlaceHeldObject final : public HActHumanEffect<23, 1> {
public:
    using HActHumanEffect::HActHumanEffect;
    void ApplyToHuman(Human* human) override {
        const HumanArmsSlots* hands = human->GetHands();
        // The held object: hand 0's, else hand 1's (a one-handed object is taken into hand 1 first).
        reactive_object* object = hands != nullptr ? hands->GetObjectInHand(0) : nullptr;
        if (object == nullptr && hands != nullptr) object = hands->GetObjectInHand(1);
        if (object == nullptr) return;
        // The actor lets go first: no hand may keep an object that lies in the world or that the player takes.
        human->DropHeldObjects();
        reactive_object::PlaceInWorld(object, static_cast<int32_t>(kHActNoAttacker));
        // The reset clears hold and link state, so it must come before the player takes the
        // object; run afterwards, it would wipe the new hold.
        object->ResetState(1);
        if (HActDefOf(this).ParamInt(1) == 0) return;
        if (Fighter* player = GetPlayerFighter()) player->HoldObject(object, 3, 1);
    }
};

// The bystanders of the player who may react to a heat action do: those that wait for a heat action of their
// own react held; those that take part are left alone; the others turn to the origin and react.
class BystandersReact final : public HActEffectSimple<28, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    void Apply() override {
        // Raised whether or not anybody is near enough to react.
        g_HActBystanderReaction = 1;
        CActionFighterManager* fighters = GetFighterManager();
        // With fewer than two active fighters there is nobody but the player, and without a player
        // there is nothing to measure distance from.
        if (fighters == nullptr || GetPlayerFighter() == nullptr || CountActiveFighters() < 2) return;
        FighterDistanceEntry listed[kFighterSlots];
        const int32_t count =
            fighters->ListOtherFighters(fighters->playerSlot, listed, kFighterSlots, kHActReactingRolesExcluded, 0);
        const CHActPlayData* pd = GetPlayData();
        for (int32_t i = 0; i < count; ++i) {
            Fighter* f = GetFighterBySlot(int32_t(listed[i].slot));
            // The permission to react may come from the fighter's current attributes or from its
            // spawn record; either one is enough.
            if (f == nullptr || ((f->attributeFlags | f->spawnRecord.baseFlags) & kHActReactAttribute) == 0) continue;
            CHActInterfaceFighter* module = GetHActInterfaceFighter(f);
            const CHActFighterSetup* setup = module != nullptr ? module->GetSetup() : nullptr;
            const uint32_t flags = setup != nullptr ? setup->flags : 0;
            // Tested before the actor and filmed flags, so a fighter that carries this flag
            // together with one of those still reacts held instead of being left alone.
            if ((flags & CHActFighterSetup::kFlagAddedBySearch) != 0) {
                f->SetHActReaction(1);
                continue;
            }
            if ((flags & (CHActFighterSetup::kFlagActor | CHActFighterSetup::kFlagFilmed)) != 0) continue;
            // Elements 12 onward of the origin matrix hold its translation, that is, the point to
            // turn to. Without play data the fighter reacts without turning.
            if (pd != nullptr) f->FaceHActPoint(&pd->originMatrix[12]);
            f->SetHActReaction(0);
        }
    }
};

// The start caption shows from this effect's start frame.
class StartCaption final : public HActEffectSimple<29, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    void Apply() override {
        CActionStartCaption* caption = FindStartCaption();
        if (caption == nullptr) return;
        caption->SetState(kStartCaptionHActState);
        caption->SetFrameValue(GetStartFrame());
    }
};

// The encounter's fighters get their stored motions back on their motions.
class EncounterMotions final : public HActEffectSimple<32, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    void Apply() override {
        // A missing action and an action of another class both end as null here, and the effect
        // then does nothing.
        if (auto* dispose = dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId)))
            dispose->RefreshEnemyTargets();
    }
};

class ArenaSoundStep final : public HActEffectSimple<33, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    void Apply() override {
        if (auto* se = dynamic_cast<CActionColosseumSE*>(GetActionById(kColosseumSEActionId))) se->AnnounceStep();
    }
};

class ArenaCaption final : public HActEffectSimple<34, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    void Apply() override {
        StepArenaCaption();
    }
};

// Compares the player's status value with p2: (p2 < value) equal to (p3 = 0) applies the second mask pair,
// otherwise the first.
class TestPlayerStatus final : public HActEffectSimple<37, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    void Apply() override {
        const Fighter* player = GetPlayerFighter();
        if (player == nullptr) return;
        const HActEffectDefFields d = HActDefOf(this);
        // The name refers to parameter 2 being below the player's value. With parameter 2 at 30
        // and parameter 3 at 0, a value of 50 gives true and applies the second pair, while 20 or
        // exactly 30 gives false and applies the first. A non-zero parameter 3 swaps the outcomes.
        const bool below = d.ParamInt(2) < int32_t(player->GetHActStatusValue());
        if (below == (d.ParamInt(3) == 0)) HActApplyConditionMasks(GetPlayData(), d.set2, d.clear2);
        else HActApplyConditionMasks(GetPlayData(), d.set1, d.clear1);
    }
};

// Music control by p1 through the music manager and the system-sound manager; the system-sound manager's
// mode flag is its mute flag.
class MusicControl final : public HActEffectSimple<41, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    void Apply() override {
        CActionSoundBGMManager* music = GetBgmManager();
        CActionSoundSysManager* sys = GetSoundSysManager();
        if (music == nullptr || sys == nullptr) return;
        const bool modeFlag = sys->m_muteFlag != 0;
        // Either condition is enough to go on: the mission flag bit or the mute flag. Only when
        // both are clear is the request dropped.
        if (IsMissionFlagBit30() == 0 && !modeFlag) return;
        const HActEffectDefFields d = HActDefOf(this);
        const float p2 = d.ParamFloat(2), p3 = d.ParamFloat(3);
        switch (d.ParamInt(1)) {
        case 0: music->Resume(); break;
        case 1:
            if (IsStoryPhaseWindow()) music->RestartBoth(0, 1);
            break;
        case 2:
            // The two calls take different units. While muted the raw floats are passed on;
            // otherwise 0.5 and 30.0 become a volume of 50 and a fade of 30 whole frames.
            if (modeFlag) music->SetVolumesWhileMuted(p2, p3);
            else music->SetAdxVolume(HActPercent(p2), HActFrames(p3));
            break;
        case 3: sys->RerunFirstFrame(); break;
        case 4: {
            // Here parameter 2 is a switch and not a volume: zero or less selects the second
            // layer, anything above zero the first. Parameter 3 is the fade in both cases.
            const bool on = p2 <= 0.0f;
            // Only a change of state switches the layers; the select operations keep to that themselves.
            if (on) music->SelectSecondLayer(HActFrames(p3));
            else music->SelectFirstLayer(HActFrames(p3));
            break;
        }
        default: break;
        }
    }
};

// The end of an escape run: the survival caption's end notice, its cue, and the chase presenter's end flag.
class EscapeEnd final : public HActEffectSimple<47, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    void Apply() override {
        CActionChase* chase = GetChaseAction();
        // All three must hold: a chase, its mode flag, and a live survival caption. If one is
        // missing, not even the cue is played.
        if (chase == nullptr || !chase->modeFlag || GetActionById(kSurvivalCaptionActionId) == nullptr) return;
        HActPlayCue(kHActEscapeEndCue);
        // A missing action manager costs only the caption notice; the presenter's end flag is set
        // regardless.
        if (g_pActionManager != nullptr) g_pActionManager->SendSurvivalCaption(2, 40);
        chase->SetPresenterEndFlag();
    }
};

class TestScenarioCounter final : public HActEffectSimple<50, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    void Apply() override {
        const HActEffectDefFields d = HActDefOf(this);
        // An unresolved counter (-1) names nothing: the effect does nothing.
        if (d.ParamInt(4) < 0) return;
        // The counter is compared as a signed 16-bit number, so one holding 0xFFFF counts as -1.
        const int16_t value = static_cast<int16_t>(CScenarioState::GetCounter(d.ParamInt(4)));
        // The threshold itself passes: a counter of 5 against a parameter of 5 applies the first
        // pair, 4 applies the second.
        if (value >= d.ParamShort(2)) HActApplyConditionMasks(GetPlayData(), d.set1, d.clear1);
        else HActApplyConditionMasks(GetPlayData(), d.set2, d.clear2);
    }
};

class ChangeScenarioCounter final : public HActEffectSimple<51, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    void Apply() override {
        const HActEffectDefFields d = HActDefOf(this);
        const int32_t counter = d.ParamInt(4);
        if (counter < 0 || counter >= CScenarioState::kCounters) return;  // unresolved: nothing
        // Zero is not "no change" here: parameter 2 at 3 adds three, at -1 takes one away, and at
        // 0 resets the counter to 0.
        if (d.ParamShort(2) != 0) CScenarioState::AddCounter(counter, d.ParamShort(2));
        else CScenarioState::SetCounter(counter, 0);
    }
};

}  // namespace hact_template
}  // namespace

// Decodes the definition again on each call, so callers that need several values keep the result
// in a local. Without an effect the answer is a default-made set of fields.
HActEffectDefFields HActDefOf(const HActEffectBase* e) {
    if (e == nullptr) return HActEffectDefFields{};
    // The pointer to the original record is passed on, not a copy of the record: its references
    // are offsets from their own field's address and would lead elsewhere if the record were
    // moved.
    const HActEffectDef* def = e->GetDef();
    const CActionHActManager* m = hact_template::Manager(e);
    const HACT::ResourceManager* r = m != nullptr ? m->GetResources() : nullptr;
    if (r != nullptr) {
        const HActTableView view = r->GetTableView();
        const auto* at = reinterpret_cast<const uint8_t*>(def);
        // A definition that starts inside the loaded table is decoded together with the buffer's
        // bounds, against which its references can be checked. One from anywhere else has no such
        // bounds and takes the plain route below.
        if (view.Data() != nullptr && at >= view.Data() && at < view.Data() + view.Size())
            return EffectDefFieldsIn(def, view.Data(), view.Size());
    }
    return EffectDefFieldsOf(def);
}

// Changes condition bits in the play clock's pending word when there is one, and otherwise asks
// the global manager to change its flags directly. Play data may be null.
void HActApplyConditionMasks(CHActPlayData* playData, uint32_t set, uint32_t clear) {
    uint32_t* pending = playData != nullptr ? playData->GetClock().pendingConditions : nullptr;
    // Clear is applied after set, so a bit present in both masks ends up off: pending 0001 with
    // set 0110 and clear 0011 becomes 0111, then 0100.
    if (pending != nullptr) {
        *pending = (*pending | set) & ~clear;
        return;
    }
    if (CActionHActManager* m = GetHActManager()) m->SetConditionFlags(set, clear);
}

// Works out one hit on one target. It starts from the definition's amount, applies factors that
// depend on attacker and target, and finally lets an always-fatal target override the result.
// Without play data or a target, the amount stays as defined.
HActDamageCall HActComputeDamage(const HActEffectDefFields& d, CHActPlayData* playData, const Fighter* target) {
    using namespace hact_template;
    HActDamageCall c;
    c.damage = static_cast<int32_t>(d.params[0]);
    const int32_t p2 = d.ParamInt(2);
    const uint32_t humanSets = playData != nullptr ? playData->GetSetCount(HActSetKind::kHuman) : 0;
    // Parameter 2 names the attacker by the index of its human set. An index outside the sets
    // skips the whole block, so there is neither an attacker nor any scaling, and the call keeps
    // its initial attacker slot.
    if (p2 >= 0 && static_cast<uint32_t>(p2) < humanSets && target != nullptr) {
        const HActEventBase* set = playData->GetHumanSet(static_cast<uint32_t>(p2));
        const HActActorSlot* slot = set != nullptr ? set->GetActorSlot() : nullptr;
        const int32_t fighterSlot = slot != nullptr ? slot->fighterSlot : -1;
        // An actor that is not a fighter has a negative slot, which is reported as no attacker.
        c.attackerSlot = fighterSlot < 0 ? kHActNoAttacker : static_cast<uint32_t>(fighterSlot);
        const Fighter* attacker = fighterSlot >= 0 ? GetFighterBySlot(fighterSlot) : nullptr;
        if (attacker != nullptr) {
            const float* scales = playData->effectPair;
            // Weakness is asked about the heat action now playing, by its entry index, and only
            // for targets of the scaled side.
            const bool weak = target->GetRole() == kHActSideCodeScaled &&
                              target->IsWeakToHAct(static_cast<int32_t>(playData->entryIndex)) != 0;
            if (attacker->GetRole() == 1) {
                // The two stored factors exclude each other: a weak target of a scaled kind gets
                // only the first.
                if (weak) c.damage = Scale(c.damage, scales[0]);
                else if (IsScaledKind(target->GetFighterKind())) c.damage = Scale(c.damage, scales[1]);
                // Parameter 3 matters only for an attacker of role 1; for other attackers its
                // flags and weapon bonus are ignored.
                switch (d.ParamInt(3)) {
                case 1:
                case 2:
                    // This comes on top of the factor above, with truncation at each step: 101 at
                    // 1.5 gives 151, and the weapon makes it 226, where a single factor of 2.25
                    // would have given 227.
                    if (HoldsWeaponKind(attacker, kHActHeavyWeaponKind)) c.damage = Scale(c.damage, 1.5f);
                    break;
                case 3:
                case 4: c.flagA = 1; break;
                case 5: c.flagB = 1; break;
                default: break;
                }
            } else if (attacker->GetRole() == 2 && target->GetRole() == 2) {
                // Between two fighters of role 2 it is the attacker's kind that counts, not the
                // target's, and the factor is fixed instead of coming from the play data.
                if (IsScaledKind(attacker->GetFighterKind())) c.damage = Scale(c.damage, 1.5f);
            } else if (attacker->PassesHActRoleTestA() != 0 && target->PassesHActRoleTestB() != 0 && weak) {
                // Covers the remaining attackers, including one of role 2 facing a target of
                // another role: both role tests must pass, and only the weakness factor can apply.
                c.damage = Scale(c.damage, scales[0]);
            }
        }
    }
    const bool fatal = target != nullptr && target->GetFighterKind() == kHActKindAlwaysFatal;
    // Placed after the scaling on purpose: -1 is a marker and must arrive unchanged, while a
    // factor of 2 would make it -2. The attacker slot found above is kept.
    if (fatal) c.damage = -1;
    // A fatal hit forces the first flag on and the second off, whatever parameters 4 and 5 say;
    // otherwise each flag follows its own parameter.
    c.first = fatal || d.ParamInt(4) != 0 ? 1 : 0;
    c.second = !fatal && d.ParamInt(5) != 0 ? 1 : 0;
    return c;
}

// Each number here must equal the first template argument of its class, so a new effect needs both
// in step. Numbers absent from the list, such as 3 or 13, get no factory from this function.
void RegisterHActTemplateEffects() {
    using namespace hact_template;
    RegisterHActEffectType(0, MakeTemplateEffect<Damage>);
    RegisterHActEffectType(1, MakeTemplateEffect<DamageScales>);
    RegisterHActEffectType(2, MakeTemplateEffect<AddHeat>);
    RegisterHActEffectType(4, MakeTemplateEffect<AddHealth>);
    RegisterHActEffectType(10, MakeTemplateEffect<SkipToStepEnd>);
    RegisterHActEffectType(11, MakeTemplateEffect<PendingEffect>);
    RegisterHActEffectType(12, MakeTemplateEffect<Participation>);
    RegisterHActEffectType(14, MakeTemplateEffect<TestScenarioFlag>);
    RegisterHActEffectType(15, MakeTemplateEffect<SetScenarioFlag>);
    RegisterHActEffectType(18, MakeTemplateEffect<SituationBit>);
    RegisterHActEffectType(21, MakeTemplateEffect<TakeObject>);
    RegisterHActEffectType(22, MakeTemplateEffect<GiveWeapon>);
    RegisterHActEffectType(23, MakeTemplateEffect<PlaceHeldObject>);
    RegisterHActEffectType(28, MakeTemplateEffect<BystandersReact>);
    RegisterHActEffectType(29, MakeTemplateEffect<StartCaption>);
    RegisterHActEffectType(31, MakeTemplateEffect<CounterChance>);
    RegisterHActEffectType(32, MakeTemplateEffect<EncounterMotions>);
    RegisterHActEffectType(33, MakeTemplateEffect<ArenaSoundStep>);
    RegisterHActEffectType(34, MakeTemplateEffect<ArenaCaption>);
    RegisterHActEffectType(36, MakeTemplateEffect<ChaseDamage>);
    RegisterHActEffectType(37, MakeTemplateEffect<TestPlayerStatus>);
    RegisterHActEffectType(38, MakeTemplateEffect<EndFlagName>);
    RegisterHActEffectType(39, MakeTemplateEffect<SeamlessExit>);
    RegisterHActEffectType(41, MakeTemplateEffect<MusicControl>);
    RegisterHActEffectType(42, MakeTemplateEffect<SkipAtBattleFinish>);
    RegisterHActEffectType(43, MakeTemplateEffect<Subtitle>);
    RegisterHActEffectType(44, MakeTemplateEffect<PlayerFighterSlot>);
    RegisterHActEffectType(45, MakeTemplateEffect<SpendMeter>);
    RegisterHActEffectType(46, MakeTemplateEffect<LinkRangeObject>);
    RegisterHActEffectType(47, MakeTemplateEffect<EscapeEnd>);
    RegisterHActEffectType(48, MakeTemplateEffect<ChaseGuide>);
    RegisterHActEffectType(50, MakeTemplateEffect<TestScenarioCounter>);
    RegisterHActEffectType(51, MakeTemplateEffect<ChangeScenarioCounter>);
}
