/*
 * Turns a story flag into a running or stopped show. Update compares the flag with m_active, the
 * state of the previous update, and calls StartShow or StopShow only when the two differ. The
 * controller is updated in either case, after the start or stop.
 */
#include "src/stage/showpub_manager.h"

#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/fighter/fighter.h"
#include "src/mission/scenario_state.h"
#include "src/scene/draw_node.h"

CActionShowPubManager::CActionShowPubManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

CActionShowPubManager::~CActionShowPubManager() {
    if (CActionSoundBGMManager* music = GetBgmManager()) music->SetLock(0);
    // A show still running gives the HUD back; the controller's own teardown stops its streams.
    if (m_active != 0 && g_pActionManager != nullptr) g_pActionManager->AddHudHide(0);
}

void CActionShowPubManager::CreateDrawNode() { new CDrawBase(this, nullptr, kShowPubPassMask, 1); }

void CActionShowPubManager::Draw() { m_controller.DrawFade(); }

// Reached only in mode 0, on the first update that finds the flag set.
void CActionShowPubManager::StartShow() {
    m_controller.Begin(m_mode);
    m_controller.m_running = 1;
    if (g_pActionManager != nullptr) g_pActionManager->AddHudHide(1);
    CActionSoundBGMManager* music = GetBgmManager();
    if (music == nullptr) return;
    if (m_mode == 0) {
        // Half a second in frames: 30 at 60 frames per second.
        const int32_t fps = g_pActionManager != nullptr ? g_pActionManager->m_framesPerSecond : 60;
        music->StopBattleBgm(fps / 2);
    }
    music->SetLock(1);
}

void CActionShowPubManager::StopShow() {
    m_controller.m_running = 0;
    m_controller.Stop();
    if (g_pActionManager != nullptr) g_pActionManager->AddHudHide(0);
    CActionSoundBGMManager* music = GetBgmManager();
    if (music == nullptr) return;
    // The lock is released before the battle music is asked for, mirroring StartShow, which stops
    // that music before locking.
    music->SetLock(0);
    if (m_mode == 0) {
        const bool both = g_pActionManager != nullptr && g_pActionManager->m_hudStateValues[0] != 0 &&
                          g_pActionManager->m_hudStateValues[1] != 0;
        music->PlayBattleBgm(nullptr, both ? 1 : 0);
    }
}

void CActionShowPubManager::Update() {
    if (m_mode == 0) {
        // The request covers one frame, so it is repeated on each update while the show runs.
        if (m_controller.m_running != 0) {
            if (Fighter* player = GetPlayerFighter()) player->RequestHideThisFrame();
        }
        const int32_t group = CScenarioState::GetTableWord(kShowPubFlagGroupWord);
        const int32_t bit = CScenarioState::GetTableWord(kShowPubFlagBitWord);
        if (CScenarioState::TestFlag(group, bit, 1) != 0) {
            if (m_active == 0) StartShow();
            m_controller.Update();
            m_active = 1;
            return;
        }
    }
    // Reached when the flag is off or the mode is not 0. Setting m_mode to 1 during a show
    // therefore ends it, and StopShow then leaves the battle music alone.
    if (m_active != 0) StopShow();
    m_controller.Update();
    m_active = 0;
}
