// The table's menus (duel courses, challenge offer, continue or quit) and the rule pages.
// Minimal for now: a menu confirms the item `answer` names at its first input (-1 holds it open), until the
// select window comes; the rule pages open and close without a viewer.
#pragma once

#include <cstdint>

namespace mng_blackjack {

constexpr int32_t kMenuChallenge = 1;
constexpr int32_t kMenuContinue = 3;
constexpr int32_t kMenuCourses = 4;

class CBJGameMenu {
public:
    void Reset() { cursor = 0; }
    void Open(int32_t menuKind) {
        kind = menuKind;
        open = 1;
        cursor = 0;
        ++opens;
    }
    void Close() { open = 0; }
    // 1 on confirm; the cursor then holds the chosen item.
    int32_t Input() {
        if (open == 0) return 0;
        const int32_t a = answers[kind & 7];
        if (a < 0) return 0;
        cursor = a;
        return 1;
    }
    bool CursorMoved() const { return false; }
    bool IsBusy() const { return false; }
    bool HasClosed() const { return open == 0; }
    void Draw() {}

    int32_t kind = 0;
    int32_t open = 0;
    int32_t cursor = 0;
    int32_t opens = 0;
    // Per menu kind: the item a confirm picks.
    int32_t answers[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

class RulePages {
public:
    void Open() { handle = 1; }
    void Close() { handle = 0; }
    bool CanClose() const { return true; }
    void TurnForward() { ++page; }
    void TurnBack() { --page; }

    int32_t handle = 0;
    int32_t page = 0;
};

}  // namespace mng_blackjack
