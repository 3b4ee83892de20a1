// One thing on the back wall that a struck ball can reach: its number (-2 bonus, -3 billboard, else its
// index in the layout) and its standing flag. Minimal for now (batting targets): the marker feedback, hit
// planes and bonus boards are not drawn or moved yet; hits and resets are counted.
#pragma once

#include <cstdint>

#include "src/minigame/18BattingCenter/batting_vec.h"

enum MGBattingTargetClass : int32_t { kTargetBonus = 0, kTargetBillboard = 1, kTargetMain = 2 };

class MGBattingTarget {
public:
    explicit MGBattingTarget(int32_t number = -1) : number(number) {}
    virtual ~MGBattingTarget() = default;

    int32_t Class() const { return number == -2 ? kTargetBonus : number == -3 ? kTargetBillboard : kTargetMain; }
    virtual void Revive() { standing = 1; }
    virtual void OnHit(const MGBattingVec& position) {
        ++hits;
        lastHit = position;
    }
    virtual void ResetDisplay() { ++displayResets; }

    int32_t number;
    int32_t standing = 0;
    int32_t priority = 0;
    int32_t hits = 0;
    int32_t displayResets = 0;
    MGBattingVec lastHit;
};
