// The follower chips of the scenario characters: AIChip_Stalk (kind 6, in stalker_chip.h) walks a stalker
// after the player, AIChip_Audience (kind 68) stands a stalker at a spot to watch a battle. The audience is
// minimal for now: it keeps what it is set up with and keeps running.
#pragma once

#include <cstdint>

#include "src/wanderer/ai_chip.h"

#include "src/wanderer/stalker_chip.h"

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
