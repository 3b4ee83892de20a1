// The 2-D draw actions. CActionDraw2D (id 115) puts the frame's 2-D work into the scene passes: the
// background layouts before the 3-D passes, the foreground layouts, screen fade and system overlay after
// them, the debug text lines, and the screen saver that dims the screen after 15 minutes without a reset.
// CActionDraw2dDepth (id 44) keeps one empty node in the 2-D-with-depth pass.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/scene/draw_node.h"

constexpr int32_t kDraw2DActionId = 115;
constexpr int32_t kDraw2dDepthActionId = 44;

constexpr uint32_t kDraw2DSortPassMask = 0x1000;      // pass 12
constexpr uint32_t kDraw2DBackgroundPassMask = 0x1;   // pass 0
constexpr uint32_t kDraw2DForegroundPassMask = 0x400000;  // pass 22
constexpr uint32_t kDraw2dDepthPassMask = 0x200000;   // pass 21
constexpr float kDraw2DScreenWidth = 1280.0f;
constexpr float kDraw2DScreenHeight = 720.0f;

// Screen saver: 15 minutes of 60-Hz frames, then a black quad rising to its ceiling.
constexpr uint32_t kScreenSaverFrames = 54000;
constexpr uint32_t kScreenSaverAlphaCeiling = 176;
constexpr uint32_t kScreenSaverPriority = 0x3000;
constexpr int32_t kScreenSaverExemptMissionTypes[] = {101, 102, 103, 104, 108, 128, 129, 131, 142, 1000};

// The dimming alpha for a counter value: -1 while no quad is drawn (up to 15 minutes), else 0..176.
int32_t ScreenSaverAlpha(uint32_t counter);

class CActionDraw2D : public CActionBase {
public:
    CActionDraw2D(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionDraw2D() override;
    // The foreground 2-D (pass 22, first of this action's nodes there).
    void Draw() override;
    void CreateDrawNode() override;

    // One run of the screen-saver pass: reset or count, then the quad once the counter is past 15 minutes.
    void StepScreenSaver();

    uint32_t m_screenSaverCounter = 0;  // 60-Hz frames; stays at its ceiling instead of wrapping
};

class CActionDraw2dDepth : public CActionBase {
public:
    using CActionBase::CActionBase;
    ~CActionDraw2dDepth() override;
    void Draw() override {}
    void CreateDrawNode() override;
};

// The action's nodes (each draws only while it has an owner).
class CDrawSort : public CDrawBase {
public:
    using CDrawBase::CDrawBase;
    void Draw() override {}
};
class CDrawBGFlush2D : public CDrawBase {
public:
    using CDrawBase::CDrawBase;
    void Draw() override;
};
class CDrawAfter2D : public CDrawBase {
public:
    using CDrawBase::CDrawBase;
    void Draw() override;
};
class CDrawScreenSaver : public CDrawBase {
public:
    using CDrawBase::CDrawBase;
    void Draw() override;
};
