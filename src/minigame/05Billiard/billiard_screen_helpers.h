// What the match, result, reward and table tasks share for the screens around a shot: the three pocketed-ball
// indicators, the hold that keeps the normal HUD away, the clean-up after a shot, and a few small utilities.
// They work on the running scene's objects and keep no state of their own.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_players.h"

namespace mng_billiard {

// Scene flags these helpers read and write (bit 0 is also the talk-mode hold of the pre-game scenes: both
// are one hold on the action manager's request list; the recorded-input flag is the players' own).
constexpr uint8_t kBilliardSceneHudHold = 0x1;
constexpr uint8_t kBilliardScenePrizeShot = 0x8;

// One pocketed-ball indicator: indicator `index` is object `index` of the pocket screen.
struct BilliardPocketIndicator {
    int32_t active = 0;
    int32_t ball = 0;
    int32_t index = 0;
    int32_t pocket = 0;
    float startTime = 0.0f;  // the action manager's frame counter when the slot was filled
};

struct BilliardPocketIndicatorList {
    BilliardPocketIndicator slots[3];
    void* cells[3] = {};
};

void InitPocketIndicators(BilliardPocketIndicatorList& list);
// The slot the next ball takes: the first inactive one; with all three active slot 2 when it was filled
// before slot 1, else slot 1 (slot 0 stays with the first ball of the shot).
int32_t FindFreeIndicator(const BilliardPocketIndicatorList& list);
void AddPocketIndicator(BilliardPocketIndicatorList& list, int32_t ball, int32_t pocket);
// Every frame: a slot whose animation has ended goes inactive; the others show their ball's picture.
void UpdatePocketIndicators(BilliardPocketIndicatorList& list);
void HidePocketIndicators(BilliardPocketIndicatorList& list);
bool AnyPocketIndicator(const BilliardPocketIndicatorList& list);
void AttachToIndicator(BilliardPocketIndicatorList& list, void* value);

// The HUD hold: one request on the action manager's list while the scene's hold bit is set.
void BeginHudHide(uint32_t value);
void EndHudHide();

// The clean-up after a shot: the heat-action display's character cleared, the table camera's near clip,
// the prop object hidden and the HUD hold released.
void ResetAfterShot();
void SetTableCameraNearClip();
constexpr float kBilliardTableNearClip = 0.025f;
// The players' characters let go of what they hold, return to scale 1 and are hidden, as is the prop.
void HideCharacters();
// Both figures back in their standing pose and hidden, and the prop they hold hidden.
void ResetBilliardFigures();
// The two cue entities hidden.
void HideBilliardCues();

// The talk system for the end-of-game tasks: a talk may be requested (answered true once it was, or when
// there is no talk system to wait for), and the talk system has gone idle again.
bool RequestBilliardTalk(int32_t id, int32_t variant, int32_t kind);
bool IsBilliardTalkIdle();

// The prize board: plane n (1-3) drawn, the others not; 0 hides all three.
void ShowRewardPlane(int32_t n);
// The prize effects over the view: while a prize shot is played (not from a recording) and the effects are
// enabled, both stand just in front of the camera's look-at and only the one of the side (1 the top view,
// 0 the cue view) shows; otherwise both are hidden. Each gets the factor 0.5 every frame.
void UpdateBonusEffects(int32_t side);

// Four-ball: the on-bed part of corner zone `zone` (0-3), a translucent blue right triangle just above the
// bed whose two legs run from the zone's table corner along its two rails.
constexpr uint32_t kCornerZoneColour = 0x800000FFu;
constexpr float kCornerZoneLift = 0.0013f;
constexpr float kCornerZoneLeg = 0.18f;
void DrawCornerZone(int32_t zone);

// Entry i (0-15) of the debug colour table, packed ARGB; white outside it.
uint32_t GetDebugColor(int32_t i);

// Deletes the object a pointer cell holds and clears the cell.
template <class T>
void DestroyAndClear(T*& cell) {
    T* object = cell;
    cell = nullptr;
    delete object;
}

// Handlers that have nothing to do, bound where a state needs no per-frame work.
inline void BilliardNoOperation() {}
inline int32_t BilliardAnswerZero() { return 0; }

}  // namespace mng_billiard
