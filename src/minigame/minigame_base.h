// The common base of the minigame actions: the questions through which the pause screens and the
// select-button menu negotiate with the running game, and the reset of both pause front ends when a game
// ends. Two thin games sit on it here: the shared base of the club games (id 100) and the ramen slot (271),
// which has no game of its own.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kMinigameCabaretActionId = 100;
constexpr int32_t kMini20RamenActionId = 271;
// The ids the select-button pause walks, lowest first, for the running game.
constexpr int32_t kFirstMinigameActionId = 251;
constexpr int32_t kLastMinigameActionId = 274;

class CActionMinigame : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Puts the select-button pause and the pause manager back into their normal mode, however the game ends.
    ~CActionMinigame() override;

    // The pause answer: 37 (no opinion) by default, 2 while the game must not be interrupted. A game
    // overrides either this or GetKind; both give the same answer.
    virtual int32_t QueryPauseMode() { return kPauseNoOpinion; }
    int32_t GetKind() override { return QueryPauseMode(); }
    // The game has loaded what it needs and can be shown (its mission waits for it).
    virtual bool IsReady() { return true; }
    // Non-zero when the game asks for the select-button menu this frame.
    virtual int32_t IsSelectMenuRequested() { return 0; }
    // Whether the pause menu may open: the pause answer, asked through the virtual, is not "blocked".
    virtual bool CanPause() { return GetKind() != kPauseBlocked; }
};

// The first live minigame action in the select-button range, or null.
CActionMinigame* FindRunningMinigame();

// The shared base of the club games.
class CActionMinigameCabaret : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
};

// A minigame slot with no game: every question gets the base answer and nothing is drawn.
class CActionMini20Ramen final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
};

// Deletes the object a pointer slot holds, if any, and clears the slot.
template <class T>
void DestroyOwnedObject(T*& slot) {
    delete slot;
    slot = nullptr;
}
