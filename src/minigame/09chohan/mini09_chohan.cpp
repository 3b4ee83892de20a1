/*
 * Runs the chohan table as a minigame action that loads first and plays later. Construction
 * requests the motion archive and its sets, Update polls until the motion manager is idle and the
 * stage is loaded, then builds the game object, and from the next frame on forwards to it. Until
 * then the game pointer is null, so Draw and the destructor test it.
 */
#include "src/minigame/09chohan/mini09_chohan.h"

#include "src/minigame/09chohan/chohan_game.h"
#include "src/motion/motion_manager.h"
#include "src/scene/draw_node.h"
#include "src/stage/stage_state.h"

namespace {

Motion::ResourceManager* Motions() { return MotionManager::Get(); }

}  // namespace

CActionMini09Chohan::CActionMini09Chohan(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    if (Motion::ResourceManager* m = Motions()) {
        m->RequestArchive(kChohanMotionArchive, false, false);
        for (int32_t set : kChohanMotionSets) m->RequestMotionSet(set);
    }
}

CActionMini09Chohan::~CActionMini09Chohan() {
    if (game != nullptr) {
        game->Teardown();
        DestroyOwnedObject(game);
    }
    if (Motion::ResourceManager* m = Motions()) m->ReleaseArchive(kChohanMotionArchive);
}

void CActionMini09Chohan::Update() {
    if (game != nullptr) {
        game->Update();
        return;
    }
    // The table is built on the first frame on which the people can be given their motions and a place.
    Motion::ResourceManager* m = Motions();
    // Without a motion manager there is nothing to wait for, so the stage alone decides.
    if ((m == nullptr || m->IsIdle()) && IsStageLoaded()) {
        game = new NameChohan::CChohanGame;
        game->Setup();
    }
}

void CActionMini09Chohan::Draw() {
    if (game != nullptr) game->Draw();
}

uint32_t CActionMini09Chohan::Query(uint32_t* out) {
    (void)out;
    return 1;
}

void CActionMini09Chohan::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, kChohanDrawPassMask, 1);
}
