// Path walking: AIChip_WalkOnPath walks its owner over the pedestrian path graph under a wandering
// navigator, steering through a smoothed heading, keeping the owner in the corridor of its edge and now and
// then letting it say an ambient line; it ends only by fading its owner out when a conversation's cut area
// holds a walker. AIChip_DamageWalkOnPath is the limping form of the same walk.
#pragma once

#include <cstdint>

#include "src/wanderer/chip_geometry.h"
#include "src/entity/entity.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/chase_turn_spring.h"
#include "src/wanderer/navigator.h"
#include "src/wanderer/wanderer.h"

constexpr uint16_t kAIChipKindWalkOnPath = 1;
constexpr uint16_t kAIChipKindDamageWalkOnPath = 41;

// Walker flags the walk reads or writes.
constexpr uint32_t kWalkerCorridorHeld = 0x1000;
constexpr uint32_t kWalkerOnSpareEdge = 0x8000000;
constexpr uint32_t kWalkerChaseHeld = 0x40000000;
// Bit 0x2000 of the second flag word: keep the owner in its edge's corridor.
constexpr uint32_t kWalkerKeepInCorridor = 0x2000;

constexpr float kWalkPathStiffness = 0.28125f;
constexpr float kWalkPathRunStiffness = 0.5f;
constexpr float kWalkPathDamping = 0.75f;
constexpr float kWalkPathRunSpeed = 2.0f;
constexpr int32_t kWalkPathStandMotion = 95;
constexpr int32_t kWalkPathTurnLimit = 0x4000;
constexpr uint8_t kWalkPathStopLimit = 15;
constexpr int32_t kWalkPathAmbientLine = 19;
constexpr float kWalkPathFadeStep = 0.1f;
constexpr float kWalkPathStandingShare = 0.01f;

class AIChip_WalkOnPath;

// The walk's entry in its navigator's suspend callbacks.
struct WalkPathSuspendBody final : NavigatorEdgeCallback {
    explicit WalkPathSuspendBody(AIChip_WalkOnPath* chip) : m_chip(chip) {}
    void Invoke(PathEdge* edge) override;
    AIChip_WalkOnPath* m_chip;
};

class AIChip_WalkOnPath : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindWalkOnPath;
    // The set-up of the wandering chip: its navigator, the lateral offset, the start edge and a speed.
    void Begin(WanderingNavigator* navigator, float lateralOffset, PathEdge* start, float speedFactor);
    // The set-up of the data command and other chips: a navigator of its own unless one is given; a
    // speed other than 0 replaces the drawn one.
    void BeginInGroup(uint32_t pathGroupId, WanderingNavigator* navigator, float lateralOffset, PathEdge* start,
                      float speedFactor);
    // A walk dropped before its exit ran still lets go of its navigator.
    ~AIChip_WalkOnPath() override;
    void Exit() override;
    int32_t Update() override;
    // The navigator was suspended on the edge (an area cut, or its undoing): start over from a new edge.
    void OnNavigatorSuspended(PathEdge* edge);
    // A chip pushed over the walk ended: after a dodge or an interest the heading is read again.
    void OnResume(AIChip* ended);

    PathRef<PathEdge> m_startEdge;
    WanderingNavigator* m_navigator = nullptr;
    float m_speedFactor = 1.0f;
    uint32_t m_pathGroupId = 0;
    float m_speed = 0.0f;
    TurnSpring m_heading{0, 0, 0, kWalkPathStiffness, kWalkPathDamping};
    int32_t m_ownsNavigator = 0;
    int32_t m_chipListWasBusy = 0;
    int32_t m_noStartEdge = 0;
    int32_t m_inCallback = 0;
    int32_t m_resyncHeading = 0;
    AIChipHandle m_fade;
    int32_t m_stepCount = 0;
    int32_t m_ambientLineStep = 0;
    uint32_t m_avoidPartnerId = 0;
    EntityVec4 m_avoidPassPoint;
    int32_t m_avoidRightOfWay = 0;
    uint8_t m_stopCount = 0;
    // Kept beside the walk's own fields: whether a set-up ran and the callback body.
    int32_t m_begun = 0;
    WalkPathSuspendBody* m_suspendBody = nullptr;

private:
    bool InCutAreaStrict() const;
    bool ConversationHolds() const;
    void StartFade();
    int32_t Walk();
};

class AIChip_DamageWalkOnPath : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindDamageWalkOnPath;
    void Begin(uint32_t pathGroupId) { m_pathGroupId = pathGroupId; }
    int32_t Update() override;
    uint32_t m_pathGroupId = 0;
};

// Unlinks a callback body from a navigator's list and deletes it (nothing when it is not listed).
void WalkRemoveNavigatorCallback(NavigatorEdgeCallback*& head, NavigatorEdgeCallback* body);

AIChip* CreateAIChipWalkOnPath();
AIChip* CreateAIChipDamageWalkOnPath();
