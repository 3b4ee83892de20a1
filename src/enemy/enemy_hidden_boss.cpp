// The hidden boss routines, installers and hooks.
#include "src/enemy/enemy_hidden_boss.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "src/action/act_arms_dispose.h"
#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_mirror_hunter.h"
#include "src/fighter/enemy.h"
#include "src/reactive_object/reactive_object.h"

namespace enemy_hidden {

namespace {
namespace hidden_impl {

using enemy_kinds::AbsBearing;
using enemy_kinds::InRange;
using enemy_kinds::TimerStopped;
constexpr uint32_t E = enemy_kinds::kListEnd;

// The weights here and in k71Buffed add up to 96 (6 x 16), while k71List and k73Form2 add up to
// 100. Do not read all of them as percentages.
constexpr EnemyWeightedEntry k70List[] = {{16, 61}, {16, 67}, {16, 64}, {16, 2}, {16, 16}, {16, 12}, {0, E}};
constexpr EnemyWeightedEntry k71List[] = {{25, 61}, {25, 67}, {25, 3}, {25, 38}, {0, E}};
constexpr EnemyWeightedEntry k71Buffed[] = {{16, 67}, {16, 16}, {16, 38}, {16, 61}, {16, 64}, {16, 2}, {0, E}};
constexpr EnemyWeightedEntry k73Form2[] = {{10, 61}, {10, 70}, {10, 64}, {10, 0}, {30, 11}, {10, 17}, {20, 80}, {0, E}};

// Equals 0x10000000, the bit for posture 3 counted from the top. Form 70 sets it in thinkOffMask
// while it watches and clears it on entering the counter phase.
constexpr uint32_t kPosture3 = 0x80000000u >> 3;

constexpr int32_t kWeaponLogCapacity = 16;
// One log for all hidden bosses. The entries hold plain fighter pointers that the log does not
// own, so they are only good while the fighter exists.
HiddenWeaponRequest g_weapons[kWeaponLogCapacity];
int32_t g_weaponCount = 0;

// A new world weapon of the model goes into the boss's hands (hidden when asked); the request is also logged.
void RequestWeapon(Fighter& f, const char* model, bool visible) {
    if (g_weaponCount < kWeaponLogCapacity) {  // a full log records no more, the weapon still comes
        HiddenWeaponRequest& r = g_weapons[g_weaponCount++];
        r.fighter = &f;
        // Zeroing first and copying one byte less than the array keeps the name terminated: with
        // 16 bytes, at most 15 characters survive and longer names are cut.
        std::memset(r.model, 0, sizeof(r.model));
        std::strncpy(r.model, model, sizeof(r.model) - 1);
        r.visible = visible;
    }
    CActArmsDispose* arms = GetArmsDispose();
    // The request is logged by now, so it shows in the log even when no weapon can be spawned.
    if (arms == nullptr) return;
    reactive_object* object = arms->SpawnObjectByName(model, 0, 0, 0, nullptr);
    if (object == nullptr) return;
    if (!visible) object->SetVisible(false);
    f.HoldObject(object, 3, 1);
}

// Both hand slots are emptied by hand after the drop, so no pointer to a released object stays
// behind in m_held.
void DropHeld(Fighter& f) {
    f.DropHeldObjects();
    f.m_arms.m_held[0] = nullptr;
    f.m_arms.m_held[1] = nullptr;
}

// Compares squares to spare the root: 9.0 stands for a distance of 3. The test is strict, so a
// target at exactly 3 is outside.
bool Distance3(const EnemySituation& s) { return s.distanceSq < 9.0f; }
bool Distance1(const EnemySituation& s) { return s.distanceSq < 1.0f; }

// The dash strike: run and attack with one directional button.
int32_t DashStrike(EnemyControl& c, FighterInputRecord& in, uint16_t button) {
    // The buttons replace whatever was held before. This result of 1 goes with input written
    // directly, in contrast to 2, which goes with a queued sequence; the queue is emptied so that
    // nothing competes with the strike.
    in.held = uint16_t(kEnemyButtonRun | kEnemyButtonAttack | button);
    // ThinkForm70 leaves its counter phase for the chase once this count is above 10.
    c.kindScratch[kCounterCount] += 1;
    c.ClearQueue();
    return 1;
}

uint16_t DashButton4(EnemyControl& c) {
    static constexpr uint16_t kButtons[4] = {0x400, 0x800, 0x100, 0x200};
    // The remainder by 4 matches the array size and picks one of the four buttons; change both
    // together.
    return kButtons[c.randomA.Next() % 4];
}

// The motion cases of form 70's attack (the posture-3 hook and the chase phase); true when one matched.
bool AttackMotionCase(EnemyControl& c, const EnemySituation& s) {
    int32_t* S = c.kindScratch;
    switch (s.motion) {
        case 4097:
        case 4098:
            if (!Distance3(s)) return false;
            // Starting an attack from these two motions forgets the earlier dash strikes, but does
            // not count towards the combo.
            S[kCounterCount] = 0;
            c.PushSequenceUnique(1);
            return true;
        case 4109:
        case 4110:
            // The combo counts pushes of sequence 1 from these motions. After five of them the
            // count is 5, and a target closer than 1 then gets 49 and the count returns to 0.
            if (Distance1(s) && S[kCombo] > 4) {
                S[kCombo] = 0;
                c.PushSequenceUnique(49);
                return true;
            }
            // The pending test keeps one queued attack from being counted again on each think
            // until it is played.
            if (Distance3(s) && !c.IsSequencePending(1)) {
                S[kCombo] += 1;
                c.PushSequenceUnique(1);
                return true;
            }
            return false;
        case 4572:
            // The finisher 49 needs at least one counted attack before it, so this motion alone
            // does not start it.
            if (!Distance1(s) || S[kCombo] == 0) return false;
            S[kCombo] = 0;
            c.PushSequenceUnique(49);
            return true;
        default:
            return false;
    }
}

// Entered from the watch phase and again from the chase. The strike count has to restart at 0, or
// a return from the chase would find it still above 10 and could leave at once.
void EnterCounterPhase(EnemyControl& c) {
    c.kindScratch[kPhase] = 1;
    c.kindScratch[kCounterCount] = 0;
    c.thinkOffMask &= ~kPosture3;
    if (Enemy* e = c.GetEnemy()) e->SetMovesetForHeld(0, 111);
}

void SetMoveset(EnemyControl& c, int32_t held, int32_t moveset) {
    if (Enemy* e = c.GetEnemy()) e->SetMovesetForHeld(held, moveset);
}

}  // namespace hidden_impl
}  // namespace

// Returns the static array itself; only the first count entries are valid. Requests made after a
// clear overwrite them from the start, so copy what must be kept.
const HiddenWeaponRequest* GetHiddenWeaponRequests(int32_t* count) {
    if (count != nullptr) *count = hidden_impl::g_weaponCount;
    return hidden_impl::g_weapons;
}

// Resets the count alone. Old entries stay in memory until new requests replace them.
void ClearHiddenWeaponRequests() { hidden_impl::g_weaponCount = 0; }

// ---- Installers ----

void InstallHidden70(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    if (c.fighter == nullptr) return;
    c.fighter->SetDealtScale(0.1f);
    hidden_impl::SetMoveset(c, 0, 110);
    c.think = &ThinkHidden;
    c.weightedList = hidden_impl::k70List;
    // Form 70 starts by watching. Kind 73 runs this installer again when it revives or changes to
    // form 1 or 4, so the phase begins anew then as well.
    c.kindScratch[kPhase] = 0;
    // Form 2 of kind 73 turns this bit on, so it has to be taken back when the same control
    // returns to form 70's setup.
    c.behaviourFlags &= ~(1u << 30);
    c.behaviourFlags |= (1u << 12) | (1u << 16) | (1u << 23);
    c.postureHooks[0] = nullptr;
    c.postureHooks[2] = &HookHiddenStep;
    c.postureHooks[3] = &HookHiddenAttack;
    c.postureHooks[8] = &HookHiddenDown;
    c.postureHooks[10] = &enemy_mirror::HookHeldTurnOrBreak;
}

void InstallHidden71(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    if (c.fighter == nullptr) return;
    c.fighter->SetDealtScale(0.1f);
    hidden_impl::SetMoveset(c, 7, 112);
    c.think = &ThinkHidden;
    c.weightedList = hidden_impl::k71List;
    c.behaviourFlags |= 1u << 30;
    for (int32_t a : {29, 28, 83}) c.fighter->SetAbility(a, 1);
    c.fighter->attributeFlags |= 1u << 18;
    c.thinkOffMask &= ~hidden_impl::kPosture3;
    // Seeds the damage measurement with the present health, so the first think of form 71 sees no
    // loss.
    c.kindScratch[kLastHp] = c.fighter->GetHealth();
}

void InstallHidden72(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    if (c.fighter == nullptr) return;
    c.fighter->SetDealtScale(0.1f);
    // Movesets are stored per held kind: 114 for kind 18 and 115 for kind 11. ThinkForm72 branches
    // on whether kind 11 is in hand.
    hidden_impl::SetMoveset(c, 18, 114);
    hidden_impl::SetMoveset(c, 11, 115);
    c.fighter->SetSpawnFlag29(1);
    c.think = &ThinkHidden;
    // Clears the bits for 5 and 13 counted from the top, together 0x04040000.
    c.thinkOffMask &= ~((0x80000000u >> 5) | (0x80000000u >> 13));
    c.postureHooks[8] = &HookHiddenDown;
    c.postureHooks[10] = &enemy_mirror::HookHeldTurnOrBreak;
    c.behaviourFlags |= 1u << 16;
    for (int32_t a : {29, 84, 63}) c.fighter->SetAbility(a, 1);
}

void InstallHidden73(EnemyControl& c) {
    // Builds on form 70, so everything below must follow this call: it sets moveset 110 for empty
    // hands and the think ThinkHidden, which would send kind 73 to the default.
    InstallHidden70(c);
    if (c.fighter == nullptr) return;
    hidden_impl::SetMoveset(c, 0, 116);
    hidden_impl::SetMoveset(c, 7, 112);
    c.think = &ThinkKind73;
    c.postureHooks[8] = &HookHiddenDown;
    c.behaviourFlags |= 1u << 16;
    // Form 0 is the time before the revival. ThinkKind73 changes forms only when this value is not
    // 0.
    c.kindScratch[kForm] = 0;
    // While this ability is present, ThinkKind73 does not choose form 4.
    c.fighter->SetAbility(75, 1);
    c.fighter->SetAbility(84, 1);
    c.fighter->SetSpawnFlag29(1);
}

// ---- Hooks ----

int32_t HookHiddenStep(EnemyControl& c, const EnemySituation& s) {
    // The hook returns 0 in either case; its only effect is to replace the queue when the target
    // is closer than 3.
    if (hidden_impl::Distance3(s)) {
        c.ClearQueue();
        enemy_kinds::PushPick(c, nullptr);
    }
    return 0;
}

int32_t HookHiddenAttack(EnemyControl& c, const EnemySituation& s) {
    // A target in state 7 skips the attack cases and gets the random step below. So do a missing
    // target, one at a bearing of 4096 or more, and one think in 60.
    const bool stance = s.target != nullptr && s.target->GetState() == 7;
    if (s.target != nullptr && !stance && enemy_kinds::AbsBearing(s.targetBearing) < 4096 &&
        c.randomA.Next() % 60 != 0) {
        if (hidden_impl::AttackMotionCase(c, s)) return 0;
        // With no matching motion the queue is left as it is, unless the target is open ahead;
        // then the step below replaces it.
        if (!c.IsTargetOpenAhead(s)) return 0;
    }
    c.ClearQueue();
    c.PushSequence(c.PickRandomStep(0));
    return 0;
}

int32_t HookHiddenDown(EnemyControl& c, const EnemySituation& /*s*/) {
    c.ClearQueue();
    c.PushSequence(157);
    return 0;
}

// ---- Forms ----

int32_t ThinkForm70(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace hidden_impl;
    // Phase 0 watches, 1 counters, 2 chases; the path runs 0 to 1 and then back and forth between
    // 1 and 2. Both s.target and c.fighter are used without a test, so a caller must have checked
    // them, as ThinkHidden and ThinkKind73 do.
    int32_t* S = c.kindScratch;
    Fighter& self = *c.fighter;
    if (S[kPhase] == 1) {
        bool toWait = false;
        if (c.IsTargetStrikeable(s)) {
            // The time left until one past the end of the target's window 5. With part11State2
            // set, the strike waits until this is within 0.4 of 2: an end of 20 at motion time 19
            // gives 2 and strikes, at time 18 it gives 3 and waits.
            const float diff = float(s.target->aiMotion.window5End + 1) - s.target->aiMotion.motionTime;
            if (self.aiMotion.part11State2 != 0 && std::fabs(diff - 2.0f) > 0.4f)
                toWait = true;
            else
                return DashStrike(c, in, DashButton4(c));
        }
        // A long way still to go before the target's windows 3 and 4 end: the counters give way to the chase.
        if (!toWait && S[kCounterCount] > 10 &&
            float(s.target->aiMotion.window34End) - s.target->aiMotion.motionTime > 7.0f) {
            S[kPhase] = 2;
            S[kCombo] = 0;
            SetMoveset(c, 0, 110);
        }
        // A filled queue is left to play, and an empty one is refilled on only about one think in
        // 60. The idle state decides between 1 and 2.
        if (c.IsQueueNonEmpty() || c.randomA.Next() % 60 != 0) return c.IsIdle() ? 1 : 2;
        c.ClearQueue();
        if (!InRange(s, kRange5_0)) {
            // Beyond 5 the boss closes in with 152. Inside 5, three in four refills are a side run
            // and the fourth is a pick from a list.
            c.PushSequence(152);
        } else if ((c.randomA.Next() & 3) != 0) {
            c.PushSequence(c.PickSideRun());
        } else {
            enemy_kinds::PushPick(c, nullptr);
        }
        return 2;
    }
    if (S[kPhase] == 2) {
        // Only the stored state changes here. The rest of this think still runs as a chase, and
        // the counter phase takes over on the next call.
        if (c.IsTargetStrikeable(s)) EnterCounterPhase(c);
        const bool stance = s.target->GetState() == 7;
        if (!stance && AbsBearing(s.targetBearing) < 4096 && c.randomA.Next() % 60 != 0) {
            if (AttackMotionCase(c, s)) return 2;
            // Values 0 to 39 choose 0x400, 40 to 79 choose 0x800 and 80 to 99 choose 0x100, a
            // split of 40, 40 and 20 percent. Unlike DashStrike, this does not raise
            // kCounterCount.
            const uint32_t r = c.randomA.Next() % 100;
            in.held = uint16_t(kEnemyButtonRun | kEnemyButtonAttack | (r < 40 ? 0x400 : r < 80 ? 0x800 : 0x100));
            c.ClearQueue();
            return 1;
        }
        c.ClearQueue();
        c.PushSequence(c.PickRandomStep(0));
        return 2;
    }
    // Phase 0: watch.
    c.thinkOffMask |= kPosture3;
    SetMoveset(c, 0, 110);
    if (s.posture == 0) {
        // Strikes when less than 3 is left between the target's motion time and its kept time.
        if (c.IsTargetOpenAhead(s) && s.target->aiMotion.keptTime - s.target->aiMotion.motionTime < 3.0f)
            return DashStrike(c, in, DashButton4(c));
        if (AbsBearing(s.targetBearing) < 4096 && Distance3(s) && c.randomA.Next() % 60 == 0) {
            enemy_kinds::PushPick(c, nullptr);
            return 2;
        }
        // An empty queue in posture 0 is filled and ends the think here, so the phase change below
        // is reached only with something queued or in another posture.
        if (!c.IsQueueNonEmpty()) {
            if (!InRange(s, kRange5_0))
                c.PushSequence(152);
            else if (c.randomA.Next() % 60 != 0)
                c.PushSequence(c.PickSideRun());
            else
                c.PushSequence(c.PickStepTriple(s));
            return 2;
        }
    }
    // Kind 73 does not wait for low health: its form 70 leaves the watch phase as soon as this
    // line is reached.
    if (s.kind == 73 || enemy_kinds::HealthPercent(self) < 30) {
        EnterCounterPhase(c);
        enemy_kinds::KindStartAura(self, 5, 0);
        self.attributeFlags |= 1u << 18;
    }
    return 0;
}

int32_t ThinkForm71(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace hidden_impl;
    int32_t* S = c.kindScratch;
    Fighter& self = *c.fighter;
    int32_t& lock = c.kindTimers[kBuffLock];
    // The timer can run below zero. Bringing it back to 0 first makes new damage count in full and
    // lets the test below ask simply for more than 0.
    if (lock < 0) lock = 0;
    const int32_t hp = self.GetHealth();
    // Half of the health lost since the last think is added to the lockout: a drop from 100 to 60
    // adds 20. Healing adds nothing.
    if (hp < S[kLastHp]) lock += (S[kLastHp] - hp) / 2;
    S[kLastHp] = hp;
    const int32_t h = enemy_kinds::HealthPercent(self);
    // Phase 2 is final within this function. Once it is reached, the buff with ability 59 is
    // neither given nor taken away any more.
    if (S[kPhase] != 2) {
        // Checking the ability first means the aura is stopped only when this buff had started it,
        // so the call can be repeated on each think.
        const auto dropBuff = [&] {
            if (self.HasAbility(59)) {
                self.SetAbility(59, 0);
                enemy_kinds::KindStopAura(self, 5, 0);
            }
        };
        if (h < 30 || s.kind == 73) {
            dropBuff();
            // Makes the rage a single event. Kind 73 can have it again after a form switch,
            // because ClearFormGifts takes ability 58 away.
            if (!self.HasAbility(58)) {
                self.SetStepSpeedPercent(1100);
                SetMoveset(c, 7, 113);
                self.SetAbility(58, 1);
                enemy_kinds::KindStartAura(self, 7, 0);
                S[kPhase] = 2;
                c.weightedList = k71List;
                c.behaviourFlags &= ~(1u << 30);
            }
        } else if (h > 70 || lock > 0) {
            // The lockout is counted down to 0 and kept there, so only a lockout above 0 holds the buff back.
            dropBuff();
            return EnemyControl::ThinkDefault(c, s, in);
        } else if (!self.HasAbility(59)) {
            // Reached from 30 to 70 percent health with no lockout left. At 50 percent the buff
            // comes on; a hit for 40 then adds 20 to the lockout, and the next check drops the
            // buff until that has run out.
            self.SetAbility(59, 1);
            enemy_kinds::KindStartAura(self, 5, 0);
            lock = 0;
            S[kPhase] = 1;
            c.weightedList = k71Buffed;
        }
    }
    // In the rage the boss steps away from a target that is open ahead instead of leaving the
    // answer to the default think.
    if (S[kPhase] == 2 && c.IsTargetOpenAhead(s)) {
        c.ClearQueue();
        c.PushSequence(c.PickRandomStep(0));
        return 2;
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

int32_t ThinkForm72(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace hidden_impl;
    Fighter& self = *c.fighter;
    int32_t& guard = c.kindTimers[kGuardLock];
    if (c.GetHeldKind() == 11) {
        if (self.GetState() == 23) {
            if (s.motion == 2971) {
                // A result of 1 with nothing queued holds the current motion. It lasts until the
                // guard timer is below zero, and 61 then ends it.
                if (guard >= 0) return 1;
                c.ClearQueue();
                c.PushSequence(61);
                return 2;
            }
            if (s.motion == 7321) {
                // Holds while the timer is at 120 or more, unless the target enters state 6. Since
                // the timer starts at 240, this releases about halfway through.
                if (s.target->GetState() != 6 && guard > 119) return 1;
                c.ClearQueue();
                c.PushSequence(0);
                return 2;
            }
            return 1;
        }
        if (s.targetMotion >= 4898 && s.targetMotion <= 4901) {
            c.PushSequenceUnique(12);
            return 2;
        }
        // With this weapon in hand, a target open ahead is deliberately not answered in posture 0;
        // the queue stays as it is.
        if (c.IsTargetOpenAhead(s) && s.posture == 0) return 1;
        const int32_t ts = s.target->GetState();
        if (ts == 4) {
            c.ClearQueue();
            c.PushSequence(Distance3(s) ? 81 : 91);
            return 2;
        }
        if (ts == 7) {
            c.ClearQueue();
            c.PushSequence(100);
            // Starts the time that the two holding motions above measure against.
            guard = 240;
            return 2;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    if (c.IsTargetOpenAhead(s)) {
        // One of three answers with equal chance. The divisor has to match the array size.
        static constexpr uint32_t kAnswers[3] = {71, 70, 28};
        c.ClearQueue();
        c.PushSequence(kAnswers[c.randomA.Next() % 3]);
        return 2;
    }
    if (enemy_kinds::HealthPercent(self) < 50 && s.posture == 0) {
        enemy_kinds::KindStartAura(self, 5, 0);
        RequestWeapon(self, "WEJUQ0006", true);
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

int32_t ThinkHidden(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    // The forms use the target and the fighter unchecked, so this test stands in front of all of
    // them.
    if (s.target == nullptr || c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    switch (s.kind) {
        case 70: return ThinkForm70(c, s, in);
        case 71: return ThinkForm71(c, s, in);
        case 72: return ThinkForm72(c, s, in);
        default: return EnemyControl::ThinkDefault(c, s, in);
    }
}

namespace {
namespace hidden_impl {

// Takes back what a form granted before the next one is set up. Only the abilities in the list go,
// so a caller must name all that it wants removed. Phase, think mask and aura 26 are left
// untouched.
void ClearFormGifts(EnemyControl& c, std::initializer_list<int32_t> abilities) {
    Fighter& self = *c.fighter;
    DropHeld(self);
    for (int32_t a : abilities) self.SetAbility(a, 0);
    self.attributeFlags &= ~(1u << 18);
    self.SetSpawnFlag29(0);
    enemy_kinds::KindStopAura(self, 5, 0);
    enemy_kinds::KindStopAura(self, 7, 0);
}

}  // namespace hidden_impl
}  // namespace

int32_t ThinkKind73(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace hidden_impl;
    if (c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    Fighter& self = *c.fighter;
    int32_t* S = c.kindScratch;
    // Revival: the fired second wind leaves bit 9; getting up clears it, so it happens once per second wind.
    if ((self.attributeFlags & (1u << 9)) && s.posture == 9) {
        enemy_kinds::KindStartAura(self, 26, 0);
        // Health goes straight back to its maximum, which puts the health limits of the forms out
        // of reach again until new damage is taken.
        if (self.status != nullptr) self.status->hp = self.status->maxHp;
        self.attributeFlags &= ~(1u << 9);
        DropHeld(self);
        // The installer resets the control and points it at ThinkHidden, so the think and the form
        // have to be written after it.
        InstallHidden70(c);
        c.think = &ThinkKind73;
        // Leaving form 0 is what opens the form switch below.
        S[kForm] = 1;
        ClearFormGifts(c, {29, 28, 58, 63});
    }
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    // Form switch.
    if (S[kForm] != 0 && s.posture == 0 && TimerStopped(c, kSwitchLock) && c.randomA.Next() % 60 == 0) {
        // The remainder gives 0 to 2, so the roll yields form 1, 2 or 3. Form 4 replaces it when
        // the sweep lock has stopped, ability 75 is gone and health is below 50 percent.
        int32_t b = 1 + int32_t(c.randomA.Next() % 3);
        if (TimerStopped(c, kSweepLock) && !self.HasAbility(75) && enemy_kinds::HealthPercent(self) < 50) b = 4;
        // Rolling the present form changes nothing and does not set the switch lock, so another
        // roll may follow soon.
        if (b != S[kForm]) {
            c.kindTimers[kSwitchLock] = 300;
            S[kForm] = b;
            // Must come before the new form's own grants, or it would strip them again.
            ClearFormGifts(c, {29, 28, 83, 58, 63});
            if (b == 1 || b == 4) {
                InstallHidden70(c);
                c.think = &ThinkKind73;
                // Written again after the installer, so that the stored form holds whatever the
                // installation resets. Forms 1 and 4 share this setup and differ only in the
                // switch below.
                S[kForm] = b;
            } else if (b == 2) {
                // Set up by hand because InstallHidden71 would install ThinkHidden, which has no
                // case for kind 73.
                c.weightedList = k73Form2;
                c.behaviourFlags |= 1u << 30;
                RequestWeapon(self, "WEJUQ0006", true);
                for (int32_t a : {29, 28, 83}) self.SetAbility(a, 1);
                self.attributeFlags |= 1u << 18;
                c.thinkOffMask &= ~kPosture3;
                // Form 70 uses the same slot. A leftover 2 from its chase would look like form
                // 71's final phase and skip the rage entirely.
                S[kPhase] = 0;
            } else {
                SetMoveset(c, 11, 115);
                self.SetSpawnFlag29(1);
                c.thinkOffMask &= ~(0x80000000u >> 13);
                RequestWeapon(self, "WEJUQ0004", false);
                for (int32_t a : {29, 28, 63}) self.SetAbility(a, 1);
            }
        }
    }
    switch (S[kForm]) {
        case 0:
            if (c.GetHeldKind() != 0 && s.posture == 0) {
                // With something in hand, nine times in ten 168 is queued; the tenth time the
                // objects are simply dropped.
                if (c.randomA.Next() % 10 != 0) {
                    c.ClearQueue();
                    c.PushSequence(168);
                } else {
                    DropHeld(self);
                }
                return 2;
            }
            return EnemyControl::ThinkDefault(c, s, in);
        case 1: return ThinkForm70(c, s, in);
        case 2: return ThinkForm71(c, s, in);
        case 3: return ThinkForm72(c, s, in);
        case 4:
            if (TimerStopped(c, kSweepLock) && c.randomA.Next() % 60 == 0) {
                c.ClearQueue();
                // Inside kRange2_0 a sweep already marked as started is not begun again, and
                // control passes to form 70. The queue has been emptied by then in both cases.
                if (!InRange(s, kRange2_0) || S[kSweepStarted] == 0) {
                    // ThinkForm70 puts 110 or 111 in this slot, so the moveset has to be set again
                    // before 91 is queued.
                    SetMoveset(c, 0, 116);
                    c.PushSequence(91);
                    return 2;
                }
            }
            return ThinkForm70(c, s, in);
        default:
            return EnemyControl::ThinkDefault(c, s, in);
    }
}

void RegisterHiddenBossInstallers(EnemyInstallFn* table) {
    // Each kind is its own index, so the table needs at least 74 slots.
    table[70] = &InstallHidden70;
    table[71] = &InstallHidden71;
    table[72] = &InstallHidden72;
    table[73] = &InstallHidden73;
}

}  // namespace enemy_hidden
