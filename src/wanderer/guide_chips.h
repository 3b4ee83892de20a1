// The guide chips: AIChip_Navi leads the player to a destination, waits when he falls behind and goes on
// when he catches up; AIChip_NaviHaveBag does so carrying a bag (AIChip_HaveBag keeps the bag's action set).
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip_kinds.h"

class Human;

constexpr uint16_t kAIChipKindHaveBag = 129;
// Squared ground distances to the player: beyond the first the guide waits, under the second it goes on.
constexpr float kGuidePauseDistance2 = 100.0f;
constexpr float kGuideResumeDistance2 = 50.0f;
constexpr float kGuideMinimumSpeed = 1.0f;
constexpr float kGuideNearPlayer2 = 4.0f;
constexpr int32_t kGuideAheadCheckSteps = 120;
// The walk to the destination: arrival radius of the path walk and of the direct move, and how far it sees.
constexpr float kGuideWalkArrivalRadius = 1.4f;
constexpr float kGuideArrivalRadius = 0.5f;
constexpr float kGuideSightDistance = 10.0f;
constexpr int32_t kGuideWaitEntry = 95;
constexpr int32_t kGuideBagActionSet = 68;
constexpr uint32_t kGuideMapIcon = 4;
constexpr int32_t kGuideMapHeadingSource = 72;
// Where a guide stands beside the player (x for slot 0; slot 1 mirrored), and the ground probe.
constexpr float kGuideSideOffset[3] = {0.65f, 0.5f, -0.65f};
constexpr float kGuideGroundProbe = 100.0f;
// Entities of this id kind are the places a guide may wait at.
constexpr uint32_t kGuideInterestIdKind = 16;
// Flags a guide holds while it runs.
constexpr uint32_t kGuideEntityFlag = 0x4000000u;
constexpr uint32_t kGuidePlacementFlag = 0x4000u;
constexpr uint32_t kGuideWalkerFlag = 0x100000u;
constexpr uint32_t kGuideWalkerCrossing = 0x4000000u;
// The voice type a guide registers with (no calls).
constexpr int32_t kGuideVoiceType = 2;

class AIChip_Navi : public AIChipMinimalBase {
public:
    static constexpr uint16_t kKind = 7;
    // The translator's form: a talk id, the walk mode and the speed; keeps its place 0, checks ahead, icon.
    void BeginFromTalk(int32_t talkId, int32_t walkMode, float speed);
    void Begin(Entity* destination, int32_t walkMode, float speed, int32_t keepPlace, int32_t checkAhead,
               int32_t showIcon);
    int32_t Update() override;
    void Exit() override;

    otl::weak_ref<Entity> m_player;
    otl::weak_ref<Entity> m_destination;
    float m_pauseDistance2 = 0.0f;
    float m_resumeDistance2 = 0.0f;
    AIChipHandle m_walk;
    AIChipHandle m_idle;
    AIChipHandle m_mapIcon;
    int32_t m_placedAtInterest = 0;
    otl::weak_ref<Entity> m_interest;
    int32_t m_walkToEntity = 0;
    int32_t m_aheadCountdown = 0;
    int32_t m_checkPlayerAhead = 0;
    float m_speed = 0.0f;
    int32_t m_showIcon = 0;
    uint32_t m_pathGroupId = 0;
    int32_t m_paused = 0;
    int32_t m_slot = -1;
    int32_t m_set = 0;

private:
    void StartWalk();
    void PlaceBesidePlayer(Entity* player);
    void PlaceAtInterest();
};

class AIChip_HaveBag : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindHaveBag;
    void Begin();
    int32_t Update() override;
    otl::weak_ref<Entity> m_link;
};

class AIChip_NaviHaveBag : public AIChipMinimalBase {
public:
    static constexpr uint16_t kKind = 38;
    void Begin(int32_t talkId, int32_t walkMode, float speed);
    int32_t Update() override;
    Entity* m_destination = nullptr;
    int32_t m_walkMode = 0;
    float m_speed = 0.0f;
    int32_t m_further = 0;
    int32_t m_set = 0;
};

// The walk a guide starts toward its destination; null uses the walking chips (to-entity or move).
struct GuideChipHooks {
    AIChip* (*createWalk)(AIChip_Navi* guide) = nullptr;
};
GuideChipHooks& GetGuideChipHooks();

AIChip* CreateAIChipHaveBag();
