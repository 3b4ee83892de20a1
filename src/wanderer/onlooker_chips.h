// The onlookers of street fights: AIChip_Audience stands at a battle-area wall, keeps a distance from the
// fight that grows with how far apart the fighters are, backs off when it comes near, approaches when it
// moves away, faces the player and flinches at danger; AIChip_FixedAudience is a placed onlooker that stands
// still, faces the player and flinches; AIChip_DynamicCrowd walks to its place in a dynamic crowd spot's
// ring, faces the centre and plays rows of watching gestures. The helpers below are shared with the
// battle-wall and battle-escape chips.
#pragma once

#include <cstdint>

#include "src/wanderer/chip_geometry.h"
#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"

class AimNavigator;
class AIChip_AimAtPos;
class CommuWall;
class DynamicCrowdSpot;
class Human;
class TeamSubjectBase;

constexpr uint16_t kAIChipKindAudienceOnlooker = 68;
constexpr uint16_t kAIChipKindFixedAudience = 59;
constexpr uint16_t kAIChipKindDynamicCrowdOnlooker = 144;

// Walker flags the onlookers use.
constexpr uint32_t kOnlookerWalkerSettled = 0x10000;
constexpr uint32_t kOnlookerWalkerHoldsProp = 0x1000000;
constexpr uint32_t kOnlookerWalkerCarries = 0x800000;
constexpr uint32_t kOnlookerWalkerNoPhone = 0x400000;
// The placement flag that marks a human held by an onlooker chip.
constexpr uint32_t kOnlookerPlacementWatching = 0x4000;

// Action-set entries.
constexpr int32_t kOnlookerEntryIdle = 60;
constexpr int32_t kOnlookerEntryStand = 95;
constexpr int32_t kOnlookerEntryFlinch = 57;
constexpr int32_t kOnlookerEntryStepBack = 342;
constexpr int32_t kOnlookerEntryHurry = 184;
constexpr int32_t kOnlookerGestureEnd = 377;
constexpr int32_t kOnlookerFlinchVariants = 5;

// Distances.
constexpr float kOnlookerLookRange = 3.0f;
constexpr float kOnlookerDangerRange = 6.0f;
constexpr float kOnlookerHomeFar = 3.0f;
constexpr float kOnlookerHomeNear = 1.0f;
constexpr float kOnlookerBackOffMargin = 0.5f;
constexpr float kOnlookerPushRadius = 0.6f;
constexpr float kOnlookerBoxShowRange = 5.0f;
constexpr int32_t kOnlookerSettleFrames = 151;
constexpr float kOnlookerFadeStep = 0.02f;
constexpr uint32_t kOnlookerCrowdingMask = 128;

// ---- shared helpers

// Queues the motion of an action-set entry; the command id, -1 when the set lacks it.
int32_t OnlookerQueueEntry(Human* human, int32_t entry);
// The human motion reports that its motion may be left (end bits 0xC000).
bool OnlookerMotionMayBeLeft(Human* human);
// Which of n cower variants to play: x mod n, and when that is 2 a second draw keeps 2 only when odd, else a
// third draw's lowest bit decides (2 comes up 1 time in 6 with three variants).
int32_t OnlookerPickCowerIndex(int32_t n);
// The audience's flinch (AIChip_Audience::PlayFlinch), for the wall chips that cower the same way.
void OnlookerPlayFlinch(Human* human);
// Turns the human straight toward the player (nothing without one).
void OnlookerFacePlayer(Human* human);
// Sets the human's fade: the enable byte and the value (1.0 fully visible).
void OnlookerSetFade(Human* human, float alpha);
// The look chip aimed at an entity (the look keeps to the range, 0 for none).
AIChip* OnlookerMakeLook(Entity* target, float within);
// The turn chip toward a point in a turning style.
AIChip* OnlookerMakeTurnToPoint(Human* human, const EntityVec4& point, int32_t style);
// A point walk: arrival radius, walk values A and B, the two navigator flags; the navigator may be null.
AIChip_AimAtPos* OnlookerMakeWalk(const EntityVec4& point, float radius, int32_t walkValueA, int32_t walkValueB,
                                  uint8_t shortcuts, uint8_t noFinalLineTest, AimNavigator* navigator);
// A path node of radius 0.5 at the point, registered as "PathNode" (a walk target of its own).
Entity* OnlookerCreateNode(const EntityVec4& point);
// Takes a node out of the registry's active list and deletes it.
void OnlookerDeleteNode(Entity* node);
// Sets up a placed chip of these kinds from its data command; false for other kinds.
bool OnlookerBeginFromCommand(int32_t command, AIChip* chip, const void* block);

class AIChip_Audience : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindAudienceOnlooker;
    static AIChip_Audience* Create() { return CreateAIChipOfKind<AIChip_Audience>(kKind); }
    // The set-up of callers that hand a four-float position: a fully visible onlooker at that wall.
    static void Setup(AIChip_Audience* chip, const float* position, uint32_t wallId) {
        if (chip != nullptr) chip->Begin(EntityVec4{position[0], position[1], position[2], position[3]}, int32_t(wallId), 1.0f);
    }
    // Joins the wall team and prepares the walk home; the owner fades in from alpha.
    void Begin(const EntityVec4& home, int32_t wallId, float alpha);
    // A chip thrown away without its exit still gives back its wall membership, node and navigator.
    ~AIChip_Audience() override { ReleaseHeld(); }
    void Exit() override;
    int32_t Update() override;
    void OnTeamEvent(TeamSubjectBase* team);

    // The fight's centre and the three radii for this evaluation.
    void ComputeFightCentre();
    void ComputeRadii();
    // A duel's fight radius is half the difference of the onlooker's distances to the two fighters, when
    // that is within the larger distance from the centre.
    void AdjustRadiusForDuel(Entity* const* fighters, float largest);
    // Plays one of the flinch (cower) motions of entry 57, or the entry itself when the set holds none.
    static void PlayFlinch(Human* human);
    // The player stands within 6.0 and either raises his guard (part 18 in state 2) or a flagged object lies
    // close to the human.
    static bool IsDangerNear(Human* human);
    void ComputeGeometry() {
        ComputeFightCentre();
        ComputeRadii();
    }
    // Switches the motion collision off while the owner is squeezed against collision of mask 128.
    void CheckCrowding();
    void UpdateProp();

    EntityVec4 m_home;
    AIChipHandle m_walkHandle;
    AIChipHandle m_turnHandle;
    AIChipHandle m_stepHandle;
    EntityVec4 m_fightCentre;
    float m_fightRadius = 0;
    int32_t m_wallId = 0;
    CommuWall* m_wallObserver = nullptr;
    int32_t m_backing = 0;
    AimNavigator* m_navigator = nullptr;
    otl::weak_ref<Entity> m_homeNode;
    float m_alpha = 0;
    int32_t m_settleFrames = 1;
    float m_innerRadius = 0;
    float m_walkStopRadius = 0;
    float m_outerRadius = 0;
    float m_extraDistance = 0;

private:
    void ReleaseHeld();
    void StartWalkHome(bool toNode);
    int32_t AfterWalkTurn(uint32_t turnState, uint32_t idleState);
};

class AIChip_FixedAudience : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindFixedAudience;
    void Begin(int32_t reactToPlayer);
    int32_t Update() override;

    EntityVec4 m_home;
    AIChipHandle m_walkHandle;
    AIChipHandle m_turnHandle;
    int32_t m_reactToPlayer = 0;
    int32_t m_holdGround = 0;
};

// The prison stage, where fixed onlookers keep their ground collision while idle.
constexpr int32_t kOnlookerPrisonStageKind = 77;

class AIChip_DynamicCrowd : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindDynamicCrowdOnlooker;
    void Begin(const EntityVec4& place, const EntityVec4& lookPoint, DynamicCrowdSpot* spot);
    ~AIChip_DynamicCrowd() override { ForgetSpot(); }
    void Exit() override;
    int32_t Update() override;
    // The spot is being destroyed.
    void OnSpotGone();

    EntityVec4 m_place;
    EntityVec4 m_lookPoint;
    int32_t m_stopped = 0;
    int32_t m_row = 0;
    int32_t m_gestureIndex = 0;
    int32_t m_propOut = 0;
    DynamicCrowdSpot* m_spot = nullptr;

private:
    // Takes this chip off the spot's list while the spot lives.
    void ForgetSpot();
};

// The gesture rows of the crowd onlookers: action-set entries, each row ended by 377.
constexpr int32_t kOnlookerGestureRows = 7;
constexpr int32_t kOnlookerGestureRowLength = 4;
extern const int32_t kOnlookerGestures[kOnlookerGestureRows][kOnlookerGestureRowLength];
// The phone a crowd onlooker takes out, by its draw's carry category.
const char* OnlookerPhoneModel(int32_t carryCategory);

AIChip* CreateAIChipAudience();
AIChip* CreateAIChipDynamicCrowd();
