// Small chips that adjust something about their owner while they run and put it back when they end: a
// partial-body motion played once or kept looping, the play rate of the walking motion, two display
// settings, the owner's talk module during a conversation, and one scenario flag set, cleared or toggled.
#pragma once

#include <cstdint>

#include "src/wanderer/ai_chip.h"

class TalkModule;

constexpr uint32_t kWalkerPartsMotionOnce = 0x10;
constexpr uint32_t kWalkerAutoShoes = 0x2000000;
constexpr int32_t kStepControlWalkEntry = 341;
constexpr int32_t kStepControlOtherEntry = 184;

class AIChip_PartsMotion : public AIChip {
public:
    static constexpr uint16_t kKind = 147;
    void Begin(int32_t motion, int32_t value, int32_t playOnce);
    void Exit() override;
    int32_t Update() override;
    int32_t m_partsMotion = 0;
    int32_t m_partsValue = 0;
    int32_t m_playOnce = 0;
    int32_t m_seenPlaying = 0;
    int32_t m_loopFlag = 1;
};

class AIChip_MotionStepControl : public AIChip {
public:
    static constexpr uint16_t kKind = 76;
    void BeginForSetEntry(int32_t entry, float rate);
    void BeginForMotion(int32_t motion, float rate);
    void Exit() override;
    int32_t Update() override;
    int32_t m_matchSecondLayer = 0;
    int32_t m_stepMotion = 0;
    float m_playRate = 1.0f;
};

class AIChip_AutoShoes : public AIChip {
public:
    static constexpr uint16_t kKind = 130;
    void Begin();
    void Exit() override;
    int32_t Update() override;
    int32_t m_savedFlag = 0;
    int32_t m_savedValue = 0;
};

class AIChip_Talk : public AIChip {
public:
    static constexpr uint16_t kKind = 9;
    void Begin();
    void Exit() override;
    int32_t Update() override;
    TalkModule* m_talkModule = nullptr;
};

class AIChip_SetScenarioState : public AIChip {
public:
    static constexpr uint16_t kKind = 8;
    void Begin(int32_t group, int32_t bit, int32_t value);
    int32_t Update() override;
    int32_t m_flagGroup = 0;
    int32_t m_flagBit = 0;
    int32_t m_flagValue = 0;
};

AIChip* CreateAIChipPartsMotion();
AIChip* CreateAIChipMotionStepControl();
AIChip* CreateAIChipAutoShoes();
