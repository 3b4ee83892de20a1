#include "src/stage_parts/stage_parts_darts_led.h"

#include <cstring>

#include "src/stage_parts/stage_parts_darts.h"

namespace {

// The board numbers from the top clockwise.
constexpr int32_t kLedBoardOrder[20] = {20, 1, 18, 4, 13, 6, 10, 15, 2, 17, 3, 19, 7, 16, 8, 11, 14, 9, 12, 5};

}  // namespace

void PlayLedAnimation(const char* text) {
    if (text == nullptr || DartsBoardCurrent() == nullptr) return;
    DartsBoardSetLoop(0);
    DartsBoardLoadProgramText(text);
}

void StopLedAnimation() {
    DartsBoardLoadProgramText("");
}

void SetLedLayerFrame(const char* text) {
    if (text == nullptr) return;
    const char* open = std::strchr(text, '(');
    if (open == nullptr) return;
    const char* close = std::strchr(open, ')');
    if (close == nullptr) return;
    char frame[256] = {};
    const size_t n = size_t(close - open + 1) < sizeof frame ? size_t(close - open + 1) : sizeof frame - 1;
    std::memcpy(frame, open, n);
    DartsBoardSetLayer(0, frame);
}

void SetLedLayerText(int32_t layer, const char* text) {
    if (text == nullptr) return;
    char bounded[256] = {};
    std::strncpy(bounded, text, sizeof bounded - 1);
    DartsBoardSetLayer(layer, bounded);
}

char GetLedAddress(int32_t n) {
    for (int32_t i = 0; i < 20; ++i)
        if (kLedBoardOrder[i] == n) return char('A' + i);
    return 0;
}
