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
    bool waitNeedsFailedNear = false;   // wait picks only after a failed near roll
    bool dodgeCooldownFirst = false;    // the dodge sets its cooldown before rolling
    bool sidestep173 = false;           // kind 173's sway step and dodge answers
    bool kind139 = false;               // kind 139's own steps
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
