// The slash-trail module of a human: while the human holds a weapon that leaves slash trails, the module's
// tracker samples both weapon bones every frame for the slash manager, and the fighting code files a slash
// through it when a swing starts. The module keeps the combo count of its human and the slashes it filed
// that the manager has not turned into trails yet.
#pragma once

#include <cstdint>

#include "src/effect/entity_module.h"
#include "src/effect/slash_trail.h"

class Human;
class HumanArmsSlots;
class reactive_object;

constexpr const char* kHumanSlashEffectName = "HumanSlashEffect";
// The weapon-record flag of a weapon that leaves slash trails.
constexpr uint32_t kSlashWeaponFlag = 0x10;

class HumanSlashEffect : public EntityModule {
public:
    ~HumanSlashEffect() override;
    // Joins the tracker to the slash manager for the human; true when attached.
    bool Register(Human* human);
    // Files a slash of the weapon in a hand (0 or 1) toward the anchor point (world space). True when filed
    // or when the weapon's slash kind draws nothing; false for another hand, without weapon, or when no
    // generator can be made.
    bool AddTrail(int32_t textureSelector, int32_t hand, const reactive_object* weapon, const float anchor[4]);

    EffectSlashCombo combo;
    EffectSlashTracker tracker;
    EffectList<EffectSlashGenerator> generators;
};

inline bool IsSlashWeaponFlag(uint32_t flags) { return (flags & kSlashWeaponFlag) != 0; }
// True when the weapon in hand 0 or 1 leaves slash trails.
bool HasSlashWeapon(const HumanArmsSlots* hands);
// Keeps the module while a trail weapon is held and removes it otherwise.
void UpdateHumanSlashEffect(Human* human, const HumanArmsSlots* hands);
// The module with its tracker attached; false (and no module) when the tracker cannot attach.
bool AttachHumanSlashEffect(Human* human);
HumanSlashEffect* GetHumanSlashEffect(Human* human);
