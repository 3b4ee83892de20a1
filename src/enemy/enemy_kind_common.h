// Helpers the per-kind think routines share: range tests, weighted picks that mark a pending pick, the urge
// step, the dodge by bearing, and the fighter effects the routines start (auras, turns).
#pragma once

#include <cstdint>

#include "src/enemy/enemy_control.h"

namespace enemy_kinds {

constexpr uint32_t kListEnd = kEnemySequenceNone;

// Scratch words and timers most routines keep (S n = kindScratch[n], T n = kindTimers[n]; a timer of -1 is
// stopped).
constexpr int32_t kPickPending = 1;  // S1
constexpr int32_t kStanceFrames = 2; // S2

inline bool InRange(const EnemySituation& s, uint32_t bit) { return (s.rangeFlags & bit) != 0; }
inline bool TimerStopped(const EnemyControl& c, int32_t t) { return c.kindTimers[t] < 0; }
inline int32_t Signed16(int32_t angle) { return int16_t(uint16_t(uint32_t(angle) & 0xFFFF)); }
inline int32_t AbsBearing(int32_t angle) {
    const int32_t a = Signed16(angle);
    return a < 0 ? -a : a;
}

// Pushes a pick of `list` (the installed list when null).
uint32_t PushPick(EnemyControl& c, const EnemyWeightedEntry* list);
// The common closing step of the street routines: an open target in attack range sets the urge timer (and
// urgeRepeat 0 above difficulty 2); then the shared default.
int32_t UrgeThenDefault(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
// The dodge of the brawler shape: an open target ahead or a target motion class, swayCooldown 0, a sway roll
// (the cooldown set from the installed sway chance), then a step by bearing: 154 / 155 push the step, or 87
// when the target's motion class matches (2 for 154, 1 for 155). Returns 2 when it pushed, else 0.
int32_t DodgeByBearing(EnemyControl& c, const EnemySituation& s);
// The stance counter: counts stance frames in S2 up to `window`; past `from` frames, a target attacking, the
// stance ready and attackCooldown 0, a near cooldown-gated roll (or none when `noRoll`) clears the queue and
// pushes `sequence`. Returns 2 when it pushed or while `sequence` is pending, else -1 (caller goes on).
// `word` is the scratch word that counts (S2 unless the routine keeps something else there).
// `marksAttribute`: a push also sets bit 18 of the fighter's attribute flags (the stance attack is marked).
int32_t StanceCounter(EnemyControl& c, const EnemySituation& s, uint32_t sequence, int32_t from, int32_t window,
                      bool noRoll = false, int32_t word = kStanceFrames, bool marksAttribute = false);
// The S1 / T1 gate: while S1 is 1 and the enemy is not idle, 2; then S1 = 0; while T1 runs: hold run and 1
// when idle, else 2. -1 when the gate lets the routine go on.
int32_t PickGate(EnemyControl& c, FighterInputRecord& input, int32_t timer = 1);
// The quickstep follow-up: posture 2, target not helpless, in attack range, attackCooldown 0 and a near
// cooldown-gated roll: heavy attack held for a frame (1); else 2.
int32_t QuickstepFollowUp(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
// The game's shared 15-bit generator (src/wanderer/random15.h) as the kind routines use it; tests seed it.
uint32_t NextShared15();
void SeedShared15(uint32_t x);
// HP x 100 / max HP (100 for a fighter without a status record).
int32_t HealthPercent(const Fighter& f);

// ---- Fighter effects the routines start ----
// The auras go to the fighter's own aura operations; each request is also logged.
struct KindAuraRequest {
    const Fighter* fighter;
    int32_t kind;
    int32_t option;
    bool start;
};
void KindStartAura(Fighter& f, int32_t kind, int32_t option);
void KindStopAura(Fighter& f, int32_t kind, int32_t option);
const KindAuraRequest* GetKindAuraRequests(int32_t* count);
void ClearKindAuraRequests();
// The heat actions an enemy offers ("offer n": its candidates become n alone). Each change also edits the
// enemy's heat-action limitter and turns its restriction on (clearing leaves no heat action allowed); each
// control's offered list is also kept here (32 controls, 4 ids each) for the kinds that read it back, and
// whether an offered action is playable is the heat view's answer (EnemyControl::IsHeatCandidate).
void OfferHeatAction(const EnemyControl& c, int32_t id);
void AddHeatOffer(const EnemyControl& c, int32_t id);
void RemoveHeatOffer(const EnemyControl& c, int32_t id);
void ClearHeatOffers(const EnemyControl& c);
// The offered ids of a control (count 0 when none).
const int32_t* GetHeatOffers(const EnemyControl& c, int32_t* count);
// Frees the control's offer row (the control is going away; a later control may take its address).
void ReleaseHeatOffers(const EnemyControl& c);
// Turns the fighter and its motion by `delta` (16-bit angle).
void KindTurnBy(Fighter& f, int32_t delta);
// The heading difference from the fighter to its lock-on target (0 without one).
int32_t HeadingToLockOn(const Fighter& f);

}  // namespace enemy_kinds
