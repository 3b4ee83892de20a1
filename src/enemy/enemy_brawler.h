// The brawler template: about twenty fighter kinds (training and arena fighters, gang bosses, two story kinds)
// share one shape of think routine: a stance counter, a follow-up after a quickstep, a gate that lets queued
// picks finish, an answer to a stunned target, dodges, counters, a running attack and the shared default.
// Each member has its own lists and a few changes of the rules, described by a BrawlerProfile.
#pragma once

#include <cstdint>

#include "src/enemy/enemy_control.h"

namespace enemy_brawler {

// Scratch words and timers the routine keeps in the control.
constexpr int32_t kPickPending = 1;   // S1: a weighted pick plays
constexpr int32_t kStanceFrames = 2;  // S2: frames in stance
constexpr int32_t kRunHoldTimer = 1;  // T1: hold the run button while it runs
constexpr int32_t kRunAttackLock = 2; // T2: running-attack lockout
constexpr int32_t kCounterLock = 3;   // T3: counter lockout

enum class UrgeRule : uint8_t {
    Attack,          // urge timer 120, a near cooldown-gated roll attacks (67), else urgeRepeat 0
    Roll6000,        // no attack and no range test; urgeRepeat 0 only on a near roll against 6,000
    ResetAndTimer,   // urgeRepeat 0 and urge timer 120, no attack
    TimerOnly,       // only the urge timer
    AttackHardOnly,  // as Attack, but urgeRepeat is reset only at difficulty above 2
};

// The counter step against an attacking target (motion attribute 17) while the counter lockout T3 is stopped.
enum class CounterRule : uint8_t {
    Reference,  // 2.2: near roll 67, else guard (T3 900) or run 132 by a coin; 2.2-2.6: 157; then T3 >= 300
    None,       // no counter step
    K91,        // 2.2: near roll 61 (T3 480) else 97 (T3 900); 2.6: 133 uniquely; else T3 300
    K109,       // 1.8: near roll 67 (T3 480) else 97 (T3 900); 2.6: 131 uniquely; else T3 300
    K112,       // within 2.6 after a failed near roll 97 (T3 900), else 156, 132, 132
    K123,       // 2.2: near roll 64, else 156, 132, 132 (T3 480); 2.6: 133 uniquely; else T3 300
    Run132,     // 2.2: 132 uniquely; else T3 300
    K171,       // outside 1.8: 132 uniquely; inside: 132 on a far roll against 6,000, else 61
};

struct BrawlerProfile {
    int32_t kind;
    int32_t heldKind;                   // moveset by held kind
    int32_t moveset;
    int32_t heldKind2 = -1;             // a second moveset (kind 141)
    int32_t moveset2 = 0;
    float attack = 1.8f, engage = 3.2f, close = 1.8f;
    uint32_t thinkMask = 0x9FFFFFFFu;   // AND into thinkOffMask: 0xBFFFFFFF posture 1, 0x9FFFFFFF 1-2, 0x8FFFFFFF 1-3
    const EnemyWeightedEntry* defaultList = nullptr;
    const EnemyWeightedEntry* stunList = nullptr;
    const EnemyWeightedEntry* waitList = nullptr;
    bool runsDefaultInstaller = false;  // the installer runs the shared default installer first
    int32_t hook = -1;                  // 10: the held hook, 3: the attack hook
    // Rule changes.
    bool opener71 = false;              // opener: 71 beyond 2.2 within 5 (not 121 outside 2.6)
    uint32_t counterGuard = 97;         // the counter's guard sequence
    UrgeRule urge = UrgeRule::Attack;
    bool runKeepsKeepFrames = false;    // the running attack keeps keepFrames
    bool waitNeedsFailedNear = false;   // wait picks only after a failed near cooldown-gated roll
    bool dodgeCooldownFirst = false;    // the dodge sets its cooldown before rolling
    bool sidestep173 = false;           // kind 173's sway step and dodge answers
    bool kind139 = false;               // kind 139's own steps
    CounterRule counter = CounterRule::Reference;
    bool noQuickstepStep = false;       // no follow-up after a quickstep
    bool doubleStepDodge = false;       // the dodge steps twice (160, 161)
    bool stanceHeavy = false;           // the stance counter pushes 118 then 64, without the stance-ready test
    bool noTargetWeaponThink = false;   // without a target the weapon routine runs
    bool openerBeyond32 = false;        // before dodging: 67 on a near roll at 3.2-5.0 (target not attacking)
    bool stunOutsideSteps = false;      // a stunned target outside the attack range: 157 uniquely
    bool noOpener = false;              // no opener step
    bool runNoDrop = false;             // running: no queue drop inside 1.4
    bool runCheckFirst = false;         // running: the running attack is decided before every other step
    bool kind141 = false;               // ranges and list follow the held kind and the range
    bool kind171 = false;               // the grappler: long stance count, grabs and backs off a stunned target
    bool kind116 = false;               // stance count in S0, counter lockout in T1, running lockout in T0
    bool kind135 = false;               // speed in postures 2 and 3, its close-range rule in place of the counter
};

// The profile of a member kind, or null.
const BrawlerProfile* FindBrawlerProfile(int32_t kind);
// The shared routine (the profile comes from the enemy's kind).
int32_t ThinkBrawler(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
// The installer of every member.
void InstallBrawler(EnemyControl& c);
// The posture hooks of the family: held (posture 10) rolls the far chance against 6,000 and breaks free with
// 173; attack (posture 3) sets attribute bit 18 (blocks hits while attacking).
int32_t HookHeldBreakFree(EnemyControl& c, const EnemySituation& s);
int32_t HookAttackBlocks(EnemyControl& c, const EnemySituation& s);

}  // namespace enemy_brawler
