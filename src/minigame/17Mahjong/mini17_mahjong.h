// The mahjong game (action id 268) as the action table creates it: the action only drives the one mahjong
// visit, whose state lives in its own record and the table record.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"
#include "src/scene/draw_node.h"

constexpr int32_t kMini17MahjongActionId = 268;

class CActionMini17Mahjong final : public CActionMinigame {
public:
    CActionMini17Mahjong(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini17Mahjong() override;

    int32_t QueryPauseMode() override;
    void PostUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;
    // The opaque scene pass: the stage overlay, the portraits and the tiles.
    void DrawOpaque();
};

// The opaque-pass node: its draw goes to the owner's DrawOpaque.
class CActionMini17MahjongDrawOpaque final : public CDrawBase {
public:
    using CDrawBase::CDrawBase;
    void Draw() override;
};
