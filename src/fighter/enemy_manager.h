// EnemyManager: the group-combat coordinator that the fighter manager owns and steps every frame. It ranks the
// enemies, decides how many may attack and how many encircle, hands out points on a ring around the centre
// fighter (the player, or a kind-177 ally), keeps enemies that stand too close apart, gives allies their
// opponents and turns situation changes into event bits, all by writing orders, phases, actions, timers,
// targets and goals into each fighter's EnemyControl.
#pragma once

#include <cstdint>

#include "src/action/action_fighter_manager.h"

class Fighter;

constexpr int32_t kEnemyRingPoints = 12;
constexpr int32_t kEnemyGuardPoints = 5;

class EnemyManager {
public:
    explicit EnemyManager(CActionFighterManager* manager);
    virtual ~EnemyManager() = default;
    EnemyManager(const EnemyManager&) = delete;
    EnemyManager& operator=(const EnemyManager&) = delete;

    // Battle start: limits, counters, events and point owners back to their start values.
    void Reset();
    void ResetForBattle() { Reset(); }
    // The per-frame step.
    void UpdateGroupCombat();
    // Copies the control's live group target into the enemy's chosen target (both -1 otherwise).
    void ValidateTarget(Fighter* f);
    CActionFighterManager* GetManager() const { return fighterManager; }

    // The parts of the step, over a fighter list (slot and key pairs) and the masks they consume.
    uint32_t ScoreOpponents(FighterDistanceEntry* list, int32_t count);
    void AssignPoints(const FighterDistanceEntry* list, int32_t count, uint32_t candidates, int32_t limit,
                      int32_t centreSlot, float (*points)[4], int8_t* owners, int32_t pointCount);
    void RankOpponents(const FighterDistanceEntry* list, int32_t count, uint32_t mask, uint32_t ready);
    void OrderAllies(const FighterDistanceEntry* list, int32_t count, uint32_t ready);
    void UpdatePhases(const FighterDistanceEntry* list, int32_t count, uint32_t mask, uint32_t ready);
    void UpdateActions(const FighterDistanceEntry* list, int32_t count, uint32_t mask, uint32_t ready);

    // Fields, in order.
    CActionFighterManager* fighterManager;
    int32_t groupMode = 0;
    int32_t battleFrames = 0;
    uint32_t activeOpponents = 0;
    uint32_t activeAllies = 0;
    uint32_t guardMask = 0;
    uint32_t readyMask = 0;
    int8_t bossSlot = -1;
    uint8_t attackerLimit = 2;
    uint8_t encircleLimit = 4;
    uint8_t opponentCount = 0;
    uint8_t namedCount = 0;
    uint8_t armedCount = 0;
    uint8_t specialCount = 0;
    int32_t centreHeldKind = 0;
    uint32_t pendingEvents = 0;
    uint32_t groupEvents = 0;
    uint8_t slotBytes[32] = {};
    uint32_t neighbourMasks[32] = {};
    float ringPoints[kEnemyRingPoints][4] = {};
    float ringCentre[4] = {};
    int8_t ringOwners[kEnemyRingPoints] = {};
    float guardPoints[kEnemyGuardPoints][4] = {};
    float bossPosition[4] = {};
    int8_t guardOwners[kEnemyGuardPoints] = {};
    float separationSteps[32][4] = {};
    // This frame's counts (the step's working values; the rank step reads them).
    int32_t attackCount = 0;
    int32_t encircleCount = 0;
    int32_t centreSlot = -1;
    int32_t ringCount = 0;
    // Whether the last roll call ran in mode 5: only then does a missing boss end the mode (the installer
    // that sets it runs before its boss was ever counted).
    bool guardedRollCall = false;
    // The number of times the step ran (for the fighter manager's own tests).
    uint32_t m_steps = 0;
    uint32_t m_resets = 0;
};

// Other code posts group events by storing a word into the live fighter manager's enemy manager (a later
// store replaces an earlier one): a moveset refresh posts bit 16, an applied hit bit 24, a shot bit 25.
constexpr uint32_t kEnemyEventMovesetRefreshed = 1u << 16;
constexpr uint32_t kEnemyEventHitApplied = 1u << 24;
constexpr uint32_t kEnemyEventShot = 1u << 25;  // a fighter fired a shot
void PostEnemyGroupEvents(uint32_t word);
