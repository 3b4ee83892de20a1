// The aura modules of a human. The particle aura ("HumanAuraEffect", src/effect/human_particle_aura.h) as
// the fighters drive it: start an aura kind, end it, hide or show the module, refresh it, and switch it off.
// Which particles an aura kind shows is configuration (SetParticleAuraKind): a kind without a row starts and
// ends nothing. The fighting aura's module ("HumanAura2Effect") follows below.
#pragma once

#include <cstdint>

class Human;

constexpr const char* kHumanAuraEffectName = "HumanAuraEffect";
constexpr int32_t kParticleAuraKinds = 27;

// The particles of an aura kind: a body particle per bone slot, the start and the finish particle (-1 none).
struct ParticleAuraKind {
    int32_t bodyIds[6] = {-1, -1, -1, -1, -1, -1};
    int32_t startId = -1;
    int32_t finishId = -1;
};
// Sets (row given) or clears (null) the particles of an aura kind (0-26); others are ignored.
void SetParticleAuraKind(int32_t kind, const ParticleAuraKind* row);
const ParticleAuraKind* GetParticleAuraKind(int32_t kind);

// Starts the kind's particles (the start particle with them), visible.
void HumanAuraStart(Human* h, int32_t kind, int32_t option);
// The kind's finish particle, while its body particles die out.
void HumanAuraEnd(Human* h, int32_t kind);
void HumanAuraShow(Human* h, int32_t on);
// Places the live particles on their bones with the owner's draw alpha.
void HumanAuraRefresh(Human* h);
// Switches the whole module off (a knock-out in heat mode): every body particle goes at once.
void HumanAuraSwitchOff(Human* h);
// Starts (on) or stops the heat aura of an aura kind.
void SetHeatAura(Human* h, int32_t kind, int32_t on);

// ---- the fighting aura's module ("HumanAura2Effect"): the human's aura elements, and the generators and
// bone caps started for it.
#include "src/effect/effect_aura2.h"
#include "src/effect/entity_module.h"

class Entity;

constexpr const char* kHumanAura2ModuleName = "HumanAura2Effect";
constexpr int32_t kAura2NoStyle = 24;

class HumanAura2Effect : public EntityModule {
public:
    ~HumanAura2Effect() override;
    // Detaches every cap and generator started for the human; they fade out in the aura manager.
    void StopAll();

    EffectAura2Interface auras;
    AuraLink<EffectAura2::Gen> gens;
    AuraLink<EffectAura2::Cap> caps;
};

HumanAura2Effect* FindHumanAura2(Entity* entity);
// Ensures the module and an element of the tone for the human as a fighter.
bool AttachHumanAura2(Human* human, int32_t tone);
// Style index 0-22 (24: none, true at once): the tone's element, then its caps and generators afresh.
bool StartFighterAura2(Human* human, int32_t styleIndex, int32_t heatKind);
bool StartHumanAura2(Human* human, int32_t styleIndex);
// 0 for value 1; else the first index of the style-value table holding the value; 24 when none does.
int32_t GetAura2StyleIndex(int32_t styleValue);
void StopHumanAura2(Entity* entity);
// After a jump of the human: trails start afresh from the new pose.
void RestartHumanAura2Generators(Human* human);
