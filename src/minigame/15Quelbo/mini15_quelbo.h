// The quiz game (action id 266): a thin action around the quiz match, which it keeps in the quiz's
// global slot and forwards its update, draws and readiness to.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"

constexpr int32_t kQuelboActionId = 266;
constexpr uint32_t kQuelbo3DPassMask = 0x400;
constexpr uint32_t kQuelbo2DPassMask = 0x400000;

class CActionMini15Quelbo final : public CActionMinigame {
public:
    CActionMini15Quelbo(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini15Quelbo() override;

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;
    bool IsReady() override;

    uint32_t savedPingPong = 0;  // the render targets' ping-pong request before the quiz
};
