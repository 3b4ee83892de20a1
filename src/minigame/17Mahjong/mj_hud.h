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
    bool ready = true;
    // Display switches the table tasks turn on and off (0x4 the seats' points).
    uint32_t flags = 0;
    int32_t steps = 0, draws2D = 0, draws3D = 0, moneyBoards = 0, lastForce = -1;
};
}  // namespace mng_mahjong
