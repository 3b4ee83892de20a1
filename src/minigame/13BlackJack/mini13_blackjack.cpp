/*
 * Forwards the engine's action calls to one table manager, held in a global pointer that the
 * constructor fills and the destructor clears. The update and draw calls test that pointer first,
 * so a failed allocation leaves an action that runs but does nothing. Drawing is split by scene
 * pass: the table in one, its 2-D screen in another.
 */
#include "src/minigame/13BlackJack/mini13_blackjack.h"

#include <new>

#include "src/action/action_manager.h"
#include "src/minigame/13BlackJack/blackjack_manager.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"

namespace {
constexpr uint32_t kBJCoveredScreenMode = 12;
}  // namespace

CActionMini13BlackJack::CActionMini13BlackJack(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    // The nothrow form gives null instead of an exception, which the null tests in the other
    // methods rely on.
    mng_blackjack::g_pBJManager = new (std::nothrow) mng_blackjack::CBJManager;
    // A table that could not be built whole still runs; its teardown releases what exists.
    if (mng_blackjack::g_pBJManager != nullptr) mng_blackjack::g_pBJManager->Setup();
}

CActionMini13BlackJack::~CActionMini13BlackJack() {
    if (mng_blackjack::CBJManager* table = mng_blackjack::g_pBJManager) {
        // Teardown runs while the global still points to the manager; it is cleared only after the
        // delete.
        table->Teardown();
        delete table;
        mng_blackjack::g_pBJManager = nullptr;
    }
}

// The table answers 15 whatever it does: the action manager takes it and the game stays pausable.
int32_t CActionMini13BlackJack::QueryPauseMode() { return mng_blackjack::kBJPauseAnswer; }

void CActionMini13BlackJack::OnFirstFrame() {
    if (mng_blackjack::g_pBJManager != nullptr) mng_blackjack::g_pBJManager->Start();
}

void CActionMini13BlackJack::PostUpdate() {
    if (mng_blackjack::g_pBJManager != nullptr) mng_blackjack::g_pBJManager->Update();
}

void CActionMini13BlackJack::Draw() {
    mng_blackjack::CBJManager* table = mng_blackjack::g_pBJManager;
    if (table == nullptr) return;
    if (SceneCameras.currentPass == 10) {
        table->DrawTable();
    } else if (SceneCameras.currentPass == 22) {
        // Without an action manager there is no mode to test, so the screen is drawn.
        if (g_pActionManager == nullptr || g_pActionManager->m_gameMode != kBJCoveredScreenMode) table->DrawScreen();
    }
}

uint32_t CActionMini13BlackJack::Query(uint32_t* out) {
    (void)out;
    return 1;
}

void CActionMini13BlackJack::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, mng_blackjack::kBJDrawPassMask, 1);
}
