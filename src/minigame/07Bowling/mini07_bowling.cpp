/*
 * Runs the bowling minigame as an action: the constructor asks for the motion archive, PostUpdate
 * waits until IsReady passes, then creates the game manager and updates it, and drawing is handed
 * to it by scene pass. The manager lives in a process-wide slot instead of a member, so the
 * methods here look it up each time and treat an empty slot as a game not yet begun. The
 * destructor takes down the slot objects first, then the particles and the archive.
 */
#include "src/minigame/07Bowling/mini07_bowling.h"

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/minigame/07Bowling/bowling_capturing.h"
#include "src/minigame/07Bowling/bowling_manager.h"
#include "src/minigame/07Bowling/bowling_test_physics.h"
#include "src/motion/motion_manager.h"
#include "src/msg/ccc.h"
#include "src/ptc/ptc_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"

namespace {

// The particle group of the bowling alley's effects.
constexpr int32_t kBowlingParticleGroup = 14;

}  // namespace

CActionMini07Bowling::CActionMini07Bowling(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    if (Motion::ResourceManager* motions = MotionManager::Get()) motions->RequestArchive(kBowlingMotionArchive, false, false);
}

// The slots outlive the action, so each is nulled once its object is deleted; otherwise GetManager
// would give the next action a dangling pointer.
CActionMini07Bowling::~CActionMini07Bowling() {
    using namespace mng_bowling;
    if (auto* manager = static_cast<CBowlingManager*>(UnifySlot(kUnifyGameManager))) {
        // The slot is still filled during Shutdown, so a GetManager call made from there finds the
        // manager.
        manager->Shutdown();
        delete manager;
        UnifySlot(kUnifyGameManager) = nullptr;
    }
    if (auto* harness = static_cast<CBowlingTestPhysics*>(UnifySlot(kUnifyTestPhysics))) {
        harness->Stop();
        delete harness;
        UnifySlot(kUnifyTestPhysics) = nullptr;
    }
    CBowlingCapturingManager::Release();
    if (CActionPtcMan* particles = GetPtcManager()) {
        particles->KillAll();
        particles->UnloadSourceGroup(kBowlingParticleGroup);
    }
    if (Motion::ResourceManager* motions = MotionManager::Get()) motions->ReleaseArchive(kBowlingMotionArchive);
}

mng_bowling::CBowlingManager* CActionMini07Bowling::GetManager() {
    return static_cast<mng_bowling::CBowlingManager*>(mng_bowling::UnifySlot(mng_bowling::kUnifyGameManager));
}

int32_t CActionMini07Bowling::GetKind() { return GetManager() != nullptr ? kBowlingPauseMode : kPauseNoOpinion; }

// A service the game runs without (tools, tests) does not hold the game back.
bool CActionMini07Bowling::IsReady() {
    if (const auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId)); stage != nullptr && stage->IsLoaded() == 0)
        return false;
    if (const Motion::ResourceManager* motions = MotionManager::Get(); motions != nullptr && !motions->IsIdle()) return false;
    // Reached only once the stage and motion tests have passed, and asked again on later frames
    // until it returns 1.
    if (CActionPtcMan* particles = GetPtcManager(); particles != nullptr && particles->ReleaseStageArchive() != 1) return false;
    const CCCC* talk = GetCCCC();
    return talk == nullptr || talk->state == kCCCCStateBuilt || talk->state == kCCCCStateReady;
}

void CActionMini07Bowling::PostUpdate() {
    using namespace mng_bowling;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0);
    // A developer tool has put the capturing mode in place: it runs instead of the game.
    if (CBowlingCapturingManager* capturing = CBowlingCapturingManager::Get()) {
        capturing->Update();
        // This early exit has to pop the category itself, or the push above would stay unbalanced.
        vqd::heap_pop_category();
        return;
    }
    if (GetManager() == nullptr && IsReady()) {
        auto* manager = new CBowlingManager;
        // Filled before Setup, so GetManager already answers while Setup runs. The new manager
        // also gets its first Update in this same frame.
        UnifySlot(kUnifyGameManager) = manager;
        manager->Setup();
    }
    if (CBowlingManager* manager = GetManager()) manager->Update();
    vqd::heap_pop_category();
}

void CActionMini07Bowling::Draw() { DrawPass(SceneCameras.currentPass); }

void CActionMini07Bowling::DrawPass(int32_t scenePass) {
    if (auto* harness = static_cast<mng_bowling::CBowlingTestPhysics*>(mng_bowling::UnifySlot(mng_bowling::kUnifyTestPhysics))) {
        if (scenePass == 10) harness->DrawPassA();
        if (scenePass == 12) harness->DrawPassB();
    }
    if (auto* capturing = mng_bowling::CBowlingCapturingManager::Get()) capturing->DrawPass(scenePass);
    mng_bowling::CBowlingManager* manager = GetManager();
    // The harness and the capturing mode draw without a game manager, so this test comes after
    // them.
    if (manager == nullptr) return;
    if (scenePass == 22) manager->DrawHud();
    if (scenePass == 10) manager->DrawOverlay();
    if (scenePass == 12) manager->DrawAimGuide();
}

void CActionMini07Bowling::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    // One node serves all three passes; a pass added to DrawPass also needs its bit in the mask.
    new CDrawBase(this, visible, kBowlingDrawPassMask, 1);
}
