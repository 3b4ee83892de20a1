// The fighters' plain records: the state numbers and state flags, the status record that holds a fighter's
// health, the input record and a queued hit.
#pragma once

#include <cstdint>

class Fighter;

constexpr int32_t kFighterStateCount = 26;
constexpr int32_t kFighterStateNone = 26;
constexpr uint8_t kNoSlot = 255;
constexpr uint32_t kFighterEntityKind = 54;
constexpr uint32_t kInputHistoryEntries = 60;
constexpr uint16_t kDamageTotalCap = 50000;
constexpr int32_t kStateLoopPassLimit = 10;

// Fighter states (0..25; 26 none).
enum FighterState : int32_t {
    kStateNeutral = 0,
    kStateRun = 1,
    kStateAttack = 2,
    kStateDamage = 3,
    kStateDown = 4,
    kStateStep = 5,
    kStateGetUp = 6,
    kStateStance = 7,
    kStatePickUp = 8,
    kStateStyleChange = 14,
    kStateHeatAction = 15,
    kStateHeatPartner = 16,
    kStateFall = 13,
    kStateWait = 22,
    kStateSpecial = 23,
    kStateScripted = 24,
    kStateGrabAttempt = 25,
};

// stateFlags bits.
constexpr uint32_t kStateFlagNew = 1u << 31;
constexpr uint32_t kStateFlagDead = 1u << 30;
constexpr uint32_t kStateFlagReenter = 1u << 28;
constexpr uint32_t kStateFlagKnockOutAtZero = 1u << 27;
constexpr uint32_t kStateFlagRedraw = 1u << 25;
constexpr uint32_t kStateFlagDeferred23 = 1u << 23;
constexpr uint32_t kStateFlagLeaving = 1u << 22;
constexpr uint32_t kStateFlagGrab19 = 1u << 19;
constexpr uint32_t kStateFlagGrab18 = 1u << 18;
constexpr uint32_t kStateFlagKillRequest = 1u << 17;
constexpr uint32_t kStateFlagFrozen = 1u << 16;
constexpr uint32_t kStateFlagKnockedOut = 1u << 15;
constexpr uint32_t kStateFlagMovesetReset = 1u << 14;
constexpr uint32_t kStateFlagTalkEmotion = 1u << 12;
constexpr uint32_t kStateFlagSentToNeutral = 1u << 11;
constexpr uint32_t kStateFlagPlacementRestored = 1u << 7;
constexpr uint32_t kStateFlagChasingAtSetup = 1u << 4;
constexpr uint32_t kStateFlagCarriedRelease = 1u << 3;
constexpr uint32_t kStateFlagSceneEnd = 1u << 1;

// The status record (176 bytes) that holds a fighter's health; the protagonist's lives in the game data.
struct FighterStatusRecord {
    uint8_t protagonist = 0;
    uint8_t pad1 = 0;
    uint16_t hp = 0;
    uint16_t maxHp = 0;
    uint16_t pad6 = 0;
    float heat = 0.0f;
    float maxHeat = 0.0f;
    uint32_t statusWord = 0;
    uint16_t meter = 0;  // 0..1,000
    uint16_t heatStocks = 0;
    uint16_t chaseStamina = 0;
    uint16_t chaseStaminaMax = 0;
    uint8_t rest[148] = {};

    // Clears the record and gives it `baseHp` of health and of chase gauge.
    void Reset(uint16_t baseHp);
};
static_assert(sizeof(FighterStatusRecord) == 176);

// One entry of the input record and of its history: stick magnitude, relative and absolute stick angle,
// pressed and held command bits.
struct FighterInputRecord {
    float stick = 0.0f;
    uint16_t relativeAngle = 0;
    uint16_t absoluteAngle = 0;
    uint16_t pressed = 0;
    uint16_t held = 0;
};
static_assert(sizeof(FighterInputRecord) == 12);

// A hit that the next state step applies (Fighter::QueueHit).
struct FighterQueuedHit {
    Fighter* attacker = nullptr;
    uint16_t damage = 0;
    uint16_t kind = 0;
    float power = 0.0f;
    float point[4] = {};
};
