/*
 * Keeps one fishing manager for the life of the action and passes updates and draw passes on to
 * it. If the manager cannot be allocated the action still exists: it draws nothing, and its
 * updates go to ending the mission instead.
 */
#include "src/minigame/27Fishing/mini27_fishing.h"

#include <new>

#include "engine/system/debug_output.h"
#include "src/minigame/27Fishing/fishing_manager.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"

CActionMini27Fishing::CActionMini27Fishing(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    m_modeMask |= kFishingActionFlagModal;
    // The nothrow form leaves a null pointer on failure, which Update and DrawPass test for.
    m_manager = new (std::nothrow) CFishingManager;
    if (m_manager == nullptr) vqd::debug_print("fishing: the game manager could not be made; the game ends\n");
}

CActionMini27Fishing::~CActionMini27Fishing() { delete m_manager; }

void CActionMini27Fishing::Update() {
    if (m_manager != nullptr) {
        m_manager->Update();
        return;
    }
    FinishFishingMission(m_endedWithoutManager);
}

void CActionMini27Fishing::Draw() { DrawPass(SceneCameras.currentPass); }

void CActionMini27Fishing::DrawPass(int32_t scenePass) {
    if (m_manager != nullptr) m_manager->Draw(scenePass);
}

void CActionMini27Fishing::CreateDrawNode() { new (std::nothrow) CDrawBase(this, nullptr, kFishingDrawPassMask, 1); }
