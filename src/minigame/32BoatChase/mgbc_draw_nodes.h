// The boat chase's draw nodes, one per scene pass the chase draws in; each calls its pass's callback of the
// game action. Minimal for now (boat-chase draw nodes): no sort keys or depths are set.
#pragma once

#include <cstdint>

#include "src/minigame/32BoatChase/mgbc_game.h"
#include "src/scene/draw_node.h"

template <void (CActionMgBcGame::*Callback)(), uint32_t PassMask>
class CDrawMgBcNode : public CDrawBase {
public:
    explicit CDrawMgBcNode(CActionMgBcGame* owner) : CDrawBase(owner, nullptr, PassMask, 1), m_game(owner) {}
    void Draw() override { (m_game->*Callback)(); }
    static constexpr uint32_t kPassMask = PassMask;

private:
    CActionMgBcGame* m_game;
};

using CDrawMgBcClipSetup = CDrawMgBcNode<&CActionMgBcGame::DrawClipSetup, 0x2>;
using CDrawMgBcShadowmapLayer0 = CDrawMgBcNode<&CActionMgBcGame::DrawShadowLayer0, 0x4>;
using CDrawMgBcShadowmapLayer1 = CDrawMgBcNode<&CActionMgBcGame::DrawShadowLayer1, 0x8>;
using CDrawMgBcShadowmapBrightnessOpaque = CDrawMgBcNode<&CActionMgBcGame::DrawShadowBrightness, 0x10>;
using CDrawMgBcOpaque = CDrawMgBcNode<&CActionMgBcGame::DrawOpaque, 0x400>;
using CDrawMgBcSort = CDrawMgBcNode<&CActionMgBcGame::DrawSorted, 0x1000>;
using CDrawMgBc2D = CDrawMgBcNode<&CActionMgBcGame::Draw2D, 0x400000>;
