// Pair walking and hand holding: AIChip_WanderingMaster leads a pair of passers-by over the path graph,
// AIChip_PairSlave follows it at a fixed offset, both playing paired gestures and walking on alone when the
// other one hides; AIChip_TiedHands joins the hands of two humans walking side by side (a couple, or a
// story character and the player) through the arm solvers of their motions.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/navigator.h"

class Human;
class PathEdge;

// Walker flag of the two members of a walking pair.
constexpr uint32_t kWalkerPaired = 0x40000;

constexpr uint16_t kAIChipKindTiedHands = 85;

// Joins the manager's watching list for the chip's life (remembering whether it was there already) and
// goes back to the list it came from at the end.
struct PairListStay {
    void Enter(Human* owner);
    void Leave(Human* owner);
    int32_t chipListWasBusy = 0;
};

class AIChip_WanderingMaster : public AIChip {
public:
    static constexpr uint16_t kKind = 154;
    // A paired walk with the gesture pair (motion A, motion B).
    void Begin(float lateralOffset, PathEdge* startEdge, int32_t motionA, int32_t motionB, Human* partner);
    // A walk with random gestures (motion B); the walker is not marked paired.
    void BeginRandomGesture(float lateralOffset, PathEdge* startEdge, int32_t motionB, Human* partner);
    void Exit() override;
    // Resume point 218: walking beside the partner.
    int32_t Update() override;

    int32_t m_pairMotionA = 0;
    int32_t m_pairMotionB = 0;
    otl::weak_ref<Entity> m_partner;
    float m_lateralOffset = 0;
    // Weak: the walk may restart long after the spawn, when the edge can be gone (then the walk starts
    // from the nearest edge).
    PathRef<PathEdge> m_startEdge;
    AIChipHandle m_walk;
    AIChipHandle m_gesture;
    PairListStay m_list;
    int32_t m_randomGesture = 0;

private:
    void StartWalk(int32_t noLookAround);
};

class AIChip_PairSlave : public AIChip {
public:
    static constexpr uint16_t kKind = 146;
    void BeginRandomGesture(Human* master, const EntityVec4& offset, int32_t motionB);
    void BeginPartsGesture(Human* master, int32_t motionA, const EntityVec4& offset, int32_t motionB);
    void Exit() override;
    // Resume point 234: following the master.
    int32_t Update() override;

    otl::weak_ref<Entity> m_master;
    int32_t m_pairMotionA = 0;
    int32_t m_pairMotionB = 0;
    AIChipHandle m_gesture;
    EntityVec4 m_followOffset;
    PairListStay m_list;
    int32_t m_randomGesture = 0;

private:
    void Follow(Human* master, const EntityVec4& offset);
};

// handFlags bits.
constexpr uint32_t kTiedHandsJoined = 1;
constexpr uint32_t kTiedHandsChildAndAdult = 2;
constexpr uint32_t kTiedHandsGesture = 4;
constexpr int32_t kTiedHandsGestureMotion = 1517;
constexpr uint32_t kTiedHandsFirstBone = 28;
constexpr uint32_t kTiedHandsSecondBone = 51;
constexpr uint32_t kTiedHandsPlayerHandBone = 49;

class AIChip_TiedHands : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindTiedHands;
    // Drops both references, the second first.
    ~AIChip_TiedHands() override;
    void Begin(Human* first, Human* second, int32_t withPlayer);
    void Exit() override;
    // Resume points 108 (after the first delay) and 279 (each step); the chip never ends by itself.
    int32_t Update() override;

    // Whether the two humans are close and aligned enough to hold hands.
    bool MayJoin(Human* first, Human* second) const;

    uint32_t m_handFlags = 0;
    float m_handHeight = 0;
    otl::weak_ref<Entity> m_firstHuman;
    otl::weak_ref<Entity> m_secondHuman;
    EntityVec4 m_firstHand;
    EntityVec4 m_secondHand;
    float m_reachSquared = 0;
    float m_reach = 0;
    int32_t m_lookSteps = 0;
    float m_handWeight = 0;
    int32_t m_withPlayer = 0;
    // The two spring records of the chip's creation (current, target, velocity, stiffness, damping, limit).
    float m_springs[2][6] = {{0, 0, 0, 0.03125f, 0.5f, 0.9375f}, {0, 0, 0, 0.03125f, 0.5f, 0.9375f}};

private:
    void Step(Human* first, Human* second);
};

AIChip* CreateAIChipTiedHands();
// The tied-hands child the scenario chips start: (first, second, with player).
AIChip* CreateTiedHandsChip(Human* first, Human* second, int32_t withPlayer);
// The stalker's hand in the player's (walker first, no player flag) and the story companion's (the player
// first, with the player flag).
AIChip* CreateTiedHandsWithWalker(Entity* player, Human* walker);
AIChip* CreateTiedHandsWithPlayer(Entity* player, Human* owner);
