// The entity modules that carry the body effects and flashes of a human: "HumanBodyDamage",
// "HumanBodyOil", "HumanBodyWet" and "HumanFlash", and the operations by which fighters, talk scripts and
// timelines reach them. A module owns its element; removing and deleting the module ends the effect.
#pragma once

#include <cstdint>

#include "src/effect/effect_human_flash.h"
#include "src/effect/entity_module.h"

class Entity;
class Human;
class EffectBodyDamage;
class EffectBodyOil;
class EffectBodyWet;
struct BodyHitInfo;

constexpr const char* kHumanBodyDamageName = "HumanBodyDamage";
constexpr const char* kHumanBodyOilName = "HumanBodyOil";
constexpr const char* kHumanBodyWetName = "HumanBodyWet";
constexpr const char* kHumanFlashName = "HumanFlash";

class HumanBodyDamage : public EntityModule {
public:
    ~HumanBodyDamage() override;
    EffectBodyDamage* element = nullptr;
};

class HumanBodyOil : public EntityModule {
public:
    ~HumanBodyOil() override;
    EffectBodyOil* element = nullptr;
};

class HumanBodyWet : public EntityModule {
public:
    ~HumanBodyWet() override;
    EffectBodyWet* element = nullptr;
};

class HumanFlash : public EntityModule {
public:
    // A flash kept in the module's list.
    class Effect : public EffectHumanFlash {
    public:
        ~Effect() override { moduleLink.unlink(); }
        EffectListLink<Effect> moduleLink{this};
    };
    ~HumanFlash() override;
    // Unlinks every listed flash and ends it with hold 0 and the fade time (0 or less: deleted at once).
    void EndAll(float fadeFrames);
    Effect* AddById(Human* human, const HumanFlashData& data) { return Add(human, data, 1); }
    Effect* AddByData(Human* human, const HumanFlashData& data) { return Add(human, data, 0); }

    int32_t word = 0;
    EffectList<Effect> effects;

private:
    Effect* Add(Human* human, const HumanFlashData& data, int32_t autoMode);
};

// A generic hit: taken by the human's state; without one, a strong hit creates module and state. False
// only when a creation failed.
bool AddHumanBodyDamageHit(Human* human, const BodyHitInfo& hit);
// A face strike (strength above 0, bit 25): ensures module and state, then the strike.
bool AddHumanBodyDamageHitFlagged(Human* human, const BodyHitInfo& hit);
// An indexed pattern (0-2) or the fixed pattern, ensuring module and state with style 0.
bool AddHumanBodyDamagePart(Human* human, int32_t pattern, float strength);
bool AddHumanBodyDamageRandom(Human* human);
EffectBodyDamage* GetHumanBodyDamage(Entity* entity);

// Ensure the module and its element; true when present.
bool AttachHumanBodyOil(Human* human);
bool AttachHumanBodyWet(Human* human);
EffectBodyOil* GetHumanBodyOil(Entity* entity);
EffectBodyWet* GetHumanBodyWet(Entity* entity);
// Rain on the loaded stage: the stage's weather is rain (1) and its profile's rain bit (bit 12) is set. The
// fighters get wet skin while it holds.
bool IsRainingOnStage();
constexpr uint32_t kStageProfileRainBit = 1u << 12;
// The fishing stage, whose oily floor has its own oil texture.
bool IsFishingStage();

// Start a flash on the human (auto mode 1: it fades in and out by itself; 0: a timeline drives it); null
// when it cannot be made (a module made for the call is removed again).
EffectHumanFlash* StartHumanFlashById(Human* human, const HumanFlashData& data);
EffectHumanFlash* StartHumanFlashByData(Human* human, const HumanFlashData& data);
// The same flash, kept by no module.
EffectHumanFlash* CreateHumanFlashEffect(const HumanFlashRequest& request);
void EndHumanFlash(Entity* entity, float fadeFrames);
