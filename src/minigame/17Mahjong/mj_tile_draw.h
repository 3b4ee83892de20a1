// The tile and stick display. Minimal for now: set-up and clean-up keep no tile objects.
#pragma once

#include <cstdint>

// The display slots: 0-135 the tiles by id, 136-271 their highlight copies, 272-275 the seats' riichi sticks.
// Minimal for now: a slot keeps only where it lies and whether it is shown; nothing is drawn.
constexpr int32_t kMjDisplaySlots = 276, kMjHighlightSlotBase = 136, kMjStickSlotBase = 272;
struct MjDisplaySlot {
    int32_t visible;
    float x, y, z;
    int32_t angle;
};
inline MjDisplaySlot g_MjDisplaySlots[kMjDisplaySlots];
// The layout each seat was last laid out in (-1 none), and how often.
inline int32_t g_MjSeatLayout[4] = {-1, -1, -1, -1};
inline int32_t g_MjSeatLayouts[4] = {};
// Minimal for now: the player's row keeps only which of its positions show their tile turned half round (bit i
// for position i), as the hand-opening shuffle left them.
inline uint32_t g_MjHalfTurnedRow = 0;

inline bool MjSlotValid(int32_t slot) { return slot >= 0 && slot < kMjDisplaySlots; }
inline void MjPlaceSlot(int32_t slot, float x, float y, float z, int32_t angle, bool visible) {
    if (!MjSlotValid(slot)) return;
    g_MjDisplaySlots[slot] = MjDisplaySlot{visible ? 1 : 0, x, y, z, angle};
}
inline void MjShowSlot(int32_t slot) {
    if (MjSlotValid(slot)) g_MjDisplaySlots[slot].visible = 1;
}
inline void MjHideSlot(int32_t slot) {
    if (MjSlotValid(slot)) g_MjDisplaySlots[slot].visible = 0;
}
inline bool MjSlotVisible(int32_t slot) { return MjSlotValid(slot) && g_MjDisplaySlots[slot].visible != 0; }
inline void MjHideAll() {
    for (MjDisplaySlot& s : g_MjDisplaySlots) s.visible = 0;
}
inline void MjTileSlotsReset() {
    for (MjDisplaySlot& s : g_MjDisplaySlots) s = MjDisplaySlot{};
    for (int32_t i = 0; i < 4; ++i) {
        g_MjSeatLayout[i] = -1;
        g_MjSeatLayouts[i] = 0;
    }
    g_MjHalfTurnedRow = 0;
}
inline void MjLayoutSeat(int32_t seat, int32_t mode, int32_t /*frames*/, int32_t /*step*/) {
    if (seat < 0 || seat > 3) return;
    g_MjSeatLayout[seat] = mode;
    g_MjSeatLayouts[seat] += 1;
}
// The newest hand tile comes to the end of the row (how 2 and 3 move it there).
inline void MjPlaceDrawnTile(int32_t tile, int32_t /*seat*/, int32_t /*how*/) { MjShowSlot(tile); }

inline void MjSetHalfTurnedRow(uint32_t bits) { g_MjHalfTurnedRow = bits; }

inline void MjTileRendererSetup() {}
inline void MjTileRendererCleanup() {}
inline void MjTileObjectsSetup(void* /*rootPayload*/) {}
