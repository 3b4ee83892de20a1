// The chips that join the foot chases to the chip runner: AIChip_Chaser lets a chaser control steer a
// runner, AIChip_ChaseDistanceMeasure feeds the chase gauge with the runner's gait and AIChip_ChaseSetting
// hands the runner's heat-action name to the heat-action manager before a chase or a tag game.
#pragma once

#include <cstdint>

#include "src/wanderer/ai_chip.h"
#include "src/wanderer/chase_turn_spring.h"

class Fighter;
class IChaserControl;

constexpr uint16_t kAIChipKindChaseDistanceMeasure = 124;
constexpr uint16_t kAIChipKindChaseSetting = 126;
constexpr float kChaseRunSpeed = 3.0f;
constexpr float kChaseGaugeRange = 20.0f;
constexpr int32_t kChaseFleeKind = 2;
constexpr int32_t kChaseHeatNameSlot = 4;
constexpr uint32_t kChaseHeatNameBytes = 32;
constexpr uint32_t kChaseHeatVariantBytes = 30;
constexpr uint32_t kChaseHeatNameOffset = 2;  // the name's first byte within a name key

class AIChip_Chaser : public AIChip {
public:
    static constexpr uint16_t kChipKind = 157;
    static constexpr uint16_t kKind = kChipKind;
    static AIChip_Chaser* Create() { return CreateAIChipOfKind<AIChip_Chaser>(kChipKind); }
    // The form the chase intro uses: the chip is set up for the fighter on its chase path.
    static void Setup(AIChip_Chaser* chip, Fighter* fighter, uint32_t pathEntityId);
    // Keeps the runner, has the chase front end build its control and starts the turn spring from the
    // runner's heading.
    void Begin(Human* runner, uint32_t chaseRecord);
    void Exit() override;
    int32_t Update() override;

    Human* m_runner = nullptr;
    IChaserControl* m_control = nullptr;  // owned
    TurnSpring m_turn;
    uint32_t m_pathEntityId = 0;
};

class AIChip_ChaseDistanceMeasure : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindChaseDistanceMeasure;
    void Begin();
    void Exit() override;
    int32_t Update() override;

    int32_t m_gaugeSlot = -1;
    int32_t m_shown = 0;
};

class AIChip_ChaseSetting : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindChaseSetting;
    void Begin();
    int32_t Update() override { return kAIChipDone; }
};

// The heat-action name of a human-info name key (its sum in bytes 0-1, the name from byte 2): the
// zero-terminated name, or, when the variant byte (the name's 30th, key byte 31) is set, those 30 bytes and two
// zero bytes. out always ends with a zero byte.
void ChaseHeatActionName(const uint8_t key[kChaseHeatNameBytes], char out[kChaseHeatNameBytes]);

AIChip* CreateAIChipChaser();
AIChip* CreateAIChipChaseDistanceMeasure();
AIChip* CreateAIChipChaseSetting();
