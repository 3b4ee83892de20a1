// The quiz game (action id 266): a thin action around the quiz match, which it keeps in the quiz's
// global slot and forwards its update, draws and readiness to.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"
#include "src/scene/draw_node.h"

namespace mng_quelbo {

// The quiz's 3-D and 2-D draw nodes: each draws the running match's booths or screens, nothing without one.
class CDraw3D final : public CDrawBase {
public:
    using CDrawBase::CDrawBase;
    void Draw() override;
};

class CDraw2D final : public CDrawBase {
public:
    using CDrawBase::CDrawBase;
    void Draw() override;
};

}  // namespace mng_quelbo

constexpr int32_t kQuelboActionId = 266;
constexpr uint32_t kQuelbo3DPassMask = 0x400;
constexpr uint32_t kQuelbo2DPassMask = 0x400000;

class CActionMini15Quelbo final : public CActionMinigame {
public:
    CActionMini15Quelbo(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini15Quelbo() override;

    void Update() override;
    void CreateDrawNode() override;
    bool IsReady() override;

    uint32_t savedPingPong = 0;  // the render targets' ping-pong request before the quiz
};
