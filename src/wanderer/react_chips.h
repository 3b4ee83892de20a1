// The reaction chips: a passer-by bumped by a fighter (AIChip_Collide), hit by a thrown or swung world
// object (AIChip_ReactToAttack) or stepping aside from something coming close (AIChip_Dodge). They are
// pushed over the walker's chips, play a reaction chosen by the strength and side of the impact, let a
// knocked-down walker get up and turn, and restore the walker's motion, collision and list when they end.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/react_body.h"

constexpr uint16_t kAIChipKindCollide = 92;
constexpr uint16_t kAIChipKindDodge = 100;
constexpr uint16_t kAIChipKindReactToAttack = 151;

// Reaction motions, as action-set entries, by strength (rows 0-5) and side index (columns 0-3); row 0 is
// never chosen.
inline constexpr int32_t kReactMotionTable[6][4] = {
    {377, 377, 377, 377}, {363, 371, 375, 367}, {364, 372, 376, 368},
    {362, 370, 374, 366}, {361, 369, 373, 365}, {118, 128, 129, 119},
};
// Pad vibration pattern by strength when the player bumps.
inline constexpr int32_t kReactVibrationPattern[6] = {0, 0, 0, 3, 6, 0};
// Get-up motions (action-set entries) after a knock-down: [lying as side 0-1 / 2-3][get-up, small turn,
// left turn, right turn].
inline constexpr int32_t kReactGetUpTable[2][4] = {{124, 125, 126, 127}, {120, 121, 122, 123}};
constexpr int32_t kReactGlareMotion = 257;
constexpr int32_t kReactStandMotion = 95;
constexpr int32_t kReactLeftDodge = 357;
constexpr int32_t kReactRightDodge = 359;
constexpr int32_t kReactRestoreStanding = 12;
constexpr uint16_t kReactCollisionGroup = 0xE000;
constexpr int32_t kReactTurnStep = 728;
constexpr int32_t kReactTurnBackDone = 1280;
constexpr uint32_t kWalkerReactionImmune = 0x20000;

// The side index 3 - q of an impact: q is the quarter turn in which the push arrives.
int32_t ReactSideIndex(int32_t impactHeading, int32_t ownerHeading);
// The get-up row's motion for the turn still needed (signed 16-bit): 1 within a quarter turn, 2 more to the
// left, 3 more otherwise.
int32_t ReactTurnColumn(int32_t turnNeeded);

class AIChip_Collide : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindCollide;
    void Begin(Entity* bumper, float pushDistance, int32_t strength, int32_t byWorldObject);
    void Exit() override;
    int32_t Update() override;
    // Whether the fighter's last 10 units of approach touch the owner's circle; the contact vector (from
    // the owner) when they do.
    bool FindContact(Entity* fighter, EntityVec4* contact) const;

    int32_t m_savedMotion = 0;
    otl::weak_ref<Entity> m_bumper;
    float m_pushDistance = 0;
    int32_t m_strength = 0;
    int32_t m_strengthUsed = 0;
    int32_t m_byWorldObject = 0;
    int32_t m_impactHeading = 0;
    int32_t m_sideIndex = 0;
    int32_t m_bumperHadFastGait = 0;
    EntityVec4 m_startPoint;
    int32_t m_chipListWasBusy = 0;
    int32_t m_getUpCommand = -1;
    int32_t m_turnCommand = -1;
};

class AIChip_ReactToAttack : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindReactToAttack;
    void Begin(Entity* attacker, float pushDistance, int32_t strength, int32_t returnAfter);
    void Exit() override;
    int32_t Update() override;

    ReactCollisionRecord m_savedCollision;
    int32_t m_savedMotion = 0;
    otl::weak_ref<Entity> m_attacker;
    float m_pushDistance = 0;
    int32_t m_strength = 0;
    int32_t m_strengthUsed = 0;
    int32_t m_returnAfter = 0;
    int32_t m_impactHeading = 0;
    int32_t m_sideIndex = 0;
    EntityVec4 m_startPoint;
    int32_t m_startHeading = 0;
    int32_t m_collisionWasOff = 0;
    int32_t m_chipListWasBusy = 0;
    AIChipHandle m_walkHandle;
    int32_t m_getUpCommand = -1;
    int32_t m_turnCommand = -1;
};

class AIChip_Dodge : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindDodge;
    void Begin(Entity* cause, int32_t left);
    void Exit() override;
    int32_t Update() override;

    otl::weak_ref<Entity> m_cause;
    int32_t m_dodgeMotion = kReactRightDodge;
    int32_t m_restoreMotion = 0;
    int32_t m_chipListWasBusy = 0;
};

AIChip* CreateAIChipCollide();
AIChip* CreateAIChipReactToAttack();
AIChip* CreateAIChipDodge();
