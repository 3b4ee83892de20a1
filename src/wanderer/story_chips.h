// The chips of single story characters: the drifting balloon (AIChip_Balloon), the member of a human wall
// who shoves the player back (AIChip_AttackWaller), the chapter-1 companion who walks hand in hand with the
// player (AIChip_CHA01Tamsel) and the chapter-6 guide who changes its manner near police officers
// (AIChip_Cha06KorvNavi).
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip_kinds.h"

class AimNavigator;
class Human;
class PathEdge;
class PathFindingNavigator;
struct NavigatorEdgeCallback;

// Balloon: the arrival radius of its drift, the wobble and the hover.
constexpr float kBalloonArrival = 0.3f;
constexpr float kBalloonDriftTurn = 0.05f;
constexpr float kBalloonWobble = 0.02f;
constexpr float kBalloonHoverTurn = 2.0f;
constexpr float kBalloonHoverX = 0.002f;
constexpr float kBalloonHoverY = 0.001f;
constexpr float kBalloonHoverZ = 0.002f;

// Attack waller: stand and shove motions by variant, the reach and the pause between shoves.
constexpr int32_t kAttackWallerStand[2] = {255, 189};
constexpr int32_t kAttackWallerShove = 618;
constexpr float kAttackWallerReach2 = 0.35f;
constexpr int32_t kAttackWallerCooldown = 60;
constexpr uint32_t kAttackWallerPlayerBlocked = 8;

// Chapter-6 guide: the police model, the search radius and the distance bands to the player.
constexpr const char* kKorvNaviPoliceModel = "c_em_k_police_03";
constexpr float kKorvNaviPoliceRadius = 10.0f;
constexpr float kKorvNaviNear2 = 36.0f;
constexpr float kKorvNaviMid2 = 225.0f;
constexpr uint32_t kKorvNaviEntityFlag = 0x4000000u;
// The owner's placement flag (its second flag word) the guide raises when the police have gone and it leads
// calmly again.
constexpr uint32_t kKorvNaviCalmPlacementFlag = 0x4000u;

// Adventure escape: the flags it clears at set-up and raises at the goal, the motions it plays.
constexpr int32_t kAdvEscapeStartFlag = 293;
constexpr int32_t kAdvEscapeGoalFlag = 294;
constexpr float kAdvEscapeGoalRange = 2.0f;
constexpr int32_t kAdvEscapeIdleEntry = 95;
constexpr int32_t kAdvEscapeVaultEntry = 96;
constexpr int32_t kAdvEscapeLandEntry = 62;
constexpr uint32_t kPathEdgeActionFlag = 0x01000000u;
// The escape's walk: arrival radius, sight distance and speed of the walk to the goal.
constexpr float kAdvEscapeWalkArrival = 2.0f;
constexpr float kAdvEscapeWalkSight = 10.0f;
constexpr float kAdvEscapeWalkSpeed = 3.0f;
// The action value of an edge: this word of its placement payload (0 without a record or beyond it).
constexpr size_t kPathEdgePayloadActionValue = 0x2C;
int32_t PathEdgeActionValue(const PathEdge* edge);

// Runs off to a goal entity, vaulting the action edges on the way, and raises a story flag at the goal.
class AIChip_AdvActEscape : public AIChipMinimalBase {
public:
    static constexpr uint16_t kKind = 13;
    ~AIChip_AdvActEscape() override;
    void Begin(float speedValue, int32_t goalId);
    int32_t Update() override;
    void Exit() override;
    // The navigator entered an edge: its derived flags, its action value and the positions of its ends.
    void OnPathEdge(uint32_t edgeFlags, int32_t actionValue, const EntityVec4& endA, const EntityVec4& endB);
    // The navigator's edge callback: reads the edge and hands it to the overload above.
    void OnPathEdge(PathEdge* edge);
    // The walk's navigator (owned; the walk child borrows it) and the edge callback registered in it.
    AimNavigator* m_navigator = nullptr;
    NavigatorEdgeCallback* m_edgeBody = nullptr;
    AIChipHandle m_range;
    // Set while m_range names a range watch started for the current goal: only its end means arrival.
    uint8_t m_rangeStarted = 0;
    AIChipHandle m_walk;
    float m_spring[5] = {};
    float m_speedValue = 0.0f;
    int32_t m_goalId = 0;
    EntityVec4 m_vaultFrom;
    EntityVec4 m_vaultTo;
    int32_t m_vaultAction = 0;
    int32_t m_edgeSeen = 0;
    int32_t m_set = 0;

private:
    void StartChase();
};

class AIChip_Balloon : public AIChipMinimalBase {
public:
    static constexpr uint16_t kKind = 30;
    ~AIChip_Balloon() override;
    void Begin(int32_t talkId, float speedValue);
    int32_t Update() override;
    void Exit() override;
    // Leads the drift along the path graph (straight at the goal where no path group exists); owned.
    PathFindingNavigator* m_navigator = nullptr;
    EntityVec4 m_position;
    EntityVec4 m_goal;
    float m_angle = 0.0f;
    float m_speed = 0.0f;
    int32_t m_set = 0;
};

class AIChip_AttackWaller : public AIChip {
public:
    static constexpr uint16_t kKind = 60;
    void Begin();
    int32_t Update() override;
    // The player stands in front of the waller and may be shoved (starts the 60-step pause).
    bool CheckContact();
    int32_t m_cooldown = 0;
    int32_t m_variant = 0;
    int32_t m_savedMotion = 0;
    int32_t m_set = 0;
};

class AIChip_CHA01Tamsel : public AIChip {
public:
    static constexpr uint16_t kKind = 48;
    void Begin() {}
    int32_t Update() override;
};

class AIChip_Cha06KorvNavi : public AIChipMinimalBase {
public:
    static constexpr uint16_t kKind = 35;
    void Begin(int32_t talkId, int32_t value, float naviValue);
    int32_t Update() override;
    // Police officers within 10.0 of the guide (ground plane).
    int32_t FindPoliceNear();
    otl::weak_ref<Entity> m_destination;
    otl::weak_ref<Entity> m_player;
    float m_naviValue = 0.0f;
    AIChipHandle m_guide;
    int32_t m_policeNear = 0;
    int32_t m_distanceBand = 0;
    int32_t m_set = 0;

private:
    void StartGuide(int32_t mode);
};

// The player takes the owner by the hand (pair_chips.cpp).
AIChip* CreateTiedHandsWithPlayer(Entity* player, Human* owner);

// What these chips need of fighters and models that is not built yet.
AIChip* CreateInRangeChild(Entity* target, float distance);
// The escape's vault over an action edge: the edge-action chip with the action-set entry, the two points and
// the edge's action value as its peak height.
AIChip* CreateEscapeEdgeActionChild(int32_t entry, const EntityVec4& from, const EntityVec4& to, int32_t action);
// The player's touch hit from a position and his mode word (his fighter state), as the onlookers see them.
void StoryPushPlayerBack(const EntityVec4& from);
uint32_t StoryPlayerModeWord();
// The model a human wears: the name held in its draw's model key (lower-case, at most 30 characters; null for
// a human without a model). The text stays valid until the next call on the same thread.
const char* StoryModelName(Human* human);
// Queues a motion by its id and gives the command id (-1 when nothing was queued); the state of a command
// (0 queued, 1 running, 2 and above over, -1 unknown).
int32_t StoryQueueMotion(Human* human, int32_t motion);
int32_t StoryCommandState(Human* human, int32_t command);
struct StoryCharacterHooks {
    // The player reacts to a shove from a position.
    void (*pushPlayerBack)(const EntityVec4& from) = StoryPushPlayerBack;
    // The player's mode word (8: the waller leaves him alone).
    uint32_t (*playerModeWord)() = StoryPlayerModeWord;
    // The model a human wears.
    const char* (*modelName)(Human* human) = StoryModelName;
    // The tied-hands child of the chapter-1 companion (player, owner, 1); null makes none.
    AIChip* (*createTiedHands)(Entity* player, Human* owner) = CreateTiedHandsWithPlayer;
    // The escape's children: the range watch (ends within a distance of the goal), the walk to a point at a
    // speed, and the edge action (entry, from, to, action value). Null: the escape measures the range
    // itself, makes no walk and vaults with no edge action.
    AIChip* (*createInRange)(Entity* goal, float range) = CreateInRangeChild;
    AIChip* (*createWalkToPoint)(const EntityVec4& point, float speed) = nullptr;
    AIChip* (*createEdgeAction)(int32_t entry, const EntityVec4& from, const EntityVec4& to,
                                int32_t action) = CreateEscapeEdgeActionChild;
    // The waller's motions: queued as commands it follows until they have left the queue.
    int32_t (*queueMotion)(Human* human, int32_t motion) = StoryQueueMotion;
    int32_t (*commandState)(Human* human, int32_t command) = StoryCommandState;
};
StoryCharacterHooks& GetStoryCharacterHooks();
