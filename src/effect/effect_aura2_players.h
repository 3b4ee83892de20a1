// The timeline players of the fighting aura: one adds flame generators, the other bone caps, either on a
// fighter of the battle (through its aura module) or on a cut-scene character, whose players share one
// interface of elements that take their bone matrices from the timeline every frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/effect/effect_aura2.h"
#include "src/effect/effect_event_player.h"

constexpr size_t kAuraFlameRecordBytes = 80;  // unread word, tone index, 18 generator words
constexpr size_t kAuraCapRecordBytes = 72;    // unread word, tone index, 16 cap words

// The standard skeleton order: the 72 bone names every aura bone index refers to.
const char* AuraStandardBoneName(int32_t index);
// Bone ids of timeline records: 0-71 (as 16-bit values) stay, anything else is bone 0.
uint32_t MapAuraRecordBone(uint32_t id);

// A flame or cap record read against its size; false when the data is too short.
bool ReadAuraFlameRecord(const uint8_t* data, size_t size, int32_t* tone, EffectAura2::GenParam* param);
bool ReadAuraCapRecord(const uint8_t* data, size_t size, int32_t* tone, EffectAura2::CapParam* param);

// The elements of one cut-scene character, shared by reference among the players on it.
class EffectAura2EventInterface : public EffectAura2Interface {
public:
    ~EffectAura2EventInterface() override;
    static EffectAura2EventInterface* Acquire(const void* character);
    static EffectAura2EventInterface* Find(const void* character);
    // Unlinks every element and lets its generators fade; the elements stay in the manager.
    void DetachAll();
    // The last holder detaches and deletes the interface; others lower the count.
    static void Release(EffectAura2EventInterface* in);

    int32_t references = 1;
    const void* key = nullptr;
    AuraLink<EffectAura2EventInterface> globalLink{this};
};

template <class Content>
class EffectAura2PlayerBase : public EffectEventPlayer {
public:
    ~EffectAura2PlayerBase() override;
    void End() override;
    void Update(const EffectEventParams& params) override;

    EffectAura2EventInterface* interface = nullptr;
    AuraLink<Content> content;

protected:
    void DetachContent();
    // The character's interface with its element of the tone made; null (nothing held) when it cannot be had.
    EffectAura2* EnsureEventElement(const EffectEventParams& params, int32_t tone);
    void DropInterface();
};

class EffectAura2EventPlayer : public EffectAura2PlayerBase<EffectAura2::Gen> {
public:
    bool Begin(const EffectEventParams& params) override;
};

class EffectAura2CapEventPlayer : public EffectAura2PlayerBase<EffectAura2::Cap> {
public:
    bool Begin(const EffectEventParams& params) override;
};
