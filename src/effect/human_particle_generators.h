// The human's particle generator modules: the water-surface splash ("HumanWaterfacePtcGen", its generator in
// the water-surface particle manager) and the ground dust ("HumanGroundPtcGen", src/effect/effect_ground_dust.h).
// When a human is placed directly or its motion object is swapped, both restart their sampling, so the jump
// emits nothing.
#pragma once

#include <cstdint>

#include "src/effect/effect_ground_dust.h"
#include "src/effect/effect_waterface.h"
#include "src/effect/entity_module.h"

class Human;

constexpr const char* kHumanWaterfacePtcGenName = "HumanWaterfacePtcGen";

// The water-surface splash module of a human: the plain variant (fighters) or the crowd variant, and the
// splash generator it holds (null until one is made).
class HumanWaterfacePtcGen : public EntityModule {
public:
    HumanWaterfacePtcGen() = default;
    explicit HumanWaterfacePtcGen(bool crowd) : m_crowd(crowd) {}
    ~HumanWaterfacePtcGen() override;
    // Creates the generator into the module; true when made.
    bool CreateGen(Human* human);
    bool m_crowd = false;
    EffectWaterfacePtcGen* generator = nullptr;
};

HumanWaterfacePtcGen* FindHumanWaterfacePtcGen(Entity* entity);
// Clears the splash generator's started flag: it samples afresh on its next enabled frame.
void ResetHumanWaterfacePtcGen(Human* human);
// The first form answers true at once when the module exists; the second always makes a new generator,
// deleting the one the module held. False (the module removed) when the generator cannot be made.
bool AttachHumanWaterfacePtcGen(Human* human);
bool AttachHumanWaterfacePtcGenNew(Human* human);
