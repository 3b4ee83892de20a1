// The boat chase's draw nodes, one per scene pass the chase draws in. Each finds the chase's game action by
// its id when its pass runs (not through its owner, which may be gone) and calls that pass's callback.
#pragma once

#include <cstdint>

#include "src/minigame/32BoatChase/mgbc_game.h"
#include "src/scene/draw_node.h"

constexpr int32_t kBcOpaqueSortKey = 7;
constexpr float kBcSortedDepth = 1000000.0f;

template <void (CActionMgBcGame::*Callback)(), uint32_t PassMask>
class CDrawMgBcNode : public CDrawBase {
public:
    explicit CDrawMgBcNode(CActionMgBcGame* owner) : CDrawBase(owner, nullptr, PassMask, 1) {}
    void Draw() override {
        if (g_pActionManager == nullptr) return;
        if (auto* game = dynamic_cast<CActionMgBcGame*>(GetActionById(kActionIdMgBcGame))) (game->*Callback)();
    }
    static constexpr uint32_t kPassMask = PassMask;
};

using CDrawMgBcClipSetup = CDrawMgBcNode<&CActionMgBcGame::DrawClipSetup, 0x2>;
using CDrawMgBcShadowmapLayer0 = CDrawMgBcNode<&CActionMgBcGame::DrawShadowLayer0, 0x4>;
using CDrawMgBcShadowmapLayer1 = CDrawMgBcNode<&CActionMgBcGame::DrawShadowLayer1, 0x8>;
using CDrawMgBcShadowmapBrightnessOpaque = CDrawMgBcNode<&CActionMgBcGame::DrawShadowBrightness, 0x10>;
using CDrawMgBc2D = CDrawMgBcNode<&CActionMgBcGame::Draw2D, 0x400000>;

class CDrawMgBcOpaque : public CDrawMgBcNode<&CActionMgBcGame::DrawOpaque, 0x400> {
public:
    explicit CDrawMgBcOpaque(CActionMgBcGame* owner) : CDrawMgBcNode(owner) { m_sortKeyOpaque = kBcOpaqueSortKey; }
};

class CDrawMgBcSort : public CDrawMgBcNode<&CActionMgBcGame::DrawSorted, 0x1000> {
public:
    explicit CDrawMgBcSort(CActionMgBcGame* owner) : CDrawMgBcNode(owner) { m_cameraDepth[0] = kBcSortedDepth; }
};
