// The table's 2-D display. Minimal for now: the layouts count as built and the draws only count themselves,
// until the HUD is filled in.
#pragma once

#include <cstdint>

namespace mng_mahjong {
class CMj2D {
public:
    void Refresh() {}
    bool IsReady() const { return ready; }
    bool LayoutsBuilt() const { return ready; }
    void Step() { ++steps; }
    void Draw2D() { ++draws2D; }
    void Draw3D() { ++draws3D; }
    void DrawOverlay() {}
    void DrawPortraits() {}
    void DrawMoneyBoard(bool force) { lastForce = force ? 1 : 0; ++moneyBoards; }
    // The announcement object a banner shows (0 ron, 1 self-draw, 2 pon, 3 chi, 4 kan, 5 riichi) at a seat.
    void Announce(int32_t object, int32_t seat) {
        announceObject = object;
        announceSeat = seat;
    }
    bool ready = true;
    // Display switches the table tasks turn on and off (0x4 the seats' points).
    uint32_t flags = 0;
    // The player's hand as the HUD marks it: bit 31 - i for the cursor tile and the tiles of the chosen option.
    uint32_t highlightBits = 0;
    // The kinds (bit k for kind k) that the hand without the cursor tile waits on, shown while declaring riichi.
    uint64_t riichiWaits = 0;
    int32_t announceObject = -1, announceSeat = -1;
    // Panels drawn this frame: the round info and the seats' points.
    int32_t roundInfoDraws = 0, pointsDraws = 0;
    int32_t steps = 0, draws2D = 0, draws3D = 0, moneyBoards = 0, lastForce = -1;
};
}  // namespace mng_mahjong
