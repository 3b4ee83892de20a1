// The rule book of the billiards hall.
#include "src/action/action_manager.h"
#include "src/action/action_turn_page.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_players.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_screen_helpers.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace mng_billiard {

namespace billiard_rule {

struct PictureSet {
    const char* name;
    uint32_t pages;
    int32_t viewerFlag;
};
constexpr PictureSet kSets[2] = {{"data/2d/picture/rule_billiards", 10, 1}, {"data/2d/picture/rule_billiards1", 2, 0}};
constexpr uint32_t kPageBack = 1u << 30;
constexpr uint32_t kPageForward = 1u << 31;
constexpr uint32_t kCloseCue = 0x10000;

}  // namespace billiard_rule

CBilliardTaskRule::~CBilliardTaskRule() { CloseViewer(); }

void CBilliardTaskRule::Start(int32_t player, int32_t set) {
    ResetHandlers();
    m_player = player;
    m_set = set;
    ++m_starts;
    SetState(&CBilliardTaskRule::OpenPages);
    m_idle = 0;
}

// The viewer is killed through the action manager, which destroys it; the pointer is let go at once so that
// nothing destroys it a second time.
void CBilliardTaskRule::CloseViewer() {
    CActionTurnPage* viewer = m_viewer;
    m_viewer = nullptr;
    if (viewer != nullptr && g_pActionManager != nullptr && GetActionById(kTurnPageActionId) == viewer) viewer->Kill();
}

// Something else (a stage change, another screen) may have destroyed the viewer since it was made: it is
// looked up again before each use, and a viewer gone is let go.
CActionTurnPage* CBilliardTaskRule::LiveViewer() {
    if (m_viewer != nullptr && (g_pActionManager == nullptr || GetActionById(kTurnPageActionId) != m_viewer))
        m_viewer = nullptr;
    return m_viewer;
}

bool CBilliardTaskRule::TryClose() {
    CActionTurnPage* viewer = LiveViewer();
    if (viewer == nullptr) return true;
    if (!viewer->IsLoaded()) return false;
    CloseViewer();
    return true;
}

void CBilliardTaskRule::OpenPages() {
    if (m_set < 0 || m_set > 1) {
        ResetHandlers();
        return;
    }
    CloseViewer();
    if (g_pActionManager != nullptr)
        m_viewer = dynamic_cast<CActionTurnPage*>(CreateAction(kTurnPageActionId, GetActionById(0)));
    if (m_viewer != nullptr) {
        const billiard_rule::PictureSet& set = billiard_rule::kSets[m_set];
        m_viewer->Setup(1, 1, 640.0f, 360.0f, 1024.0f, 512.0f, set.name, set.pages, set.viewerFlag, 1, 0);
    }
    SetState(&CBilliardTaskRule::Browse);
}

void CBilliardTaskRule::Browse() {
    CBilliardInputBase* in = GetPlayerInput(m_player);
    if (in == nullptr) return;
    if (in->IsPressed(BilliardCancelMask()) != 0) {
        SetStateNow(&CBilliardTaskRule::Close);
        return;
    }
    CActionTurnPage* viewer = LiveViewer();
    if (viewer == nullptr) return;
    if (in->IsPressed(billiard_rule::kPageBack) != 0) viewer->TurnBack();
    else if (in->IsPressed(billiard_rule::kPageForward) != 0) viewer->TurnForward();
}

void CBilliardTaskRule::Close() {
    if (!TryClose()) return;  // pages still loading: closed once they have arrived
    SetStateNow(&CBilliardTaskRule::Finish);
}

void CBilliardTaskRule::Finish() {
    snd_cue::Play(billiard_rule::kCloseCue, nullptr, 0, 0);
    ResetHandlers();
}

}  // namespace mng_billiard
