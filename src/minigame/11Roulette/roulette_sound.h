// The roulette sound sets: the table's common cues and the voice of the protagonist at the table.
#pragma once

#include <cstdint>
#include <vector>

#include "src/minigame/05Billiard/billiard_sound.h"

namespace mng_roulette {

// One request a roulette sound set received, kept in order so the table's cues can be followed.
struct RouletteCueRequest {
    enum Kind : int32_t { kPlay, kStop, kVolume };
    int32_t kind;
    int32_t index;
    float value;  // restart flag for a play, volume for a volume change, 0 for a stop
    bool operator==(const RouletteCueRequest&) const = default;
};

// The requests are kept as well as passed on, so what the table asked for can be followed in order.
class CRouletteSERecorded : public mng_billiard::CBilliardSEBase {
public:
    CRouletteSERecorded(uint16_t sheet, const uint32_t* table, int32_t count) : CBilliardSEBase(sheet, 0, table, count, 1) {}
    void PlayCue(int32_t index, int32_t stopFirst) {
        requests.push_back({RouletteCueRequest::kPlay, index, float(stopFirst)});
        CBilliardSEBase::PlayCue(index, stopFirst);
    }
    void StopCue(int32_t index) {
        requests.push_back({RouletteCueRequest::kStop, index, 0.0f});
        CBilliardSEBase::StopCue(index);
    }
    void SetCueVolume(int32_t index, float volume) {
        requests.push_back({RouletteCueRequest::kVolume, index, volume});
        CBilliardSEBase::SetCueVolume(index, volume);
    }
    std::vector<RouletteCueRequest> requests;
};

constexpr uint16_t kRouletteCommonSheet = 147;
constexpr int32_t kRouletteCommonCues = 11;
constexpr int32_t kRouletteHodanCues = 12;

// The protagonist's sheet at the table (0 for a protagonist outside 0 to 3: no voice).
uint16_t RouletteHodanSheet(int32_t protagonist);

// The table's own sounds: cue i of sheet 147 for entry i. The sheet is held for the set's life.
class CRouletteSECommon : public CRouletteSERecorded {
public:
    CRouletteSECommon();
    ~CRouletteSECommon() override;

private:
    uint32_t m_table[kRouletteCommonCues];
};

// The voice of the protagonist at the table; the last two lines are swapped on every sheet but the first
// protagonist's.
class CRouletteSEHodan : public CRouletteSERecorded {
public:
    explicit CRouletteSEHodan(int32_t protagonist);
    ~CRouletteSEHodan() override;
    int32_t m_protagonist;

private:
    uint32_t m_table[kRouletteHodanCues];
};

}  // namespace mng_roulette
