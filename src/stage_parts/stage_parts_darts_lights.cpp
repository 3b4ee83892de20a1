/*
 * Interprets short text commands that colour the lights of a darts board, and fades the lights
 * toward those colours. A command is '(', a two-digit entry count, five-character entries and ')'.
 * Loaders store such commands as a program; DartsBoardStepProgram copies one step at a time into
 * layer 2, DartsBoardApplyLayers parses the layers in order and sets light targets, and
 * DartsBoardUpdateLight moves the colours. Selection has to come before the light update, which
 * clears the fresh mark that selection sets.
 */
#include "src/stage_parts/stage_parts_darts_lights.h"

#include <cstdio>
#include <cstring>

#include "engine/base/matrix_affine.h"

// Each entry is a letter, a mask character less 48, and three colour characters. 'o' is 111 - 48 =
// 63, all four rings and both bulls, and '?' is 63 - 48 = 15, the rings alone; the bulls are
// shared by the whole board, so naming them once in the first entry is enough.
const char kDartsAllOffCommand[] =
    "(20Ao@@@B?@@@C?@@@D?@@@E?@@@F?@@@G?@@@H?@@@I?@@@J?@@@K?@@@L?@@@M?@@@N?@@@O?@@@P?@@@Q?@@@R?@@@S?@@@T?@@@)";

namespace {

// Board numbers of the letters 'A'..'T', counting around the board from the 20.
constexpr int32_t kDartsLetterNumbers[kDartsSlots] = {20, 5, 12, 9, 14, 11, 8, 16, 7, 19,
                                                     3, 17, 2, 15, 10, 6, 13, 4, 18, 1};
// Letter index of board numbers 1..20.
constexpr int32_t kDartsNumberLetters[kDartsSlots] = {19, 12, 10, 17, 1, 15, 8, 6, 3, 14,
                                                     5, 2, 16, 4, 13, 7, 11, 18, 9, 0};
// The two halves of the board that 'W' and 'X' select.
constexpr int32_t kDartsHalfW[10] = {20, 12, 14, 8, 7, 3, 2, 10, 13, 18};
// Letter positions 1, 3, 5 and so on, while kDartsHalfW has 0, 2, 4 and so on, so the halves are
// alternate segments that together name every number once.
constexpr int32_t kDartsHalfX[10] = {5, 9, 11, 16, 19, 17, 15, 6, 4, 1};

// The one step of built-in program 1, the board's idle show.
const char kDartsIdleShow[] =
    "(42A5ABCAZO@@B5CFIB:@@OC5ABCC:O@@D5CFID:@@OE5ABCE:O@@F5CFIF:@@OG5ABCG:O@@H5CFIH:@@OI5ABCI:O@@J5CFIJ:@@OK5ABCK:"
    "O@@L5CFIL:@@OM5ABCM:O@@N5CFIN:@@OO5ABCO:O@@P5CFIP:@@OQ5ABCQ:O@@R5CFIR:@@OS5ABCS:O@@T5CFIT2@@OT8@@HA@IO@)";

// Built-in program 2: the two halves of the board in turn, then every ring in one colour.
const char* const kDartsHalvesShow[7] = {
    "(02Uo@@@X1OO@)", "(02Uo@@@W1OO@)", "(02Uo@@@X4O@@)", "(02Uo@@@W4O@@)",
    "(02Uo@@@V?@O@)", "(02Uo@@@Vo@@O)", "(01Uo@@@)",
};

// Indexed by program number. The counts bound the index into kDartsHalvesShow, and the built-in
// loader relies on them for its writes to program[], so a changed show needs its count changed
// too, within kDartsProgramSteps.
constexpr int32_t kDartsBuiltInStepCounts[kDartsBuiltInPrograms] = {1, 1, 7, 42, 200};

void DartsCopyCommand(char out[kDartsCommandBytes], const char* text, size_t length) {
    if (length > size_t(kDartsCommandChars)) length = kDartsCommandChars;
    if (length > 0) std::memcpy(out, text, length);
    out[length] = '\0';
}

void DartsCopyCommandString(char out[kDartsCommandBytes], const char* text) {
    if (text == nullptr) {
        out[0] = '\0';
        return;
    }
    DartsCopyCommand(out, text, strnlen(text, kDartsCommandChars));
}

// '@' is 0 and each later character adds 0.0625 * 50 / 255: 'O', 15 steps up, gives about 0.184.
float DartsColourComponent(char c) { return float(int32_t(uint8_t(c)) - 64) * 0.0625f * 50.0f / 255.0f; }

// A hold leaves start and target alone. It stretches the fade to three steps only when the light
// was chosen since its last update, which fresh tells; a normal selection restarts from the colour
// shown now and finishes at the next update.
void DartsSelectLight(DartsBoardLight* light, const float colour[4], bool overlayHold) {
    if (overlayHold) {
        if (light->fresh == 1) light->fadeLength = 3.0f;
        return;
    }
    for (int i = 0; i < 4; ++i) {
        light->start[i] = light->colour[i];
        light->target[i] = colour[i];
    }
    light->fadeStep = 1.0f;
    light->fadeLength = 1.0f;
    light->fresh = 1;
}

// Every light of board number `number` that the bits select, in the order rings 0-3, inner, outer bull.
void DartsSelectSegment(DartsBoardLights* lights, int32_t number, int32_t bits, const float colour[4],
                        bool overlayHold) {
    // Ring lights are indexed by board number, not by letter: number 20 on ring 1 is ring[1 * 20 +
    // 19] = ring[39]. Callers must pass 1 to 20.
    const int32_t slot = number - 1;
    for (int32_t r = 0; r < kDartsRings; ++r)
        if ((bits & (1 << r)) != 0) DartsSelectLight(&lights->ring[r * kDartsSlots + slot], colour, overlayHold);
    if ((bits & kDartsBitInnerBull) != 0) DartsSelectLight(&lights->bull[0], colour, overlayHold);
    if ((bits & kDartsBitOuterBull) != 0) DartsSelectLight(&lights->bull[1], colour, overlayHold);
}

// Built-in program 3 walks one red segment round the board and a green one back, then clears the board.
void DartsSweepStep(int32_t i, char out[kDartsCommandBytes]) {
    if (i == 41) {
        DartsCopyCommandString(out, kDartsAllOffCommand);
        return;
    }
    if (i == 40) {
        DartsCopyCommandString(out, "(01Uo@O@)");
        return;
    }
    const bool back = i >= 20;
    const char letter = char('A' + (back ? 39 - i : i));
    // In layer 2 the leading Uo@@@ is a hold, so lights that layer 0 is repainting ease back over
    // several updates instead of jumping. It has to come first: after the segment's entry it would
    // slow that segment down too.
    std::snprintf(out, kDartsCommandBytes, "(02Uo@@@%c?%s)", letter, back ? "@O@" : "O@@");
}

// Built-in program 4 paints two opposite segments per step in slowly turning colours, leaving a trail.
void DartsRainbowStep(int32_t i, char out[kDartsCommandBytes]) {
    const char a = char('A' + i % kDartsSlots);
    const char b = char('A' + (i + 10) % kDartsSlots);
    // Taking each value modulo 16 keeps it between '@' and 'O'. Step 0 gives '@', 'D' and 'H', so
    // the command is (02A?@DHK?H@D), the second segment using the same three values rotated.
    const char r = char('@' + (i * 3) % 16), g = char('@' + (i * 5 + 4) % 16), bl = char('@' + (i * 7 + 8) % 16);
    std::snprintf(out, kDartsCommandBytes, "(02%c?%c%c%c%c?%c%c%c)", a, r, g, bl, b, bl, r, g);
}

}  // namespace

int32_t DartsBoardSegmentOfNumber(int32_t number) {
    if (number < 1 || number > kDartsSlots) return -1;
    return kDartsNumberLetters[number - 1];
}

char DartsBoardLetterOfNumber(int32_t number) {
    const int32_t index = DartsBoardSegmentOfNumber(number);
    return index < 0 ? '\0' : char('A' + index);
}

int32_t DartsBoardNumberOfLetter(int32_t letterIndex) {
    if (letterIndex < 0 || letterIndex >= kDartsSlots) return 0;
    return kDartsLetterNumbers[letterIndex];
}

void DartsLightStateReset(DartsLightState* state) {
    if (state == nullptr) return;
    state->currentStep = 0;
    state->stepCount = 0;
    state->loop = 0;
    std::memset(state->layer, 0, sizeof(state->layer));
    std::memset(state->program, 0, sizeof(state->program));
    // With this in layer 0 every light gets a dark target at each application, which is what
    // lights no longer named by an upper layer return to.
    DartsCopyCommandString(state->layer[0], kDartsAllOffCommand);
}

void DartsLightStateLoadProgramText(DartsLightState* state, const char* text) {
    if (state == nullptr) return;
    int32_t steps = 0;
    const char* open = nullptr;
    for (const char* p = text; p != nullptr && *p != '\0' && steps < kDartsProgramSteps; ++p) {
        if (*p == '(') {
            // A second '(' restarts the group, so "(01(01A1O@@)" yields the single step (01A1O@@).
            // Text outside a group is skipped.
            open = p;
        } else if (*p == ')' && open != nullptr) {
            const size_t length = size_t(p - open) + 1;
            // A group too long for a step would lose its closing parenthesis; it is left out.
            if (length <= size_t(kDartsCommandChars)) DartsCopyCommand(state->program[steps++], open, length);
            open = nullptr;
        }
    }
    // No complete group means zero steps: stepping then does nothing and layer 2 keeps its last
    // command.
    state->stepCount = steps;
    state->currentStep = 0;
}

void DartsLightStateLoadProgramList(DartsLightState* state, const char* const* steps, int32_t count) {
    if (state == nullptr) return;
    if (count < 0 || steps == nullptr) count = 0;
    if (count > kDartsProgramSteps) count = kDartsProgramSteps;
    for (int32_t i = 0; i < count; ++i) DartsCopyCommandString(state->program[i], steps[i]);
    state->stepCount = count;
    state->currentStep = 0;
}

int32_t DartsBuiltInProgramSteps(int32_t n) {
    return n >= 0 && n < kDartsBuiltInPrograms ? kDartsBuiltInStepCounts[n] : 0;
}

bool DartsBuiltInProgramStep(int32_t n, int32_t i, char out[kDartsCommandBytes]) {
    if (i < 0 || i >= DartsBuiltInProgramSteps(n)) return false;
    switch (n) {
        case 0: DartsCopyCommandString(out, kDartsAllOffCommand); break;
        case 1: DartsCopyCommandString(out, kDartsIdleShow); break;
        case 2: DartsCopyCommandString(out, kDartsHalvesShow[i]); break;
        case 3: DartsSweepStep(i, out); break;
        default: DartsRainbowStep(i, out); break;
    }
    return true;
}

void DartsLightStateLoadBuiltInProgram(DartsLightState* state, int32_t n) {
    if (state == nullptr) return;
    const int32_t count = DartsBuiltInProgramSteps(n);
    if (count == 0) return;
    for (int32_t i = 0; i < count; ++i) DartsBuiltInProgramStep(n, i, state->program[i]);
    state->stepCount = count;
    state->currentStep = 0;
}

void DartsLightStateSetLayer(DartsLightState* state, int32_t n, const char* command) {
    if (state == nullptr || n < 0 || n >= kDartsLayers) return;
    DartsCopyCommandString(state->layer[n], command);
}

void DartsLightStateSetLayerFromGroup(DartsLightState* state, const char* text) {
    if (state == nullptr) return;
    // Emptied first, so every early return below leaves no base layer; lights it used to repaint
    // then keep their last target unless another layer names them.
    state->layer[0][0] = '\0';
    if (text == nullptr) return;
    const char* close = std::strchr(text, ')');
    if (close == nullptr) return;
    const char* open = nullptr;
    for (const char* p = text; p < close; ++p)
        if (*p == '(') open = p;
    if (open == nullptr) return;
    const size_t length = size_t(close - open) + 1;
    if (length > size_t(kDartsCommandChars)) return;
    DartsCopyCommand(state->layer[0], open, length);
}

int32_t DartsLightStateIsLayerSet(const DartsLightState* state, int32_t n) {
    if (state == nullptr || n < 0 || n >= kDartsLayers) return 0;
    return state->layer[n][0] != '\0' ? 1 : 0;
}

void DartsLightStateClearLayer(DartsLightState* state, int32_t n) {
    if (state == nullptr || n < 0 || n >= kDartsLayers) return;
    state->layer[n][0] = '\0';
}

void DartsBoardStepProgram(DartsLightState* state) {
    if (state == nullptr || state->stepCount <= 0) return;
    if (state->stepCount > kDartsProgramSteps) state->stepCount = kDartsProgramSteps;
    if (state->currentStep < 0 || state->currentStep >= state->stepCount) state->currentStep = 0;
    // The step is copied before moving on. Three steps without loop give 0, 1, 2, 2, 2; with loop
    // they give 0, 1, 2, 0. The last step is copied again each time, so layer 2 set by other means
    // is overwritten.
    DartsCopyCommandString(state->layer[2], state->program[state->currentStep]);
    if (state->currentStep < state->stepCount - 1)
        ++state->currentStep;
    else if (state->loop != 0)
        state->currentStep = 0;
}

void DartsBoardApplyEntry(DartsBoardLights* lights, const char* entry, int32_t length, int32_t kind) {
    if (lights == nullptr || entry == nullptr || length < 5) return;
    const char letter = entry[0];
    const int32_t bits = int32_t(uint8_t(entry[1])) - 48;
    const float colour[4] = {DartsColourComponent(entry[2]), DartsColourComponent(entry[3]),
                             DartsColourComponent(entry[4]), 0.0f};
    // Black on layer 0 is a real target, but on the upper layers it means keep the colour beneath
    // and only slow its fade.
    const bool overlayHold = kind == 1 && entry[2] == '@' && entry[3] == '@' && entry[4] == '@';
    if (letter >= 'A' && letter <= 'T') {
        DartsSelectSegment(lights, DartsBoardNumberOfLetter(letter - 'A'), bits, colour, overlayHold);
    } else if (letter == 'U') {
        // 'U' ignores the mask character and takes every light; 'V' covers the same segments but
        // obeys the mask.
        for (int32_t k = 0; k < kDartsSlots; ++k)
            DartsSelectSegment(lights, DartsBoardNumberOfLetter(k), 0x3F, colour, overlayHold);
    } else if (letter == 'V') {
        for (int32_t k = 0; k < kDartsSlots; ++k)
            DartsSelectSegment(lights, DartsBoardNumberOfLetter(k), bits, colour, overlayHold);
    } else if (letter == 'W' || letter == 'X') {
        const int32_t* half = letter == 'W' ? kDartsHalfW : kDartsHalfX;
        for (int32_t k = 0; k < 10; ++k) DartsSelectSegment(lights, half[k], bits, colour, overlayHold);
    }
}

void DartsBoardApplyCommand(DartsBoardLights* lights, const char* command, int32_t kind) {
    if (lights == nullptr || command == nullptr) return;
    const int32_t length = int32_t(strnlen(command, kDartsCommandBytes));
    if (length < 2 || command[0] != '(' || command[length - 1] != ')') return;
    if (length < 3 || command[1] < '0' || command[1] > '9' || command[2] < '0' || command[2] > '9') return;
    const int32_t count = (command[1] - '0') * 10 + (command[2] - '0');
    for (int32_t k = 0; k < count; ++k) {
        // In "(02Uo@@@X1OO@)" entries start at 3 and 8. A count of 03 would also give 13, where
        // only the ')' is left, and DartsBoardApplyEntry drops anything shorter than five
        // characters.
        const int32_t at = 3 + 5 * k;
        if (at >= length) break;
        const int32_t available = length - at < 5 ? length - at : 5;
        DartsBoardApplyEntry(lights, command + at, available, kind);
    }
}

void DartsBoardSetRingLight(DartsBoardLights* lights, int32_t ring, int32_t slot, const float colour[4]) {
    if (lights == nullptr || colour == nullptr) return;
    if (ring >= 0 && ring < kDartsRings && slot >= 0 && slot < kDartsSlots)
        DartsSelectLight(&lights->ring[ring * kDartsSlots + slot], colour, false);
    else if (ring == kDartsRings && slot >= 0 && slot < kDartsBullLights)
        DartsSelectLight(&lights->bull[slot], colour, false);
}

void DartsBoardApplyLayers(DartsBoardLights* lights, const DartsLightState* state) {
    if (lights == nullptr || state == nullptr) return;
    for (int32_t n = 0; n < kDartsLayers; ++n)
        if (state->layer[n][0] != '\0') DartsBoardApplyCommand(lights, state->layer[n], n == 0 ? 0 : 1);
}

void DartsBoardUpdateLight(DartsBoardLight* light) {
    if (light == nullptr) return;
    float m[4][4];
    vqd::MatrixFromQuat(m, light->rotation);
    for (int c = 0; c < 3; ++c) m[3][c] = light->position[c];
    m[3][3] = 1.0f;
    std::memcpy(light->world, m, sizeof(light->world));
    if (light->fadeStep >= light->fadeLength) {
        light->fadeStep = light->fadeLength;
        for (int i = 0; i < 4; ++i) light->colour[i] = light->target[i];
    } else {
        // With length 3, a light left alone covers 1/3, then 2/3, then the whole way. Repainted
        // and held at each update it starts afresh instead, so a component of 0.9 heading for 0
        // shows 0.6, then 0.4.
        for (int i = 0; i < 4; ++i)
            light->colour[i] = light->start[i] + (light->target[i] - light->start[i]) * light->fadeStep / light->fadeLength;
        light->fadeStep += 1.0f;
    }
    // From here a hold cannot stretch this light's fade until a normal entry selects it again.
    light->fresh = 0;
}
