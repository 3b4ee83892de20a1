// The everyday behaviour of a passer-by: AIChip_Wandering owns a wandering navigator, walks through an
// AIChip_WalkOnPath child, hands the walker to an AIChip_Crosswalk child at crosswalk edges and keeps it
// inside its edge; AIChip_WalkerLookAt now and then turns the walker's head to someone near or a point
// ahead. The small variants (drunk walk, paired motion, walking up to the player, stepping off a wall, one
// motion's wait) are in wander_variants.h.
#pragma once

#include <cstdint>

#include "src/wanderer/path_graph.h"

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/navigator.h"

constexpr uint16_t kAIChipKindWandering = 3;
constexpr uint16_t kAIChipKindWalkerLookAt = 160;

// Walker flags of these chips.
constexpr uint32_t kWalkerLookStyleA = 0x4000;  // looks at a candidate or a point ahead (mailing when crossing)
constexpr uint32_t kWalkerLookStyleB = 0x8000;  // (phoning when crossing)
constexpr uint32_t kWalkerCrossing = 0x4000000;
// Navigator flags: skip crosswalk edges, and crossing (edges without room are taken).
constexpr uint32_t kNavigatorSkipCrosswalks = kNavigatorAvoidFlagged;
constexpr uint32_t kNavigatorCrossing = kNavigatorAcceptFull;
// Record flags of an edge: a crosswalk, and a corridor the walker is kept inside.
constexpr uint32_t kPathRecordCrosswalk = kPathRecordAvoided;

constexpr float kWanderStartSearch = 100.0f;
constexpr float kWanderLateralSpread = 0.8f;
constexpr float kWanderFixedSpeed = 0.8f;
constexpr float kWanderCrosswalkClearance = 5.0f;
constexpr float kWanderEdgeStep = 0.03f;
constexpr float kWanderEdgeMargin = 0.25f;
constexpr float kWanderLookAhead = 200.0f;
constexpr int32_t kWanderLookLimit = 180;

class AIChip_Wandering;

// The wandering chip's entry in its navigator's edge-entered callbacks.
struct WanderEdgeBody final : NavigatorEdgeCallback {
    explicit WanderEdgeBody(AIChip_Wandering* chip) : m_chip(chip) {}
    void Invoke(PathEdge* edge) override;
    AIChip_Wandering* m_chip;
};

class AIChip_Wandering : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindWandering;
    void Begin(float lateralOffset, PathEdge* start, int32_t avoidCrosswalks, int32_t staggering, int32_t fixedSpeed,
               int32_t noLookAround);
    // A random lateral offset within 0.8 of the centre line, the nearest edge and no flags.
    void BeginWithRandomOffset();
    // A chip dropped before its exit ran still deletes its navigator.
    ~AIChip_Wandering() override { delete m_navigator; }
    void Exit() override;
    int32_t Update() override;
    void OnPathEdge(PathEdge* edge);
    // Moves a walker that left its corridor edge back toward it, a little each step.
    void KeepInsideEdge();

    WanderingNavigator* m_navigator = nullptr;  // owned
    float m_lateralOffset = 0;
    PathRef<PathEdge> m_start;
    int32_t m_crosswalkAhead = 0;
    int32_t m_leavingCrosswalk = 0;
    int32_t m_staggering = 0;
    int32_t m_fixedSpeed = 0;
    AIChipHandle m_crosswalk;
    EntityVec4 m_crosswalkExit;
    int32_t m_noLookAround = 0;
    AIChipHandle m_walk;
    WanderEdgeBody* m_edgeBody = nullptr;

private:
    int32_t WaitOnEdge();
};

class AIChip_WalkerLookAt : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindWalkerLookAt;
    void Reset() {
        m_timer = 0;
        m_cooldown = 0;
    }
    void SetTarget(Entity* entity) {
        m_useGivenTarget = 1;
        m_givenTarget.reset(entity);
    }
    int32_t Update() override;

    int32_t m_timer = 0;
    AIChipHandle m_look;
    int32_t m_cooldown = 0;
    int32_t m_useGivenTarget = 0;
    otl::weak_ref<Entity> m_givenTarget;

private:
    // Rolls until a look starts or a roll fails; true when a look started.
    bool Roll();
};

AIChip* CreateAIChipWandering();
AIChip* CreateAIChipWalkerLookAt();
