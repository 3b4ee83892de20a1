// Chips that keep a human standing or let time pass: random idle gestures, the placeholder idle behind a
// walk, the chip that does nothing, and the timed wait. (The idle chip itself, kind 0, is declared with the
// chip kinds; its steps live beside these.)
#pragma once

#include <cstdint>

#include "src/wanderer/ai_chip.h"

// The action-set entry of the standing idle.
constexpr int32_t kIdleStandEntry = 95;
// Distances (squared) at which an idling human loses and gets back its motion collision.
constexpr float kIdleCollisionOffSquared = 36.0f;
constexpr float kIdleCollisionOnSquared = 16.0f;
// The motion module's idle parameter: a held walker, a motion that asks for the middle value, the rest.
constexpr float kIdleParameterHeld = 0.45f;
constexpr float kIdleParameterMiddle = 0.35f;
constexpr float kIdleParameterLow = 0.15f;
// Walker flag that raises the idle parameter; the second-word bit that keeps the module's bit 31 clear;
// the second-word bit that keeps an idling conversation partner from looking at the player.
constexpr uint32_t kIdleWalkerHeld = 0x400000u;
constexpr uint32_t kIdlePlacementNoModuleBit = 0x1000u;
constexpr uint32_t kIdlePlacementNoLook = 0x1000000u;
// Motion property flags the idle reads.
constexpr uint32_t kIdlePropertyMiddle = 0x10u;
constexpr uint32_t kIdlePropertyKeepMotionFlag = 0x20u;
// The human-motion flag the idle sets when neither the club nor the karaoke game runs.
constexpr uint32_t kIdleHumanMotionFlag = 0x10u;
// The club-management and karaoke actions.
constexpr int32_t kIdleCabaretActionId = 143;
constexpr int32_t kIdleKaraokeActionId = 256;

// Idle gestures, one after the other from a fixed list of action-set entries (the short list for interest
// chips); an entry the owner's set lacks plays nothing.
class AIChip_RandomIdle : public AIChip {
public:
    static constexpr uint16_t kKind = 123;
    static constexpr int32_t kFullList[12] = {322, 315, 301, 287, 291, 287, 262, 257, 267, 278, 305, 306};
    static constexpr int32_t kShortList[4] = {322, 315, 287, 267};
    void UseShortList() { m_shortList = 1; }
    void UseFullList() { m_shortList = 0; }
    int32_t Update() override;
    int32_t m_shortList = 0;
};

// "DummyIdle": waits behind a walk; when nothing else follows it settles the owner on the ground and idles.
class AIChip_DummyIdle : public AIChip {
public:
    static constexpr uint16_t kKind = 47;
    int32_t Update() override;
};

// "Empty": runs forever doing nothing (kind 62).
class AIChip_Empty : public AIChip {
public:
    static constexpr uint16_t kKind = 62;
    int32_t Update() override { return kAIChipRunning; }
};

// "Wait": idles for a number of seconds (about 60 x s + 1 steps).
class AIChip_Wait : public AIChip {
public:
    static constexpr uint16_t kKind = 55;
    // The standing idle of the action set for the time.
    void Begin(float seconds);
    // The motion the motion-set file gives for the name.
    void BeginWithMotionName(float seconds, const char* motionName);
    // A motion by id (0: the action set's own idle).
    void BeginWithMotion(float seconds, int32_t motion);
    int32_t Update() override;
    int32_t m_waitMotion = 0;
    float m_framesLeft = 0.0f;
};

AIChip* CreateAIChipRandomIdle();
