/*
 * Starts and stops the fighting aura that a human carries in a named module. A style index picks a
 * tone, and the start makes sure of the module and the tone's element before it replaces the caps
 * and generators. Stopping detaches only those two lists; the module and its elements stay for the
 * next start.
 */
#include "src/effect/human_aura_effect.h"

#include "src/entity/entity.h"
#include "src/human.h"

namespace human_aura2_module {

// Both tables share the style index, so their rows must stay aligned: index 10 has value 18 and
// tone 15.
constexpr int32_t kStyleValues[23] = {0, 2, 3, 4, 0, 0, 0, 5, 6, 7, 18, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26};
constexpr int32_t kStyleTones[23] = {0, 25, 26, 27, 3, 4, 5, 8, 9, 10, 15, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23};

// The module of the human, made when missing; null when it cannot be made. `created` tells whether this
// call made it, so that a failed next step can take it out again.
HumanAura2Effect* Ensure(Human* human, bool* created) {
    return EnsureEntityModule<HumanAura2Effect>(human, kHumanAura2ModuleName, created);
}

// Takes a module made for a failed step out again.
void Drop(Human* human) { RemoveEntityModule(human, kHumanAura2ModuleName); }

bool Start(Human* human, int32_t styleIndex, const EffectAura2Setup& base) {
    // Tested before the range check, which would refuse 24.
    if (styleIndex == kAura2NoStyle) return true;
    if (styleIndex < 0 || styleIndex >= 23) return false;
    bool created = false;
    HumanAura2Effect* m = Ensure(human, &created);
    if (m == nullptr) return false;
    EffectAura2Setup setup = base;
    setup.toneIndex = kStyleTones[styleIndex];
    if (!m->auras.EnsureAura(setup)) {
        // Only a module made by this call is dropped; an older one may hold elements of other
        // tones.
        if (created) Drop(human);
        return false;
    }
    // Detached first, so that repeated starts do not pile up caps.
    DetachAuraCaps(&m->caps);
    m->auras.AddModuleCaps(&m->caps, setup.toneIndex);
    DetachAuraGens(&m->gens);
    // Generators alone decide the result; on false the module, its element and the new caps
    // remain.
    return m->auras.AddModuleGens(&m->gens, setup.toneIndex) > 0;
}

}  // namespace human_aura2_module

// Runs before the members are destroyed, while both lists still exist.
HumanAura2Effect::~HumanAura2Effect() { StopAll(); }

void HumanAura2Effect::StopAll() {
    DetachAuraCaps(&caps);
    DetachAuraGens(&gens);
}

HumanAura2Effect* FindHumanAura2(Entity* entity) {
    if (entity == nullptr) return nullptr;
    return dynamic_cast<HumanAura2Effect*>(entity->FindModuleByName(kHumanAura2ModuleName));
}

// Prepares the element only; no caps or generators are started here.
bool AttachHumanAura2(Human* human, int32_t tone) {
    bool created = false;
    HumanAura2Effect* m = human_aura2_module::Ensure(human, &created);
    if (m == nullptr) return false;
    EffectAura2Setup setup;
    setup.InitForFighter(human);
    setup.toneIndex = tone;
    if (m->auras.EnsureAura(setup)) return true;
    if (created) human_aura2_module::Drop(human);
    return false;
}

bool StartFighterAura2(Human* human, int32_t styleIndex, int32_t heatKind) {
    EffectAura2Setup setup;
    setup.InitForFighter(human);
    setup.heatKind = heatKind;
    return human_aura2_module::Start(human, styleIndex, setup);
}

bool StartHumanAura2(Human* human, int32_t styleIndex) {
    EffectAura2Setup setup;
    setup.InitForHuman(human);
    return human_aura2_module::Start(human, styleIndex, setup);
}

int32_t GetAura2StyleIndex(int32_t styleValue) {
    // The table has no 1, so it is mapped by hand. The first match wins: value 0 gives index 0,
    // never 4 to 6, which also hold 0.
    if (styleValue == 1) return 0;
    for (int32_t i = 0; i < 23; ++i)
        if (human_aura2_module::kStyleValues[i] == styleValue) return i;
    return kAura2NoStyle;
}

void StopHumanAura2(Entity* entity) {
    if (HumanAura2Effect* m = FindHumanAura2(entity)) m->StopAll();
}

void RestartHumanAura2Generators(Human* human) {
    if (HumanAura2Effect* m = FindHumanAura2(human)) m->auras.ReseedGens();
}
