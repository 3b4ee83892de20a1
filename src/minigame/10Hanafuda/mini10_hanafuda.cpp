/*
 * Passes the action's update, draw and menu queries on to one game object, built in the
 * constructor and destroyed with the action. The three methods that use the object test the
 * pointer first, so without a game the action does nothing and reports no menu.
 */
#include "src/minigame/10Hanafuda/mini10_hanafuda.h"

#include "src/minigame/10Hanafuda/hanafuda_game.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"

CActionMini10Hanafuda::CActionMini10Hanafuda(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId), game(new mngHanafuda::CHanafudaGame) {}

CActionMini10Hanafuda::~CActionMini10Hanafuda() { DestroyOwnedObject(game); }

void CActionMini10Hanafuda::PostUpdate() {
    if (game != nullptr) game->Update();
}

void CActionMini10Hanafuda::Draw() {
    if (game != nullptr) game->Draw(SceneCameras.currentPass);
}

uint32_t CActionMini10Hanafuda::Query(uint32_t* out) {
    (void)out;
    return 1;
}

void CActionMini10Hanafuda::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, kHanafudaDrawPassMask, 1);
}

int32_t CActionMini10Hanafuda::IsSelectMenuRequested() {
    // The conditional operator binds last, so a null game gives 0.
    return game != nullptr && game->seenState == mngHanafuda::kStateTitle ? 1 : 0;
}
