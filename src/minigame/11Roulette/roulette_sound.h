// The roulette sound sets: the table's common cues and the voice of the protagonist at the table.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_sound.h"

namespace mng_roulette {

// One request a roulette sound set passes on to the sound system.
struct RouletteCueRequest {
    enum Kind : int32_t { kPlay, kStop, kVolume };
    int32_t kind;
    int32_t index;
    float value;  // restart flag for a play, volume for a volume change, 0 for a stop
    bool operator==(const RouletteCueRequest&) const = default;
};

// Who follows the table's sound requests as they are made, in order (null: nobody). The sets keep none of
// them themselves.
using RouletteCueObserver = void (*)(void* user, const mng_billiard::CBilliardSEBase* set, const RouletteCueRequest& request);
void SetRouletteCueObserver(RouletteCueObserver observer, void* user);

// A sound set whose requests are shown to the observer before they go on to the sound system.
class CRouletteSEObserved : public mng_billiard::CBilliardSEBase {
public:
    CRouletteSEObserved(uint16_t sheet, const uint32_t* table, int32_t count) : CBilliardSEBase(sheet, 0, table, count, 1) {}
    void PlayCue(int32_t index, int32_t stopFirst);
    void StopCue(int32_t index);
    void SetCueVolume(int32_t index, float volume);
};

constexpr uint16_t kRouletteCommonSheet = 147;
constexpr int32_t kRouletteCommonCues = 11;
constexpr int32_t kRouletteHodanCues = 12;

// The protagonist's sheet at the table (0 for a protagonist outside 0 to 3: no voice).
uint16_t RouletteHodanSheet(int32_t protagonist);

// The table's own sounds: cue i of sheet 147 for entry i. The sheet is held for the set's life.
class CRouletteSECommon : public CRouletteSEObserved {
public:
    CRouletteSECommon();
    ~CRouletteSECommon() override;

private:
    uint32_t m_table[kRouletteCommonCues];
};

// The voice of the protagonist at the table; the last two lines are swapped on every sheet but the first
// protagonist's.
class CRouletteSEHodan : public CRouletteSEObserved {
public:
    explicit CRouletteSEHodan(int32_t protagonist);
    ~CRouletteSEHodan() override;

private:
    uint32_t m_table[kRouletteHodanCues];
};

}  // namespace mng_roulette
