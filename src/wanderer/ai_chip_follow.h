// The follower chips of the scenario characters: AIChip_Stalk (kind 6) walks a stalker after its target,
// AIChip_Audience (kind 68) stands a stalker at a spot to watch a battle. Minimal for now: the chips keep
// what they are set up with and keep running; their walking belongs to the scenario AI.
#pragma once

#include <cstdint>

#include "src/wanderer/ai_chip.h"

class AIChip_Stalk : public AIChip {
public:
    static constexpr uint16_t kKind = 6;
    static AIChip_Stalk* Create() { return CreateAIChipOfKind<AIChip_Stalk>(kKind); }
    // Starts following: minimal for now, the chip only records that it began.
    static void Begin(AIChip_Stalk* chip, Entity* stalker) {
        if (chip == nullptr) return;
        chip->m_begun = true;
        chip->m_stalker = stalker;
    }
    int32_t Update() override { return kAIChipRunning; }
    bool m_begun = false;
    Entity* m_stalker = nullptr;
};

class AIChip_Audience : public AIChip {
public:
    static constexpr uint16_t kKind = 68;
    static AIChip_Audience* Create() { return CreateAIChipOfKind<AIChip_Audience>(kKind); }
    static void Setup(AIChip_Audience* chip, const float* position, uint32_t spotId) {
        if (chip == nullptr) return;
        for (int i = 0; i < 4; ++i) chip->m_position[i] = position[i];
        chip->m_spotId = spotId;
    }
    int32_t Update() override { return kAIChipRunning; }
    AIChipHandle m_handles[3];
    float m_position[4] = {};
    uint32_t m_spotId = 0;
};
