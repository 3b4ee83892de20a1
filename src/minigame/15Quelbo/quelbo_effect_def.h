// The effect that goes with each contestant motion, read once per match from a binary table of motion
// names and effect codes.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

namespace mng_quelbo {

constexpr int32_t kQuelboMotionCount = 115;
constexpr const char* kQuelboEffectDefPath = "data/minigame/quelbo/quelbo_effect_def.bin";
extern const char* const kQuelboMotionNames[kQuelboMotionCount];

// The id of an effect code (two capitals, a small letter, a number); -1 for none.
int32_t ParseEffectCode(const char* code);

class CFileEffectDef : public CFileCSV {
public:
    CFileEffectDef(const char* path, uint32_t heapCategory);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    int32_t effectId[kQuelboMotionCount];
    bool ready = false;
};

}  // namespace mng_quelbo
