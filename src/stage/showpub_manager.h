// The show-pub manager (action 121): runs the pub's stage show while its story flag is on. It starts and
// stops the show-pub music controller, hides the HUD and the player while the show plays, and hands the
// background music over to the show (the music manager is locked meanwhile).
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/action/snd_showpub_controler.h"

constexpr int32_t kShowPubManagerActionId = 121;
constexpr uint32_t kShowPubPassMask = 0x400000;  // pass 22
// The scenario-state table words that name the show's story flag: its group and its bit.
constexpr int32_t kShowPubFlagGroupWord = 578;
constexpr int32_t kShowPubFlagBitWord = 579;

class CActionShowPubManager : public CActionBase {
public:
    CActionShowPubManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    // Unlocks the music manager; the controller goes with the action.
    ~CActionShowPubManager() override;
    void Update() override;
    // The controller's fade.
    void Draw() override;
    void CreateDrawNode() override;

    // Pass-throughs to the controller for the show's mission, the pause screens and the loading actions.
    void RequestShowEnd() { m_controller.Interrupt(); }
    void SetShowPause(int32_t flag) { m_controller.SetPause(flag); }

    CSndShowPubControler& Controller() { return m_controller; }

    int32_t m_mode = 0;    // 1: the show is held stopped and the battle music is left alone
    int32_t m_active = 0;  // the show runs

private:
    void StartShow();
    void StopShow();

    CSndShowPubControler m_controller;
};

// A show is running: the show-pub manager exists and is active.
inline bool IsShowPubShowRunning() {
    auto* manager = dynamic_cast<CActionShowPubManager*>(GetActionById(kShowPubManagerActionId));
    return manager != nullptr && manager->m_active != 0;
}
