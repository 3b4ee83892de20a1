// The timer panel: the round number, the hidden countdown and one item per question with its genre mark.
// Minimal for now: its layout is not built yet; it keeps what it was told.
#pragma once

#include <cstdint>

namespace mng_quelbo {

class CMainTimer2D {
public:
    static constexpr int32_t kItems = 10;
    void CreateItems(int32_t n) { Items = n < kItems ? n : kItems; }
    void SetItemIcon(int32_t n, int32_t kind, int32_t genre) {
        if (n >= 0 && n < Items) Icons[n] = kind << 8 | genre;
    }
    void AdvanceItems() { ++Advanced; }
    void SetRound(int32_t round) { Round = round; }
    void SetTime(float seconds) { Time = seconds; }
    // The match flow hands the panel its time but never shows the countdown.
    void SetCountdownHidden(bool hidden) { CountdownHidden = hidden; }
    void Open() {
        IsOpen = true;
        ++Opens;
    }
    void Close() { IsOpen = false; }

    int32_t Items = 0;
    int32_t Icons[kItems] = {};
    int32_t Advanced = 0;
    int32_t Round = 0;
    float Time = 0.0f;
    bool IsOpen = false;
    bool CountdownHidden = false;
    int32_t Opens = 0;
};

}  // namespace mng_quelbo
