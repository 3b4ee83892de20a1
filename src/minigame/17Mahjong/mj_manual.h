// The manual and rule screens. Minimal for now: the manual never opens a screen by itself; tests and the
// main menu open one through Open and close it through Close.
#pragma once

#include <cstdint>

namespace mng_mahjong {
class CMjManual {
public:
    static constexpr int32_t kIdle = 6;
    // Non-zero while a screen is open (the state is not idle).
    int32_t Update() {
        if (requested != kIdle + 1) {
            state = requested;
            requested = kIdle + 1;
        }
        ++updates;
        return state != kIdle ? 1 : 0;
    }
    void Draw() { ++draws; }
    bool IsIdle() const { return state == kIdle && requested == kIdle + 1; }
    void Open(int32_t screen) {
        if (state == kIdle) requested = screen;
    }
    void Close() { requested = kIdle; }
    int32_t state = kIdle;
    int32_t requested = kIdle + 1;
    int32_t updates = 0;
    int32_t draws = 0;
};
}  // namespace mng_mahjong
