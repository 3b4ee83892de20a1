// Street animals and a fish tank: the cat (AIChip_Cat) walks off to a place or sits at its spot and flees
// from the player; the dog (AIChip_Dog) follows the player on a leash around its master's spot or greets
// him, sitting down between times; the arowana (AIChip_Arowana) swims a figure-eight, its bones posed by
// the chip itself.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip_kinds.h"

class Human;

constexpr uint16_t kAIChipKindCatWalk = 118;
constexpr uint16_t kAIChipKindCatRunAway = 125;
constexpr uint16_t kAIChipKindDogGlad = 121;
constexpr uint16_t kAIChipKindDogFollow = 122;
constexpr uint16_t kAIChipKindDogSitDown = 138;

// Cat motions (its own motion set) and its escape.
constexpr int32_t kCatStandUp = 3985;
constexpr int32_t kCatSeated = 3986;
constexpr int32_t kCatSitDown = 3987;
constexpr int32_t kCatSitAtHome = 3988;
constexpr int32_t kCatStartle = 3998;
constexpr float kCatSafeDistance = 8.0f;
constexpr float kCatHomeRadius = 1.0f;
constexpr int32_t kCatHomeTurn = 1820;
constexpr const char* kCatEscapeId = "083b000d";
// Dog motions.
constexpr int32_t kDogStandUp = 4290;
constexpr int32_t kDogSeated = 4291;
constexpr int32_t kDogFidget = 4292;
constexpr int32_t kDogSitDown = 4295;
constexpr int32_t kDogWait = 4303;
constexpr int32_t kDogStand = 4304;
constexpr float kDogSitRange = 3.0f;
constexpr float kDogFollowSide = 1.0f;
constexpr float kDogRunFrom = 3.0f;
constexpr float kDogWalkFrom = 1.2f;
constexpr float kDogMoveFrom = 0.1f;
constexpr float kDogArrived = 0.3f;
constexpr float kDogAtPlayer = 0.5f;
constexpr int32_t kDogHeadStep = 910;
constexpr uint32_t kDogEntityFlag = 0x4000000u;
constexpr uint32_t kDogWalkerFlags = 0x4000000u | 0x800u;
constexpr uint16_t kDogCollisionGroup = 0xE000;
// Walk entries of the animals' action sets.
constexpr int32_t kAnimalStandEntry = 95;
constexpr int32_t kAnimalWalkEntry = 341;
constexpr int32_t kAnimalRunEntry = 184;
constexpr uint32_t kAnimalHeldFlag = 0x4000000u;

class AIChip_Cat : public AIChipMinimalBase {
public:
    static constexpr uint16_t kKind = 32;
    void Begin(int32_t runAway, int32_t placeId, int32_t pathGroupId);
    int32_t Update() override;
    int32_t m_runAway = 0;
    int32_t m_placeId = 0;
    int32_t m_pathGroupId = 0;
    int32_t m_set = 0;
};

class AIChip_CatWalk : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindCatWalk;
    void Begin(int32_t placeId, int32_t pathGroupId);
    int32_t Update() override;
    int32_t m_placeId = 0;
    int32_t m_pathGroupId = 0;
};

class AIChip_CatRunAway : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindCatRunAway;
    void Begin();
    int32_t Update() override;
    EntityVec4 m_home;
    int32_t m_fled = 0;
    int32_t m_walkKey = kAnimalStandEntry;
    int32_t m_reaction = 0;

private:
    int32_t Decide();
    // The flight after standing up: startle, unless it already plays, then run off.
    void Startle();
};

class AIChip_Dog : public AIChipMinimalBase {
public:
    static constexpr uint16_t kKind = 33;
    void Begin(int32_t mode, int32_t anchorId, float leash);
    int32_t Update() override;
    int32_t m_mode = 0;
    int32_t m_anchorId = 0;
    float m_leash = 0.0f;
    AIChipHandle m_child;
    int32_t m_set = 0;
};

class AIChip_DogFollow : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindDogFollow;
    void Begin(int32_t anchorId, float leash);
    void Exit() override;
    int32_t Update() override;
    // The point beside the player (1.0 along his side vector, either way) nearer to the dog.
    void ChooseFollowPoint(const EntityVec4& player, int32_t playerHeading);
    // Turns the head toward the follow point by at most 5 degrees a step.
    void AimHead();
    float m_leash = 0.0f;
    int32_t m_turnStep = 0;
    int32_t m_running = 0;
    int32_t m_standing = 0;
    int32_t m_walkKey = kAnimalStandEntry;
    EntityVec4 m_anchor;
    EntityVec4 m_followPoint;
    EntityVec4 m_lookPoint;
    EntityVec4 m_candidates[2];
    EntityVec4 m_lastPlayerPos;
    EntityVec4 m_headDir;
    int32_t m_following = 0;
};

class AIChip_DogGlad : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindDogGlad;
    void Begin();
    void Exit() override;
    int32_t Update() override;
    float m_distance = 0.0f;
    AIChipHandle m_look;
    otl::weak_ref<Entity> m_player;
};

class AIChip_DogSitDown : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindDogSitDown;
    // mode 0: gets up when the player comes within 3.0; 1: when he is 3.0 or more away.
    void Begin(int32_t mode);
    void Exit() override;
    int32_t Update() override;
    int32_t m_mode = 0;
    int32_t m_fidgetTimer = 0;
    otl::weak_ref<Entity> m_player;

private:
    void DrawFidgetTimer();
};

class AIChip_Arowana : public AIChipMinimalBase {
public:
    static constexpr uint16_t kKind = 24;
    void Begin(float amplitudeX, float amplitudeZ);
    int32_t Update() override;
    // The swim point at time t (16-bit angle steps).
    EntityVec4 SwimPoint(int32_t t) const;
    // Time of a frame: frame × 120 / period (a period below 1 counts as 1).
    int32_t TimeOfFrame(uint32_t frame) const;
    float m_amplitudeX = 0.0f;
    float m_amplitudeY = 0.2f;
    float m_amplitudeZ = 0.0f;
    int32_t m_phase = 0;
    int32_t m_period = 0;
    int32_t m_set = 0;

private:
    void PoseBones(uint32_t frame);
};

AIChip* CreateAIChipCatWalk();
AIChip* CreateAIChipCatRunAway();
AIChip* CreateAIChipDogFollow();
AIChip* CreateAIChipDogGlad();
AIChip* CreateAIChipDogSitDown();
