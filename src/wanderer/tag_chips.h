// The chips of the survival tag game's hunters: AIChip_TagHunter patrols toward its assigned entity while
// searching for the player, chases once it saw him, freezes while the game freezes the hunters and
// celebrates a catch; AIChip_TagSearch, AIChip_TagSafetyCheck, AIChip_TagFreeze and AIChip_TagHeadSign are
// its sensing and status children.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/entity/entity.h"
#include "src/fighter/spring_float.h"
#include "src/otl/trackable.h"
#include "src/ptc/ptc_instance.h"
#include "src/wanderer/ai_chip.h"

class AimNavigator;
class Human;
class PathEdge;
struct NavigatorEdgeCallback;

constexpr uint16_t kAIChipKindTagWatch = 131;
constexpr uint16_t kAIChipKindTagChase = 132;
constexpr uint16_t kAIChipKindTagSearch = 133;
constexpr uint16_t kAIChipKindTagLookOut = 134;
constexpr uint16_t kAIChipKindTagHeadSign = 135;
constexpr uint16_t kAIChipKindTagFreeze = 136;
constexpr uint16_t kAIChipKindTagSafetyCheck = 142;

// Sight tests of the hunters run from the hunter's eye to the player's head, against collision group 4.
constexpr float kTagEyeLift = 1.5f;
constexpr float kTagHeadLift = 1.75f;
constexpr uint32_t kTagSightGroup = 4;
// A player this near is found whatever the hunter sees.
constexpr float kTagFoundDistance = 5.0f;
constexpr float kTagSightDistance = 30.0f;
constexpr int32_t kTagViewHalfAngle = 12744;  // just over 70 degrees
constexpr uint32_t kTagStuckSteps = 600;
constexpr float kTagStuckNear = 0.5f;
constexpr float kTagStuckFar = 1.5f;
constexpr float kTagStuckPlayerFar = 100.0f;
// Particle effects of the head signs, by sign index.
constexpr uint32_t kTagHeadSignEffects[] = {8, 9};
constexpr uint32_t kTagHeadSignCue = 196637;  // sheet 3, cue 29
constexpr float kTagHeadSignRise = 0.4f;
constexpr int32_t kTagHeadSignBone = 13;  // the head
constexpr uint32_t kTagMapIcon = 15;
constexpr int32_t kTagMapHeadingSource = 72;
constexpr int32_t kTagHunterPatrolGroup = 0x7000000;

// Hunter state bits.
constexpr uint32_t kTagHunterSpotted = 1u << 1;
constexpr uint32_t kTagHunterCaught = 1u << 2;
constexpr uint32_t kTagHunterSentHome = 1u << 4;
// The walker's crossing flag that a hunter keeps set.
constexpr uint32_t kTagHunterWalkerFlag = 0x4000000u;

// Team events of the hunters' team.
constexpr int32_t kTagEventShowIcon = 0;
constexpr int32_t kTagEventLeave = 1;
constexpr int32_t kTagEventCaught = 2;

// Seams the hunters see the world through. The line of sight answers 1 when nothing of group 4 lies
// between the two points; the head heading is the 16-bit heading the hunter's head looks along.
AIChip* CreateLookAtChild(Entity* target);
AIChip* CreateTurnToHeadingChild(int32_t heading);
// The hunter's first look solver aimed at a point and let go, through the chip body.
void TagBodyAimLook(Human* hunter, const EntityVec4& point);
void TagBodyReleaseLook(Human* hunter);
struct TagChipHooks {
    int32_t (*lineOfSightClear)(const EntityVec4& eye, const EntityVec4& head) = nullptr;
    int32_t (*headHeading)(Human* hunter) = nullptr;
    // Makes the chase child for a hunter index; null makes the hunters' own chase.
    AIChip* (*createChase)(int32_t hunterIndex) = nullptr;
    // The chase's dash at the player and the watch's look at him. A null dash dashes with the to-entity
    // chip; a null look makes no look.
    AIChip* (*createDash)(Entity* player) = nullptr;
    AIChip* (*createLook)(Entity* player) = CreateLookAtChild;
    // Makes the walk toward the patrol target; null uses the to-entity walk.
    AIChip* (*createPatrolWalk)(Entity* target) = nullptr;
    // The hunter's first look solver: aim at a point, let go.
    void (*aimLook)(Human* hunter, const EntityVec4& point) = TagBodyAimLook;
    void (*releaseLook)(Human* hunter) = TagBodyReleaseLook;
    // Makes the turn to a 16-bit heading pushed over the look-out; null turns the hunter at once.
    AIChip* (*createTurn)(int32_t heading) = CreateTurnToHeadingChild;
};
TagChipHooks& GetTagChipHooks();

// The player is in plain sight of the hunter (the hooks' test, or the collision world's line test).
int32_t TagLineOfSightClear(Human* hunter, const EntityVec4& playerPosition);

class AIChip_TagSearch : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindTagSearch;
    void Begin();
    int32_t Update() override;
    int32_t m_found = 0;
    int32_t m_facing = 0;
    int32_t m_lineResult = 0;
    int32_t m_visible = 0;
    EntityVec4 m_eye;
    EntityVec4 m_head;
};

class AIChip_TagSafetyCheck : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindTagSafetyCheck;
    void Begin();
    int32_t Update() override;
    EntityVec4 m_anchorNear;
    EntityVec4 m_anchorFar;
    uint32_t m_nearSteps = 0;
    uint32_t m_farSteps = 0;
};

// Scans 60 degrees to one side and the other, turns half a turn and scans both sides again.
class AIChip_TagLookOut : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindTagLookOut;
    void Begin();
    int32_t Update() override;
    void Exit() override;
    int32_t m_turnHeading = 0;
    EntityVec4 m_eye;
    EntityVec4 m_forward;
    EntityVec4 m_sidePlus;
    EntityVec4 m_sideMinus;
    EntityVec4 m_head;
    int32_t m_aimDone = 0;
    uint32_t m_scans = 0;

private:
    void SetUp();
    // Aims at a side point; true once the head is within 16 degrees of it.
    bool AimAtSide(bool plus);
};

class AIChip_TagFreeze : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindTagFreeze;
    void Begin(int32_t showIcon);
    int32_t Update() override;
    CActionBase* m_tagAction = nullptr;
    AIChipHandle m_icon;
    int32_t m_showIcon = 0;
};

class AIChip_TagHeadSign : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindTagHeadSign;
    // Spawns the effect of a sign index (0 or 1); another index shows no sign.
    void Begin(int32_t signIndex);
    int32_t Update() override;
    // Takes the sign away with the chip.
    void Exit() override;
    PtcLink m_sign;
};

// Keeps sight of the player during a chase and writes where it last saw him; ends when the sight is lost.
class AIChip_TagWatch : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindTagWatch;
    void Begin(EntityVec4* lastSeenOut);
    int32_t Update() override;
    AIChipHandle m_look;
    int32_t m_watching = 0;
    EntityVec4* m_lastSeenOut = nullptr;
    EntityVec4 m_eye;
    EntityVec4 m_head;
};

// Dashes at the player while he is in sight, walks to where he was last seen, then to the search point,
// and gives up when that walk ends without seeing him again.
class AIChip_TagChase : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindTagChase;
    static constexpr int32_t kChaseActionSet = 51;
    void Begin(int32_t hunterIndex);
    void BeginNoIndex() { Begin(-1); }
    ~AIChip_TagChase() override;
    int32_t Update() override;
    void Exit() override;
    // The navigator's edge callback; the chase needs nothing of the edges it walks.
    void OnPathEdge(PathEdge*) {}
    AIChipHandle m_watch;
    AIChipHandle m_move;
    AIChipHandle m_headSign;
    AIChipHandle m_aura;
    otl::weak_ref<Entity> m_player;
    SpringFloat m_speed;
    int32_t m_seenAgain = 0;
    int32_t m_hunterIndex = -1;
    EntityVec4 m_lastSeen;
    EntityVec4 m_eye;
    EntityVec4 m_head;
    // The dash's navigator (owned; the dash borrows it) and the edge callback registered in it.
    AimNavigator* m_navigator = nullptr;
    NavigatorEdgeCallback* m_edgeBody = nullptr;

private:
    void Dash();
    // Walks to a point with the point-walking chip, at the chase's walking speed.
    void WalkTo(const EntityVec4& point);
    void StepSpeed();
    // Gives up: the chase's own signs go with it.
    int32_t GiveUp();
};

class CommuHunter;

class AIChip_TagHunter : public AIChip {
public:
    static constexpr uint16_t kKind = 45;
    enum Handle { eChase, eWalk, eSearch, eSafety, eLookOut, eMapIcon, eHandles };
    void Begin();
    // A hunter thrown away without its exit still leaves its team.
    ~AIChip_TagHunter() override { LeaveHunterTeam(); }
    int32_t Update() override;
    void Exit() override;
    void ShowOnMap();
    void HideFromMap();
    // An event of the hunters' team: its event word and the word after it (the catching hunter's index).
    void OnTeamEvent(int32_t event, int32_t catcherIndex);

    AIChipHandle m_handles[eHandles];
    int32_t m_hunterIndex = -1;
    otl::weak_ref<Entity> m_patrolTarget;
    int32_t m_inTeam = 0;
    CommuHunter* m_hunterObserver = nullptr;  // the membership of the oldest hunters' team, while in it
    uint32_t m_hunterState = 0;
    EntityVec4 m_home;
    int32_t m_begun = 0;

private:
    void StartPatrol();
    void StartIconChild();
    void StopChasing();
    void LeaveHunterTeam();
};

AIChip* CreateAIChipTagSearch();
AIChip* CreateAIChipTagWatch();
AIChip* CreateAIChipTagChase();
AIChip* CreateAIChipTagLookOut();
AIChip* CreateAIChipTagHeadSign();
AIChip* CreateAIChipTagFreeze();
AIChip* CreateAIChipTagSafetyCheck();
