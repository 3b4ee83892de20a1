// The chaser manager of a running chase: coordinates the chaser controls every frame. It ranks the chasers
// by their path distance to their targets and hands each its order, lets only the nearest three run in the
// crowded chase scenes, freezes the chasers' input during heat actions, reacts to a chaser knocked down by
// the finishing move 8006 and applies the scenario's one-shot commands to the group. The long-chase manager
// (scene kinds 14 and 31) also picks three lead pursuers.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/collision/shape_records.h"

class Human;

constexpr int32_t kChaseKnockDownFrames = 180;
constexpr int32_t kChaseLeadSlots = 3;
constexpr uint32_t kChaseRankEntries = 32;

class CChaserManager {
public:
    CChaserManager() = default;
    CChaserManager(const CChaserManager&) = delete;
    CChaserManager& operator=(const CChaserManager&) = delete;
    virtual ~CChaserManager() = default;
    virtual void Update();

    // A slot outside the 32 fighter slots is refused.
    void SetKnockedDownSlot(int32_t slot) {
        if (slot >= 0 && slot < int32_t(kChaseRankEntries)) knockedDownSlot = slot;
    }

    uint32_t updates = 0;
    uint32_t frames = 0;
    int32_t knockedDownSlot = -1;
    int32_t startCountdown = 0;
};

class CChaserManagerLong03 final : public CChaserManager {
public:
    void Update() override;
    // 0, 1 or 2 when the fighter of the slot holds that lead slot, else 3.
    int32_t GetLeadIndex(int32_t slot) const;

    int32_t leads[kChaseLeadSlots] = {-1, -1, -1};
};

// A long-chase manager in scene kinds 14 and 31, else the plain one (heap category 2).
CChaserManager* CreateChaserManager();
// The chaser manager of the running chase, null without one.
CChaserManager* GetChaserManager();

// True when the control of a live fighter reports the edge id as its mode value.
bool IsPathEdgeBusy(uint32_t edgeId);

// The humans near a point; the list is emptied at every collect, so a human is never listed twice.
struct ChaseHumanList {
    std::vector<Human*> items;
};
ChaseHumanList* CollectNearbyHumans(ChaseHumanList* owner, const ct::vec4& centre, float radius, uint8_t filter);

class CChaseProjectManager;
// The entity id of the chase path group of the project's path section, 0 without one.
uint32_t ChaseProjectPathGroupId(CChaseProjectManager* project);
// The chase path group the chase project names for the chaser of a fighter slot, 0 when its record names
// none or the id it names is no chase path group.
uint32_t ChaseChaserGraphId(uint8_t fighterSlot);
