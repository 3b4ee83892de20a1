#include "src/stage_parts/stage_parts_darts_led.h"

#include <algorithm>
#include <cstring>

#include "src/stage_parts/stage_parts_darts.h"

void PlayLedAnimation(const char* text) {
    if (text == nullptr || DartsBoardCurrent() == nullptr) return;
    DartsBoardSetLoop(0);
    DartsBoardLoadProgramText(text);
}

void StopLedAnimation() {
    DartsBoardLoadProgramText("");
}

bool LedFirstFrame(const char* text, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return false;
    out[0] = '\0';
    if (text == nullptr) return false;
    const char* open = std::strchr(text, '(');
    if (open == nullptr) return false;
    const char* close = std::strchr(open, ')');
    if (close == nullptr) return false;
    const size_t n = std::min(size_t(close - open + 1), outSize - 1);
    std::memcpy(out, open, n);
    out[n] = '\0';
    return true;
}

void SetLedLayerFrame(const char* text) { DartsBoardSetLayerFromGroup(text); }

void ResetLedBoard() { DartsBoardReset(); }

void SetLedLayerText(int32_t layer, const char* text) {
    if (text == nullptr) return;
    char bounded[256] = {};
    std::strncpy(bounded, text, sizeof bounded - 1);
    DartsBoardSetLayer(layer, bounded);
}

char GetLedAddress(int32_t n) { return DartsBoardLetterOfNumber(n); }
