// Chips that change how the owner's body is shown or moves without walking it: fading in and out, falling
// until it lands, and carrying it between two points along a motion such as a vault or a jump, bent to fit.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/react_body.h"

constexpr uint16_t kAIChipKindFall = 28;
constexpr uint16_t kAIChipKindPathEdgeAction = 98;
constexpr uint32_t kWalkerFading = 0x4;
constexpr uint32_t kWalkerEdgeAction = 0x4000000;
constexpr uint32_t kWalkerEdgeActionB = 0x2000;
constexpr float kEdgeActionPlayRate = 1.3f;

class AIChip_FadeIn : public AIChip {
public:
    static constexpr uint16_t kKind = 139;
    void Begin(float step, int32_t steps);
    void Exit() override;
    int32_t Update() override;
    float m_alpha = 0;
    float m_alphaStep = 0;
    int32_t m_stepsLeft = 0;
};

class AIChip_FadeOut : public AIChip {
public:
    static constexpr uint16_t kKind = 79;
    void Begin(float step, int32_t hideWhenDone);
    void Exit() override;
    int32_t Update() override;
    float m_alpha = 0;
    float m_alphaStep = 0;
    int32_t m_hideWhenDone = 0;
};

class AIChip_Fall : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindFall;
    void Begin();
    void Exit() override;
    int32_t Update() override;
    ReactCollisionRecord m_savedCollision{0, 0.35f, 0xFFFF, 7, 0};
};

class AIChip_PathEdgeAction : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindPathEdgeAction;
    // The owner's action-set motion for the entry (the chip ends at once when the set lacks it).
    void Begin(int32_t entry, const EntityVec4& from, const EntityVec4& to, float peakHeight);
    void BeginMotion(int32_t motion, const EntityVec4& from, const EntityVec4& to, float peakHeight);
    void Exit() override;
    int32_t Update() override;

    int32_t m_actionMotion = -1;
    EntityVec4 m_fromPoint;
    EntityVec4 m_toPoint;
    int32_t m_segmentHeading = 0;
    float m_motionLength = 0;
    float m_elapsed = 0;
    float m_rootTravel = 0;
    EntityVec4 m_correction;
    float m_peakHeight = 0;
    float m_startRootHeight = 0;
    float m_maxRootHeight = 0;
    float m_startHeight = 0;
};

AIChip* CreateAIChipPathEdgeAction();
