// The aura modules of a human. The particle aura ("HumanAuraEffect") and the heat aura, as the fighters drive
// them: start an aura kind with its parameters and an option, end it, hide or show the module, refresh it, and
// switch the heat aura of a kind on or off. Minimal for now (the particle aura of the character effects): the
// particle module is not drawn; every call is recorded per human so that callers can be checked. The fighting
// aura's module ("HumanAura2Effect") follows below.
#pragma once

#include <cstdint>
#include <vector>

class Human;

constexpr const char* kHumanAuraEffectName = "HumanAuraEffect";

struct HumanAuraCall {
    enum Kind : int32_t { kStart, kEnd, kShow, kRefresh, kHeatAura, kSwitchOff };
    const Human* human;
    Kind call;
    int32_t value;   // aura kind (start, end, heat aura) or the show switch
    int32_t option;  // the start option or the heat aura's on switch
};

inline std::vector<HumanAuraCall> g_HumanAuraCalls;

inline void HumanAuraStart(const Human* h, int32_t kind, int32_t option) {
    g_HumanAuraCalls.push_back({h, HumanAuraCall::kStart, kind, option});
}
inline void HumanAuraEnd(const Human* h, int32_t kind) { g_HumanAuraCalls.push_back({h, HumanAuraCall::kEnd, kind, 0}); }
inline void HumanAuraShow(const Human* h, int32_t on) { g_HumanAuraCalls.push_back({h, HumanAuraCall::kShow, on, 0}); }
inline void HumanAuraRefresh(const Human* h) { g_HumanAuraCalls.push_back({h, HumanAuraCall::kRefresh, 0, 0}); }
// Switches the whole module off (a knock-out in heat mode).
inline void HumanAuraSwitchOff(const Human* h) { g_HumanAuraCalls.push_back({h, HumanAuraCall::kSwitchOff, 0, 0}); }
// Starts (on) or stops the heat aura of an aura kind.
inline void SetHeatAura(const Human* h, int32_t kind, int32_t on) {
    g_HumanAuraCalls.push_back({h, HumanAuraCall::kHeatAura, kind, on});
}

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
