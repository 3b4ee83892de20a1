// The follower chips of the scenario characters: AIChip_Stalk (kind 6) walks a stalker after its target,
// AIChip_Audience (kind 68) stands a stalker at a spot to watch a battle. Minimal for now: the chips keep
// what they are set up with; their walking belongs to the scenario AI.
#pragma once

#include <cstdint>

#include "src/wanderer/ai_chip.h"

class AIChip_Stalk : public AIChip {
public:
    static constexpr int32_t kChipKind = 6;
    static AIChip_Stalk* Create() {
        auto* chip = new AIChip_Stalk;
        AIChipRunner::ScenarioChip() = chip;
        chip->m_owner = AIChipRunner::CurrentOwner();
        return chip;
    }
    // Starts following: minimal for now, the chip only records that it began.
    static void Begin(AIChip_Stalk* chip, Entity* stalker) {
        chip->m_begun = true;
        chip->m_owner = stalker;
    }
    int32_t m_kind = kChipKind;
    bool m_begun = false;
    Entity* m_owner = nullptr;
};

class AIChip_Audience : public AIChip {
public:
    static constexpr int32_t kChipKind = 68;
    static AIChip_Audience* Create() {
        auto* chip = new AIChip_Audience;
        AIChipRunner::ScenarioChip() = chip;
        chip->m_owner = AIChipRunner::CurrentOwner();
        return chip;
    }
    static void Setup(AIChip_Audience* chip, const float* position, uint32_t spotId) {
        for (int i = 0; i < 4; ++i) chip->m_position[i] = position[i];
        chip->m_spotId = spotId;
    }
    int32_t m_kind = kChipKind;
    int32_t m_fields[3] = {8, 8, 8};
    float m_position[4] = {};
    uint32_t m_spotId = 0;
    Entity* m_owner = nullptr;
};

// Gives the current owner a new chip under its root chip (the old one is dropped).
inline void StartChipUnderRoot(AIChip* chip) {
    delete AIChipRunner::CurrentChip();
    AIChipRunner::CurrentChip() = chip;
}
