// Two story characters with fixed staging: the referee of a fight (AIChip_TroskReferee) watches the player,
// plays reactions chosen by the room on his sides and looks at a downed fighter nearby; the cook
// (AIChip_DrovsCook) plays one long cooking motion and takes kitchen props into his hands at three frames.
#pragma once

#include <cstdint>

#include "src/wanderer/ai_chip_kinds.h"

class Entity;

inline constexpr int32_t kRefereeListA[5] = {4500, 4501, 4502, 4503, 4504};
inline constexpr int32_t kRefereeListB[3] = {4500, 4502, 4504};
inline constexpr int32_t kRefereeListC[3] = {4500, 4501, 4503};
constexpr float kRefereeFirstRoom = 1.5f;
constexpr float kRefereeRoom = 1.8f;
// The side rays' reach: they are rays, free as far as any wall a stage holds (a wall 5 or 50 away is room).
constexpr float kRefereeRayLength = 1000.0f;
constexpr float kRefereeWatchRadius = 10.0f;
constexpr float kRefereeCollisionSize = 0.2f;

constexpr int32_t kCookMotion = 3940;
constexpr float kCookFrameWindow = 0.6f;
inline constexpr float kCookPropFrames[3] = {1.0f, 235.0f, 483.0f};
inline constexpr char kCookPropNames[3][16] = {"ACYAM0007", "ACYAM0006", "ACYAM0008"};
constexpr uint32_t kCookPropFlag = 1u << 15;

class AIChip_TroskReferee : public AIChip {
public:
    static constexpr uint16_t kKind = 40;
    void Begin();
    void Exit() override;
    int32_t Update() override;
    // Plays a reaction, then one more chosen by the room on either side.
    void PlayReaction();
    AIChipHandle m_look;
    int32_t m_set = 0;
};

class AIChip_DrovsCook : public AIChip {
public:
    static constexpr uint16_t kKind = 46;
    void Begin();
    int32_t Update() override;
    int32_t m_set = 0;
    // The prop frame whose window the motion is in (-1: none), so each pass hands props over once.
    int32_t m_inWindow = -1;

private:
    Entity* SpawnProp(int32_t n);
};
