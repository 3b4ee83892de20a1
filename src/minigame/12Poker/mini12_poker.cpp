#include "src/minigame/12Poker/mini12_poker.h"

#include "src/action/action_manager.h"
#include "src/minigame/12Poker/poker_game.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"

namespace {

constexpr uint32_t kPokerCoveredScreenMode = 12;

}  // namespace

CActionMini12Poker::CActionMini12Poker(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    mng_poker::g_pPokerGame = new mng_poker::CPKGame;
    // A set-up that fails leaves the game to end the visit itself on its next update.
    mng_poker::g_pPokerGame->Setup();
}

CActionMini12Poker::~CActionMini12Poker() {
    if (mng_poker::CPKGame* game = mng_poker::g_pPokerGame) {
        game->Teardown();
        game->StopAmbience();
        delete game;
        mng_poker::g_pPokerGame = nullptr;
    }
}

int32_t CActionMini12Poker::QueryPauseMode() {
    return mng_poker::g_pPokerGame != nullptr ? mng_poker::g_pPokerGame->QueryPause() : mng_poker::kPokerPauseNoOpinion;
}

void CActionMini12Poker::OnFirstFrame() {
    if (mng_poker::g_pPokerGame != nullptr) mng_poker::g_pPokerGame->Start();
}

void CActionMini12Poker::PostUpdate() {
    if (mng_poker::g_pPokerGame != nullptr) mng_poker::g_pPokerGame->Update();
}

void CActionMini12Poker::Draw() {
    mng_poker::CPKGame* game = mng_poker::g_pPokerGame;
    if (game == nullptr) return;
    switch (SceneCameras.currentPass) {
    case 10:
        game->DrawLights();
        break;
    case 12:
        game->DrawCards();
        break;
    case 22:
        if (g_pActionManager == nullptr || g_pActionManager->m_gameMode != kPokerCoveredScreenMode) game->Draw2D();
        break;
    default:
        break;
    }
}

uint32_t CActionMini12Poker::Query(uint32_t* out) {
    (void)out;
    return 1;
}

void CActionMini12Poker::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, mng_poker::kPokerDrawPassMask, 1);
}
