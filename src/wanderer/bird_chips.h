// Pigeons and crows. A pigeon (AIChip_Hato) pecks about, runs off when the player comes near, flies to a
// perch of its path group and watches from there, and flies back once the player has gone; a crow
// (AIChip_Karasu) either just watches or runs off from the player.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/wanderer/ai_chip_kinds.h"

class Human;
class PathNode;

constexpr uint16_t kAIChipKindKarasuRun = 111;
constexpr uint16_t kAIChipKindKarasuWatch = 112;
constexpr uint16_t kAIChipKindHatoRun = 113;
constexpr uint16_t kAIChipKindHatoWatch = 114;
constexpr uint16_t kAIChipKindHatoFly = 115;
constexpr uint16_t kAIChipKindHatoWalk = 116;

constexpr int32_t kHatoTakeOff = 3583;
constexpr int32_t kHatoPeck = 3584;
constexpr int32_t kHatoPerched = 3585;
constexpr int32_t kBirdStandEntry = 95;
constexpr int32_t kBirdWalkEntry = 341;
constexpr int32_t kBirdRunEntry = 184;
constexpr int32_t kKarasuWatchEntry = 220;
constexpr float kHatoNoticeRange = 5.0f;
constexpr float kHatoTakeOffRange = 2.0f;
constexpr float kHatoFlyBackRange = 10.0f;
constexpr float kHatoCueRange = 4.0f;
constexpr float kHatoPeak = 2.0f;
constexpr float kKarasuNoticeRange = 3.0f;
constexpr float kKarasuEscape = 5.0f;
constexpr float kBirdFleeLength = 5.0f;
constexpr int32_t kBirdFleeBend = 2048;
constexpr int32_t kBirdFleeTurn = 4096;
constexpr uint32_t kBirdWalkerFlag = 0x4000000u;

// Turns the bird toward a point by at most limit (16-bit angle units).
void BirdTurnToward(Human* bird, const EntityVec4& point, int32_t limit);
// One step of flee steering away from the player.
void BirdFleeSteer(Human* bird);

class AIChip_Hato : public AIChipMinimalBase {
public:
    static constexpr uint16_t kKind = 20;
    void Begin(int32_t perchGroupId);
    int32_t Update() override;
    EntityVec4 m_target;
    AIChipHandle m_childA;
    AIChipHandle m_childB;
    int32_t m_perchGroupId = 0;
    int32_t m_set = 0;
};

class AIChip_HatoWalk : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindHatoWalk;
    int32_t Update() override;
    int32_t m_entry = kBirdStandEntry;
};

class AIChip_HatoRun : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindHatoRun;
    void Begin();
    int32_t Update() override;
    EntityVec4 m_start;
    float m_runDistance = 0.0f;
    int32_t m_entry = kBirdStandEntry;
};

class AIChip_HatoFly : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindHatoFly;
    // To the node of the perch group farthest from the player, or back to a point.
    void BeginToPerch(int32_t perchGroupId);
    void BeginToPoint(const EntityVec4& point);
    int32_t Update() override;
    // The height over the flight: a hop of 2 at half distance over the straight line between the ends.
    static float FlightHeight(float startHeight, float progress, float heightDifference, bool startBelow);
    EntityVec4 m_current;
    EntityVec4 m_start;
    EntityVec4 m_landing;
    float m_scale[2] = {1.0f, 1.0f};
    float m_speed = 0.1f;
    float m_totalDistance = 0.0f;
    float m_heightDifference = 0.0f;
    float m_flown = 0.0f;
    float m_heightLeft = 0.0f;
    int32_t m_perchGroupId = 0;

private:
    void SetUp(const EntityVec4& around, int32_t spread, float speed);
};

class AIChip_HatoWatch : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindHatoWatch;
    void Begin(int32_t perchGroupId);
    int32_t Update() override;
    EntityVec4 m_perch;
    AIChipHandle m_fly;
    int32_t m_perchGroupId = 0;
};

class AIChip_Karasu : public AIChipMinimalBase {
public:
    static constexpr uint16_t kKind = 29;
    void Begin(int32_t mode);
    int32_t Update() override;
    int32_t m_mode = 0;
    AIChipHandle m_child;
    int32_t m_set = 0;
};

class AIChip_Karasu_Watch : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindKarasuWatch;
    int32_t Update() override;
};

class AIChip_Karasu_run : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindKarasuRun;
    int32_t Update() override;
    float m_escapeDistance = kKarasuEscape;
};

// The nodes of a chip's perch group nearest to and farthest from a point on the ground plane (null when
// the group is missing or has no nodes).
PathNode* BirdPerchNode(const Human* bird, int32_t perchGroupId, const EntityVec4& from, bool farthest);

AIChip* CreateAIChipHatoWalk();
AIChip* CreateAIChipHatoRun();
AIChip* CreateAIChipHatoFly();
AIChip* CreateAIChipHatoWatch();
AIChip* CreateAIChipKarasuWatch();
AIChip* CreateAIChipKarasuRun();
