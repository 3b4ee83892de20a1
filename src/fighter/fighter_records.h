// The fighters' plain records: the state numbers and state flags, the status record that holds a fighter's
// health, the input record and a queued hit.
#pragma once

#include <cstddef>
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

// The status record (176 bytes) that holds a fighter's health, heat and meter. It has the layout of the
// protagonist records of the game data: a non-player fighter keeps one of its own, and the player's fighter
// works on the game data's record of the protagonist being played (CProtagonistRecord), so what the fighter
// spends and what shops, talks and level-ups give meet in one place and are saved with the game. The
// fighter's own values (heat stocks, chase gauge, status bits) sit in bytes the record leaves free.
struct FighterStatusRecord {
    uint32_t version = 0;
    uint8_t index = 0;  // protagonist index
    uint8_t pad5 = 0;
    union {  // the fighters call it hp, the game data health
        uint16_t hp = 0;
        uint16_t health;
    };
    union {
        uint16_t maxHp = 0;
        uint16_t maxHealth;
    };
    uint16_t pad10 = 0;
    float heat = 0.0f;
    float maxHeat = 0.0f;
    uint32_t heatBonusBits = 0;  // bits 0-4
    uint8_t level = 0;
    uint8_t pad25[3] = {};
    uint32_t experience = 0;
    uint32_t levelExperience = 0;
    uint16_t meter = 0;  // 0..1,000
    uint8_t byte38 = 0;
    uint8_t byte39 = 0;
    uint8_t pad40[4] = {};
    uint8_t abilityPoints = 0;
    uint8_t pad45[3] = {};
    // The fighter's own values.
    uint32_t statusWord = 0;
    uint16_t heatStocks = 0;
    uint16_t chaseStamina = 0;
    uint16_t chaseStaminaMax = 0;
    uint16_t defeatedEnemies = 0;  // the protagonist's knock-outs
    uint8_t rest[116] = {};

    // Clears the record and gives it `baseHp` of health and of chase gauge.
    void Reset(uint16_t baseHp);
};
static_assert(sizeof(FighterStatusRecord) == 176);
static_assert(offsetof(FighterStatusRecord, hp) == 6 && offsetof(FighterStatusRecord, maxHp) == 8);
static_assert(offsetof(FighterStatusRecord, heat) == 12 && offsetof(FighterStatusRecord, heatBonusBits) == 20);
static_assert(offsetof(FighterStatusRecord, level) == 24 && offsetof(FighterStatusRecord, meter) == 36);
static_assert(offsetof(FighterStatusRecord, abilityPoints) == 44 && offsetof(FighterStatusRecord, statusWord) == 48);

// One entry of the input record and of its history: stick magnitude, relative and absolute stick angle,
// pressed and held command bits.
struct FighterInputRecord {
    float stickMagnitude = 0.0f;
    uint16_t stickAngle = 0;
    uint16_t stickHeading = 0;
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
