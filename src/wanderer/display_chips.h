// Chips that label a character for the player while they run beside its behaviour: a map icon every frame,
// a particle sign over the head, and an outline highlight. They never end by themselves.
#pragma once

#include <cstdint>

#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"

class CPtcInstance;

// The heading source that means the character's own heading (any other value is a bone index).
constexpr int32_t kDispOwnHeading = 72;
// The head bone and how far above it the sign floats.
constexpr int32_t kDispHeadBone = 13;
constexpr float kDispHeadSignRise = 0.4f;
// Head signs: particle effect of each sign index.
constexpr uint32_t kDispHeadSignEffects[3] = {3, 5, 4};
// The highlight preset of the aura, and the chip kind whose push hides it (the talk chip).
constexpr int32_t kDispAuraPreset = 2;
constexpr uint16_t kDispAuraTalkKind = 9;

class AIChip_DispMapItem : public AIChip {
public:
    static constexpr uint16_t kKind = 70;
    // Stores both and posts the first icon request.
    void Begin(int32_t icon, int32_t headingSource);
    // One icon request for this frame.
    void PostIcon();
    int32_t Update() override;
    int32_t m_icon = 0;
    int32_t m_headingSource = kDispOwnHeading;
};

class AIChip_DispHeadSign : public AIChip {
public:
    static constexpr uint16_t kKind = 99;
    // Drops the previous sign and plays the sign of the index (an index outside the table shows nothing).
    void Begin(int32_t signIndex);
    void Exit() override;
    int32_t Update() override;
    otl::weak_ref<CPtcInstance> m_sign;
};

class AIChip_DispAura : public AIChip {
public:
    static constexpr uint16_t kKind = 110;
    void Begin();
    void Exit() override;
    int32_t Update() override { return kAIChipRunning; }
    static void OnSuspend(void* context, AIChip* by);
    static void OnResume(void* context, AIChip* ended);
};

AIChip* CreateAIChipDispMapItem();
AIChip* CreateAIChipDispHeadSign();
AIChip* CreateAIChipDispAura();

// The map-icon child other chips start through their hooks by default. Null when the pool is exhausted.
AIChip* CreateDispMapItemChild(uint32_t icon, int32_t headingSource);
