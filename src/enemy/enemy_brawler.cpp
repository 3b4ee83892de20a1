// The brawler template think routines and their installers.
#include "src/enemy/enemy_brawler.h"

#include "src/enemy/enemy_installers.h"
#include "src/fighter/enemy.h"

namespace enemy_brawler {
namespace {

constexpr uint32_t N = kEnemySequenceNone;

// Lists: weight % sequence pairs ending with 244.
constexpr EnemyWeightedEntry k169Default[] = {{10, 2},  {10, 17}, {10, 12}, {10, 61}, {10, 71},
                                              {10, 64}, {10, 56}, {15, 39}, {15, 31}, {0, N}};
constexpr EnemyWeightedEntry k169Stun[] = {{20, 71}, {25, 64}, {25, 17}, {15, 39}, {15, 31}, {0, N}};
constexpr EnemyWeightedEntry k169Wait[] = {{20, 2}, {20, 17}, {20, 12}, {20, 64}, {20, 56}, {0, N}};

constexpr EnemyWeightedEntry k170Default[] = {{10, 2},  {15, 19}, {3, 18},  {3, 17},  {2, 16},  {2, 15},
                                              {15, 38}, {10, 12}, {10, 52}, {10, 61}, {10, 71}, {10, 64}, {0, N}};
constexpr EnemyWeightedEntry k170Stun[] = {{60, 64}, {20, 38}, {20, 19}, {0, N}};
constexpr EnemyWeightedEntry k170Wait[] = {{20, 2}, {20, 19}, {20, 38}, {20, 12}, {10, 71}, {10, 64}, {0, N}};

constexpr EnemyWeightedEntry k140Default[] = {{10, 1},  {10, 17}, {15, 11}, {10, 37}, {10, 61},
                                              {10, 70}, {15, 64}, {10, 78}, {10, 79}, {0, N}};
constexpr EnemyWeightedEntry k140Stun[] = {{30, 78}, {30, 64}, {20, 1}, {20, 37}, {0, N}};
constexpr EnemyWeightedEntry k140Wait[] = {{25, 79}, {25, 11}, {15, 37}, {15, 64}, {10, 61}, {10, 70}, {0, N}};

constexpr EnemyWeightedEntry k172Default[] = {{10, 61}, {10, 71}, {10, 70}, {10, 64}, {15, 2},
                                              {15, 18}, {10, 37}, {10, 30}, {10, 12}, {0, N}};
constexpr EnemyWeightedEntry k172Stun[] = {{30, 61}, {30, 64}, {20, 30}, {20, 12}, {0, N}};
constexpr EnemyWeightedEntry k172Wait[] = {{20, 71}, {20, 70}, {20, 64}, {20, 18}, {20, 30}, {0, N}};

constexpr EnemyWeightedEntry k173Stun[] = {{60, 61}, {30, 1}, {10, 21}, {0, N}};
constexpr EnemyWeightedEntry k173Wait[] = {{20, 61}, {20, 71}, {15, 70}, {15, 1}, {15, 38}, {15, 29}, {0, N}};

constexpr EnemyWeightedEntry k174Default[] = {{10, 13}, {10, 1},  {10, 19}, {10, 39}, {10, 31},
                                              {10, 71}, {10, 70}, {10, 64}, {0, N}};
constexpr EnemyWeightedEntry k174Stun[] = {{20, 1}, {20, 61}, {20, 71}, {20, 70}, {20, 64}, {0, N}};
constexpr EnemyWeightedEntry k174Wait[] = {{20, 13}, {20, 19}, {20, 39}, {20, 31}, {20, 70}, {0, N}};

constexpr EnemyWeightedEntry k167Default[] = {{15, 61}, {10, 71}, {10, 70}, {10, 64}, {15, 2}, {15, 16}, {25, 13}, {0, N}};
constexpr EnemyWeightedEntry k167Stun[] = {{35, 2}, {35, 16}, {15, 70}, {15, 64}, {0, N}};
constexpr EnemyWeightedEntry k167Wait[] = {{20, 13}, {20, 2}, {20, 70}, {20, 64}, {20, 61}, {0, N}};

constexpr EnemyWeightedEntry k171Default[] = {{15, 64}, {15, 61}, {10, 71}, {15, 2}, {15, 17}, {15, 37}, {15, 12}, {0, N}};
constexpr EnemyWeightedEntry k171Stun[] = {{50, 61}, {25, 17}, {25, 37}, {0, N}};
constexpr EnemyWeightedEntry k171Wait[] = {{20, 64}, {10, 61}, {20, 2}, {10, 17}, {20, 37}, {20, 12}, {0, N}};

constexpr EnemyWeightedEntry k112Default[] = {{25, 1}, {10, 0}, {15, 64}, {20, 67}, {25, 11}, {5, 10}, {0, N}};
constexpr EnemyWeightedEntry k112Stun[] = {{50, 11}, {25, 67}, {25, 1}, {0, N}};
constexpr EnemyWeightedEntry k112Wait[] = {{25, 1}, {15, 0}, {20, 64}, {20, 67}, {20, 61}, {0, N}};

constexpr EnemyWeightedEntry k91Default[] = {{20, 12}, {30, 15}, {25, 2}, {25, 28}, {0, N}};
constexpr EnemyWeightedEntry k91Stun[] = {{30, 15}, {30, 28}, {30, 12}, {10, 61}, {0, N}};
constexpr EnemyWeightedEntry k91Wait[] = {{35, 12}, {35, 15}, {30, 2}, {0, N}};

// Serves kind 142 as both its stun and its wait list. That profile has no default list, so
// c.weightedList keeps what it held before the install.
constexpr EnemyWeightedEntry k142Lists[] = {{20, 61}, {20, 67}, {10, 199}, {15, 198}, {5, 11}, {15, 12}, {15, 64}, {0, N}};

constexpr EnemyWeightedEntry k141Armed[] = {{45, 2}, {25, 15}, {30, 11}, {0, N}};
constexpr EnemyWeightedEntry k141Near[] = {{30, 67}, {30, 61}, {40, 28}, {0, N}};
constexpr EnemyWeightedEntry k141Far[] = {{16, 61}, {16, 71}, {16, 70}, {16, 64}, {0, N}};

constexpr EnemyWeightedEntry k109Default[] = {{30, 4}, {20, 3}, {15, 2}, {15, 1}, {10, 0}, {10, 61}, {0, N}};
constexpr EnemyWeightedEntry k53Default[] = {{25, 13}, {25, 18}, {10, 61}, {10, 67}, {10, 64}, {20, 1}, {0, N}};
constexpr EnemyWeightedEntry k52Default[] = {{20, 2}, {20, 71}, {15, 61}, {15, 67}, {15, 64}, {15, 70}, {0, N}};

constexpr EnemyWeightedEntry k123Default[] = {{35, 2}, {10, 1}, {35, 12}, {20, 61}, {0, N}};
constexpr EnemyWeightedEntry k123Stun[] = {{60, 64}, {40, 12}, {0, N}};
constexpr EnemyWeightedEntry k123Wait[] = {{45, 2}, {25, 1}, {30, 61}, {0, N}};

constexpr EnemyWeightedEntry k135Default[] = {{25, 12}, {10, 11}, {10, 10}, {25, 16}, {10, 15}, {20, 67}, {0, N}};

constexpr EnemyWeightedEntry k139Near[] = {{15, 67}, {15, 61}, {20, 71}, {15, 70}, {20, 64}, {15, 28}, {0, N}};
constexpr EnemyWeightedEntry k139Far[] = {{25, 61}, {25, 71}, {25, 70}, {25, 64}, {0, N}};

// Fills in the fields that differ in nearly every profile; the rest keep BrawlerProfile's own
// defaults until AllProfiles changes them. Null lists are allowed: a null default list leaves
// c.weightedList alone at install, and a null stun or wait list makes PushPick draw from
// c.weightedList.
BrawlerProfile Make(int32_t kind, int32_t held, int32_t moveset, const EnemyWeightedEntry* def,
                    const EnemyWeightedEntry* stun, const EnemyWeightedEntry* wait) {
    BrawlerProfile p{};
    p.kind = kind;
    p.heldKind = held;
    p.moveset = moveset;
    p.defaultList = def;
    p.stunList = stun;
    p.waitList = wait;
    return p;
}

// A fixed table filled in order. The bound in Add must match the array size, since a row past the
// 24th is dropped without a sign; AllProfiles adds 20.
struct Profiles {
    BrawlerProfile rows[24];
    int32_t count = 0;
    void Add(const BrawlerProfile& p) {
        if (count < 24) rows[count++] = p;
    }
};

// The table is built on the first call and lives until the program ends, so the pointers
// FindBrawlerProfile hands out stay valid. The rows are shared by fighters of the same kind, so
// per-fighter state belongs in EnemyControl and not here.
const Profiles& AllProfiles() {
    static const Profiles profiles = [] {
        Profiles t;
        t.Add(Make(169, 0, 215, k169Default, k169Stun, k169Wait));
        t.Add(Make(170, 0, 221, k170Default, k170Stun, k170Wait));
        // Two kinds share one profile and differ in the kind number alone; each still needs its
        // own row because the lookup goes by kind.
        for (int32_t kind : {140, 168}) {
            BrawlerProfile p = Make(kind, 0, 218, k140Default, k140Stun, k140Wait);
            p.opener71 = true;
            p.urge = UrgeRule::Roll6000;
            p.runKeepsKeepFrames = true;
            t.Add(p);
        }
        BrawlerProfile p172 = Make(172, 0, 219, k172Default, k172Stun, k172Wait);
        p172.runsDefaultInstaller = true;
        p172.counterGuard = 91;
        p172.urge = UrgeRule::ResetAndTimer;
        p172.hook = 10;
        t.Add(p172);
        BrawlerProfile p173 = Make(173, 0, 217, nullptr, k173Stun, k173Wait);
        // Switches on two separate things in ThinkBrawler: an early 156 ahead of the stance step,
        // and the altered choice of step inside DodgeStep.
        p173.sidestep173 = true;
        p173.waitNeedsFailedNear = true;
        p173.dodgeCooldownFirst = true;
        p173.urge = UrgeRule::TimerOnly;
        p173.hook = 10;
        t.Add(p173);
        BrawlerProfile p174 = Make(174, 0, 216, k174Default, k174Stun, k174Wait);
        p174.waitNeedsFailedNear = true;
        p174.dodgeCooldownFirst = true;
        p174.urge = UrgeRule::TimerOnly;
        p174.hook = 10;
        t.Add(p174);
        BrawlerProfile p167 = Make(167, 0, 220, k167Default, k167Stun, k167Wait);
        p167.noOpener = true;
        p167.runNoDrop = true;
        p167.runCheckFirst = true;
        p167.urge = UrgeRule::Roll6000;
        t.Add(p167);
        BrawlerProfile p171 = Make(171, 0, 222, k171Default, k171Stun, k171Wait);
        p171.hook = 10;
        p171.kind171 = true;
        p171.counter = CounterRule::K171;
        t.Add(p171);
        BrawlerProfile p112 = Make(112, 0, 161, k112Default, k112Stun, k112Wait);
        p112.engage = 3.6f;
        p112.counter = CounterRule::K112;
        p112.stunOutsideSteps = true;
        t.Add(p112);
        BrawlerProfile p91 = Make(91, 9, 142, k91Default, k91Stun, k91Wait);
        p91.attack = 2.2f;
        p91.engage = 3.6f;
        p91.counter = CounterRule::K91;
        t.Add(p91);
        BrawlerProfile p142 = Make(142, 21, 262, nullptr, k142Lists, k142Lists);
        p142.attack = 2.2f;
        p142.counter = CounterRule::Run132;
        t.Add(p142);
        BrawlerProfile p141 = Make(141, 0, 224, k141Armed, nullptr, nullptr);
        // A second held kind makes both 5 and bare hands count as this kind's own, each with its
        // own moveset. Its stun and wait lists are null, so picks come from the list ThinkBrawler
        // chooses each frame by weapon and range.
        p141.heldKind2 = 5;
        p141.moveset2 = 225;
        p141.attack = 2.2f;
        p141.counter = CounterRule::Run132;
        p141.kind141 = true;
        t.Add(p141);
        BrawlerProfile p109 = Make(109, 24, 226, k109Default, nullptr, nullptr);
        // Applied with AND at install, so it clears bit 30 of thinkOffMask and leaves the other
        // bits as they were.
        p109.thinkMask = 0xBFFFFFFFu;
        p109.counter = CounterRule::K109;
        p109.noQuickstepStep = true;
        p109.doubleStepDodge = true;
        t.Add(p109);
        BrawlerProfile p53 = Make(53, 0, 124, k53Default, k53Default, nullptr);
        p53.thinkMask = 0xBFFFFFFFu;
        p53.hook = 3;
        p53.counter = CounterRule::None;
        p53.noQuickstepStep = true;
        p53.stanceHeavy = true;
        p53.noTargetWeaponThink = true;
        p53.urge = UrgeRule::AttackHardOnly;
        t.Add(p53);
        BrawlerProfile p52 = Make(52, 0, 230, k52Default, k52Default, nullptr);
        p52.thinkMask = 0xBFFFFFFFu;
        p52.close = 2.2f;
        p52.hook = 3;
        p52.counter = CounterRule::None;
        p52.noQuickstepStep = true;
        p52.stanceHeavy = true;
        p52.noTargetWeaponThink = true;
        p52.urge = UrgeRule::AttackHardOnly;
        t.Add(p52);
        BrawlerProfile p116 = Make(116, 0, 263, nullptr, nullptr, nullptr);
        // With no lists here, the stun reply of this kind is written out in ThinkBrawler, and its
        // wait picks come from c.weightedList.
        p116.engage = 2.8f;
        p116.thinkMask = 0xBFFFFFFFu;
        p116.kind116 = true;
        p116.counter = CounterRule::None;
        t.Add(p116);
        BrawlerProfile p123 = Make(123, 2, 138, k123Default, k123Stun, k123Wait);
        p123.counter = CounterRule::K123;
        p123.noQuickstepStep = true;
        p123.openerBeyond32 = true;
        t.Add(p123);
        BrawlerProfile p135 = Make(135, 13, 158, k135Default, nullptr, nullptr);
        p135.engage = 2.8f;
        // Clears bits 28, 29 and 30 of thinkOffMask, two more than the 0xBFFFFFFF mask does.
        p135.thinkMask = 0x8FFFFFFFu;
        p135.kind135 = true;
        p135.noTargetWeaponThink = true;
        p135.counter = CounterRule::None;
        p135.urge = UrgeRule::ResetAndTimer;
        t.Add(p135);
        // The three lists are starting values: ThinkBrawler sets c.weightedList to the near or far
        // list each frame, and this kind's stun and wait picks draw from that.
        BrawlerProfile p139 = Make(139, 0, 109, k139Near, k139Near, k139Near);
        p139.kind139 = true;
        p139.urge = UrgeRule::Roll6000;
        p139.hook = 3;
        t.Add(p139);
        return t;
    }();
    return profiles;
}

bool Open(const EnemySituation& s, uint32_t bit) { return (s.rangeFlags & bit) != 0; }

// Blocking is bit 18 of the fighter's attribute flags, and it stays as set until the next call
// changes it. Does nothing without a fighter.
void SetBlocking(EnemyControl& c, bool on) {
    if (c.fighter == nullptr) return;
    if (on)
        c.fighter->attributeFlags |= 1u << 18;
    else
        c.fighter->attributeFlags &= ~(1u << 18);
}

// A roll of the near chance against 6,000 (the rare rules).
bool RollNear6000(EnemyControl& c, const EnemySituation& s) { return int32_t(c.randomA.Next() % 6000) < s.chanceNear; }

// The stance counter (posture 1). Returns the frame's code.
int32_t StanceStep(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input, const BrawlerProfile& p) {
    // The answer is 64 for the heavy kinds and kind 116, otherwise 83. While one is still pending
    // the frame ends here, so a second is not queued on top.
    const uint32_t answer = p.stanceHeavy || p.kind116 ? 64 : 83;
    if (c.IsSequencePending(answer)) return 2;
    // Kind 116 counts in scratch word 0 instead. ThinkBrawler resets the counter with the same
    // choice of slot once the posture is no longer 1, so both places must agree.
    int32_t& frames = c.kindScratch[p.kind116 ? 0 : kStanceFrames];
    const int32_t ceiling = p.kind171 ? 90 : 60;
    const int32_t wait = p.kind171 ? 60 : 30;
    if (frames < ceiling) {
        // Counting first makes the rolling window frames 31 to 60, or 61 to 90 for kind 171. When
        // the ceiling is reached without a hit, no more rolls are made until the counter is reset
        // by leaving the posture; a hit sets it to 0 and the wait starts over.
        ++frames;
        // Kind 135 keeps its cooldown free until a roll succeeds; the others spend it on every roll.
        if (s.targetPosture == 3 && frames > wait && (p.stanceHeavy || c.IsStanceReady()) && c.attackCooldown == 0 &&
            (p.kind135 ? c.RollThenCooldown(0, s) : c.CooldownGatedRoll(0, s))) {
            // The queue is emptied first so that the answer is not held up by older sequences. For
            // the heavy kinds 118 goes in ahead of it.
            c.ClearQueue();
            if (!p.kind171) SetBlocking(c, true);
            if (p.stanceHeavy) c.PushSequence(118);
            c.PushSequence(answer);
            frames = 0;
            return 2;
        }
    }
    return EnemyControl::ThinkDefault(c, s, input);
}

// The dodge step; returns 2 when it pushed, 0 when it fell through.
int32_t DodgeStep(EnemyControl& c, const EnemySituation& s, const BrawlerProfile& p) {
    // A dodge needs a reason: an opening ahead of the target or a target motion class other than
    // 0.
    const bool threat = c.IsTargetOpenAhead(s) || s.targetMotionClass != 0;
    if (!threat) return 0;
    if (!p.kind139 && c.swayCooldown != 0) return 0;
    const uint8_t cooldown = uint8_t(EnemyControl::PercentLerp(c.chances[3], 1, c.cooldownCap));
    // Kinds with this flag pay the cooldown even when the roll below fails, so they try less
    // often. The others pay after a successful roll, and kind 139 neither checks nor sets it.
    if (p.dodgeCooldownFirst) c.swayCooldown = cooldown;
    if (!c.RollChance(s.chanceSway)) return 0;
    if (!p.kind139) c.swayCooldown = cooldown;
    const uint32_t step = c.PickStepByBearing(s, 0);
    if (p.sidestep173) {
        // For kind 173, a pick of 154 or 155 goes on to the side steps below only on an even
        // random number; an odd number, or a pick of something else, turns into 156.
        if ((step != 154 && step != 155) || (c.randomA.Next() & 1) != 0) {
            c.ClearQueue();
            c.PushSequence(156);
            return 2;
        }
    }
    if (step == 154 || step == 160) {
        c.ClearQueue();
        // Class 2 turns this side's step into 87, and class 1 does the same for the opposite side
        // below. That choice comes before the double step, so a kind with doubleStepDodge also
        // gets 87 then.
        c.PushSequence(s.targetMotionClass == 2 ? 87 : (p.doubleStepDodge ? 160 : 154));
        return 2;
    }
    if (step == 155 || step == 161) {
        c.ClearQueue();
        c.PushSequence(s.targetMotionClass == 1 ? 87 : (p.doubleStepDodge ? 161 : 155));
        return 2;
    }
    // A step other than those four pushes nothing and lets the later steps decide, though the
    // cooldown has already been spent.
    return 0;
}

// The counter step; returns 2 when it acted, 0 when it fell through.
int32_t CounterStep(EnemyControl& c, const EnemySituation& s, const BrawlerProfile& p) {
    // A reference to the lockout timer, so the assignments below restart it directly. The step
    // opens only at exactly -1; a branch that leaves the lock alone can therefore run again on the
    // next frame.
    int32_t& lock = c.kindTimers[kCounterLock];
    if (p.counter == CounterRule::None || s.targetMotionFlag17 == 0 || lock != -1) return 0;
    const bool within18 = Open(s, kRange1_8);
    const bool within22 = Open(s, kRange2_2);
    const bool within26 = Open(s, kRange2_6);
    auto stepAndRun = [&] {
        c.PushSequence(156);
        c.PushSequence(132);
        c.PushSequence(132);
    };
    switch (p.counter) {
        case CounterRule::K91:
        case CounterRule::K109: {
            // Kind 91's rule treats 2.2 as close, kind 109's 1.8. Inside that range a hit gives 61
            // or 67 with a lock of 480, and a miss gives 97 with a lock of 900.
            const bool inner = p.counter == CounterRule::K91 ? within22 : within18;
            if (inner) {
                const bool hit = c.RollChance(s.chanceNear);
                c.PushSequence(hit ? (p.counter == CounterRule::K91 ? 61 : 67) : 97);
                lock = hit ? 480 : 900;
            } else if (within26) {
                // Between the inner range and 2.6 the lock stays open, so this can repeat frame
                // after frame; the unique push is there for that case.
                c.PushSequenceUnique(p.counter == CounterRule::K91 ? 133 : 131);
            } else {
                lock = 300;
            }
            return 2;
        }
        case CounterRule::K112:
            // Only a failed roll inside 2.6 gives 97. A successful roll, or a target further away,
            // leads to the 156, 132, 132 run.
            if (within26 && !c.RollChance(s.chanceNear)) {
                c.PushSequence(97);
                lock = 900;
            } else {
                stepAndRun();
            }
            // Raises the lock to a minimum: after the run it is still -1 and becomes 300, while
            // the 900 set with 97 stays.
            if (lock < 300) lock = 300;
            return 2;
        case CounterRule::K123:
            if (within22) {
                if (c.RollChance(s.chanceNear)) {
                    c.PushSequence(64);
                } else {
                    stepAndRun();
                    lock = 480;
                }
            } else if (within26) {
                c.PushSequenceUnique(133);
            } else {
                lock = 300;
            }
            return 2;
        case CounterRule::K171:
            // Outside 1.8 it closes in with 132. Inside, the far chance is measured against 6,000,
            // so a chance of 60 gives 132 one time in a hundred and 61 otherwise. The lock starts
            // in both cases.
            if (!within18)
                c.PushSequenceUnique(132);
            else
                c.PushSequence(int32_t(c.randomA.Next() % 6000) < s.chanceFar ? 132 : 61);
            if (lock < 300) lock = 300;
            return 2;
        case CounterRule::Run132:
            // Inside 2.2 the lock stays open and the run can be asked for again on later frames;
            // further out the rule rests for 300.
            if (within22)
                c.PushSequenceUnique(132);
            else
                lock = 300;
            return 2;
        default: break;
    }
    // Rules without a case of their own end here. Inside 2.2 a near roll gives 67; a miss there,
    // or a target beyond 2.6, tosses a coin between the profile's guard sequence and 132. Between
    // 2.2 and 2.6 it pushes 157 and leaves the lock open.
    if (within22 && c.RollChance(s.chanceNear)) {
        c.PushSequence(67);
    } else if (within22 || !within26) {
        if (c.randomA.Next() & 1) {
            c.PushSequence(p.counterGuard);
            lock = 900;
        } else {
            c.PushSequence(132);
        }
    } else {
        c.PushSequence(157);
        return 2;
    }
    // 67 and 132 leave the lock at -1, so it becomes 300 here; the guard's 900 is kept.
    if (lock < 300) lock = 300;
    return 2;
}

// The urge step; returns 2 when it attacked, 0 otherwise.
int32_t UrgeStep(EnemyControl& c, const EnemySituation& s, const BrawlerProfile& p) {
    // This rule never attacks and does not look at the attack range. It restarts the urge timer
    // and, on a rare roll, clears the repeat count: a near chance of 60 succeeds once in a hundred
    // tries.
    if (p.urge == UrgeRule::Roll6000) {
        if (!c.IsQueueNonEmpty() && s.targetOpen) {
            c.urgeTimer = 120;
            if (RollNear6000(c, s)) c.urgeRepeat = 0;
        }
        return 0;
    }
    if (c.IsQueueNonEmpty() || !s.targetOpen || !Open(s, kRangeAttack)) return 0;
    // The timer restarts for the remaining rules before they are told apart, so even TimerOnly has
    // this effect.
    c.urgeTimer = 120;
    if (p.urge == UrgeRule::ResetAndTimer) {
        c.urgeRepeat = 0;
        return 0;
    }
    if (p.urge == UrgeRule::TimerOnly) return 0;
    // The cooldown is tested first, so a roll is not made while an attack is still locked out.
    if (c.attackCooldown == 0 && c.CooldownGatedRoll(0, s)) {
        c.PushSequence(67);
        return 2;
    }
    // Reached when no attack was made. Under AttackHardOnly the repeat count is cleared from
    // difficulty 3 upwards; the other rule that gets this far clears it at each difficulty.
    if (p.urge != UrgeRule::AttackHardOnly || c.difficulty > 2) c.urgeRepeat = 0;
    return 0;
}

// Draws one sequence by weight, falling back on c.weightedList for a null list. The pending mark
// makes ThinkBrawler return 2 on later frames until the fighter is idle, so a pick is not cut
// short by a new decision.
void PushPick(EnemyControl& c, const EnemyWeightedEntry* list) {
    c.PushSequence(c.PickWeighted(list != nullptr ? list : c.weightedList));
    c.kindScratch[kPickPending] = 1;
}

// Kind 171's own steps before the shared ones; -1 when none decided the frame.
int32_t GrapplerSteps(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input) {
    int32_t& backOff = c.kindTimers[6];
    if (s.targetPosture == 10 && s.targetMotion == 121) {
        c.PushSequenceUnique(133);
        return 2;
    }
    if (s.targetState20) {
        if (backOff >= 0) {
            // Backs off with the run button and the stick held backwards while T6 runs; the back-off lasts as
            // long as the target stays stunned, and its run-in follows when the target recovers.
            input.held = kEnemyButtonRun;
            input.stickMagnitude = 1.0f;
            input.stickAngle = 0x8000;
            backOff = 300;
            return 1;
        }
        // With T6 negative no back-off is running, so a far roll may start one. Setting 300 here
        // makes the branch above take over on the next frame if the target is still stunned.
        if (c.RollChance(s.chanceFar)) {
            backOff = 300;
            return 1;
        }
        // The null test on the target must come before the grab query, and the roll comes last so
        // that it is made only when a grab is possible.
        if (Open(s, kRange2_0) && s.target != nullptr && s.target->CanBeGrabbedNow(0, 0) && c.grabCooldown == 0 &&
            c.CooldownGatedRoll(1, s)) {
            c.PushSequence(168);
            return 2;
        }
        if (Open(s, kRangeAttack)) {
            PushPick(c, k171Stun);
            return 2;
        }
    }
    // Reached after the target has recovered while T6 still runs. The short lock of 10 keeps the
    // running branch of ThinkBrawler, which waits for -1, from attacking at once.
    if (backOff > 0 && !Open(s, kRange2_2)) {
        c.PushSequence(121);
        c.kindTimers[kRunAttackLock] = 10;
        return 2;
    }
    // -1 cannot be mistaken for a frame code, because the caller returns whatever is 0 or more.
    return -1;
}

}  // namespace

// A linear search that returns null for a kind without a row; InstallBrawler and ThinkBrawler then
// both fall back on the default routines.
const BrawlerProfile* FindBrawlerProfile(int32_t kind) {
    const Profiles& t = AllProfiles();
    for (int32_t i = 0; i < t.count; ++i)
        if (t.rows[i].kind == kind) return &t.rows[i];
    return nullptr;
}

int32_t HookHeldBreakFree(EnemyControl& c, const EnemySituation& s) {
    // The far chance is measured against 6,000, so a chance of 300 breaks free on one call in
    // twenty on average. The queue is emptied so that 173 is not left waiting behind older
    // sequences.
    if (int32_t(c.randomA.Next() % 6000) < s.chanceFar) {
        c.ClearQueue();
        c.PushSequence(173);
    }
    return 0;
}

// Only switches blocking on. ThinkBrawler switches it off again once it gets past its stance step,
// and at its start for kind 139.
int32_t HookAttackBlocks(EnemyControl& c, const EnemySituation& /*s*/) {
    SetBlocking(c, true);
    return 0;
}

void InstallBrawler(EnemyControl& c) {
    const BrawlerProfile* p = c.fighter != nullptr ? FindBrawlerProfile(c.fighter->GetFighterKind()) : nullptr;
    if (p == nullptr) {
        EnemyControl::InstallDefault(c);
        return;
    }
    // The default installer has to run first, so that the think routine, ranges and hooks set
    // below replace its choices and not the other way round.
    if (p->runsDefaultInstaller) EnemyControl::InstallDefault(c);
    if (Enemy* e = c.GetEnemy()) {
        e->SetMovesetForHeld(p->heldKind, p->moveset);
        // A negative heldKind2 means there is no second weapon; 0 would be a real kind, bare
        // hands.
        if (p->heldKind2 >= 0) e->SetMovesetForHeld(p->heldKind2, p->moveset2);
    }
    c.think = &ThinkBrawler;
    if (p->defaultList != nullptr) c.weightedList = p->defaultList;
    // AND can only clear bits, so whatever the mask leaves alone keeps the value it had before the
    // install.
    c.thinkOffMask &= p->thinkMask;
    // Bit 2 protects ranges that are already set. ThinkBrawler tests the same bit before it gives
    // kind 141 its ranges, so the protection holds after the install too.
    if (!(c.behaviourFlags & (1u << 2))) {
        c.attackRange = p->attack;
        c.engageRange = p->engage;
        c.closeRange = p->close;
    }
    // Adds bits 12, 14, 15, 16 and 22 without disturbing the others, bit 2 included.
    c.behaviourFlags |= 0x41D000u;
    if (p->hook == 10) c.postureHooks[10] = &HookHeldBreakFree;
    if (p->hook == 3) c.postureHooks[3] = &HookAttackBlocks;
    if (Enemy* e = c.GetEnemy()) {
        e->grabHoldTime = 120;
        // Both counts get the same number, 4 in easy mode and 8 otherwise.
        e->grabEscapeCount = e->grabGripCount = c.easyMode ? 4 : 8;
    }
}

namespace {

// The running attack of the reference routine: inside 2.6, T2 stopped, a near roll pushes 122; inside 1.4 the
// queue is dropped (unless the member keeps it). Then the default.
int32_t RunningStep(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input, const BrawlerProfile& p) {
    int32_t& runLock = c.kindTimers[kRunAttackLock];
    // One try is made per lockout: the lock restarts at 60 on a miss as well as on a hit, so a
    // failed roll is not repeated on the next frame.
    if (Open(s, kRange2_6) && s.targetMotionFlag17 == 0 && runLock == -1) {
        if (c.RollChance(s.chanceNear)) {
            if (!p.runKeepsKeepFrames) c.keepFrames = 0;
            c.PushSequence(122);
        }
        runLock = 60;
    } else if (Open(s, kRange1_4) && !p.runNoDrop) {
        c.ClearQueue();
    }
    return EnemyControl::ThinkDefault(c, s, input);
}

}  // namespace

// The steps stand in order of priority and the first to decide the frame returns, so moving one
// changes which rule wins. Code 2 leaves the frame to the sequence queue, and code 1 goes with
// steps that write the input record themselves. A fighter without a profile thinks by the default
// routine.
int32_t ThinkBrawler(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input) {
    const BrawlerProfile* found = c.fighter != nullptr ? FindBrawlerProfile(c.fighter->GetFighterKind()) : nullptr;
    if (found == nullptr) return EnemyControl::ThinkDefault(c, s, input);
    const BrawlerProfile& p = *found;
    // Comes before the target test, so speed, blocking and list are refreshed even on a frame
    // without a target.
    if (p.kind139) {
        // Kind 139 starts every frame at normal speed and without blocking; its list depends on the range.
        c.fighter->aiMotion.speedFactor = s.posture == 2 ? 1.2f : 1.0f;
        SetBlocking(c, false);
        c.weightedList = Open(s, kRange3_2) ? k139Near : k139Far;
    }
    // 1, 2.
    if (s.target == nullptr)
        return p.noTargetWeaponThink ? EnemyControl::ThinkByHeldWeapon(c, s, input) : EnemyControl::ThinkDefault(c, s, input);
    // A member fights with its own weapon kind (or bare-handed); any other held object goes to the weapon routine.
    const int32_t held = c.GetHeldKind();
    // Bare hands count as own when heldKind is 0 or a second kind is set. Kind 141 accepts 0 and
    // 5, while a kind 123 fighter whose held kind is not 2 goes to the weapon routine.
    const bool ownKind = held == p.heldKind || (p.heldKind2 >= 0 && (held == p.heldKind2 || held == 0));
    if (!ownKind) return EnemyControl::ThinkByHeldWeapon(c, s, input);
    // For this kind running outranks the stance, pending picks and run hold, which the other kinds
    // settle before their running step.
    if (p.runCheckFirst && c.fighter->IsNeutralMode5() != 0) return RunningStep(c, s, input, p);
    if (p.kind141) {
        // Kind 141 fights with a pipe (held kind 5) or bare-handed, with ranges and lists of its own for each.
        const bool armed = held == p.heldKind2;
        // Done each frame because the weapon can change during the fight: armed gives 3.2 and 1.8,
        // bare hands 6.0 for both.
        if (!(c.behaviourFlags & (1u << 2))) {
            c.attackRange = 2.2f;
            c.engageRange = armed ? 3.2f : 6.0f;
            c.closeRange = armed ? 1.8f : 6.0f;
        }
        c.weightedList = armed ? k141Armed : (Open(s, kRange3_2) ? k141Near : k141Far);
    }
    if (p.kind135) {
        // Kind 135 steps and attacks faster (but in its own motion 4780), and leaves those postures to the player.
        const bool fast = (s.posture == 2 || s.posture == 3) && s.motion != 4780;
        // Written on each frame that gets here, so the speed falls back to 1.0 as soon as the
        // posture or motion no longer fits.
        c.fighter->aiMotion.speedFactor = fast ? 1.25f : 1.0f;
        // Ends the frame before the quickstep step below, which this kind therefore never reaches.
        if (s.posture == 2 || s.posture == 3) return 0;
    }
    // Kind 173 gets this chance ahead of the stance, so an opening can pull it out of posture 1.
    // The roll is last and is made only with the cooldown at 0.
    if (p.sidestep173 && c.IsTargetOpenAhead(s) && c.swayCooldown == 0 && c.RollChance(s.chanceSway)) {
        c.keepFrames = 0;
        c.PushSequence(156);
        return 2;
    }
    // 3, 4. Stance.
    if (s.posture == 1) return StanceStep(c, s, input, p);
    // Takes away the blocking that StanceStep or the attack hook switched on. Kind 139 has already
    // done so above.
    if (!p.kind139) SetBlocking(c, false);
    c.kindScratch[p.kind116 ? 0 : kStanceFrames] = 0;
    // 5. After a quickstep.
    if (s.posture == 2 && !p.noQuickstepStep) {
        // The quickstep is left to finish, with code 2, unless the target can be hit now and the
        // cooldown is over.
        if (s.targetHelpless || !Open(s, kRangeAttack) || c.attackCooldown != 0) return 2;
        if (!c.CooldownGatedRoll(0, s)) return 2;
        if (p.kind139) {
            c.keepFrames = 0;
            c.PushSequence(c.PickWeighted(c.weightedList));
            return 2;
        }
        // Other kinds follow the quickstep with the heavy button itself, where kind 139 draws a
        // sequence from its list.
        input.held = kEnemyButtonHeavy;
        return 1;
    }
    // 6. Let a pick finish.
    if (c.kindScratch[kPickPending] == 1 && !c.IsIdle()) return 2;
    // Cleared when the fighter is idle again, which lets the steps below choose anew.
    c.kindScratch[kPickPending] = 0;
    // 7. Run hold.
    if (!p.kind116 && c.kindTimers[kRunHoldTimer] >= 0) {
        // The run button waits until the fighter is idle; until then the frame is left to the
        // queue.
        if (!c.IsIdle()) return 2;
        input.held = kEnemyButtonRun;
        return 1;
    }
    if (c.fighter->IsNeutralMode5() == 0) {
        if (p.kind171) {
            const int32_t code = GrapplerSteps(c, s, input);
            // A negative code means the kind's own steps left the frame open, and the shared ones
            // go on.
            if (code >= 0) return code;
        }
        // 8.1 A stunned target in reach (some members step in from outside it).
        if (s.targetState20 && p.stunOutsideSteps && !Open(s, kRangeAttack)) {
            c.PushSequenceUnique(157);
            return 2;
        }
        if (s.targetState20 && Open(s, kRangeAttack)) {
            if (p.kind116) {
                c.PushSequence(Open(s, kRange1_8) ? 64 : 131);
                return 2;
            }
            if (p.kind139) {
                // Splits the reply in the ratio of the two chances: near 30 and far 10 give a
                // total of 40, so values 0 to 29 lead to a pick and 30 to 39 to 168. The test for
                // a total of 0 comes first because the remainder would otherwise divide by zero.
                const int32_t total = s.chanceNear + s.chanceFar;
                if (total == 0 || int32_t(c.randomA.Next() % uint32_t(total)) < s.chanceNear) {
                    PushPick(c, c.weightedList);
                } else {
                    c.PushSequenceUnique(168);
                }
                return 2;
            }
            // The reply to a stunned target goes ahead of whatever was queued. A null stun list is
            // allowed here, since PushPick then uses c.weightedList.
            c.ClearQueue();
            PushPick(c, p.stunList);
            return 2;
        }
        if (p.kind139 && c.waitTimer != 0) {
            if (!c.IsQueueNonEmpty()) PushPick(c, c.weightedList);
            return 2;
        }
        // For kinds with waitNeedsFailedNear, a successful near roll cancels the wait and sends
        // them on to the opener and the steps after it. The roll stands last, so it is made only
        // when the other conditions for waiting already hold.
        const bool waitPick = c.waitTimer != 0 && !s.targetHelpless && !c.IsQueueNonEmpty() &&
                              !(p.waitNeedsFailedNear && c.CooldownGatedRoll(0, s));
        if (!waitPick) {
            // 8.2.1 Opener.
            const bool openerRange = p.opener71 ? (!Open(s, kRange2_2) && Open(s, kRange5_0)) : !Open(s, kRange2_6);
            // The opener range is 2.2 to 5.0 for the kinds that open with 71, and anything beyond
            // 2.6 for the rest, which open with 121. The cooldown test comes before the roll, so
            // the roll is not spent on a frame that could not attack.
            if (!p.noOpener && s.targetPosture != 8 && s.targetMotionFlag17 == 0 && openerRange && c.attackCooldown == 0 &&
                c.CooldownGatedRoll(0, s)) {
                c.ClearQueue();
                c.PushSequenceUnique(p.opener71 ? 71 : 121);
                return 2;
            }
            // 8.2.2 to 8.2.4.
            if (p.openerBeyond32 && s.targetMotionFlag17 == 0 && !Open(s, kRange3_2) && Open(s, kRange5_0) &&
                c.CooldownGatedRoll(0, s)) {
                c.PushSequence(67);
                return 2;
            }
            if (DodgeStep(c, s, p) == 2) {
                // After a dodge, kind 135 restarts its urge count and timer, except when 87 is the
                // sequence pending.
                if (p.kind135 && !c.IsSequencePending(87)) {
                    c.urgeRepeat = 0;
                    c.urgeTimer = 120;
                }
                return 2;
            }
            // T0 limits the 70 at close range to one per 600; the approach with 157 needs the same
            // timer to be at -1 but does not restart it.
            if (p.kind135 && !s.targetHelpless && c.kindTimers[0] == -1) {
                if (Open(s, kRange2_0)) {
                    c.PushSequence(70);
                    c.kindTimers[0] = 600;
                    return 2;
                }
                if (Open(s, kRangeEngage) && c.CooldownGatedRoll(0, s)) {
                    c.PushSequenceUnique(157);
                    return 2;
                }
            }
            if (p.kind116 && s.targetMotionFlag17 != 0 && c.kindTimers[1] == -1) {
                // Kind 116's counter keeps its lockout in T1.
                if (Open(s, kRange2_6) && c.RollChance(s.chanceNear)) {
                    c.PushSequence(156);
                    c.PushSequence(132);
                    c.PushSequence(132);
                    // The lock is -1 on this path, so it becomes 300, against the 900 that follows
                    // 97 below.
                    if (c.kindTimers[1] < 300) c.kindTimers[1] = 300;
                    return EnemyControl::ThinkDefault(c, s, input);
                }
                c.PushSequence(97);
                c.kindTimers[1] = 900;
                return 2;
            }
            // The counter is asked before the urge, so an urge attack is considered only when no
            // counter acted; the default routine gets what both leave over.
            if (CounterStep(c, s, p) == 2) return 2;
            if (UrgeStep(c, s, p) == 2) return 2;
            return EnemyControl::ThinkDefault(c, s, input);
        }
        // 8.3 Waiting: a pick from the wait list.
        PushPick(c, p.waitList);
        return 2;
    }
    // 9. Running.
    if (p.kind171) {
        // The lock of 10 that GrapplerSteps sets with its run-in holds this attack back for a
        // moment. It needs no chance roll, just a coin toss between 122 and 125.
        if (Open(s, kRange2_6) && s.posture != 8 && c.kindTimers[kRunAttackLock] == -1) {
            c.keepFrames = 0;
            c.PushSequence((c.randomA.Next() & 1) ? 122 : 125);
            c.kindTimers[kRunAttackLock] = 60;
        }
        return EnemyControl::ThinkDefault(c, s, input);
    }
    if (p.kind116) {
        // Kind 116 attacks from a run without a roll, locked out by T0.
        if (Open(s, kRange2_6) && s.targetMotionFlag17 == 0 && c.kindTimers[0] == -1) {
            c.keepFrames = 0;
            c.PushSequence(122);
            // T0 is this kind's own lock for the attack, apart from T1, which holds its counter.
            c.kindTimers[0] = 60;
        } else if (Open(s, kRange1_4)) {
            c.ClearQueue();
        }
        return EnemyControl::ThinkDefault(c, s, input);
    }
    return RunningStep(c, s, input, p);
}

}  // namespace enemy_brawler

// Writes table[kind] directly, so the table must reach index 174. The entry alone is not enough
// for a new kind: InstallBrawler looks up its profile again and uses the default installer when
// AllProfiles has no row for it.
void RegisterBrawlerInstallers(EnemyInstallFn* table) {
    for (int32_t kind : {169, 170, 140, 168, 172, 173, 174, 167, 171, 112, 91, 142, 141, 109, 53, 52, 116, 123, 135})
        table[kind] = &enemy_brawler::InstallBrawler;
}
