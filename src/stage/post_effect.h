// The post-effect action (id 43): in scene pass 20 it copies the finished image into the other ping-pong
// half when a capture was asked for, draws the screen-effect manager's effects and runs the particle
// manager's post pass.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kPostEffectActionId = 43;
constexpr uint32_t kPostEffectPassMask = 0x100000;  // pass 20
// Game modes in which nothing of the post pass is drawn.
constexpr uint32_t kPostEffectQuietModes = 0x41818;

class CActionPostEffect : public CActionBase {
public:
    using CActionBase::CActionBase;
    ~CActionPostEffect() override;
    void Draw() override;
    void CreateDrawNode() override;

    // The next draw copies target 40 into 41 first.
    void RequestCapture() { m_captureRequested = 1; }
    uint8_t m_captureRequested = 0;
};
