// The darts board's 82 coloured lights and the text commands and light programs that drive them: four rings of
// twenty segment lights and the two bulls, each fading from its colour to a target, set by five-character
// entries inside "(NN...)" command strings and by programs of such strings played one step at a time.
// This is the board's logic without drawing; the stage part that draws it is in stage_parts_darts.h.
#pragma once

#include <cstdint>

class IStagePartMesh;

constexpr int32_t kDartsRings = 4;
constexpr int32_t kDartsSlots = 20;
constexpr int32_t kDartsRingLights = kDartsRings * kDartsSlots;
constexpr int32_t kDartsBullLights = 2;
constexpr int32_t kDartsProgramSteps = 256;
constexpr int32_t kDartsCommandBytes = 255;  // a command holds at most 254 characters and its terminator
constexpr int32_t kDartsCommandChars = kDartsCommandBytes - 1;
constexpr int32_t kDartsLayers = 3;
constexpr int32_t kDartsBuiltInPrograms = 5;

// Entry bits: one per ring, then the inner (double) and outer (single) bull.
constexpr int32_t kDartsBitInnerBull = 16;
constexpr int32_t kDartsBitOuterBull = 32;

// The command that switches every light off; layer 0 holds it after a reset, and built-in program 0 is it.
extern const char kDartsAllOffCommand[];

// One light of the board.
struct DartsBoardLight {
    IStagePartMesh* mesh = nullptr;
    float position[4] = {0, 0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    int32_t object = 0;  // the object of the mesh's model that shows this light
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float colour[4] = {};
    float target[4] = {};
    float start[4] = {};
    float fadeStep = 0.0f;
    float fadeLength = 0.0f;
    int32_t fresh = 0;  // a colour was set since the last update
    int32_t lightCount = 0;
    uint16_t lightIds[2] = {0xFFFF, 0xFFFF};
};

// The ring lights (index ring * 20 + slot) and the two bulls (0 inner, 1 outer).
struct DartsBoardLights {
    DartsBoardLight ring[kDartsRingLights];
    DartsBoardLight bull[kDartsBullLights];
};

// The programs and the three command layers.
struct DartsLightState {
    char program[kDartsProgramSteps][kDartsCommandBytes];
    int32_t stepCount;
    int32_t currentStep;
    int32_t loop;
    char layer[kDartsLayers][kDartsCommandBytes];
};

// Ring slot s shows board number s + 1. The letter index of board number 1-20 ('A' + index names it), and
// the letter itself; -1 and '\0' for a number outside 1-20.
int32_t DartsBoardSegmentOfNumber(int32_t number);
char DartsBoardLetterOfNumber(int32_t number);
// The board number (1-20) of letter index 0-19, else 0.
int32_t DartsBoardNumberOfLetter(int32_t letterIndex);

// ---- the light state
// Step 0, no loop, layers and steps cleared and layer 0 = the all-off command.
void DartsLightStateReset(DartsLightState* state);
// Every "(...)" group of the text becomes one step, at most 256 steps; groups of more than 254 characters are
// left out. A text without groups (or no text) gives a program of 0 steps and keeps the old step strings.
void DartsLightStateLoadProgramText(DartsLightState* state, const char* text);
// Step i = steps[i] cut at 254 characters (a null entry is an empty step); at most 256 steps.
void DartsLightStateLoadProgramList(DartsLightState* state, const char* const* steps, int32_t count);
// Built-in program n (0-4); another n changes nothing.
void DartsLightStateLoadBuiltInProgram(DartsLightState* state, int32_t n);
// Copies the command (at most 254 characters) into layer n (0-2); another n changes nothing.
void DartsLightStateSetLayer(DartsLightState* state, int32_t n, const char* command);
// Layer 0 := the first closed group of the text (from the last "(" before the first ")" through that ")");
// empty when there is none or when it is longer than 254 characters.
void DartsLightStateSetLayerFromGroup(DartsLightState* state, const char* text);
int32_t DartsLightStateIsLayerSet(const DartsLightState* state, int32_t n);
void DartsLightStateClearLayer(DartsLightState* state, int32_t n);
// Copies the current step into layer 2 and advances (back to step 0 at the end when looping).
void DartsBoardStepProgram(DartsLightState* state);

// The number of steps of built-in program n (0 for another n).
int32_t DartsBuiltInProgramSteps(int32_t n);
// Writes step i of built-in program n into out (kDartsCommandBytes); false for a step it does not have.
bool DartsBuiltInProgramStep(int32_t n, int32_t i, char out[kDartsCommandBytes]);

// ---- the lights
// Applies a command string (kind 0 for layer 0, kind 1 for layers 1 and 2); a string that does not begin with
// "(" and end with ")" is ignored.
void DartsBoardApplyCommand(DartsBoardLights* lights, const char* command, int32_t kind);
// Applies one entry of `length` characters (a shorter entry than 5 characters does nothing).
void DartsBoardApplyEntry(DartsBoardLights* lights, const char* entry, int32_t length, int32_t kind);
// Sets ring light (ring 0-3, slot 0-19), or bull light `slot` (0-1) when ring is 4, to a colour as one entry
// would; out-of-range arguments change nothing.
void DartsBoardSetRingLight(DartsBoardLights* lights, int32_t ring, int32_t slot, const float colour[4]);
// Applies layer 0 (kind 0), then layers 1 and 2 (kind 1); empty layers are skipped.
void DartsBoardApplyLayers(DartsBoardLights* lights, const DartsLightState* state);
// One light's update: world matrix from its rotation and position, then one step of its fade.
void DartsBoardUpdateLight(DartsBoardLight* light);
