// The poker table's 2-D screens: seat panels, labels, street indicator, pot and the command window.
#pragma once

#include <cstdint>

namespace mng_poker {
class CPKTable;
}

// minimal for now: it records the requests the flow makes; the layouts and their drawing come with the
// poker screens.
class PokerScreen {
public:
    void CreateLayouts() {}
    void SetTable(mng_poker::CPKTable* t) { table = t; }
    void BindObjects() { bound = 1; }
    int32_t IsBound() const { return bound; }
    void RequestShow(uint32_t bits, int32_t set = 0) {
        shown[set & 1] |= bits;
        if (set == 1 && (bits & 1) != 0) winnerFrames = 0;
    }
    void RequestHide(uint32_t bits, int32_t set = 0) { shown[set & 1] &= ~bits; }
    int32_t IsShown(uint32_t bits) const { return (shown[0] & bits) != 0 ? 1 : 0; }
    void RequestMenu(int32_t cursor, uint32_t bits) {
        menuCursor = cursor;
        menuBits = bits;
    }
    void HideActedLabels() {}
    void ShowStreetIndicator() { ++streetIndicators; }
    void RequestPotShow(int32_t sizeClass) { potSizeClass = sizeClass; }
    // 1 once the winner labels have been up for 140 frames.
    int32_t FrameCountReached() const { return winnerFrames >= 140 ? 1 : 0; }
    void HideFoldLabels() {}
    void RequestHideActionLabels() { ++actionLabelHides; }
    void PlaySeatChange(int32_t seat, int32_t leaving) {
        lastSeatChange = seat;
        lastSeatLeaving = leaving;
    }
    void Update() {
        if ((shown[1] & 1) != 0) ++winnerFrames;
        // The round-end labels play once and go.
        shown[0] &= ~uint32_t(0x180);
    }
    void DrawTexts() { ++textDraws; }
    void Release() {}

    mng_poker::CPKTable* table = nullptr;
    int32_t bound = 0;
    uint32_t shown[2] = {};
    int32_t menuCursor = 0;
    uint32_t menuBits = 0;
    int32_t streetIndicators = 0;
    int32_t potSizeClass = -1;
    int32_t winnerFrames = 0;
    int32_t actionLabelHides = 0;
    int32_t lastSeatChange = -1;
    int32_t lastSeatLeaving = -1;
    int32_t textDraws = 0;
};
