/*
 * Ties one action object to the mahjong visit: construction sets it up, destruction tears it down,
 * and the overrides forward to free Mj functions. Two draw nodes share the drawing, one for each
 * pass mask.
 */
#include "src/minigame/17Mahjong/mini17_mahjong.h"

#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/scene/draw_node.h"

namespace {
constexpr uint32_t kPass2DMask = 0x400000;
constexpr uint32_t kPassOpaqueMask = 0x400;
}  // namespace

CActionMini17Mahjong::CActionMini17Mahjong(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    MjVisitSetup();
}

CActionMini17Mahjong::~CActionMini17Mahjong() { MjVisitTeardown(); }

int32_t CActionMini17Mahjong::QueryPauseMode() { return MjQueryPauseMode(); }

void CActionMini17Mahjong::PostUpdate() { MjPostUpdate(); }

void CActionMini17Mahjong::Draw() {
    MjDraw2D();
    MjDraw3D();
}

void CActionMini17Mahjong::CreateDrawNode() {
    new CDrawBase(this, nullptr, kPass2DMask, 1);
    new CActionMini17MahjongDrawOpaque(this, nullptr, kPassOpaqueMask, 1);
}

void CActionMini17Mahjong::DrawOpaque() { MjDrawOpaque(); }

void CActionMini17MahjongDrawOpaque::Draw() {
    // The cast gives null for a missing owner or one of another type, and the pass then draws
    // nothing.
    if (auto* owner = dynamic_cast<CActionMini17Mahjong*>(GetOwner())) owner->DrawOpaque();
}
