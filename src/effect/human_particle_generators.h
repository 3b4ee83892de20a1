// The human's particle generator modules: the water-surface splash ("HumanWaterfacePtcGen") and the ground
// dust ("HumanGroundPtcGen"), and the trail of the "HumanAura2Effect" aura. Minimal for now: nothing is
// emitted or drawn; each switch-off and trail reset is recorded per human so that callers can be checked.
#pragma once

#include <vector>

#include "src/effect/entity_module.h"

class Human;

constexpr const char* kHumanWaterfacePtcGenName = "HumanWaterfacePtcGen";
constexpr const char* kHumanGroundPtcGenName = "HumanGroundPtcGen";
constexpr const char* kHumanAura2EffectName = "HumanAura2Effect";

struct HumanParticleCall {
    enum Kind : int { kWaterfaceOff, kGroundOff, kAura2TrailReset };
    const Human* human;
    Kind call;
};

inline std::vector<HumanParticleCall> g_HumanParticleCalls;

// Switches off the emitters of the human's water-surface splash module.
inline void DisableHumanWaterfacePtcGen(const Human* h) { g_HumanParticleCalls.push_back({h, HumanParticleCall::kWaterfaceOff}); }
// Switches off the emitters of the human's ground dust module.
inline void DisableHumanGroundPtcGen(const Human* h) { g_HumanParticleCalls.push_back({h, HumanParticleCall::kGroundOff}); }
// Starts the trail of the human's second aura afresh.
inline void ResetHumanAura2Trail(const Human* h) { g_HumanParticleCalls.push_back({h, HumanParticleCall::kAura2TrailReset}); }

// The water-surface splash module of a human: the plain variant (fighters) or the crowd variant. Minimal for
// now: it only knows its variant.
class HumanWaterfacePtcGen : public EntityModule {
public:
    explicit HumanWaterfacePtcGen(bool crowd) : m_crowd(crowd) {}
    bool m_crowd;
};
