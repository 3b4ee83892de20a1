/*
 * Ties the tintiro table's lifetime to the action, which creates the manager in its constructor,
 * forwards updates and pause questions to it, and picks its drawing call by the current scene
 * pass.
 */
#include "src/minigame/08Tintiro/mini08_tintiro.h"

#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/save_data/achievements.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"

CActionMini08Tintiro::CActionMini08Tintiro(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId), manager(new CTintiroManager) {}

CActionMini08Tintiro::~CActionMini08Tintiro() {
    DestroyOwnedObject(manager);
    // Set whenever the action is destroyed, however far the game got.
    SetGamblerGroupFlag(kTintiroPlayedFlag);
}

void CActionMini08Tintiro::Update() {
    if (manager != nullptr) manager->Update();
}

void CActionMini08Tintiro::Draw() {
    if (manager == nullptr) return;
    if (SceneCameras.currentPass == 10) manager->Draw();
    else if (SceneCameras.currentPass == 22) manager->DrawPanels();
}

void CActionMini08Tintiro::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, kTintiroTablePassMask, 1);
    // The panels have a node of their own without a visibility object, unlike the table's node.
    new CDrawBase(this, nullptr, kTintiroPanelsPassMask, 1);
}

int32_t CActionMini08Tintiro::QueryPauseMode() {
    return manager != nullptr ? manager->GetPauseAnswer() : kPauseNoOpinion;
}

bool CActionMini08Tintiro::CanPause() { return manager == nullptr || manager->GetPauseAnswer() != kPauseBlocked; }
