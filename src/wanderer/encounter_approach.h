// The encounter approach chips: RandomEncountApproach walks a gang member up to the player before the
// encounter conversation and hands it back home when the talk drops it; SmokingEncountApproach walks a
// smoker toward the player while his calling talk runs and asks for the follow-up talk once he is close.
#pragma once

#include <cstdint>

#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"

class Entity;

constexpr float kEncountApproachDefaultDistance = 20.0f;
constexpr uint32_t kEncountApproachWalkerFlag = 0x100000u;
constexpr int32_t kEncountApproachGaitEntry = 184;
constexpr float kEncountApproachGaitRate = 1.2f;
constexpr float kEncountApproachRunRadius = 0.5f;
constexpr int32_t kEncountApproachCounter = 27;
constexpr int32_t kEncountApproachCameraKind = 5;
constexpr float kSmokingApproachDistance = 15.0f;
constexpr float kSmokingTalkDistance = 2.25f;
constexpr int32_t kSmokingTalkKind = 3;

class AIChip_RandomEncountApproach : public AIChip {
public:
    static constexpr uint16_t kKind = 10;
    // A distance of exactly 0 becomes 20.
    void Begin(Entity* target, float distance);
    // The translator's set-up: the player's fighter as the target.
    void BeginForPlayer(float distance);
    void Exit() override;
    int32_t Update() override;
    // A talk event: a talk without the owner ends the approach.
    void OnTalkEvent();

    otl::weak_ref<Entity> m_target;
    AIChipHandle m_approach;
    float m_distance = 0;
    int32_t m_talkOver = 0;
    uint32_t m_savedEntityFlags = 0;
    int32_t m_collisionWasOff = 0;
    int32_t m_cameraFlag = 0;
    int32_t m_begun = 0;
};

class AIChip_SmokingEncountApproach : public AIChip {
public:
    static constexpr uint16_t kKind = 16;
    int32_t Update() override;
    AIChipHandle m_approach;
};
