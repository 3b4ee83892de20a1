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

// The requests are kept as well as passed on, so what the table asked for is known before the sets hold cues.
class CRouletteSERecorded : public mng_billiard::CBilliardSEBase {
public:
    CRouletteSERecorded() : CBilliardSEBase(0, 0, nullptr, 0, 0) {}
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

// Minimal for now: the sets hold no sheet and no cue until the roulette sound sets are built, so they are ready
// at once.
class CRouletteSECommon : public CRouletteSERecorded {};

// Minimal for now (see CRouletteSECommon); keeps the protagonist it speaks for.
class CRouletteSEHodan : public CRouletteSERecorded {
public:
    explicit CRouletteSEHodan(int32_t protagonist) : m_protagonist(protagonist) {}
    int32_t m_protagonist;
};

}  // namespace mng_roulette
