/*
 * Turns display requests into program and layer changes on the current darts board.
 */
#include "src/stage_parts/stage_parts_darts_led.h"

#include <cstring>

#include "src/stage_parts/stage_parts_darts.h"

void PlayLedAnimation(const char* text) {
    if (text == nullptr || DartsBoardCurrent() == nullptr) return;
    // With looping off, the last frame stays on once the text has played through.
    DartsBoardSetLoop(0);
    DartsBoardLoadProgramText(text);
}

void StopLedAnimation() {
    DartsBoardLoadProgramText("");
}

void SetLedLayerFrame(const char* text) { DartsBoardSetLayerFromGroup(text); }

void ResetLedBoard() { DartsBoardReset(); }

void SetLedLayerText(int32_t layer, const char* text) {
    // Without this check a null text would empty the layer.
    if (text == nullptr) return;
    char bounded[256] = {};
    std::strncpy(bounded, text, sizeof bounded - 1);
    DartsBoardSetLayer(layer, bounded);
}

char GetLedAddress(int32_t n) { return DartsBoardLetterOfNumber(n); }
