// The roulette sound sets: the table's common cues and the voice of the protagonist at the table.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_sound.h"

namespace mng_roulette {

// Minimal for now: the sets hold no sheet and no cue until the roulette sound sets are built, so they are ready
// at once.
class CRouletteSECommon : public mng_billiard::CBilliardSEBase {
public:
    CRouletteSECommon() : CBilliardSEBase(0, 0, nullptr, 0, 0) {}
};

// Minimal for now (see CRouletteSECommon); keeps the protagonist it speaks for.
class CRouletteSEHodan : public mng_billiard::CBilliardSEBase {
public:
    explicit CRouletteSEHodan(int32_t protagonist) : CBilliardSEBase(0, 0, nullptr, 0, 0), m_protagonist(protagonist) {}
    int32_t m_protagonist;
};

}  // namespace mng_roulette
