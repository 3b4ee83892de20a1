// The table's choice menu: the side to back (kind 1: Tie, Banker, Player) and continue-or-quit (kind 2).
// Minimal for now: a cursor and a decision with the blink counted down; its windows come with the menus.
#pragma once

#include <cstdint>

namespace mng_bakara {

constexpr int32_t kMenuSides = 1;
constexpr int32_t kMenuContinue = 2;
constexpr int32_t kMenuBlinkFrames = 60;

class CBakaraChoiceMenu {
public:
    void Open(int32_t k) {
        kind = k;
        items = k == kMenuSides ? 3 : 2;
        cursor = k == kMenuSides ? 1 : 0;
        decided = 0;
        blink = 0;
        open = 1;
    }
    void SetHidden(int32_t h) { hidden = h; }
    void Close() { open = 0; }
    void MoveUp() {
        if (decided == 0 && cursor > 0) --cursor;
    }
    void MoveDown() {
        if (decided == 0 && cursor + 1 < items) ++cursor;
    }
    void Confirm() {
        if (decided != 0) return;
        decided = 1;
        blink = kMenuBlinkFrames;
    }
    void Update(int32_t frames) {
        blink = blink > frames ? blink - frames : 0;
    }
    bool IsDecided() const { return decided != 0; }
    bool IsBlinking() const { return blink > 0; }
    void Draw() { ++draws; }
    int32_t kind = 0;
    int32_t items = 0;
    int32_t cursor = 0;
    int32_t decided = 0;
    int32_t blink = 0;
    int32_t open = 0;
    int32_t hidden = 0;
    int32_t draws = 0;
};

}  // namespace mng_bakara
