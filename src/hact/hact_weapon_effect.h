// The timeline effects that act on weapons: two wear or break the weapon of an actor or of a weapon node,
// two move a real weapon into a weapon node and hold it at the node's transform until the weapon set lets
// it go (definition types 19, 20, 24 and 26).
#pragma once

#include <cstdint>

#include "src/hact/hact_effect.h"

class CHActArmsSet;
class Human;
struct HActEffectDef;

constexpr int32_t kHActEffectDecreaseArms = 19;
constexpr int32_t kHActEffectBreakArms = 20;
constexpr int32_t kHActEffectControlFighterArms = 24;
constexpr int32_t kHActEffectControlGenerateArms = 26;

// A word of an effect definition (the 80-byte record) at a byte offset; 0 without a definition.
int32_t HActEffectDefWord(const HActEffectDef* def, uint32_t offset);

// Wear and break: applied at the start frame, or when the heat action ends when deferred.
class HActEffectArms : public HActEffectLast {
public:
    HActEffectArms(const HActEffectDef* def, int32_t deferred) : HActEffectLast(def, deferred) {}
    // Dispatch by the effect's node: an actor node (sub-kinds 0, 1) acts on its actor, a weapon node (sub-kind
    // 5) on its weapon set; anything else does nothing.
    void ApplyAtEnd() override;
    virtual void ApplyToWeaponSet(CHActArmsSet* /*set*/) {}
    virtual void ApplyToActor(Human* /*actor*/) {}
};

class HActEffectDecreaseArms : public HActEffectArms {
public:
    explicit HActEffectDecreaseArms(const HActEffectDef* def);
    void ApplyToWeaponSet(CHActArmsSet* set) override;
    void ApplyToActor(Human* actor) override;
    int32_t m_amount = 0;
    int32_t m_keep = 0;
};

class HActEffectBreakArms : public HActEffectArms {
public:
    explicit HActEffectBreakArms(const HActEffectDef* def);
    void ApplyToWeaponSet(CHActArmsSet* set) override;
    void ApplyToActor(Human* actor) override;
};

// Arms control: takes the weapon at its start (conditions tested) and places it at the current transform
// on every later frame of its range (HActEffectArmsControl::Place).
class HActEffectControlFighterArms : public HActEffectArmsControl {
public:
    using HActEffectArmsControl::HActEffectArmsControl;
    void Acquire(HActEventBase* armsSet) override;
};

class HActEffectControlGenerateArms : public HActEffectArmsControl {
public:
    using HActEffectArmsControl::HActEffectArmsControl;
    void Acquire(HActEventBase* armsSet) override;
};

// Installs the four weapon effects in the effect factory.
void RegisterHActWeaponEffects();
